/*
 * Drives the product-entry sale screen through AbrirTIngresoProductoVenta, which shows the dialog
 * and returns a SalidaIngreso once it closes. Each test first queues a script with
 * Pantallas::encolarGuion; the script runs once the dialog is shown and works the fields of one of
 * the three sale windows by keyboard or mouse. RespondedorGuion answers the expected message boxes
 * and questions in the order they are declared. After the dialog closes, the test checks the CAJA1
 * rows of TMPVENTA, TMPVENT2 or TMPVENT3 (one table per window), the per-window totals, and the
 * flags the screen leaves in trato and salida. The fixture resets the settings the screen reads
 * and seeds three products, so each test starts from the same till state.
 */
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/ModeloTabla.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/Enlaces.h"
#include "sale_room/Ingprdvt.h"
#include "tests/sale_room/Catalogo.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using Ventana = TIngresoProductoVenta::Ventana;

namespace {
// Each test uses a fresh database and a fresh screen; the settings set here are the ones the tests
// below rely on unless a test changes them.
class PantallaVenta : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
        // With prefix 20 in quantity mode, a label such as 2090043015007 is read as product 0043
        // at 1,500: 1.5 × 990 = 1485 in EtiquetaDeBalanzaEnLaSegundaVenta.
        Ajustes::Actual().tienda.PrefijoBalanza = "20";
        Ajustes::Actual().tienda.ModoBalanza = ModoEtiqueta::Cantidad;
        Ajustes::Actual().equipo.VentasPorValor = false;
        Ajustes::Actual().equipo.TerminalNotaVenta = Ajustes::Actual().equipo.CajaNotaVenta = false;
        Ajustes::Actual().tienda.FamiliasRecargo.clear();
        Ajustes::Actual().tienda.RecargoNocturno = 0;
        Ajustes::Actual().tienda.InicioRecargo = Ajustes::Actual().tienda.FinRecargo = QTime();
        // Privilege level 3 is the level every test here runs the screen at.
        Sesion::Actual().PrivilegioActual = 3;
        // LECHE is a unit product at 500 and PAN a kilo product at 990. JUGO is given
        // std::nullopt, which MensajesDelCuadroDeCodigo treats as a product with no stock row.
        dm->Guardar([](bd::Transaccion &t) {
            AgregaProducto(t, "0042", "LECHE", 500, "Unidad", "7801");
            AgregaProducto(t, "0043", "PAN", 990, "Kilo", "7802", "", "PAN", 2);
            AgregaProducto(t, "0044", "JUGO", 700, "Unidad", "", "", "", 0, std::nullopt);
        });
        inicio = std::make_unique<TInicio>();
        Ajustes::Actual().equipo.TresVentas = true;
        // The screen reaches the start form through the global Inicio, so it must be set before
        // any test opens the screen.
        Inicio = inicio.get();
        // Clears every hook, so a test gets only the sounds, searches and foreign screens it
        // installs itself.
        Enlaces::instalar({});
    }
    void TearDown() override {
        // The screen persists across openings, so deleting it here is what gives the next test a
        // fresh one.
        delete IngresoProductoVenta;
        Inicio = nullptr;
        inicio.reset();
        Enlaces::instalar({});
        // A null date-time releases the clock that PesableConRecargoNocturnoYEsperaDeCantidad
        // pins.
        Reloj::fijar(QDateTime());
        BaseFresca::TearDown();
    }
    // The screen as the cashier has it: active, so focus moves as on the till.
    static TIngresoProductoVenta *S(QDialog *d) {
        // Focus moves between the fields only in an active window, and the tests check
        // focusWidget().
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        return static_cast<TIngresoProductoVenta *>(d);
    }
    // With empty text only Return is sent, which is how the tests confirm the line in hand or move
    // on to Totalizar.
    static void teclea(QWidget *w, const QString &texto) {
        if (!texto.isEmpty())
            QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Leaves the screen without questions (as an aborted entry).
    static void salir(QDialog *d) {
        // The caller reads continua from the returned SalidaIngreso; setting it false before
        // reject makes the close count as an aborted entry.
        static_cast<TIngresoProductoVenta *>(d)->Salida.continua = false;
        d->reject();
    }
    // std::nullopt means no row for that product in the table, and tests use that to show a line
    // was never stored. The commit closes the read so the screen's next writes are not held up.
    std::optional<double> cantidad(const QString &tabla, const QString &codigo) {
        auto v = T().escalar("SELECT CANTIDAD FROM " + tabla +
                                 " WHERE CODIDBASICO = ? AND CAJA = 'CAJA1'",
                             {codigo});
        T().commit();
        if (v.isNull())
            return std::nullopt;
        return v.toDouble();
    }
    std::unique_ptr<TInicio> inicio;
    // What the operation screen hands the entry and gets back from it.
    TotalesVentas totales{};
    TratoOperacion trato;
    SalidaIngreso salida;
};
} // namespace

