/*
 * Pins down the sale-room rules: decoding scale labels, classifying typed input and choosing the
 * action for it, the surcharge time window, turning a typed quantity or value into a line's
 * quantity and subtotal, limits on negative entries, merging a new line into a sale row, taxable
 * and exempt totals, stock alerts and reading typed numbers. Most tests run a table of cases, with
 * SCOPED_TRACE or a streamed field naming the failing row. Money is checked in whole pesos, with
 * halves going to the even peso.
 */
#include "sale_room/ReglasVenta.h"

#include <gtest/gtest.h>

using namespace ReglasVenta;

TEST(EtiquetaBalanza, PesoYMontoDesdeLasCifras) {
    // Every valid label carries code 0042. In Cantidad mode it gives a weight and that weight's
    // text, with a comma and three decimals; in Valor mode it gives an amount, with weight 0 and
    // no weight text. A comma among the digits, or a text of 11 characters, is refused.
    struct Caso {
        const char *texto;
        ModoEtiqueta modo;
        bool valida;
        const char *codigo;
        double peso, monto;
        const char *textoPeso;
    } casos[] = {
        {"2090042015007", ModoEtiqueta::Cantidad, true, "0042", 1.5, 0, "1,500"},
        {"2010042015009", ModoEtiqueta::Valor, true, "0042", 0, 1500, ""},
        {"2000042123451", ModoEtiqueta::Cantidad, true, "0042", 12.345, 0, "12,345"},
        {"2000042000051", ModoEtiqueta::Cantidad, true, "0042", 0.005, 0, "0,005"},
        {"200004201,501", ModoEtiqueta::Cantidad, false, "", 0, 0, ""},
        {"20000420150", ModoEtiqueta::Cantidad, false, "", 0, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        auto e = DecodificaEtiqueta(c.texto, c.modo);
        // ASSERT ends the whole test on a mismatch, so the dereferences below never touch an empty
        // optional.
        ASSERT_EQ(e.has_value(), c.valida);
        if (!c.valida)
            continue;
        EXPECT_EQ(e->codigo, c.codigo);
        EXPECT_DOUBLE_EQ(e->peso, c.peso);
        EXPECT_DOUBLE_EQ(e->monto, c.monto);
        EXPECT_EQ(e->textoPeso, c.textoPeso);
    }
}

TEST(Codigos, ClasificacionYCamposDeBusqueda) {
    struct Caso {
        const char *texto;
        int ventana;
        bool cajaNota, terminalNota;
        // A 12-character text is a sale note only in window 1 with cajaNota on and terminalNota
        // off; every other combination here gives Codigo.
        ClaseEntrada clase;
    } casos[] = {
        {"123456789012", 1, true, false, ClaseEntrada::NotaVenta},
        {"123456789012", 2, true, false, ClaseEntrada::Codigo},
        {"123456789012", 1, true, true, ClaseEntrada::Codigo},
        {"123456789012", 1, false, false, ClaseEntrada::Codigo},
        {"", 1, false, false, ClaseEntrada::Vacia},
        {"20900420150", 1, false, false, ClaseEntrada::EtiquetaBalanza},
        {"2090042", 1, false, false, ClaseEntrada::Codigo}, // 7 characters: never a label
        {"21900420150", 1, false, false, ClaseEntrada::Codigo},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // The last argument is the label prefix: 20900420150 starts with 20 and becomes a scale
        // label, while 21900420150 does not. With an empty prefix, as checked below, the same text
        // stays a code.
        EXPECT_EQ(Clasificar(c.texto, c.ventana, c.cajaNota, c.terminalNota, "20"), c.clase);
    }
    EXPECT_EQ(Clasificar("20900420150", 1, false, false, ""), ClaseEntrada::Codigo);

    struct CasoC {
        const char *texto;
        // Only the four-character code fills the basic field. One to six characters fill the
        // extended field, seven or more fill neither, and barra is set in every case here.
        bool basico, ampliado;
    } campos[] = {{"1", false, true},
                  {"0042", true, true},
                  {"123456", false, true},
                  {"1234567", false, false},
                  {"7801234567890", false, false}};
    for (const auto &c : campos) {
        auto r = CamposBusqueda(c.texto);
        EXPECT_EQ(r.basico, c.basico) << c.texto;
        EXPECT_EQ(r.ampliado, c.ampliado) << c.texto;
        EXPECT_TRUE(r.barra);
    }
}

TEST(Codigos, TablaDeDecision) {
    struct Caso {
        const char *texto;
        bool encontrado;
        const char *prompt;
        bool espera, pendiente;
        const char *medida;
        bool porValor;
        // These rows show that a found product wins over a pending quantity and that 0 asks for a
        // quote whatever the state. Unfound numeric codes of five and eight digits are
        // Desconocido, while 123 and a word are NoIngresado.
        Accion accion;
    } casos[] = {
        {"0042", false, PromptProducto, false, false, "", false, Accion::NoExiste},
        {"0042", true, PromptProducto, false, false, "", false, Accion::MostrarProducto},
        {"0042", true, PromptCantidad, true, false, "Kilo", false, Accion::Cantidad},
        {"abc", false, PromptCantidad, true, false, "Kilo", false, Accion::ValorInvalido},
        {"2.5", false, PromptProducto, true, true, "Unidad", false, Accion::SinFraccionUnidad},
        {"2.5", false, PromptValor, true, false, "Kilo", true, Accion::SinFraccionValor},
        {"0.355", false, PromptCantidad, true, false, "Kilo", false, Accion::Cantidad},
        {"3", false, PromptProducto, true, true, "Unidad", false, Accion::Cantidad},
        {"3", true, PromptProducto, true, true, "Unidad", false, Accion::MostrarProducto},
        {"0", false, PromptProducto, true, true, "Unidad", false, Accion::Cotizar},
        {"0", false, PromptProducto, false, false, "", false, Accion::Cotizar},
        {"12345678", false, PromptProducto, false, false, "", false, Accion::Desconocido},
        {"12345", false, PromptProducto, false, false, "", false, Accion::Desconocido},
        {"123", false, PromptProducto, false, false, "", false, Accion::NoIngresado},
        {"ABCDEFG", false, PromptProducto, false, false, "", false, Accion::NoIngresado},
        {"5", false, PromptProducto, false, true, "Kilo", false, Accion::Cantidad},
    };
    for (const auto &c : casos) {
        // The trace pairs the text with the prompt, because the same text expects different
        // actions under different prompts.
        SCOPED_TRACE(QString("%1 %2").arg(c.texto, c.prompt).toStdString());
        EstadoEntrada e{c.prompt, c.espera, c.pendiente, c.medida, c.porValor};
        EXPECT_EQ(Decidir(c.texto, c.encontrado, e), c.accion);
    }
    EXPECT_EQ(MensajeDe(Accion::NoIngresado), "Producto No Ingresado en la Base de Datos.");
}

TEST(Recargo, VentanaNocturna) {
    struct Caso {
        QTime inicio, fin, ahora;
        // Both ends count to the minute: from 22:00 to 06:00, 06:00:59 still applies and 06:01
        // does not. An end before the start wraps past midnight, a daytime window applies only
        // inside it, and unset times or two times of 00:00 apply all day.
        bool aplica;
    } casos[] = {
        {QTime(22, 0), QTime(6, 0), QTime(23, 30), true},
        {QTime(22, 0), QTime(6, 0), QTime(6, 0, 59), true},
        {QTime(22, 0), QTime(6, 0), QTime(6, 1), false},
        {QTime(22, 0), QTime(6, 0), QTime(21, 59), false},
        {QTime(22, 0), QTime(6, 0), QTime(22, 0), true},
        {QTime(), QTime(), QTime(12, 0), true},          // not set: always
        {QTime(0, 0), QTime(0, 0), QTime(15, 0), true},  // both 00:00: always
        {QTime(8, 0), QTime(12, 0), QTime(10, 0), true}, // a day window: inside only
        {QTime(8, 0), QTime(12, 0), QTime(23, 30), false},
        {QTime(8, 0), QTime(12, 0), QTime(7, 59), false},
        {QTime(8, 0), QTime(12, 0), QTime(12, 0), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ahora.toString().toStdString());
        EXPECT_EQ(EnVentanaRecargo(c.ahora, c.inicio, c.fin), c.aplica);
    }
    // Lowercase pan is expected to match a category list that holds PANADERIA; an empty category,
    // or one that is not in the list, gets no surcharge.
    EXPECT_TRUE(
        AplicaRecargo(QTime(23, 0), QTime(22, 0), QTime(6, 0), "pan", "LACTEOS PANADERIA "));
    EXPECT_FALSE(AplicaRecargo(QTime(23, 0), QTime(22, 0), QTime(6, 0), "", "LACTEOS "));
    EXPECT_FALSE(AplicaRecargo(QTime(23, 0), QTime(22, 0), QTime(6, 0), "ASEO", "LACTEOS "));
}

TEST(Cantidades, ValidaCantidad) {
    struct Caso {
        const char *texto;
        bool sobreescribe, porValor;
        const char *medida;
        double precio;
        bool stock;
        bool acepta;
        const char *mensaje;
        double cantidad, subtotal;
        // Rejected rows still report a line quantity: the typed one for 0 and for the failed stock
        // lookup, and 1 for the others.
        const char *textoCantidad;
    } casos[] = {
        {"", true, false, "Unidad", 500, true, true, "", 1, 500, "1,000"},
        {"3", false, false, "Unidad", 500, true, true, "", 3, 1500, "3"},
        {"999.999", false, false, "Kilo", 1000, true, true, "", 999.999, 999999, "999.999"},
        {"1000", false, false, "Kilo", 1000, true, false, "Cantidad o Código no válido.", 1, 0, ""},
        {"999.5", true, false, "Kilo", 1000, true, false, "Cantidad o Código no válido.", 1, 0, ""},
        {"-999.999", false, false, "Kilo", 10, true, true, "", -999.999, -10000, ""},
        {"abc", false, false, "Unidad", 10, true, false, "Cantidad o Código no válido.", 1, 0, ""},
        {"0", false, false, "Unidad", 10, true, false, "Debe ingresar cantidades distintas de 0.",
         0, 0, ""},
        {"2", false, false, "Unidad", 10, false, false,
         "Problemas con la Base. Contacte su Distribuidor.", 2, 0, ""},
        {"0.355", false, false, "Kilo", 990, true, true, "", 0.355, 351, "0.355"},
        {"0,355", false, false, "Kilo", 990, true, true, "", 0.355, 351, "0,355"},
        {"500", false, true, "Kilo", 1000, true, true, "", 0.5, 500, "0,500"},
        {"500", false, true, "Kilo", 0, true, false,
         "El producto tiene precio 0: no se puede vender por valor.", 1, 0, ""},
        {"2", false, true, "Unidad", 300, true, true, "", 2, 600, "2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        // Both price fields get the same value in every call in these tests.
        EntradaCantidad e{c.texto,  c.sobreescribe, c.porValor, c.medida,
                          c.precio, c.precio,       c.stock};
        // For example, 0.355 kg at 990 is 351.45 and is kept as 351; -999.999 at 10 is -9999.99
        // and becomes -10000; by value, 500 at 1000 a kilo is 0.5 kg.
        auto r = ValidaCantidad(e);
        EXPECT_EQ(r.aceptada, c.acepta);
        EXPECT_EQ(r.mensaje, c.mensaje);
        EXPECT_NEAR(r.cantidadLinea, c.cantidad, 1e-9);
        if (c.acepta) {
            EXPECT_DOUBLE_EQ(r.subtotalLinea, c.subtotal);
            // An empty expected text skips this check, so rows such as the negative one leave
            // textoCantidad untested.
            if (*c.textoCantidad) {
                EXPECT_EQ(r.textoCantidad, c.textoCantidad);
            }
        }
    }
    // Ties go to the even peso: 2.5 -> 2, 3.5 -> 4.
    EXPECT_DOUBLE_EQ(ValidaCantidad({"0.5", false, false, "Kilo", 5, 5, true}).subtotalLinea, 2);
    EXPECT_DOUBLE_EQ(ValidaCantidad({"0.5", false, false, "Kilo", 7, 7, true}).subtotalLinea, 4);
}

TEST(Cantidades, NegativosAntesDeValidar) {
    const QString mayor =
        "No puede ingresar cantidad o valor negativo mayor a la cantidad o valor de productos";
    // The last two arguments are what the row already holds. A negative equal to the held quantity
    // (-2 against 2) is allowed and a larger one is refused; with nothing held, any negative is
    // refused with a new-product message that depends on the prompt.
    EXPECT_EQ(ChequeaNegativo(-3, PromptProducto, 2.0, 100.0), mayor);
    EXPECT_EQ(ChequeaNegativo(-2, PromptProducto, 2.0, 100.0), "");
    EXPECT_EQ(ChequeaNegativo(-1, PromptProducto, std::nullopt, std::nullopt),
              "No puede ingresar cantidad negativa a un nuevo producto");
    EXPECT_EQ(ChequeaNegativo(-1, PromptCantidad, std::nullopt, std::nullopt),
              "No puede ingresar cantidad negativa a un nuevo producto");
    // With 0.2 and 1000 held, -300 is refused and -200 is accepted.
    EXPECT_EQ(
        ChequeaNegativo(-300, PromptValor, 0.2, 1000.0),
        "No puede ingresar cantidad o valor negativa mayor a la cantidad o valor de productos");
    EXPECT_EQ(ChequeaNegativo(-200, PromptValor, 0.2, 1000.0), "");
    EXPECT_EQ(ChequeaNegativo(-5, PromptValor, std::nullopt, std::nullopt),
              "No puede ingresar cantidad o valor negativo a un nuevo producto");
}

TEST(Fusion, LineasEnLaVenta) {
    // The existing row has 2 units at 500, a subtotal of 1000, a discount of 150 and a total of
    // 850.
    LineaVenta fila{.codigo = "0042",
                    .descripcion = "LECHE",
                    .precio = 500,
                    .cantidad = 2,
                    .subtotal = 1000,
                    .descuento = 150,
                    .total = 850};
    struct Caso {
        bool existe;
        double cantidad, subtotal;
        Fusion accion;
        // With no existing row, a line is inserted only for a positive quantity. On an existing
        // row, quantity and subtotal are added and the total is the new subtotal less the kept
        // discount, as in 1500 - 150 = 1350; reaching 0 units deletes the row.
        double cantidadFinal, subtotalFinal, totalFinal;
    } casos[] = {
        {false, 1, 500, Fusion::Insertar, 1, 500, 500},
        {false, 0, 0, Fusion::Rechazar, 0, 0, 0},
        {false, -1, -500, Fusion::Rechazar, 0, 0, 0},
        {true, 1, 500, Fusion::Actualizar, 3, 1500, 1350},
        {true, 0, 0, Fusion::Actualizar, 2, 1000, 850},
        {true, -1, -500, Fusion::Actualizar, 1, 500, 350},
        {true, -2, -1000, Fusion::Borrar, 0, 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cantidad);
        // The incoming line has a different description and price, so the test can tell which
        // values survive a merge.
        Linea l{"0042", "LECHE NUEVA", 600, c.cantidad, c.subtotal, c.subtotal};
        auto r = Fusionar(c.existe ? std::optional(fila) : std::nullopt, l);
        EXPECT_EQ(r.accion, c.accion);
        if (c.accion == Fusion::Insertar || c.accion == Fusion::Actualizar) {
            EXPECT_DOUBLE_EQ(r.fila.cantidad, c.cantidadFinal);
            EXPECT_DOUBLE_EQ(r.fila.subtotal, c.subtotalFinal);
            EXPECT_DOUBLE_EQ(r.fila.total, c.totalFinal);
            // A merge keeps the row's discount.
            EXPECT_DOUBLE_EQ(r.fila.descuento, c.accion == Fusion::Insertar ? 0 : 150);
        }
        if (c.accion == Fusion::Actualizar) { // the first registration's text and price stay
            EXPECT_EQ(r.fila.descripcion, "LECHE");
            EXPECT_DOUBLE_EQ(r.fila.precio, 500);
        }
    }
    // Units taken off a row never leave its discount above what is left to charge.
    fila.descuento = 700;
    fila.total = 300;
    auto r = Fusionar(fila, Linea{"0042", "LECHE", 500, -1, -500, -500});
    EXPECT_EQ(r.accion, Fusion::Actualizar);
    EXPECT_DOUBLE_EQ(r.fila.subtotal, 500);
    // Taking off one unit drops the subtotal from 1000 to 500, so the discount is cut from 700 to
    // 500 and the total falls to 0.
    EXPECT_DOUBLE_EQ(r.fila.descuento, 500);
    EXPECT_DOUBLE_EQ(r.fila.total, 0);
}

TEST(Totales, AfectoYExento) {
    // Rows flagged 0 and 1 give the afecto of 1000 + 300. The amounts add up to 2700 but afecto
    // plus exento is 2000, so some rows count toward neither.
    auto r = CalculaAfectoexento({{1000, 0}, {500, 2}, {300, 1}, {700, std::nullopt}, {200, 2}});
    EXPECT_DOUBLE_EQ(r.afecto, 1300);
    EXPECT_DOUBLE_EQ(r.exento, 700);
}

TEST(Alertas, MensajeSegunStock) {
    // A stock equal to the minimum already raises an alert, a negative stock gets its own message,
    // and a stock above the minimum gets none.
    EXPECT_EQ(MensajeAlerta(3, 3).value_or(""), "Stock bajo el mínimo");
    EXPECT_EQ(MensajeAlerta(-1, 3).value_or(""), "Con stock negativo");
    EXPECT_FALSE(MensajeAlerta(4, 3).has_value());
}

TEST(Vendedor, ValidaEntero) {
    EXPECT_TRUE(ValidaEntero("1"));
    EXPECT_TRUE(ValidaEntero("0"));
    EXPECT_FALSE(ValidaEntero(""));
    EXPECT_FALSE(ValidaEntero("x"));
    // Only unsigned digits pass; an empty text and a minus sign are refused.
    EXPECT_FALSE(ValidaEntero("-1"));
}

TEST(ReglasVenta, LeerTecleadoSinLocale) {
    struct Caso {
        const char *texto;
        bool valor;
        // Either a dot or a comma is read as the decimal mark, with at most three decimals, and
        // nan, inf and exponents are refused. With the value flag only whole numbers are read, and
        // 9999999999 is refused there.
        std::optional<double> leido;
    } casos[] = {
        {"0.250", false, 0.25}, {"0,250", false, 0.25},   {"-2", false, -2},
        {"1.2345", false, {}},  {"nan", false, {}},       {"1e3", false, {}},
        {"inf", false, {}},     {"500", true, 500},       {"500.5", true, {}},
        {"-300", true, -300},   {"9999999999", true, {}}, {"", false, {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(LeerTecleado(c.texto, c.valor), c.leido) << c.texto;
    // Typed with a comma, a weight is a weight: 0,355 kg at 1090 is 387 (386.95).
    EXPECT_DOUBLE_EQ(
        ValidaCantidad({"0,355", false, false, "Kilo", 1090, 1090, true}).subtotalLinea, 387);
    // An amount of a product sold by value is whole pesos.
    const auto r = ValidaCantidad({"500", false, true, "Kilo", 1000, 1000, true});
    // 500 pesos at 1000 a kilo is half a kilo, shown with a comma and three decimals; text that is
    // not a number is refused in value mode as well.
    EXPECT_TRUE(r.aceptada);
    EXPECT_EQ(r.textoCantidad, "0,500");
    EXPECT_FALSE(ValidaCantidad({"abc", false, true, "Kilo", 1000, 1000, true}).aceptada);
}
