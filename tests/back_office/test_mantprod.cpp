/*
 * Drives the product maintenance screen through keyboard and mouse scripts against a fresh
 * database, then checks MAESPRDT, MAESTOCK and the NUEVOPRD code pool. The fixture fixes IVA at
 * 0.19 and the wine rate at 0.15 in the settings, builds the screen, loads its families and resets
 * the static Mantprod flags used when a sale asks for a new product. Helpers seed a product with
 * its stock row and pool description, open the screen modally with a queued script, and fill a new
 * product field by field in the order that Enter moves focus. Nested dialogs such as stock and
 * search are driven by queuing another script just before the key that opens them.
 * RespondedorGuion holds the expected messages and answers, in order.
 */
#include "back_office/IngresoStock.h"
#include "back_office/Mantprod.h"
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
const char *const Aceptado = "Código de Identificación Básico aceptado";
const char *const Recuerde = "Recuerde presionar ENTER para confirmar cada dato";

class MantProductosTest : public BaseFresca {
protected:
    // The tax settings are fixed before the screen is built, so the derived net values checked
    // below come from known rates.
    void SetUp() override {
        BaseFresca::SetUp();
        Ajustes::Actual().tienda.IVA = 0.19;
        Ajustes::Actual().tienda.TasaVino = 0.15;
        pantalla = std::make_unique<TMantProductos>();
        pantalla->CargaFamilias();
        // These Mantprod values are static and outlive a test; DesdeLaVentaCreaYCierraSolo sets
        // them, so each test starts them cleared.
        Mantprod::NuevoDesdeVenta = false;
        Mantprod::CodigoNuevoProducto.clear();
        Mantprod::ProductoCreado = false;
    }
    void TearDown() override {
        pantalla.reset();
        BaseFresca::TearDown();
    }
    // The seeded stock limits 1, 2, 3 and 4 are what ModificarSinAbrirStockConservaLimites expects
    // to survive. sala and bodega give the hall and warehouse balances that
    // EliminarConSaldoYSinSaldo relies on.
    void producto(const QString &codigo, const QString &descripcion, const QString &barra,
                  double sala = 0, double bodega = 0) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                .barra = barra,
                                                .ampliado = codigo,
                                                .descripcion = descripcion,
                                                .medida = "Unidad",
                                                .impuesto = 0,
                                                .costo = 100,
                                                .margen = 10,
                                                .precioVenta = 110,
                                                .tipoActivo = "Fijo",
                                                .estado = "ACTIVO",
                                                .familia = "ABARROTES",
                                                .stock = Semilla::Stock{.descripcion = descripcion,
                                                                        .minNegocio = 1,
                                                                        .maxNegocio = 2,
                                                                        .minSala = 3,
                                                                        .maxSala = 4,
                                                                        .actualNegocio = 0,
                                                                        .actualSala = sala,
                                                                        .actualBod = bodega}});
        // The pool row for the code gets the product's description, marking the code as taken. The
        // commit makes the seed visible to the screen and to other connections.
        T().ejecutar("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?",
                     {descripcion, codigo});
        T().commit();
        T().iniciar();
    }
    // The NUEVOPRD description tells whether a code is free: "*** DISPONIBLE ***" marks a free
    // code.
    QString pool(const QString &codigo) {
        return T()
            .escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = ?", {codigo})
            .toString();
    }
    int cuenta(const QString &sql) { return T().escalar(sql).toInt(); }
    // Unlike the tax tests, no commit happens here; producto already commits its seed.
    void abrir(Pantallas::Guion g) {
        Pantallas::encolarGuion(std::move(g));
        Pantallas::MostrarModal(pantalla.get());
    }
    // Clicks directly, skipping the focus and Enter path that the keyboard tests exercise.
    static void click(QDialog *d, const char *boton) { hijo<QPushButton>(d, boton)->click(); }
    // Starts a new product with `codigo` and fills it up to its amounts, by keyboard.
    static void nuevo(QDialog *d, const char *codigo) {
        click(d, "Nuevo");
        escribeEnter(d, codigo);
        completa(d);
    }
    // Confirms cost, margin and price in turn.
    static void montos(QDialog *d, const char *costo, const char *margen, const char *precio) {
        for (const char *v : {costo, margen, precio})
            escribeEnter(d, v);
    }
    // Fills the rest of a new product from the barcode box on, by keyboard.
    static void completa(QDialog *d) {
        // Each Enter confirms a field and moves focus on. After the last combo, focus lands on
        // Costo.
        enter(d); // barcode as proposed
        enter(d); // extended code as proposed
        hijo<QComboBox>(d, "ComboEstado")->setCurrentIndex(0);
        enter(d);
        hijo<QComboBox>(d, "Familia")->setCurrentIndex(0);
        enter(d);
        hijo<QComboBox>(d, "Impuesto")->setCurrentIndex(4); // Vino
        enter(d);
        escribeEnter(d, "Vino Tinto");
        hijo<QComboBox>(d, "ComboTipoActivo")->setCurrentIndex(0);
        enter(d);
        hijo<QComboBox>(d, "ComboMedida")->setCurrentIndex(0);
        enter(d);
    }
    std::unique_ptr<TMantProductos> pantalla;
};
} // namespace

