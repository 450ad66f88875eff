#pragma once
// The cash boxes' scratch tables of the sale windows (TMPVENTA, TMPVENT2, TMPVENT3), each row
// tagged with its box's name. Works inside the caller's transaction.

#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosTemporales {

inline const char *const Tablas[] = {"TMPVENTA", "TMPVENT2", "TMPVENT3"};

// Empties sale window `venta`'s table (1 to 3, Tablas in order) of cash box `caja`'s rows;
// other boxes' rows stay. The table name comes only from Tablas.
void Vaciar(bd::Transaccion &t, int venta, const QString &caja);

} // namespace DatosTemporales
