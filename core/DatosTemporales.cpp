#include "core/DatosTemporales.h"

#include "platform/BaseDatos.h"

namespace DatosTemporales {

void Vaciar(bd::Transaccion &t, const QString &tabla, const QString &caja) {
    t.ejecutar(QStringLiteral("delete from %1 where CAJA = ?").arg(tabla), {caja});
}

} // namespace DatosTemporales
