#pragma once
// Screens the menus open that live in other folders, one entry per screen's class. Each shows
// "Opción no disponible en esta versión." until the program installs the real screen at
// start-up (app/Pantallas.cpp). `llamador` is the menu, hidden while the screen is shown.

#include <QString>

#include <functional>

class QDialog;

void PantallaNoDisponible();

inline std::function<void(QDialog *llamador)> AbrirTOprVenta = [](QDialog *) {
    PantallaNoDisponible();
};
// `codigo`: a product code the opener has typed, processed at once; empty for none.
inline std::function<void(QDialog *llamador, const QString &codigo)> AbrirTModPrecio =
    [](QDialog *, const QString &) { PantallaNoDisponible(); };
inline std::function<void(QDialog *llamador)> AbrirTCancelaCredCli = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTCancelaProratas = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTAjusteCaja = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTFormMenuBoletas = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTMenuBodega = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTMenuMantencion = [](QDialog *) {
    PantallaNoDisponible();
};
inline std::function<void(QDialog *llamador)> AbrirTMenuInformes = [](QDialog *) {
    PantallaNoDisponible();
};
// The purchase screen (`modoCompra` true: purchase, false: return to a supplier) and the quick
// purchase, opened by the warehouse menu.
inline std::function<void(QDialog *llamador, bool modoCompra)> AbrirTOperacionCompra =
    [](QDialog *, bool) { PantallaNoDisponible(); };
inline std::function<void(QDialog *llamador)> AbrirTIngresoProductosCompraRapida =
    [](QDialog *) { PantallaNoDisponible(); };
// The sale-note list, opened by the receipts menu.
inline std::function<void(QDialog *llamador)> AbrirTMantGuias = [](QDialog *) {
    PantallaNoDisponible();
};
