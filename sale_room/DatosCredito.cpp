/*
 * Reads and writes of customer credit rows: finds a customer by RUT, internal code or barcode,
 * reads the MAESDEUR record and the TOTDEUDA debt totals, sums the TRXDDLIB passbook lines and
 * records a debt payment. Standalone reads go through MainDataModule->Leer and writes through
 * Guardar, while RevisarCredito and LineasLibreta run in a transaction the caller already holds.
 * Pagar and RevisarCredito lock the customer's TOTDEUDA row before reading it, so the amounts they
 * check are the ones the rest of the transaction writes against.
 */
#include "sale_room/DatosCredito.h"

#include "core/APICaja.h"
#include "core/MDataModule.h"
#include "core/Rut.h"
#include "core/Varios.h"

#include <algorithm>

namespace DatosCredito {

int CopiasDetalle() {
    const QVariant copias =
        MainDataModule->Leer([](bd::Transaccion &t) { return Varios::Copias(t); });
    // A missing VARIOS value gives 1, and a stored 0 or negative value also gives 1 through max.
    return copias.isNull() ? 1 : std::max(1, copias.toInt());
}

QStringList FormasRut(const QString &rut) {
    // A value Rut::Normalizado cannot normalise is used trimmed, as typed.
    const QString n = Rut::Normalizado(rut).value_or(rut.trimmed());
    QString mayus = n, minus = n;
    // Only the last character, the check digit, changes case, so a value ending in k yields one
    // form ending in K and one in k; an empty input yields two empty strings.
    if (!n.isEmpty()) {
        mayus.back() = n.back().toUpper();
        minus.back() = n.back().toLower();
    }
    return {mayus, minus};
}

std::optional<QString> BuscaCliente(const QString &codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    return MainDataModule->Leer([&](bd::Transaccion &t) -> std::optional<QString> {
        const QStringList r = FormasRut(c);
        // The three lookups run in this order and the first that finds a row wins; each takes the
        // lowest RUT among its matches, so a code shared by several customers always resolves to
        // the same one.
        for (const auto &[sql, params] :
             {std::pair{QStringLiteral("select first 1 RUT from MAESDEUR where RUT in (?, ?) "
                                       "order by RUT"),
                        QVector<QVariant>{r[0], r[1]}},
              std::pair{QStringLiteral("select first 1 RUT from MAESDEUR where CODINTDEUDOR = ? "
                                       "order by RUT"),
                        QVector<QVariant>{c}},
              std::pair{QStringLiteral("select first 1 RUT from MAESDEUR where CODBARRA = ? "
                                       "order by RUT"),
                        QVector<QVariant>{c}}}) {
            if (auto f = t.primera(sql, params))
                return (*f)[0].toString();
        }
        return std::nullopt;
    });
}

namespace {
std::optional<Ficha> leerFicha(bd::Transaccion &t, const QString &rut) {
    auto f = t.primera("select RUT, NOMBRE, DIRECCION, FONO, CODINTDEUDOR, TIPOCREDITO, "
                       "ESTADOCREDITO, DEUDAMAXBOLETA, DEUDAMAXLIBRETA from MAESDEUR "
                       "where RUT = ?",
                       {rut});
    if (!f)
        return std::nullopt;
    Ficha c;
    c.rut = (*f)[0].toString();
    c.nombre = (*f)[1].toString();
    c.direccion = (*f)[2].toString();
    c.fono = (*f)[3].toString();
    c.codInterno = (*f)[4].toString();
    c.credito.tipoCredito = (*f)[5].isNull() ? 3 : (*f)[5].toInt();
    c.credito.estadoCredito = (*f)[6].isNull() ? 3 : (*f)[6].toInt();
    c.credito.maxBoleta = (*f)[7].toDouble();
    c.credito.maxLibreta = (*f)[8].toDouble();
    return c;
}
} // namespace

std::optional<Ficha> LeerCliente(const QString &rut) {
    return MainDataModule->Leer([&](bd::Transaccion &t) { return leerFicha(t, rut); });
}

std::optional<QString> RevisarCredito(bd::Transaccion &t, const QString &rut, int tipoCreditoVenta,
                                      double total, double parte, bool devolucion) {
    // The lock orders this save with every other credit and payment of the customer.
    auto f =
        t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ? with lock", {rut});
    const auto c = leerFicha(t, rut);
    // Either row missing is thrown as bd::Error rather than returned as a refusal message.
    if (!f || !c)
        throw bd::Error(QStringLiteral("Cliente sin totales de deuda"));
    const ReglasCredito::Deudas d{(*f)[0].toDouble(), (*f)[1].toDouble()};
    return ReglasCredito::RevisarAlGrabar(tipoCreditoVenta, c->credito, d, total, parte,
                                          devolucion);
}

std::optional<ReglasCredito::Deudas> LeerDeudas(const QString &rut) {
    return MainDataModule->Leer([&](bd::Transaccion &t) -> std::optional<ReglasCredito::Deudas> {
        // Read without a lock in its own transaction, so the values may change before a later
        // save; Pagar reads them again under lock for that reason.
        auto f = t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ?", {rut});
        if (!f)
            return std::nullopt;
        return ReglasCredito::Deudas{(*f)[0].toDouble(), (*f)[1].toDouble()};
    });
}

std::vector<ReglasCredito::LineaLibreta> LineasLibreta(bd::Transaccion &t, const QString &rut) {
    std::vector<ReglasCredito::LineaLibreta> r;
    // Summed per product in the database (the passbook can hold many lines, and its value is
    // linear in each product's quantity and what was owed), and only then each product's
    // price joined: one lookup per product instead of one per line, and a narrower sort.
    for (const bd::Fila &f :
         t.consultar("select L.CODIDPROD, L.CANTIDAD, L.SUBTOTAL, P.PRECIOVENTA, P.CODIDBASICO "
                     "from (select CODIDPROD, sum(CANTIDAD) CANTIDAD, sum(SUBTOTAL) SUBTOTAL "
                     "from TRXDDLIB where RUT = ? group by CODIDPROD) L "
                     "left join MAESPRDT P on P.CODIDBASICO = L.CODIDPROD",
                     {rut})) {
        ReglasCredito::LineaLibreta l;
        l.codigo = f[0].toString();
        l.cantidad = f[1].toDouble();
        l.subtotal = f[2].toDouble();
        // A passbook product absent from MAESPRDT keeps the line, through the left join, but
        // leaves precioActual unset.
        if (!f[4].isNull())
            l.precioActual = f[3].toDouble();
        r.push_back(l);
    }
    return r;
}

void FijarValorLibreta(const QString &rut, double valor, bool precioActual) {
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        // With precioActual the value is stored as given in AUXDDLIB; otherwise it goes to
        // DEUDALIBRETA clamped at 0, so -500 is stored as 0.
        if (precioActual)
            t.ejecutar("update TOTDEUDA set AUXDDLIB = ? where RUT = ?", {valor, rut});
        else
            t.ejecutar("update TOTDEUDA set DEUDALIBRETA = ? where RUT = ?",
                       {std::max(0.0, valor), rut});
    });
}

