#pragma once
// What a database's schema holds, read from its system tables, one line per fact, so two
// databases can be compared: tables and their kind, columns with type, nullability and
// default, indexes with their columns and uniqueness, constraints, generators, triggers,
// exceptions, procedures with their parameters and their source, functions and packages.
// Names the engine makes up (RDB$...) are left out: they differ between two builds.

#include "platform/BaseDatos.h"

#include <QStringList>

QStringList DescribirEsquema(bd::Conexion &c);

// A database built the way the first release built one (no version mark), from the files
// kept in tests/core/esquema_inicial.
void CargarEsquemaInicial(bd::Conexion &c);
