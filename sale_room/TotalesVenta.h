#pragma once
// Per-sale totals of the three parallel sales, shared by the sale entry and the operation
// screen. Index 0, 1, 2 hold sales 1, 2, 3.

namespace Ingprdvt {
inline double TotalVenta[3] = {0, 0, 0};
inline double SubtotalVenta[3] = {0, 0, 0};
inline double AfectoVenta[3] = {0, 0, 0};
inline double ExentoVenta[3] = {0, 0, 0};
inline double DescuentoVenta[3] = {0, 0, 0};
// Unit flags read by the operation screen after the entry closes.
inline bool ContinuaVenta = true; // False: the entry was aborted
inline bool RevisarLineas = true; // False: straight to payment ('+' on "TOTALIZAR")
inline bool MusicaEspecial = false;
} // namespace Ingprdvt
