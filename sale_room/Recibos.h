#pragma once
// Receipt printing after a save: the report receipt (mode "0"), the text receipt in its four
// layouts (mode "1"), the plain ticket (any other mode), the sale summary on the second
// printer, the sale-note ticket and the cash-drawer kick. The byte layouts are plain
// functions; the Imprime* functions read the sale's scratch rows and send the result.
//
// Text receipts go to the receipt printer in code page 850 (the Spanish letters of the
// shop's texts are all in it); a character outside it prints as '?'.

#include "platform/Informe.h"
#include "sale_room/LineaVenta.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace Recibos {

// What the operation screen knows of the operation it has just saved.
struct OperacionGrabada {
    int venta = 1;              // the parallel sale 1..3 whose scratch rows hold the lines
    QString boletaGrabada;      // BOLETA returned by REGISTRAVENTA (for "FACTURA" its number)
    QString notaGrabada;        // NOTA returned by REGISTRAVENTA
    QString tipoDocumento;      // "BOLETA", "FACTURA", "TICKET", "NOTA DE VENTA"
    QString vendedor;           // TOprVenta.VendedorVenta
    double total = 0;           // the operation's total (`Total` of the screen)
    double totalPagar = 0;      // TOprVenta.TotalPagar
    double afectoVenta = 0;     // AfectoVenta of the sale
    double exentoVenta = 0;     // ExentoVenta of the sale
    double afectoOperacion = 0; // TOprVenta.AfectoOperacion: taxable after the discount
    QString descuento;          // text of `Descuento`
    QString detallePago;        // TOprVenta.DetallePago
    QString numeroNota;         // TOprVenta.NumeroNota
    double ajusteRedondeo = 0;  // TOprVenta.AjusteRedondeo
    double parteCredito = 0;    // TOprVenta.ParteCredito
    double pagoEfectivo = 0;    // TOprVenta.PagoEfectivo
    QString formaPago;          // TOprVenta.FormaPago
    QString documentoPago;      // TOprVenta.DocumentoPago
};

// ---- Text building blocks ---------------------------------------------------------------

// Pads with blanks to the width: "I" puts them after the text, anything else before it.
// A longer text is not cut.
QString RellenaTexto(const QString &texto, int ancho, const QString &alineacion);
// " Fecha :16 diciembre 2026 Hora:04:57"
QString LineaFecha(const QDateTime &momento);
// Amount as "####,####": thousands with '.', ties away from zero; 0 gives an empty text.
QString FormatoMonto(double x);
// Amount as "0,0": the same with at least two digits.
QString FormatoMiles(double x);
// " Total Afecto $:" / " A Pagar       :" + the amount right-aligned in 8.
QString LineaMonto(const QString &rotulo, double monto);
inline const char *const RotuloAfecto = " Total Afecto $:";
inline const char *const RotuloPagar = " A Pagar       :";
// Text receipt item: " 01.50 DESCRIPCION1   1000   1500" (33 characters below 100 units).
QString LineaItem(const LineaVenta &l);
// Plain ticket item: the quantity as a whole number.
QString LineaTicket(const LineaVenta &l);
// Code page 850 bytes of a text.
QByteArray Cp850(const QString &texto);

// ---- Byte layouts -------------------------------------------------------------------------

struct Formato {
    QByteArray inicio; // first lines, each sent with CR LF
    int blancos = 0;   // blank lines before the number
    int items = 0;     // item lines, filled with blank lines up to it
};
// Layouts 1 to 4 of `LargoBoleta`; nothing for another value.
std::optional<Formato> FormatoBoleta(int largo);

struct Texto {
    QByteArray bytes;
    int faltantes = 0; // lines whose product was not found (skipped)
};
// The text receipt: the operation's number and totals, the first lines that fit.
std::optional<Texto> BoletaTexto(int largo, const OperacionGrabada &op, const LineasDeVenta &lineas,
                                 const QDateTime &momento);
// The plain ticket: every line.
Texto TicketSimple(const OperacionGrabada &op, const LineasDeVenta &lineas,
                   const QDateTime &momento);
// ESC "p000" CR LF
QByteArray BytesGaveta();

// ---- Report receipt (mode "0") --------------------------------------------------------------

// "VtaConta.rpt", "VtaConta2.rpt" or "VtaConta3.rpt".
QString ArchivoBoleta(int venta);
// The 15 parameters by position. Position 3 is the number the sale was saved with, for
// every document kind ("FACTURA" included: REGISTRAVENTA hands back the invoice number).
QVector<Informe::Valor> ParametrosBoleta(const OperacionGrabada &op);
// Parameters of the summary "VtaConta.rav" and the sale-note ticket "TicketNota.rav".
QVector<Informe::Valor> ParametrosResumen(const OperacionGrabada &op, const QDateTime &momento);
QVector<Informe::Valor> ParametrosTicketNota(double monto, const QString &codigoBarra,
                                             const QString &nota, const QString &vendedor,
                                             int venta, const QDateTime &momento);
// The 12-character code of a sale-note ticket: the operation number in 11 digits and a
// check digit (the UPC-A one, so the ticket's bar code is a standard UPC-A).
QString CodigoTicketNota(const QString &operacion);

// ---- Printing ------------------------------------------------------------------------------

// Where the report-engine prints go; tests send them to PDF files.
struct SalidaInformes {
    bool pdf = false;
    QString carpetaPdf; // <folder>/<report>-<n>.pdf, n counting the copies
};
void fijarSalida(const SalidaInformes &s);

// Mode "0": the report receipt (CopiasBoleta copies), then the summary when a second
// printer is set. Errors are thrown to the caller.
void ImprimirBoleta(const OperacionGrabada &op);
// Mode "1": the text receipt in `LargoBoleta` to `PuertoImpresora`. Any error is reported
// with the message below and false returned; the operation stays saved. The printing
// functions read the sale's lines from its scratch table (LineasVenta).
bool ImprimeBoletaTexto(const OperacionGrabada &op);
inline const char *const FaltaImpresora =
    "¡¡ Falta conectar la impresora de boletas  o Desactive la  casilla Imprimir Boleta !!";
inline const char *const ErrorBaseTemporal =
    "Error en lectura Base Temporal. Contacte Distribuidor.";
// Any other mode: the plain ticket. Errors are thrown.
void ImprimeTicketSimple(const OperacionGrabada &op);
// By `TipoImpresora`: what Prepara_Nueva_Operacion prints for a pending receipt.
void ImprimirSegunModo(const OperacionGrabada &op);
// The sale summary on `SegundaImpresora`, `CopiasImpresora2` times.
void ImprimeResumenVenta(const OperacionGrabada &op);
// The sale-note ticket on the default printer, `CopiasBoleta` times.
void ImprimeTicketNota(double monto, const QString &codigoBarra, int venta, const QString &nota,
                       const QString &vendedor);
// The drawer kick to `PuertoGaveta`; errors ignored. Returns whether it was sent.
bool AbreGaveta();
// Milliseconds the operation screen's Timer3 waits before AbreGaveta.
constexpr int EsperaGaveta = 2000;

} // namespace Recibos
