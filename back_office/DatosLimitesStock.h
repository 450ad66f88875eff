#pragma once
// The stock limits of a product, as its stock row keeps them. Works inside the caller's
// transaction.

#include "back_office/DatosProducto.h"
#include "platform/BaseDatos.h"

#include <QString>

#include <optional>

namespace DatosLimitesStock {

// MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA (a limit never set stays empty); nothing when the
// product has no stock row.
std::optional<DatosProducto::Limites> Leer(bd::Transaccion &t, const QString &codigo);

} // namespace DatosLimitesStock
