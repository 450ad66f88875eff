#pragma once
// Opens modal screens. Tests install a script that runs inside the screen's own event loop,
// drives it with real key events and closes it, so nested screens never hang a test.

#include <functional>

class QDialog;

namespace Pantallas {

using Guion = std::function<void(QDialog *)>;

// Shows the dialog modally; returns its result code.
int MostrarModal(QDialog *d);

// Scripts to run, in order, on the next screens shown. A screen left open by its script is
// rejected so the test ends.
void encolarGuion(Guion g);
void limpiarGuiones();
int guionesPendientes();

// Tests stop scripting once `parada` says they failed: every later screen is closed with its
// script unrun, so a test whose script broke off ends instead of typing into the wrong screen.
void fijarParada(std::function<bool()> parada);

} // namespace Pantallas
