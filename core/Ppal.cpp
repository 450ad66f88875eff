#include "core/Iniciolb.h"
#include "platform/Dialogos.h"

// The main menu comes with its own screen; until then the operator is told plainly.
void AbrirMenuPrincipal() { Dialogos::Mensaje(QString::fromUtf8(OpcionNoDisponible)); }
