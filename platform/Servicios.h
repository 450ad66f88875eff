#pragma once
// Backups and restores by Firebird's own backup, never a copy of a live file. An embedded
// database goes through the service manager of this process (an outside gbak cannot open a
// file this process holds); a server database through the client gbak over the network,
// with the password in the child's environment, never on its command line. Every failure of
// the engine becomes a bd::Error, and no prompt of the engine ever waits for an answer: a
// backup file that ends early fails instead of asking for the next volume.

#include "platform/BaseDatos.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace bd {

// Rows of each table as the engine's backup wrote them, in the backup's own snapshot.
using Cuentas = std::map<QString, qint64>;

// Writes a backup of the database `p` names to the local file `archivo`; gives the rows it
// wrote of each table. Throws bd::Error.
Cuentas Respaldar(const ParametrosConexion &p, const QString &archivo);
// Restores the local backup `archivo` into the database `destino` names: a new database, or
// over the existing one when `reemplazar`. A `prueba` restore only shows that the backup
// restores and reads: its indexes stay inactive, since building them is most of a restore's
// time. Throws bd::Error.
void Restaurar(const QString &archivo, const ParametrosConexion &destino, bool reemplazar,
               bool prueba = false);

// Tests see every outside program started here with its arguments.
using ObservadorProceso = std::function<void(const QString &programa, const QStringList &args)>;
void fijarObservadorProcesos(ObservadorProceso o);

} // namespace bd
