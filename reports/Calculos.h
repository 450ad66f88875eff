#pragma once
// The data the computed reports prepare before they run: stock totals of one product, the
// goods table CUADRO, the family sales RANKFAM, the ranking and the operation detail, and the
// month's shift totals. The work tables are per connection, so each till reads its own run.

#include "reports/Informes.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace bd {
class Transaccion;
}

namespace Calculos {

// Stock movements of one product over whole days; nothing when it has none.
std::optional<Informes::MovimientosStock> MovimientosDeStock(bd::Transaccion &t,
                                                             const QString &codigo,
                                                             const QDate &desde,
                                                             const QDate &hasta);

// The basic code and description of the product with this basic code; nothing when none.
struct ProductoInforme {
    QString codigo, descripcion;
};
std::optional<ProductoInforme> Producto(bd::Transaccion &t, const QString &codigo);

// Fills this connection's operation detail of `operacion` at `caja` (DETALLEOPERVTA) and
// reads the operation's header; nothing when the operation does not exist.
std::optional<Informes::CabeceraOperacion> DetalleOperacion(bd::Transaccion &t, int operacion,
                                                            int caja);

// The customer of a statement by internal code; nothing when there is none.
std::optional<Informes::ClienteCartola> ClienteDeCartola(bd::Transaccion &t, const QString &codigo);

// Operation type of the adjustment list position; -4000 for none.
int TipoAjuste(int posicion);

// The goods table as the database computes it (ties of the rounded amounts go to the even
// neighbour, as Redondeo::Pesos): an SQL expression of `x`.
QString RedondeoSql(const QString &x);

// Empties CUADRO (this connection's rows).
void VaciarCuadro(bd::Transaccion &t);
enum class ResultadoCuadro { Listo, SinMovimientos };
// Fills CUADRO for the period; `oficial` also freezes every product's net cost and price as
// its valuation; `soloVendidos` keeps only the products sold. One transaction: the caller's.
ResultadoCuadro LlenarCuadro(bd::Transaccion &t, const QDate &desde, const QDate &hasta,
                             double iva, bool oficial, bool soloVendidos);

// Empties RANKFAM (this connection's rows).
void VaciarRankFam(bd::Transaccion &t);
// Fills RANKFAM for one family (empty: all of them) with the products that sold cash or on
// credit in the period; false when the family has no product (the table stays empty). A
// payment-kind-3 operation's cash part is spread over its lines by REPARTOCONTADO.
bool LlenarRankFam(bd::Transaccion &t, const QDate &desde, const QDate &hasta,
                   const QString &familia);

// The shift totals of a month: rows "1er Turno", "2do Turno", "3er Turno", 31 day columns.
struct Turno {
    QString nombre, horas;
    std::array<double, 31> dias{};
};
QVector<Turno> TurnosDelMes(bd::Transaccion &t, const QDate &hoy);
// Writes Turnos.DB in `carpeta` through a temporary file renamed over it; the former table
// stays when it fails.
bool EscribirTurnos(const QString &carpeta, const QVector<Turno> &turnos, QString *error);

} // namespace Calculos
