#include "back_office/ReglasCompra.h"

#include <gtest/gtest.h>

namespace R = ReglasCompra;

namespace {
R::Tasas tasas() {
    R::Tasas t;
    t.iva = 0.19;
    t.adicional = {0, 0.10, 0, 0.205, 0.15, 0.205, 0.315, 0.315, 0.18};
    return t;
}
} // namespace

TEST(ReglasCompra, CosteoPorClaseYBaseDeImpuestos) {
    struct {
        double valor, dLinea, dDoc;
        int clase;
        bool conImpuestos;
        double neto, impuesto, bruto;
    } casos[] = {
        {1190, 0, 0, 0, true, 1000, 190, 1190},       // I.V.A., typed with taxes
        {1190, 0, 0, 0, false, 1190, 226.1, 1416.1},  // I.V.A., typed net
        {1290, 0, 0, 1, true, 1000, 290, 1290},       // Bebida 10 %: both taxes
        {1000, 0, 0, 1, false, 1000, 290, 1290},
        {1000, 0, 0, 2, true, 1000, 0, 1000},         // Exento
        {1000, 0, 0, 2, false, 1000, 0, 1000},
        {1000, 10, 5, 2, false, 855, 0, 855},         // the two discounts compound
        {1000, 10, 5, 0, false, 855, 162.45, 1017.45},
        {1000, 0, 0, 9, false, 1000, 0, 1000},        // outside 0-8: no tax, as its net values
        {1000, 0, 0, -1, true, 1000, 0, 1000},
    };
    for (auto c : casos) {
        auto k = R::CostearLinea(c.valor, c.dLinea, c.dDoc, c.clase, c.conImpuestos, tasas());
        EXPECT_NEAR(k.neto, c.neto, 1e-9) << c.valor << " clase " << c.clase;
        EXPECT_NEAR(k.impuesto, c.impuesto, 1e-9) << c.valor << " clase " << c.clase;
        EXPECT_NEAR(k.bruto, c.bruto, 1e-9) << c.valor << " clase " << c.clase;
    }
}

TEST(ReglasCompra, TasaAdicionalPorClase) {
    EXPECT_DOUBLE_EQ(R::TasaAdicional(0, tasas()), 0.19);
    EXPECT_DOUBLE_EQ(R::TasaAdicional(2, tasas()), 0);
    EXPECT_DOUBLE_EQ(R::TasaAdicional(4, tasas()), 0.15);
    EXPECT_DOUBLE_EQ(R::TasaAdicional(12, tasas()), 0);
}

// The weighted average over the stock as it stands: rounding a fractional stock to whole units
// in the product (and not in the divisor) would price weighed goods wrongly.
TEST(ReglasCompra, PromedioDeCompraUsaElStockSinRedondear) {
    struct {
        double c, S, g, q, valor;
        bool formula;
    } casos[] = {
        {100, 2.5, 200, 1, (100 * 2.5 + 200) / 3.5, true}, // not (100 x 2 + 200) / 3.5
        {1000, 0.4, 1001, 0.1, (1000 * 0.4 + 1001 * 0.1) / 0.5, true}, // not 200.2
        {100, 0, 200, 1, 200, false},
        {100, -3, 200, 1, 200, false},
    };
    for (auto c : casos) {
        auto p = R::PromedioCompra(c.c, c.S, c.g, c.q);
        EXPECT_NEAR(p.valor, c.valor, 1e-9) << c.S;
        EXPECT_EQ(p.formula, c.formula) << c.S;
    }
}

TEST(ReglasCompra, PromedioDeDevolucionConCadaResguardo) {
    struct {
        double c, S, g, q, valor;
        bool formula;
    } casos[] = {
        {100, 0, 200, 1, 200, false}, // S <= 0: the line's cost
        {100, -1, 200, 1, 200, false},
        {100, 2, 200, 2, 100, false}, // S = q: kept
        {100, 2, 120, 3, 160, true},  // S < q: (200 - 360) / -1
        {100, 3, 200, 2, 100, true},  // the formula gives -100: kept
        {300, 1, 100, 2, 300, true},  // the formula gives -100: kept
        {100, 4, 150, 2, 50, true},   // (400 - 300) / 2
        {100, 4, 200, 2, 0, true},    // nothing left of worth, but not negative
        {200, 5, 100, 2, (200 * 5 - 100 * 2) / 3.0, true},
    };
    for (auto c : casos) {
        auto p = R::PromedioDevolucion(c.c, c.S, c.g, c.q);
        EXPECT_NEAR(p.valor, c.valor, 1e-9) << c.c << " " << c.S << " " << c.q;
        EXPECT_EQ(p.formula, c.formula) << c.c << " " << c.S << " " << c.q;
        EXPECT_GE(p.valor, 0);
    }
    EXPECT_NEAR(R::Promediar(false, 200, 5, 100, 2).valor, 800 / 3.0, 1e-9);
    EXPECT_NEAR(R::Promediar(true, 200, 5, 100, 2).valor, 1200 / 7.0, 1e-9);
}

