#pragma once
// This cash box's scratch lines of the three parallel sales.

#include "platform/BaseDatos.h"
#include "sale_room/LineaVenta.h"

#include <QString>

#include <optional>

namespace LineasVenta {

// Scratch table of sale 1..3 (a fixed name, never built from input).
QString TablaVenta(int venta);
// The scratch columns of one row (no product columns).
LineaVenta DeFila(const bd::Fila &f);
// Lines of this cash box, in code order, with their product's description, tax class and
// measure: the one reader of a sale's lines.
LineasDeVenta Leer(bd::Transaccion &t, int venta);
// The same in a read-only transaction of its own (printing and logging after a commit).
LineasDeVenta Leer(int venta);
// This cash box's line of one product, when the sale has it.
std::optional<LineaVenta> Buscar(bd::Transaccion &t, int venta, const QString &codigo);
// Writes back DESCUENTO and TOTAL of each line.
void EscribirDescuentos(bd::Transaccion &t, int venta, const LineasDeVenta &lineas);
void Borrar(bd::Transaccion &t, int venta);
// The same for the till `caja`.
void Borrar(bd::Transaccion &t, int venta, const QString &caja);
// TOTAL, SUBTOTAL and DESCUENTO summed over this cash box's rows.
void Sumar(bd::Transaccion &t, int venta, double &total, double &subtotal, double &descuento);
// The same over lines already read.
void Sumar(const LineasDeVenta &lineas, double &total, double &subtotal, double &descuento);

// The first line that asks for more than the shop's stock.
struct FaltaStock {
    bool falta = false;
    QString producto;
    double cantidad = 0;
};
FaltaStock VerificaStock(bd::Transaccion &t, int venta);

} // namespace LineasVenta
