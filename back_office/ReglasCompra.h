#pragma once
// Purchase rules without widgets or database: the costing of one line from its typed value and
// discounts, the average cost a purchase or a return leaves, the cost-difference log and the
// document totals.
// The averages, the stock moves and the cost differences are applied at the save by the
// database's ARCHIVACOMPRA; these are their reference, tested against it.

#include "back_office/ReglasProducto.h"

#include <QVector>

namespace ReglasCompra {

using ReglasProducto::Tasas;

// The costing of one line: net unit cost (without any tax), unit tax and gross unit cost.
struct Costeo {
    double neto = 0;
    double impuesto = 0;
    double bruto = 0;
};

// The additional rate of a tax class: the class's rate; 0 for exempt and classes outside 0-8;
// the VAT rate for class 0 (where it is not used).
double TasaAdicional(int clase, const Tasas &tasas);

// The value after the line discount and then the document discount (both in percent, they
// compound), turned into net, tax and gross by the product's class. `conImpuestos`: the typed
// value includes the taxes. Exempt and classes outside 0-8 carry no tax, as the stored net
// values count them.
Costeo CostearLinea(double valor, double descuentoLinea, double descuentoDocumento, int clase,
                    bool conImpuestos, const Tasas &tasas);

// Net unit cost without any tax from a gross unit cost (the document's subtotal counts it).
double NetoSinImpuestos(double bruto, int clase, const Tasas &tasas);

// An average cost and whether the averaging formula was applied (only then a cost difference
// is logged).
struct Promedio {
    double valor = 0;
    bool formula = false;
};
// After a purchase of q at g with stock S and old cost c: S <= 0 gives g, else the weighted
// average (c x S + g x q) / (S + q) over the stock as it stands, decimals included.
Promedio PromedioCompra(double c, double S, double g, double q);
// After a return of q at g: S <= 0 gives g; S = q keeps c; else (c x S - g x q) / (S - q),
// except that a negative result (what is left would be worth less than nothing) keeps c.
// The line entry previews with it; the save's procedure (ARCHIVACOMPRA) holds the same rule,
// and a test holds the two equal.
Promedio PromedioDevolucion(double c, double S, double g, double q);
inline Promedio Promediar(bool compra, double c, double S, double g, double q) {
    return compra ? PromedioCompra(c, S, g, q) : PromedioDevolucion(c, S, g, q);
}

// One DIFCOSTOS row: gain and loss from the old net cost c, the new one m, the line's n.
struct Diferencia {
    double ganancia = 0;
    double perdida = 0;
};
Diferencia DifCostos(bool compra, double c, double m, double n, double S, double q);

// A stored line as the totals and the save read it.
struct LineaGuardada {
    double cantidad = 0;
    double bruto = 0; // COSTOBRUTOUNITARIO
    int clase = 0;    // the product's IMPUESTO
};
struct Totales {
    double subtotal = 0; // net of every tax
    double impuesto = 0;
    double bruto = 0;
};
Totales TotalesDocumento(const QVector<LineaGuardada> &lineas, const Tasas &tasas);

// Goods sold by the unit (measure "Unidad"); weighed goods ("Kilo", "Litro") are not.
bool PorUnidad(const QString &medida);

// A product's stock row: the shop, the floor and the warehouse.
struct Existencias {
    double negocio = 0;
    double sala = 0;
    double bodega = 0;
};
// What one line does to the stock: the row after it and the journal's stock before and after.
struct Movimiento {
    Existencias tras;
    double inicial = 0;
    double final = 0;
};
// A purchase of q, a of it to the floor, adds to the row; a return takes it away. `enteros`
// (the quick purchase of goods sold by the unit) counts the shop's stock, and the floor's when
// goods go there, in whole units first (ties to even). Three decimals are kept.
Movimiento MoverStock(bool compra, bool enteros, const Existencias &e, double q, double a);

// Where the goods of a line go ("Traspaso a:").
enum class Destino { Bodega = 0, Sala = 1, BodSala = 2 };
// ASALA of a new line: the quantity for "Sala", the typed part for "Bod/Sala", none (0) for
// "Bodega".
double ASalaNueva(Destino d, double cantidad, double aSala);
// ASALA of a line merged with more of its product: it grows like a new line's, rounded to
// three decimals and never above the merged quantity.
double ASalaFusionada(Destino d, double aSalaGuardado, double cantidadTotal, double cantidad,
                      double aSala);

} // namespace ReglasCompra
