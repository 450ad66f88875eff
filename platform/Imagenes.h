#pragma once
// Pictures the screens show from files the installation supplies (Windows bitmaps, mostly).

#include <QByteArray>
#include <QPixmap>
#include <QString>

namespace imagenes {
// Loads the picture in `archivo` (or in `datos`) into `p` as QPixmap::load would. A Windows
// bitmap is read by Qt's own reader without asking every image format plugin first (each
// would be loaded only to decline it); any other file goes the usual way.
bool cargar(QPixmap &p, const QString &archivo);
bool cargar(QPixmap &p, const QByteArray &datos);
} // namespace imagenes
