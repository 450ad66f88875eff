#include "back_office/DatosMargenes.h"

namespace DatosMargenes {

void CambiarEstado(bd::Transaccion &t, const QString &codigo) {
    t.ejecutar("update MAESPRDT set ESTADO = case when ESTADO = ? then ? else ? end where "
               "CODIDBASICO = ?",
               {QString::fromLatin1(Activo), QString::fromLatin1(Inactivo),
                QString::fromLatin1(Activo), codigo});
}

} // namespace DatosMargenes
