#pragma once
// The measure a product is sold by (`MEDIDA`), shared by the till and the back office.

#include <QString>

namespace Medida {

// Sold by weight or volume ("Kilo" or "Litro"); any other measure is sold by the unit.
inline bool EsPesable(const QString &medida) {
    const QString m = medida.trimmed();
    return m == QLatin1String("Kilo") || m == QLatin1String("Litro");
}

} // namespace Medida
