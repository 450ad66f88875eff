#pragma once
// Prepares the receipt logo picture for the fiscal printer.

#include <QColor>
#include <QImage>

namespace Helper {

// Each pixel becomes the grey round(0.3 red + 0.6 green + 0.1 blue), halves to even.
QImage &EscalaGrises(QImage &imagen);
// Fits the picture into Ancho x Alto keeping its proportions: the part before the centring
// offset takes `relleno`, the part after the scaled picture stays white.
void AjustarImagen(QImage &imagen, int Ancho, int Alto, const QColor &relleno);

} // namespace Helper
