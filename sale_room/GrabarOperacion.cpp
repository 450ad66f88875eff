#include "sale_room/GrabarOperacion.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Sesion.h"
#include "platform/Redondeo.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/DatosNotasVenta.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/LineasVenta.h"
#include "sale_room/NotasVenta.h"

#include <optional>
#include <utility>

namespace {

struct NotaNoDisponible {};
// The printer printed nothing, or needs a question answered first; what it said comes along,
// to be shown once the save's transaction is rolled back.
struct ImpresoraFallida {
    FiscalPrinter::Impresion impresion;
};
struct PreguntaImpresora {
    FiscalPrinter::Impresion impresion;
};
struct CreditoRechazado {
    QString mensaje;
};

bool imprimeBoleta() { return Ajustes::Actual().equipo.ImprimeBoleta; }
// A cash or credit sale: the operations a fiscal receipt is printed for.
bool esVenta(int tipo) {
    return Es(tipo, TipoOperacion::VentaContado, TipoOperacion::VentaCredito);
}
// A credit return; REGISTRACREDITO knows it by the position of the operation screen's list.
bool devolucion(const CreditoVenta &k) {
    return Es(k.tipo, ReglasOperacion::ItemTipo::DevCredito);
}
bool grabaBoleta() { return Ajustes::Actual().equipo.GrabaBoleta; }

void insDelTrxCaja(bd::Transaccion &t, const QString &operacion, const QString &causa,
                   double monto) {
    t.procedimiento(QStringLiteral("INSDELTRXCAJA"), {{"CAJA", Ajustes::Actual().caja.NumeroCaja},
                                                      {"CAUSA", causa},
                                                      {"MONTO", monto},
                                                      {"OPERACION", operacion},
                                                      {"USUARIO", Sesion::Actual().UsuarioActual},
                                                      {"RESPONSABLE", QString()}});
}

} // namespace

PartesVenta GrabarOperacion::RecalculaAfectoExento(int venta) {
    return RecalculaAfectoExento(
        MainDataModule->Leer([&](bd::Transaccion &t) { return LineasVenta::Leer(t, venta); }));
}

PartesVenta GrabarOperacion::RecalculaAfectoExento(const LineasDeVenta &lineas) {
    PartesVenta p;
    ReglasOperacion::AfectoExento(lineas, p.afecto, p.exento);
    return p;
}

void GrabarOperacion::Olvidar() {
    if (fiscalImpreso_ > 0)
        BoletasFiscales::Registrar(BoletaImpresa(), Redondeo::Entero(totalImpreso_),
                                   BoletasFiscales::Motivo::SinVenta);
    fiscalImpreso_ = 0;
}

bool GrabarOperacion::TRXCAJAPASO(const QString &operacion, const QString &causa, double monto) {
    try {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { insDelTrxCaja(t, operacion, causa, monto); });
        return true;
    } catch (const bd::Error &) {
        return false;
    }
}

FiscalPrinter::Impresion
GrabarOperacion::ImprimirBoletaFiscal(const LineasDeVenta &lineas, int tipo,
                                      const QString &formaPago, double descuento, int &montoPago,
                                      const FiscalPrinter::Respuestas &respuestas) {
    const int codigo = ReglasOperacion::CodigoPagoFiscal(formaPago, tipo);
    const QList<TProducto> productos = ReglasOperacion::LineasFiscales(lineas);
    const double suma = ReglasOperacion::SumaFiscal(lineas);
    if (montoPago == 0 || montoPago < suma)
        montoPago = Redondeo::Entero(suma);
    return FiscalPrinter::ImprimirBoleta(
        FiscalPrinter::PuertoFiscal(Ajustes::Actual().tienda.PuertoImpresora), productos, 0, 0,
        Redondeo::Entero(descuento), montoPago, 0, qint16(codigo), 1, 1, respuestas);
}

// What stops a save, and what the cashier is told.
struct GrabarOperacion::Parada {
    ResultadoGrabacion::Estado estado;
    QString texto;
    bool error = false; // an error box instead of a message
};

// The one place a save's stop is written for the cashier.
ResultadoGrabacion GrabarOperacion::Parar(ResultadoGrabacion r, const Parada &p) {
    r.estado = p.estado;
    r.aviso = p.texto;
    r.error = p.error;
    return r;
}

