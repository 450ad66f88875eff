/*
 * Prepares a picture for the fiscal printer's logo. EscalaGrises turns it grey, and AjustarImagen
 * fits it into a fixed box. Both first widen paletted or monochrome formats to 32-bit RGB so that
 * pixels can be set and painted on.
 */
#include "fiscal/Helper.h"

#include <QPainter>

namespace {

// Paletted pictures cannot be painted on; they are widened to true colour.
QImage::Format formatoPintable(QImage::Format f) {
    switch (f) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return QImage::Format_RGB32;
    default:
        return f;
    }
}

// round(v / 10), halves to even, for v >= 0.
int decimosRedondeados(int v) {
    // For example, 25 gives 2 and 35 gives 4, while 26 gives 3.
    int q = v / 10, r = v % 10;
    if (r > 5 || (r == 5 && q % 2 != 0))
        ++q;
    return q;
}

} // namespace

namespace Helper {

QImage &EscalaGrises(QImage &imagen) {
    if (imagen.isNull())
        return imagen;
    // Conversion happens only when the format cannot be painted; other formats are kept as they
    // are.
    if (formatoPintable(imagen.format()) != imagen.format())
        imagen = imagen.convertToFormat(formatoPintable(imagen.format()));
    for (int x = 0; x < imagen.width(); ++x) {
        for (int y = 0; y < imagen.height(); ++y) {
            QRgb p = imagen.pixel(x, y);
            // Weights in tenths keep the ties exact.
            int g = decimosRedondeados(3 * qRed(p) + 6 * qGreen(p) + qBlue(p));
            imagen.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
        }
    }
    return imagen;
}

void AjustarImagen(QImage &imagen, int Ancho, int Alto, const QColor &relleno) {
    const QImage::Format formato = formatoPintable(imagen.format());
    const int w = imagen.width(), h = imagen.height();
    int ancho = 0, alto = 0, dx = 0, dy = 0;
    // A zero-sized picture leaves every size at 0, and the result is then all white.
    if (w > 0 && h > 0) {
        if (w > h) {
            ancho = Ancho;
            // For example, 200x100 into 100x80 gives 100x50 with dy = 40 - 25 = 15.
            alto = Ancho * h / w;
            dy = Alto / 2 - alto / 2;
        } else {
            alto = Alto;
            ancho = Alto * w / h;
            dx = Ancho / 2 - ancho / 2;
        }
    }
    // The scaled picture sits at the top left of a white canvas; that whole canvas is then drawn
    // shifted over the fill colour.
    QImage nueva(Ancho, Alto, formato);
    nueva.fill(Qt::white);
    if (ancho > 0 && alto > 0) {
        QPainter p(&nueva);
        p.drawImage(0, 0,
                    imagen.scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The picture is replaced with one of exactly Ancho x Alto pixels in the paintable format.
    imagen = QImage(Ancho, Alto, formato);
    imagen.fill(relleno);
    QPainter p(&imagen);
    p.drawImage(dx, dy, nueva);
}

} // namespace Helper
