#include "back_office/DatosAnalisis.h"

#include <QDateTime>

namespace DatosAnalisis {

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

void Grabar(bd::Transaccion &t, const Producto &p, const Cifras &c) {
    t.ejecutar("insert into GESTIONSTOCK (CODIGO, DESCRIPCION, VENTA, DIASSTOCK, "
               "DIASSINSTOCK, VTAPROM, DIASINV, VTAPERDIDA, CAPITALIN, SALDO, STOCKMIN, "
               "STOCKMAX) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {p.codigo, p.descripcion, c.venta, c.diasStock, c.diasSinStock, c.vtaProm,
                c.diasInv, c.vtaPerdida, c.capitalIn, c.saldo, c.stockMin, c.stockMax});
}

} // namespace DatosAnalisis
