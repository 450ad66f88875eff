/*
 * Drives the promotion maintenance screen with queued screen scripts and key presses, then checks
 * the PROMOCION, DETPROMOCION and RECETA tables. Each screen test seeds three products and tells
 * the responder which messages to expect and how to answer each question. It then queues a script
 * for the next modal screen, shows the screen and reads the database afterwards. The line dialog's
 * script is queued inside the main screen's script, just before the Enter that opens it. The last
 * test calls DatosPromocion::CostoYMargen directly, with no screen and no fixture.
 */
#include "back_office/DatosPromocion.h"
#include "back_office/MantPromocion.h"
#include "core/BusquedaGral.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace teclado;

namespace {

// Message texts the screen is expected to show; a change to the screen's wording has to be copied
// here.
const QString Aceptada = QString::fromUtf8("Identificación de Promoción Aceptada.");
const QString Tomada = QString::fromUtf8("Identificación de Promoción ya ingresada. Ingrese Otra.");
const QString Agregado = QString::fromUtf8("Producto agregado a la promoción");
const QString Salir = QString::fromUtf8("¿Desea salir de Promociones?");
const QString Invalido = QString::fromUtf8("Valor inválido");

class MantPromocionTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Three products with sale price and net cost: Harina 900 and 300, Queso 2000 and 1000,
        // and Pizza 4400 with no cost, the product used as the recipe in CostoDeLaReceta.
        struct {
            const char *cod, *desc;
            double precio, costoNeto;
        } prods[] = {{"0001", "Harina", 900, 300}, {"0002", "Queso", 2000, 1000},
                     {"0003", "Pizza", 4400, 0}};
        for (auto p : prods)
            Semilla::Sembrar(T(), Semilla::Producto{.codigo = p.cod,
                                                    .descripcion = p.desc,
                                                    .medida = "Unidad",
                                                    .impuesto = 0,
                                                    .costo = p.costoNeto,
                                                    .precioVenta = p.precio,
                                                    .costoNeto = p.costoNeto,
                                                    .precioNeto = p.precio});
        // Committed before any screen opens, so the seeded rows are stored and not held in a
        // pending transaction.
        T().commit();
        // Level 3 is set so that none of these tests meets a privilege refusal.
        Sesion::Actual().PrivilegioActual = 3;
        // Scripts left by an earlier test are dropped, so the first modal screen runs only this
        // test's script.
        Pantallas::limpiarGuiones();
    }
    void TearDown() override {
        // Every queued script must have been used by a screen; a leftover one means an expected
        // dialog never opened.
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        Pantallas::limpiarGuiones();
        BaseFresca::TearDown();
    }
    // A null result converts to 0.
    int contar(const QString &sql) { return T().escalar(sql).toInt(); }
    static QPushButton *boton(QDialog *d, const char *n) { return d->findChild<QPushButton *>(n); }
    // The line dialog, typed by keys from its code field: product, price, quantity, accept.
    static void lineaPorTeclas(QDialog *d, const QString &codigo, const QString &precio,
                               const QString &cantidad) {
        escribeEnter(d, codigo);
        // A null price skips the price field, as in recipe mode, where a line has only a product
        // and a quantity.
        if (!precio.isNull())
            escribeEnter(d, precio);
        escribeEnter(d, cantidad);
        enter(d); // "&Aceptar"
    }
    // Nuevo, a code and a name, then the line dialog with `lineas` run inside it.
    void nueva(QDialog *d, const QString &codigo, std::function<void(QDialog *)> lineas) {
        boton(d, "Nuevo")->click();
        escribeEnter(d, codigo);
        escribeEnter(d, "Pizza familiar");
        // After the name, focus must be on the products button, so the following Enter opens the
        // line dialog.
        EXPECT_EQ(nombreFoco(d), "btnProductos");
        // Queued before that Enter so that the line dialog, the next modal screen, runs `lineas`.
        Pantallas::encolarGuion(lineas);
        enter(d);
    }
};

} // namespace

