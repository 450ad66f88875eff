/*
 * GUI tests for TDatosInforme, the dialog that asks for a report's dates, hours, code, list
 * choice, family and box. The fixture starts from a fresh database with two boxes and three
 * families and fixes the clock at 4/12/2026 10:00. It installs the RespondedorGuion r as the
 * message handler: r.espera announces an expected message and r.vistos holds those seen. mostrar
 * queues a script that runs once the dialog is active, then calls Pedir, so each test drives the
 * dialog from inside and checks the EleccionInforme returned. The tests cover controls per report
 * kind, Enter moving focus, format checks, reminders, cancelling and the single program-wide
 * dialog.
 */
#include "reports/DialogoInforme.h"

#include "core/Ajustes.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/Informes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Informes;

// ValidarHF checks one text as a date (hora false) or as an hour (hora true). Dates are
// day/month/year with two or four year digits and must exist, so 31/02 fails. Hours run from 00:00
// to 23:59, with optional seconds. A date is never accepted as an hour, nor an hour as a date.
TEST(ValidarHF, FechasYHoras) {
    Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    struct {
        const char *texto;
        bool hora, valido;
    } casos[] = {
        {"14/12/26", false, true},    {"14/12/2026", false, true},  {"1/2/2026", false, true},
        {"31/02/2026", false, false}, {"2026-12-14", false, false}, {"", false, false},
        {"14/13/2026", false, false}, {"abc", false, false},        {"00:00", true, true},
        {"23:59", true, true},        {"23:59:59", true, true},     {"24:00", true, false},
        {"12:60", true, false},       {"14/12/26", true, false},    {"10:00", false, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TDatosInforme::ValidarHF(c.texto, c.hora), c.valido) << c.texto;
    Reloj::fijar({});
}

class DatosInforme_ : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // 4/12/2026 is the date every test expects as the preset in FechDe and FechHa.
        Reloj::fijar(QDateTime(QDate(2026, 12, 4), QTime(10, 0)));
        // Three families of TIPOITEM 2; the IVA row has TIPOITEM 1 and must not appear in the
        // family list checked below.
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into CAJAS (CAJA_ID, NOMBRE, NOMBREPC) values (1, 'CAJA 1', 'PC1')");
            t.ejecutar("insert into CAJAS (CAJA_ID, NOMBRE, NOMBREPC) values (2, 'CAJA 2', 'PC2')");
            for (const char *f : {"LACTEOS", "CONGELADOS", "BEBIDAS"})
                t.ejecutar("insert into VARIOS (ITEM, TIPOITEM) values (?, 2)", {f});
            t.ejecutar("insert into VARIOS (ITEM, TIPOITEM) values ('IVA', 1)");
        });
        // Built after the inserts so its box list holds both boxes.
        dlg = std::make_unique<TDatosInforme>();
        Dialogos::instalar(&r);
    }
    // Undone in reverse order of SetUp: handler removed, dialog destroyed, clock cleared, then the
    // database fixture.
    void TearDown() override {
        Dialogos::instalar(nullptr);
        dlg.reset();
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // Shows the dialog for a kind, runs `guion` inside it and returns what the dialog gave.
    EleccionInforme mostrar(int tipo, std::function<void(TDatosInforme &)> guion) {
        // Queued before Pedir so the script runs while the dialog is showing; an ASSERT failure
        // inside the lambda only leaves the script.
        Pantallas::encolarGuion([this, guion](QDialog *) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
            guion(*dlg);
        });
        return dlg->Pedir(tipo);
    }
    QWidget *w(const char *nombre) { return dlg->findChild<QWidget *>(nombre); }
    // Names of the controls now visible, in this fixed order, so the cases can list them in the
    // same order.
    QStringList visibles() {
        QStringList v;
        for (const char *n : {"FechDe", "FechHa", "HoDe", "HoHa", "Vendedor", "Expli1", "Expli2",
                              "ComboInf", "Familia", "lblCaja", "ComboCaja"})
            if (w(n)->isVisible())
                v << n;
        return v;
    }
    // Every entry's text in order, to compare a combo's full contents.
    static QStringList items(QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    RespondedorGuion r;
    std::unique_ptr<TDatosInforme> dlg;
};

