#pragma once
// The one saving step of an operation: the fiscal receipt first (printed once), then one
// transaction with REGISTRAVENTA, the payment's cash-journal lines, this cash box's promotion
// quantities and the marks of the charged sale notes.

#include "fiscal/FiscalPrinter.h"
#include "platform/BaseDatos.h"
#include "sale_room/Puntos.h"
#include "sale_room/ReglasOperacion.h"
#include "sale_room/ReglasVenta.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The ten values of REGISTRACREDITO that the credit dialog gathers; the sale's save runs it
// right after REGISTRAVENTA, so the credit commits with the sale or not at all.
struct CreditoVenta {
    double descuentoTot = 0;
    QString rut;
    int caja = 0;
    double total = 0;
    QString repres;
    int temporal = 1;
    int tipo = 0;        // a ReglasOperacion::ItemTipo: Venta, or DevCredito for a return
    int tipoCredito = 1; // 0 receipt credit chosen with "Crédito", else 1 (a return: its kind)
    int tipoPago = 2;    // a TipoPago: Mesa, Credito or ContadoCredito
    double parte = 0;
    int tipoCreditoVenta = 0; // the dialog's credit kind, a TipoCreditoVenta
};

// The taxable and exempt parts of a sale's lines.
using PartesVenta = ReglasVenta::AfectoExento;

struct DatosOperacion {
    int tipo = 0; // a TipoOperacion
    int venta = 1;
    double subtotal = 0;
    double descuento = 0;
    double total = 0;
    int vendedor = 0;
    int tipoCredito = 1;    // credit kind index + 1: 1 receipt credit, 2 passbook
    QString idAux, causaAux; // responsible operator and cause of a non-sale movement
    int tipoCreditoAux = 0;  // a TipoCreditoVenta
    double montoContado = 0; // cash part of a part-cash credit sale
    int codEvento = 0;
    QString documento;
    QString formaPago = QStringLiteral("EFECTIVO");
    QString tipoDocumento;
    double parteCredito = 0;
    double afectoOperacion = 0;
    // The sale's taxable part as the sale entry summed it; 0: read from its lines.
    double afectoVenta = 0;
    bool boletaMarcada = false; // the sale entry's "&Imprimir Boleta" box
    int montoPago = 0;
    // Lines of the change dialog (cash part, rounding); they commit with the sale.
    std::vector<ReglasOperacion::LineaCaja> lineasCaja;
    QStringList listaTicket; // operation numbers of the sale notes charged
    QString operacionNota;
    std::optional<CreditoVenta> credito; // a credit sale or credit return
    std::optional<Puntos::Cambio> puntos; // the customer's points, committed with the sale
};

struct ResultadoGrabacion {
    enum Estado {
        Grabada,
        Rechazada,        // fiscal discount above half the subtotal: GrabacionPermitida false
        NoGrabada,        // the fiscal printer failed and the cashier chose not to save
        ErrorBase,        // the database refused: nothing of the operation stored
        CreditoRechazado, // the customer's limit no longer holds: nothing stored or printed
        NotaPerdida,      // sale-note terminal: the note was not found after saving
    } estado = NoGrabada;
    int boleta = 0;
    int nota = 0;
    double boletaFiscal = 0;
    int operConBol = 0;
    bool imprimirComprobante = false;
    bool boletaPorImprimir = false;
    bool lineasBorradas = false; // the sale's scratch lines went with the save
    // The taxable and exempt parts read from the sale's lines, when it came with none.
    std::optional<PartesVenta> partes;
    int montoPago = 0;
    // What the cashier is told about a stop (empty: nothing), in an error box when `error`.
    QString aviso;
    bool error = false;
};

class GrabarOperacion {
public:
    // A Yes/No question the save must put to the cashier; the caller asks it.
    using Pregunta = std::function<bool(const QString &texto)>;
    // Shows nothing: what stopped the save comes back in the result, and `preguntar` is asked
    // whether to save without the fiscal receipt the printer failed to print.
    ResultadoGrabacion Grabar(const DatosOperacion &d, const Pregunta &preguntar);
    // The operation in hand is done with: a fiscal receipt printed for it that no save took
    // goes to the cancelled-sales log.
    void Olvidar();
    // The fiscal receipt printed for the operation in hand whose save has not gone through
    // (0 when none): until it is saved the sale must not change.
    int BoletaImpresa() const { return fiscalImpreso_ > 0 ? int(fiscalImpreso_) : 0; }
    // Prints the fiscal receipt of the sale's lines with the printer's questions answered so
    // far; what the printer did (its number, 0 when none) comes back unshown.
    // `montoPago` rises to what the printer charges when it is below.
    FiscalPrinter::Impresion ImprimirBoletaFiscal(const LineasDeVenta &lineas, int tipo,
                                                  const QString &formaPago, double descuento,
                                                  int &montoPago,
                                                  const FiscalPrinter::Respuestas &respuestas);
    // The taxable and exempt parts of the sale from its lines (read here, or as already read).
    static PartesVenta RecalculaAfectoExento(int venta);
    static PartesVenta RecalculaAfectoExento(const LineasDeVenta &lineas);
    // One cash-journal line in its own transaction (TRXCAJAPASO). False when it failed.
    static bool TRXCAJAPASO(const QString &operacion, const QString &causa, double monto);

private:
    // The save's named steps; each says what stops it, and Parar puts it in the result.
    struct Parada;
    static ResultadoGrabacion Parar(ResultadoGrabacion r, const Parada &p);
    // The sale's notes still pending, and a fiscal receipt's limits.
    std::optional<Parada> Revisar(const DatosOperacion &d, const QStringList &notas,
                                  bool conFiscal) const;
    // The fiscal receipt number the sale is saved with (printed once), 0 or -1; what the
    // printer had to say about a printed receipt goes to `impresa`, to be shown later.
    double BoletaFiscal(const DatosOperacion &d, bool conFiscal, bool modoFiscal,
                        const LineasDeVenta *lineas, int &montoPago,
                        const FiscalPrinter::Respuestas &respuestas,
                        FiscalPrinter::Impresion &impresa);
    // Grabar with the fiscal printer's questions answered so far.
    ResultadoGrabacion Grabar(const DatosOperacion &d, const Pregunta &preguntar,
                              const FiscalPrinter::Respuestas &respuestas);
    // REGISTRAVENTA, then the credit and the points that go with it.
    static bd::Fila Registrar(bd::Transaccion &t, const DatosOperacion &d, int operConBol,
                              double totalConBol, double afecto, double fiscal);
    // The payment's cash-journal lines, the scratch rows that go with the save, the notes'
    // marks.
    static void AsientosCaja(bd::Transaccion &t, const DatosOperacion &d, const QStringList &notas,
                             bool lineasDespues);
    // After the commit: the fiscal receipt's bookkeeping, a sale note's check and ticket.
    std::optional<Parada> DespuesDeGrabar(const DatosOperacion &d, const ResultadoGrabacion &r,
                                          double fiscal);

    // A fiscal receipt already printed for the operation in hand, so a retry never prints
    // a second one.
    double fiscalImpreso_ = 0;
    double totalImpreso_ = 0; // the sale's total when it was printed
};
