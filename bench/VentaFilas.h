#pragma once
// What the till's benchmarks share: the till's settings, and the rows a cash sale writes by the
// fewest statements a till can use (each scan's lookup and line, committed as the till commits
// each line; then REGISTRAVENTA with what the till sends for a cash sale, no cash part booked
// apart, so the sale books the cash itself in the box's balance and journal; then the temporary
// lines emptied, in one commit).

#include "core/Ajustes.h"
#include "core/Sesion.h"
#include "platform/BaseDatos.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace bench {

// Cash box 1 with a text printer, no fiscal receipt, no checks that need a person.
inline void AjustesDeCaja() {
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    Ajustes::Actual().caja.NumeroCaja = 1;
    Ajustes::Actual().caja.ImpresoraCorrelativo = "IMPRESORA1";
    Ajustes::Actual().tienda.MinimoBoleta = 500;
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Texto;
    Ajustes::Actual().tienda.ModoBoletaFiscal = false;
    Ajustes::Actual().tienda.ValidarSaldo = false;
    Ajustes::Actual().tienda.MediosDePago = false;
    Ajustes::Actual().tienda.TipoDeVenta = false;
    Ajustes::Actual().tienda.RedondeoTotal = false;
    Ajustes::Actual().equipo.TerminalNotaVenta = false;
    Ajustes::Actual().equipo.CajaNotaVenta = false;
    Ajustes::Actual().tienda.PuntosActivos = false;
    Ajustes::Actual().equipo.VentasPorValor = false;
    Sesion::Actual().UsuarioActual = "ana";
    Sesion::Actual().PrivilegioActual = 0;
}

// One scan: the product by its barcode and its scratch line, committed. Returns the product's
// code, description and price.
inline bd::Fila LineaPorFilas(bd::Transaccion &tr, const QString &barra) {
    auto f = tr.primera("select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT "
                        "where CODBARRA = ?",
                        {barra});
    if (!f)
        throw std::runtime_error("no product " + barra.toStdString());
    tr.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, ?, ?, 1, ?, 0, ?, 'CAJA1')",
                {(*f)[0], (*f)[1], (*f)[2], (*f)[2], (*f)[2]});
    tr.commit();
    return *f;
}

// The cash sale of the scratch lines, saved and the scratch lines emptied, in one commit.
inline void CobroPorFilas(bd::Transaccion &tr, double total) {
    tr.procedimiento("REGISTRAVENTA", {{"TEMPORAL", 1},
                                       {"TIPOVENTA", 0},
                                       {"SUBTOTALVENTA", total},
                                       {"DESCUENTOVENTA", 0.0},
                                       {"TOTALVENTA", total},
                                       {"VENDEDOR", "1"},
                                       {"USUARIO", "ana"},
                                       {"TIPOCREDITO", 2},
                                       {"IDAUX", ""},
                                       {"CAUSAAUX", ""},
                                       {"OPERCONBOL", 1},
                                       {"TIPOCREDITOAUX", 0},
                                       {"TOTALCONBOL", 0.0},
                                       {"CAJA", 1},
                                       {"CODEVENTO", 0},
                                       {"CODVENDEDOR", 1},
                                       {"AFECTO", total},
                                       {"DOCUMENTO", ""},
                                       {"FORMAPAGO", "EFECTIVO"},
                                       {"BOLETAFISCAL", 0.0},
                                       {"PARTECREDITO", 0.0},
                                       {"TIPOVENTA2", "BOLETA"}});
    tr.ejecutar("delete from TMPVENTA where CAJA = 'CAJA1'");
    tr.commit();
}

// A cash sale of `lineas` scans.
inline void VentaPorFilas(bd::Transaccion &tr, int lineas,
                          const std::function<QString()> &siguienteBarra) {
    double total = 0;
    for (int i = 0; i < lineas; ++i)
        total += LineaPorFilas(tr, siguienteBarra())[2].toDouble();
    CobroPorFilas(tr, total);
}

} // namespace bench
