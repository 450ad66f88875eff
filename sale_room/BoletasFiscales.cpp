/*
 * Logs fiscal receipts that were printed with no saved sale and keeps this cash box's receipt
 * counter in step with the fiscal printer. Instalar gives the printer layer a callback that passes
 * each receipt it closes as void to Registrar. Registrar writes one log line and tries to advance
 * the counter. Conciliar reads the printer's last number and collects the numbers above the
 * counter that have no receipt row in this cash box. It logs them, warns the operator and then
 * asks Igualar to bring the counter to the printer's number. Database errors on either path are
 * swallowed, and the counter is left for the next Conciliar to correct.
 */
#include "sale_room/BoletasFiscales.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Sesion.h"
#include "fiscal/DatosCorrelativos.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Dialogos.h"
#include "sale_room/DatosBoletasFiscales.h"
#include "sale_room/VentasAnuladas.h"

#include <QSet>

namespace BoletasFiscales {

namespace {

// More numbers than this without a sale (a counter set by hand far from the printer) are
// logged as one range.
constexpr int MaximoDetalle = 20;

// Builds a one-unit log line whose price and subtotal both equal the amount. For example, 1500
// gives precio = subtotal = 1500 with cantidad 1.
LineaVenta lineaLog(const QString &descripcion, double monto) {
    LineaVenta l;
    l.descripcion = descripcion;
    l.precio = l.subtotal = monto;
    l.cantidad = 1;
    return l;
}

// Any motive other than Anulada, including VentaNoGrabada, gets the "printed without sale"
// wording.
QString descripcion(qint64 numero, Motivo motivo) {
    return QString::fromUtf8(motivo == Motivo::Anulada ? "BOLETA FISCAL N° %1 ANULADA"
                                                       : "BOLETA FISCAL N° %1 IMPRESA SIN VENTA")
        .arg(numero);
}

} // namespace

// Both conditions are needed: the store's printer type must be Fiscal and the fiscal-receipt
// switch must be on. Either one alone returns false.
bool ModoFiscal() {
    return Ajustes::Actual().tienda.TipoImpresora == ModoImpresion::Fiscal &&
           Ajustes::Actual().tienda.ModoBoletaFiscal;
}

// The log line is requested before the MainDataModule check. So it is written even when there is
// no data module, and only the counter step is skipped.
void Registrar(int numero, int monto, Motivo motivo) {
    VentasAnuladas::RegistraLineas(
        [&] {
            return LineasDeVenta{lineaLog(descripcion(numero, motivo), monto)};
        },
        Sesion::Actual().UsuarioActual);
    if (!MainDataModule)
        return;
    try {
        // Only as the next number: a gap below it is left for Conciliar to find and log.
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosBoletasFiscales::Avanzar(t, Ajustes::Actual().caja.ImpresoraCorrelativo, numero);
        });
    } catch (const bd::Error &) {
        // The counter is put right by the next comparison with the printer.
    }
}

void Instalar() {
    FiscalPrinter::fijarAvisoAnulada(
        [](int numero, int monto) { Registrar(numero, monto, Motivo::Anulada); });
}

// Does nothing outside fiscal mode or without a data module. A negative number from UltimaBoleta
// is taken as "printer not reached" and also ends here silently.
void Conciliar() {
    if (!ModoFiscal() || !MainDataModule)
        return;
    const int ultima = FiscalPrinter::UltimaBoleta(
        FiscalPrinter::PuertoFiscal(Ajustes::Actual().tienda.PuertoImpresora));
    if (ultima < 0)
        return;
    std::optional<qint64> contador;
    QList<qint64> sinVenta;
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // The outputs are reset at the start of the lambda, so a repeated run of the same
            // lambda by Guardar cannot keep numbers from an earlier attempt.
            sinVenta.clear();
            contador.reset();
            // An empty counter stands at 0.
            const auto f =
                DatosCorrelativos::Contador(t, Ajustes::Actual().caja.ImpresoraCorrelativo);
            if (!f)
                return;
            contador = static_cast<qint64>(*f);
            if (ultima <= *contador)
                return;
            const QSet<qint64> grabadas = DatosBoletasFiscales::Grabadas(
                t, Ajustes::Actual().caja.NombreCaja, *contador, ultima);
            // Each number from counter+1 up to the printer's last that has no receipt row goes
            // into sinVenta. For example, counter 100, printer 104 and rows for 101 and 103 give
            // sinVenta = {102, 104}.
            for (qint64 n = *contador + 1; n <= ultima; ++n)
                if (!grabadas.contains(n))
                    sinVenta << n;
        });
    } catch (const bd::Error &) {
        return;
    }
    // Stops when there was no counter row or the counter already equals the printer. A counter
    // above the printer skips the search but still reaches Igualar with an empty sinVenta.
    if (!contador || *contador == ultima)
        return;

    if (!sinVenta.isEmpty()) {
        QString numeros;
        LineasDeVenta lineas;
        // When there are more than MaximoDetalle numbers, one zero-amount line covers the first to
        // the last number with the count. For example, 25 numbers from 201 to 225 are logged as
        // "201 a 225 (25)".
        if (sinVenta.size() > MaximoDetalle) {
            numeros = QStringLiteral("%1 a %2").arg(sinVenta.first()).arg(sinVenta.last());
            lineas.push_back(lineaLog(QString::fromUtf8("BOLETAS FISCALES N° %1 IMPRESAS SIN VENTA (%2)")
                                   .arg(numeros)
                                   .arg(sinVenta.size()),
                               0));
        } else {
            // Otherwise each number gets its own zero-amount line, and the warning lists the
            // numbers separated by commas.
            QStringList l;
            for (qint64 n : sinVenta) {
                l << QString::number(n);
                lineas.push_back(lineaLog(descripcion(n, Motivo::SinVenta), 0));
            }
            numeros = l.join(QStringLiteral(", "));
        }
        VentasAnuladas::RegistraLineas([&] { return lineas; }, Sesion::Actual().UsuarioActual);
        Dialogos::Advertencia(
            QString::fromUtf8("La impresora fiscal imprimió boletas que no tienen venta grabada en "
                              "esta caja: N° %1. Quedan en el registro de ventas anuladas y el "
                              "correlativo de boletas sigue a la impresora.")
                .arg(numeros));
    }
    // The counter is set after the logging and the warning. It is set even when sinVenta is empty,
    // which happens when every number above the counter already had a receipt row.
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosBoletasFiscales::Igualar(t, Ajustes::Actual().caja.ImpresoraCorrelativo, ultima,
                                          *contador);
        });
    } catch (const bd::Error &) {
        // Compared again before the next fiscal sale.
    }
}

} // namespace BoletasFiscales
