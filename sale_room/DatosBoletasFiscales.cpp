/*
 * Conditional updates of a printer's receipt counter and a read of a cash box's receipt numbers,
 * each run in the caller's transaction so it can read receipts and move the counter together.
 */
#include "sale_room/DatosBoletasFiscales.h"

#include "platform/BaseDatos.h"

namespace DatosBoletasFiscales {

void Avanzar(bd::Transaccion &t, const QString &impresora, int numero) {
    // The guard on `numero - 1` makes this a compare-and-set: with the counter at 41, numero 42
    // moves it, while a counter already moved elsewhere stays untouched.
    t.ejecutar(QStringLiteral("update CORRELATIVO set CORRELATIVO = ? where IMPRESORA = ? "
                              "and CORRELATIVO = ?"),
               {numero, impresora, numero - 1});
}

QSet<qint64> Grabadas(bd::Transaccion &t, const QString &caja, qint64 desde, int hasta) {
    QSet<qint64> grabadas;
    // The range excludes `desde` and includes `hasta`: desde 10, hasta 12 yields at most 11 and
    // 12.
    for (const bd::Fila &b :
         t.consultar(QStringLiteral("select BOLETA from BOLETAS where CAJA = ? and "
                                    "BOLETA > ? and BOLETA <= ?"),
                     {caja, double(desde), hasta}))
        grabadas.insert(static_cast<qint64>(b[0].toDouble()));
    return grabadas;
}

void Igualar(bd::Transaccion &t, const QString &impresora, int numero, qint64 antes) {
    t.ejecutar(QStringLiteral("update CORRELATIVO set CORRELATIVO = ? where IMPRESORA = ? "
                              "and coalesce(CORRELATIVO, 0) = ?"),
               {numero, impresora, double(antes)});
}

} // namespace DatosBoletasFiscales
