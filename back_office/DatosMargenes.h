#pragma once
// The products as the margins grid keeps them: code, description, gross cost, margin, sale
// price and state, and the switch of a product between active and inactive. The switch works
// inside the caller's transaction.

#include "core/ModeloTabla.h"
#include "platform/BaseDatos.h"

#include <QString>

namespace DatosMargenes {

inline const char *const Activo = "ACTIVO";
inline const char *const Inactivo = "------";

// The grid's products in code order, read a page at a time, with these columns; without the
// state for the prices grid, which does not show it.
ListaPorClave Grilla(bool conEstado);
enum Columna { Codigo, Descripcion, Costo, Margen, Precio, Estado };

// Switches the product: decided on the stored state, so two tills switching at once stay
// consistent. A product that is not there changes nothing.
void CambiarEstado(bd::Transaccion &t, const QString &codigo);

} // namespace DatosMargenes
