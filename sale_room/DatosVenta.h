#pragma once
// The sale entry's data: this cash box's rows of the scratch tables TMPVENTA, TMPVENT2 and
// TMPVENT3, the product lookups and the critical stock alert file.

#include "platform/BaseDatos.h"
#include "platform/Paradox.h"
#include "sale_room/ReglasVenta.h"
#include "sale_room/TotalesVenta.h"

#include <QString>

#include <array>
#include <optional>

namespace DatosVenta {

// Scratch table of sale 1..3.
QString Tabla(int venta);
// The grid of sale 1..3 for this cash box (its name the one parameter): code, description,
// quantity, total, by code.
QString SqlGrilla(int venta);
// The grids of the three sales in one read, sale 1 first: each one's rows as SqlGrilla gives them.
std::array<QVector<bd::Fila>, 3> Grillas(bd::Transaccion &t);

struct Stock {
    double actual = 0; // ACTUALNEGOCIO
    double minimo = 0; // MINNEGOCIO
};
// What the sale entry shows and checks of a product (and reads of it, nothing more).
struct Producto {
    QString codigo; // CODIDBASICO
    QString descripcion;
    QString medida;
    double precio = 0;
    QString familia;
    std::optional<Stock> stock; // its MAESTOCK row, read with it
};

// Lookup of a typed code: CODIDBASICO (4 characters), CODIDAMPLIADO (1 to 6), CODBARRA. The
// product comes with its stock row, which the sale entry shows.
std::optional<Producto> BuscaProducto(bd::Transaccion &t, const QString &texto);
std::optional<Producto> ProductoPorCodigo(bd::Transaccion &t, const QString &codigo);

// Rows of this cash box only.
int ContarFilas(bd::Transaccion &t, int venta);
// The same for the three sales at once, sale 1 first.
std::array<int, 3> ContarFilasVentas(bd::Transaccion &t);
// The row of one product (the sale's lines as a whole come from LineasVenta::Leer).
std::optional<LineaVenta> Fila(bd::Transaccion &t, int venta, const QString &codigo);
void BorrarFilas(int venta);

// Merges a line into sale n's scratch table and commits; keeps the sale's running total and
// subtotal in `cifras`. Returns what was done (Rechazar writes nothing); `fila`, when
// given, receives the row as written (for Borrar the row deleted).
ReglasVenta::Fusion RegistrarLinea(int venta, const ReglasVenta::Linea &l, CifrasVenta &cifras,
                                   LineaVenta *fila = nullptr);

// Splits sale n's total into its taxable and exempt parts, kept in `cifras`.
void CalculaAfectoexento(int venta, CifrasVenta &cifras);

// Appends one line to AlertaStockCritico.txt in DirExportacion when the stock is at or below
// its minimum and the folder exists. False when the file cannot be written.
bool ArchivoCritico(const QString &codigo, int stock, int minimo);

// MaesPrdt.db in DirAuxiliar (its name's case aside); empty when the folder or file is missing.
QString ArchivoCatalogo();

// Imports a row of the auxiliary catalogue under the lowest free pool code that no live
// product holds: product, stock row and pool row in one transaction. Returns the code, or
// nothing when the pool has no free code.
std::optional<QString> ImportarProducto(const paradox::Registro &r);

} // namespace DatosVenta