TEST_F(DatosInforme_, ControlesPresetsYFocoPorTipo) {
    // For each report kind: the visible controls, the one focused on showing, and the label
    // expected beside the code field (empty to skip). It also gives ComboInf's entries (empty to
    // skip) and whether the hour fields show presets.
    struct Caso {
        int tipo;
        QStringList controles;
        const char *foco;
        QString etiquetaCodigo;
        QStringList lista;
        bool horas;
    } casos[] = {
        {10,
         {"ComboInf", "Familia"},
         "ComboInf",
         {},
         {"Compras Negocio", "Reposicion Sala"},
         false},
        {20, {"FechDe", "FechHa", "HoDe", "HoHa", "lblCaja", "ComboCaja"}, "FechDe", {}, {}, true},
        {30, {"FechDe", "FechHa", "Vendedor", "Expli2"}, "FechDe", "Código Producto:", {}, false},
        {31,
         {"FechDe", "FechHa", "HoDe", "HoHa", "Vendedor"},
         "FechDe",
         "Codigo Cliente:",
         {},
         true},
        {40,
         {"FechDe", "FechHa", "Vendedor", "Expli1", "ComboInf"},
         "FechDe",
         "Vendedor:",
         {"Todas", "Mayor o igual a 180", "Menor a 180"},
         false},
        {50, {"FechDe", "FechHa"}, "FechDe", {}, {}, false},
        {60, {"Vendedor"}, "Vendedor", "Num.Operación:", {}, false},
        {70,
         {"FechHa", "ComboInf"},
         "FechHa",
         {},
         {"Historia de Transacciones", "Historia de Deudas", "Historia de Compras",
          "Limpieza Completa"},
         false},
        {80,
         {"FechDe", "FechHa", "ComboInf"},
         "FechDe",
         {},
         {"Merma", "Devolución", "Donación", "Dueño", "Ajuste Positivo", "Ajuste Negativo"},
         false},
        {90, {"Familia"}, "Familia", {}, {}, false},
        {100, {"FechDe", "FechHa", "Familia"}, "FechDe", {}, {}, false},
        {101, {"FechDe", "FechHa", "HoDe", "HoHa"}, "FechDe", {}, {}, true},
        {200, {"FechDe", "FechHa", "ComboInf"}, "FechDe", {}, {"Parcial", "Oficial"}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        const EleccionInforme eleccion = mostrar(c.tipo, [&](TDatosInforme &d) {
            EXPECT_EQ(visibles(), c.controles);
            EXPECT_EQ(d.focusWidget(), w(c.foco));
            // Only visible date fields are checked; each shows the fixed clock's date.
            for (QLineEdit *e : {d.FechDe, d.FechHa}) {
                if (e->isVisible()) {
                    EXPECT_EQ(e->text(), "4/12/2026");
                }
            }
            // Hour presets cover the whole day, 00:00 to 23:59.
            if (c.horas) {
                EXPECT_EQ(d.HoDe->text(), "00:00");
                EXPECT_EQ(d.HoHa->text(), "23:59");
            }
            if (!c.etiquetaCodigo.isEmpty()) {
                EXPECT_EQ(dlg->findChild<QLabel *>("texto")->text(), c.etiquetaCodigo);
            }
            if (!c.lista.isEmpty()) {
                EXPECT_EQ(items(d.ComboInf), c.lista);
                EXPECT_EQ(d.ComboInf->currentIndex(), 0);
            }
            // Kind 101 hides Familia, yet its list is checked: it is filled and set on TODAS even
            // when hidden.
            if (d.Familia->isVisible() || c.tipo == 101) {
                EXPECT_EQ(items(d.Familia),
                          (QStringList{"TODAS", "ABARROTES", "LACTEOS", "CONGELADOS", "BEBIDAS"}));
                EXPECT_EQ(d.Familia->currentIndex(), 0);
            }
            // Kind 70 alone has the cleaning title and the "Borrar Hasta:" label.
            EXPECT_EQ(d.windowTitle(), c.tipo == 70 ? "Morvanta - Limpieza de Base de Datos"
                                                    : "Morvanta - Opciones del Informe");
            EXPECT_EQ(dlg->findChild<QLabel *>("lblHasta")->text(),
                      c.tipo == 70 ? "Borrar Hasta:" : "Hasta:");
            d.OK->click();
        });
        // Closing with OK must let the caller go on, for every kind.
        EXPECT_TRUE(eleccion.continua);
    }
    // After all kinds, the box list still holds just the fixture's two boxes.
    EXPECT_EQ(items(dlg->ComboCaja), (QStringList{"CAJA 1", "CAJA 2"}));
}

// The box list starts on this computer's box (the first one when it is none of them), and then
// keeps the choice of its last use.
TEST_F(DatosInforme_, ListaDeCajasEmpiezaEnLaDeEsteComputador) {
    const struct {
        int numero;
        const char *caja;
    } casos[] = {{2, "CAJA 2"}, {1, "CAJA 1"}, {0, "CAJA 1"}, {9, "CAJA 1"}};
    for (const auto &c : casos) {
        Ajustes::Actual().caja.NumeroCaja = c.numero;
        // A new dialog per case, since the test expects the starting box to be chosen when the
        // dialog is made; 0 and 9 match no box.
        dlg = std::make_unique<TDatosInforme>();
        EXPECT_EQ(dlg->ComboCaja->currentText(), c.caja) << c.numero;
    }
    Ajustes::Actual().caja.NumeroCaja = 2;
    dlg = std::make_unique<TDatosInforme>();
    // The first showing starts on CAJA 2 and the user picks CAJA 1. The second showing must start
    // on that choice, not on NumeroCaja.
    mostrar(20, [&](TDatosInforme &d) {
        EXPECT_EQ(d.ComboCaja->currentText(), "CAJA 2");
        d.ComboCaja->setCurrentIndex(0);
        d.OK->click();
    });
    mostrar(20, [&](TDatosInforme &d) {
        EXPECT_EQ(d.ComboCaja->currentText(), "CAJA 1");
        d.OK->click();
    });
    // Leaves NumeroCaja at 0 when the test ends.
    Ajustes::Actual().caja.NumeroCaja = 0;
}

TEST_F(DatosInforme_, Tipo51SinCajaYConHora) {
    // Kind 51 depends on two flags as well as on the kind: SinCaja hides the box combo while its
    // label stays, and ConHora shows the hour fields.
    dlg->SinCaja = true;
    dlg->ConHora = false;
    mostrar(51, [&](TDatosInforme &) {
        EXPECT_EQ(visibles(), (QStringList{"FechDe", "FechHa", "lblCaja"}));
    });
    dlg->SinCaja = false;
    dlg->ConHora = true;
    mostrar(51, [&](TDatosInforme &) {
        EXPECT_EQ(visibles(),
                  (QStringList{"FechDe", "FechHa", "HoDe", "HoHa", "lblCaja", "ComboCaja"}));
    });
}

// The options taken: those dates, every hour of the day, and box 2.
static void esperarDiaEnteroDeCaja2(const EleccionInforme &e, const char *desde,
                                    const char *hasta) {
    EXPECT_TRUE(e.continua);
    EXPECT_EQ(e.fechaDesde, desde);
    EXPECT_EQ(e.fechaHasta, hasta);
    EXPECT_EQ(e.horaDesde, "00:00");
    EXPECT_EQ(e.horaHasta, "23:59");
    EXPECT_EQ(e.caja, "CAJA 2");
}

TEST_F(DatosInforme_, RecorridoConEnterLlenaLasOpciones) {
    const EleccionInforme e = mostrar(20, [&](TDatosInforme &d) {
        // Enter takes each field's value and moves focus FechDe, HoDe, FechHa, HoHa, ComboCaja,
        // OK; only Enter on OK closes the dialog.
        d.FechDe->setText("1/12/26");
        QTest::keyClick(d.FechDe, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.HoDe);
        QTest::keyClick(d.HoDe, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.FechHa);
        QTest::keyClick(d.FechHa, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.HoHa);
        QTest::keyClick(d.HoHa, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.ComboCaja);
        d.ComboCaja->setCurrentIndex(1);
        QTest::keyClick(d.ComboCaja, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.OK);
        EXPECT_TRUE(d.isVisible()); // Enter in a field never closed the dialog
        QTest::keyClick(d.OK, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    // The typed date is kept as typed, two-digit year and all, while the untouched FechHa keeps
    // its preset.
    esperarDiaEnteroDeCaja2(e, "1/12/26", "4/12/2026");
}

// "OK" takes what the fields show without Enter; a shown value that is no date or hour keeps
// the dialog open on its field with the format message.
TEST_F(DatosInforme_, OKTomaLoQueMuestranLosCampos) {
    const QString fecha = "Formato de Fecha incorrecto. Debe ser fecha válida en formato "
                          "dd/mm/aa (día/mes/año).";
    const QString hora = "Formato de Hora incorrecto. Debe ser hora válida en formato hh/mm/ss "
                         "(hora/minuto/segundo).";
    struct Caso {
        const char *campo;
        const char *malo; // nullptr: the shown values are all valid
        QString mensaje;
    };
    // The first case changes nothing; every other case puts one bad value into one field.
    for (const Caso &c : {Caso{nullptr, nullptr, {}}, Caso{"FechDe", "31/02/2026", fecha},
                          Caso{"FechHa", "4/13/2026", fecha}, Caso{"HoDe", "ab:cd", hora},
                          Caso{"HoHa", "25:00", hora}}) {
        SCOPED_TRACE(c.campo ? c.campo : "valid");
        dlg = std::make_unique<TDatosInforme>(); // nothing taken by the case before
        // A bad case must raise exactly one message, counted after mostrar.
        if (c.malo)
            r.espera(c.mensaje);
        const EleccionInforme e = mostrar(20, [&](TDatosInforme &d) {
            d.ComboCaja->setCurrentIndex(1);
            if (c.malo) {
                // OK with the bad value must keep the dialog open with focus on that field. The
                // earlier text is then restored so the second OK succeeds.
                auto *e = static_cast<QLineEdit *>(w(c.campo));
                const QString antes = e->text();
                e->setText(c.malo);
                d.OK->click();
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.focusWidget(), e);
                e->setText(antes);
            }
            d.OK->click();
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(r.vistos.size(), c.malo ? 1 : 0);
        r.vistos.clear();
        // Every case ends with the preset dates and hours and with box 2, chosen above.
        esperarDiaEnteroDeCaja2(e, "4/12/2026", "4/12/2026");
    }
}

TEST_F(DatosInforme_, FormatosIncorrectosSeRechazan) {
    // Messages are announced in the order they must appear: the date one first, then the hour one.
    r.espera("Formato de Fecha incorrecto. Debe ser fecha válida en formato dd/mm/aa "
             "(día/mes/año).");
    r.espera("Formato de Hora incorrecto. Debe ser hora válida en formato hh/mm/ss "
             "(hora/minuto/segundo).");
    const EleccionInforme e = mostrar(20, [&](TDatosInforme &d) {
        d.FechDe->setText("31/02/2026");
        QTest::keyClick(d.FechDe, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.FechDe);
        EXPECT_TRUE(d.Eleccion().fechaDesde.isEmpty()) << "a refused date is not taken";
        d.FechDe->setText("1/12/2026");
        QTest::keyClick(d.FechDe, Qt::Key_Return);
        d.HoDe->setText("25:00");
        QTest::keyClick(d.HoDe, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.HoDe);
    });
    // The refused hour does not undo the date Enter had already taken.
    EXPECT_EQ(e.fechaDesde, "1/12/2026");
}

TEST_F(DatosInforme_, RecordatorioAlSalirSinEnter) {
    mostrar(50, [&](TDatosInforme &d) {
        // A preset date left with Tab: reminder and back to the field.
        r.espera("Recuerde presionar ENTER para confirmar cada dato");
        QTest::keyClick(d.FechDe, Qt::Key_Tab);
        // The short wait lets queued events run before focus is checked.
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), d.FechDe);
        // Confirmed, then changed: the reminder again.
        QTest::keyClick(d.FechDe, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d.FechHa);
        d.FechDe->setFocus();
        QTest::keyClicks(d.FechDe, "7");
        r.espera("Recuerde presionar ENTER para confirmar cada dato");
        QTest::keyClick(d.FechDe, Qt::Key_Tab);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), d.FechDe);
        // Shift+Tab goes back without the reminder.
        d.FechHa->setFocus();
        QTest::keyClick(d.FechHa, Qt::Key_Shift);
        QTest::keyClick(d.FechHa, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), d.FechDe);
    });
    // Two reminders, one for the untouched preset and one for the changed value; Shift+Tab added
    // none.
    EXPECT_EQ(r.vistos.size(), 2);
}

