/*
 * Exercises the back-office warehouse menu: cleaning negative stock behind a warning and a
 * password check, printing the totalized inventory for all families or one, generating the three
 * report definitions the menu prints, and the menu's buttons, tab order and F10 key. The
 * MenuBodega fixture saves the two global hooks that open purchase screens and restores them on
 * teardown, because one test replaces them with lambdas that capture its own locals.
 */
#include "back_office/AjusteStock.h"
#include "back_office/AnalisisStock.h"
#include "back_office/Mnbodega.h"
#include "back_office/SalidaBodega.h"
#include "core/Pendientes.h"
#include "core/Rutas.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"
#include "tests/back_office/Teclado.h"
#include "tests/back_office/TiendaBodega.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
const char *const Advertencia = "Esta opción ajustará a 0 todos los registros de Stock que sean "
                                "menores a 0. Desea Continuar?";
const char *const Reingrese = "Por favor reingrese su password para verficar su identidad.";
const char *const Finalizada = "Limpieza de Stock Negativo Finalizada.";

class MenuBodega : public TiendaBodega {
protected:
    void SetUp() override {
        TiendaBodega::SetUp();
        compra = AbrirTOperacionCompra;
        rapida = AbrirTIngresoProductosCompraRapida;
    }
    void TearDown() override {
        AbrirTOperacionCompra = compra;
        AbrirTIngresoProductosCompraRapida = rapida;
        TiendaBodega::TearDown();
    }
    decltype(AbrirTOperacionCompra) compra;
    decltype(AbrirTIngresoProductosCompraRapida) rapida;
};

struct Fila {
    const char *cod;
    double sala, negocio;       // before
    double salaFin, negocioFin; // after
};
// Cleanup floors the floor stock at 0, floors the difference between shop and floor stock at 0,
// and writes their sum as the shop stock: for 0002 the floor keeps 3, 1 − 3 = −2 becomes 0, and
// the shop becomes 3 + 0 = 3.
const Fila limpieza[] = {
    {"0001", -2, 5, 0, 7},  // floor below 0: the warehouse's 7 stays
    {"0002", 3, 1, 3, 3},   // warehouse -2: the shop takes the floor's figure
    {"0003", 0, -4, 0, 0},  // shop below an empty floor
    {"0004", -2, -5, 0, 0}, // both negative
    {"0005", 2, 5, 2, 5},   // clean row
};
} // namespace

TEST_F(MenuBodega, LimpiezaDeSaldosNegativos) {
    for (const Fila &f : limpieza)
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { stock(t, f.cod, f.cod, f.negocio, f.sala, 99); });
    // The question answered No and a refused check change nothing.
    entrar("duena", 2);
    TMenuBodega menu;
    {
        RespondedorGuion r;
        // Answering No to the warning ends the option before any password is asked, so 0001's
        // floor stock is still −2.
        r.pregunta(Advertencia, false);
        Pantallas::encolarGuion([](QDialog *d) { hijo<QPushButton>(d, "Limpieza")->click(); });
        Pantallas::MostrarModal(&menu);
    }
    EXPECT_EQ(stockDe("0001")[1].toDouble(), -2);
    {
        RespondedorGuion r;
        // Yes, then the password typed into the next dialog, then the closing message; the
        // password script is queued before the click that opens that dialog.
        r.pregunta(Advertencia, true).espera(Reingrese).espera(Finalizada);
        Pantallas::encolarGuion([](QDialog *d) {
            Pantallas::encolarGuion(teclear("duena"));
            hijo<QPushButton>(d, "Limpieza")->click();
        });
        Pantallas::MostrarModal(&menu);
    }
    for (const Fila &f : limpieza) {
        const bd::Fila s = stockDe(f.cod);
        EXPECT_EQ(s[1].toDouble(), f.salaFin) << f.cod;
        EXPECT_EQ(s[0].toDouble(), f.negocioFin) << f.cod;
        EXPECT_EQ(s[2].toDouble(), 99) << f.cod; // the warehouse column is not touched
    }
    EXPECT_TRUE(consultar("select 1 from TRXSTOCK").isEmpty());
}