// Covers a whole keyboard entry: the empty table message, the refused three-digit code, then the
// accepted code with its barcode proposed. Amounts follow, then a stock dialog script, the save,
// and finally the written net values and stock limits.
TEST_F(MantProductosTest, NuevoProductoPorTecladoConStockYNetos) {
    RespondedorGuion r;
    r.espera("Nada en la base")
        .espera("Código Básico DEBE ser de 4 dígitos. Desde 0001 a 9999, siempre debe poseer 4 "
                "dígitos. Por ejemplo para ingresar un producto con código 157, Ud. debe "
                "ingresar 0157 . Por favor vuelva a ingresar.")
        .espera(Aceptado)
        .espera("Grabación Exitosa");
    bool vioPrecio = false;
    abrir([&](QDialog *d) {
        click(d, "Nuevo");
        EXPECT_EQ(nombreFoco(d), "IngCodBox");
        escribeEnter(d, "157");
        // After the refusal an empty table still checks only the form of the code.
        escribeEnter(d, "0157");
        EXPECT_EQ(nombreFoco(d), "CodBarra");
        EXPECT_EQ(hijo<QLineEdit>(d, "CodBarra")->text(), "0157");
        completa(d);
        EXPECT_EQ(nombreFoco(d), "Costo");
        // Cost alone computes no price; the margin then gives 1340 × 1.19 = 1594.6, shown rounded
        // as 1595.
        escribeEnter(d, "1340");
        EXPECT_EQ(nombreFoco(d), "Margen"); // no margin yet: nothing computed
        escribeEnter(d, "19");
        vioPrecio = hijo<QLineEdit>(d, "PrecioVenta")->text() == "1595";
        EXPECT_EQ(nombreFoco(d), "PrecioVenta");
        escribeEnter(d, "1190");
        EXPECT_EQ(nombreFoco(d), "Stock");
        // Queued before Enter on Stock opens the stock dialog. The four amounts fill its limits in
        // order, and focus then rests on OK.
        Pantallas::encolarGuion([](QDialog *s) {
            for (const char *v : {"6", "12", "6", "12"})
                escribeEnter(s, v);
            EXPECT_EQ(nombreFoco(s), "OK");
            enter(s);
        });
        enter(d); // Stock
        EXPECT_EQ(nombreFoco(d), "Grabar");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Nuevo");
    });
    EXPECT_TRUE(vioPrecio);
    auto f = T().primera("select DESCRIPCION, IMPUESTO, COSTO, PRECIOVENTA, COSTONETO, PRECIONETO, "
                         "MARGEN from MAESPRDT where CODIDBASICO = '0157'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0].toString(), "Vino Tinto");
    EXPECT_EQ((*f)[1].toInt(), 4);
    // Net cost and price without the wine tax and VAT; the margin from cost and price.
    const std::pair<int, double> netos[] = {{4, 1150}, {5, 1000}, {6, (1190.0 / 1340 - 1) * 100}};
    for (auto [columna, valor] : netos)
        EXPECT_NEAR((*f)[columna].toDouble(), valor, 1e-9) << (*f).nombre(columna).toStdString();
    auto s = T().primera("select MINNEGOCIO, MAXSALA, ACTUALBOD, DESCRIPCION from MAESTOCK "
                         "where CODIDBASICO = '0157'");
    ASSERT_TRUE(s);
    // MINNEGOCIO and MAXSALA take the first and second values typed, 6 and 12; the warehouse
    // balance of a new product starts at 0.
    const double limites[] = {6, 12, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*s)[i].toDouble(), limites[i]) << (*s).nombre(i).toStdString();
    EXPECT_EQ((*s)[3].toString(), "Vino Tinto");
    // Saving the product also writes its description into its pool row.
    EXPECT_EQ(pool("0157"), "Vino Tinto");
}

