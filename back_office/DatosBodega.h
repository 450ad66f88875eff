#pragma once
// Reads and writes of the warehouse screens: a product's stock row, its adjustment to what was
// counted (an adjustment up or down, each with its operation), the move of goods from the
// warehouse to the sales floor and this cash box's list of moves (TMPVENTA). Each function
// works inside the caller's transaction.

#include "back_office/ReglasProducto.h"
#include "core/Tipos.h"
#include "platform/BaseDatos.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace DatosBodega {

inline constexpr int TipoPositivo = Guardado(TipoOperacion::AjustePositivo);
inline constexpr int TipoNegativo = Guardado(TipoOperacion::AjusteNegativo);

struct Conteo {
    double sala = 0;
    double bodega = 0;
};
struct Precios {
    double costo = 0;
    double margen = 0;
    double precio = 0;
};
// What the stock row held when the adjustment started.
struct Saldo {
    double negocio = 0; // ACTUALNEGOCIO
    double sala = 0;    // ACTUALSALA
    double bodega = 0;  // ACTUALBOD
};
struct Movimiento {
    int tipo = TipoPositivo;
    double cantidad = 0; // always positive
    double inicial = 0;  // shop stock before
    double final = 0;    // and after
};

// The floor's movement first, then the warehouse's starting where it ended; none for a
// difference of 0. Differences keep three decimals, except the floor's of a product sold by
// the unit (`porUnidad`), kept to two as its box shows it.
QVector<Movimiento> Movimientos(const Saldo &s, const Conteo &c, bool porUnidad = false);

// Registers one adjustment: the stock row is locked first and the movements come from it;
// each movement gets its journal row, an operation numbered from GEN_TOTOPERC (responsible
// `responsable`) and its line, valued at the price before the adjustment, unrounded; then the
// stock row takes the counts and the product the prices (when given).
// A stock row without a product gets the counts only. Returns the operation numbers.
// With `leidos`, the prices the screen showed, only the prices changed from them are written,
// and prices another till changed meanwhile refuse the whole adjustment
// (DatosProducto::BloquearPrecios).
QVector<int> RegistrarAjuste(bd::Transaccion &t, const QString &codigo, const Conteo &c,
                             const std::optional<Precios> &precios, const QString &responsable,
                             const ReglasProducto::Tasas &tasas, const QDateTime &ahora,
                             const std::optional<Precios> &leidos = std::nullopt);

// Every stock row for the adjustment grid: code, description, floor, warehouse.
inline const char *const SqlStock =
    "select CODIDBASICO, DESCRIPCION, ACTUALSALA, ACTUALNEGOCIO - ACTUALSALA as BODEGA from "
    "MAESTOCK order by CODIDBASICO";

// A stock row's figures, a missing one read as 0.
struct Stock {
    QString descripcion;
    double negocio = 0, sala = 0, bodega = 0, maxSala = 0;
};
std::optional<Stock> LeerStock(bd::Transaccion &t, const QString &codigo);

// Moves `cantidad` of the product to the floor through SALIDASALAVENTAS: from the warehouse,
// or (`sinBodega`) added to the shop stock as well; the move joins cash box `caja`'s list.
void Mover(bd::Transaccion &t, const QString &codigo, double cantidad, bool sinBodega, int caja);
// This cash box's list of moves: description, quantity, price.
inline const char *const SqlLista =
    "select DESCRIPCION, CANTIDAD, PRECIO from TMPVENTA where CAJA = ? order by CODIDBASICO";
// Empties this cash box's list.
void VaciarLista(bd::Transaccion &t, const QString &nombreCaja);

// Every negative stock row brought back to what the shop can hold, in one statement from each
// row's current values: a negative floor becomes 0 and the shop keeps its warehouse part
// (shop - floor, or 0 when that is negative); otherwise a shop below its floor takes the
// floor's figure. The warehouse column and the journal are not touched. Returns the rows
// changed.
int LimpiezaSaldosNegativos(bd::Transaccion &t);

} // namespace DatosBodega
