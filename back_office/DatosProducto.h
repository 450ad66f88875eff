#pragma once
// Reads and writes of a product, its stock row and its code-pool row. Each writer works inside
// the caller's transaction, so a save commits all its rows or none.

#include "back_office/ReglasProducto.h"
#include "platform/BaseDatos.h"

#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

namespace DatosProducto {

inline const char *const Disponible = "*** DISPONIBLE ***";

// Widths of the typed text columns of MAESPRDT.
using ReglasProducto::AnchoAmpliado;
using ReglasProducto::AnchoBarra;
using ReglasProducto::AnchoDescripcion;

// The save found another product holding the barcode or the extended code.
class CodigoDeOtro : public std::runtime_error {
public:
    enum Cual { Barra, Ampliado };
    explicit CodigoDeOtro(Cual c)
        : std::runtime_error(c == Barra ? "barcode of another product"
                                        : "extended code of another product"),
          cual(c) {}
    Cual cual;
};

struct Producto {
    QString codigo; // CODIDBASICO
    QString codBarra;
    QString codAmpliado;
    QString descripcion;
    QString medida;
    int impuesto = 0;
    double costo = 0;
    double margen = 0;
    double precioVenta = 0;
    QString tipoActivo;
    QString estado;
    QString familia;
    double costoNeto = 0;
    double precioNeto = 0;
};

// The four stock limits in column order (MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA); a missing
// one keeps the stored value, or stays null in a new row.
using Limites = std::array<std::optional<double>, 4>;

Producto DesdeFila(const bd::Fila &f);
std::optional<Producto> Leer(bd::Transaccion &t, const QString &codigo);
// The shared lookup of a typed code: basic code, then extended code, then barcode.
std::optional<Producto> BuscarPorCodigo(bd::Transaccion &t, const QString &texto);
bool HayProductos(bd::Transaccion &t);
bool ExisteCodigo(bd::Transaccion &t, const QString &codigo);
// Another product than `propio` already holds this barcode / extended code.
bool BarraDeOtro(bd::Transaccion &t, const QString &barra, const QString &propio);
bool AmpliadoDeOtro(bd::Transaccion &t, const QString &ampliado, const QString &propio);

// Locks the row on which product saves take turns, until `t` ends: a save that checks the
// barcode and extended code after it sees every code another till stored before it.
void TomaTurnoCodigos(bd::Transaccion &t);

// Writes the product (inserting it when `nuevo`), its code-pool row and its stock row with the
// limits and the product's description. Throws CodigoDeOtro when another product holds its
// barcode or extended code, bd::Error otherwise; the caller's transaction rolls back.
// A modify given `leido`, the product as its screen read it, writes only the columns the
// operator changed from it (and the net values when cost, price or tax class changed), and
// refuses prices another till changed meanwhile (BloquearPrecios).
void Grabar(bd::Transaccion &t, const Producto &p, bool nuevo, const Limites &limites,
            const Producto *leido = nullptr);

// A product's cost, margin and sale price: as a screen read them, or as the operator left them.
struct Precios {
    double costo = 0;
    double margen = 0;
    double precio = 0;
};

// The product's tax class and prices as its locked row holds them.
struct PreciosBloqueados {
    int impuesto = 0;
    Precios guardados;
};
// Locks the product's row for a save that changes its prices from `leidos`, the figures its
// screen read and computed from, to `nuevos`. When another till changed one of the three since
// (a purchase averaging the cost), throws a refusal that names the change, so the operator's
// figures never undo it. Nothing is checked when `nuevos` changes nothing. Nothing is returned
// when the product is gone.
std::optional<PreciosBloqueados> BloquearPrecios(bd::Transaccion &t, const QString &codigo,
                                                 const Precios &leidos, const Precios &nuevos);
// Writes those of `nuevos` that differ from `leidos`, and the net cost and net price of the
// row as it then stands (`fila`, from BloquearPrecios, with those changes) at `tasas`.
void EscribirPrecios(bd::Transaccion &t, const QString &codigo, const PreciosBloqueados &fila,
                     const Precios &leidos, const Precios &nuevos,
                     const ReglasProducto::Tasas &tasas);

// Writes the prices the operator changed from `leidos` and their net values (BloquearPrecios
// and EscribirPrecios), and when `limites` holds them the four limit columns of its stock row
// (a missing one keeps its value); the stock quantities are not touched. The net values follow
// the stored tax class. False when the product is gone.
bool GrabarPrecios(bd::Transaccion &t, const QString &codigo, const Precios &leidos,
                   const Precios &nuevos, const std::optional<Limites> &limites);

enum class ResultadoEliminar { Eliminado, ConSaldo };
// Deletes the product, its stock row and gives its code back to the pool, unless the floor and
// warehouse stock, each rounded to whole units, add up to something. `sinStock` tells that
// the stock row was missing.
ResultadoEliminar Eliminar(bd::Transaccion &t, const QString &codigo, bool *sinStock = nullptr);

// Takes one code from the pool for `descripcion` when it is still free; false when another
// till already took it. A row locked by a till that is taking it right now raises bd::Error.
bool TomaCodigo(bd::Transaccion &t, const QString &codigo, const QString &descripcion);
// Takes the lowest free code, skipping codes that another till is taking at this moment.
std::optional<QString> TomaCodigoLibre(bd::Transaccion &t, const QString &descripcion);
// Gives a code back to the pool when no product holds it.
void DejaDisponible(bd::Transaccion &t, const QString &codigo);
// Sets the description the pool keeps for `codigo`.
void RenombrarNuevo(bd::Transaccion &t, const QString &codigo, const QString &descripcion);

} // namespace DatosProducto
