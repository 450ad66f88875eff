#pragma once
// The rows a 10-line cash sale writes, by the fewest statements a till can use: each scan's
// lookup and line (committed as the till commits each line), then REGISTRAVENTA with what the
// till sends for a cash sale (no cash part booked apart: the sale books the cash itself in the
// box's balance and journal), then the temporary lines emptied. The floors of the till's
// benchmarks share it.

#include "platform/BaseDatos.h"

#include <QString>

#include <functional>

namespace bench {

inline void VentaPorFilas(bd::Transaccion &tr, int lineas,
                          const std::function<QString()> &siguienteBarra) {
    for (int i = 0; i < lineas; ++i) {
        auto f = tr.primera("select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT "
                            "where CODBARRA = ?",
                            {siguienteBarra()});
        tr.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                    "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, ?, ?, 1, ?, 0, ?, 'CAJA1')",
                    {(*f)[0], (*f)[1], (*f)[2], (*f)[2], (*f)[2]});
        tr.commit();
    }
    tr.procedimiento("REGISTRAVENTA", {{"TEMPORAL", 1},
                                       {"TIPOVENTA", 0},
                                       {"SUBTOTALVENTA", 9900.0},
                                       {"DESCUENTOVENTA", 0.0},
                                       {"TOTALVENTA", 9900.0},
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
                                       {"AFECTO", 9900.0},
                                       {"DOCUMENTO", ""},
                                       {"FORMAPAGO", "EFECTIVO"},
                                       {"BOLETAFISCAL", 0.0},
                                       {"PARTECREDITO", 0.0},
                                       {"TIPOVENTA2", "BOLETA"}});
    tr.ejecutar("delete from TMPVENTA where CAJA = 'CAJA1'");
    tr.commit();
}

} // namespace bench
