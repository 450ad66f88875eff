#include "platform/Imagenes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace imagenes {

namespace {
bool leerBmp(QPixmap &p, QIODevice *d) {
    QImageReader r(d, "bmp");
    r.setAutoDetectImageFormat(false);
    QImage i;
    if (!r.read(&i))
        return false;
    p = QPixmap::fromImage(std::move(i));
    return !p.isNull();
}

bool esBmp(const QByteArray &cabecera) {
    return cabecera.startsWith("BM");
}
} // namespace

bool cargar(QPixmap &p, const QString &archivo) {
    QFile f(archivo);
    if (f.open(QIODevice::ReadOnly) && esBmp(f.peek(2)) && leerBmp(p, &f))
        return true;
    return p.load(archivo);
}

bool cargar(QPixmap &p, const QByteArray &datos) {
    QBuffer b;
    b.setData(datos);
    if (esBmp(datos) && b.open(QIODevice::ReadOnly) && leerBmp(p, &b))
        return true;
    return p.loadFromData(datos);
}

} // namespace imagenes
