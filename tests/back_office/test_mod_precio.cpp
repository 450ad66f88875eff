/*
 * Tests the price-change screen TModPrecio and the margin grid TEstMargen over seeded products.
 * The fixture sets VAT to 0.19 and the wine tax to 0.205, then seeds products 0001 to 0005. Each
 * seeded product has cost 100, margin 10, price 110, stock limits 1 to 4, and 10 units in both the
 * shop and the business; 0004 has an empty state and the rest ACTIVO. Tests type into the screens
 * through queued scripts, check field text and focus as they go, and read MAESPRDT and MAESTOCK
 * after committing. The grid tests also follow which rows the grid loads around a chosen product
 * and check that it returns to that product after the price screen closes.
 */
#include "back_office/EstMargen.h"
#include "back_office/IngresoStock.h"
#include "back_office/ModPrecio.h"
#include "core/Ajustes.h"
#include "core/ModeloTabla.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
const char *const Exitosa = "Grabación Exitosa.";

class ModPrecioTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Rates used by the net cost and net price checks in PrecioYMargen.
        Ajustes::Actual().tienda.IVA = 0.19;
        Ajustes::Actual().tienda.TasaVino = 0.205;
        for (int i = 1; i <= 5; ++i)
            producto(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), i == 4 ? "" : "ACTIVO");
        guardar();
    }
    void TearDown() override {
        BaseFresca::TearDown();
    }
    void producto(const QString &codigo, const QString &estado) {
        // Every product is in tax class 4, the wine class, and its barcode is 78 followed by its
        // code, so 0002's barcode is 780002.
        Semilla::Sembrar(
            T(), Semilla::Producto{.codigo = codigo,
                                   .barra = "78" + codigo,
                                   .descripcion = "Producto " + codigo,
                                   .impuesto = 4,
                                   .costo = 100,
                                   .margen = 10,
                                   .precioVenta = 110,
                                   .numero = codigo.toInt(),
                                   .costoNeto = 1,
                                   .precioNeto = 1,
                                   .estado = estado,
                                   .familia = "ABARROTES",
                                   .stock = Semilla::Stock{.descripcion = "Producto " + codigo,
                                                           .minNegocio = 1,
                                                           .maxNegocio = 2,
                                                           .minSala = 3,
                                                           .maxSala = 4,
                                                           .actualNegocio = 10,
                                                           .actualSala = 10,
                                                           .actualBod = 0}});
    }
    void guardar() {
        T().commit();
        T().iniciar();
    }
    // Commits first so that rows saved by the screen are read, then returns the first matching
    // row; when none matches it fails an expectation and returns an empty row.
    bd::Fila fila(const QString &sql, const QString &codigo) {
        guardar();
        auto f = T().primera(sql, {codigo});
        EXPECT_TRUE(f);
        return f ? *f : bd::Fila();
    }
    bd::Fila precios(const QString &codigo) {
        return fila("select COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, DESCRIPCION "
                    "from MAESPRDT where CODIDBASICO = ?",
                    codigo);
    }
    bd::Fila stock(const QString &codigo) {
        return fila("select MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, ACTUALSALA from MAESTOCK "
                    "where CODIDBASICO = ?",
                    codigo);
    }
    // Focus and then Enter, so the button acts as when the keyboard reaches it rather than by a
    // click.
    static void pulsar(QDialog *d, const char *boton) {
        hijo<QPushButton>(d, boton)->setFocus();
        enter(d);
    }
    static QString texto(QDialog *d, const char *campo) { return hijo<QLineEdit>(d, campo)->text(); }
    // The stock dialog the next "Modificación Cantidades Stock" opens: four limits, OK.
    static void limites(std::initializer_list<const char *> v) {
        std::vector<QString> l(v.begin(), v.end());
        // The values are copied into the lambda because the initializer list's array does not
        // outlive this call, while the script runs later in the stock dialog.
        Pantallas::encolarGuion([l](QDialog *s) {
            for (const QString &x : l)
                escribeEnter(s, x);
            // The final Enter accepts the dialog once the four limits are in.
            enter(s);
        });
    }
};
} // namespace

