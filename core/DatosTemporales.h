#pragma once
// The cash boxes' scratch tables of the sale windows (TMPVENTA, TMPVENT2, TMPVENT3), each row
// tagged with its box's name. Works inside the caller's transaction.

#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosTemporales {

inline const char *const Tablas[] = {"TMPVENTA", "TMPVENT2", "TMPVENT3"};

// Empties `tabla` (one of Tablas) of cash box `caja`'s rows; other boxes' rows stay.
void Vaciar(bd::Transaccion &t, const QString &tabla, const QString &caja);

} // namespace DatosTemporales
