/*
 * Tests the sale room's operation rules by calling each free function of ReglasOperacion with
 * table cases and checking exact results. The rules covered are cash rounding to tens, splitting a
 * discount across sale lines, judging a discount against a limit, fiscal payment codes and product
 * lines, the receipt decision, closing a payment into cash-drawer lines, drawer direction and list
 * positions. The helpers in the anonymous namespace build LineaVenta values whose subtotal and
 * total start at price times quantity; the by-value and discounted variants then overwrite those
 * fields. One test repeats a sample of these rules under both the C and Chilean locales, so typed
 * amounts must parse the same in each.
 */
#include "sale_room/ReglasOperacion.h"

#include "platform/Numero.h"
#include "platform/Redondeo.h"

#include <clocale>
#include <functional>

#include <gtest/gtest.h>

using namespace ReglasOperacion;

namespace {
LineaVenta linea(const char *cod, double precio, double cant, int impuesto = 0,
                 bool encontrado = true, const char *medida = "Unidad") {
    LineaVenta l;
    l.codigo = cod;
    l.descripcion = QString("Producto %1").arg(cod);
    l.precio = precio;
    l.cantidad = cant;
    l.subtotal = l.total = precio * cant;
    l.impuesto = impuesto;
    l.encontrado = encontrado;
    l.medida = medida;
    return l;
}
// A line sold by value: its subtotal is what was charged, not price x weight.
LineaVenta porValor(const char *cod, double precio, double cant, double subtotal) {
    LineaVenta l = linea(cod, precio, cant, 0, true, "Kilo");
    l.subtotal = l.total = subtotal;
    return l;
}
// A line that already carries a discount.
LineaVenta descontada(const char *cod, double precio, double cant, double descuento) {
    LineaVenta l = linea(cod, precio, cant);
    l.descuento = descuento;
    // Only total is lowered and subtotal stays at 2000, which lets the zero-discount case below
    // expect total to return to 2000.
    l.total = l.subtotal - descuento;
    return l;
}
} // namespace

TEST(OperacionReglas, RedondeaTotal) {
    // Totals round to the nearest ten, and a trailing 5 goes down (1235 to 1230, ajuste -5). In
    // every case ajuste is the adjusted total minus the original, so 2997 gives 3000 and +3.
    struct { double total, ajustado; int ajuste; } casos[] = {
        {1234, 1230, -4}, {1236, 1240, 4}, {1235, 1230, -5}, {1230, 1230, 0},
        {1231, 1230, -1}, {1239, 1240, 1}, {2997, 3000, 3}, {0, 0, 0}};
    for (auto c : casos) {
        Ajuste a = RedondeaTotal(c.total);
        EXPECT_DOUBLE_EQ(a.totalAjustado, c.ajustado) << c.total;
        EXPECT_EQ(a.ajuste, c.ajuste) << c.total;
    }
}

