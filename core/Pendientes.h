#pragma once
// Screens the menus open that this version does not have yet, one function per screen's class.
// Each shows "Opción no disponible en esta versión." until its screen is built; the screen's own
// code then takes its function out of here. `llamador` is the menu, hidden while the screen
// is shown.

class QDialog;

void AbrirTOprVenta(QDialog *llamador);
void AbrirTModPrecio(QDialog *llamador, bool codigoPrevio);
void AbrirTCancelaCredCli(QDialog *llamador);
void AbrirTAjusteCaja(QDialog *llamador);
void AbrirTFormMenuBoletas(QDialog *llamador);
void AbrirTMenuBodega(QDialog *llamador);
void AbrirTMenuMantencion(QDialog *llamador);
void AbrirTMenuInformes(QDialog *llamador);
