/*
 * Deletes one box's rows from a sale window's scratch table.
 */
#include "core/DatosTemporales.h"

#include "platform/BaseDatos.h"

#include <stdexcept>

namespace DatosTemporales {

void Vaciar(bd::Transaccion &t, int venta, const QString &caja) {
    // Any other number throws before any SQL is built.
    if (venta < 1 || venta > 3)
        throw std::out_of_range("ventana de venta fuera de rango");
    t.ejecutar(
        QStringLiteral("delete from %1 where CAJA = ?").arg(QLatin1String(Tablas[venta - 1])),
        {caja});
}

} // namespace DatosTemporales