TEST(ModPrecioReglas, PrecioDeVenta) {
    struct {
        const char *texto;
        std::optional<double> esperado;
    } casos[] = {{"1190", 1190.0}, {"0", 0.0}, {"12.5", {}}, {"-3", {}}, {"abc", {}}, {"", {}}};
    // Only a whole non-negative number is a price: 12.5, -3, letters and an empty text give no
    // value.
    for (auto c : casos)
        EXPECT_EQ(ModPrecio::PrecioValido(c.texto), c.esperado) << c.texto;
}

TEST_F(ModPrecioTest, PrecioYMargen) {
    struct {
        const char *costo, *margen, *precio; // precio typed when margen is null
        const char *esperado;                // the computed price or margin
        const char *mensaje;
    } casos[] = {
        {"1000", "19", nullptr, "1190", nullptr},
        {"1000", "0", nullptr, "1000", nullptr},
        {"5", "50", nullptr, "8", nullptr}, // 7.5 goes to the even 8
        {"3", "50", nullptr, "4", nullptr}, // 4.5 goes to the even 4
        {"1000", "-5", nullptr, nullptr, "Margen debe ser mayor que 0%."},
        {"0.01", nullptr, "500", "32000,00", nullptr},
        {"0", nullptr, "500", "32000,00", nullptr},
        {"1000", nullptr, "1190", "19,00", nullptr},
        {"1000", nullptr, "12.5", nullptr, "Debe ingresar un Precio de Venta válido."},
    };
    // Margin 19 on cost 1000 gives 1190; (1190 - 1000) / 1000 gives a margin of 19,00; a cost of
    // 0.01 or 0 with price 500 both show 32000,00.
    TModPrecio pantalla;
    RespondedorGuion r;
    // Only the refusals queue a message, in case order, followed by the final save's message.
    for (auto &c : casos)
        if (c.mensaje)
            r.espera(QString::fromUtf8(c.mensaje));
    r.espera(Exitosa);
    Pantallas::encolarGuion([&](QDialog *d) {
        escribeEnter(d, "0001");
        EXPECT_EQ(nombreFoco(d), "Costo");
        // The cost shows two decimals with a comma and the price a whole number.
        EXPECT_EQ(texto(d, "Costo"), "100,00");
        EXPECT_EQ(texto(d, "Precio"), "110");
        for (auto &c : casos) {
            SCOPED_TRACE(std::string(c.costo) + " " + (c.margen ? c.margen : c.precio));
            hijo<QLineEdit>(d, "Margen")->setText("10"); // a valid margin for the cost's Enter
            hijo<QLineEdit>(d, "Costo")->setFocus();
            escribeEnter(d, c.costo);
            // After a refusal, focus stays in the refused field, Margen or Precio, instead of
            // moving on.
            if (c.margen) {
                hijo<QLineEdit>(d, "Margen")->setFocus();
                escribeEnter(d, c.margen);
                if (c.esperado)
                    EXPECT_EQ(texto(d, "Precio"), c.esperado);
                else
                    EXPECT_EQ(nombreFoco(d), "Margen");
            } else {
                hijo<QLineEdit>(d, "Precio")->setFocus();
                escribeEnter(d, c.precio);
                if (c.esperado)
                    EXPECT_EQ(texto(d, "Margen"), c.esperado);
                else
                    EXPECT_EQ(nombreFoco(d), "Precio");
            }
        }
        // Ends on a valid 1000 and 19, with Enter moving from cost to margin.
        hijo<QLineEdit>(d, "Costo")->setFocus();
        escribeEnter(d, "1000");
        escribeEnter(d, "19");
        EXPECT_EQ(texto(d, "Precio"), "1190");
        pulsar(d, "Grabar");
        // After saving, the code is cleared and the price fields are hidden until another product
        // is entered.
        EXPECT_TRUE(texto(d, "Codigo").isEmpty());
        EXPECT_FALSE(hijo<QLineEdit>(d, "Costo")->isVisible());
    });
    Pantallas::MostrarModal(&pantalla);
    bd::Fila f = precios("0001");
    EXPECT_DOUBLE_EQ(f[0].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(f[1].toDouble(), 19);
    EXPECT_DOUBLE_EQ(f[2].toDouble(), 1190);
    // Class 4 (wine): the net cost keeps the additional tax, the net price drops the VAT.
    EXPECT_DOUBLE_EQ(f[3].toDouble(), 1000 / (1 + 0.19 + 0.205) * (1 + 0.205));
    // 1190 / 1.19 gives a net price of 1000.
    EXPECT_DOUBLE_EQ(f[4].toDouble(), 1190 / 1.19);
    EXPECT_EQ(f[5].toString(), "Producto 0001");
}

// "Grabar" takes a field typed without its Enter through Enter's step: a cost or margin gives
// the price again, a typed price the margin; a value Enter refuses is refused with its message.
TEST_F(ModPrecioTest, GrabarConCamposSinEnter) {
    struct {
        const char *costo, *margen, *precio; // typed without Enter (null: untouched)
        const char *mensaje;                 // the refusal, nothing saved
        double c, m, p;                      // saved (the product starts at 100, 10, 110)
    } casos[] = {
        {"1000", nullptr, nullptr, nullptr, 1000, 10, 1100},
        {nullptr, "20", nullptr, nullptr, 100, 20, 120},
        {nullptr, nullptr, "150", nullptr, 100, 50, 150},
        {"200", nullptr, "300", nullptr, 200, 50, 300},
        {nullptr, "-5", nullptr, "Margen debe ser mayor que 0%.", 100, 10, 110},
        {nullptr, "", nullptr, "Margen debe ser mayor que 0%.", 100, 10, 110},
        {"abc", nullptr, nullptr, "Debe ingresar un valor de Costo mayor o igual a 0.", 100, 10,
         110},
        {nullptr, nullptr, "12.5", "Debe ingresar un Precio de Venta válido.", 100, 10, 110},
    };
    // Cost 1000 typed with the margin untouched saves price 1100; price 150 over cost 100 saves
    // margin 50; cost 200 with price 300 saves margin (300 - 200) / 200 = 50, keeping the typed
    // price rather than recomputing it from the margin.
    for (auto &c : casos) {
        SCOPED_TRACE(std::string(c.costo ? c.costo : "-") + " " + (c.margen ? c.margen : "-") +
                     " " + (c.precio ? c.precio : "-"));
        // Each case resets 0001 to 100, 10 and 110 and commits before a fresh screen, so no case
        // sees another's save.
        T().ejecutar("update MAESPRDT set COSTO = 100, MARGEN = 10, PRECIOVENTA = 110 where "
                     "CODIDBASICO = '0001'");
        guardar();
        TModPrecio pantalla;
        RespondedorGuion r;
        // A refusal is followed by closing the screen, with the abandon question answered yes.
        if (c.mensaje)
            r.espera(QString::fromUtf8(c.mensaje))
                .pregunta("Desea abandonar la Modificación de Precios?", true);
        else
            r.espera(Exitosa);
        Pantallas::encolarGuion([&](QDialog *d) {
            escribeEnter(d, "0001");
            for (auto [campo, valor] : {std::pair{"Costo", c.costo}, std::pair{"Margen", c.margen},
                                        std::pair{"Precio", c.precio}})
                if (valor) {
                    hijo<QLineEdit>(d, campo)->setFocus();
                    // escribe types without Enter, leaving the value for Grabar to take.
                    escribe(d, valor);
                }
            hijo<QPushButton>(d, "Grabar")->click();
            if (c.mensaje)
                d->close();
        });
        Pantallas::MostrarModal(&pantalla);
        bd::Fila f = precios("0001");
        EXPECT_DOUBLE_EQ(f[0].toDouble(), c.c);
        EXPECT_DOUBLE_EQ(f[1].toDouble(), c.m);
        EXPECT_DOUBLE_EQ(f[2].toDouble(), c.p);
    }
}

TEST_F(ModPrecioTest, OtroProductoDejaPreciosYLimitesDelPrimero) {
    TModPrecio pantalla;
    RespondedorGuion r;
    r.pregunta("Desea Cancelar la Modificación de Precios del producto actual: Producto 0001 ?",
               true)
        .espera(Exitosa);
    Pantallas::encolarGuion([&](QDialog *d) {
        escribeEnter(d, "0001");
        // 777 goes into the cost field, which has focus after the code, and is never saved.
        escribeEnter(d, "777");
        // Queued for the stock dialog that the Stock button opens.
        limites({"50", "60", "70", "80"});
        pulsar(d, "Stock");
        EXPECT_EQ(nombreFoco(d), "Grabar");
        hijo<QLineEdit>(d, "Codigo")->setFocus();
        // Entering another product while changes are pending asks whether to cancel the current
        // one; answered yes, 0001's typed cost and limits are dropped.
        escribeEnter(d, "780002"); // the barcode of the second product
        EXPECT_EQ(texto(d, "descripcion"), "Producto 0002");
        EXPECT_EQ(nombreFoco(d), "Costo");
        // Saves 0002 as it was loaded.
        pulsar(d, "Grabar");
    });
    Pantallas::MostrarModal(&pantalla);
    // 0001 keeps cost 100 and limits 1 and 4, and 0002 keeps its seeded minimum of 1.
    EXPECT_DOUBLE_EQ(precios("0001")[0].toDouble(), 100);
    bd::Fila s = stock("0001");
    EXPECT_DOUBLE_EQ(s[0].toDouble(), 1);
    EXPECT_DOUBLE_EQ(s[3].toDouble(), 4);
    EXPECT_DOUBLE_EQ(stock("0002")[0].toDouble(), 1); // no limits were typed for it
}

TEST_F(ModPrecioTest, UnaVentaEnOtraCajaConservaSuStock) {
    TModPrecio pantalla;
    RespondedorGuion r;
    r.espera(Exitosa);
    Pantallas::encolarGuion([&](QDialog *d) {
        escribeEnter(d, "0001");
        limites({"50", "60", "70", "80"});
        pulsar(d, "Stock");
        // Another till sells two units while the screen is open.
        bd::Conexion otra;
        otra.abrir(dm->Parametros);
        bd::Transaccion ot(otra);
        ot.ejecutar("update MAESTOCK set ACTUALSALA = ACTUALSALA - 2 where CODIDBASICO = '0001'");
        ot.commit();
        pulsar(d, "Grabar");
    });
    Pantallas::MostrarModal(&pantalla);
    bd::Fila s = stock("0001");
    EXPECT_DOUBLE_EQ(s[0].toDouble(), 50);
    EXPECT_DOUBLE_EQ(s[1].toDouble(), 60);
    EXPECT_DOUBLE_EQ(s[2].toDouble(), 70);
    EXPECT_DOUBLE_EQ(s[3].toDouble(), 80);
    // Shop stock is 10 - 2 = 8: the save writes the four limits without writing back the stock the
    // screen read earlier.
    EXPECT_DOUBLE_EQ(s[4].toDouble(), 8);
}

TEST_F(ModPrecioTest, CodigoPrevioYCierre) {
    TModPrecio pantalla;
    // CodigoPrevio together with PonerCodigo opens the screen already on 0003.
    pantalla.CodigoPrevio = true;
    pantalla.PonerCodigo("0003");
    RespondedorGuion r;
    r.pregunta("Desea abandonar la Modificación de Precios?", false)
        .pregunta("Desea abandonar la Modificación de Precios?", true)
        .espera("Ningún producto elegido para realizar operación Grabar.");
    bool cerrada = false;
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_EQ(texto(d, "descripcion"), "Producto 0003");
        // The first Escape is answered no and the screen stays open; the second is answered yes
        // and closes it.
        tecla(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        tecla(d, Qt::Key_Escape);
        cerrada = !d->isVisible();
    });
    Pantallas::MostrarModal(&pantalla);
    EXPECT_TRUE(cerrada);
    // Reopened without a preset code: nothing is open.
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_TRUE(texto(d, "Codigo").isEmpty());
        pulsar(d, "Grabar");
        tecla(d, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&pantalla);
}

