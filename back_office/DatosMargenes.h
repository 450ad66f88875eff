#pragma once
// The products as the margins grid keeps them: code, description, gross cost, margin, sale
// price and state, and the switch of a product between active and inactive. The switch works
// inside the caller's transaction.

#include "platform/BaseDatos.h"

#include <QString>

namespace DatosMargenes {

inline const char *const Activo = "ACTIVO";
inline const char *const Inactivo = "------";

// The grid's query and its columns, in code order.
inline const char *const SqlGrilla = "select CODIDBASICO, DESCRIPCION, COSTO, MARGEN, PRECIOVENTA, "
                                     "ESTADO from MAESPRDT order by CODIDBASICO";
enum Columna { Codigo, Descripcion, Costo, Margen, Precio, Estado };
// The same without the state, which the prices grid does not show.
inline const char *const SqlPrecios = "select CODIDBASICO, DESCRIPCION, COSTO, MARGEN, PRECIOVENTA "
                                      "from MAESPRDT order by CODIDBASICO";

// Switches the product: decided on the stored state, so two tills switching at once stay
// consistent. A product that is not there changes nothing.
void CambiarEstado(bd::Transaccion &t, const QString &codigo);

} // namespace DatosMargenes