// Cost 1000 with margin 19 gives 1190. Changing the cost to 1002 with the margin set gives 1002 ×
// 1.19 = 1192.38, left unrounded. A price of 400000 would mean a margin near 39820%, so it shows
// the 32000 ceiling.
TEST_F(MantProductosTest, CostoYMargenCalculanElPrecio) {
    producto("0001", "Pan", "111");
    RespondedorGuion r;
    r.espera(Aceptado);
    abrir([&](QDialog *d) {
        nuevo(d, "0010");
        auto *precio = hijo<QLineEdit>(d, "PrecioVenta");
        escribeEnter(d, "1000"); // cost, margin empty
        escribeEnter(d, "19");   // margin: rounded price
        EXPECT_EQ(precio->text(), "1190");
        hijo<QLineEdit>(d, "Costo")->setFocus();
        escribeEnter(d, "1002"); // cost with a margin: unrounded price
        EXPECT_EQ(precio->text(), "1192.38");
        escribeEnter(d, "25"); // margin: 1252.5 rounds to the even 1252
        EXPECT_EQ(precio->text(), "1252");
        escribeEnter(d, "400000"); // price: margin capped
        EXPECT_EQ(hijo<QLineEdit>(d, "Margen")->text(), "32000,00");
    });
}

TEST_F(MantProductosTest, MontosInvalidosSeRechazanEnEnterYAlGrabar) {
    producto("0001", "Pan", "111");
    RespondedorGuion r;
    r.espera(Aceptado)
        .espera("Debe ingresar un valor de Costo mayor o igual a 0.")
        .espera("Debe ingresar un valor de Costo mayor o igual a 0.")
        .espera("Margen debe ser mayor que 0%.");
    abrir([&](QDialog *d) {
        nuevo(d, "0010");
        // Enter refuses a negative cost and keeps focus on Costo.
        escribeEnter(d, "-5");
        EXPECT_EQ(nombreFoco(d), "Costo");
        // Typed and never confirmed: the save checks it again.
        escribe(d, "abc");
        hijo<QLineEdit>(d, "Margen")->setText("10");
        hijo<QLineEdit>(d, "PrecioVenta")->setText("100");
        // Marks the stock as entered so the save gets past the stock check and reaches the amount
        // checks.
        pantalla->StockIngresado = true;
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "Costo");
        hijo<QLineEdit>(d, "Costo")->setText("100");
        hijo<QLineEdit>(d, "Margen")->setText("diez");
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "Margen");
    });
    // Neither refused save wrote the product.
    EXPECT_EQ(cuenta("select count(*) from MAESPRDT where CODIDBASICO = '0010'"), 0);
}

