#pragma once
// The three parallel sales as the operation screen indexes them. Index 0..2 is sale 1..3.

#include "sale_room/TotalesVenta.h"

namespace EstadoVenta {

// Sale 1..3 to its array slot; anything else is sale 1.
inline int Indice(int venta) { return venta >= 1 && venta <= 3 ? venta - 1 : 0; }

} // namespace EstadoVenta
