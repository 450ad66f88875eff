#pragma once
// Room left on a disk. The embedded engine dies when it cannot grow its mapped lock files,
// so the room is checked before starting and before every embedded attachment, and a write
// the engine refuses for lack of room is told to the operator as a full disk.

#include <QString>

#include <functional>

namespace disco {

// Free bytes on the disk of `carpeta`; -1 when it cannot be told.
qint64 libre(const QString &carpeta);
// Tests stand in for a full disk; returns the previous probe (empty = the real one).
using Sonda = std::function<qint64(const QString &)>;
Sonda fijarSonda(Sonda s);
// Below this many free bytes a disk counts as full; returns the previous minimum.
qint64 fijarMinimo(qint64 bytes);

// The disk of `carpeta` is full: the folder, the room left and `consejo`.
QString MensajeLleno(const QString &carpeta, const QString &consejo = {});
// Empty when the disk of `carpeta` has the room; otherwise MensajeLleno.
QString Problema(const QString &carpeta, const QString &consejo = {});
// Empty when the disk of `carpeta` has room for `bytes` more and still counts as not full;
// otherwise MensajeLleno.
QString FaltaLugar(const QString &carpeta, qint64 bytes, const QString &consejo = {});

} // namespace disco
