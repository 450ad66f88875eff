#include "platform/Imagenes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

namespace imagenes {

namespace {
quint32 numero(const QByteArray &d, int i, int bytes) {
    quint32 v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | quint8(d[i + k]);
    return v;
}

// An uncompressed 24-bit bitmap, as the installation ships them, converted whole at once (Qt's
// reader goes pixel by pixel through colour masks): BGR rows, bottom-up unless the height is
// negative, each padded to 4 bytes. Any other bitmap: a null image.
QImage bmp24(const QByteArray &d) {
    if (d.size() < 54 || !d.startsWith("BM") || numero(d, 14, 4) != 40 || numero(d, 26, 2) != 1 ||
        numero(d, 28, 2) != 24 || numero(d, 30, 4) != 0)
        return {};
    const qint64 inicio = numero(d, 10, 4);
    const qint32 ancho = qint32(numero(d, 18, 4)), alto = qint32(numero(d, 22, 4));
    if (ancho <= 0 || ancho > 32767 || alto == 0 || std::abs(alto) > 32767 || inicio < 54)
        return {};
    const qint64 fila = (qint64(ancho) * 3 + 3) / 4 * 4, filas = std::abs(alto);
    if (inicio + fila * filas > d.size())
        return {};
    const QImage bgr(reinterpret_cast<const uchar *>(d.constData() + inicio), ancho, int(filas),
                     fila, QImage::Format_BGR888);
    QImage i = bgr.convertToFormat(QImage::Format_RGB32);
    if (alto > 0)
        i = std::move(i).mirrored();
    i.setDotsPerMeterX(int(numero(d, 38, 4)));
    i.setDotsPerMeterY(int(numero(d, 42, 4)));
    return i;
}

// Another bitmap, by Qt's own reader without asking every image format plugin first (each
// would be loaded only to decline it).
QImage bmp(QIODevice *d) {
    QImageReader r(d, "bmp");
    r.setAutoDetectImageFormat(false);
    return r.read();
}

bool poner(QPixmap &p, QImage &&i) {
    if (i.isNull())
        return false;
    p = QPixmap::fromImage(std::move(i));
    return !p.isNull();
}

bool cargarBmp(QPixmap &p, const QByteArray &datos) {
    if (!datos.startsWith("BM"))
        return false;
    if (poner(p, bmp24(datos)))
        return true;
    QBuffer b;
    b.setData(datos);
    return b.open(QIODevice::ReadOnly) && poner(p, bmp(&b));
}
} // namespace

bool cargar(QPixmap &p, const QString &archivo) {
    QFile f(archivo);
    if (f.open(QIODevice::ReadOnly) && f.peek(2) == "BM" && cargarBmp(p, f.readAll()))
        return true;
    return p.load(archivo);
}

bool cargar(QPixmap &p, const QByteArray &datos) {
    return cargarBmp(p, datos) || p.loadFromData(datos);
}

} // namespace imagenes
