/*
 * Carries out the warehouse operations inside the caller's transaction. An adjustment validates
 * its inputs, locks the stock row, derives up to two movements from the gap between the count and
 * the row, and writes a journal row, an operation and an operation line for each. It then sets the
 * stock row to the counts and writes the product's prices. The remaining functions read a stock
 * row, move goods to the floor through a stored procedure, empty one cash box's list of moves and
 * repair negative stock rows in a single update.
 */
#include "back_office/DatosBodega.h"

#include "back_office/DatosProducto.h"
#include "core/MDataModule.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"

#include <cmath>

namespace DatosBodega {

// Movements are chained, each starting where the previous one ended. Example: negocio 10, floor 4
// counted as 6, warehouse 6 counted as 3. The result is a positive 2 going from 10 to 12, then a
// negative 3 going from 12 to 9.
QVector<Movimiento> Movimientos(const Saldo &s, const Conteo &c, bool porUnidad) {
    QVector<Movimiento> r;
    double inicial = s.negocio;
    // Weighed goods keep the three decimals of the scale: two would move the wrong stock.
    const double sala = porUnidad ? Redondeo::Formato(c.sala - s.sala, 2).toDouble()
                                  : Redondeo::Cantidad(c.sala - s.sala);
    for (double diferencia : {sala, Redondeo::Cantidad(c.bodega - s.bodega)}) {
        // A difference that is zero after rounding gives no movement, so an unchanged count
        // returns an empty list.
        if (diferencia == 0)
            continue;
        Movimiento m;
        m.tipo = diferencia >= 0 ? TipoPositivo : TipoNegativo;
        // The sign lives in `tipo`, and a zero never reaches this point, so the positive type only
        // marks a strict gain.
        m.cantidad = std::fabs(diferencia);
        m.inicial = inicial;
        m.final = Redondeo::Cantidad(inicial + diferencia);
        inicial = m.final;
        r << m;
    }
    return r;
}

QVector<int> RegistrarAjuste(bd::Transaccion &t, const QString &codigo, const Conteo &c,
                             const std::optional<Precios> &precios, const QString &responsable,
                             const ReglasProducto::Tasas &tasas, const QDateTime &ahora,
                             const std::optional<Precios> &leidos) {
    // The counts, and the prices when given, are checked before the row is locked or anything is
    // written.
    ExigirValor(c.sala, Numero::Clase::Cantidad, Numero::Signo::SoloPositivo,
                QStringLiteral("el stock de sala"));
    ExigirValor(c.bodega, Numero::Clase::Cantidad, Numero::Signo::SoloPositivo,
                QStringLiteral("el stock de bodega"));
    if (precios) {
        ExigirValor(precios->costo, Numero::Clase::Decimal, Numero::Signo::SoloPositivo,
                    QStringLiteral("el costo"));
        ExigirValor(precios->margen, Numero::Clase::Decimal, Numero::Signo::SoloPositivo,
                    QStringLiteral("el margen"));
        ExigirValor(precios->precio, Numero::Clase::Decimal, Numero::Signo::SoloPositivo,
                    QStringLiteral("el precio"));
    }
    ExigirTexto(responsable, QStringLiteral("Responsable"));
    QVector<int> operaciones;
    // Locked first: a sale or a transfer on another till waits, and the differences are
    // taken from what the row holds now.
    const auto fila = t.primera("select coalesce(ACTUALNEGOCIO, 0), coalesce(ACTUALSALA, 0), "
                                "coalesce(ACTUALBOD, 0) from MAESTOCK where CODIDBASICO = ? "
                                "with lock",
                                {codigo});
    // Without a stock row nothing has been written yet by this call.
    if (!fila)
        throw bd::Error(QStringLiteral("Producto sin stock: %1").arg(codigo));
    const Saldo saldo{(*fila)[0].toDouble(), (*fila)[1].toDouble(), (*fila)[2].toDouble()};
    // The prices the screen showed must still be the product's before anything is written.
    auto comoProducto = [](const Precios &p) {
        return DatosProducto::Precios{p.costo, p.margen, p.precio};
    };
    std::optional<DatosProducto::PreciosBloqueados> bloqueada;
    // Prices are locked and compared only when both the new prices and the ones the screen showed
    // are given.
    if (precios && leidos)
        bloqueada = DatosProducto::BloquearPrecios(t, codigo, comoProducto(*leidos),
                                                   comoProducto(*precios));
    // This product row is read before the prices are updated, so the operation lines below carry
    // the old price and costs.
    const auto producto = t.primera("select PRECIOVENTA, COSTONETO, PRECIONETO, COSTO, IMPUESTO, "
                                    "MEDIDA from MAESPRDT where CODIDBASICO = ?",
                                    {codigo});
    // FECHA gets midnight of the adjustment's day, and HORA gets the full timestamp.
    const QDateTime hoy(ahora.date(), QTime(0, 0));
    if (producto) {
        const double precioVenta = (*producto)[0].toDouble();
        const bool porUnidad = !ReglasProducto::EsPesable((*producto)[5].toString());
        for (const Movimiento &m : Movimientos(saldo, c, porUnidad)) {
            // Valued as it stands: 0.5 of a product at 999 is 499.5.
            const double valor = precioVenta * m.cantidad;
            // One generator number ties together the TOTOPERC row and its TRXSOPER line.
            const int n = t.escalar("select next value for GEN_TOTOPERC from RDB$DATABASE").toInt();
            t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                       "STOCKINI, STOCKFIN) values (?, ?, ?, ?, ?, ?, ?)",
                       {hoy, ahora, m.tipo, codigo, m.cantidad, m.inicial, m.final});
            // The subtotal and the total are both the unrounded value, with no discount. The
            // responsible person goes in IDCLIENTEDEVOLUCION, and the cause text follows the
            // movement's sign.
            t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, "
                       "TOTAL, FORMAPAGO, TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, "
                       "CAUSA, FECHA) values (?, ?, ?, 0, ?, 0, 0, 0, 0, ?, ?, ?)",
                       {n, m.tipo, valor, valor, responsable,
                        m.tipo == TipoPositivo ? QStringLiteral("Ajuste Positivo")
                                               : QStringLiteral("Ajuste Negativo"),
                        hoy});
            // The line copies the product's net cost, sale price, net price and cost (as
            // COSTOBRUTO), read before any price change.
            t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, COSTONETO, "
                       "PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, "
                       "SUBTOTAL) values (?, ?, ?, ?, ?, ?, 0, 1, null, ?, ?)",
                       {n, codigo, m.cantidad, (*producto)[1], (*producto)[0], (*producto)[2],
                        (*producto)[3], valor});
            operaciones << n;
        }
    }
    const double sala = Redondeo::Cantidad(c.sala);
    const double bodega = Redondeo::Cantidad(c.bodega);
    // The shop stock is rewritten as the rounded sum of the two counts; floor 6 and warehouse 3
    // give ACTUALNEGOCIO 9.
    t.ejecutar("update MAESTOCK set ACTUALSALA = ?, ACTUALNEGOCIO = ?, ACTUALBOD = ? "
               "where CODIDBASICO = ?",
               {sala, Redondeo::Cantidad(sala + bodega), bodega, codigo});
    // When locked prices exist, EscribirPrecios writes them. Otherwise, given prices are written
    // whole, with nets from Calcula_CostoNeto using the product's IMPUESTO. Without a product row,
    // prices are ignored.
    if (bloqueada && precios && leidos) {
        DatosProducto::EscribirPrecios(t, codigo, *bloqueada, comoProducto(*leidos),
                                       comoProducto(*precios), tasas);
    } else if (producto && precios) {
        const auto netos = ReglasProducto::Calcula_CostoNeto((*producto)[4].toInt(), precios->costo,
                                                             precios->precio, tasas);
        t.ejecutar("update MAESPRDT set COSTONETO = ?, PRECIONETO = ?, PRECIOVENTA = ?, COSTO = ?, "
                   "MARGEN = ? where CODIDBASICO = ?",
                   {netos.costoNeto, netos.precioNeto, precios->precio, precios->costo,
                    precios->margen, codigo});
    }
    // Empty when the product row is missing or the count matched the stock.
    return operaciones;
}

