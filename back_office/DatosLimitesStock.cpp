/*
 * Reads a product's four stock limits from its MAESTOCK row.
 */
#include "back_office/DatosLimitesStock.h"

namespace DatosLimitesStock {

std::optional<DatosProducto::Limites> Leer(bd::Transaccion &t, const QString &codigo) {
    auto f = t.primera("select MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA from MAESTOCK where "
                       "CODIDBASICO = ?",
                       {codigo});
    if (!f)
        return std::nullopt;
    DatosProducto::Limites l;
    // The slots follow the select's order; a null column leaves its slot empty.
    for (int i = 0; i < 4; ++i)
        if (!(*f)[i].isNull())
            l[i] = (*f)[i].toDouble();
    return l;
}

} // namespace DatosLimitesStock