// Page keys move between the three windows and stop at the ends. With TresVentas off, or
// TerminalNotaVenta on, the entry stays in window 1.
TEST_F(PantallaVenta, TeclasDePagina) {
    struct Caso {
        bool tres, nota;
        int inicio;
        std::vector<Qt::Key> teclas;
        int final;
    } casos[] = {
        {true, false, 1, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}, 2},
        {true, false, 3, {Qt::Key_PageDown}, 3},
        {true, false, 1, {Qt::Key_PageUp}, 1},
        {true, false, 2, {Qt::Key_PageUp}, 1},
        {true, false, 2, {Qt::Key_PageDown}, 3},
        {false, false, 1, {Qt::Key_PageDown}, 1},
        {true, true, 1, {Qt::Key_PageDown, Qt::Key_PageDown}, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.inicio);
        Ajustes::Actual().equipo.TresVentas = c.tres;
        Ajustes::Actual().equipo.TerminalNotaVenta = c.nota;
        trato.ventaElegida = c.inicio;
        int visible = 0;
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *s = S(d);
            for (Qt::Key k : c.teclas)
                QTest::keyClick(s->activa().IngCodigo, k);
            // Exactly one panel must be visible: a second visible panel turns visible into -1,
            // which matches no expected window.
            for (int n = 1; n <= 3; ++n)
                if (s->ventana(n).Panel->isVisible())
                    visible = visible ? -1 : n;
            salir(d);
        });
        salida = AbrirTIngresoProductoVenta(totales, trato);
        EXPECT_EQ(visible, c.final);
        EXPECT_EQ(trato.ventaActiva, c.final);
    }
    // F12 does nothing with "Tres Ventas" off, and toggles the automatic note dialog with it on.
    for (bool tres : {false, true}) {
        Ajustes::Actual().equipo.TresVentas = tres;
        trato.notaVentaAutomatica = false;
        Pantallas::encolarGuion([&](QDialog *d) {
            QTest::keyClick(S(d)->activa().IngCodigo, Qt::Key_F12);
            salir(d);
        });
        salida = AbrirTIngresoProductoVenta(totales, trato);
        EXPECT_EQ(trato.notaVentaAutomatica, tres);
    }
}

TEST_F(PantallaVenta, VentaPorUnidadesYTotalizar) {
    dm->Guardar([](bd::Transaccion &t) {
        // Window 3's row belongs to CAJA2, so it must not set ventaPendiente for this box (checked
        // further down).
        t.ejecutar("INSERT INTO TMPVENT3 (CODIDBASICO, CANTIDAD, TOTAL, CAJA) "
                   "VALUES ('0043', 1, 990, 'CAJA2')");
    });
    trato.ventaElegida = 1;
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        teclea(v.IngCodigo, "0042");
        EXPECT_EQ(v.Cantidad->text(), "1,000");
        EXPECT_EQ(v.SubTotal->text(), "500");
        // The second scan stores the first LECHE with quantity 1, "3" replaces the new line's
        // quantity, and the empty Return stores it: 1 + 3 = 4 units, 4 × 500 = 2000.
        teclea(v.IngCodigo, "0042"); // registers the first, shows the second
        teclea(v.IngCodigo, "3");    // replaces the prepared 1
        teclea(v.IngCodigo, "");
        // Return with nothing in hand moves the focus to Totalizar, and Return there totals the
        // sale with revisarLineas set.
        EXPECT_EQ(d->focusWidget(), v.Totalizar);
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(salida.continua);
    EXPECT_TRUE(salida.revisarLineas);
    EXPECT_EQ(trato.ventaElegida, 1);
    EXPECT_EQ(cantidad("TMPVENTA", "0042").value_or(-1), 4);
    EXPECT_DOUBLE_EQ(totales[0].total, 2000);
    EXPECT_DOUBLE_EQ(totales[0].afecto, 2000);
    EXPECT_DOUBLE_EQ(totales[0].exento, 0);
    EXPECT_FALSE(trato.ventaPendiente); // another cash box's parked sale is not ours

    // A sale parked in window 2 makes the operation screen's pending label blink.
    dm->Guardar([](bd::Transaccion &t) {
        t.ejecutar("INSERT INTO TMPVENT2 (CODIDBASICO, CANTIDAD, TOTAL, CAJA) "
                   "VALUES ('0043', 1, 990, 'CAJA1')");
    });
    // Totalizing again with window 2 holding a CAJA1 row is what sets ventaPendiente.
    Pantallas::encolarGuion([&](QDialog *d) { S(d)->ventana(1).Totalizar->click(); });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(trato.ventaPendiente);
}

