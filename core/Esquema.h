#pragma once
// The shop database's schema: built from the program's own SQL resources, and brought up to
// this program's version on an existing database.
//
// VERSIONESQUEMA holds two rows: ID 1 is the schema version mark, ID 2 the version whose
// build or upgrade finished with its seed. A database without row 2 was never completed (its
// first build was interrupted) and is never used as a shop database.

#include "platform/BaseDatos.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Esquema {

// Splits a script as isql does: statements end with the current terminator, which
// "SET TERM" changes; comments are dropped. COMMIT statements are kept as statements.
QStringList Sentencias(const QString &script);
// Runs a script statement by statement, committing after each DDL statement and at each
// COMMIT (new objects must be committed before rows use them).
void CorrerScript(bd::Conexion &c, const QString &script);

// One upgrade step: its number and its DDL (null: read from the program's resources when the
// step runs).
struct Paso {
    int numero;
    QString nombre;
    QString sql;
};
// The program's upgrade steps ("pasos/NNN_name.sql"), in the order of their numbers.
QVector<Paso> Pasos();

// The database was never completed: its first build was interrupted.
class BaseIncompleta : public bd::Error {
public:
    explicit BaseIncompleta(const QString &mensaje) : bd::Error(mensaje) {}
};
// The database's mark is newer than this program: an older till must not write into it.
class BaseMasNueva : public bd::Error {
public:
    BaseMasNueva(int base, int programa);
    int base, programa;
};

// Schema version of this program: the number of the last upgrade step.
int VersionPrograma();
// The database's schema version mark; 1 for a database of the first release (no mark yet).
int VersionBase(bd::Conexion &c);

// Brings the database up to this program's schema: every upgrade step above the mark runs in
// order, each in its own transaction with the mark; the last one also re-creates the routines
// (procedures and triggers). Then the seed runs, and the completion row follows the mark.
// Tills that start at once take turns on the mark's row lock; the one that waited finds the
// mark moved. A step that fails leaves the previous mark and throws bd::Error; an incomplete
// database throws BaseIncompleta, a newer one BaseMasNueva, before anything changes.
// Returns the number of steps run.
int Actualizar(bd::Conexion &c);
// The same with a given list of steps (tests add a step of their own).
int Actualizar(bd::Conexion &c, const QVector<Paso> &pasos);

// Builds a new database on an open, empty one: the mark first (so an interrupted build is
// known as such), the tables, every step, the routines, the seed, then the completion row.
void Cargar(bd::Conexion &c);
// Runs only the seed script (it changes nothing when run again).
void Sembrar(bd::Conexion &c);

// Creates the database named by `p` and loads it. An embedded file is built under a temporary
// name beside it and renamed into place only when complete. Throws bd::Error.
void CrearBase(const bd::ParametrosConexion &p);
// The temporary name an embedded database is built under.
QString NombreTemporal(const QString &archivo);

// True when a database answers at `p` (for an embedded file: when the file is there).
bool Existe(const bd::ParametrosConexion &p);

} // namespace Esquema
