#pragma once
// The rows the start makes sure of: the receipt counter of a printer (CORRELATIVO). Works
// inside the caller's transaction.

#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosArranque {

// Whether printer `impresora` has its receipt counter row.
bool HayContador(bd::Transaccion &t, const QString &impresora);
// Makes printer `impresora`'s counter row, starting at 1, unless it is there. Another till
// starting at the same moment may be making the row: this insert waits for it, and the row it
// made counts as there.
void CrearContador(bd::Transaccion &t, const QString &impresora);

} // namespace DatosArranque
