#pragma once
// State of the three parallel sales that the sale-entry screen owns and the operation screen
// reads and resets. Index 0..2 is sale 1..3.

namespace EstadoVenta {

inline double TotalVenta[3] = {0, 0, 0};
inline double SubtotalVenta[3] = {0, 0, 0};
inline double AfectoVenta[3] = {0, 0, 0};
inline double ExentoVenta[3] = {0, 0, 0};
inline double DescuentoVenta[3] = {0, 0, 0};

// Set true before the sale-entry screen is shown; false when the cashier abandons the entry.
inline bool ContinuaVenta = false;
// Set true before the sale-entry screen is shown; false when it ends with '+' on TOTALIZAR.
inline bool RevisarLineas = false;
// Set by the sale-entry screen when sale 1 takes a line of the jingle products.
inline bool MusicaEspecial = false;

// Sale 1..3 to its array slot; anything else is sale 1.
inline int Indice(int venta) { return venta >= 1 && venta <= 3 ? venta - 1 : 0; }

} // namespace EstadoVenta
