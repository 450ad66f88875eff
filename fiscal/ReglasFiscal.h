#pragma once
// The receipt line the fiscal printer takes, built without widgets or the printer.

#include <QString>

// One fiscal receipt line.
struct TProducto {
    QString Descripcion;
    int Cantidad = 0;  // whole units of the quantity
    int Milesimas = 0; // thousandths of the quantity, 0-999
    int Precio = 0;    // unit price in pesos
};

namespace FiscalPrinter {

// The receipt line of a quantity in whole units plus thousandths 0-999, rounded to three
// decimals: 2.5 is 2 and 500, -2.5 is -3 and 500.
TProducto LineaFiscal(const QString &descripcion, double cantidad, double precio);

} // namespace FiscalPrinter
