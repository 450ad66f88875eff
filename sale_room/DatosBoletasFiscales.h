#pragma once
// The rows the fiscal printer's receipts without a sale touch: the receipt counter of the
// printer a cash box uses (CORRELATIVO) and the box's issued receipts (BOLETAS). Works inside
// the caller's transaction.

#include <QSet>
#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosBoletasFiscales {

// Moves printer `impresora`'s counter to `numero` only while it stands just below it.
void Avanzar(bd::Transaccion &t, const QString &impresora, int numero);
// The numbers of cash box `caja`'s receipts above `desde` and up to `hasta`.
QSet<qint64> Grabadas(bd::Transaccion &t, const QString &caja, qint64 desde, int hasta);
// Sets printer `impresora`'s counter to `numero` only while it still stands at `antes` (an
// empty counter counts as 0).
void Igualar(bd::Transaccion &t, const QString &impresora, int numero, qint64 antes);

} // namespace DatosBoletasFiscales
