#pragma once
// The one "now" of the program; tests fix it.

#include <QDateTime>
#include <QString>

namespace Reloj {
// The program's one short date format (day/month/year), whatever the computer's locale.
inline const QString FormatoFecha = QStringLiteral("dd/MM/yyyy");
QDateTime Ahora();
inline QDate Hoy() { return Ahora().date(); }
// Fixes the clock (an invalid value restores the system clock).
void fijar(const QDateTime &ahora);
} // namespace Reloj