TEST_F(ModPrecioTest, GrillaDeMargenesVuelveAlMismoProducto) {
    TEstMargen grilla;
    // Preparar(2) shows column 2, which Preparar(1) in ActivaYDesactiva hides.
    grilla.Preparar(2);
    RespondedorGuion r;
    r.espera(Exitosa).pregunta("Desea Cancelar la Modificación de Precios?", true);
    QString trasGrabar, trasCancelar;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *g = hijo<QTableView>(d, "Grilla");
        // The state is not among the columns shown.
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (!g->isColumnHidden(c)) {
                EXPECT_NE(g->model()->headerData(c, Qt::Horizontal).toString(), "Estado") << c;
            }
        }
        EXPECT_FALSE(g->isColumnHidden(2));
        // Typing a code in the grid moves focus to the grid and makes 0003 the current product.
        escribeEnter(d, "0003");
        EXPECT_EQ(nombreFoco(d), "Grilla");
        EXPECT_EQ(grilla.CodigoActual(), "0003");
        // Queued for the price screen that the next Enter opens from the grid on the current
        // product.
        Pantallas::encolarGuion([&](QDialog *p) {
            EXPECT_EQ(texto(p, "Codigo"), "0003");
            EXPECT_EQ(nombreFoco(p), "Costo");
            pulsar(p, "Stock"); // does nothing from the grid: no dialog opens
            hijo<QLineEdit>(p, "Precio")->setFocus();
            // Price 150 over cost 100 gives the saved margin of 50.
            escribeEnter(p, "150");
            enter(p); // Grabar
        });
        enter(d);
        trasGrabar = grilla.CodigoActual();
        // The second visit is cancelled, answered yes; the grid must be back on 0003 after either
        // ending.
        Pantallas::encolarGuion([&](QDialog *p) { pulsar(p, "Cancelar"); });
        enter(d);
        trasCancelar = grilla.CodigoActual();
    });
    Pantallas::MostrarModal(&grilla);
    EXPECT_EQ(trasGrabar, "0003");
    EXPECT_EQ(trasCancelar, "0003");
    EXPECT_DOUBLE_EQ(precios("0003")[2].toDouble(), 150);
    EXPECT_DOUBLE_EQ(precios("0003")[1].toDouble(), 50);
    // The stock minimum is still the seeded 1, since the Stock button did nothing.
    EXPECT_DOUBLE_EQ(stock("0003")[0].toDouble(), 1);
}