std::optional<GrabarOperacion::Parada> GrabarOperacion::Revisar(const DatosOperacion &d,
                                                                const QStringList &notas,
                                                                bool conFiscal) const {
    // The sale's notes must still be pending before any receipt is printed for them.
    if (!notas.isEmpty()) {
        bool pendientes = false;
        try {
            pendientes = MainDataModule->Leer(
                [&](bd::Transaccion &t) { return NotasVenta::Pendientes(t, notas); });
        } catch (const bd::Error &e) {
            return Parada{ResultadoGrabacion::ErrorBase, MensajeErrorBase(e), true};
        }
        if (!pendientes)
            return Parada{ResultadoGrabacion::NoGrabada, QString::fromUtf8(NotasVenta::NoDisponible)};
    }
    if (!conFiscal)
        return std::nullopt;
    if (Redondeo::Entero(d.descuento) > Redondeo::Entero(d.subtotal) / 2.0)
        return Parada{ResultadoGrabacion::Rechazada,
                      QString::fromUtf8("Para Boletas Fiscales el descuento no puede exceder el "
                                        "50% del Subtotal. Por favor modifique precio y/o "
                                        "descuentos.")};
    if (fiscalImpreso_ > 0 && Redondeo::Entero(d.total) != Redondeo::Entero(totalImpreso_))
        return Parada{ResultadoGrabacion::NoGrabada,
                      QString::fromUtf8("La boleta fiscal N° %1 ya se imprimió por $%2 y la venta "
                                        "no puede cambiar. Grábela con ese total o anúlela.")
                          .arg(BoletaImpresa())
                          .arg(Redondeo::Entero(totalImpreso_))};
    return std::nullopt;
}

double GrabarOperacion::BoletaFiscal(const DatosOperacion &d, bool conFiscal, bool modoFiscal,
                                     const LineasDeVenta *lineas, int &montoPago,
                                     const FiscalPrinter::Respuestas &respuestas,
                                     FiscalPrinter::Impresion &impresa) {
    double fiscal = 0;
    if (conFiscal) {
        if (fiscalImpreso_ == 0) {
            FiscalPrinter::Impresion i = ImprimirBoletaFiscal(*lineas, d.tipo, d.formaPago,
                                                              d.descuento, montoPago, respuestas);
            if (i.numero == 0) {
                if (i.pregunta != FiscalPrinter::Impresion::Pregunta::Ninguna)
                    throw PreguntaImpresora{std::move(i)};
                throw ImpresoraFallida{std::move(i)};
            }
            fiscalImpreso_ = i.numero;
            totalImpreso_ = d.total;
            impresa = std::move(i);
        }
        fiscal = fiscalImpreso_; // printed on an earlier try of this same operation
    }
    if (modoFiscal && !imprimeBoleta())
        fiscal = -1;
    // The printer owns the receipt numbers: a sale it printed no receipt for takes none of them.
    if (fiscal == 0 && BoletasFiscales::ModoFiscal() && esVenta(d.tipo))
        fiscal = -1;
    return fiscal;
}

bd::Fila GrabarOperacion::Registrar(bd::Transaccion &t, const DatosOperacion &d, int operConBol,
                                    double totalConBol, double afecto, double fiscal) {
    ExigirTexto(d.idAux, QStringLiteral("Responsable"));
    ExigirTexto(d.causaAux, QStringLiteral("Causa"));
    ExigirTexto(d.documento, QStringLiteral("Documento"));
    if (d.credito)
        ExigirTexto(d.credito->repres, QStringLiteral("Representante"));
    bd::Fila s = t.procedimiento(QStringLiteral("REGISTRAVENTA"),
                                 {{"TEMPORAL", d.venta},
                                  {"TIPOVENTA", d.tipo},
                                  {"SUBTOTALVENTA", d.subtotal},
                                  {"DESCUENTOVENTA", d.descuento},
                                  {"TOTALVENTA", d.total},
                                  {"VENDEDOR", QString::number(d.vendedor)},
                                  {"USUARIO", Sesion::Actual().UsuarioActual},
                                  {"TIPOCREDITO", d.tipoCredito},
                                  {"IDAUX", d.idAux},
                                  {"CAUSAAUX", d.causaAux},
                                  {"OPERCONBOL", operConBol},
                                  {"TIPOCREDITOAUX", d.tipoCreditoAux},
                                  {"TOTALCONBOL", totalConBol},
                                  {"CAJA", Ajustes::Actual().caja.NumeroCaja},
                                  {"CODEVENTO", d.codEvento},
                                  {"CODVENDEDOR", d.vendedor},
                                  {"AFECTO", afecto},
                                  {"DOCUMENTO", d.documento},
                                  {"FORMAPAGO", d.formaPago},
                                  {"BOLETAFISCAL", fiscal},
                                  {"PARTECREDITO", d.parteCredito},
                                  {"TIPOVENTA2", d.tipoDocumento}});
    // After the sale: its operation number names the credit.
    if (d.credito) {
        const CreditoVenta &k = *d.credito;
        t.procedimiento(QStringLiteral("REGISTRACREDITO"),
                        {{"DESCUENTOTOT", k.descuentoTot},
                         {"RUT", k.rut},
                         {"CAJA", k.caja},
                         {"TOTAL", k.total},
                         {"REPRES", k.repres.left(30)},
                         {"TEMPORAL", k.temporal},
                         {"TIPO", k.tipo},
                         {"TIPOCREDITO", k.tipoCredito},
                         {"TIPOPAGO", k.tipoPago},
                         {"PARTE", k.parte}});
    }
    if (d.puntos)
        Puntos::Aplicar(t, *d.puntos);
    return s;
}

