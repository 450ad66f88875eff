/*
 * Computes the points a sale earns, looks up a customer under either stored form of a RUT, and
 * writes a confirmed change of points. Aplicar checks the change, then tries the relative update
 * in sumar. Only when no row matched and the change is for a new customer does it take an ID from
 * IDDEUDOR and insert the customer, falling back to the update if the insert hits a duplicate key.
 * It then adds a TOTDEUDA row. All writes run in the caller's transaction, so a thrown error
 * leaves the rollback to the caller.
 */
#include "sale_room/Puntos.h"

#include "core/MDataModule.h"
#include "core/Rut.h"
#include "platform/Redondeo.h"

namespace Puntos {

namespace {
const QString Placeholder = QStringLiteral("Completar direccion");

// Adds sumados and subtracts canjeados from the stored balance, with a null balance counted as 0
// and the result held at 0 or above by maxvalue. Either of the two RUT forms matches, and true
// means at least one row changed. Example: stored 30, sumados 10, canjeados 50 stores 0.
bool sumar(bd::Transaccion &t, const Cambio &c) {
    return t.ejecutar(QStringLiteral("update MAESDEUR set SEGFECHPAGO = maxvalue(0, "
                                     "coalesce(SEGFECHPAGO, 0) + cast(? as bigint) - cast(? as bigint)) "
                                     "where RUT in (?, ?)"),
                      QVector<QVariant>{c.sumados, c.canjeados} +
                          Rut::FormasRut(c.rut)) > 0;
}
} // namespace

qint64 DeLaVenta(double afecto, double factor) {
    // Written as a negation so that a NaN factor also gives 0.
    if (!(factor > 0))
        return 0;
    return qint64(Redondeo::Pesos(afecto / factor));
}

std::optional<Cliente> Buscar(bd::Transaccion &t, const QString &rut) {
    // Ordering by RUT makes the chosen row deterministic when both forms are stored.
    const auto f = t.primera(
        QStringLiteral("select RUT, NOMBRE, coalesce(SEGFECHPAGO, 0) from MAESDEUR where RUT in "
                       "(?, ?) order by RUT"),
        Rut::FormasRut(rut));
    if (!f)
        return std::nullopt;
    // The coalesce in the query makes a null balance read as 0.
    return Cliente{(*f)[0].toString(), (*f)[1].toString(), (*f)[2].toLongLong()};
}

void Aplicar(bd::Transaccion &t, const Cambio &c) {
    ExigirValor(double(c.sumados), Numero::Clase::Pesos, Numero::Signo::SoloPositivo,
                QStringLiteral("los puntos sumados"));
    ExigirValor(double(c.canjeados), Numero::Clase::Pesos, Numero::Signo::SoloPositivo,
                QStringLiteral("los puntos canjeados"));
    ExigirTexto(c.nombre, QStringLiteral("Nombre"));
    // An existing customer is updated in place. When no row matched and the change is not for a
    // new customer, nothing at all is written.
    if (sumar(t, c) || !c.nuevo)
        return; // a customer deleted meanwhile is not brought back
    const int id = t.procedimiento(QStringLiteral("IDDEUDOR"), {})["ID"].toInt();
    try {
        t.ejecutar(QStringLiteral("insert into MAESDEUR (ID, RUT, CODINTDEUDOR, CODBARRA, NOMBRE, "
                                  "DIRECCION, FONO, TIPOCREDITO, ESTADOCREDITO, DEUDAMAXBOLETA, "
                                  "DEUDAMAXLIBRETA, PRIFECHPAGO, SEGFECHPAGO) values "
                                  "(?, ?, ?, ?, ?, ?, ?, 2, 3, 0, 0, 0, maxvalue(0, cast(? as bigint) - cast(? as bigint)))"),
                   {id, c.rut, c.rut, c.rut, c.nombre, Placeholder, Placeholder, c.sumados,
                    c.canjeados});
    } catch (const bd::Error &e) {
        // Another till registered the same RUT and committed while this one waited.
        if (!e.esClaveDuplicada() || !sumar(t, c))
            throw;
        // The update has applied the change to the row the other till inserted, and the TOTDEUDA
        // step is skipped.
        return;
    }
    // Adds a zero-debt TOTDEUDA row only when none exists for the RUT, so the customer never gets
    // a second one.
    t.ejecutar(QStringLiteral("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) "
                              "select ?, 0, 0, 0 from RDB$DATABASE where not exists "
                              "(select 1 from TOTDEUDA where RUT = ?)"),
               {c.rut, c.rut});
}

} // namespace Puntos
