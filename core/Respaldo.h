#pragma once
// The three backup generations of the shop database under Rutas::Respaldos(), newest first:
// database_vigente, database_ultima, database_penultima, each with its backup file and its
// stamp FechaDatabase.txt. A new backup is made in a staging folder, its size, SHA-256 and the
// rows of each table as the engine wrote them are kept beside it (tendaro.fbk.cuentas), and a
// test restore must hold exactly those rows; only then do the generations move along, by
// renames. The list also names the shop (its identity, its name) and the backup's stamp.
// Backup files are for the shop's user alone (0600, folders 0700).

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
// Beside a kept database that no backup holds: a later restore moves it aside instead of
// dropping it (to the first free BaseAnterior().1, .2, ...).
QString MarcaSinRespaldo(const QString &anterior);

// A verified backup of `p`, stamped `sello`, becomes the newest generation; the oldest drops.
// It starts only when the disk has room for the backup and its test restore. On failure every
// generation stays as it was, nothing half-made is left, `error` says why and `discoLleno`
// whether the disk was (or became) full.
bool Hacer(const bd::ParametrosConexion &p, const QString &sello, QString *error = nullptr,
           bool *discoLleno = nullptr);

// A verified, stamped backup of `p` replaces the folder `carpeta` (a removable drive's
// Database folder); the old folder stays when anything fails.
bool CopiarA(const bd::ParametrosConexion &p, const QString &carpeta, const QString &sello,
             QString *error = nullptr);

// Asks the operator a Yes/No question whose safe answer is No; an empty one answers No.
using Confirmar = std::function<bool(const QString &pregunta)>;

// Says that a restore was refused and why; the live database was not touched.
QString NoRecuperado(const QString &porque);

// The live database replaced by the backup `archivo`: the backup is restored and verified
// first (into a file beside the live one, or a test file for a server), then a verified
// backup of the live database rotates in as the newest generation, the data module's
// connection closes and the restored database takes the live one's place; the replaced
// embedded file stays as BaseAnterior(). A backup of another shop, of no known shop (an older
// version's list) or holding fewer operations than the live database goes on only when
// `confirmar` agrees, told both. When the live embedded database cannot be backed up
// (damaged), `confirmar` decides whether the restore goes on without that backup; the replaced
// file is then the only copy of it and no later restore drops it. A server database is refused
// while another till is attached, or when it cannot be backed up. Throws bd::Error
// (MensajeDanado when the backup fails its check); a throw before the connection closed leaves
// the live database as it was.
void Recuperar(TMainDataModule &dm, const QString &archivo, const QString &sello,
               const Confirmar &confirmar = {});
// The live embedded database replaced by a new empty one built from the schema, after the
// same verified backup (or `confirmar`, as for a restore). Throws bd::Error.
void InstalarNueva(TMainDataModule &dm, const QString &sello, const Confirmar &confirmar = {});
// Another till holds the server database open.
bool OtrasCajasConectadas(TMainDataModule &dm);

// Tests make one step fail.
enum class Paso { Ninguno, Respaldo, Verificacion };
void fijarFalla(Paso p);
// Tests damage a new backup file after it is written and before it is checked.
void fijarDano(std::function<void(const QString &archivo)> d);

} // namespace Respaldo
