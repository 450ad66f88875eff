#include "core/Pendientes.h"

#include "core/Iniciolb.h"
#include "platform/Dialogos.h"

void PantallaNoDisponible() { Dialogos::Mensaje(QString::fromUtf8(OpcionNoDisponible)); }