TEST_F(DatosInforme_, ListaCambiadaSinEnterRecuerda) {
    mostrar(80, [&](TDatosInforme &d) {
        d.ComboInf->setFocus();
        // Untouched, the list counts as confirmed.
        QTest::keyClick(d.ComboInf, Qt::Key_Tab);
        QTest::qWait(20);
        EXPECT_NE(QApplication::focusWidget(), d.ComboInf);
        d.ComboInf->setFocus();
        // Down moves from Merma to Devolución without Enter, which leaves the list unconfirmed.
        QTest::keyClick(d.ComboInf, Qt::Key_Down);
        EXPECT_EQ(d.ComboInf->currentText(), "Devolución");
        r.espera("Recuerde presionar ENTER para confirmar cada dato");
        QTest::keyClick(d.ComboInf, Qt::Key_Tab);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), d.ComboInf);
        // Enter confirms the list and moves focus to OK.
        QTest::keyClick(d.ComboInf, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d.OK);
    });
    EXPECT_EQ(r.vistos.size(), 1);
}

TEST_F(DatosInforme_, CancelarYEscapeDejanContinuaFalso) {
    // Terminar gives continua false, as does Escape in a field.
    EXPECT_FALSE(mostrar(50, [&](TDatosInforme &d) { d.Terminar->click(); }).continua);
    EXPECT_FALSE(
        mostrar(50, [&](TDatosInforme &d) { QTest::keyClick(d.FechDe, Qt::Key_Escape); }).continua);
    // Closing another way is no cancel.
    EXPECT_TRUE(mostrar(50, [&](TDatosInforme &d) { d.close(); }).continua);
}

