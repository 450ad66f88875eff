#pragma once
// Per-sale totals of the three parallel sales, shared by the sale entry and the operation
// screen. Index 0, 1, 2 hold sales 1, 2, 3.

#include <array>

// The running totals of the three sales: the operation screen owns them and hands them to the
// sale entry, which adds each line to its sale's; the operation screen sums them again from
// the lines and zeroes a sale it resets.
using TotalesVentas = std::array<double, 3>;

// How a showing of the sale entry ended.
struct SalidaIngreso {
    bool continua = true;      // false: the entry was aborted
    bool revisarLineas = true; // false: straight to payment ('+' on "TOTALIZAR")
};

namespace Ingprdvt {
inline double SubtotalVenta[3] = {0, 0, 0};
inline double AfectoVenta[3] = {0, 0, 0};
inline double ExentoVenta[3] = {0, 0, 0};
inline double DescuentoVenta[3] = {0, 0, 0};
// Set by the entry, read by the operation screen after the entry closes.
inline bool MusicaEspecial = false;
} // namespace Ingprdvt
