#pragma once
// Reads and writes of the stock analysis: the products with a stock row, their movements of a
// period in the journal and the work table GESTIONSTOCK (one per connection). Each function
// works inside the caller's transaction.

#include "platform/BaseDatos.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace DatosAnalisis {

// One product's movements in the period.
struct Movimiento {
    double vendido = 0;  // types 0 and 1
    double devuelto = 0; // types 3 and 25
    int diasConMovimiento = 0;
};

struct Cifras {
    double venta = 0, diasStock = 0, diasSinStock = 0, vtaProm = 0, diasInv = 0, vtaPerdida = 0,
           capitalIn = 0, saldo = 0, stockMin = 0, stockMax = 0;
};

struct Producto {
    QString codigo, descripcion;
    double negocio = 0; // ACTUALNEGOCIO
    double costo = 0;
};
// Every product with a stock row, of `familia` when given, by code.
QVector<Producto> Productos(bd::Transaccion &t, const std::optional<QString> &familia);

// Every product's movements from `desde` to `hasta` (both whole days) in one pass over the
// journal, by code.
QHash<QString, Movimiento> Movimientos(bd::Transaccion &t, const QDate &desde, const QDate &hasta);

// Empties this connection's GESTIONSTOCK.
void Vaciar(bd::Transaccion &t);

// One product's row of GESTIONSTOCK.
struct Renglon {
    Producto producto;
    Cifras cifras;
};
// The most rows one statement writes: a server till pays a round trip per statement.
constexpr int RenglonesPorSentencia = 100;
// Writes up to RenglonesPorSentencia rows in one statement.
void Grabar(bd::Transaccion &t, const QVector<Renglon> &renglones);

// The analysis grid: code, description, stock, sales, sales per day, days of stock, lost
// sales, capital tied up, minimum and maximum stock.
inline const char *const SqlAnalisis =
    "select CODIGO, DESCRIPCION, SALDO, VENTA, VTAPROM, DIASINV, VTAPERDIDA, CAPITALIN, "
    "STOCKMIN, STOCKMAX from GESTIONSTOCK order by CODIGO";

} // namespace DatosAnalisis