void GrabarOperacion::AsientosCaja(bd::Transaccion &t, const DatosOperacion &d,
                                   const QStringList &notas, bool lineasDespues) {
    // After the sale, so the lines carry its type and number.
    for (const auto &l : d.lineasCaja)
        insDelTrxCaja(t, QStringLiteral("1"), l.causa,
                      ReglasOperacion::SentidoCaja(d.tipo) * l.monto);
    // Only this sale's promoted units: another window's sale keeps its own.
    if (lineasDespues)
        t.ejecutar(QStringLiteral("delete from VENTAPROMO where CAJA = ? and VENTA = ?"),
                   {Ajustes::Actual().caja.NombreCaja, d.venta});
    else
        LineasVenta::Borrar(t, d.venta); // its lines with its promoted units
    // Every note of the sale is marked, only while still pending: one charged or annulled
    // meanwhile by another till undoes the whole save.
    for (const QString &n : notas)
        if (!DatosNotasVenta::MarcarProcesada(t, n.toInt()))
            throw NotaNoDisponible{};
}

std::optional<GrabarOperacion::Parada> GrabarOperacion::DespuesDeGrabar(const DatosOperacion &d,
                                                                        const ResultadoGrabacion &r,
                                                                        double fiscal) {
    if (fiscalImpreso_ > 0 && fiscal != fiscalImpreso_)
        Olvidar(); // printed for this operation, then saved as another kind
    fiscalImpreso_ = 0;
    if (!(Ajustes::Actual().equipo.TerminalNotaVenta && r.nota != 0))
        return std::nullopt;
    const bool hay = MainDataModule->Leer(
        [&](bd::Transaccion &t) { return DatosNotasVenta::Grabada(t, r.boleta); });
    if (!hay)
        return Parada{ResultadoGrabacion::NotaPerdida,
                      QString::fromUtf8("Hubo un problema al grabar la Nota de Venta N°") +
                          QString::number(r.boleta) +
                          QString::fromUtf8(". Esta deberá ser creada nuevamente antes de pasar "
                                            "por Caja")};
    EnlacesOperacion::ImprimirTicketNota(d.total, r.boleta, r.nota, d.venta);
    return std::nullopt;
}

// The check, the fiscal receipt, the procedure call and the journal lines in one transaction,
// then the work after the commit.
ResultadoGrabacion GrabarOperacion::Grabar(const DatosOperacion &d, const Pregunta &preguntar) {
    return Grabar(d, preguntar, {});
}

