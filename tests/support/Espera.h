#pragma once
// Proof that one till waits for another: the engine's monitoring tables show the waiting
// attachment's statement still at work while the other transaction holds the row it needs.

#include "platform/BaseDatos.h"

namespace Espera {

// The engine's id of the attachment `c` (CURRENT_CONNECTION), read in a transaction of its own.
qint64 idConexion(bd::Conexion &c);

// Polls MON$STATEMENTS from an attachment of its own (`p`) until attachment `id` runs a
// statement whose text contains `sentencia` and that stays active, the same execution, across
// two snapshots. False if that is not seen within `plazoMs`.
bool bloqueada(const bd::ParametrosConexion &p, qint64 id, const QString &sentencia,
               int plazoMs = 20000);

} // namespace Espera
