#pragma once
// The one row of IMPBOLETA: where each field of the pre-printed receipt form goes.

#include <QHash>
#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosImpBoleta {

// The fields by the screen's edit names, as texts.
using Valores = QHash<QString, QString>;

// The row as texts by edit name; empty when the row is missing.
Valores Cargar(bd::Transaccion &t);
// Writes every field into the row (inserted when missing), inside the caller's transaction.
// The positions must be valid (whole numbers above 0).
void Grabar(bd::Transaccion &t, const Valores &v);

} // namespace DatosImpBoleta