// The entry lives as long as the program and empties its code field at every scan: the field
// keeps no undo list of the codes typed before (it grew with every scan of the day).
TEST_F(PantallaVenta, CadaEscaneoDejaElCodigoSinHistoria) {
    trato.ventaElegida = 1;
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        // Three scans in a row: after each one the field must be empty and have nothing to undo.
        for (int i = 0; i < 3; ++i) {
            teclea(v.IngCodigo, "0042");
            EXPECT_EQ(v.IngCodigo->text(), "");
            EXPECT_FALSE(v.IngCodigo->isUndoAvailable()) << "scan " << i;
        }
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
}

TEST_F(PantallaVenta, PesableConRecargoNocturnoYEsperaDeCantidad) {
    // The pinned time falls inside a surcharge window that runs past midnight, so PAN's 990 is
    // shown as 990 + 100 = 1090.
    Reloj::fijar(QDateTime(QDate(2026, 3, 9), QTime(23, 30)));
    Ajustes::Actual().tienda.InicioRecargo = QTime(22, 0);
    Ajustes::Actual().tienda.FinRecargo = QTime(6, 0);
    Ajustes::Actual().tienda.FamiliasRecargo = "PANADERIA ";
    Ajustes::Actual().tienda.RecargoNocturno = 100;
    RespondedorGuion r;
    r.espera("Debe ingresar cantidad.");
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        teclea(v.IngCodigo, "0043");
        EXPECT_EQ(v.Etiqueta->text(), "Cantidad:");
        EXPECT_EQ(v.Precio->text(), "1090");
        // The weight is missing, so Totalizar shows "Debe ingresar cantidad." and the screen stays
        // open.
        v.Totalizar->click(); // the weight is still missing
        EXPECT_TRUE(d->isVisible());
        teclea(v.IngCodigo, "0.355");
        EXPECT_EQ(v.Etiqueta->text(), "Producto:");
        EXPECT_EQ(v.SubTotal->text(), "387"); // 0.355 x 1090 = 386.95
        // Keypad plus on Totalizar totals the sale without revisarLineas, unlike Return in
        // VentaPorUnidadesYTotalizar.
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(salida.continua);
    EXPECT_FALSE(salida.revisarLineas);
    EXPECT_NEAR(cantidad("TMPVENTA", "0043").value_or(-1), 0.355, 1e-9);
    // The stored line keeps the exact weight, while the exempt total takes the rounded subtotal,
    // 387.
    EXPECT_DOUBLE_EQ(totales[0].exento, 387);
}

TEST_F(PantallaVenta, EtiquetaDeBalanzaEnLaSegundaVenta) {
    trato.ventaElegida = 2;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(2);
        // The label's line is only shown (LineaPendiente) until keypad plus stores it and totals
        // window 2 into totales[1].
        teclea(v.IngCodigo, "2090043015007");
        EXPECT_EQ(v.Cantidad->text(), "1,500");
        EXPECT_EQ(v.SubTotal->text(), "1485");
        EXPECT_TRUE(v.LineaPendiente);
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier); // registers it first
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_NEAR(cantidad("TMPVENT2", "0043").value_or(-1), 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(totales[1].total, 1485);
    EXPECT_EQ(trato.ventaActiva, 2);
}

TEST_F(PantallaVenta, MensajesDelCuadroDeCodigo) {
    QStringList sonidos;
    Enlaces::Ganchos g;
    g.reproducirSonido = [&](const QString &a) { sonidos << a; };
    Enlaces::instalar(g);
    RespondedorGuion r;
    // The answers are given in order, one per rejected entry below: unknown code, a short unknown
    // code, a long code with creation declined, a negative quantity, a kilo label on a unit
    // product, a product with no stock row, a fraction on a unit product, a missing seller code,
    // and then Escape, whose abort question is answered yes.
    r.espera("Este producto no existe")
        .espera("Producto No Ingresado en la Base de Datos.")
        .pregunta("¡¡ Este producto no existe  !! ¿ Desea crearlo ?", false)
        .espera("No puede ingresar cantidad negativa a un nuevo producto")
        .espera("El producto consultado no pertenece a la medida KILO...")
        .espera("Existen Problemas con la base. Contacte su distribuidor.")
        .espera("No puede ingresar cantidad en fracciones.")
        .espera("Debe ingresar un código de vendedor")
        .pregunta("Desea abortar el ingreso de productos?", true);
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        teclea(v.IngCodigo, "0099");
        // The refused code stays selected, so the next keys replace it instead of adding to it.
        EXPECT_EQ(v.IngCodigo->selectedText(), "0099");
        teclea(v.IngCodigo, "123"); // typed over the selected text
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "12345678");
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "0042"); // unit product in hand
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "-1");
        // The label confirms the LECHE in hand with its quantity of 1, which is the only line this
        // test ends up storing.
        teclea(v.IngCodigo, "2090042015007"); // registers LECHE, then the label is refused
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "0044"); // no stock row
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "0042");
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "2.5");
        v.IngCodigo->clear();
        // A zero quantity works as a price check: the line is dropped and Cotizar.wav is the only
        // sound played.
        teclea(v.IngCodigo, "0"); // price check drops it
        EXPECT_TRUE(v.DespCodigo->text().isEmpty());
        v.Vendedor->clear();
        v.Totalizar->click();
        QTest::keyClick(v.IngCodigo, Qt::Key_Escape);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_FALSE(salida.continua);
    EXPECT_EQ(sonidos, QStringList{Rutas::En(Rutas::Sonidos(), "Cotizar.wav")});
    EXPECT_EQ(cantidad("TMPVENTA", "0042").value_or(-1), 1);
}

