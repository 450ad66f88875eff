#pragma once
// The three backup generations of the shop database under Rutas::Respaldos(), newest first:
// database_vigente, database_ultima, database_penultima, each with its backup file and its
// stamp FechaDatabase.txt. A new backup is made in a staging folder, its size, SHA-256 and the
// rows of each table as the engine wrote them are kept beside it (tendaro.fbk.cuentas), and a
// test restore must hold exactly those rows; only then do the generations move along, by
// renames. Backup files are for the shop's user alone (0600, folders 0700).

#include "platform/BaseDatos.h"
#include "platform/Servicios.h"

class TMainDataModule;

#include <QDateTime>
#include <QString>

#include <functional>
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
inline const char *const MensajeDanado =
    "El respaldo está incompleto o dañado: no se recuperó. La base de datos actual no se "
    "modificó.";

// Checks the backup `archivo` against the size, SHA-256 and rows kept beside it, restores it
// into a temporary file with the embedded engine and counts every table. Throws bd::Error
// when anything differs, it does not restore, or it is not a shop database.
void Verificar(const QString &archivo);

// Writes the list kept beside the backup `archivo`: its size, SHA-256 and `filas`.
bool EscribirContenido(const QString &archivo, const bd::Cuentas &filas);

// Where a restore keeps the live database it replaced.
QString BaseAnterior(const QString &vivo);

// A verified backup of `p`, stamped `sello`, becomes the newest generation; the oldest drops.
// On failure every generation stays as it was and `error` says why.
bool Hacer(const bd::ParametrosConexion &p, const QString &sello, QString *error = nullptr);

// A verified, stamped backup of `p` replaces the folder `carpeta` (a removable drive's
// Database folder); the old folder stays when anything fails.
bool CopiarA(const bd::ParametrosConexion &p, const QString &carpeta, const QString &sello,
             QString *error = nullptr);

// The live database replaced by the backup `archivo`: the backup is restored and verified
// first (into a file beside the live one, or a test file for a server), then a verified
// backup of the live database rotates in as the newest generation, the data module's
// connection closes and the restored database takes the live one's place; the replaced
// embedded file stays as BaseAnterior(). A server database is refused while another till is
// attached. Throws bd::Error (MensajeDanado when the backup fails its check); a throw before
// the connection closed leaves the live database as it was.
void Recuperar(TMainDataModule &dm, const QString &archivo, const QString &sello);
// The live embedded database replaced by a new empty one built from the schema, after the
// same verified backup. Throws bd::Error.
void InstalarNueva(TMainDataModule &dm, const QString &sello);
// Another till holds the server database open.
bool OtrasCajasConectadas(TMainDataModule &dm);

// Tests make one step fail.
enum class Paso { Ninguno, Respaldo, Verificacion };
void fijarFalla(Paso p);
// Tests damage a new backup file after it is written and before it is checked.
void fijarDano(std::function<void(const QString &archivo)> d);

} // namespace Respaldo
