#pragma once
// The program's entry: start-up steps in order, then the message loop.

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

namespace Arranque {

// Runs the program; returns its exit status. `crearPantallas` creates the long-lived screens
// of the other folders once the start form exists (they find the settings loaded).
int Ejecutar(QApplication &app, const QStringList &argumentos,
             const std::function<void()> &crearPantallas = {});

// `--crear-base`: creates the data root and the database Config.Ini names, or brings an
// existing one up to this program's schema; 0 on success. With `--servidor`, `--camino` and
// `--usuario` it takes the database from them instead, asks the user's password on the
// terminal, and writes them to Config.Ini once the database is there.
int CrearBase(const QStringList &argumentos = {});
// `--conexion` with `--servidor`, `--camino` and `--usuario`: asks the password on the
// terminal, tests the connection and, when it works, writes Config.Ini [ConexionDB] with the
// password in its stored form. 0 on success.
int EscribirConexion(const QStringList &argumentos);
// The command-line steps that need no display (`--crear-base`, `--conexion`).
bool EsDeTerminal(const QStringList &argumentos);
int DeTerminal(const QStringList &argumentos);

// One running copy per computer: a lock file in the data root, held until the process ends.
enum class Copia { Tomada, OtraCorre, SinArchivo };
Copia TomarUnaCopia(QString *error = nullptr);

// What is wrong with an embedded database file, in words for the operator; empty when it
// looks like a database (or is missing).
QString ProblemaArchivoBase(const QString &archivo);
// Empty when the disk of `carpeta` has the room the embedded engine needs.
QString ProblemaEspacio(const QString &carpeta);
// Tests stand in for a full disk; returns the previous minimum.
qint64 fijarEspacioMinimo(qint64 bytes);

// Longest computer name the cash boxes store (CAJAS.NOMBREPC).
inline constexpr int LargoNombrePC = 64;

// Steps 6 and 7: this computer's cash box, registered when the database does not know it. On a
// server the box is marked as this attachment's; a box another computer's attachment already
// holds (two computers with one name) refuses the start. Throws bd::Error.
void VincularCaja();
// Step 8: the receipt-counter rows the sale path needs. Throws bd::Error.
void AsegurarCorrelativos();

// Step 3: branding pictures copied from their .Dat files.
void CopiarImagenes(const QStringList &nombres);

} // namespace Arranque
