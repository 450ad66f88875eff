#pragma once
// The three backup generations of the shop database under Rutas::Respaldos(), newest first:
// database_vigente, database_ultima, database_penultima, each with its backup file and its
// stamp FechaDatabase.txt. A new backup is made in a staging folder and verified by a test
// restore; only then do the generations move along, by renames.

#include "platform/BaseDatos.h"

class TMainDataModule;

#include <QDateTime>
#include <QString>

#include <optional>

namespace Respaldo {

enum class Generacion { Vigente, Ultima, Penultima };

QString Carpeta(Generacion g);
// The backup file inside a generation (or staging) folder.
QString ArchivoRespaldo(const QString &carpeta);
QString ArchivoSello(const QString &carpeta);

// "dd/mm/yyyy hh:mm".
QString Sello(const QDateTime &momento);
// Writes `carpeta`/FechaDatabase.txt with the one line `sello`; false when it cannot.
bool EscribirSello(const QString &carpeta, const QString &sello);
// The first line of a generation's stamp; nothing when the generation has none.
std::optional<QString> LeerSello(Generacion g);

inline const char *const MensajeFalla =
    "No se pudo hacer el respaldo. Se conservan los respaldos anteriores.";

// Restores the backup `archivo` into a temporary file with the embedded engine and reads it.
// Throws bd::Error when it does not restore or does not read as a shop database.
void Verificar(const QString &archivo);

// A verified backup of `p`, stamped `sello`, becomes the newest generation; the oldest drops.
// On failure every generation stays as it was and `error` says why.
bool Hacer(const bd::ParametrosConexion &p, const QString &sello, QString *error = nullptr);

// A verified, stamped backup of `p` replaces the folder `carpeta` (a removable drive's
// Database folder); the old folder stays when anything fails.
bool CopiarA(const bd::ParametrosConexion &p, const QString &carpeta, const QString &sello,
             QString *error = nullptr);

// The live database replaced by the backup `archivo`: the backup is restored and read first
// (into a file beside the live one, or a test file for a server), then a verified backup of
// the live database rotates in as the newest generation, the data module's connection
// closes and the restored database takes the live one's place. A server database is refused
// while another till is attached. Throws bd::Error; a throw before the connection closed
// leaves the live database as it was.
void Recuperar(TMainDataModule &dm, const QString &archivo, const QString &sello);
// The live embedded database replaced by a new empty one built from the schema, after the
// same verified backup. Throws bd::Error.
void InstalarNueva(TMainDataModule &dm, const QString &sello);
// Another till holds the server database open.
bool OtrasCajasConectadas(TMainDataModule &dm);

// Tests make one step fail.
enum class Paso { Ninguno, Respaldo, Verificacion };
void fijarFalla(Paso p);

} // namespace Respaldo