TEST_F(MantProductosTest, CodigoRepetidoYBarraDeOtroProducto) {
    // Two products, so one can try to take the other's code and barcode.
    producto("0001", "Pan", "7801");
    producto("0002", "Leche", "7802");
    RespondedorGuion r;
    r.espera("Código de Identificación Básico ya ingresado. Ingrese Nuevamente.")
        .pregunta("Desea abandonar el Ingreso?", true)
        .espera("Código de Barra ya ingresado. Verifique producto.")
        .espera("Código de Barra ya ingresado. Verifique producto.");
    abrir([&](QDialog *d) {
        click(d, "Nuevo");
        // An existing code is refused for a new product and focus stays in the code box. Cancelar
        // then asks whether to abandon, and yes ends the entry.
        escribeEnter(d, "0001");
        EXPECT_EQ(nombreFoco(d), "IngCodBox");
        click(d, "Cancelar");
        click(d, "Modificar");
        escribeEnter(d, "0002");
        EXPECT_EQ(nombreFoco(d), "CodBarra");
        escribeEnter(d, "7801"); // Pan's barcode, on Enter
        EXPECT_EQ(nombreFoco(d), "CodBarra");
        // Leaving by Tab repeats the barcode check, so focus still stays.
        tecla(d, Qt::Key_Tab); // and on leaving
        EXPECT_EQ(nombreFoco(d), "CodBarra");
        escribeEnter(d, "7802"); // its own
        // The product's own barcode passes and focus moves to the extended code.
        EXPECT_EQ(nombreFoco(d), "CodIDAmpliado");
    });
}

TEST_F(MantProductosTest, RecordatorioDeEnterSalvoConShiftTab) {
    producto("0002", "Leche", "7802");
    RespondedorGuion r;
    r.espera(Recuerde);
    abrir([&](QDialog *d) {
        click(d, "Modificar");
        escribeEnter(d, "0002");
        // Tab without Enter in CodBarra raises the reminder and keeps focus there.
        tecla(d, Qt::Key_Tab);
        EXPECT_EQ(nombreFoco(d), "CodBarra");
        tecla(d, Qt::Key_Tab, Qt::ShiftModifier); // Shift alone first: no reminder
        EXPECT_NE(nombreFoco(d), "CodBarra");
    });
}

TEST_F(MantProductosTest, ModificarCodigoInexistenteLiberaElPool) {
    producto("0002", "Leche", "7802");
    // Codes 0005 and 0006 are marked taken in the pool without any product behind them.
    T().ejecutar("update NUEVOPRD set DESCRIPCION = 'Perdido' where CODIDBASICO in ('0005', "
                 "'0006')");
    T().commit();
    T().iniciar();
    RespondedorGuion r;
    r.espera("Producto No Ingresado.").espera("Producto No Ingresado.");
    abrir([&](QDialog *d) {
        click(d, "Modificar");
        // Modifying 0005 finds no product, reports it and frees its pool row.
        escribeEnter(d, "0005");
        escribeEnter(d, "00006"); // not 4 characters: a barcode, frees nothing
    });
    EXPECT_EQ(pool("0005"), "*** DISPONIBLE ***");
    EXPECT_EQ(pool("0006"), "Perdido");
}

TEST_F(MantProductosTest, ModificarSinAbrirStockConservaLimites) {
    producto("0002", "Leche", "7802");
    RespondedorGuion r;
    r.espera("Grabación Exitosa");
    abrir([&](QDialog *d) {
        // The stale lower limit must not reach the stock row, because the stock dialog is never
        // opened for this product.
        pantalla->LimiteMinNegocio = "99"; // left over from another product
        click(d, "Modificar");
        escribeEnter(d, "0002");
        // The stock dialog, a child of the screen, has a field of the same name.
        hijo<QWidget>(d, "PanelCampos")
            ->findChild<QLineEdit *>("Descripcion")
            ->setText("Leche Entera");
        click(d, "Grabar");
    });
    auto s = T().primera("select MINNEGOCIO, MAXSALA, DESCRIPCION from MAESTOCK where "
                         "CODIDBASICO = '0002'");
    // The seeded limits 1 (MINNEGOCIO) and 4 (MAXSALA) survive, while the new description is
    // copied into the stock row.
    EXPECT_EQ((*s)[0].toDouble(), 1);
    EXPECT_EQ((*s)[1].toDouble(), 4);
    EXPECT_EQ((*s)[2].toString(), "Leche Entera");
}

