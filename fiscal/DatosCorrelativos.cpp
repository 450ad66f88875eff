#include "fiscal/DatosCorrelativos.h"

#include "core/ModeloTabla.h"
#include "core/Varios.h"
#include "platform/BaseDatos.h"

namespace DatosCorrelativos {

Resultado Corregir(bd::Transaccion &t, const Boleta &antes, const Boleta &despues) {
    // The box's receipt-counter row is locked first, so two tills correcting to one number
    // take turns and the second finds the first's receipt. A unique key on BOLETAS would do it
    // too, but a counter set back would then lose sales to key violations.
    std::optional<double> contador;
    const auto impresora = Varios::DeCaja(t, ItemCaja::Impresora, antes.caja);
    if (impresora && !impresora->isNull()) {
        const auto k = t.primera(
            "select CORRELATIVO from CORRELATIVO where IMPRESORA = ? with lock", {*impresora});
        if (k && !(*k)[0].isNull())
            contador = (*k)[0].toDouble();
    }
    if (despues.numero != antes.numero) {
        // The series belongs to the printer: the number must be free in every box that takes
        // its receipts from this box's counter, not only in this box.
        const QVariant serie = impresora ? *impresora : QVariant();
        if (t.escalar("select count(*) from BOLETAS B where B.BOLETA = ? and (B.CAJA = ? or "
                      "B.CAJA in (select V.CAJA from VARIOSCORRE V where V.ITEM = ? and "
                      "V.VALORTEXTO = ?))",
                      {despues.numero, antes.caja, int(ItemCaja::Impresora), serie})
                .toInt() > 0)
            return Resultado::NumeroUsado;
        // A number past the printer's counter would be issued again by a later sale.
        if (contador && despues.numero > *contador)
            return Resultado::SobreContador;
    }
    // The receipt is the row with all four former values: a number repeated in the box (a
    // counter set back) is told apart by its date and amount. Rows alike in all four cannot be.
    const int filas = t.ejecutar("update BOLETAS set BOLETA = ?, FECHA = ?, MONTO = ? where "
                                 "BOLETA = ? and FECHA = ? and MONTO = ? and CAJA = ?",
                                 {despues.numero, despues.fecha, despues.monto, antes.numero,
                                  antes.fecha, antes.monto, antes.caja});
    if (filas == 0)
        return Resultado::SinFila;
    return filas == 1 ? Resultado::Cambiada : Resultado::Repetida;
}

void AbrirContadores(ModeloTabla &m, bd::Conexion &c) {
    m.abrir(c, "select CORRELATIVO, IMPRESORA from CORRELATIVO order by IMPRESORA");
}

void AbrirBoletas(ModeloTabla &m, bd::Conexion &c, const std::optional<QString> &caja) {
    if (!caja)
        m.abrir(c, "select BOLETA, FECHA, MONTO, CAJA from BOLETAS");
    else
        m.abrir(c, "select BOLETA, FECHA, MONTO, CAJA from BOLETAS where CAJA = ?", {*caja});
}

std::optional<double> Contador(bd::Transaccion &t, const QString &impresora) {
    auto f = t.primera(QStringLiteral("select CORRELATIVO from CORRELATIVO where IMPRESORA = ?"),
                       {impresora});
    if (!f)
        return std::nullopt;
    return (*f)[0].toDouble();
}

double Ultima(bd::Transaccion &t, const QString &impresora) {
    return t
        .escalar(QStringLiteral("select coalesce(max(CORRELATIVO), 0) from CORRELATIVO where "
                                "IMPRESORA = ?"),
                 {impresora})
        .toDouble();
}

bool FijarSiguiente(bd::Transaccion &t, const QString &impresora, double siguiente) {
    return t.ejecutar(QStringLiteral("update CORRELATIVO set CORRELATIVO = ? where "
                                     "IMPRESORA = ? and coalesce(CORRELATIVO, 0) < ?"),
                      {siguiente - 1, impresora, siguiente}) == 1;
}

} // namespace DatosCorrelativos