TEST(ReglasCompra, DiferenciaDeCostosPorCasoYModo) {
    struct {
        bool compra;
        double c, m, n, S, q, ganancia, perdida;
    } casos[] = {
        {true, 100, 120, 150, 4, 2, 20 * 4, 30 * 2},   // c < m
        {true, 120, 100, 80, 4, 2, 20 * 2, 20 * 4},    // c > m
        {true, 100, 100, 130, 4, 2, 0, 30 * 2},        // c = m, n > m
        {true, 100, 100, 90, 4, 2, 10 * 2, 0},         // c = m, n <= m
        {false, 100, 120, 80, 5, 2, 20 * 3, 20 * 2},   // c < m
        {false, 120, 100, 150, 5, 2, 30 * 2, 20 * 3},  // c > m
        {false, 100, 100, 130, 5, 2, 30 * 2, 0},       // c = m, n > m
        {false, 100, 100, 90, 5, 2, 0, 10 * 2},        // c = m, n <= m
    };
    for (auto c : casos) {
        auto d = R::DifCostos(c.compra, c.c, c.m, c.n, c.S, c.q);
        EXPECT_DOUBLE_EQ(d.ganancia, c.ganancia) << c.compra << " " << c.c << " " << c.m;
        EXPECT_DOUBLE_EQ(d.perdida, c.perdida) << c.compra << " " << c.c << " " << c.m;
    }
}

TEST(ReglasCompra, TotalesDesdeLasLineasGuardadas) {
    // A merged line counts once, at its stored quantity and cost.
    auto t = R::TotalesDocumento({{3, 1190, 0}, {2, 1290, 1}, {1, 500, 2}}, tasas());
    EXPECT_NEAR(t.bruto, 3 * 1190 + 2 * 1290 + 500, 1e-9);
    EXPECT_NEAR(t.subtotal, 3000 + 2000 + 500, 1e-9);
    EXPECT_NEAR(t.impuesto, 3 * 190 + 2 * 290, 1e-9);
    auto v = R::TotalesDocumento({}, tasas());
    EXPECT_EQ(v.bruto, 0);
}

TEST(ReglasCompra, ASalaDeLineaNuevaYFusionada) {
    using D = R::Destino;
    EXPECT_EQ(R::ASalaNueva(D::Sala, 2.6, 0), 2.6);
    EXPECT_EQ(R::ASalaNueva(D::Bodega, 5, 3), 0);
    EXPECT_EQ(R::ASalaNueva(D::BodSala, 5, 3), 3);
    EXPECT_EQ(R::ASalaNueva(D::BodSala, 5, 5), 5);
    // Merged: three decimals, never whole units, never above the quantity.
    EXPECT_DOUBLE_EQ(R::ASalaFusionada(D::Sala, 2.6, 3.6, 1, 0), 3.6);
    EXPECT_DOUBLE_EQ(R::ASalaFusionada(D::BodSala, 0.25, 1.25, 1, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(R::ASalaFusionada(D::Bodega, 0.25, 1.25, 1, 0), 0.25);
    EXPECT_DOUBLE_EQ(R::ASalaFusionada(D::BodSala, 4.5, 5, 1, 1), 5);
    EXPECT_DOUBLE_EQ(R::ASalaFusionada(D::Sala, 0.1, 0.3, 0.2, 0), 0.3);
}

TEST(ReglasCompra, StockTrasUnaLinea) {
    struct {
        bool compra, enteros;
        R::Existencias antes;
        double q, a;
        R::Existencias despues;
        double inicial, final;
    } casos[] = {
        // Quick purchase of goods sold by the unit: floor 2.6 plus one unit is 4, the shop 8.6
        // plus one is 10; the warehouse keeps its figure.
        {true, true, {8.6, 2.6, 6}, 1, 1, {10, 4, 6}, 9, 10},
        {true, true, {2.5, 0.5, 2}, 1, 0, {3, 0.5, 3}, 2, 3}, // to the warehouse: floor as is
        // Weighed goods, or any regular purchase: the decimals stay.
        {true, false, {8.6, 2.6, 6}, 1, 1, {9.6, 3.6, 6}, 8.6, 9.6},
        {true, false, {0.25, 0.125, 0.125}, 0.5, 0.2, {0.75, 0.325, 0.425}, 0.25, 0.75},
        // A return takes away; the floor part from the floor, the rest from the warehouse.
        {false, false, {10, 4, 6}, 3, 1, {7, 3, 4}, 10, 7},
        {false, false, {2, 2, 0}, 3, 0, {-1, 2, -3}, 2, -1},
    };
    for (auto c : casos) {
        auto m = R::MoverStock(c.compra, c.enteros, c.antes, c.q, c.a);
        SCOPED_TRACE(testing::Message() << c.compra << c.enteros << " " << c.antes.negocio);
        EXPECT_DOUBLE_EQ(m.tras.negocio, c.despues.negocio);
        EXPECT_DOUBLE_EQ(m.tras.sala, c.despues.sala);
        EXPECT_DOUBLE_EQ(m.tras.bodega, c.despues.bodega);
        EXPECT_DOUBLE_EQ(m.inicial, c.inicial);
        EXPECT_DOUBLE_EQ(m.final, c.final);
    }
    EXPECT_TRUE(R::PorUnidad("Unidad"));
    EXPECT_TRUE(R::PorUnidad("Unidad "));
    for (const char *m : {"Kilo", "Litro", "", "unidad"})
        EXPECT_FALSE(R::PorUnidad(m)) << m;
}
