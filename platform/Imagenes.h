#pragma once
// Pictures the screens show from files the installation supplies (Windows bitmaps, mostly).

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace imagenes {
// Loads the picture in `archivo` (or in `datos`) into `p` as QPixmap::load would. A Windows
// bitmap is read without loading the image format plugins, an uncompressed 24-bit one
// converted whole at once; any other file goes the usual way.
bool cargar(QPixmap &p, const QString &archivo);
bool cargar(QPixmap &p, const QByteArray &datos);
} // namespace imagenes