TEST_F(MantProductosTest, EliminarConSaldoYSinSaldo) {
    // Leche has 0.6 in the hall. Pan has 2 in the hall and −2 in the warehouse.
    producto("0002", "Leche", "7802", 0.6, 0);
    producto("0003", "Pan", "7803", 2, -2);
    RespondedorGuion r;
    // Leche is refused for its balance even after yes. Pan is kept after no, then deleted after
    // yes.
    r.pregunta("Desea Eliminar el Producto?", true)
        .espera("Existe Saldo, no puede eliminar.")
        .pregunta("Desea Eliminar el Producto?", false)
        .espera("Producto se mantiene en la Base.")
        .pregunta("Desea Eliminar el Producto?", true)
        .espera("Producto Eliminado de la Base.");
    abrir([&](QDialog *d) {
        for (const char *codigo : {"0002", "0003", "0003"}) {
            click(d, "Eliminar");
            escribeEnter(d, codigo);
            EXPECT_EQ(nombreFoco(d), "Nuevo");
        }
    });
    EXPECT_EQ(cuenta("select count(*) from MAESPRDT where CODIDBASICO = '0002'"), 1);
    EXPECT_EQ(cuenta("select count(*) from MAESPRDT where CODIDBASICO = '0003'"), 0);
    // Deleting removes the stock row as well and frees the code in the pool.
    EXPECT_EQ(cuenta("select count(*) from MAESTOCK where CODIDBASICO = '0003'"), 0);
    EXPECT_EQ(pool("0003"), "*** DISPONIBLE ***");
}

TEST_F(MantProductosTest, StockNoConfirmadoParaNuevoProducto) {
    RespondedorGuion r;
    r.espera("Nada en la base")
        .espera(Aceptado)
        .pregunta("Desea terminar el ingreso de Stock?", true)
        .espera("No se ingresaron los Totales de Stock.")
        .espera("No ha Ingresado el Stock.");
    abrir([&](QDialog *d) {
        nuevo(d, "0010");
        montos(d, "100", "10", "110");
        // The stock dialog is closed without confirming. The screen asks to end the stock entry
        // and reports that no totals were entered.
        Pantallas::encolarGuion([](QDialog *s) { s->close(); });
        enter(d); // Stock
        // The save then refuses the missing stock and sends focus to Stock.
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "Stock");
    });
}

