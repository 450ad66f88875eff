#pragma once
// State of the three parallel sales that the sale-entry screen owns and the operation screen
// reads and resets, under the names the operation screen uses. Index 0..2 is sale 1..3.

#include "sale_room/TotalesVenta.h"

namespace EstadoVenta {

using Ingprdvt::AfectoVenta;
using Ingprdvt::DescuentoVenta;
using Ingprdvt::ExentoVenta;
using Ingprdvt::SubtotalVenta;

// Set by the sale-entry screen when sale 1 takes a line of the jingle products.
using Ingprdvt::MusicaEspecial;

// Sale 1..3 to its array slot; anything else is sale 1.
inline int Indice(int venta) { return venta >= 1 && venta <= 3 ? venta - 1 : 0; }

} // namespace EstadoVenta
