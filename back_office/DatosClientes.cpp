/*
 * Reads and writes the customer tables inside the caller's transaction: MAESDEUR holds the
 * customer's card and TOTDEUDA the debt totals keyed by RUT. Lookups by RUT match both forms from
 * Rut::FormasRut, so either spelling finds the row. Adding a customer creates the card and a
 * zeroed totals row together. Deleting is refused while either total is nonzero, and CancelaDeuda
 * locks the totals row and turns the bill debt plus the passbook instalments due up to today into
 * one payment operation.
 */
#include "back_office/DatosClientes.h"

#include "back_office/ReglasClientes.h"
#include "core/MDataModule.h"
#include "core/Rut.h"

namespace DatosClientes {

namespace {
// A null column stays empty instead of turning into 0, so Ficha can tell unset from zero.
std::optional<double> numero(const QVariant &v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
std::optional<int> entero(const QVariant &v) {
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}
Deuda deuda(const bd::Fila &f) {
    return {f[0].toDouble(), f[1].toDouble()};
}
} // namespace

int Cuenta(bd::Transaccion &t) {
    return t.escalar("select count(*) from MAESDEUR").toInt();
}

bool RutRegistrado(bd::Transaccion &t, const QString &rut) {
    return t.escalar("select count(*) from MAESDEUR where RUT in (?, ?)",
                     Rut::FormasRut(rut))
               .toInt() > 0;
}

// A code is free when no other customer uses it as an internal code, a barcode or, if it reads as
// a RUT, as a RUT. The customer's own RUT forms are excluded. When the code does not normalize as
// a RUT, the trimmed code itself fills those two slots, for six parameters in all.
bool CodigoLibre(bd::Transaccion &t, const QString &codigo, const QString &rut) {
    const QString c = codigo.trimmed();
    const QString comoRut = Rut::Normalizado(c).value_or(c);
    QVector<QVariant> p{c, c};
    p += Rut::FormasRut(comoRut);
    p += Rut::FormasRut(rut);
    return t.escalar("select count(*) from MAESDEUR where (CODINTDEUDOR = ? or CODBARRA = ? "
                     "or RUT in (?, ?)) and RUT not in (?, ?)",
                     p)
               .toInt() == 0;
}

// Here the RUT must match exactly; no alternate form is tried.
std::optional<Ficha> Leer(bd::Transaccion &t, const QString &rut) {
    auto f = t.primera("select RUT, NOMBRE, DIRECCION, FONO, CODINTDEUDOR, CODBARRA, "
                       "TIPOCREDITO, ESTADOCREDITO, DEUDAMAXBOLETA, DEUDAMAXLIBRETA, "
                       "PRIFECHPAGO, SEGFECHPAGO from MAESDEUR where RUT = ?",
                       {rut});
    if (!f)
        return std::nullopt;
    const bd::Fila &r = *f;
    return Ficha{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                 r[4].toString(), r[5].toString(), entero(r[6]),    entero(r[7]),
                 numero(r[8]),    numero(r[9]),    numero(r[10]),   numero(r[11])};
}

namespace {
// Eleven values in the order shared by the insert and the update; Agregar appends SEGFECHPAGO and
// RUT, and Modificar appends only the RUT.
QVector<QVariant> columnas(int id, const Cliente &c) {
    return {id,           c.codInterno,  c.codBarra,      c.nombre,         c.fono,
            c.direccion,  c.tipoCredito, c.estadoCredito, c.deudaMaxBoleta, c.deudaMaxLibreta,
            c.priFechPago};
}
// Each call draws a new ID from the IDDEUDOR procedure's ID output, so Modificar replaces the
// card's ID too.
int nuevoId(bd::Transaccion &t) {
    return t.procedimiento(QStringLiteral("IDDEUDOR"), {})["ID"].toInt();
}
void exigirTextos(const Cliente &c) {
    const std::pair<const QString &, const char *> campos[] = {{c.rut, "RUT"},
                                                               {c.nombre, "Nombre"},
                                                               {c.direccion, "Dirección"},
                                                               {c.fono, "Fono"},
                                                               {c.codInterno, "Código Interno"},
                                                               {c.codBarra, "Código de Barra"}};
    for (const auto &[texto, campo] : campos)
        ExigirTexto(texto, QString::fromUtf8(campo));
}
} // namespace

// The zeroed totals row is what Deudas, Eliminar and CancelaDeuda later find.
void Agregar(bd::Transaccion &t, const Cliente &c) {
    exigirTextos(c);
    QVector<QVariant> datos = columnas(nuevoId(t), c);
    datos << c.segFechPago << c.rut;
    t.ejecutar("insert into MAESDEUR (ID, CODINTDEUDOR, CODBARRA, NOMBRE, FONO, DIRECCION, "
               "TIPOCREDITO, ESTADOCREDITO, DEUDAMAXBOLETA, DEUDAMAXLIBRETA, PRIFECHPAGO, "
               "SEGFECHPAGO, RUT) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               datos);
    t.ejecutar("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) "
               "values (?, 0, 0, 0)",
               {c.rut});
}

// The update must touch exactly one row, or it throws. SEGFECHPAGO is left out of it and changes
// only by `cambioPuntos`, added and clamped at 0: 30 plus −50 gives 0.
void Modificar(bd::Transaccion &t, const Cliente &c, std::optional<qint64> cambioPuntos) {
    exigirTextos(c);
    QVector<QVariant> datos = columnas(nuevoId(t), c);
    datos << c.rut;
    if (t.ejecutar("update MAESDEUR set ID = ?, CODINTDEUDOR = ?, CODBARRA = ?, NOMBRE = ?, "
                   "FONO = ?, DIRECCION = ?, TIPOCREDITO = ?, ESTADOCREDITO = ?, "
                   "DEUDAMAXBOLETA = ?, DEUDAMAXLIBRETA = ?, PRIFECHPAGO = ? where RUT = ?",
                   datos) != 1)
        throw bd::Error(QStringLiteral("Cliente no encontrado"));
    if (cambioPuntos)
        t.ejecutar("update MAESDEUR set SEGFECHPAGO = maxvalue(0, coalesce(SEGFECHPAGO, 0) + ?) "
                   "where RUT = ?",
                   {*cambioPuntos, c.rut});
}

std::optional<Deuda> Deudas(bd::Transaccion &t, const QString &rut) {
    if (auto f = t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ?", {rut}))
        return deuda(*f);
    return std::nullopt;
}

// The totals row is locked first. A missing row returns SinTotales and a nonzero total returns
// ConDeuda with the amounts; in both cases nothing is deleted. Otherwise the card and the totals
// are deleted, and the mirror rows are found by the cipher of the RUT.
ResultadoEliminar Eliminar(bd::Transaccion &t, const QString &rut, const QString &claveEspejo) {
    auto f =
        t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ? with lock", {rut});
    if (!f)
        return {ResultadoEliminar::SinTotales, {}};
    const Deuda d = deuda(*f);
    if (d.boleta != 0 || d.libreta != 0)
        return {ResultadoEliminar::ConDeuda, d};
    t.ejecutar("delete from MAESDEUR where RUT = ?", {rut});
    t.ejecutar("delete from TOTDEUDA where RUT = ?", {rut});
    // No mirror key: this installation keeps no mirror rows.
    if (!claveEspejo.isEmpty())
        t.ejecutar("delete from TRXDEUDO where RUT = ?",
                   {ReglasClientes::CifradoEspejo(claveEspejo.toUtf8(), rut.toUtf8())});
    return {ResultadoEliminar::Eliminado, {}};
}

// Lists every RUT with a totals row, including those owing nothing.
QStringList Deudores(bd::Transaccion &t) {
    QStringList r;
    for (const bd::Fila &f : t.consultar("select RUT from TOTDEUDA order by RUT"))
        r << f[0].toString();
    return r;
}

// Example: bill debt 100, passbook 300 from an instalment of 120 dated today and one of 180 dated
// tomorrow. Only the 120 row is deleted, so p = 120. The payment is 220, the bill debt becomes 0
// and the passbook becomes 180.
bool CancelaDeuda(bd::Transaccion &t, const QString &rut, const QDateTime &ahora) {
    const QDate hoy = ahora.date();
    const QDateTime fecha(hoy, QTime(0, 0));
    const QDateTime manana(hoy.addDays(1), QTime(0, 0));
    // The lock orders the reset with every credit sale, event bill and payment of the
    // customer: its figures are the row's as it is now, and no passbook row comes or goes
    // until the commit.
    const auto f =
        t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ? with lock", {rut});
    if (!f)
        return false;
    const Deuda d = deuda(*f);
    double p = 0;
    if (d.libreta > 0) {
        // Instalments dated after today stay owed. What is written off is the sum of exactly
        // the rows deleted, each one summed as it goes.
        p = (*t.unica("execute block (RUT varchar(11) = ?, MANANA timestamp = ?) "
                    "returns (P double precision) as "
                    "begin "
                    "  P = 0; "
                    "  for select SUBTOTAL from TRXDDLIB where RUT = :RUT and FECHA < :MANANA "
                    "      as cursor C do "
                    "  begin "
                    "    P = P + coalesce(C.SUBTOTAL, 0); "
                    "    delete from TRXDDLIB where current of C; "
                    "  end "
                    "  suspend; "
                    "end",
                    {rut, manana}))[0]
                .toDouble();
    }
    // No totals row, or nothing to write off, returns false before OPDEUDA or TOTDEUDA is written.
    if (p + d.boleta <= 0)
        return false;
    // FECHA gets midnight of today and HORA the full time; the amount is the bill debt plus the
    // instalments removed.
    t.ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, MONTO, "
               "FECHA, HORA, NROOPERVTA) values (next value for GEN_OPDEUDA, ?, 0, 1, ?, ?, ?, 0)",
               {rut, p + d.boleta, fecha, ahora});
    t.ejecutar("update TOTDEUDA set DEUDABOLETA = 0, DEUDALIBRETA = DEUDALIBRETA - ? "
               "where RUT = ?",
               {p, rut});
    return true;
}

} // namespace DatosClientes