TEST_F(MantProductosTest, BusquedaConMasPideCodigoLibre) {
    producto("0001", "Aceite Maravilla", "7801");
    producto("0002", "Aceite Oliva", "7802");
    RespondedorGuion r;
    r.espera(Aceptado);
    abrir([&](QDialog *d) {
        click(d, "Nuevo");
        Pantallas::encolarGuion([](QDialog *b) {
            EXPECT_EQ(b->windowTitle(), "Ingresar - Mostrar Productos y Código");
            escribeEnter(b, "oliva"); // found 0002: the first free code after it is 0003
            enter(b);                 // list -> Elegir
            enter(b);
        });
        // The keypad plus opens the product search dialog, whose queued script picks the result.
        tecla(d, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(hijo<QLineEdit>(d, "CodIDBasico")->text(), "0003");
        EXPECT_EQ(nombreFoco(d), "CodBarra");
    });
}

TEST_F(MantProductosTest, DesdeLaVentaCreaYCierraSolo) {
    producto("0001", "Pan", "7801");
    // In this mode the screen opens ready for a new code without pressing Nuevo. It closes by
    // itself after the save and sets ProductoCreado.
    Mantprod::NuevoDesdeVenta = true;
    RespondedorGuion r;
    r.espera(Aceptado).espera("Grabación Exitosa");
    bool cerro = false;
    abrir([&](QDialog *d) {
        EXPECT_EQ(nombreFoco(d), "IngCodBox");
        escribeEnter(d, "0010");
        completa(d);
        montos(d, "100", "10", "110");
        Pantallas::encolarGuion([](QDialog *s) {
            for (const char *v : {"1", "2", "1", "2"})
                escribeEnter(s, v);
            enter(s);
        });
        enter(d);
        enter(d); // Grabar
        cerro = !d->isVisible();
    });
    EXPECT_TRUE(cerro);
    EXPECT_TRUE(Mantprod::ProductoCreado);
    EXPECT_EQ(cuenta("select count(*) from MAESPRDT where CODIDBASICO = '0010'"), 1);
}

// Values that parse as special, out-of-range or non-decimal numbers are not amounts. Each case
// types all three fields without Enter, so only the save checks them, and no product is written.
TEST_F(MantProductosTest, NanInfYDesbordeNoSonMontos) {
    producto("0001", "Pan", "111");
    const char *const CostoInvalido = "Debe ingresar un valor de Costo mayor o igual a 0.";
    const char *const MargenInvalido = "Margen debe ser mayor que 0%.";
    const char *const SinPrecio = "Debe asignarle un Precio de Venta.";
    struct {
        const char *costo, *margen, *precio;
        const char *mensaje; // what the save says
    } casos[] = {
        {"nan", "10", "110", CostoInvalido},   {"inf", "10", "110", CostoInvalido},
        {"1e400", "10", "110", CostoInvalido}, {"9999999999", "10", "110", CostoInvalido},
        {"100", "nan", "110", MargenInvalido}, {"100", "-inf", "110", MargenInvalido},
        {"100", "10", "NaN", SinPrecio},       {"100", "10", "infinity", SinPrecio},
        {"100", "10", "1e3", SinPrecio},       {"100", "10", "0x10", SinPrecio},
    };
    for (auto c : casos) {
        RespondedorGuion r;
        r.espera(Aceptado).espera(c.mensaje);
        abrir([&](QDialog *d) {
            nuevo(d, "0010");
            for (auto [campo, valor] : {std::pair{"Costo", c.costo}, std::pair{"Margen", c.margen},
                                        std::pair{"PrecioVenta", c.precio}}) {
                hijo<QLineEdit>(d, campo)->setFocus();
                escribe(d, valor);
            }
            pantalla->StockIngresado = true;
            click(d, "Grabar");
        });
        // Streams the failing case's inputs after the assertion message.
        EXPECT_EQ(cuenta("select count(*) from MAESPRDT where CODIDBASICO = '0010'"), 0)
            << c.costo << " " << c.margen << " " << c.precio;
    }
    // Enter in the field refuses them as well.
    struct {
        const char *campo, *valor, *mensaje;
    } enter_[] = {{"Costo", "nan", CostoInvalido},
                  {"Costo", "inf", CostoInvalido},
                  {"Margen", "inf", MargenInvalido},
                  {"Margen", "nan", MargenInvalido}};
    // Here only the margin is left unconfirmed while the bad value is confirmed with Enter. The
    // field keeps focus and no price is computed.
    for (auto c : enter_) {
        RespondedorGuion r;
        r.espera(Aceptado).espera(c.mensaje);
        QString precio, foco;
        abrir([&](QDialog *d) {
            nuevo(d, "0010");
            escribeEnter(d, "100"); // cost
            escribe(d, "10");       // margin, not confirmed
            hijo<QLineEdit>(d, c.campo)->setFocus();
            escribeEnter(d, c.valor);
            precio = hijo<QLineEdit>(d, "PrecioVenta")->text();
            foco = nombreFoco(d);
        });
        EXPECT_EQ(foco, c.campo) << c.valor;
        EXPECT_EQ(precio, "") << "no price from " << c.valor;
    }
}

// A code already used by another product, typed and left with the mouse, is first caught at the
// save. Focus returns to that field, and the other product's row stays the only match.
TEST_F(MantProductosTest, CodigoDeOtroProductoSeRevisaAlGrabarAunqueSeSalgaConElMouse) {
    producto("0001", "Pan", "7801");
    producto("0002", "Leche", "7802");
    struct {
        const char *campo, *valor, *mensaje;
        const char *columna;
    } casos[] = {
        {"CodBarra", "7801", "Código de Barra ya ingresado. Verifique producto.", "CODBARRA"},
        {"CodIDAmpliado", "0001",
         "Código de Identificación Ampliado ya ingresado. Verifique producto.", "CODIDAMPLIADO"},
    };
    for (auto c : casos) {
        RespondedorGuion r;
        r.espera(c.mensaje);
        QString foco;
        abrir([&](QDialog *d) {
            click(d, "Modificar");
            escribeEnter(d, "0002");
            auto *campo = hijo<QLineEdit>(d, c.campo);
            campo->setFocus();
            escribe(d, c.valor);
            // Left with the mouse, not Enter or Tab: nothing is checked on the way out.
            QTest::mouseClick(hijo<QWidget>(d, "PanelCampos")->findChild<QLineEdit *>("Descripcion"),
                              Qt::LeftButton);
            click(d, "Grabar");
            foco = nombreFoco(d);
        });
        EXPECT_EQ(foco, c.campo);
        EXPECT_EQ(cuenta(QStringLiteral("select count(*) from MAESPRDT where %1 = '%2'")
                             .arg(c.columna, c.valor)),
                  1)
            << c.campo;
    }
}

TEST_F(MantProductosTest, SinFilaDeStockNoSeGrabaEnSilencio) {
    producto("0002", "Leche", "7802");
    // The product exists but its stock row is gone.
    T().ejecutar("delete from MAESTOCK where CODIDBASICO = '0002'");
    T().commit();
    T().iniciar();
    RespondedorGuion r;
    r.espera("Error de Ingreso de Producto.").espera("No ha Ingresado el Stock.");
    abrir([&](QDialog *d) {
        click(d, "Modificar");
        escribeEnter(d, "0002");
        // Opening Stock with no stock row reports an entry error. The save then refuses, and no
        // stock row is created.
        click(d, "Stock");
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "Stock");
    });
    EXPECT_EQ(cuenta("select count(*) from MAESTOCK where CODIDBASICO = '0002'"), 0);
}

