/*
 * Checks the product rules: net cost and price per tax class, price from cost and margin, margin
 * from price, parsing of typed numbers, the forms a product code may take, two-decimal rounding,
 * and Revisar, which reports the first field of a product record that blocks saving. All tax rates
 * come from one fixture, indexed by tax class.
 */
#include "back_office/ReglasProducto.h"
#include "platform/Redondeo.h"

#include <gtest/gtest.h>

#include <functional>

namespace R = ReglasProducto;

namespace {
// IVA is 19 %, and adicional holds one extra rate per tax class 0 to 8. Class 0 (I.V.A.) and class
// 2 (Exento) carry no extra rate, class 1 carries 10 % and class 4 carries 15 %.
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
    // Except for Exento, which keeps both values, the expected figures fit cost / (1 + IVA + class
    // rate) × (1 + class rate) and price / (1 + IVA). For class 4 that gives 1340 / 1.34 × 1.15 =
    // 1150 and 1190 / 1.19 = 1000.
    for (auto c : casos) {
        auto n = R::Calcula_CostoNeto(c.impuesto, c.costo, c.precio, tasasPrueba());
        EXPECT_NEAR(n.costoNeto, c.costoNeto, 1e-9) << c.impuesto;
        EXPECT_NEAR(n.precioNeto, c.precioNeto, 1e-9) << c.impuesto;
    }
}

// PrecioDesdeMargen gives cost × (1 + margin / 100) as text with its decimals, as in 999 × 1.1 =
// 1098.9; PrecioRedondeado gives a whole number.
TEST(ReglasProducto, PrecioDesdeCostoYMargen) {
    EXPECT_EQ(R::PrecioDesdeMargen(1000, 19).toStdString(), "1190");
    EXPECT_EQ(R::PrecioDesdeMargen(1000, 12.5).toStdString(), "1125");
    EXPECT_EQ(R::PrecioDesdeMargen(999, 10).toStdString(), "1098.9");
    struct {
        double costo, margen, precio;
    } redondeados[] = {
        {1002, 25, 1252}, {1006, 25, 1258}, {1000, 19, 1190}, {999, 10, 1099}, {0, 50, 0}};
    // The exact halves 1002 × 1.25 = 1252.5 and 1006 × 1.25 = 1257.5 become 1252 and 1258, each
    // going to the even neighbour.
    for (auto c : redondeados)
        EXPECT_EQ(R::PrecioRedondeado(c.costo, c.margen), c.precio) << c.costo << " " << c.margen;
}

// The margin is (price / cost − 1) × 100, so 1190 on 1000 gives 19. The huge margin from cost 1
// and price 400000 is capped at MargenMaximo, and a zero cost also gives MargenMaximo; a negative
// cost or a zero price gives no value.
TEST(ReglasProducto, MargenDesdePrecio) {
    EXPECT_NEAR(*R::MargenDesdePrecio(1000, 1190), 19, 1e-9);
    EXPECT_NEAR(*R::MargenDesdePrecio(1000, 900), -10, 1e-9);
    EXPECT_EQ(*R::MargenDesdePrecio(1, 400000), R::MargenMaximo);
    EXPECT_EQ(*R::MargenDesdePrecio(0, 500), R::MargenMaximo); // no division by zero
    EXPECT_FALSE(R::MargenDesdePrecio(-1, 500));
    EXPECT_FALSE(R::MargenDesdePrecio(1000, 0));
}

// Numero ignores surrounding spaces and returns −1 for text that is empty or not a number.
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
    // A basic code is exactly four ASCII digits, not all zero. Shorter or longer text, a letter, a
    // sign, a leading space and the multi-byte last case are all refused.
    for (auto c : casos)
        EXPECT_EQ(R::CodigoBasicoValido(QString::fromUtf8(c.codigo)), c.valido) << c.codigo;
}

// A four-digit code fits all three forms, seven digits fit only a barcode, and two digits fit the
// extended code and the barcode but not the basic code.
TEST(ReglasProducto, FormasDeCodigo) {
    auto f4 = R::FormasDeCodigo("0157");
    EXPECT_TRUE(f4.basico && f4.ampliado && f4.barra);
    auto f7 = R::FormasDeCodigo("7801234");
    EXPECT_TRUE(!f7.basico && !f7.ampliado && f7.barra);
    auto f2 = R::FormasDeCodigo("12");
    EXPECT_TRUE(!f2.basico && f2.ampliado && f2.barra);
}

// Both inputs are exact halves in binary, and each goes to its even cent.
TEST(ReglasProducto, RedondeoAlGrabar) {
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(10.125), 10.12);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(10.375), 10.38);
}

