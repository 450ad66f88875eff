#pragma once
// The one "now" of the program; tests fix it.

#include <QDateTime>

namespace Reloj {
QDateTime Ahora();
inline QDate Hoy() { return Ahora().date(); }
// Fixes the clock (an invalid value restores the system clock).
void fijar(const QDateTime &ahora);
} // namespace Reloj