TEST_F(MantProductosTest, TextoPegadoLargoOConControlSeNombraYNoSeGraba) {
    producto("0002", "Leche", "7802");
    const QString largo(80, u'L');
    RespondedorGuion r;
    r.espera("Descripción: caben 50 caracteres y el texto tiene 80. Acórtelo.")
        .espera("Código de Barra: el texto tiene caracteres no permitidos. Corríjalo.");
    QString pegado, conEsc;
    abrir([&](QDialog *d) {
        click(d, "Modificar");
        escribeEnter(d, "0002");
        auto *descripcion = hijo<QWidget>(d, "PanelCampos")->findChild<QLineEdit *>("Descripcion");
        descripcion->selectAll();
        // A paste containing ESC is refused whole and the box keeps "Leche".
        descripcion->insert(QString::fromUtf16(u"Leche\x1b" u"p000")); // a paste with ESC
        conEsc = descripcion->text();
        descripcion->selectAll();
        descripcion->insert(largo); // a long paste is kept whole, not cut
        pegado = descripcion->text();
        // The save names the 80-character description against its 50-character room and sends
        // focus to it.
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "Descripcion");
        descripcion->setText("Leche");
        // Text that did not come from the keyboard is checked at save too.
        hijo<QLineEdit>(d, "CodBarra")->setText(QString::fromUtf16(u"78\r\n02"));
        click(d, "Grabar");
        EXPECT_EQ(nombreFoco(d), "CodBarra");
    });
    EXPECT_EQ(conEsc, "Leche") << "the paste with a control character is refused";
    EXPECT_EQ(pegado, largo);
    EXPECT_EQ(T().escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = '0002'")
                  .toString(),
              "Leche");
}