ResultadoPago Pagar(const Pago &p) {
    // The amount is checked before the transaction starts, so an invalid amount reaches no row.
    ExigirValor(p.monto, Numero::Clase::Decimal, Numero::Signo::SoloPositivo,
                QStringLiteral("el monto a pagar"), false);
    return MainDataModule->Guardar([&](bd::Transaccion &t) {
        ResultadoPago r;
        // The lock orders this payment with the credits and other payments of the customer.
        auto f = t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ? "
                           "with lock",
                           {p.rut});
        if (!f) {
            // Without a totals row, a customer unknown to MAESDEUR is a thrown refusal, while a
            // known one gets a rechazo message and hecho stays false.
            if (!t.primera("select 1 from MAESDEUR where RUT = ?", {p.rut}))
                throw bd::Error::Rechazo(QStringLiteral("Cliente no registrado."));
            // A customer without a totals row owes nothing: the amount cannot fit.
            r.rechazo = ReglasCredito::MensajeMonto(p.tipo, ReglasCredito::Momento::Grabar);
            return r;
        }
        const double b = (*f)[0].toDouble(), l = (*f)[1].toDouble();
        // The passbook value is recomputed from the lines just read, at today's prices when
        // p.precioActual is set, and the amount check uses it with the receipt debt b.
        const double v = ReglasCredito::ValorLibreta(LineasLibreta(t, p.rut), p.precioActual);
        r.boleta = b;
        r.libreta = v;
        if (!ReglasCredito::MontoValido(p.tipo, p.monto, b, v)) {
            r.rechazo = ReglasCredito::MensajeMonto(p.tipo, ReglasCredito::Momento::Grabar);
            return r;
        }
        // The update adds the differences between the new debts and those read, so the totals move
        // relative to the stored row: b 10000 and n.boleta 7000 add -3000 to DEUDABOLETA.
        const ReglasCredito::Pago n = ReglasCredito::Calcular(p.tipo, p.monto, b, l, b, v);
        t.ejecutar("update TOTDEUDA set DEUDABOLETA = coalesce(DEUDABOLETA, 0) + ?, "
                   "DEUDALIBRETA = coalesce(DEUDALIBRETA, 0) + ? where RUT = ?",
                   {n.boleta - b, n.libreta - l, p.rut});
        // Calcular alone decides whether every passbook line of the customer is deleted.
        if (n.borraLibreta)
            t.ejecutar("delete from TRXDDLIB where RUT = ?", {p.rut});
        // Dated by the database, as the sales: the cash journal keeps the order of writing.
        const QDateTime ahora = AhoraBase(t);
        APICaja::RegistraAjusteCaja(t, ahora.date(), ahora, n.codigoCaja, p.monto, QString(),
                                    QString(), p.usuario, p.caja);
        // FECHA gets the database date at midnight and HORA the full timestamp; TIPOCREDITO,
        // TIPOOPERACION and NROOPERVTA are fixed values.
        t.ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, MONTO, "
                   "FECHA, HORA, NROOPERVTA) values (next value for GEN_OPDEUDA, ?, 0, 1, ?, ?, "
                   "?, 0)",
                   {p.rut, p.monto, QDateTime(ahora.date(), QTime(0, 0)), ahora});
        r.hecho = true;
        return r;
    });
}

} // namespace DatosCredito