ResultadoGrabacion GrabarOperacion::Grabar(const DatosOperacion &d, const Pregunta &preguntar,
                                           const FiscalPrinter::Respuestas &respuestas) {
    ResultadoGrabacion r;
    r.montoPago = d.montoPago;
    // The sale's lines are read at most once per save, by the first step that needs them.
    std::optional<LineasDeVenta> leidas;
    auto lineas = [&]() -> const LineasDeVenta & {
        if (!leidas)
            leidas = MainDataModule->Leer(
                [&](bd::Transaccion &t) { return LineasVenta::Leer(t, d.venta); });
        return *leidas;
    };
    double afecto = d.afectoVenta;
    if (afecto == 0) {
        r.partes = RecalculaAfectoExento(lineas());
        afecto = r.partes->afecto;
    }

    const QStringList notas = NotasVenta::DeLaVenta(d.listaTicket, d.operacionNota);
    const bool modoFiscal = Ajustes::Actual().tienda.TipoImpresora == ModoImpresion::Fiscal;
    const bool conFiscal = afecto != 0 && imprimeBoleta() && modoFiscal &&
                           Ajustes::Actual().tienda.ModoBoletaFiscal && esVenta(d.tipo);
    if (auto p = Revisar(d, notas, conFiscal))
        return Parar(r, *p);
    if (conFiscal && fiscalImpreso_ == 0) {
        // A receipt printed with no sale behind it (a kill before the commit) is found
        // first; the lines are read before the save's transaction holds any row.
        BoletasFiscales::Conciliar();
        lineas();
    }

    const ReglasOperacion::Comprobante c = ReglasOperacion::DecisionComprobante(
        d.tipo, d.afectoOperacion, Ajustes::Actual().tienda.MinimoBoleta,
        Ajustes::Actual().tienda.TipoImpresora, grabaBoleta());
    r.operConBol = c.operConBol;
    r.imprimirComprobante = c.imprimir;

    // The cash part of the total that the payment's own lines book, so each payment form's
    // rows add up to what it took (the card part of a mixed payment is booked by the sale).
    double efectivoAparte = 0;
    for (const auto &l : d.lineasCaja)
        if (l.causa == QLatin1String("EFECTIVO"))
            efectivoAparte += l.monto;
    const double totalConBol =
        Es(d.tipo, TipoOperacion::VentaCredito) ? d.montoContado : efectivoAparte;
    // No text card receipt for card payments.
    const bool boletaPorImprimir = !(
        Ajustes::Actual().tienda.TipoImpresora == ModoImpresion::Texto &&
        (d.formaPago == QLatin1String("T. CREDITO") || d.formaPago == QLatin1String("T. DEBITO")));
    // When no receipt or sale-note ticket reads the sale's lines after the save, they go in the
    // save's own commit rather than in one of their own.
    const bool lineasDespues =
        Ajustes::Actual().equipo.TerminalNotaVenta || (c.imprimir && boletaPorImprimir && d.boletaMarcada);

    double fiscal = 0;
    // What the printer said about the receipt it printed, shown once no row is held.
    FiscalPrinter::Impresion impresa;
    const auto avisarImpresa = [&] { FiscalPrinter::Avisar(std::exchange(impresa, {})); };
    // Asked with no row held; a Yes saves the sale without a fiscal receipt.
    const auto sinBoletaFiscal = [&](const FiscalPrinter::Impresion &i) {
        FiscalPrinter::Avisar(i);
        if (!preguntar(QString::fromUtf8(
                "La Impresora Fiscal  tiene un problema y NO pudo imprimir la BOLETA. Por favor "
                "revise su impresora antes de realizar una nueva venta. ¿ Desea grabar "
                "internamente esta venta en su computador ?")))
            return Parar(r, {ResultadoGrabacion::NoGrabada, {}});
        fiscalImpreso_ = -1;
        totalImpreso_ = d.total;
        DatosOperacion otra = d;
        otra.montoPago = r.montoPago;
        return Grabar(otra, preguntar);
    };
    try {
        // Conflicts with another till are retried here: only the database part, with the same
        // fiscal receipt number.
        const bd::Fila salida = MainDataModule->Guardar([&](bd::Transaccion &t) {
            // The customer's limit holds under the totals row's lock, before any receipt is
            // printed: two tills charging one customer at once cannot both pass it.
            if (d.credito) {
                const CreditoVenta &k = *d.credito;
                if (auto m = DatosCredito::RevisarCredito(t, k.rut, k.tipoCreditoVenta, k.total,
                                                          k.parte, devolucion(k)))
                    throw CreditoRechazado{*m};
            }
            fiscal = BoletaFiscal(d, conFiscal, modoFiscal, leidas ? &*leidas : nullptr,
                                  r.montoPago, respuestas, impresa);
            r.boletaFiscal = fiscal;
            // A receipt the printer printed is always recorded, whatever the till's
            // "&Registrar Boleta" choice or the minimum says.
            r.operConBol = fiscal > 0 ? 1 : c.operConBol;
            bd::Fila s = Registrar(t, d, r.operConBol, totalConBol, afecto, fiscal);
            AsientosCaja(t, d, notas, lineasDespues);
            return s;
        });
        r.boleta = salida["BOLETA"].toInt();
        r.nota = salida["NOTA"].toInt();
        avisarImpresa();
    } catch (const ImpresoraFallida &x) {
        return sinBoletaFiscal(x.impresion);
    } catch (const PreguntaImpresora &x) {
        // Rolled back: the printer's question is asked with no row held, then the receipt is
        // printed again with the answer; a No is a receipt not printed.
        FiscalPrinter::Avisar(x.impresion);
        FiscalPrinter::Respuestas siguientes = respuestas;
        if (!FiscalPrinter::Preguntar(x.impresion, siguientes))
            return sinBoletaFiscal({});
        DatosOperacion otra = d;
        otra.montoPago = r.montoPago;
        return Grabar(otra, preguntar, siguientes);
    } catch (const CreditoRechazado &x) {
        avisarImpresa();
        return Parar(r, {ResultadoGrabacion::CreditoRechazado, x.mensaje});
    } catch (const NotaNoDisponible &) {
        avisarImpresa();
        return Parar(r, {ResultadoGrabacion::NoGrabada, QString::fromUtf8(NotasVenta::NoDisponible)});
    } catch (const bd::Error &e) {
        avisarImpresa();
        return Parar(r, {ResultadoGrabacion::ErrorBase, MensajeErrorBase(e), true});
    }
    r.boletaPorImprimir = boletaPorImprimir;
    r.lineasBorradas = !lineasDespues;
    if (auto p = DespuesDeGrabar(d, r, fiscal))
        return Parar(r, *p);
    r.estado = ResultadoGrabacion::Grabada;
    return r;
}
