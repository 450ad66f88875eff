/*
 * Reads, sums, rewrites and deletes the scratch lines a till holds in one of the three sale
 * tables. Rows are picked by this till's name from the settings, except in the Borrar that is
 * given a till. Every line reader goes through the shared select, which left-joins MAESPRDT so a
 * line whose product is gone still comes back, marked as not found. Only Leer(int) opens a
 * transaction of its own; the rest run inside the caller's, so one commit can cover reading,
 * rewriting discounts and deleting.
 */
#include "sale_room/LineasVenta.h"

#include "sale_room/DatosVenta.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "platform/Redondeo.h"

namespace LineasVenta {

// Any number outside 1..3 falls back to sale 1, so 0 or 4 both use the table of sale 1.
QString TablaVenta(int venta) { return DatosVenta::Tabla(venta >= 1 && venta <= 3 ? venta : 1); }

namespace {

// The space after the CAJA parameter lets callers append either an order by or a further and
// clause.
const char *const SelectLineas =
    "select T.CODIDBASICO, T.DESCRIPCION, T.PRECIO, T.CANTIDAD, T.SUBTOTAL, T.DESCUENTO, "
    "T.TOTAL, P.CODIDBASICO as PRODUCTO, P.DESCRIPCION as DESCPRODUCTO, P.IMPUESTO, P.MEDIDA "
    "from %1 T left join MAESPRDT P on P.CODIDBASICO = T.CODIDBASICO where T.CAJA = ? ";

// When the product is missing, its columns are null: encontrado becomes false, impuesto reads as
// 0, and medida becomes an empty string instead of the "Unidad" default.
LineaVenta aLinea(const bd::Fila &f) {
    LineaVenta l = DeFila(f);
    l.encontrado = !f["PRODUCTO"].isNull();
    l.descripcionProducto = f["DESCPRODUCTO"].toString();
    l.impuesto = f["IMPUESTO"].toInt();
    l.medida = f["MEDIDA"].toString().trimmed();
    return l;
}

} // namespace

LineaVenta DeFila(const bd::Fila &f) {
    LineaVenta l;
    l.codigo = f["CODIDBASICO"].toString().trimmed();
    l.descripcion = f["DESCRIPCION"].toString();
    l.precio = f["PRECIO"].toDouble();
    l.cantidad = f["CANTIDAD"].toDouble();
    l.subtotal = f["SUBTOTAL"].toDouble();
    l.descuento = f["DESCUENTO"].toDouble();
    l.total = f["TOTAL"].toDouble();
    return l;
}

LineasDeVenta Leer(bd::Transaccion &t, int venta) {
    const auto filas = t.consultar(QString::fromLatin1(SelectLineas).arg(TablaVenta(venta)) +
                                       QStringLiteral("order by T.CODIDBASICO"),
                                   {Ajustes::Actual().caja.NombreCaja});
    LineasDeVenta r;
    r.reserve(filas.size());
    for (const bd::Fila &f : filas)
        r.push_back(aLinea(f));
    return r;
}

// Nothing is written, so the transaction is rolled back once the lines are in hand.
LineasDeVenta Leer(int venta) {
    bd::Transaccion::Opciones o;
    o.soloLectura = true;
    bd::Transaccion t(MainDataModule->TendaroDB, o);
    t.iniciar();
    LineasDeVenta r = Leer(t, venta);
    t.rollback();
    return r;
}

// Returns an empty optional when this till has no row with that code.
std::optional<LineaVenta> Buscar(bd::Transaccion &t, int venta, const QString &codigo) {
    auto f = t.primera(QString::fromLatin1(SelectLineas).arg(TablaVenta(venta)) +
                           QStringLiteral("and T.CODIDBASICO = ?"),
                       {Ajustes::Actual().caja.NombreCaja, codigo});
    if (!f)
        return std::nullopt;
    return aLinea(*f);
}

// Runs one update per line, keyed by code and till. The total is rounded to two decimals before it
// is written, while the discount is written as held.
void EscribirDescuentos(bd::Transaccion &t, int venta, const LineasDeVenta &lineas) {
    const QString sql = QStringLiteral("update %1 set DESCUENTO = ?, TOTAL = ? "
                                       "where CODIDBASICO = ? and CAJA = ?")
                            .arg(TablaVenta(venta));
    for (const LineaVenta &l : lineas)
        t.ejecutar(sql, {l.descuento, Redondeo::DosDecimales(l.total), l.codigo,
                         Ajustes::Actual().caja.NombreCaja});
}

void Borrar(bd::Transaccion &t, int venta) { Borrar(t, venta, Ajustes::Actual().caja.NombreCaja); }

// The lines are deleted by till alone. The promotion rows also need the sale number, because
// VENTAPROMO keeps the rows of all three sales.
void Borrar(bd::Transaccion &t, int venta, const QString &caja) {
    // The units promoted in a sale go with its lines, in the same statement (one round trip).
    t.ejecutar(QStringLiteral("execute block (CAJA varchar(20) = ?, VENTA smallint = ?) as "
                              "begin "
                              "  delete from %1 where CAJA = :CAJA; "
                              "  delete from VENTAPROMO where CAJA = :CAJA and VENTA = :VENTA; "
                              "end")
                   .arg(TablaVenta(venta)),
               {caja, venta});
}

// coalesce makes a sale with no rows give three zeros instead of nulls.
void Sumar(bd::Transaccion &t, int venta, double &total, double &subtotal, double &descuento) {
    auto f = t.primera(QStringLiteral("select coalesce(sum(TOTAL), 0), coalesce(sum(SUBTOTAL), 0), "
                                      "coalesce(sum(DESCUENTO), 0) from %1 where trim(CAJA) = ?")
                           .arg(TablaVenta(venta)),
                       {Ajustes::Actual().caja.NombreCaja.trimmed()});
    total = (*f)[0].toDouble();
    subtotal = (*f)[1].toDouble();
    descuento = (*f)[2].toDouble();
}

// The sums are reset first, so an empty list yields zeros.
void Sumar(const LineasDeVenta &lineas, double &total, double &subtotal, double &descuento) {
    total = subtotal = descuento = 0;
    for (const LineaVenta &l : lineas) {
        total += l.total;
        subtotal += l.subtotal;
        descuento += l.descuento;
    }
}

// Returns at once with falta false when the shop does not validate stock. The inner join leaves
// out any line whose product has no MAESTOCK row.
FaltaStock VerificaStock(bd::Transaccion &t, int venta) {
    FaltaStock r;
    if (!Ajustes::Actual().tienda.ValidarSaldo)
        return r;
    const auto filas =
        t.consultar(QStringLiteral("select T.DESCRIPCION, T.CANTIDAD, S.ACTUALNEGOCIO from %1 T "
                                   "join MAESTOCK S on S.CODIDBASICO = T.CODIDBASICO "
                                   "where T.CAJA = ? order by T.CODIDBASICO")
                        .arg(TablaVenta(venta)),
                    {Ajustes::Actual().caja.NombreCaja});
    for (const bd::Fila &f : filas) {
        const double cantidad = f["CANTIDAD"].toDouble();
        const double stock = f["ACTUALNEGOCIO"].toDouble();
        // Only the first short line in code order is reported. For example, asking for 5 with 3.5
        // in stock gives a shortfall of 1.5, passed through Redondeo::Cantidad.
        if (cantidad > stock) {
            r.falta = true;
            r.producto = f["DESCRIPCION"].toString();
            r.cantidad = Redondeo::Cantidad(cantidad - stock);
            return r;
        }
    }
    return r;
}

} // namespace LineasVenta