TEST_F(DatosInforme_, OperacionVaciaYCodigo) {
    // Expected once: Enter in the empty operation field keeps focus there and raises it.
    r.espera("Debe ingresar un Número de Operación y presionar ENTER.");
    // A code an earlier showing took is not offered again.
    mostrar(60, [&](TDatosInforme &d) {
        QTest::keyClicks(d.Vendedor, "viejo");
        d.OK->click();
    });
    const EleccionInforme e = mostrar(60, [&](TDatosInforme &d) {
        // "viejo", typed in the first showing, is neither shown again nor held in Eleccion.
        EXPECT_TRUE(d.Vendedor->text().isEmpty());
        EXPECT_TRUE(d.Eleccion().codigo.isEmpty());
        QTest::keyClick(d.Vendedor, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.Vendedor);
        QTest::keyClicks(d.Vendedor, "123");
        QTest::keyClick(d.Vendedor, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), d.OK);
        d.OK->click();
    });
    EXPECT_EQ(e.codigo, "123");
}

TEST_F(DatosInforme_, BusquedaDeProductoConMasDelTecladoNumerico) {
    // AbrirBusqueda is a static function the dialog calls on keypad plus. The test sets its own
    // and puts the saved one back at the end.
    const auto antes = TDatosInforme::AbrirBusqueda;
    // ElegirProducto fills the code field with the chosen code and moves focus to OK.
    TDatosInforme::AbrirBusqueda = [](TDatosInforme &d) { d.ElegirProducto("0042"); };
    const EleccionInforme e = mostrar(30, [&](TDatosInforme &d) {
        d.Vendedor->setFocus();
        QTest::keyClick(d.Vendedor, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(d.Vendedor->text(), "0042");
        EXPECT_EQ(d.focusWidget(), d.OK);
        d.OK->click();
    });
    EXPECT_EQ(e.codigo, "0042");
    // No product chosen: the code edit is emptied.
    TDatosInforme::AbrirBusqueda = [](TDatosInforme &) {};
    mostrar(30, [&](TDatosInforme &d) {
        d.Vendedor->setFocus();
        QTest::keyClicks(d.Vendedor, "12");
        QTest::keyClick(d.Vendedor, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_TRUE(d.Vendedor->text().isEmpty());
        // A search that chose nothing leaves no search pending.
        EXPECT_FALSE(d.BusquedaPendiente);
    });
    TDatosInforme::AbrirBusqueda = antes;
}

// The program's dialog is made when a caller first asks for it, once, and lists the boxes
// there are then; with no maker and no dialog there is none.
TEST_F(DatosInforme_, ElDelProgramaSeHaceAlPedirloUnaVez) {
    dlg.reset();
    // DatosInforme is the program-wide dialog pointer. With the fixture's dialog gone it is null,
    // and OpcionesInforme without a Crear maker returns null.
    ASSERT_EQ(DatosInforme, nullptr);
    EXPECT_EQ(OpcionesInforme(), nullptr);
    // A third box is added before the dialog is made, so the new dialog must list it.
    dm->Guardar([&](bd::Transaccion &t) {
        t.ejecutar("insert into CAJAS (CAJA_ID, NOMBRE, NOMBREPC) values (3, 'CAJA 3', 'PC3')");
    });
    int hechos = 0;
    // The maker builds the dialog that OpcionesInforme then returns, and counts how often it runs.
    TDatosInforme::Crear = [&] {
        ++hechos;
        dlg = std::make_unique<TDatosInforme>();
    };
    TDatosInforme *d = OpcionesInforme();
    TDatosInforme::Crear = nullptr;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, dlg.get());
    EXPECT_EQ(items(d->ComboCaja), QStringList({"CAJA 1", "CAJA 2", "CAJA 3"}));
    // A second request with a maker set must return the dialog already made without calling Crear,
    // so hechos stays at 1.
    TDatosInforme::Crear = [&] { ++hechos; };
    EXPECT_EQ(OpcionesInforme(), d);
    TDatosInforme::Crear = nullptr;
    EXPECT_EQ(hechos, 1);
}