// A catalogue of several pages: the grid goes to a product by reading the rows it shows above
// it and the page from it, not the catalogue up to it, and comes back there from the price
// screen; every key that moves brings the rest in code order.
TEST_F(ModPrecioTest, GrillaDeMargenesLeeAlrededorDelProducto) {
    // More than four pages of products, so the chosen product lies deep in the catalogue and a
    // read of everything up to it would show in the row count.
    const int n = 4 * ModeloTabla::Tanda + 50;
    // The block inserts codes 6 to n, zero-padded to four digits, after the five seeded by SetUp.
    T().ejecutar(
        "execute block (N integer = ?) as declare I integer = 6; begin "
        "  while (I <= N) do begin "
        "    insert into MAESPRDT (CODIDBASICO, DESCRIPCION, COSTO, MARGEN, PRECIOVENTA, "
        "      NROREGISTRO) values (lpad(:I, 4, '0'), 'Producto ' || :I, 100, 10, 110, :I); "
        "    I = I + 1; "
        "  end "
        "end",
        {n});
    guardar();
    QStringList todos;
    // Every code in order, to compare against the rows the grid loads.
    for (int i = 1; i <= n; ++i)
        todos << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    // Index 5n/9, a little past the middle of the catalogue.
    const QString elegido = todos[5 * n / 9];
    struct Vista {
        int filas = 0;
        QString primera, actual, arriba;
    };
    // Row count, first loaded row, current code and the row at the top of the viewport, read after
    // pending events are processed.
    auto vista = [](TEstMargen &m, QTableView *g) {
        QApplication::processEvents();
        return Vista{g->model()->rowCount(), g->model()->index(0, 0).data().toString(),
                     m.CodigoActual(), g->model()->index(g->rowAt(0), 0).data().toString()};
    };
    {
        TEstMargen grilla;
        grilla.Preparar(2);
        RespondedorGuion r;
        r.pregunta("Desea Cancelar la Modificación de Precios?", true);
        Vista tecleado, vuelta;
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *g = hijo<QTableView>(d, "Grilla");
            escribeEnter(d, elegido);
            tecleado = vista(grilla, g);
            Pantallas::encolarGuion([&](QDialog *p) { pulsar(p, "Cancelar"); });
            enter(d);
            vuelta = vista(grilla, g);
            d->reject();
        });
        Pantallas::MostrarModal(&grilla);
        for (const Vista &v : {tecleado, vuelta}) {
            EXPECT_EQ(v.actual, elegido);
            // A page from the product, and before it the rows the grid shows above it (the
            // product at its foot) with at most a spare row or two, not a page.
            const int antes = v.filas - ModeloTabla::Tanda;
            EXPECT_GT(antes, 0);
            EXPECT_EQ(v.primera, todos[todos.indexOf(elegido) - antes]);
            EXPECT_LT(v.arriba, elegido) << "no row shown above the product";
            // At most three rows are read above the top row shown.
            EXPECT_LE(todos.indexOf(v.arriba) - todos.indexOf(v.primera), 3)
                << "rows read above those shown";
        }
    }
    struct Caso {
        const char *nombre;
        Qt::Key tecla; // none: the scroll bar to its top
        Qt::KeyboardModifiers con;
        QString fin;
    } casos[] = {
        {"arriba", Qt::Key_Up, Qt::NoModifier, todos.first()},
        {"pagina arriba", Qt::Key_PageUp, Qt::NoModifier, todos.first()},
        {"control inicio", Qt::Key_Home, Qt::ControlModifier, todos.first()},
        {"barra arriba", Qt::Key_unknown, Qt::NoModifier, todos.first()},
        {"abajo", Qt::Key_Down, Qt::NoModifier, todos.last()},
        {"pagina abajo", Qt::Key_PageDown, Qt::NoModifier, todos.last()},
        {"control fin", Qt::Key_End, Qt::ControlModifier, todos.last()},
    };
    // Each key is pressed up to 2n times, stopping once the current product no longer changes or,
    // for the scroll bar, once no rows are added; the end reached must be the first or the last
    // code.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TEstMargen grilla;
        grilla.Preparar(2);
        QString fin;
        QStringList filas;
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *g = hijo<QTableView>(d, "Grilla");
            escribeEnter(d, elegido);
            for (int i = 0; i < 2 * n; ++i) {
                const int antes = g->model()->rowCount();
                const QString actual = grilla.CodigoActual();
                if (c.tecla == Qt::Key_unknown)
                    g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
                else
                    QTest::keyClick(g, c.tecla, c.con);
                QApplication::processEvents();
                if (c.tecla == Qt::Key_unknown ? g->model()->rowCount() == antes
                                               : grilla.CodigoActual() == actual)
                    break;
            }
            // The scroll-bar case is judged by the first loaded row rather than by the current
            // product.
            fin = c.tecla == Qt::Key_unknown ? g->model()->index(0, 0).data().toString()
                                             : grilla.CodigoActual();
            for (int r = 0; r < g->model()->rowCount(); ++r)
                filas << g->model()->index(r, 0).data().toString();
            d->reject();
        });
        Pantallas::MostrarModal(&grilla);
        EXPECT_EQ(fin, c.fin);
        ASSERT_FALSE(filas.isEmpty());
        // The loaded rows must be an unbroken run of codes in order and must still include the
        // chosen product.
        EXPECT_EQ(filas, todos.mid(todos.indexOf(filas.first()), filas.size()));
        EXPECT_TRUE(filas.contains(elegido));
    }
}