TEST_F(PantallaVenta, BusquedaYFilasDeOtraCaja) {
    // The CAJA2 row in TMPVENTA must not show in this box's grid, which starts empty.
    dm->Guardar([](bd::Transaccion &t) {
        t.ejecutar("INSERT INTO TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) VALUES ('0043', 'PAN', 990, 1, 990, 0, 990, 'CAJA2')");
    });
    Ajustes::Actual().tienda.VisorProductos = true;
    Enlaces::Ganchos g;
    // The search hook stands in for the product finder that keypad plus opens, and picks 0042.
    g.buscarProducto = [](QString &c) {
        c = "0042";
        return true;
    };
    Enlaces::instalar(g);
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        // With no rows in the sale, the product count label is hidden.
        EXPECT_FALSE(v.LblCantidad->isVisible());
        EXPECT_EQ(v.Grilla->model()->rowCount(), 0);
        QTest::keyClick(v.IngCodigo, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(v.Descripcion->text(), "LECHE");
        teclea(v.IngCodigo, "");
        EXPECT_EQ(v.Grilla->model()->rowCount(), 1);
        EXPECT_EQ(v.LblCantidad->text(), "1  Productos en esta Venta");
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_DOUBLE_EQ(totales[0].afecto, 500);
    Ajustes::Actual().tienda.VisorProductos = false;
}

// The grid follows each registered line without reading the table again: after every kind of
// write it shows what a fresh read of the sale's rows shows, in code order.
TEST_F(PantallaVenta, LaGrillaSigueALaTablaSinReleerla) {
    dm->Guardar([](bd::Transaccion &t) {
        // A row of the sale already there, as a loaded note leaves it.
        AgregaProducto(t, "0041", "CAFE", 1500);
        AgregaProducto(t, "0045", "TE", 800);
        t.ejecutar("INSERT INTO TMPVENT2 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) VALUES ('0043', 'PAN', 990, 1, 990, 0, 990, 'CAJA1')");
    });
    // Window 2 starts with one row, PAN (0043), so the steps below mix a row that was already
    // there with new ones.
    trato.ventaElegida = 2;
    struct Paso {
        const char *entrada;
        int filas;
    } pasos[] = {
        {"0045", 1}, // shown, not registered yet
        {"0041", 2}, // registers 0045 (after 0043), shows 0041
        {"3", 3},    // 0041 before the others, with its quantity
        {"0041", 3}, // shown again
        {"", 3},     // added to its row
        {"0045", 3},
        {"-1", 2}, // takes 0045's only unit back: its row goes
    };
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(2);
        for (const Paso &p : pasos) {
            SCOPED_TRACE(p.entrada);
            teclea(v.IngCodigo, p.entrada);
            // A fresh read of the same rows with the grid's decimals (three for the quantity, none
            // for the total), so equal cells mean equal shown text.
            ModeloTabla leido;
            leido.cargar(T(), "SELECT CODIDBASICO, DESCRIPCION, CANTIDAD, TOTAL FROM TMPVENT2 "
                              "WHERE CAJA = 'CAJA1' ORDER BY CODIDBASICO");
            T().commit();
            leido.fijarDecimales(2, 3);
            leido.fijarDecimales(3, 0);
            QAbstractItemModel *m = v.Grilla->model();
            ASSERT_EQ(m->rowCount(), p.filas);
            ASSERT_EQ(leido.rowCount(), p.filas);
            for (int f = 0; f < p.filas; ++f)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(m->index(f, c).data(), leido.index(f, c).data()) << f << "," << c;
            EXPECT_EQ(v.LblCantidad->text(),
                      QString::number(p.filas) + "  Productos en esta Venta");
        }
        // 3 + 1 units of 0041 in one row; 0045's row has gone.
        EXPECT_DOUBLE_EQ(cantidad("TMPVENT2", "0041").value_or(-1), 4);
        EXPECT_FALSE(cantidad("TMPVENT2", "0045"));
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
}

// Each write tells the grid of its one row (put in, changed, taken away) and never resets it,
// so the view redoes that row and keeps the others as drawn.
TEST_F(PantallaVenta, CadaLineaAvisaSoloSuFilaALaGrilla) {
    dm->Guardar([](bd::Transaccion &t) {
        AgregaProducto(t, "0041", "CAFE", 1500);
        AgregaProducto(t, "0045", "TE", 800);
    });
    trato.ventaElegida = 1;
    struct Paso {
        const char *entrada;
        int puestas, cambiadas, quitadas;
    } pasos[] = {
        {"0045", 0, 0, 0}, // shown, not registered yet
        {"0041", 1, 0, 0}, // registers 0045
        {"3", 1, 0, 0},    // 0041 with its quantity
        {"0041", 0, 0, 0}, // shown again
        {"", 0, 1, 0},     // added to its row
        {"0045", 0, 0, 0},
        {"-1", 0, 0, 1}, // takes 0045's only unit back
    };
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        QAbstractItemModel *m = v.Grilla->model();
        for (const Paso &p : pasos) {
            SCOPED_TRACE(p.entrada);
            // New spies for each step, so the counts belong to that step alone; a reset must never
            // happen.
            QSignalSpy reinicios(m, &QAbstractItemModel::modelReset),
                puestas(m, &QAbstractItemModel::rowsInserted),
                cambiadas(m, &QAbstractItemModel::dataChanged),
                quitadas(m, &QAbstractItemModel::rowsRemoved);
            teclea(v.IngCodigo, p.entrada);
            EXPECT_EQ(reinicios.count(), 0);
            EXPECT_EQ(puestas.count(), p.puestas);
            EXPECT_EQ(cambiadas.count(), p.cambiadas);
            EXPECT_EQ(quitadas.count(), p.quitadas);
        }
        EXPECT_EQ(m->rowCount(), 1);
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
}

// On opening, each of the three sales' grids shows its own table's rows of this cash box, in
// code order, and none of another box's.
TEST_F(PantallaVenta, AlAbrirCadaGrillaMuestraSusFilas) {
    const struct {
        const char *tabla, *codigo, *caja;
    } filas[] = {{"TMPVENTA", "0044", "CAJA1"}, {"TMPVENTA", "0042", "CAJA1"},
                 {"TMPVENT2", "0043", "CAJA1"}, {"TMPVENT2", "0042", "CAJA2"},
                 {"TMPVENT3", "0042", "CAJA2"}, {"TMPVENT3", "0043", "CAJA1"},
                 {"TMPVENT3", "0041", "CAJA1"}};
    dm->Guardar([&](bd::Transaccion &t) {
        for (const auto &f : filas)
            t.ejecutar(QStringLiteral("INSERT INTO %1 (CODIDBASICO, CANTIDAD, TOTAL, CAJA) "
                                      "VALUES (?, 1, 100, ?)")
                           .arg(f.tabla),
                       {f.codigo, f.caja});
    });
    const QStringList esperado[] = {{"0042", "0044"}, {"0043"}, {"0041", "0043"}};
    trato.ventaElegida = 1;
    RespondedorGuion r;
    Pantallas::encolarGuion([&](QDialog *d) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            QAbstractItemModel *m = S(d)->ventana(n).Grilla->model();
            QStringList codigos;
            for (int f = 0; f < m->rowCount(); ++f)
                codigos << m->index(f, 0).data().toString().trimmed();
            EXPECT_EQ(codigos, esperado[n - 1]);
            EXPECT_EQ(S(d)->ventana(n).LblCantidad->text(),
                      QString::number(codigos.size()) + "  Productos en esta Venta");
        }
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
}

TEST_F(PantallaVenta, ImprimirBoletaEnLasTresVentanas) {
    // With printing on, every window's "print" box starts checked and its receipt box is disabled.
    Ajustes::Actual().equipo.ImprimeBoleta = true; // Imp = "S": the three boxes start checked
    trato.ventaElegida = 2;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *s = S(d);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_TRUE(s->ventana(n).CheckImprimir->isChecked()) << n;
            EXPECT_FALSE(s->ventana(n).CheckBoleta->isEnabled()) << n;
        }
        // The click lands 5 pixels from the left at half the height, where the check box's own
        // indicator is drawn.
        QTest::mouseClick(s->ventana(2).CheckImprimir, Qt::LeftButton, {},
                          QPoint(5, s->ventana(2).CheckImprimir->height() / 2));
        // Unchecking in one window unchecks all three, and the choice is saved to the ini file as
        // Imp = N and clears boletaPorImprimir.
        for (int n = 1; n <= 3; ++n) {
            EXPECT_FALSE(s->ventana(n).CheckImprimir->isChecked());
            EXPECT_TRUE(s->ventana(n).CheckBoleta->isEnabled());
        }
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_FALSE(Ajustes::Actual().equipo.ImprimeBoleta);
    EXPECT_EQ(ArchivoIni(Rutas::ConfigIni()).leer("Imagen", "Imp"), "N");
    EXPECT_FALSE(trato.boletaPorImprimir);
}