// When an exempt line is present, the taxed line takes the whole discount: 60 off 600 and nothing
// off the 400 exempt line. When every line is exempt, the first line takes it all, 50 then 0.
TEST(OperacionReglas, RepartirDescuento) {
    // Rounding leftovers land on one line. Three thirds of 100 give 33, 33 and a last 34, and two
    // halves of 5 give 3 then 2. With an unknown product, the known line ends with 2 and the
    // unknown one with 3.
    struct Caso {
        const char *nombre;
        std::vector<LineaVenta> lineas;
        double descuento, subtotal;
        std::vector<double> descuentos, totales;
    } casos[] = {
        {"afecto y exento", {linea("0001", 600, 1), linea("0002", 400, 1, 2)}, 60, 1000,
         {60, 0}, {540, 400}},
        {"tres iguales", {linea("0001", 100, 1), linea("0002", 100, 1), linea("0003", 100, 1)},
         100, 300, {33, 33, 34}, {67, 67, 66}},
        {"partes sobre el descuento", {linea("0001", 50, 1), linea("0002", 50, 1)}, 5, 100,
         {3, 2}, {47, 48}},
        {"todo exento", {linea("0001", 300, 1, 2), linea("0002", 200, 1, 2)}, 50, 500,
         {50, 0}, {250, 200}},
        {"producto desconocido no absorbe", {linea("0001", 50, 1), linea("9999", 50, 1, 0, false)},
         5, 100, {2, 3}, {48, 47}},
        {"kilos", {linea("0001", 1000, 1.5), linea("0002", 500, 1)}, 200, 2000, {150, 50},
         {1350, 450}},
        // 15990/kg sold by value: 1000 pesos for 0.063 kg (1007.37 at the price).
        {"vendida por valor", {porValor("0001", 15990, 0.063, 1000), linea("0002", 1000, 1)}, 100,
         2000, {50, 50}, {950, 950}},
        {"descuento vuelto a cero", {descontada("0001", 1000, 2, 100), linea("0002", 400, 1, 2)},
         0, 2400, {0, 0}, {2000, 400}},
    };
    // Shares follow each line's subtotal, not price times quantity. 1500 of 2000 takes 150 of the
    // 200, and the by-value line's charged 1000 takes exactly half of the 100.
    for (Caso &c : casos) {
        // The flag is false here, unlike the notes-drawer test, so weights are the current
        // subtotals. A discount of 0 still rewrites the lines, so the pre-discounted line goes
        // back to descuento 0 and total 2000.
        RepartirDescuento(c.lineas, c.descuento, c.subtotal, false);
        double suma = 0, totales = 0;
        for (size_t i = 0; i < c.lineas.size(); ++i) {
            EXPECT_DOUBLE_EQ(c.lineas[i].descuento, c.descuentos[i]) << c.nombre << " " << i;
            EXPECT_DOUBLE_EQ(c.lineas[i].total, c.totales[i]) << c.nombre << " " << i;
            suma += c.lineas[i].descuento;
            totales += c.lineas[i].total;
        }
        // Together with the next check, this requires the split to lose nothing to rounding:
        // discounts add up to exactly the requested amount and totals to subtotal minus discount.
        EXPECT_DOUBLE_EQ(suma, c.descuento) << c.nombre;
        EXPECT_DOUBLE_EQ(totales, c.subtotal - c.descuento) << c.nombre << ": the lines add up";
    }
}

TEST(OperacionReglas, RepartirEnCajaDeNotasPesaElDescuentoPrevio) {
    std::vector<LineaVenta> l = {linea("0001", 100, 1), linea("0002", 100, 1)};
    l[0].subtotal = 50; // a loaded note already took 50 off the first line
    l[0].descuento = 50;
    RepartirDescuento(l, 20, 150, true); // shares 100/150 and 100/150
    // 20 x 100/150 = 13.33 rounds to 13 for the first line. The second gets what is left, 20 - 13
    // = 7, not its own 13.33.
    EXPECT_DOUBLE_EQ(l[0].descuento, 13);
    EXPECT_DOUBLE_EQ(l[1].descuento, 7);
}

TEST(OperacionReglas, DescuentoContraElMaximo) {
    struct { double numero, subtotal, afecto; bool porcentaje; int maximo;
             // The third row shows the order of checks: 1 peso with a limit of 0 and no afecto is
             // SobreMaximo rather than SobreAfecto, so the limit is tested first. A percentage of
             // 15 on 5000 reports monto 750 even when over the limit of 10.
             Descuento::Resultado r; double monto; } casos[] = {
        {15, 5000, 5000, true, 10, Descuento::SobreMaximo, 750},
        {10, 5000, 5000, true, 10, Descuento::Aceptado, 500},
        {1, 0, 0, false, 0, Descuento::SobreMaximo, 1},
        {300, 1000, 1000, false, 500, Descuento::Aceptado, 300},
        {501, 1000, 1000, false, 500, Descuento::SobreMaximo, 501},
        {450, 1000, 400, false, 500, Descuento::SobreAfecto, 450},
        {10.5, 1000, 1000, false, 500, Descuento::Incorrecto, 0},
        {-1, 1000, 1000, false, 500, Descuento::Incorrecto, 0},
    };
    for (auto c : casos) {
        Descuento d = EvaluarDescuento(c.numero, c.subtotal, c.afecto, c.porcentaje, c.maximo);
        EXPECT_EQ(d.resultado, c.r) << c.numero;
        // Peso amounts must be whole and non-negative, so 10.5 and -1 are Incorrecto, and their
        // monto is not compared.
        if (c.r != Descuento::Incorrecto) {
            EXPECT_DOUBLE_EQ(d.monto, c.monto) << c.numero;
        }
    }
    // 10 percent of 1250 is exactly 125, with no rounding involved.
    EXPECT_DOUBLE_EQ(DescuentoPermiso(1250, 10), 125);
    EXPECT_DOUBLE_EQ(DescuentoPermiso(1225, 10), 122); // 122.5, ties to even
}