TEST(ReglasProducto, PrimerCampoQueImpideGrabar) {
    // A product that passes every check; each case copies it and changes one or two fields. A list
    // field set to −1 counts as nothing selected.
    const R::Ficha buena = [] {
        R::Ficha f;
        f.codBarra = "7801234567890";
        f.codAmpliado = "123";
        f.descripcion = "Arroz 1 kg";
        f.medida = f.tipoActivo = f.impuesto = f.familia = 0;
        f.costo = "1000";
        f.margen = "19";
        f.precioVenta = "1190";
        f.stockIngresado = true;
        return f;
    }();
    using C = R::Campo;
    const char *const SinPrecio = "Debe asignarle un Precio de Venta.";
    struct {
        const char *caso;
        std::function<void(R::Ficha &)> cambio;
        std::optional<C> campo; // nothing: the product can be saved
        const char *mensaje;
    } casos[] = {
        {"todo en regla", [](R::Ficha &) {}, std::nullopt, ""},
        {"margen negativo", [](R::Ficha &f) { f.margen = "-10"; }, std::nullopt, ""},
        {"sin barra", [](R::Ficha &f) { f.codBarra = ""; }, C::CodBarra,
         "Debe ingresar el Código de Barra."},
        {"sin ampliado", [](R::Ficha &f) { f.codAmpliado = ""; }, C::CodAmpliado,
         "Debe ingresar el Código de Identificación Ampliado."},
        {"sin descripción", [](R::Ficha &f) { f.descripcion = ""; }, C::Descripcion,
         "Debe ingresar la Descripción del Producto."},
        {"sin medida", [](R::Ficha &f) { f.medida = -1; }, C::Medida,
         "Debe seleccionar la Medida del Producto."},
        {"sin tipo de activo", [](R::Ficha &f) { f.tipoActivo = -1; }, C::TipoActivo,
         "Debe seleccionar el el Tipo de Activo del Producto."},
        {"sin impuesto", [](R::Ficha &f) { f.impuesto = -1; }, C::Impuesto,
         "Debe ingresar Impuesto a aplicar al Producto."},
        {"sin costo", [](R::Ficha &f) { f.costo = ""; }, C::Costo,
         "Debe ingresar el Costo del Producto."},
        {"sin margen", [](R::Ficha &f) { f.margen = ""; }, C::Margen,
         "Debe ingresar Margen de ganancia del Producto."},
        {"sin familia", [](R::Ficha &f) { f.familia = -1; }, C::Familia,
         "Debe asignarle una Familia al Producto y presionar Enter."},
        {"sin precio", [](R::Ficha &f) { f.precioVenta = ""; }, C::PrecioVenta, SinPrecio},
        {"vacíos antes que malos",
         [](R::Ficha &f) {
             // Every blank field is reported before any unreadable one, so the bad cost is passed
             // over for the missing price.
             f.costo = "x";
             f.precioVenta = "";
         },
         C::PrecioVenta, SinPrecio},
        {"costo negativo", [](R::Ficha &f) { f.costo = "-1"; }, C::Costo, R::CostoInvalido},
        {"costo nan", [](R::Ficha &f) { f.costo = "nan"; }, C::Costo, R::CostoInvalido},
        {"margen no numérico", [](R::Ficha &f) { f.margen = "abc"; }, C::Margen, R::MargenInvalido},
        {"precio inf", [](R::Ficha &f) { f.precioVenta = "inf"; }, C::PrecioVenta, SinPrecio},
        {"sin stock", [](R::Ficha &f) { f.stockIngresado = false; }, C::Stock,
         "No ha Ingresado el Stock."},
        {"barra de 16", [](R::Ficha &f) { f.codBarra = "1234567890123456"; }, C::CodBarra,
         "Código de Barra: caben 15 caracteres y el texto tiene 16. Acórtelo."},
        {"ampliado de 7", [](R::Ficha &f) { f.codAmpliado = "1234567"; }, C::CodAmpliado,
         "Código de Identificación Ampliado: caben 6 caracteres y el texto tiene 7. Acórtelo."},
        {"descripción con ESC", [](R::Ficha &f) { f.descripcion = "Arroz\x1bp000"; },
         C::Descripcion, "Descripción: el texto tiene caracteres no permitidos. Corríjalo."},
        {"el stock antes que el largo",
         [](R::Ficha &f) {
             // The missing stock is reported ahead of the 16-character barcode, so the stock check
             // runs before the length limits of 15 for the barcode and 6 for the extended code.
             f.stockIngresado = false;
             f.codBarra = "1234567890123456";
         },
         C::Stock, "No ha Ingresado el Stock."},
    };
    for (const auto &c : casos) {
        R::Ficha f = buena;
        c.cambio(f);
        const auto falla = R::Revisar(f);
        // ASSERT ends the test on a mismatch before *c.campo is read. In these cases a NaN cost
        // fails as CostoInvalido, while an inf price fails as a missing price.
        ASSERT_EQ(falla.has_value(), c.campo.has_value()) << c.caso;
        if (!falla)
            continue;
        EXPECT_EQ(falla->campo, *c.campo) << c.caso;
        EXPECT_EQ(falla->mensaje, QString::fromUtf8(c.mensaje)) << c.caso;
    }
}