TEST_F(PantallaVenta, CerrarSinProductosPregunta) {
    RespondedorGuion r;
    r.pregunta("Desea terminar el ingreso de productos sin haber ingresado ninguno?", false)
        .pregunta("Desea terminar el ingreso de productos sin haber ingresado ninguno?", true);
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        // Totalizing an empty sale asks first; "no" keeps the screen open, and "yes" on the second
        // press closes it as aborted.
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_FALSE(salida.continua);
}

TEST_F(PantallaVenta, ImportaDelCatalogoAuxiliar) {
    const QString aux = dir->path() + "/auxiliar";
    QDir().mkpath(aux);
    Ajustes::Actual().equipo.DirAuxiliar = aux;
    ASSERT_TRUE(EscribeCatalogo(aux + "/MaesPrdt.db",
                                {{"7809999999999", "ACEITE 1L", "Unidad", 0, 1500.4, 30.0, 1990.5,
                                  "S", 1260.8, 1672.7, "A", "ABARROTES"}}));
    dm->Guardar([](bd::Transaccion &t) {
        // NUEVOPRD holds the codes free for new products. 0001 already has a live product, so the
        // import takes 0002, which has a stray stock row of 99.
        t.ejecutar("DELETE FROM NUEVOPRD");
        t.ejecutar("INSERT INTO NUEVOPRD VALUES ('0001', '*** DISPONIBLE ***')");
        t.ejecutar("INSERT INTO NUEVOPRD VALUES ('0002', '*** DISPONIBLE ***')");
        t.ejecutar("INSERT INTO NUEVOPRD VALUES ('0003', '*** DISPONIBLE ***')");
        AgregaProducto(t, "0001", "VIVO", 100); // a live product on a pool code stays
        t.ejecutar("INSERT INTO MAESTOCK (CODIDBASICO, ACTUALNEGOCIO) VALUES ('0002', 99)");
    });
    QStringList revisados;
    Enlaces::Ganchos g;
    g.revisarProducto = [&](const QString &c) {
        revisados << c;
        return true;
    };
    Enlaces::instalar(g);
    const QString importar = "¡¡ Este producto no existe, pero fue encontrado  en la Base de "
                             "Datos Auxiliar !! ¿ Desea importarlo ?";
    RespondedorGuion r;
    r.pregunta(importar, false)
        .pregunta("¡¡ Este producto no existe  !! ¿ Desea crearlo ?", false)
        .pregunta(importar, true);
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        // Declining the import leads to the creation question, which is declined too; afterwards
        // 0002 must still have no product row.
        teclea(v.IngCodigo, "7809999999999"); // declined: nothing claimed
        EXPECT_EQ(T().escalar("SELECT COUNT(*) FROM MAESPRDT WHERE CODIDBASICO = '0002'").toInt(),
                  0);
        T().commit();
        v.IngCodigo->clear();
        teclea(v.IngCodigo, "7809999999999");
        EXPECT_EQ(v.DespCodigo->text(), "0002");
        // The imported price is rounded half to even, so 1990.5 is shown as 1990.
        EXPECT_EQ(v.Precio->text(), "1990"); // 1990.5 rounded to even
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    // The review hook is called once, for the accepted import only.
    EXPECT_EQ(revisados, QStringList{"7809999999999"});
    auto p = T().primera("SELECT * FROM MAESPRDT WHERE CODIDBASICO = '0002'");
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)["CODIDAMPLIADO"].toString(), "0002");
    EXPECT_EQ((*p)["DESCRIPCION"].toString(), "ACEITE 1L");
    EXPECT_DOUBLE_EQ((*p)["COSTO"].toDouble(), 1500);
    EXPECT_EQ((*p)["FAMILIA"].toString(), "ABARROTES");
    auto s = T().primera("SELECT * FROM MAESTOCK WHERE CODIDBASICO = '0002'");
    // The stray stock of 99 is reset to 0 when 0002 is taken over, and the minimum is set to 6.
    EXPECT_DOUBLE_EQ((*s)["ACTUALNEGOCIO"].toDouble(), 0);
    EXPECT_DOUBLE_EQ((*s)["MINNEGOCIO"].toDouble(), 6);
    EXPECT_EQ(T().escalar("SELECT DESCRIPCION FROM NUEVOPRD WHERE CODIDBASICO = '0002'").toString(),
              "ACEITE 1L");
    EXPECT_EQ(T().escalar("SELECT DESCRIPCION FROM MAESPRDT WHERE CODIDBASICO = '0001'").toString(),
              "VIVO");
    // Rollback ends the read transaction of the checks above.
    T().rollback();
    Ajustes::Actual().equipo.DirAuxiliar.clear();
}

