/*
 * Checks an operator's typed fields in a fixed order and reports the first one that is missing,
 * with the field to focus.
 */
#include "core/ReglasOperadores.h"

namespace ReglasOperadores {

std::optional<Falla> Revisar(const Ficha &f) {
    auto falla = [](Campo c, const char *m) { return Falla{c, QString::fromUtf8(m)}; };
    if (f.nombre.trimmed().isEmpty())
        return falla(Campo::Nombre, "Debe ingresar el Nombre del Cliente.");
    if (f.rut.isEmpty() || !f.rutValido)
        return falla(f.nuevo && !f.rutValido ? Campo::IngresoRut : Campo::Nombre,
                     "Debe Ingresar el Rut del Cliente.");
    if (f.fono.trimmed().isEmpty())
        return falla(Campo::Fono, "Debe ingresar el teléfono del cliente.");
    // Any operator needs a confirmed password; a new one also needs a new password held.
    if (!f.claveConfirmada || (f.nuevo && !f.claveNueva))
        return falla(Campo::Clave, "Debe ingresar la Clave de Acceso.");
    if (f.direccion.trimmed().isEmpty())
        return falla(Campo::Direccion, "Debe ingresar la dirección del cliente.");
    return std::nullopt;
}

} // namespace ReglasOperadores
