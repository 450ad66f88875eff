/*
 * Sale notes in TOTOPERC: loads one through the CARGANOTAVENTA procedure, then checks and moves
 * its TIPODOC, each step in the caller's transaction. A note counts as pending while it has
 * TIPOOPERACION 16 and TIPODOC 0; MarcarProcesada sets TIPODOC 1 and Anular sets 2, each only from
 * pending.
 */
#include "sale_room/DatosNotasVenta.h"

namespace DatosNotasVenta {

Carga Cargar(bd::Transaccion &t, const QString &nota, int caja) {
    const bd::Fila f =
        t.procedimiento(QStringLiteral("CARGANOTAVENTA"), {{"NROOPERACION", nota}, {"CAJA", caja}});
    Carga c;
    // A null procedure output leaves that field of Carga at its default.
    if (!f["OPERACION"].isNull())
        c.operacion = f["OPERACION"].toInt();
    if (!f["NOTAVENTA"].isNull())
        c.notaVenta = f["NOTAVENTA"].toInt();
    return c;
}

bool Pendiente(bd::Transaccion &t, int operacion) {
    return t
        .primera(QStringLiteral("select 1 from TOTOPERC where NROOPERACION = ? and "
                                "TIPOOPERACION = 16 and TIPODOC = 0"),
                 {operacion})
        .has_value();
}

bool MarcarProcesada(bd::Transaccion &t, int operacion) {
    // True only when exactly one row changed, so marking and cancelling exclude each other: a note
    // already moved elsewhere gives false.
    return t.ejecutar(QStringLiteral("update TOTOPERC set TIPODOC = 1 where NROOPERACION = ? "
                                     "and TIPOOPERACION = 16 and TIPODOC = 0"),
                      {operacion}) == 1;
}

bool Anular(bd::Transaccion &t, int operacion) {
    return t.ejecutar(QStringLiteral("update TOTOPERC set TIPODOC = 2 where NROOPERACION = ? and "
                                     "TIPOOPERACION = 16 and TIPODOC = 0"),
                      {operacion}) == 1;
}

bool Grabada(bd::Transaccion &t, int operacion) {
    // Both the header row and at least one line must exist for the operation to count as recorded.
    return t.escalar(QStringLiteral("select count(*) from TOTOPERC where NROOPERACION = ?"),
                     {operacion})
                   .toInt() > 0 &&
           t.escalar(QStringLiteral("select count(*) from TRXSOPER where NROOPERACION = ?"),
                     {operacion})
                   .toInt() > 0;
}

QVector<bd::Fila> Detalle(bd::Transaccion &t, int operacion) {
    // The left join keeps lines whose product is missing from MAESPRDT, with an empty description.
    return t.consultar(QStringLiteral("select L.CODIDBASICO, coalesce(P.DESCRIPCION, '') as "
                                      "DESCRIPCION, L.CANTIDAD, L.DESCUENTO, L.SUBTOTAL from "
                                      "TRXSOPER L left join MAESPRDT P on P.CODIDBASICO = "
                                      "L.CODIDBASICO where L.NROOPERACION = ?"),
                       {operacion});
}

} // namespace DatosNotasVenta