TEST_F(PantallaVenta, TeclasDeFuncionAbrenPantallasAjenas) {
    trato.boleta = "123";
    QStringList abiertas;
    Enlaces::Ganchos g;
    g.cancelaCredCli = [&] { abiertas << "TCancelaCredCli"; };
    g.cambiaBoleta = [&] { abiertas << "TForm_CambiaBoleta"; };
    Enlaces::instalar(g);
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *s = S(d);
        // F5 and F2 call their hooks while the entry stays open; window 3 then shows the receipt
        // number taken from trato.boleta.
        QTest::keyClick(s->activa().IngCodigo, Qt::Key_F5);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(s->activa().IngCodigo, Qt::Key_F2);
        EXPECT_EQ(s->ventana(3).lblBoleta->text(), "Nro:123");
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_EQ(abiertas, QStringList({"TCancelaCredCli", "TForm_CambiaBoleta"}));
}

TEST_F(PantallaVenta, VentaPorValorYCodigoDeVendedor) {
    Ajustes::Actual().equipo.VentasPorValor = true;
    dm->Guardar([](bd::Transaccion &t) { AgregaProducto(t, "0050", "QUESO", 1000, "Kilo"); });
    RespondedorGuion r;
    r.espera("Debe ingresar un código de vendedor mayor o igual a 0.")
        .espera("El código del vendedor no es válido.")
        .espera("Debe ingresar Valor.");
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        // A seller code of "x" is refused on Return and the focus stays on the field. Totalizar
        // then refuses the sale for the invalid seller.
        v.Vendedor->setText("x");
        teclea(v.Vendedor, "");
        EXPECT_EQ(d->focusWidget(), v.Vendedor);
        v.Totalizar->click();
        v.Vendedor->setText("2");
        teclea(v.Vendedor, "");
        EXPECT_EQ(d->focusWidget(), v.IngCodigo);
        // With sales by value, a kilo product asks for an amount: empty Return gives "Debe
        // ingresar Valor.", and 500 at 1000 a kilo gives 0,500.
        teclea(v.IngCodigo, "0050");
        EXPECT_EQ(v.Etiqueta->text(), "Valor:");
        teclea(v.IngCodigo, "");
        teclea(v.IngCodigo, "500");
        EXPECT_EQ(v.Cantidad->text(), "0,500");
        EXPECT_EQ(v.SubTotal->text(), "500");
        v.Totalizar->click();
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_NEAR(cantidad("TMPVENTA", "0050").value_or(-1), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(totales[0].total, 500);
    // The screen survives the close, so the seller code stays in the field.
    EXPECT_EQ(IngresoProductoVenta->ventana(1).Vendedor->text(), "2");
    Ajustes::Actual().equipo.VentasPorValor = false;
}

TEST_F(PantallaVenta, AlertaDeStockQueNoSeEscribeNoDejaNadaEnMano) {
    // ARROZ under its minimum: the alert is due and its file cannot be written.
    dm->Guardar([](bd::Transaccion &t) {
        // ARROZ is below its minimum, so showing it is due to write a stock alert.
        AgregaProducto(t, "0045", "ARROZ", 800, "Unidad", "7803", "", "", 0, 0.0, 5);
    });
    Ajustes::Actual().tienda.ExportaArchivos = true;
    Ajustes::Actual().equipo.DirExportacion = dir->path() + "/export";
    // Making the alert file's path a directory is what makes its writing fail.
    ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion + "/AlertaStockCritico.txt"));
    RespondedorGuion r;
    r.espera("No se pudo escribir el archivo AlertaStockCritico.txt.");
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        teclea(v.IngCodigo, "0042");
        teclea(v.IngCodigo, "3"); // LECHE x3 = 1500, registered
        teclea(v.IngCodigo, "0045");
        // After the failed write nothing is left in hand, so Totalizar stores only the three
        // LECHE.
        EXPECT_FALSE(v.ProductoMostrado);
        EXPECT_EQ(v.Cantidad->text(), "");
        v.Totalizar->click();
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    Ajustes::Actual().tienda.ExportaArchivos = false;
    Ajustes::Actual().equipo.DirExportacion.clear();
    EXPECT_EQ(cantidad("TMPVENTA", "0042").value_or(-1), 3);
    EXPECT_FALSE(cantidad("TMPVENTA", "0045")) << "ARROZ stored with the last line's amounts";
    EXPECT_DOUBLE_EQ(totales[0].total, 1500);
}

