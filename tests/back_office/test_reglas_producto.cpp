#include "back_office/ReglasProducto.h"
#include "platform/Redondeo.h"

#include <gtest/gtest.h>

namespace R = ReglasProducto;

namespace {
R::Tasas tasasPrueba() {
    R::Tasas t;
    t.iva = 0.19;
    t.adicional = {0, 0.10, 0, 0.205, 0.15, 0.205, 0.315, 0.315, 0.18};
    return t;
}
} // namespace

TEST(ReglasProducto, NetosPorClaseDeImpuesto) {
    struct {
        int impuesto;
        double costo, precio, costoNeto, precioNeto;
    } casos[] = {
        {4, 1340, 1190, 1150, 1000}, // Vino: the net cost keeps the 15 % of the drink
        {0, 1190, 1190, 1000, 1000}, // I.V.A.
        {2, 1340, 1190, 1340, 1190}, // Exento: unchanged
        {1, 1290, 1190, 1100, 1000}, // Bebida 10 %
        {0, 0, 0, 0, 0},
    };
    for (auto c : casos) {
        auto n = R::Calcula_CostoNeto(c.impuesto, c.costo, c.precio, tasasPrueba());
        EXPECT_NEAR(n.costoNeto, c.costoNeto, 1e-9) << c.impuesto;
        EXPECT_NEAR(n.precioNeto, c.precioNeto, 1e-9) << c.impuesto;
    }
}

TEST(ReglasProducto, PrecioDesdeCostoYMargen) {
    EXPECT_EQ(R::PrecioDesdeMargen(1000, 19).toStdString(), "1190");
    EXPECT_EQ(R::PrecioDesdeMargen(1000, 12.5).toStdString(), "1125");
    EXPECT_EQ(R::PrecioDesdeMargen(999, 10).toStdString(), "1098.9");
    struct {
        double costo, margen, precio;
    } redondeados[] = {
        {1002, 25, 1252}, {1006, 25, 1258}, {1000, 19, 1190}, {999, 10, 1099}, {0, 50, 0}};
    for (auto c : redondeados)
        EXPECT_EQ(R::PrecioRedondeado(c.costo, c.margen), c.precio) << c.costo << " " << c.margen;
}

TEST(ReglasProducto, MargenDesdePrecio) {
    EXPECT_NEAR(*R::MargenDesdePrecio(1000, 1190), 19, 1e-9);
    EXPECT_NEAR(*R::MargenDesdePrecio(1000, 900), -10, 1e-9);
    EXPECT_EQ(*R::MargenDesdePrecio(1, 400000), R::MargenMaximo);
    EXPECT_EQ(*R::MargenDesdePrecio(0, 500), R::MargenMaximo); // no division by zero
    EXPECT_FALSE(R::MargenDesdePrecio(-1, 500));
    EXPECT_FALSE(R::MargenDesdePrecio(1000, 0));
}

TEST(ReglasProducto, NumeroTecleado) {
    EXPECT_EQ(R::Numero("12.5"), 12.5);
    EXPECT_EQ(R::Numero(" 0 "), 0);
    EXPECT_EQ(R::Numero("abc"), -1);
    EXPECT_EQ(R::Numero(""), -1);
}

TEST(ReglasProducto, CodigoBasico) {
    struct {
        const char *codigo;
        bool valido;
    } casos[] = {{"0157", true},
                 {"0001", true},
                 {"9999", true},
                 {"157", false},
                 {"0000", false},
                 {"01a7", false},
                 {"+157", false},
                 {" 157", false},
                 {"01570", false},
                 {"", false},
                 {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4", false}};
    for (auto c : casos)
        EXPECT_EQ(R::CodigoBasicoValido(QString::fromUtf8(c.codigo)), c.valido) << c.codigo;
}

TEST(ReglasProducto, FormasDeCodigo) {
    auto f4 = R::FormasDeCodigo("0157");
    EXPECT_TRUE(f4.basico && f4.ampliado && f4.barra);
    auto f7 = R::FormasDeCodigo("7801234");
    EXPECT_TRUE(!f7.basico && !f7.ampliado && f7.barra);
    auto f2 = R::FormasDeCodigo("12");
    EXPECT_TRUE(!f2.basico && f2.ampliado && f2.barra);
}

TEST(ReglasProducto, RedondeoAlGrabar) {
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(10.125), 10.12);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(10.375), 10.38);
}
