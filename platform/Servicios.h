#pragma once
// Backups and restores by Firebird's own backup, never a copy of a live file. An embedded
// database goes through the service manager of this process (an outside gbak cannot open a
// file this process holds); a server database through the client gbak over the network,
// with the password in the child's environment, never on its command line.

#include "platform/BaseDatos.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace bd {

// Writes a backup of the database `p` names to the local file `archivo`. Throws bd::Error.
void Respaldar(const ParametrosConexion &p, const QString &archivo);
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
