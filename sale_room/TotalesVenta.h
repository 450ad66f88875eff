#pragma once
// Per-sale figures of the three parallel sales, shared by the sale entry and the operation
// screen. Index 0, 1, 2 hold sales 1, 2, 3.

#include <array>

// What one sale adds up to so far: the lines' TOTAL and SUBTOTAL, its taxable and exempt parts
// and the lines' DESCUENTO.
struct CifrasVenta {
    double total = 0;
    double subtotal = 0;
    double afecto = 0;
    double exento = 0;
    double descuento = 0;
};

// The figures of the three sales: the operation screen owns them and hands them to the sale
// entry, which adds each line to its sale's and splits it into taxable and exempt; the
// operation screen sums them again from the lines and zeroes a sale it resets.
using TotalesVentas = std::array<CifrasVenta, 3>;

// How a showing of the sale entry ended.
struct SalidaIngreso {
    bool continua = true;        // false: the entry was aborted
    bool revisarLineas = true;   // false: straight to payment ('+' on "TOTALIZAR")
    bool musicaEspecial = false; // sale 1 took a line of the jingle products
};
