#include "platform/Imagenes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 24-bit Windows bitmap as the installation ships them: rows bottom-up (top-down when
// `invertido`, a negative height), padded to 4 bytes.
QByteArray bmp24(int ancho, int alto, bool invertido = false) {
    const int fila = (ancho * 3 + 3) / 4 * 4;
    QByteArray b;
    auto n = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xff));
    };
    b.append("BM");
    n(54 + fila * alto, 4);
    n(0, 4);
    n(54, 4);
    n(40, 4);
    n(ancho, 4);
    n(invertido ? quint32(-alto) : quint32(alto), 4);
    n(1, 2);
    n(24, 2);
    n(0, 4);
    n(fila * alto, 4);
    n(3780, 4);
    n(2835, 4);
    n(0, 4);
    n(0, 4);
    for (int k = 0; k < alto; ++k) {
        const int y = invertido ? k : alto - 1 - k;
        for (int x = 0; x < ancho; ++x) {
            b.append(char(x * 30));      // blue
            b.append(char(y * 40));      // green
            b.append(char(200 - x - y)); // red
        }
        b.append(QByteArray(fila - ancho * 3, '\0'));
    }
    return b;
}

QRgb esperado(int x, int y) {
    return qRgb(200 - x - y, y * 40, x * 30);
}

QImage dibujo(int ancho, int alto) {
    QImage i(ancho, alto, QImage::Format_RGB32);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            i.setPixel(x, y, esperado(x, y));
    return i;
}

QByteArray guardada(const QImage &i, const char *formato) {
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    i.save(&b, formato);
    return datos;
}

void escribir(const QString &camino, const QByteArray &datos) {
    QFile f(camino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(datos), datos.size());
}

// The image format plugins this process has loaded.
QByteArray pluginsDeFormato() {
    QFile f("/proc/self/maps");
    QByteArray r;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.contains("/imageformats/"))
                r += l + '\n';
    return r;
}

} // namespace

// The installation's bitmaps and any other picture under a .bmp name load with their pixels,
// from a file and from bytes; a damaged file gives what QPixmap::load gives, and what is no
// picture leaves the pixmap empty.
TEST(Imagenes, CargaComoQPixmap) {
    QTemporaryDir d;
    enum Carga { Si, No, ComoQt };
    struct Caso {
        const char *nombre;
        QByteArray datos;
        Carga carga;
        bool entera = true; // false: rows are missing
    } casos[] = {
        {"mapa de bits", bmp24(7, 5), Si},
        {"mapa de bits de arriba abajo", bmp24(7, 5, true), Si},
        {"mapa de bits de 8 bits",
         guardada(dibujo(7, 5).convertToFormat(QImage::Format_Indexed8), "BMP"), ComoQt},
        {"png con nombre de mapa de bits", guardada(dibujo(7, 5), "PNG"), Si},
        {"mapa de bits cortado", bmp24(7, 5).left(80), ComoQt, false},
        {"cabecera sola", bmp24(7, 5).left(54), ComoQt, false},
        {"basura", QByteArray("BM no es una imagen"), No},
        {"vacio", QByteArray(), No},
    };
    for (const Caso &c : casos) {
        const QString archivo = d.filePath(QString::fromUtf8(c.nombre) + ".bmp");
        escribir(archivo, c.datos);
        QPixmap qtArchivo, qtDatos;
        const bool qtCarga = qtArchivo.load(archivo);
        ASSERT_EQ(qtDatos.loadFromData(c.datos), qtCarga) << c.nombre;
        if (c.carga != ComoQt) {
            ASSERT_EQ(qtCarga, c.carga == Si) << c.nombre;
        }
        QPixmap desdeArchivo(3, 3), desdeDatos(3, 3);
        EXPECT_EQ(imagenes::cargar(desdeArchivo, archivo), qtCarga) << c.nombre;
        EXPECT_EQ(imagenes::cargar(desdeDatos, c.datos), qtCarga) << c.nombre;
        for (const QPixmap *p : {&desdeArchivo, &desdeDatos}) {
            EXPECT_EQ(p->isNull(), !qtCarga) << c.nombre;
            // The rows a cut file lacks hold whatever the reader left there.
            EXPECT_EQ(p->size(), qtArchivo.size()) << c.nombre;
            if (c.entera) {
                const QImage i = p->toImage(), qt = qtArchivo.toImage();
                EXPECT_EQ(i, qt) << c.nombre;
                EXPECT_EQ(i.format(), qt.format()) << c.nombre;
                EXPECT_EQ(i.dotsPerMeterX(), qt.dotsPerMeterX()) << c.nombre;
                EXPECT_EQ(i.dotsPerMeterY(), qt.dotsPerMeterY()) << c.nombre;
            }
            if (c.carga != Si)
                continue;
            ASSERT_EQ(p->size(), QSize(7, 5)) << c.nombre;
            const QImage i = p->toImage();
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    EXPECT_EQ(i.pixel(x, y), esperado(x, y)) << c.nombre << " " << x << "," << y;
        }
    }
}

// A bitmap is read without loading the format plugins (each one costs start-up time and
// memory only to decline it).
TEST(Imagenes, MapaDeBitsSinCargarPluginsDeFormato) {
    if (!pluginsDeFormato().isEmpty())
        GTEST_SKIP() << "this process loaded format plugins before";
    QTemporaryDir d;
    const QString archivo = d.filePath("Ini1.bmp");
    escribir(archivo, bmp24(7, 5));
    QPixmap p;
    ASSERT_TRUE(imagenes::cargar(p, archivo));
    ASSERT_TRUE(imagenes::cargar(p, bmp24(4, 4)));
    EXPECT_EQ(pluginsDeFormato().toStdString(), "");
}
