#include "sale_room/ReglasOperacion.h"

#include "platform/Redondeo.h"

#include <algorithm>
#include <cmath>

namespace ReglasOperacion {

Ajuste RedondeaTotal(double total) {
    Ajuste a;
    const double n = Redondeo::Pesos(total);
    a.totalAjustado = Redondeo::Caja(n);
    a.ajuste = Redondeo::Entero(a.totalAjustado - n);
    return a;
}

void RepartirDescuento(std::vector<LineaVenta> &lineas, double d, double s, bool cajaNotaVenta) {
    if (lineas.empty())
        return;
    double e = 0;
    for (const LineaVenta &l : lineas)
        if (l.exento())
            e += Redondeo::Pesos(l.subtotal);
    double r = 0;
    for (LineaVenta &l : lineas) {
        if (l.exento())
            continue;
        double parte = 0;
        if (s != 0 && s - e != 0) {
            double base = Redondeo::Pesos(l.subtotal);
            if (cajaNotaVenta)
                base += Redondeo::Pesos(l.descuento);
            parte = base * 100 / (s - e);
        }
        // Full precision until the whole-peso text, so the last line absorbs every difference.
        const double dl = Redondeo::Formato(d * parte / 100, 0).toDouble();
        l.descuento = dl;
        l.total = Redondeo::DosDecimales(Redondeo::Pesos(l.cantidad * l.precio - dl));
        r += dl;
    }
    int ultima = 0;
    for (int i = int(lineas.size()) - 1; i >= 0; --i)
        if (lineas[i].encontrado && !lineas[i].exento()) {
            ultima = i;
            break;
        }
    if (r != d) {
        LineaVenta &l = lineas[ultima];
        const double diferencia = Redondeo::Formato(std::fabs(d - r), 0).toDouble();
        l.descuento += r < d ? diferencia : -diferencia;
        l.total = l.precio * l.cantidad - l.descuento;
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
    if (numero < 0 || std::isnan(numero)) {
        r.resultado = Descuento::Incorrecto;
        return r;
    }
    double tope = maximo;
    r.monto = numero;
    if (porcentaje) {
        r.monto = Redondeo::Pesos(subtotal * numero / 100);
        tope = Redondeo::Pesos(subtotal * maximo / 100);
    } else if (numero != std::floor(numero)) {
        r.resultado = Descuento::Incorrecto; // whole pesos only
        return r;
    }
    if (r.monto > tope)
        r.resultado = Descuento::SobreMaximo;
    else if (r.monto > subtotalAfecto)
        r.resultado = Descuento::SobreAfecto;
    return r;
}

double DescuentoPermiso(double subtotal, int porcentaje) {
    return Redondeo::Pesos(double(Redondeo::Entero(subtotal)) * porcentaje / 100);
}

int CodigoPagoFiscal(const QString &forma, int tipo) {
    if (forma == QLatin1String("CREDITO") || tipo == 1)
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
        if (!l.encontrado)
            continue;
        (l.impuesto == 2 ? exento : afecto) += Redondeo::Pesos(l.total);
    }
}

Comprobante DecisionComprobante(int tipo, double afectoOperacion, double minimoBoleta,
                                const QString &tipoImpresora, bool grabaBoleta) {
    Comprobante c;
    // Non-sale movements carry no receipt of their own, whatever the last sale decided.
    if (tipo != 0 && tipo != 1 && tipo != 6 && tipo != 7 && tipo != 16)
        return c;
    if (afectoOperacion >= minimoBoleta) {
        c.operConBol = 1;
        c.imprimir = true;
    }
    if (tipoImpresora == QLatin1String("2") && !grabaBoleta)
        c.operConBol = 0;
    if (tipoImpresora == QLatin1String("0"))
        c.imprimir = true;
    return c;
}

std::optional<double> Vuelto(double dinero, double adeudado) {
    const double v = dinero - adeudado;
    if (v < 0)
        return std::nullopt;
    return v;
}

ResultadoPago CerrarPago(const Pago &p) {
    ResultadoPago r;
    const bool efectivo = p.formaPago == QLatin1String("EFECTIVO");
    const double dinero = p.dinero.toDouble();
    r.montoPago = Redondeo::Entero(dinero);
    r.totalPagar = p.total;
    if (efectivo) {
        r.totalPagar = p.totalAjustado.isEmpty() ? p.total : p.totalAjustado.toDouble();
        r.pagoEfectivo = r.totalPagar;
    }
    if (!p.credito.isEmpty() && !p.dinero.isEmpty() && !p.ajuste.isEmpty()) {
        r.parteCredito = p.credito.toDouble();
        // The change goes back to the customer: the cash kept is the cash part due.
        r.pagoEfectivo = p.totalAjustado.isEmpty() ? dinero
                                                   : std::min(dinero, p.totalAjustado.toDouble());
        r.lineasCaja.push_back({QStringLiteral("EFECTIVO"), r.pagoEfectivo});
        r.totalPagar = p.total + p.ajuste.toDouble();
    } else if (!p.credito.isEmpty()) {
        r.parteCredito = p.credito.toDouble();
    }
    if (!p.ajuste.isEmpty() && p.ajuste != QLatin1String("0")) {
        r.ajusteRedondeo = p.ajuste.toDouble();
        r.lineasCaja.push_back({QStringLiteral("REDONDEO"), r.ajusteRedondeo});
    }
    return r;
}

} // namespace ReglasOperacion
