/*
 * Tests LineaFiscal. It splits a quantity into whole units and thousandths, rounds the price to
 * whole pesos, and replaces control characters in the description.
 */
#include "fiscal/ReglasFiscal.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace FiscalPrinter;

TEST(FiscalTextos, LineaDeBoleta) {
    struct Caso {
        double cantidad, precio;
        int unidades, milesimas, pesos;
    };
    // 2.5 becomes 2 units and 500 thousandths, and 2.9996 rounds to 3000 thousandths, giving 3 and
    // 0. Negatives take the lower unit and a positive remainder: -2.5 gives -3 and 500, since
    // -3000+500 = -2500. Prices 99.5 and 98.5 round to 100 and 98, both the even neighbour.
    for (const Caso &c : std::initializer_list<Caso>{{2.5, 1000, 2, 500, 1000},
                                                     {1.25, 990, 1, 250, 990},
                                                     {0.5, 99.5, 0, 500, 100},
                                                     {3, 98.5, 3, 0, 98},
                                                     {2.9996, 10, 3, 0, 10},
                                                     {-2.5, 1000, -3, 500, 1000},
                                                     {-0.25, 100, -1, 750, 100},
                                                     {-3, 100, -3, 0, 100}}) {
        TProducto p = LineaFiscal("X", c.cantidad, c.precio);
        EXPECT_EQ(p.Cantidad, c.unidades) << c.cantidad;
        EXPECT_EQ(p.Milesimas, c.milesimas) << c.cantidad;
        EXPECT_EQ(p.Precio, c.pesos) << c.precio;
        // Units and thousandths add up to the quantity.
        EXPECT_EQ(p.Cantidad * 1000 + p.Milesimas, qRound64(c.cantidad * 1000)) << c.cantidad;
    }
}

TEST(FiscalTextos, LaDescripcionNoLlevaBytesDeControl) {
    // The escape, carriage return and newline each become one space, giving "Pan p000  ".
    TProducto p = LineaFiscal(QString::fromUtf16(u"Pan\x1b"
                                                 u"p000\r\n"),
                              1, 100);
    EXPECT_EQ(p.Descripcion, "Pan p000  ");
}