TEST_F(ModPrecioTest, ActivaYDesactiva) {
    // The state switches between ACTIVO and ------, and an empty state becomes ACTIVO.
    EXPECT_EQ(EstMargen::EstadoSiguiente("ACTIVO"), "------");
    EXPECT_EQ(EstMargen::EstadoSiguiente("------"), "ACTIVO");
    EXPECT_EQ(EstMargen::EstadoSiguiente(""), "ACTIVO");
    TEstMargen grilla;
    grilla.Preparar(1);
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        // Preparar(1) hides column 2.
        EXPECT_TRUE(hijo<QTableView>(d, "Grilla")->isColumnHidden(2));
        escribeEnter(d, "0004"); // ESTADO empty
        // Enter on the current row switches its state, as the final reads show.
        enter(d);
        EXPECT_EQ(grilla.CodigoActual(), "0004");
        hijo<QLineEdit>(d, "Codigo")->setFocus();
        escribeEnter(d, "0002");
        enter(d);
        // Escape in the grid sends focus back to the code field.
        tecla(d, Qt::Key_Escape);
        EXPECT_EQ(nombreFoco(d), "Codigo");
    });
    Pantallas::MostrarModal(&grilla);
    auto estado = [&](const char *c) {
        return fila("select ESTADO from MAESPRDT where CODIDBASICO = ?", c)[0].toString();
    };
    EXPECT_EQ(estado("0004"), "ACTIVO");
    EXPECT_EQ(estado("0002"), "------");
    // 0001 was never touched and keeps ACTIVO.
    EXPECT_EQ(estado("0001"), "ACTIVO");
}
