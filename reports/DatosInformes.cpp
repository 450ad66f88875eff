#include "reports/DatosInformes.h"

namespace DatosInformes {

std::optional<MovCaja> LeerMovCaja(bd::Transaccion &t, const QDateTime &desde,
                                   const QDateTime &hasta, int caja) {
    // The box's rows of the period are a range of its (CAJA, MOMENTO, SECUENCIA) index, in the
    // journal's order: the opening and closing balances are its first and last entries, read
    // through the ascending and the descending index. The figures are sums by code and cause,
    // so the database adds them up.
    static const QString periodo =
        QStringLiteral("from TRXCAJA where CAJA = ? and MOMENTO between ? and ? ");
    static const QString orden = QStringLiteral("order by CAJA %1, MOMENTO %1, SECUENCIA %1");
    const QVector<QVariant> p = {caja, desde, hasta};
    const auto apertura =
        t.primera("select first 1 coalesce(INICAJA, 0) " + periodo + orden.arg("asc"), p);
    if (!apertura)
        return std::nullopt;
    const auto cierre =
        t.primera("select first 1 coalesce(FINCAJA, 0) " + periodo + orden.arg("desc"), p);
    MovCaja m;
    m.apertura = (*apertura)[0].toDouble();
    m.cierre = cierre ? (*cierre)[0].toDouble() : 0;
    m.sumas =
        t.consultar("select CODOPERACION, trim(coalesce(CAUSA, '')), sum(coalesce(TOTAL, 0)) " +
                        periodo + "group by 1, 2",
                    p);
    return m;
}

std::optional<Proveedor> LeerProveedor(bd::Transaccion &t, const QString &rut) {
    const auto f = t.primera("select NOMBRE, DIRECCION, FONO from MAESPROV where RUT = ?", {rut});
    if (!f)
        return std::nullopt;
    return Proveedor{(*f)[0].toString(), (*f)[1].toString(), (*f)[2].toString()};
}

} // namespace DatosInformes
