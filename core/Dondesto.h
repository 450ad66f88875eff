#pragma once
// The screen code the help map marks: every "&Ayuda" button sets it just before showing the map.

namespace Dondesto {
inline int PantallaActual = 0;
} // namespace Dondesto
