#pragma once
// The program's entry: start-up steps in order, then the message loop.

#include <QStringList>

#include <functional>

class QApplication;

namespace Arranque {

// Runs the program; returns its exit status. `crearPantallas` creates the long-lived screens
// of the other folders once the start form exists (they find the settings loaded).
int Ejecutar(QApplication &app, const QStringList &argumentos,
             const std::function<void()> &crearPantallas = {});

// `--crear-base`: creates the data root and the database Config.Ini names; 0 on success, also
// when the database already exists (it is left untouched).
int CrearBase();

// One running copy per computer: a lock file in the data root. False when another copy holds it.
bool TomarUnaCopia();

// Steps 6 and 7: this computer's cash box, registered when the database does not know it.
// Throws bd::Error.
void VincularCaja();
// Step 8: the receipt-counter rows the sale path needs. Throws bd::Error.
void AsegurarCorrelativos();

// Step 3: branding pictures copied from their .Dat files.
void CopiarImagenes(const QStringList &nombres);

} // namespace Arranque
