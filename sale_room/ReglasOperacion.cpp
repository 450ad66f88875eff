/*
 * Computes the numbers of one till operation from the values passed in. These are the cash
 * rounding of a total, the check of a typed discount and its spread over the sale lines, and the
 * lines and payment code for the fiscal printer. They also cover whether a receipt is taken and
 * printed, the change due, and what the change dialog leaves for the cash journal. Only
 * RepartirDescuento writes back, editing DESCUENTO and TOTAL of the lines it is given; the other
 * functions return new values and keep no state.
 */
#include "sale_room/ReglasOperacion.h"

#include "platform/Numero.h"
#include "platform/Redondeo.h"

#include <algorithm>
#include <cmath>

namespace ReglasOperacion {

Ajuste RedondeaTotal(double total) {
    Ajuste a;
    const double n = Redondeo::Pesos(total);
    // The adjustment is the cash-rounded total less the whole-peso total, so it is negative when
    // the total is rounded down.
    a.totalAjustado = Redondeo::Caja(n);
    a.ajuste = Redondeo::Entero(a.totalAjustado - n);
    return a;
}

namespace {
// What a line is worth before the discount: its own subtotal (a line sold by value is worth
// what was charged, not price x weight). A sale-note cash box keeps price x quantity.
double bruto(const LineaVenta &l, bool cajaNotaVenta) {
    return cajaNotaVenta ? l.cantidad * l.precio : l.subtotal;
}
} // namespace

void RepartirDescuento(std::vector<LineaVenta> &lineas, double d, double s, bool cajaNotaVenta) {
    if (lineas.empty())
        return;
    // Exempt lines take no discount, so their subtotal is removed from the base the shares come
    // from.
    double e = 0;
    for (const LineaVenta &l : lineas)
        if (l.exento())
            e += Redondeo::Pesos(l.subtotal);
    double r = 0;
    for (LineaVenta &l : lineas) {
        if (l.exento())
            continue;
        double parte = 0;
        // Each taxable line gets the percentage its subtotal is of the taxable subtotal. With no
        // subtotal, or only exempt lines, every share is 0 and the correction below puts the whole
        // discount on one line.
        if (s != 0 && s - e != 0) {
            double base = Redondeo::Pesos(l.subtotal);
            if (cajaNotaVenta)
                base += Redondeo::Pesos(l.descuento);
            parte = base * 100 / (s - e);
        }
        // Full precision until the whole-peso text, so the last line absorbs every difference.
        const double dl = Redondeo::Formato(d * parte / 100, 0).toDouble();
        l.descuento = dl;
        l.total = Redondeo::DosDecimales(Redondeo::Pesos(bruto(l, cajaNotaVenta) - dl));
        r += dl;
    }
    // The last line that is both found and taxable receives the correction; ultima stays 0 when
    // none is.
    int ultima = 0;
    for (int i = int(lineas.size()) - 1; i >= 0; --i)
        if (lineas[i].encontrado && !lineas[i].exento()) {
            ultima = i;
            break;
        }
    // Example: 100 spread over lines of 333, 333 and 334 out of 1000 gives 33 each, 99 in all, so
    // the last line takes 34.
    if (r != d) {
        LineaVenta &l = lineas[ultima];
        const double diferencia = Redondeo::Formato(std::fabs(d - r), 0).toDouble();
        l.descuento += r < d ? diferencia : -diferencia;
        l.total = Redondeo::DosDecimales(Redondeo::Pesos(bruto(l, cajaNotaVenta) - l.descuento));
    }
}

double SubtotalAfecto(const std::vector<LineaVenta> &lineas, double subtotal) {
    double e = 0;
    for (const LineaVenta &l : lineas)
        if (l.exento())
            e += Redondeo::Pesos(l.subtotal);
    return subtotal - e;
}

Descuento EvaluarDescuento(double numero, double subtotal, double subtotalAfecto,
                           bool porcentaje, int maximo) {
    Descuento r;
    // A negative or NaN number is refused before any limit is checked.
    if (numero < 0 || std::isnan(numero)) {
        r.resultado = Descuento::Incorrecto;
        return r;
    }
    double tope = maximo;
    r.monto = numero;
    // As a percentage, both the amount and the cap come from the subtotal: 10% of 5000 with a
    // maximum of 15 gives 500 against a cap of 750. As an amount, the cap is the maximum taken as
    // pesos.
    if (porcentaje) {
        r.monto = Redondeo::Pesos(subtotal * numero / 100);
        tope = Redondeo::Pesos(subtotal * maximo / 100);
    } else if (numero != std::floor(numero)) {
        r.resultado = Descuento::Incorrecto; // whole pesos only
        return r;
    }
    // The maximum is checked first, so a discount over both bounds reports SobreMaximo.
    if (r.monto > tope)
        r.resultado = Descuento::SobreMaximo;
    else if (r.monto > subtotalAfecto)
        r.resultado = Descuento::SobreAfecto;
    return r;
}

double DescuentoPermiso(double subtotal, int porcentaje) {
    // The subtotal is made whole before the percentage is taken, and the result is rounded to
    // pesos.
    return Redondeo::Pesos(double(Redondeo::Entero(subtotal)) * porcentaje / 100);
}

TipoOperacion TipoDelItem(ItemTipo item) {
    switch (item) {
    case ItemTipo::Venta:
        return TipoOperacion::VentaContado;
    case ItemTipo::Merma:
        return TipoOperacion::Merma;
    case ItemTipo::DevContado:
        return TipoOperacion::DevolucionContado;
    case ItemTipo::Donacion:
        return TipoOperacion::Donacion;
    case ItemTipo::Dueno:
        return TipoOperacion::UsoDueno;
    case ItemTipo::EnvaseEntra:
        return TipoOperacion::EnvaseEntra;
    case ItemTipo::EnvaseSale:
        return TipoOperacion::EnvaseSale;
    case ItemTipo::DevCredito:
        return TipoOperacion::DevolucionCredito;
    }
    return TipoOperacion::VentaContado;
}

int CodigoPagoFiscal(const QString &forma, int tipo) {
    // A credit sale gets the credit code whatever form was chosen; a form not listed gives 0.
    if (forma == QLatin1String("CREDITO") || Es(tipo, TipoOperacion::VentaCredito))
        return 2;
    if (forma == QLatin1String("DOCUMENTO"))
        return 9;
    if (forma == QLatin1String("T. CREDITO"))
        return 3;
    if (forma == QLatin1String("T. DEBITO"))
        return 4;
    if (forma == QLatin1String("O. COMPRA"))
        return 8;
    if (forma == QLatin1String("CHEQUE"))
        return 1;
    return 0;
}

QList<TProducto> LineasFiscales(const std::vector<LineaVenta> &lineas) {
    QList<TProducto> r;
    for (const LineaVenta &l : lineas)
        if (!l.exento())
            r.append(FiscalPrinter::LineaFiscal(l.descripcion, l.cantidad, l.precio));
    return r;
}

double SumaFiscal(const std::vector<LineaVenta> &lineas) {
    double suma = 0;
    for (const LineaVenta &l : lineas) {
        const double precio = Redondeo::Pesos(l.precio);
        // Weighed lines round price times the rounded weight; other lines round the quantity and
        // then multiply.
        if (l.medida == QLatin1String("Kilo"))
            suma += Redondeo::Pesos(precio * Redondeo::Cantidad(l.cantidad));
        else
            suma += Redondeo::Pesos(l.cantidad) * precio;
    }
    return suma;
}

void AfectoExento(const std::vector<LineaVenta> &lineas, double &afecto, double &exento) {
    afecto = exento = 0;
    for (const LineaVenta &l : lineas) {
        // Lines of products not found count in neither part; tax code 2 goes to the exempt part.
        if (!l.encontrado)
            continue;
        (l.impuesto == 2 ? exento : afecto) += Redondeo::Pesos(l.total);
    }
}

Comprobante DecisionComprobante(int tipo, double afectoOperacion, double minimoBoleta,
                                ModoImpresion tipoImpresora, bool grabaBoleta) {
    Comprobante c;
    // Non-sale movements carry no receipt of their own, whatever the last sale decided.
    using T = TipoOperacion;
    if (!Es(tipo, T::VentaContado, T::VentaCredito, T::EnvaseEntra, T::EnvaseSale, T::NotaVenta))
        return c;
    // Example: with a minimum of 180, a taxable part of 150 takes no receipt, yet in report
    // printing mode it is still printed.
    if (afectoOperacion >= minimoBoleta) {
        c.operConBol = 1;
        c.imprimir = true;
    }
    // A fiscal printer that does not record the receipt clears the flag but keeps the printing
    // decision.
    if (tipoImpresora == ModoImpresion::Fiscal && !grabaBoleta)
        c.operConBol = 0;
    if (tipoImpresora == ModoImpresion::Informe)
        c.imprimir = true;
    return c;
}

std::optional<double> Vuelto(double dinero, double adeudado) {
    const double v = dinero - adeudado;
    if (v < 0)
        return std::nullopt;
    return v;
}

double SentidoCaja(int tipo) {
    return Es(tipo, TipoOperacion::DevolucionContado, TipoOperacion::EnvaseEntra) ? -1 : 1;
}

ResultadoPago CerrarPago(const Pago &p) {
    using Numero::Clase;
    // Each field in whole pesos; one that does not read as pesos counts as not filled.
    auto leer = [](const QString &t, double &v, Numero::Signo signo = Numero::Signo::SoloPositivo) {
        const std::optional<double> n = Numero::Leer(t, Clase::Pesos, signo);
        v = n.value_or(0);
        return n.has_value();
    };
    ResultadoPago r;
    const bool efectivo = p.formaPago == QLatin1String("EFECTIVO");
    double dinero = 0, credito = 0, ajuste = 0, ajustado = 0;
    leer(p.dinero, dinero);
    const bool hayCredito = leer(p.credito, credito);
    const bool hayAjuste = leer(p.ajuste, ajuste, Numero::Signo::ConNegativo);
    const bool hayAjustado = leer(p.totalAjustado, ajustado);
    r.montoPago = Redondeo::Entero(dinero);
    r.totalPagar = p.total;
    if (efectivo) {
        // In cash, the amount due is the rounded total when one is shown.
        r.totalPagar = hayAjustado ? ajustado : p.total;
        r.pagoEfectivo = r.totalPagar;
    }
    // Mixed only when the credit and adjustment fields read, money was typed and the card covers
    // less than the total. Example: total 10000, card 6000, adjustment -4 give a cash part of
    // 4000, cash paid 3996, total due 9996, and journal lines EFECTIVO 4000 and REDONDEO -4.
    const bool mixto = hayCredito && !p.dinero.isEmpty() && hayAjuste && credito < p.total;
    if (mixto) {
        // A part on the card, the rest in cash: the drawer keeps the cash part of the total
        // plus its rounding, the card takes its part.
        r.parteCredito = credito;
        const double parteEfectivo = p.total - credito;
        r.pagoEfectivo = parteEfectivo + ajuste;
        r.lineasCaja.push_back({QStringLiteral("EFECTIVO"), parteEfectivo});
        r.totalPagar = p.total + ajuste;
    } else if (hayCredito) {
        r.parteCredito = credito;
    }
    // Only a cash part is rounded: an adjustment left from one before is not booked.
    if ((efectivo || mixto) && ajuste != 0) {
        r.ajusteRedondeo = ajuste;
        r.lineasCaja.push_back({QStringLiteral("REDONDEO"), r.ajusteRedondeo});
    }
    return r;
}

} // namespace ReglasOperacion