// Until "&Grabar" a new promotion stores nothing: abandoning it, by "Cancelar" or by closing
// the screen, leaves no line behind.
TEST_F(MantPromocionTest, NuevaAbandonadaNoGuardaNada) {
    // Both ways of abandoning run on a fresh screen and responder; only the Cancelar path meets
    // the abandon question before the exit question.
    for (bool porCancelar : {true, false}) {
        SCOPED_TRACE(porCancelar ? "Cancelar" : "cerrar");
        RespondedorGuion r;
        // The code is accepted, each of the two lines is reported as added, and both questions are
        // answered yes.
        r.espera(Aceptada).espera(Agregado).espera(Agregado);
        if (porCancelar)
            r.pregunta(QString::fromUtf8("Desea abandonar el Ingreso?"), true);
        r.pregunta(Salir, true);
        TMantPromocion m;
        // Starts at -1 so that a line script that never ran fails the later check against 0.
        int guardadas = -1;
        Pantallas::encolarGuion([&](QDialog *d) {
            nueva(d, "PIZ-1", [&](QDialog *l) {
                lineaPorTeclas(l, "0001", "750", "2");
                lineaPorTeclas(l, "0002", "1500", "1");
                // Counted while the line dialog is still open, after two lines were added, to
                // prove that nothing is written line by line.
                guardadas = contar("select count(*) from DETPROMOCION");
                boton(l, "Terminar")->click();
            });
            // At this point the two lines exist only in the screen's memory.
            EXPECT_EQ(m.Lineas().size(), 2);
            if (porCancelar)
                boton(d, "Cancelar")->click();
            boton(d, "Salir")->click();
        });
        Pantallas::MostrarModal(&m);
        // Checked again after the screen closed: neither the header nor the lines reached the
        // database.
        EXPECT_EQ(guardadas, 0);
        EXPECT_EQ(contar("select count(*) from DETPROMOCION"), 0);
        EXPECT_EQ(contar("select count(*) from PROMOCION"), 0);
    }
}

TEST_F(MantPromocionTest, GrabarEscribeCabeceraYLineasJuntas) {
    RespondedorGuion r;
    r.espera(Aceptada).espera(Agregado).espera(QString::fromUtf8("Grabación Exitosa."));
    TMantPromocion m;
    Pantallas::encolarGuion([&](QDialog *d) {
        nueva(d, "PIZ-1", [&](QDialog *l) {
            lineaPorTeclas(l, "0001", "750", "2");
            boton(l, "Terminar")->click();
        });
        boton(d, "Grabar")->click();
    });
    Pantallas::MostrarModal(&m);
    // The stored PRECIO is Harina's seeded sale price 900 and PRECIOPROMO is the typed 750; the
    // join on the header's name proves that both rows were written.
    auto f = T().primera("select D.CODIDBASICO, D.PRECIO, D.PRECIOPROMO, D.CANTIDAD, P.NOMBRE "
                         "from DETPROMOCION D join PROMOCION P on P.CODIGO = D.CODIGO "
                         "where D.CODIGO = 'PIZ-1'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0].toString().trimmed(), "0001");
    EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 900);
    EXPECT_DOUBLE_EQ((*f)[2].toDouble(), 750);
    EXPECT_DOUBLE_EQ((*f)[3].toDouble(), 2);
    EXPECT_EQ((*f)[4].toString(), "Pizza familiar");
}

// Another till saves the same new code first: this one is refused and writes nothing,
// the other till's promotion keeps its own lines.
TEST_F(MantPromocionTest, DosCajasConElMismoCodigoNuevo) {
    RespondedorGuion r;
    r.espera(Aceptada).espera(Agregado).espera(Tomada);
    TMantPromocion m;
    Pantallas::encolarGuion([&](QDialog *d) {
        nueva(d, "PIZ-1", [&](QDialog *l) {
            lineaPorTeclas(l, "0001", "750", "2");
            boton(l, "Terminar")->click();
        });
        // Another till's header and line for the same code are committed between the line dialog
        // and Grabar, so the code was free when accepted and taken when saved.
        T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('PIZ-1', 'De otra caja')");
        T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                     "CANTIDAD) values ('PIZ-1', '0002', 2000, 1800, 1)");
        T().commit();
        boton(d, "Grabar")->click();
        // After the refusal, focus goes back to the code field so that another code can be
        // entered.
        EXPECT_EQ(nombreFoco(d), "IngCodigo");
    });
    Pantallas::MostrarModal(&m);
    EXPECT_EQ(T().escalar("select NOMBRE from PROMOCION where CODIGO = 'PIZ-1'").toString(),
              "De otra caja");
    EXPECT_EQ(contar("select count(*) from DETPROMOCION where CODIGO = 'PIZ-1' and "
                     "CODIDBASICO = '0002'"),
              1);
    EXPECT_EQ(contar("select count(*) from DETPROMOCION"), 1);
}