TEST(OperacionReglas, CodigoPagoFiscal) {
    // Some forms depend on the operation type: EFECTIVO gives 0 for type 0 but 2 for type 1, and
    // O. COMPRA gives 8 then 2. An empty form gives 0.
    struct { const char *forma; int tipo, codigo; } casos[] = {
        {"CREDITO", 0, 2}, {"EFECTIVO", 1, 2}, {"DOCUMENTO", 0, 9}, {"T. CREDITO", 0, 3},
        {"T. DEBITO", 0, 4}, {"O. COMPRA", 0, 8}, {"O. COMPRA", 1, 2}, {"CHEQUE", 0, 1},
        {"EFECTIVO", 0, 0}, {"", 0, 0}};
    for (auto c : casos)
        EXPECT_EQ(CodigoPagoFiscal(c.forma, c.tipo), c.codigo) << c.forma << " " << c.tipo;
}

TEST(OperacionReglas, LineasYSumaFiscal) {
    std::vector<LineaVenta> l = {linea("0001", 1000, 1.5, 0, true, "Kilo"), linea("0002", 1000, 3),
                                 linea("0003", 400, 1, 2), linea("0004", 999.5, 1.25, 0, false)};
    // Quantities split into whole units and thousandths, so 1.5 becomes 1 and 500. The unknown
    // line's price of 999.5 is listed as 1000.
    QList<TProducto> p = LineasFiscales(l);
    ASSERT_EQ(p.size(), 3) << "the exempt line is not listed, an unknown product is";
    EXPECT_EQ(p[0].Cantidad, 1);
    EXPECT_EQ(p[0].Milesimas, 500);
    EXPECT_EQ(p[1].Cantidad, 3);
    EXPECT_EQ(p[1].Milesimas, 0);
    EXPECT_EQ(p[2].Cantidad, 1);
    EXPECT_EQ(p[2].Milesimas, 250);
    EXPECT_EQ(p[2].Precio, 1000);
    // 1500 + 3000 + 400 + round(1.25) * round(999.5) = 1 * 1000
    EXPECT_DOUBLE_EQ(SumaFiscal(l), 1500 + 3000 + 400 + 1000);
    // Below one unit the whole part is 0, and the whole amount goes to Milesimas.
    std::vector<LineaVenta> medio = {linea("0005", 1000, 0.5)};
    EXPECT_EQ(LineasFiscales(medio)[0].Cantidad, 0);
    EXPECT_EQ(LineasFiscales(medio)[0].Milesimas, 500);
    double afecto, exento;
    AfectoExento(l, afecto, exento);
    EXPECT_DOUBLE_EQ(afecto, 4500);
    EXPECT_DOUBLE_EQ(exento, 400);
}

TEST(OperacionReglas, DecisionComprobante) {
    // For type 1 in Fiscal mode, only the graba flag turns operConBol on. Types 2, 3 and 25 do not
    // print in any of these cases, while type 7 matches type 0 above the threshold.
    struct { int tipo; double afecto; ModoImpresion modo; bool graba; int conBol; bool imprime; }
    casos[] = {
        {0, 1000, ModoImpresion::Texto, false, 1, true},  {0, 100, ModoImpresion::Texto, false, 0, false},
        {0, 100, ModoImpresion::Informe, false, 0, true},   {1, 1000, ModoImpresion::Fiscal, false, 0, true},
        {1, 1000, ModoImpresion::Fiscal, true, 1, true},   {2, 5000, ModoImpresion::Informe, false, 0, false},
        {3, 5000, ModoImpresion::Texto, false, 0, false}, {25, 5000, ModoImpresion::Texto, false, 0, false},
        {7, 1000, ModoImpresion::Texto, false, 1, true},
    };
    for (auto c : casos) {
        // The third argument, 500, is the threshold the afecto amounts sit either side of. For
        // type 0 in Texto mode, 1000 prints with operConBol 1, while 100 neither prints nor sets
        // it; Informe mode prints it anyway.
        Comprobante k = DecisionComprobante(c.tipo, c.afecto, 500, c.modo, c.graba);
        EXPECT_EQ(k.operConBol, c.conBol) << c.tipo << " " << c.afecto << " " << static_cast<int>(c.modo);
        EXPECT_EQ(k.imprimir, c.imprime) << c.tipo << " " << c.afecto << " " << static_cast<int>(c.modo);
    }
}

