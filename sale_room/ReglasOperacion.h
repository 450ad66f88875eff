#pragma once
// Plain rules of one operation: cash rounding, discount spread and limits, fiscal receipt
// lines and payment code, receipt decision, change and the closing of a payment.

#include "core/Modos.h"
#include "core/Tipos.h"
#include "fiscal/ReglasFiscal.h"
#include "sale_room/LineaVenta.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ReglasOperacion {

using ::LineaVenta;

// The operation screen's "Tipo:" list, by position. A position is not an operation type:
// REGISTRACREDITO takes the position of a sale (0) or of a credit return (7) as its TIPO.
enum class ItemTipo : int {
    Venta = 0,
    Merma = 1,
    DevContado = 2,
    Donacion = 3,
    Dueno = 4,
    EnvaseEntra = 5,
    EnvaseSale = 6,
    DevCredito = 7,
};
// The operation type a position saves; a sale's is a cash sale until paid on credit.
TipoOperacion TipoDelItem(ItemTipo item);

// Cash total rounded to tens and its adjustment (0: no rounding line).
struct Ajuste {
    double totalAjustado = 0;
    int ajuste = 0;
};
Ajuste RedondeaTotal(double total);

// Spreads the discount over the taxable lines (DESCUENTO and TOTAL of each); the last taxable
// line absorbs the rounding difference. `cajaNotaVenta` weighs lines with their own discount.
void RepartirDescuento(std::vector<LineaVenta> &lineas, double descuento, double subtotal,
                       bool cajaNotaVenta);
// The part of the subtotal that a discount may take: the subtotal less the exempt lines.
double SubtotalAfecto(const std::vector<LineaVenta> &lineas, double subtotal);

// A discount typed into the field: an amount, or a percentage of the subtotal.
struct Descuento {
    enum Resultado { Aceptado, Incorrecto, SobreMaximo, SobreAfecto } resultado = Aceptado;
    double monto = 0;
};
Descuento EvaluarDescuento(double numero, double subtotal, double subtotalAfecto,
                           bool porcentaje, int maximo);
// The amount the permission code grants.
double DescuentoPermiso(double subtotal, int porcentaje);

// Payment code of the fiscal printer for a payment form and operation type.
int CodigoPagoFiscal(const QString &formaPago, int tipo);
// Receipt lines of the taxable lines (exempt lines are not listed).
QList<TProducto> LineasFiscales(const std::vector<LineaVenta> &lineas);
// What the fiscal printer will charge: every line, exempt ones included.
double SumaFiscal(const std::vector<LineaVenta> &lineas);
// Taxable and exempt parts from the line totals (lines of unknown products count nowhere).
void AfectoExento(const std::vector<LineaVenta> &lineas, double &afecto, double &exento);

// Whether the operation takes a receipt (OPERCONBOL) and whether one is printed.
struct Comprobante {
    int operConBol = 0;
    bool imprimir = false;
};
Comprobante DecisionComprobante(int tipo, double afectoOperacion, double minimoBoleta,
                                ModoImpresion tipoImpresora, bool grabaBoleta);

// Change for the money handed over; nothing when the money does not cover what is due.
std::optional<double> Vuelto(double dinero, double adeudado);

// One line for the cash journal (INSDELTRXCAJA), as money received: positive in.
struct LineaCaja {
    QString causa;
    double monto = 0;
};
// How an operation type moves the drawer: 1 money comes in, -1 it goes out (cash return,
// containers coming back), so a payment line of -4 rounding pays out 4 less.
double SentidoCaja(int tipo);

// The fields of the change dialog at its OK step, and what they leave for the save.
struct Pago {
    QString formaPago = QStringLiteral("EFECTIVO");
    double total = 0;
    QString credito, dinero, ajuste, totalAjustado; // texts as typed or shown, read as pesos
};
struct ResultadoPago {
    double parteCredito = 0;
    double pagoEfectivo = 0;
    double ajusteRedondeo = 0;
    double totalPagar = 0;
    int montoPago = 0;
    std::vector<LineaCaja> lineasCaja;
};
ResultadoPago CerrarPago(const Pago &p);

} // namespace ReglasOperacion
