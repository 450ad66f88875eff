#pragma once
// Data of the purchase screens: this cash box's work rows (always by bound CAJA), the lines and
// last-purchase reads, the suppliers, and the one routine that files a purchase or a return
// and applies its lines. Everything works inside the caller's transaction.

#include "back_office/ReglasCompra.h"
#include "platform/BaseDatos.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace DatosCompra {

// The pseudo-supplier of the quick purchase.
inline const char *const RutCompraRapida = "19";
inline const char *const NombreCompraRapida = "Proveedor Compra Rápida";

// Widths of the supplier columns, in the screen's order (RUT first).
inline constexpr int AnchoRut = 11;

// What the save says of a line it had to skip.
inline const char *const ProductoFaltante = "Problemas con base de Productos de Compra.";
inline const char *const StockFaltante = "Error en el registro de Stock. Contacte a su distribuidor.";

// Starts a new document of this box: its header and lines are deleted.
void NuevaCompra(bd::Transaccion &t, const QString &caja);
// Deletes this box's lines (an aborted or abandoned entry).
void BorrarIngresos(bd::Transaccion &t, const QString &caja);
int ContarLineas(bd::Transaccion &t, const QString &caja);

// The grids: this box's lines with their product, in code order; a line whose product is gone
// is shown too (without description), since the save skips it.
// Line entry: code, description, quantity, gross unit cost. Purchase screen: also the price.
// Quick purchase: code, description, quantity, the product's cost, the line's price.
inline const char *const SqlLineasIngreso =
    "select P.CODIDBASICO, M.DESCRIPCION, P.CANTIDAD, P.COSTOBRUTOUNITARIO from PRODCOMPTEMP P "
    "left join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO where P.CAJA = ? order by "
    "P.CODIDBASICO";
inline const char *const SqlLineasCompra =
    "select P.CODIDBASICO, M.DESCRIPCION, P.CANTIDAD, P.COSTOBRUTOUNITARIO, P.PRECIOVENTA from "
    "PRODCOMPTEMP P left join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO where P.CAJA = ? "
    "order by P.CODIDBASICO";
inline const char *const SqlLineasRapida =
    "select P.CODIDBASICO, M.DESCRIPCION, P.CANTIDAD, M.COSTO, P.PRECIOVENTA from PRODCOMPTEMP "
    "P left join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO where P.CAJA = ? order by "
    "P.CODIDBASICO";

// The last purchase of a product: gross unit cost and supplier name, newest HORA first.
struct UltimaCompra {
    double costoBruto = 0;
    QString proveedor;
};
std::optional<UltimaCompra> UltimaCompraDe(bd::Transaccion &t, const QString &codigo);

// Stock of a product: floor, and shop minus floor (the warehouse as shown).
struct Stock {
    double sala = 0;
    double negocio = 0;
};
std::optional<Stock> StockDe(bd::Transaccion &t, const QString &codigo);

// Quantity of this box's line of the product, when there is one.
std::optional<double> CantidadIngresada(bd::Transaccion &t, const QString &caja,
                                        const QString &codigo);

// One line as the line entry saves it.
struct Linea {
    QString codigo;
    QDateTime fecha; // the document's date
    QDateTime hora;  // the document's start
    double cantidad = 0;
    double pventaAux = 0;
    ReglasCompra::Destino destino = ReglasCompra::Destino::Sala;
    double aSala = 0; // typed "A Sala:" for "Bod/Sala"
    double descuento = 0;
    double margen = 0;
    double precioVenta = 0;
    double costoBruto = 0;
    double costoNeto = 0;  // stored net cost (additional tax kept)
    double precioNeto = 0;
};
// Appends the line, or adds to this box's line of the same product: quantity added, ASALA
// grown (never above the quantity), prices and costs replaced; date, time and PVENTAAUX kept.
void GrabarLinea(bd::Transaccion &t, const QString &caja, const Linea &l);
// This box's lines become `lineas`, saved one after another as the line entry saves them.
void EscribirLineas(bd::Transaccion &t, const QString &caja, const QVector<Linea> &lineas);

// Suppliers.
struct Proveedor {
    QString rut, razon, nombre, rubro, giro, direccion, fono, fax, contacto;
};
std::optional<Proveedor> LeerProveedor(bd::Transaccion &t, const QString &rut);
// The stored RUT of the supplier a typed RUT names ("k" and "K" alike), when there is one.
std::optional<QString> RutRegistrado(bd::Transaccion &t, const QString &rut);
bool HayProveedores(bd::Transaccion &t);
// Fails (bd::Error) when the supplier table cannot be written here; changes nothing.
void ProbarEscrituraProveedores(bd::Transaccion &t);
void InsertarProveedor(bd::Transaccion &t, const Proveedor &p);
void ModificarProveedor(bd::Transaccion &t, const Proveedor &p);
void EliminarProveedor(bd::Transaccion &t, const QString &rut);
// The quick purchase's supplier "19", created when missing.
void AseguraProveedorRapido(bd::Transaccion &t);

// The header of the document being filed.
struct Documento {
    QString caja;
    QDateTime fecha; // FECHA
    QDateTime hora;  // HORA: the document's start, also the journal rows' time
    int tipoDoc = 0;
    int iva = 0; // 0: prices with taxes
    QString rut;
    double descuento = 0;
    int nroFactura = 0;
    bool compra = true; // false: return to a supplier
    // The quick purchase: its lines come with the document (`lineas`, written first, so the
    // document and its lines are saved together), and goods sold by the unit count their
    // stock in whole units.
    bool rapida = false;
    QVector<Linea> lineas;
};
struct Filado {
    int numero = 0;
    ReglasCompra::Totales totales;
    // One message per line left without its effects (product or stock row missing).
    QStringList omitidas;
};
// Files the document (header, then ARCHIVACOMPRA in the database) and applies each line:
// product cost, margin, prices and net values, stock moved under its row's lock, TRXSTOCK
// (8 purchase, 12 return) and DIFCOSTOS, all in `t`. `hoy` dates the cost-difference rows. A line whose product or
// stock row is missing is filed with the document but changes nothing: it is reported in
// `omitidas` and skipped.
Filado Registrar(bd::Transaccion &t, const Documento &d, const ReglasCompra::Tasas &tasas,
                 const QDate &hoy);

// The totals of this box's lines as stored (a merged line counts once, at its quantity).
ReglasCompra::Totales TotalesDe(bd::Transaccion &t, const QString &caja,
                                const ReglasCompra::Tasas &tasas);

// A filed document, for its reprint.
struct Archivado {
    QString rut;
};
std::optional<Archivado> LeerDocumento(bd::Transaccion &t, int numero);

} // namespace DatosCompra