TEST(OperacionReglas, VueltoYCierreDelPago) {
    // Vuelto yields an empty optional when the money falls short, and 0 change when it matches
    // exactly.
    EXPECT_DOUBLE_EQ(*Vuelto(2000, 1230), 770);
    EXPECT_DOUBLE_EQ(*Vuelto(1230, 1230), 0);
    EXPECT_FALSE(Vuelto(1000, 1230));

    struct Caso {
        const char *nombre;
        // As the cases read it, Pago is filled in order with form, total, card part, money handed
        // over, rounding adjustment and rounded cash amount. Empty strings mean no card part or no
        // rounding.
        Pago p;
        double credito, efectivo, ajuste, totalPagar;
        std::vector<LineaCaja> lineas;
    } casos[] = {
        {"efectivo redondeado", {"EFECTIVO", 1234, "", "2000", "-4", "1230"}, 0, 1230, -4, 1230,
         {{"REDONDEO", -4}}},
        {"efectivo sin redondeo", {"EFECTIVO", 1234, "", "2000", "", ""}, 0, 1234, 0, 1234, {}},
        {"ajuste cero", {"EFECTIVO", 1230, "", "1230", "0", "1230"}, 0, 1230, 0, 1230, {}},
        // The drawer keeps 3000: the cash part 2997 and its rounding 3; the card takes 2003.
        {"tarjeta y efectivo", {"T. DEBITO", 5000, "2003", "3000", "3", "3000"}, 2003, 3000, 3,
         5003, {{"EFECTIVO", 2997}, {"REDONDEO", 3}}},
        {"tarjeta y vuelto", {"T. DEBITO", 5000, "2003", "5000", "3", "3000"}, 2003, 3000, 3,
         5003, {{"EFECTIVO", 2997}, {"REDONDEO", 3}}},
        {"tarjeta y efectivo sin redondeo", {"T. DEBITO", 5000, "2003", "2997", "0", "2997"}, 2003,
         2997, 0, 5000, {{"EFECTIVO", 2997}}},
        {"tarjeta completa", {"T. CREDITO", 5000, "5000", "5000", "", ""}, 5000, 0, 0, 5000, {}},
        {"tarjeta completa tras una parte", {"T. CREDITO", 5000, "5000", "5000", "3", "3000"},
         5000, 0, 0, 5000, {}},
        {"dinero desbordado", {"EFECTIVO", 1234, "", "99999999999", "", ""}, 0, 1234, 0, 1234, {}},
    };
    for (const Caso &c : casos) {
        // With a card part, the cash due is the rounded 3000 and totalPagar is 2003 + 3000 = 5003.
        // Handing over 5000 instead of 3000 changes nothing. When the card covers all 5000, the
        // leftover rounding text is ignored, and an 11-digit amount handed over still leaves cash
        // at 1234.
        ResultadoPago r = CerrarPago(c.p);
        EXPECT_DOUBLE_EQ(r.parteCredito, c.credito) << c.nombre;
        EXPECT_DOUBLE_EQ(r.pagoEfectivo, c.efectivo) << c.nombre;
        EXPECT_DOUBLE_EQ(r.ajusteRedondeo, c.ajuste) << c.nombre;
        EXPECT_DOUBLE_EQ(r.totalPagar, c.totalPagar) << c.nombre;
        // ASSERT ends the test on a size mismatch, so the loop below never indexes past the end of
        // lineasCaja. A zero adjustment must write no REDONDEO line.
        ASSERT_EQ(r.lineasCaja.size(), c.lineas.size()) << c.nombre;
        for (size_t i = 0; i < c.lineas.size(); ++i) {
            EXPECT_EQ(r.lineasCaja[i].causa, c.lineas[i].causa) << c.nombre;
            EXPECT_DOUBLE_EQ(r.lineasCaja[i].monto, c.lineas[i].monto) << c.nombre;
        }
    }
}

TEST(OperacionReglas, SentidoCaja) {
    // Types 3 and 6 reverse the drawer direction; the other listed types add.
    struct { int tipo; double sentido; } casos[] = {{0, 1}, {1, 1}, {7, 1}, {16, 1},
                                                    {3, -1}, {6, -1}};
    for (auto c : casos)
        EXPECT_DOUBLE_EQ(SentidoCaja(c.tipo), c.sentido) << c.tipo;
}

