/*
 * Arithmetic of purchases and returns with no widgets or database. factorImpuestos gives 1 plus a
 * tax class's rates and is shared by the line costing, the gross-to-net step and the document
 * totals; the average cost, stock move and cost-difference functions take plain numbers from the
 * caller.
 */
#include "back_office/ReglasCompra.h"

#include "platform/Redondeo.h"

#include <algorithm>

namespace ReglasCompra {

namespace {
// Taxed classes are 0 to 8 except the exempt one; every other value carries no tax.
bool conTasa(int clase) {
    return clase >= 0 && clase <= 8 && clase != ReglasProducto::ImpuestoExento;
}
// 1 + every tax of the class.
double factorImpuestos(int clase, const Tasas &tasas) {
    if (!conTasa(clase))
        return 1;
    if (clase == ReglasProducto::ImpuestoIVA)
        return 1 + tasas.iva;
    // A non-VAT class pays VAT plus its own rate: VAT 0.19 and an additional 0.10 give a factor of
    // 1.29.
    return 1 + tasas.iva + tasas.adicional[clase];
}
} // namespace

double TasaAdicional(int clase, const Tasas &tasas) {
    if (!conTasa(clase))
        return 0;
    if (clase == ReglasProducto::ImpuestoIVA)
        return tasas.iva;
    return tasas.adicional[clase];
}

Costeo CostearLinea(double valor, double descuentoLinea, double descuentoDocumento, int clase,
                    bool conImpuestos, const Tasas &tasas) {
    // The discounts compound: 1000 with 10% on the line and 5% on the document gives 900, then
    // 855. A line discount is applied only above zero, a document discount whenever it is not
    // zero.
    double x = descuentoLinea > 0 ? valor * (100 - descuentoLinea) / 100 : valor;
    double y = descuentoDocumento != 0 ? x * (100 - descuentoDocumento) / 100 : x;
    const double f = factorImpuestos(clase, tasas);
    Costeo c;
    // A typed gross of 1290 at factor 1.29 gives net 1000 and tax 290; a typed net of 1000 gives
    // the same three values.
    if (conImpuestos) {
        c.bruto = y;
        c.neto = y / f;
    } else {
        c.neto = y;
        c.bruto = y * f;
    }
    c.impuesto = conTasa(clase) ? c.bruto - c.neto : 0;
    return c;
}

double NetoSinImpuestos(double bruto, int clase, const Tasas &tasas) {
    return bruto / factorImpuestos(clase, tasas);
}

// With c=100, S=10, g=130, q=5 the result is (1000 + 650) / 15 = 110.
Promedio PromedioCompra(double c, double S, double g, double q) {
    if (S <= 0 || S + q == 0)
        return {g, false};
    return {(c * S + g * q) / (S + q), true};
}

// Undoing the example above: c=110, S=15, g=130, q=5 gives (1650 − 650) / 10 = 100.
Promedio PromedioDevolucion(double c, double S, double g, double q) {
    if (S <= 0)
        return {g, false};
    if (S == q)
        return {c, false};
    const double m = (c * S - g * q) / (S - q);
    return {m < 0 ? c : m, true};
}

bool PorUnidad(const QString &medida) {
    return medida.trimmed() == QLatin1String("Unidad");
}

// A purchase of q=4 with a=1 to the floor on 10/2/8 leaves 14/3/11; a return subtracts the same
// amounts. The warehouse takes q − a.
Movimiento MoverStock(bool compra, bool enteros, const Existencias &e, double q, double a) {
    Movimiento m;
    const double signo = compra ? 1 : -1;
    m.inicial = enteros ? Redondeo::Entero(e.negocio) : e.negocio;
    const double sala = enteros && a != 0 ? Redondeo::Entero(e.sala) : e.sala;
    m.final = Redondeo::Cantidad(m.inicial + signo * q);
    m.tras.negocio = m.final;
    m.tras.sala = Redondeo::Cantidad(sala + signo * a);
    m.tras.bodega = Redondeo::Cantidad(e.bodega + signo * (q - a));
    return m;
}

// Purchase with c=100, m=110, n=130, S=10, q=5: c < m, so gain (110−100)×10 = 100 and loss
// (130−110)×5 = 100. A return uses the stock left, S − q, for the first term.
Diferencia DifCostos(bool compra, double c, double m, double n, double S, double q) {
    Diferencia d;
    if (compra) {
        if (c < m) {
            d.ganancia = (m - c) * S;
            d.perdida = (n - m) * q;
        } else if (c > m) {
            d.perdida = (c - m) * S;
            d.ganancia = (m - n) * q;
        } else if (n > m) {
            d.perdida = (n - m) * q;
        } else {
            d.ganancia = (m - n) * q;
        }
    } else {
        if (c < m) {
            d.ganancia = (m - c) * (S - q);
            d.perdida = (c - n) * q;
        } else if (c > m) {
            d.perdida = (c - m) * (S - q);
            d.ganancia = (n - c) * q;
        } else if (n > m) {
            d.ganancia = (n - c) * q;
        } else {
            d.perdida = (m - n) * q;
        }
    }
    return d;
}

// Each line's net is derived from its stored gross, so the subtotal plus the tax always equals the
// gross total.
Totales TotalesDocumento(const QVector<LineaGuardada> &lineas, const Tasas &tasas) {
    Totales t;
    for (const LineaGuardada &l : lineas) {
        const double bruto = l.bruto * l.cantidad;
        const double neto = NetoSinImpuestos(l.bruto, l.clase, tasas) * l.cantidad;
        t.bruto += bruto;
        t.subtotal += neto;
        t.impuesto += bruto - neto;
    }
    return t;
}

double ASalaNueva(Destino d, double cantidad, double aSala) {
    switch (d) {
    case Destino::Sala:
        return Redondeo::Cantidad(cantidad);
    case Destino::BodSala:
        // The typed floor part is capped at the quantity: 8 of a 5-unit line gives 5.
        return Redondeo::Cantidad(std::min(aSala, cantidad));
    case Destino::Bodega:
        break;
    }
    return 0;
}

double ASalaFusionada(Destino d, double aSalaGuardado, double cantidadTotal, double cantidad,
                      double aSala) {
    // The stored floor part plus the new one, capped at the merged quantity: 3 stored plus a
    // 4-unit "Sala" line merged into 6 gives 6.
    const double r = aSalaGuardado + ASalaNueva(d, cantidad, aSala);
    return Redondeo::Cantidad(std::min(r, cantidadTotal));
}

} // namespace ReglasCompra
