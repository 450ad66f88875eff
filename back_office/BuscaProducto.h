#pragma once
// The product search of the '+' key in a code box: the caller's pending flag and result slot.

#include "core/BusquedaGral.h"

// True when a product was chosen: its basic code is then in `codigo`.
inline bool BuscaProducto(TBusquedaGral &busqueda, const QString &titulo, bool &pendiente,
                          QString &codigo) {
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Productos;
    s.titulo = titulo;
    s.pendiente = &pendiente;
    s.codigo = &codigo;
    pendiente = true;
    busqueda.Buscar(s);
    return !pendiente;
}
