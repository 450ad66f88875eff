#pragma once
// Creates the shop database from the program's own SQL resources.

#include "platform/BaseDatos.h"

#include <QString>
#include <QStringList>

namespace Esquema {

// Splits a script as isql does: statements end with the current terminator, which
// "SET TERM" changes; comments are dropped. COMMIT statements are kept as statements.
QStringList Sentencias(const QString &script);

// Runs the tables, procedures and seed scripts on an open, empty database.
void Cargar(bd::Conexion &c);
// Runs only the seed script (it changes nothing when run again).
void Sembrar(bd::Conexion &c);

// Schema version of this program: the number of the last upgrade step.
int VersionPrograma();
// The database's schema version mark; 1 for a database of the first release (no mark yet).
int VersionBase(bd::Conexion &c);
// Brings the database up to this program's schema: every upgrade step above the mark runs in
// order, each in its own transaction with the mark; the last one also re-creates the routines
// (procedures and triggers). Then the seed runs. A step that fails leaves the previous mark and
// throws bd::Error. Returns the number of steps run.
int Actualizar(bd::Conexion &c);

// Creates the database file or server database named by `p` and loads it. Throws bd::Error.
void CrearBase(const bd::ParametrosConexion &p);

// True when a database answers at `p`.
bool Existe(const bd::ParametrosConexion &p);

} // namespace Esquema