TEST_F(MantPromocionTest, SinLineasNoSeCierra) {
    // An existing promotion with one line, to be opened, emptied and left.
    T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P1', 'Harina barata')");
    T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, CANTIDAD) "
                 "values ('P1', '0001', 900, 700, 1)");
    T().commit();
    RespondedorGuion r;
    // The exit question is answered yes, yet the screen must still refuse to close without lines
    // and say why.
    r.pregunta(Salir, true)
        .espera(QString::fromUtf8("La promoción debe tener a lo menos 1 producto"));
    TMantPromocion m;
    bool abierta = false;
    Pantallas::encolarGuion([&](QDialog *d) {
        // Queued inside the main script so that it runs in the search dialog that Modificar opens,
        // where P1 is the only promotion.
        Pantallas::encolarGuion([](QDialog *b) { static_cast<TBusquedaGral *>(b)->Eleccion(); });
        boton(d, "Modificar")->click();
        boton(d, "btnModificar")->click();
        // Delete removes the only line, leaving the grid empty.
        tecla(d, Qt::Key_Delete);
        EXPECT_EQ(d->findChild<QTableWidget *>("GridProductos")->rowCount(), 0);
        boton(d, "Salir")->click();
        // Read right after Salir: the screen must still be visible.
        abierta = d->isVisible();
    });
    Pantallas::MostrarModal(&m);
    EXPECT_TRUE(abierta);
    // After the refusal, the header remains and DETPROMOCION holds no line.
    EXPECT_EQ(contar("select count(*) from DETPROMOCION"), 0);
    EXPECT_EQ(contar("select count(*) from PROMOCION"), 1);
}

TEST_F(MantPromocionTest, ValoresInvalidos) {
    struct Caso {
        const char *precio, *cantidad;
    } casos[] = {{"-5", nullptr}, {"abc", nullptr}, {"700", "0"}, {"700", "-1"}, {"700", "x"}};
    // Two bad prices, then three bad quantities after a good price of 700; a null quantity means
    // the price was already refused, so the quantity field is never reached.
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(c.precio, c.cantidad ? c.cantidad : "").toStdString());
        RespondedorGuion r;
        // Each case expects one Invalido and then leaves with yes.
        r.espera(Aceptada).espera(Invalido).pregunta(Salir, true);
        TMantPromocion m;
        Pantallas::encolarGuion([&](QDialog *d) {
            nueva(d, "PX", [&](QDialog *l) {
                escribeEnter(l, "0001");
                escribeEnter(l, c.precio);
                if (c.cantidad)
                    escribeEnter(l, c.cantidad);
                boton(l, "Terminar")->click();
            });
            // No refused value adds a line.
            EXPECT_TRUE(m.Lineas().isEmpty());
            boton(d, "Salir")->click();
        });
        Pantallas::MostrarModal(&m);
    }
}

// A recipe of 2 x 300 and 0.5 x 1000 costs 1100.
TEST_F(MantPromocionTest, CostoDeLaReceta) {
    RespondedorGuion r;
    // In recipe mode the messages speak of the receta rather than the promotion.
    r.espera("Producto agregado a la receta")
        .espera("Producto agregado a la receta")
        .pregunta(Salir, true);
    TMantPromocion m;
    // The code, name and ModoReceta are set before the screen is shown, in place of typing a new
    // code.
    m.IngCodigo()->setText("0003");
    m.Nombre()->setText("Pizza");
    m.ModoReceta = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_EQ(nombreFoco(d), "btnProductos");
        Pantallas::encolarGuion([&](QDialog *l) {
            // No price in recipe mode: 2 of Harina and 0.5 of Queso, whose seeded net costs are
            // 300 and 1000.
            lineaPorTeclas(l, "0001", QString(), "2");
            lineaPorTeclas(l, "0002", QString(), "0.5");
            boton(l, "Terminar")->click();
        });
        enter(d);
        boton(d, "Salir")->click();
    });
    Pantallas::MostrarModal(&m);
    EXPECT_DOUBLE_EQ(m.CostoReceta, 1100);
    // One RECETA row per ingredient, filed under the pizza's own code 0003.
    EXPECT_EQ(contar("select count(*) from RECETA where CODIGO = '0003'"), 2);
}

TEST(CostoYMargen, UnaRecetaSinCostoNoCambiaNada) {
    struct Caso {
        double costoReceta, precio;
        bool cambia;
        double costo, margen;
    } casos[] = {{1100, 2200, true, 1100, 100}, {0, 2200, false, 7, 8}, {-3, 2200, false, 7, 8}};
    // With cost 1100 and price 2200 the margin is (2200 - 1100) / 1100 = 100 percent. A zero or
    // negative recipe cost returns false and leaves the 7 and 8 already in costo and margen.
    for (const Caso &c : casos) {
        double costo = 7, margen = 8;
        EXPECT_EQ(DatosPromocion::CostoYMargen(c.costoReceta, c.precio, costo, margen), c.cambia);
        EXPECT_DOUBLE_EQ(costo, c.costo);
        EXPECT_DOUBLE_EQ(margen, c.margen);
    }
}
