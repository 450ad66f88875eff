#pragma once
// This computer's name: the host name up to the first dot.

#include <QString>

namespace Equipo {
// The host name up to its first dot, or the override when one is set; empty when unknown.
QString Nombre();
// A per-computer setting may name the till differently (several tills on one machine).
void fijarNombre(const QString &nombre);
} // namespace Equipo
