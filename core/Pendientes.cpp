#include "core/Pendientes.h"

#include "core/Iniciolb.h"
#include "platform/Dialogos.h"

namespace {
void noDisponible() { Dialogos::Mensaje(QString::fromUtf8(OpcionNoDisponible)); }
} // namespace

void AbrirTOprVenta(QDialog *) { noDisponible(); }
void AbrirTModPrecio(QDialog *, bool) { noDisponible(); }
void AbrirTCancelaCredCli(QDialog *) { noDisponible(); }
void AbrirTAjusteCaja(QDialog *) { noDisponible(); }
void AbrirTFormMenuBoletas(QDialog *) { noDisponible(); }
void AbrirTMenuBodega(QDialog *) { noDisponible(); }
void AbrirTMenuMantencion(QDialog *) { noDisponible(); }
void AbrirTMenuInformes(QDialog *) { noDisponible(); }
