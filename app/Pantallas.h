#pragma once
// The program's wiring: the real screens behind the entries that menus and screens of other
// folders call, and the long-lived screens of the other folders. The program's main and the
// tests that drive the whole program both run it through Ejecutar.

#include <QStringList>

class QApplication;

namespace Programa {
// Installs every screen hook.
void InstalarPantallas();
// Runs the program: the hooks, the start-up with the long-lived screens of the other folders
// (the operation screen is made when the sale room first opens it), the message loop.
// Returns the exit status.
int Ejecutar(QApplication &app, const QStringList &argumentos);
} // namespace Programa
