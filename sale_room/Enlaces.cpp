#include "sale_room/Enlaces.h"

#include "core/Iniciolb.h"
#include "platform/Dialogos.h"

namespace Enlaces {

namespace {
Ganchos ganchos;
void noDisponible() {
    Dialogos::Mensaje(OpcionNoDisponible);
}
} // namespace

void instalar(const Ganchos &g) {
    ganchos = g;
}

bool BuscarProducto(QString &codigo) {
    if (ganchos.buscarProducto)
        return ganchos.buscarProducto(codigo);
    noDisponible();
    return false;
}

bool CrearProductoDesdeVenta(const QString &codigo) {
    if (ganchos.crearProducto)
        return ganchos.crearProducto(codigo);
    noDisponible();
    return false;
}

bool RevisarProductoImportado(const QString &codigo) {
    if (ganchos.revisarProducto)
        return ganchos.revisarProducto(codigo);
    noDisponible();
    return false;
}

void AbrirCancelaCredCli() {
    if (ganchos.cancelaCredCli)
        return ganchos.cancelaCredCli();
    noDisponible();
}

void AbrirCambiaBoleta() {
    if (ganchos.cambiaBoleta)
        return ganchos.cambiaBoleta();
    noDisponible();
}

void CargarNotaVenta(const QString &ticket) {
    if (ganchos.cargarNotaVenta)
        return ganchos.cargarNotaVenta(ticket);
    noDisponible();
}

void DialogoNotaVenta() {
    if (ganchos.dialogoNotaVenta)
        return ganchos.dialogoNotaVenta();
    noDisponible();
}

QStringList NotasCargadas() {
    return ganchos.notasCargadas ? ganchos.notasCargadas() : QStringList();
}

void ReproducirSonido(const QString &archivo) {
    if (ganchos.reproducirSonido)
        ganchos.reproducirSonido(archivo);
    // Without a player the sound is skipped: sounds never stop the till.
}

} // namespace Enlaces