TEST_F(MenuBodega, InventarioTotalizadoPorFamilia) {
    producto("0001", "Arroz", 10, 4, 6, "Unidad", 1000, 600, "ABARROTES");
    producto("0002", "Leche", 5, 5, 0, "Unidad", 900, 500, "LACTEOS");
    familia("LACTEOS");
    EXPECT_EQ(Mnbodega::InventarioTotalizado("TODAS").archivo, "InfInvTotTodos.rpt");
    EXPECT_EQ(Mnbodega::InventarioTotalizado("LACTEOS").archivo, "InfInvTot.rpt");
    entrar("super", 1);
    TMenuBodega menu;
    struct Caso {
        const char *familia; // nullptr: the dialog is cancelled
        const char *titulo;
    } casos[] = {{"TODAS", "Inventario Totalizado - Todas las Familias"},
                 {"LACTEOS", "Inventario Totalizado"},
                 {nullptr, nullptr}};
    // Each pass opens the inventory options from the menu; choosing a family ends in a print
    // preview whose title is recorded, while Escape on the options cancels with a message and no
    // preview, leaving visto empty.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.familia ? c.familia : "cancelado");
        RespondedorGuion r;
        if (!c.familia)
            r.espera("Emisión de Informe Anulada.");
        QString visto;
        Pantallas::encolarGuion([&](QDialog *d) {
            Pantallas::encolarGuion([&](QDialog *opciones) {
                EXPECT_EQ(hijo<QLabel>(opciones, "Titulo")->text(), "Inventario Totalizado");
                if (!c.familia) {
                    tecla(opciones, Qt::Key_Escape);
                    return;
                }
                auto *familia = hijo<QComboBox>(opciones, "Familia");
                ASSERT_GE(familia->findText(c.familia), 0);
                familia->setCurrentIndex(familia->findText(c.familia));
                Pantallas::encolarGuion([&](QDialog *v) {
                    ASSERT_NE(qobject_cast<QPrintPreviewDialog *>(v), nullptr);
                    visto = v->windowTitle();
                    v->reject();
                });
                hijo<QPushButton>(opciones, "OK")->click();
            });
            hijo<QPushButton>(d, "Inventario")->click();
        });
        Pantallas::MostrarModal(&menu);
        // An ASSERT inside a script only leaves that script, so the test checks for a fatal
        // failure and stops before comparing titles.
        if (HasFatalFailure()) // a screen script broke off
            return;
        EXPECT_EQ(visto, c.titulo ? QString::fromUtf8(c.titulo) : QString());
    }
}

// The three definitions this menu prints generate on a small shop.
TEST_F(MenuBodega, DefinicionesGeneran) {
    producto("0001", "Arroz", 10, 4, 6, "Unidad", 1000, 600, "ABARROTES");
    producto("0002", "Leche", 5, 5, 0, "Unidad", 900, 500, "LACTEOS");
    // The analysis runs first so the stock analysis report has figures to print.
    MainDataModule->Guardar([](bd::Transaccion &t) {
        AnalisisStock::Parametros p;
        p.desde = QDate(2026, 12, 1);
        p.hasta = QDate(2026, 12, 14);
        AnalisisStock::Analizar(t, p);
    });
    using V = Informe::Valor;
    struct Caso {
        const char *archivo;
        QVector<V> valores;
        QStringList contiene, noContiene;
    } casos[] = {
        {"InfInvTotTodos.rpt", {V::Texto("TODAS")}, {"Arroz", "Leche", "LACTEOS", "6000"}, {}},
        {"InfInvTot.rpt", {V::Texto("LACTEOS")}, {"Leche", "2500"}, {"Arroz"}},
        {"AnalisisStock.rpt",
         {V::Texto("12/01/2026"), V::Texto("12/14/2026"), V::Texto("10"), V::Texto("TODAS")},
         {"12/01/2026", "Arroz", "Leche"},
         {}},
    };
    // 6000 and 2500 equal each product's first stock figure times the 600 and 500 passed to
    // producto; the analysis report takes its two dates month first, then the days and the family.
    for (const Caso &c : casos) {
        Informe::Ejecucion run(Informe::Definicion::Cargar(Rutas::CarpetaInformes(), c.archivo));
        run.fijarParametros(c.valores);
        // The definition is loaded from the reports folder, given its parameter values, and run
        // against the store's database; its text is then searched for each expected string.
        const QString texto = run.generar(dm->TendaroDB).texto();
        for (const QString &s : c.contiene)
            EXPECT_TRUE(texto.contains(s)) << c.archivo << " " << s.toStdString() << "\n"
                                           << texto.toStdString();
        for (const QString &s : c.noContiene)
            EXPECT_FALSE(texto.contains(s)) << c.archivo << " " << s.toStdString();
    }
}

