#pragma once
// One scratch line of a sale (TMPVENTA, TMPVENT2, TMPVENT3) with what its product says about
// it: the one shape the sale entry, the operation screen, the save, the fiscal receipt, the
// printed receipts and the cancelled-sales log share.

#include <QString>

#include <vector>

struct LineaVenta {
    QString codigo;
    QString descripcion; // of the scratch row
    double precio = 0;
    double cantidad = 0;
    double subtotal = 0;
    double descuento = 0;
    double total = 0;
    bool encontrado = true; // the product exists in MAESPRDT
    int impuesto = 0;
    QString medida = QStringLiteral("Unidad");
    QString descripcionProducto{}; // MAESPRDT.DESCRIPCION
    bool exento() const { return encontrado && impuesto == 2; }
};

using LineasDeVenta = std::vector<LineaVenta>;
