#pragma once
// The separate updater program: a new copy is installed only when its Ed25519 signature
// verifies against the installation's public key; the program stops only the copy it started.

#include <QByteArray>
#include <QString>

class QProcess;

namespace Actualizador {

// True when `firma` (64 bytes) signs `datos` under `clavePublica` (32 bytes).
bool FirmaValida(const QByteArray &datos, const QByteArray &firma, const QByteArray &clavePublica);

// The public key set in the installation (hex in <root>/utilitarios/actualizador.pub); empty
// when none is set, in which case no new copy is ever installed.
QByteArray ClavePublica();

// Installs the new copy from the promotions folder when there is one and it verifies:
// copied beside the running copy, the copy verified, then renamed over it. Returns true when
// a new copy was installed.
bool InstalarNuevaCopia();

// Starts the updater without a shell; failures are ignored.
void Iniciar();
// Stops the updater this program started, if it still runs.
void Detener();

} // namespace Actualizador
