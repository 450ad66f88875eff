#pragma once
// The code box of a product screen: the product search of its '+' key (the caller's pending
// flag and result slot), and Enter on a typed code over a product grid.

#include "back_office/DatosProducto.h"
#include "core/BusquedaGral.h"

#include <functional>
#include <optional>

class QLineEdit;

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

// The product a typed code names (basic, extended or barcode) into `p`. False when the
// database failed: the error was shown.
bool LeerProductoTecleado(const QString &texto, std::optional<DatosProducto::Producto> &p);

// Enter in the code box over a product grid: an empty box hands over to the grid; the
// product the code names (basic, extended or barcode) is found and `irA` moves the grid to
// its basic code, then the grid takes the focus. Otherwise the operator is told and the code
// is selected for retyping; a database error is shown.
void CodigoEnGrilla(QLineEdit *caja, QWidget *grilla,
                    const std::function<bool(const QString &)> &irA);