// Another till holds the product's row past the installation's wait: the busy message, and
// what was typed stays in its box to save again.
TEST_F(MantProductosTest, FilaTomadaPorOtraCajaDiceOcupadaYConservaLoEscrito) {
    // Commits so the test's transaction holds no lock on the row the other connection updates.
    producto("0002", "Leche", "7802");
    T().commit();
    // Lowers the lock wait so the blocked save gives up quickly instead of stalling the test.
    dm->EsperaBloqueo = 1;
    // A second connection to the same database updates the product and keeps its transaction open,
    // holding the row.
    TMainDataModule otra;
    otra.Parametros.baseDatos = Rutas::BaseDatos();
    otra.Abrir();
    otra.DefaultTrans.asegurarActiva();
    otra.DefaultTrans.ejecutar("update MAESPRDT set PRECIOVENTA = 120 where CODIDBASICO = '0002'");
    RespondedorGuion r;
    r.espera(QString::fromUtf8("La base de datos está ocupada por otra caja. Intente nuevamente."))
        .espera("Grabación Exitosa");
    abrir([&](QDialog *d) {
        click(d, "Modificar");
        escribeEnter(d, "0002");
        auto *descripcion = hijo<QWidget>(d, "PanelCampos")->findChild<QLineEdit *>("Descripcion");
        descripcion->setText("Leche Entera");
        click(d, "Grabar");
        EXPECT_EQ(descripcion->text(), "Leche Entera");
        // Releasing the other connection's lock lets the second Grabar save the kept text.
        otra.DefaultTrans.rollback();
        click(d, "Grabar");
    });
    otra.TendaroDB.cerrar();
    EXPECT_EQ(T().escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = '0002'").toString(),
              "Leche Entera");
}

// "Salir" closes the screen as "&Terminar" does: at once when idle, after the question while a
// new product is being entered (No keeps it open).
TEST_F(MantProductosTest, SalirCierraComoTerminar) {
    producto("0001", "Arroz", "7801");
    RespondedorGuion r;
    r.espera(Aceptado);
    // The first question is answered no, so the screen stays open. The second is answered yes, and
    // it closes.
    r.pregunta("Desea abandonar el Ingreso del Nuevo Producto?", false);
    r.pregunta("Desea abandonar el Ingreso del Nuevo Producto?", true);
    bool abiertaTrasNo = false;
    abrir([&](QDialog *d) {
        auto *salir = hijo<QPushButton>(d, "Salir");
        ASSERT_NE(salir, nullptr);
        EXPECT_TRUE(salir->isVisibleTo(d));
        EXPECT_EQ(salir->text(), "Salir");
        click(d, "Nuevo");
        escribeEnter(d, "0002");
        salir->setFocus();
        enter(d);
        abiertaTrasNo = d->isVisible();
        salir->setFocus();
        enter(d);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(abiertaTrasNo);
    // Only the seeded product exists; the abandoned 0002 was never written.
    EXPECT_EQ(cuenta("select count(*) from MAESPRDT"), 1);
    abrir([&](QDialog *d) {
        hijo<QPushButton>(d, "Salir")->setFocus();
        enter(d);
        EXPECT_FALSE(d->isVisible()) << "idle: closes without a question";
    });
}