TEST_F(PantallaVenta, SinImpNoSeMarcaImprimirBoleta) {
    Ajustes::Actual().equipo.ImprimeBoleta = false;
    Ajustes::Actual().equipo.GrabaBoleta = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *s = S(d);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_FALSE(s->ventana(n).CheckImprimir->isChecked()) << n;
            EXPECT_TRUE(s->ventana(n).CheckBoleta->isEnabled()) << n;
            EXPECT_TRUE(s->ventana(n).CheckBoleta->isChecked()) << n;
        }
        teclea(s->ventana(1).IngCodigo, "0042");
        s->ventana(1).Totalizar->click();
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(salida.continua);
    EXPECT_FALSE(trato.boletaPorImprimir);
}

TEST_F(PantallaVenta, CantidadConComaComoConPunto) {
    Pantallas::encolarGuion([&](QDialog *d) {
        Ventana &v = S(d)->ventana(1);
        teclea(v.IngCodigo, "0043"); // PAN, 990 a kilo
        // A comma and a point both read as the decimal mark: 0,355 × 990 = 351.45, shown as 351.
        teclea(v.IngCodigo, "0,355");
        EXPECT_EQ(v.SubTotal->text(), "351"); // 351.45
        teclea(v.IngCodigo, "0043");
        teclea(v.IngCodigo, "0.145");
        v.Totalizar->click();
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    // The second 0043 is added to the same row: 0.355 + 0.145 = 0.5.
    EXPECT_NEAR(cantidad("TMPVENTA", "0043").value_or(-1), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(totales[0].total, 351 + 144); // 143.55 -> 144
}

// F5 in the sale entry: the customer pays the passbook, the entry comes back.
TEST_F(PantallaVenta, F5CobraLaLibretaYVuelveALaVenta) {
    dm->Guardar([](bd::Transaccion &t) {
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
        // Seeds a box and a passbook customer (internal code JS) owing 1000, backed by one
        // passbook line that the payment must clear.
        Semilla::Sembrar(t, Semilla::Cliente{.id = 1,
                                             .rut = "123456785",
                                             .codInterno = "JS",
                                             .codBarra = "B1",
                                             .nombre = "Juan Soto",
                                             .fono = "55",
                                             .direccion = "Sur 1",
                                             .tipoCredito = 1,
                                             .estadoCredito = 1,
                                             .deudaMaxBoleta = 0,
                                             .deudaMaxLibreta = 10000,
                                             .priFechPago = 5,
                                             .segFechPago = 0,
                                             .deuda = Semilla::Deuda{.libreta = 1000}});
        t.ejecutar("insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, "
                   "PRECIO, SUBTOTAL) values ('123456785', ?, ?, 1, '0042', 2, 500, 1000)",
                   {QDateTime(QDate(2026, 3, 1), QTime()),
                    QDateTime(QDate(2026, 3, 1), QTime(8, 0))});
    });
    // The box number and user are what the payment writes into its cash row, checked below.
    Ajustes::Actual().caja.NumeroCaja = 1;
    Sesion::Actual().UsuarioActual = "ana";
    Enlaces::Ganchos g;
    g.cancelaCredCli = [] { MostrarTCancelaCredCli(nullptr); }; // as the program installs it
    Enlaces::instalar(g);
    bool oculta = false, vuelve = false;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *s = S(d);
        // Queued from inside the entry's script, so it runs when F5 opens the payment dialog; at
        // that point the entry must be hidden.
        Pantallas::encolarGuion([&](QDialog *p) {
            oculta = !d->isVisible();
            teclea(p->findChild<QLineEdit *>("CodigoCliente"), "JS");
            auto *combo = p->findChild<QComboBox *>("ComboDeuda");
            EXPECT_EQ(combo->currentText(), "Libreta");
            QTest::keyClick(combo, Qt::Key_Return);
            auto *monto = p->findChild<QLineEdit *>("TotalPagar");
            monto->selectAll();
            teclea(monto, "1000");
            EXPECT_EQ(p->focusWidget(), p->findChild<QPushButton *>("Pagar"));
            QTest::keyClick(p->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(s->activa().IngCodigo, Qt::Key_F5);
        // The entry must be visible again once the payment dialog closes.
        vuelve = d->isVisible();
        salir(d);
    });
    salida = AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(oculta);
    EXPECT_TRUE(vuelve);
    // Makes sure T() has a transaction open before the checks read the tables.
    T().asegurarActiva();
    EXPECT_EQ(T().escalar("select DEUDALIBRETA from TOTDEUDA").toDouble(), 0);
    EXPECT_EQ(T().escalar("select count(*) from TRXDDLIB").toInt(), 0);
    auto caja = T().primera("select CODOPERACION, TOTAL, USUARIO from TRXCAJA");
    ASSERT_TRUE(caja);
    // One cash row under code 16 for the whole 1000, recorded with the session's user.
    EXPECT_EQ((*caja)[0].toInt(), 16);
    EXPECT_EQ((*caja)[1].toDouble(), 1000);
    EXPECT_EQ((*caja)[2].toString(), "ana");
    T().commit();
}