TEST_F(MenuBodega, BotonesYTeclas) {
    entrar("super", 1);
    TMenuBodega menu;
    QVector<bool> modos;
    int rapidas = 0;
    // The purchase button must call this hook with true and the return button with false, each
    // equal to Mnbodega::ModoCompra at call time and with the menu as the calling dialog.
    AbrirTOperacionCompra = [&](QDialog *llamador, bool modo) {
        EXPECT_EQ(llamador, &menu);
        EXPECT_EQ(Mnbodega::ModoCompra, modo);
        modos << modo;
    };
    AbrirTIngresoProductosCompraRapida = [&](QDialog *) { ++rapidas; };
    QStringList orden;
    bool sobreMenu = false, ocultoTrasSalida = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_EQ(nombreFoco(d), "ComprasRap");
        // Walks the focus chain from ComprasRap, taking each push button's name once until ten are
        // found, which gives the tab order checked below.
        for (QWidget *w = d->focusWidget(); orden.size() < 10; w = w->nextInFocusChain())
            if (qobject_cast<QPushButton *>(w) && !orden.contains(w->objectName()))
                orden << w->objectName();
        hijo<QPushButton>(d, "ComprasRap")->click();
        hijo<QPushButton>(d, "Compras")->click();
        hijo<QPushButton>(d, "Devolucion")->click();
        Pantallas::encolarGuion([&](QDialog *p) {
            // The Dif parameter form is the menu's own FormPar and opens over the still visible
            // menu.
            sobreMenu = p == menu.FormPar() && menu.isVisible();
            p->reject();
        });
        hijo<QPushButton>(d, "Dif")->click();
        Pantallas::encolarGuion([&](QDialog *s) {
            // The exit screen opens with the menu hidden.
            ocultoTrasSalida = menu.isVisible();
            tecla(s, Qt::Key_Escape);
        });
        hijo<QPushButton>(d, "Salidas")->click();
        tecla(d, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    EXPECT_EQ(orden, (QStringList{"ComprasRap", "Compras", "Salidas", "AjStock", "Limpieza",
                                  "Devolucion", "Inventario", "Dif", "Terminar", "Ayuda"}));
    EXPECT_EQ(rapidas, 1);
    EXPECT_EQ(modos, (QVector<bool>{true, false}));
    EXPECT_TRUE(sobreMenu);
    EXPECT_FALSE(ocultoTrasSalida);
    EXPECT_FALSE(menu.isVisible());

    // F10 asks for level 3; a supervisor without another operator gets nothing.
    RespondedorGuion r;
    // The supervisor entered at level 1 is refused F10's option, and answering No to entering
    // another user ends it with nothing opened.
    r.espera("Usuario Sin Privilegio para esta Operación.")
        .pregunta("Desea Ingresar Otro Usuario para esta Operación?", false);
    Pantallas::encolarGuion([](QDialog *d) { tecla(d, Qt::Key_F10); });
    Pantallas::MostrarModal(&menu);
}
