#pragma once
// Screens the menus open that live in other folders, one entry per screen's class. The
// program's wiring (app/Pantallas.cpp) installs every one, and a test checks that none is left
// after it. Calling one nobody installed is a programming error, not something a shop meets:
// it is logged as such (a debug build stops there) and nothing opens. `llamador` is the menu,
// hidden while the screen is shown.

#include <QString>
#include <QStringList>

#include <functional>
#include <typeinfo>

class QDialog;

namespace Ganchos {
// Logs the call of a hook nobody installed.
void SinInstalar(const char *nombre);
// Keeps a hook on the list; a hook counts as installed once its target is no longer the
// default it was registered with.
bool RegistrarEstado(const char *nombre, const std::function<bool()> &instalado);
// The hooks still at their default (or emptied).
QStringList Pendientes();

template <typename F> bool Registrar(const char *nombre, const std::function<F> &gancho) {
    const std::type_info *inicial = &gancho.target_type();
    return RegistrarEstado(
        nombre, [&gancho, inicial] { return gancho && gancho.target_type() != *inicial; });
}

// The default of a hook: reports the programming error and returns an empty value.
template <typename F> struct SinInstalarDe;
template <typename R, typename... A> struct SinInstalarDe<R(A...)> {
    const char *nombre;
    R operator()(A...) const {
        SinInstalar(nombre);
        return R();
    }
};
} // namespace Ganchos

// A hook of signature `...` that the program's wiring installs.
#define MORVANTA_ENLACE(nombre, ...)                                                               \
    inline std::function<__VA_ARGS__> nombre = Ganchos::SinInstalarDe<__VA_ARGS__>{#nombre};       \
    inline const bool nombre##Registrado = Ganchos::Registrar(#nombre, nombre)

// A screen hook.
#define MORVANTA_GANCHO(nombre, ...) MORVANTA_ENLACE(nombre, void(__VA_ARGS__))

MORVANTA_GANCHO(AbrirTOprVenta, QDialog *llamador);
// `codigo`: a product code the opener has typed, processed at once; empty for none.
MORVANTA_GANCHO(AbrirTModPrecio, QDialog *llamador, const QString &codigo);
MORVANTA_GANCHO(AbrirTCancelaCredCli, QDialog *llamador);
MORVANTA_GANCHO(AbrirTCancelaProratas, QDialog *llamador);
MORVANTA_GANCHO(AbrirTAjusteCaja, QDialog *llamador);
MORVANTA_GANCHO(AbrirTFormMenuBoletas, QDialog *llamador);
MORVANTA_GANCHO(AbrirTMenuBodega, QDialog *llamador);
MORVANTA_GANCHO(AbrirTMenuMantencion, QDialog *llamador);
MORVANTA_GANCHO(AbrirTMenuInformes, QDialog *llamador);
// The purchase screen (`modoCompra` true: purchase, false: return to a supplier) and the quick
// purchase, opened by the warehouse menu.
MORVANTA_GANCHO(AbrirTOperacionCompra, QDialog *llamador, bool modoCompra);
MORVANTA_GANCHO(AbrirTIngresoProductosCompraRapida, QDialog *llamador);
// The sale-note list, opened by the receipts menu.
MORVANTA_GANCHO(AbrirTMantGuias, QDialog *llamador);
// The receipt counters, opened by the receipts menu and the further-reports menu.
MORVANTA_GANCHO(AbrirTFormCorre, QDialog *llamador);
