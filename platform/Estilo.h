#pragma once
// The program's widget style: the one Qt chose, with each text field's frame drawn once per
// size and state and then copied. Fusion strokes the frame's rounded, antialiased outline on
// every paint, the largest part of painting a screen of fields such as the sale entry.

namespace Estilo {

// Sets it as the application's style; once, after the QApplication is made.
void Instalar();

} // namespace Estilo
