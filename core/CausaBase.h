#pragma once
// The engine's own words (English, with its codes) never reach the operator: an engine error
// becomes a sentence of the program's, and the engine's text and codes go to the log.

#include "platform/BaseDatos.h"

#include <QString>

namespace CausaBase {

// The cause of an engine error met while connecting to or opening the database `p` names,
// in the program's words; empty when it is none of the causes the program knows.
QString Conocida(const bd::Error &e, const bd::ParametrosConexion &p);
// What the operator reads for `e`: an error the program raised keeps its own words; an engine
// error gives its known cause or else `porDefecto`. An engine error is logged.
QString Texto(const bd::Error &e, const bd::ParametrosConexion &p, const QString &porDefecto);
// The same for a failed connection: "No se pudo conectar con la base de datos ..." by default.
QString DeConexion(const bd::Error &e, const bd::ParametrosConexion &p);
// Writes the engine's text and codes to the log (standard error), for whoever supports the shop.
void Anotar(const bd::Error &e);
// The engine's codes of `e` as a short Spanish note, " (códigos del motor: ...)"; empty for an
// error of the program's own words.
QString NotaCodigos(const bd::Error &e);

} // namespace CausaBase
