/*
 * Now is the fixed time while it is valid, else the system clock.
 */
#include "platform/Reloj.h"

namespace {
QDateTime fijo;
}

namespace Reloj {
QDateTime Ahora() { return fijo.isValid() ? fijo : QDateTime::currentDateTime(); }
void fijar(const QDateTime &ahora) { fijo = ahora; }
} // namespace Reloj
