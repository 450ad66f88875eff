/*
 * Applies the tax and family screen's changes to the VARIOS rows through core/Varios, and keeps
 * the products' FAMILIA column in step. Deleting a family checks for products first; renaming
 * updates both tables in the caller's transaction.
 */
#include "back_office/DatosVarios.h"

namespace DatosVarios {

// Each optional is written only when set, and every item-rate pair in tasas is written as given.
void Grabar(bd::Transaccion &t, const Cambios &c) {
    using enum TipoVarios;
    if (c.minimo)
        Varios::FijarValor(t, MinimoBoleta, *c.minimo);
    if (c.nombre)
        Varios::FijarTexto(t, NombreNegocio, *c.nombre);
    if (c.direccion)
        Varios::FijarTexto(t, DireccionNegocio, *c.direccion);
    for (const auto &[item, valor] : c.tasas)
        Varios::FijarValor(t, Tasa, item, valor);
}

bool FamiliaConProductos(bd::Transaccion &t, const QString &nombre) {
    return t.primera("select first 1 1 from MAESPRDT where FAMILIA = ?", {nombre}).has_value();
}

ResultadoBorrar BorrarFamilia(bd::Transaccion &t, const QString &nombre) {
    if (FamiliaConProductos(t, nombre))
        return ResultadoBorrar::ConProductos;
    // SinFila when no family row with that name was deleted.
    return Varios::EliminarFamilia(t, nombre) > 0 ? ResultadoBorrar::Borrada
                                                  : ResultadoBorrar::SinFila;
}

void RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo) {
    Varios::RenombrarFamilia(t, anterior, nuevo);
    t.ejecutar("update MAESPRDT set FAMILIA = ? where FAMILIA = ?", {nuevo, anterior});
}

} // namespace DatosVarios