// Typed amounts to money, the same under the C library's Chilean locale as under C.
TEST(OperacionReglas, CasosDeDineroEnCadaLocale) {
    using Numero::Clase;
    // value_or(-1) turns any text Leer rejects into -1. So the cases expecting -1 are rejections:
    // pesos with decimals, the 11-digit amount and nan.
    auto leer = [](const char *t, Clase k) { return Numero::Leer(t, k).value_or(-1); };
    // Comma and point both read 0,250 as a quarter, and 1999 x 0.25 = 499.75 rounds to 500. 1000
    // pesos at 15990 a kilo is about 0.0625, kept as 0.063.
    struct Caso {
        const char *nombre;
        std::function<double()> calculo;
        double esperado;
    } casos[] = {
        {"redondeo a pesos", [] { return Redondeo::Pesos(499.75); }, 500},
        {"redondeo de caja", [] { return RedondeaTotal(1234).totalAjustado; }, 1230},
        {"peso con coma", [&] { return Redondeo::Pesos(1999 * leer("0,250", Clase::Cantidad)); }, 500},
        {"peso con punto", [&] { return Redondeo::Pesos(1999 * leer("0.250", Clase::Cantidad)); }, 500},
        {"venta por valor", [&] { return Redondeo::Cantidad(leer("1000", Clase::Pesos) / 15990); }, 0.063},
        {"descuento en pesos", [&] {
             return EvaluarDescuento(leer("100", Clase::Pesos), 2400, 2000, false, 1000).monto; }, 100},
        {"descuento con decimales en pesos", [&] { return leer("100,5", Clase::Pesos); }, -1},
        {"porcentaje con coma", [&] {
             // 2,5 percent of 5000 is 125 under both locales, so the comma must be read as the
             // decimal separator even under C.
             return EvaluarDescuento(leer("2,5", Clase::Decimal), 5000, 5000, true, 10).monto; }, 125},
        {"dinero sin limite", [&] { return leer("99999999999", Clase::Pesos); }, -1},
        {"nan", [&] { return leer("nan", Clase::Decimal); }, -1},
        {"reparto", [] {
             // The split must still total 1900, the 2000 subtotal minus the 100 discount.
             std::vector<LineaVenta> l = {porValor("0001", 15990, 0.063, 1000), linea("0002", 1000, 1)};
             RepartirDescuento(l, 100, 2000, false);
             return l[0].total + l[1].total; }, 1900},
        {"pago mixto", [] {
             return CerrarPago({"T. DEBITO", 5000, "2003", "3000", "3", "3000"}).lineasCaja[0].monto; },
         2997},
    };
    // The name is copied into a string because the next setlocale call can overwrite the pointer
    // it returns. It is restored after both passes so later tests run in the original locale.
    const std::string antes = setlocale(LC_ALL, nullptr);
    for (const char *locale : {"C", "es_CL.UTF-8"}) {
        // A missing Chilean locale is reported as a failure rather than letting the test pass
        // under C alone.
        if (!setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << locale << " is not installed";
            continue;
        }
        for (const Caso &c : casos)
            EXPECT_DOUBLE_EQ(c.calculo(), c.esperado) << c.nombre << " under " << locale;
    }
    setlocale(LC_ALL, antes.c_str());
}

// Each position of the "Tipo:" list saves its own operation type; REGISTRACREDITO knows a
// credit return by its position (7), which is not its type (25).
TEST(OperacionReglas, TipoDelItem) {
    using T = TipoOperacion;
    struct {
        ItemTipo item;
        int posicion;
        T tipo;
    } casos[] = {{ItemTipo::Venta, 0, T::VentaContado},
                 {ItemTipo::Merma, 1, T::Merma},
                 {ItemTipo::DevContado, 2, T::DevolucionContado},
                 {ItemTipo::Donacion, 3, T::Donacion},
                 {ItemTipo::Dueno, 4, T::UsoDueno},
                 {ItemTipo::EnvaseEntra, 5, T::EnvaseEntra},
                 {ItemTipo::EnvaseSale, 6, T::EnvaseSale},
                 {ItemTipo::DevCredito, 7, T::DevolucionCredito}};
    // Each of the eight items is checked against both its list position and its stored type.
    for (auto c : casos) {
        EXPECT_EQ(Guardado(c.item), c.posicion);
        EXPECT_EQ(TipoDelItem(c.item), c.tipo) << c.posicion;
    }
}
