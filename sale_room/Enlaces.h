#pragma once
// Every screen the sale entry opens that another part of the program provides. The program
// installs them all at start-up (Enlaces::instalar; a test checks none is left out), tests
// their own; calling one left out is a programming error, logged as such.

#include <QString>
#include <QStringList>
#include <functional>

namespace Enlaces {

// '+' in a code box: the search dialog TBusquedaGral for products of the sale entry.
// True when a product was chosen; its CODIDBASICO is left in `codigo`.
bool BuscarProducto(QString &codigo);
// TMantProductos in creation mode for a code typed at the till. True when a product was saved.
bool CrearProductoDesdeVenta(const QString &codigo);
// TMantProductos to review a product just imported for `codigo`. True when it was saved.
bool RevisarProductoImportado(const QString &codigo);
// F5: the customer debt payment screen TCancelaCredCli.
void AbrirCancelaCredCli();
// F2: the receipt-number dialog TForm_CambiaBoleta (after the level check).
void AbrirCambiaBoleta();
// A sale-note ticket read in window 1 (12 characters on a sale-note cash box).
void CargarNotaVenta(const QString &ticket);
// Timer4: the sale-note dialog that opens by itself.
void DialogoNotaVenta();
// The operation numbers of the sale notes already loaded into the sale in hand.
QStringList NotasCargadas();
// Plays a sound file; failures are ignored.
void ReproducirSonido(const QString &archivo);

struct Ganchos {
    std::function<bool(QString &)> buscarProducto;
    std::function<bool(const QString &)> crearProducto;
    std::function<bool(const QString &)> revisarProducto;
    std::function<void()> cancelaCredCli;
    std::function<void()> cambiaBoleta;
    std::function<void(const QString &)> cargarNotaVenta;
    std::function<void()> dialogoNotaVenta;
    std::function<QStringList()> notasCargadas;
    std::function<void(const QString &)> reproducirSonido;
};
// Replaces every member. Without notasCargadas no note is loaded; without reproducirSonido
// nothing sounds; any other left empty is reported when called.
void instalar(const Ganchos &g);

} // namespace Enlaces
