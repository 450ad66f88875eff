/*
 * Describes the paged margins grid over MAESPRDT and flips a product's ESTADO.
 */
#include "back_office/DatosMargenes.h"

namespace DatosMargenes {

ListaPorClave Grilla(bool conEstado) {
    ListaPorClave l;
    l.columnas = QStringLiteral("CODIDBASICO, DESCRIPCION, COSTO, MARGEN, PRECIOVENTA") +
                 (conEstado ? QStringLiteral(", ESTADO") : QString());
    l.tabla = QStringLiteral("MAESPRDT");
    // Walked backwards from a product by IDX_MAESPRDT_CODIGO_DESC.
    l.clave = QStringLiteral("CODIDBASICO");
    return l;
}

void CambiarEstado(bd::Transaccion &t, const QString &codigo) {
    // The switch is decided in one statement on the stored value: ACTIVO becomes the inactive
    // marker, and any other state, null included, becomes ACTIVO.
    t.ejecutar("update MAESPRDT set ESTADO = case when ESTADO = ? then ? else ? end where "
               "CODIDBASICO = ?",
               {QString::fromLatin1(Activo), QString::fromLatin1(Inactivo),
                QString::fromLatin1(Activo), codigo});
}

} // namespace DatosMargenes
