/*
 * Keeps one Ganchos set in a file-level variable and forwards each call to its member; instalar
 * replaces the whole set. A missing member is reported through ::Ganchos::SinInstalar, then bool
 * calls return false and void ones do nothing. NotasCargadas answers an empty list and
 * ReproducirSonido skips silently. During static initialisation every member is registered as a
 * named check that reads its value later.
 */
#include "sale_room/Enlaces.h"

#include "core/Pendientes.h"

namespace Enlaces {

namespace {
Ganchos ganchos;
// The wiring installs every member; the test of the wiring checks none is left empty.
template <typename F> bool registrar(const char *nombre, const std::function<F> &miembro) {
    // Capturing the member by reference makes the check see whatever instalar copied in later, not
    // the empty value present at registration.
    return ::Ganchos::RegistrarEstado(nombre, [&miembro] { return bool(miembro); });
}
// && stops at the first false, so members after a failed registration are not registered at all.
[[maybe_unused]] const bool registrados =
    registrar("Enlaces::buscarProducto", ganchos.buscarProducto) &&
    registrar("Enlaces::crearProducto", ganchos.crearProducto) &&
    registrar("Enlaces::revisarProducto", ganchos.revisarProducto) &&
    registrar("Enlaces::cancelaCredCli", ganchos.cancelaCredCli) &&
    registrar("Enlaces::cambiaBoleta", ganchos.cambiaBoleta) &&
    registrar("Enlaces::cargarNotaVenta", ganchos.cargarNotaVenta) &&
    registrar("Enlaces::dialogoNotaVenta", ganchos.dialogoNotaVenta) &&
    registrar("Enlaces::notasCargadas", ganchos.notasCargadas) &&
    registrar("Enlaces::reproducirSonido", ganchos.reproducirSonido);
} // namespace

// Copies every member: one left empty in g clears one installed before.
void instalar(const Ganchos &g) {
    ganchos = g;
}

bool BuscarProducto(QString &codigo) {
    if (ganchos.buscarProducto)
        return ganchos.buscarProducto(codigo);
    ::Ganchos::SinInstalar("Enlaces::buscarProducto");
    return false;
}

bool CrearProductoDesdeVenta(const QString &codigo) {
    if (ganchos.crearProducto)
        return ganchos.crearProducto(codigo);
    ::Ganchos::SinInstalar("Enlaces::crearProducto");
    return false;
}

bool RevisarProductoImportado(const QString &codigo) {
    if (ganchos.revisarProducto)
        return ganchos.revisarProducto(codigo);
    ::Ganchos::SinInstalar("Enlaces::revisarProducto");
    return false;
}

void AbrirCancelaCredCli() {
    if (ganchos.cancelaCredCli)
        return ganchos.cancelaCredCli();
    ::Ganchos::SinInstalar("Enlaces::cancelaCredCli");
}

void AbrirCambiaBoleta() {
    if (ganchos.cambiaBoleta)
        return ganchos.cambiaBoleta();
    ::Ganchos::SinInstalar("Enlaces::cambiaBoleta");
}

void CargarNotaVenta(const QString &ticket) {
    if (ganchos.cargarNotaVenta)
        return ganchos.cargarNotaVenta(ticket);
    ::Ganchos::SinInstalar("Enlaces::cargarNotaVenta");
}

void DialogoNotaVenta() {
    if (ganchos.dialogoNotaVenta)
        return ganchos.dialogoNotaVenta();
    ::Ganchos::SinInstalar("Enlaces::dialogoNotaVenta");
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