// Empty result when the stock row is missing; null columns inside a row read as 0.
std::optional<Stock> LeerStock(bd::Transaccion &t, const QString &codigo) {
    const auto f = t.primera("select DESCRIPCION, coalesce(ACTUALNEGOCIO, 0), "
                             "coalesce(ACTUALSALA, 0), coalesce(ACTUALBOD, 0), "
                             "coalesce(MAXSALA, 0) from MAESTOCK where CODIDBASICO = ?",
                             {codigo});
    if (!f)
        return std::nullopt;
    return Stock{(*f)[0].toString(), (*f)[1].toDouble(), (*f)[2].toDouble(), (*f)[3].toDouble(),
                 (*f)[4].toDouble()};
}

// The quantity is checked, then rounded before the procedure gets it; BODEGA is "S" when
// `sinBodega` is set and "N" otherwise.
void Mover(bd::Transaccion &t, const QString &codigo, double cantidad, bool sinBodega, int caja) {
    ExigirValor(cantidad, Numero::Clase::Cantidad, Numero::Signo::SoloPositivo,
                QStringLiteral("la cantidad"), false);
    t.procedimiento("SALIDASALAVENTAS", {{"CODIDBASICO", codigo},
                                         {"CANTIDAD", Redondeo::Cantidad(cantidad)},
                                         {"BODEGA", sinBodega ? "S" : "N"},
                                         {"CAJA", caja}});
}

void VaciarLista(bd::Transaccion &t, const QString &nombreCaja) {
    // Only the rows of the named cash box are deleted.
    t.ejecutar("delete from TMPVENTA where CAJA = ?", {nombreCaja});
}

// Example: floor −2 with shop 5 becomes shop round(5 + 2) = 7 and floor 0. Floor 4 with shop 3 (a
// warehouse part of −1) becomes shop 4, with the floor unchanged. Rows matching neither condition
// are not touched, and the count returned is the number of rows updated.
int LimpiezaSaldosNegativos(bd::Transaccion &t) {
    // Every SET expression reads the row as it was before the statement.
    return t.ejecutar("update MAESTOCK set "
                      "ACTUALNEGOCIO = case when coalesce(ACTUALSALA, 0) < 0 "
                      "  then maxvalue(round(coalesce(ACTUALNEGOCIO, 0) - ACTUALSALA, 3), 0) "
                      "  else coalesce(ACTUALSALA, 0) end, "
                      "ACTUALSALA = case when ACTUALSALA < 0 then 0 else ACTUALSALA end "
                      "where coalesce(ACTUALSALA, 0) < 0 "
                      "   or coalesce(ACTUALNEGOCIO, 0) - coalesce(ACTUALSALA, 0) < 0");
}

} // namespace DatosBodega
