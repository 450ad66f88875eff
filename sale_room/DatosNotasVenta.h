#pragma once
// The sale notes' rows: a note loaded into a cash box's first sale (CARGANOTAVENTA), its state
// (pending, charged, annulled) and its lines. Works inside the caller's transaction.

#include "platform/BaseDatos.h"

#include <QString>
#include <QVector>

#include <optional>

namespace DatosNotasVenta {

struct Carga {
    std::optional<int> operacion; // empty: the note is not pending (nothing copied)
    std::optional<int> notaVenta;
};
// CARGANOTAVENTA of note number `nota` into cash box `caja`'s first sale.
Carga Cargar(bd::Transaccion &t, const QString &nota, int caja);

// Whether operation `operacion` is a pending note.
bool Pendiente(bd::Transaccion &t, int operacion);
// Marks a note charged, only while still pending; false when it no longer was.
bool MarcarProcesada(bd::Transaccion &t, int operacion);
// Annuls a note only while still pending; false when it no longer was.
bool Anular(bd::Transaccion &t, int operacion);
// Whether operation `operacion` has its header and at least one line.
bool Grabada(bd::Transaccion &t, int operacion);

// A note's lines with the product's description (empty once the product is gone).
QVector<bd::Fila> Detalle(bd::Transaccion &t, int operacion);

} // namespace DatosNotasVenta
