/*
 * Runs the stock analysis's queries inside the caller's transaction: the products joined to their
 * stock rows, the journal's movements of a period summed per product in one grouped query, and the
 * work table GESTIONSTOCK, which Vaciar empties and Grabar fills in batches. Every batch goes
 * through one EXECUTE BLOCK text, built once by sqlBloque, whose inputs are a row count N followed
 * by a code, a description and ten numbers for each of RenglonesPorSentencia rows. Grabar pads the
 * rows it lacks with nulls, so the text and its input count never change between calls.
 */
#include "back_office/DatosAnalisis.h"

#include <QDateTime>

namespace DatosAnalisis {

// The family filter is spliced in as a where clause only when one is given, and its value goes as
// the single bound parameter; without it the list is empty. The inner join leaves out products
// with no stock row, and a null stock or cost reads as 0.
QVector<Producto> Productos(bd::Transaccion &t, const std::optional<QString> &familia) {
    QVector<Producto> r;
    for (const bd::Fila &f : t.consultar(
             QStringLiteral("select P.CODIDBASICO, P.DESCRIPCION, coalesce(S.ACTUALNEGOCIO, 0), "
                            "coalesce(P.COSTO, 0) from MAESPRDT P "
                            "join MAESTOCK S on S.CODIDBASICO = P.CODIDBASICO %1 "
                            "order by P.CODIDBASICO")
                 .arg(familia ? QStringLiteral("where P.FAMILIA = ?") : QString()),
             familia ? QVector<QVariant>{*familia} : QVector<QVariant>{}))
        r.push_back({f[0].toString(), f[1].toString(), f[2].toDouble(), f[3].toDouble()});
    return r;
}

// The period is half-open: from midnight of `desde` to the midnight after `hasta`, so with both
// set to the same day the query covers that whole day and nothing of the next. Movements of other
// types add nothing to the two sums but still count toward the days, which are distinct dates with
// any row. A product with no journal rows in the period has no entry in the hash.
QHash<QString, Movimiento> Movimientos(bd::Transaccion &t, const QDate &desde, const QDate &hasta) {
    QHash<QString, Movimiento> r;
    for (const bd::Fila &f :
         t.consultar("select CODIDBASICO, "
                     "sum(iif(TIPOOPERACION in (0, 1), CANTIDAD, 0)), "
                     "sum(iif(TIPOOPERACION in (3, 25), CANTIDAD, 0)), "
                     "count(distinct cast(FECHA as date)) "
                     "from TRXSTOCK where FECHA >= ? and FECHA < ? group by CODIDBASICO",
                     {QDateTime(desde, QTime(0, 0)), QDateTime(hasta.addDays(1), QTime(0, 0))}))
        r.insert(f[0].toString(), {f[1].toDouble(), f[2].toDouble(), f[3].toInt()});
    return r;
}

void Vaciar(bd::Transaccion &t) {
    t.ejecutar("delete from GESTIONSTOCK");
}

namespace {

// GESTIONSTOCK's columns in the order each row's values are bound.
const char *const Columnas = "CODIGO, DESCRIPCION, VENTA, DIASSTOCK, DIASSINSTOCK, VTAPROM, "
                             "DIASINV, VTAPERDIDA, CAPITALIN, SALDO, STOCKMIN, STOCKMAX";
// The ten numeric columns that follow CODIGO and DESCRIPCION in Columnas; each row binds 2 + 10 =
// 12 values, in the order Grabar pushes them.
constexpr int NumerosPorRenglon = 10;

// An EXECUTE BLOCK with room for RenglonesPorSentencia rows, of which it writes the first N;
// one text for every call, so the connection prepares it once.
QString sqlBloque() {
    // For each row r the block declares inputs Cr and Dr typed as the table's columns and Xr_0 to
    // Xr_9 as doubles, plus a line that calls G only when N > r; with N = 3, only rows 0 to 2
    // insert.
    QString entradas = QStringLiteral("N integer = ?"), cuerpo;
    for (int r = 0; r < RenglonesPorSentencia; ++r) {
        entradas += QStringLiteral(", C%1 type of column GESTIONSTOCK.CODIGO = ?, D%1 type of "
                                   "column GESTIONSTOCK.DESCRIPCION = ?")
                        .arg(r);
        QString valores = QStringLiteral(":C%1, :D%1").arg(r);
        for (int v = 0; v < NumerosPorRenglon; ++v) {
            entradas += QStringLiteral(", X%1_%2 double precision = ?").arg(r).arg(v);
            valores += QStringLiteral(", :X%1_%2").arg(r).arg(v);
        }
        cuerpo += QStringLiteral("if (N > %1) then execute procedure G(%2);\n").arg(r).arg(valores);
    }
    // G is a local procedure that inserts one row from its twelve arguments, in Columnas' order.
    QString g = QStringLiteral("C type of column GESTIONSTOCK.CODIGO, D type of column "
                               "GESTIONSTOCK.DESCRIPCION");
    QString gv = QStringLiteral(":C, :D");
    for (int v = 0; v < NumerosPorRenglon; ++v) {
        g += QStringLiteral(", X%1 double precision").arg(v);
        gv += QStringLiteral(", :X%1").arg(v);
    }
    return QStringLiteral("execute block (%1) as\n"
                          "declare procedure G (%2) as begin\n"
                          "  insert into GESTIONSTOCK (%3) values (%4);\n"
                          "end\n"
                          "begin\n%5end")
        .arg(entradas, g, QLatin1String(Columnas), gv, cuerpo);
}

} // namespace

void Grabar(bd::Transaccion &t, const QVector<Renglon> &renglones) {
    if (renglones.isEmpty())
        return;
    // A batch over the limit is refused before anything is bound or written.
    if (renglones.size() > RenglonesPorSentencia)
        throw bd::Error(QStringLiteral("Demasiados renglones para una sentencia."));
    // Built on the first call and kept, so every call sends the same text.
    static const QString sql = sqlBloque();
    // 1 + 100 × (2 + 10) = 1201 inputs: the count N, then twelve per row.
    constexpr int Entradas = 1 + RenglonesPorSentencia * (2 + NumerosPorRenglon);
    QVector<QVariant> valores;
    valores.reserve(Entradas);
    valores << int(renglones.size());
    for (const Renglon &r : renglones) {
        const Cifras &c = r.cifras;
        valores << r.producto.codigo << r.producto.descripcion << c.venta << c.diasStock
                << c.diasSinStock << c.vtaProm << c.diasInv << c.vtaPerdida << c.capitalIn
                << c.saldo << c.stockMin << c.stockMax;
    }
    // The unused rows' inputs go as nulls.
    valores.resize(Entradas);
    t.ejecutar(sql, valores);
}

} // namespace DatosAnalisis
