/*
 * Tests the fiscal report dialog TForm_InformeFiscal opened from the receipts menu. Each item must
 * lead to its printer routine with the right arguments. Bad ranges, dates, hours and empty
 * comments are refused with messages and leave nothing to run, and the status item queries the
 * printer while the dialog stays open. The fixture fixes the clock at 14 December 2026 and a
 * printer port. elegir shows the dialog modally with a queued script that picks an item and runs
 * the case's steps, and returns what the menu recorded. EjecutarInformeFiscal then sends that
 * choice to the test printer, whose calls are read from operaciones.
 */
#include "fiscal/Form_InformeFiscal.h"

#include "core/Ajustes.h"
#include "fiscal/FiscalPrinter.h"
#include "fiscal/MenuBoletas.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/fiscal/Impresora.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InformeFiscal : public ImpresoraPrueba {
protected:
    void SetUp() override {
        ImpresoraPrueba::SetUp();
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        // The port the test later passes to PuertoFiscal when running a report.
        Ajustes::Actual().tienda.PuertoImpresora = "COM1";
    }
    void TearDown() override {
        // Drops any script a failing test left queued, so it cannot act on the next test's
        // dialogs.
        Pantallas::limpiarGuiones();
        Ajustes::Actual().tienda.PuertoImpresora.clear();
        Reloj::fijar({});
        ImpresoraPrueba::TearDown();
    }
    // A missing child is reported as a test failure, but null is still returned to the caller.
    template <typename T> static T *hijo(QDialog *d, const char *n) {
        T *w = d->findChild<T *>(n);
        EXPECT_NE(w, nullptr) << n;
        return w;
    }
    // Line edits are cleared first because typed keys are added to the existing text. The final
    // Return triggers the field's own Enter handling.
    static void tipear(QWidget *w, const QString &texto) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Chooses an item with Enter, then runs `pasos` in the dialog; the menu's choice after it.
    int elegir(TFormMenuBoletas &menu, int item, std::function<void(QDialog *)> pasos) {
        // Reset so a dialog closed without printing leaves -1, which the rejection tests expect.
        menu.InformeElegido = -1;
        TForm_InformeFiscal dlg(menu);
        // Runs once the dialog is shown by MostrarModal. Capturing by reference holds because the
        // dialog finishes before elegir returns.
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *combo = hijo<QComboBox>(d, "ComboTipo");
            combo->setFocus();
            combo->setCurrentIndex(item);
            QTest::keyClick(combo, Qt::Key_Return);
            pasos(d);
        });
        Pantallas::MostrarModal(&dlg);
        return menu.InformeElegido;
    }
};

} // namespace

// Each item with its values: the menu's fields, then the printer routine with them.
TEST_F(InformeFiscal, CadaItemLlamaASuRutina) {
    // Every case runs on the same menu, so its fields carry from one case to the next.
    TFormMenuBoletas menu;
    auto imprimir = [](QDialog *d) { hijo<QPushButton>(d, "Imprimir")->click(); };
    // operacion is matched as a prefix inside the joined calls, so any trailing arguments are not
    // checked.
    struct {
        int item;
        std::function<void(QDialog *)> pasos;
        const char *operacion;
    } casos[] = {
        {0, imprimir, "emitirinformex()"},
        {1, imprimir, "emitirinformez()"},
        {2,
         [&](QDialog *d) {
             tipear(hijo<QLineEdit>(d, "MkInicio"), "10");
             tipear(hijo<QLineEdit>(d, "MkFin"), "10");
             imprimir(d);
         },
         "emitirinformezrango(10,10"},
        {4,
         [&](QDialog *d) {
             tipear(hijo<QLineEdit>(d, "MkInicio"), "3");
             tipear(hijo<QLineEdit>(d, "MkFin"), "12");
             imprimir(d);
         },
         "emitirinformeztransacciones(3,12"},
        {3,
         [&](QDialog *d) {
             // Date and time join into yyyyMMddhhmmss, so 01/12/2026 at 08:30:00 gives
             // 20261201083000. Item 5 with nothing typed uses today's whole day, 20261214000000 to
             // 20261214235959, from the fixed clock.
             tipear(hijo<QLineEdit>(d, "FDesde"), "01/12/2026");
             tipear(hijo<QLineEdit>(d, "FHasta"), "02/12/2026");
             tipear(hijo<QLineEdit>(d, "HoraIni"), "08:30:00");
             tipear(hijo<QLineEdit>(d, "HoraFin"), "23:59:59");
             imprimir(d);
         },
         "emitirinformezfecha(20261201083000,20261202235959"},
        {5, imprimir, "emitirinformetransacciones(20261214000000,20261214235959"},
    };
    // Each case gets a fresh responder, installed only for its own run.
    for (const auto &c : casos) {
        operaciones.clear();
        RespondedorLibre libre;
        Dialogos::instalar(&libre);
        EXPECT_EQ(elegir(menu, c.item, c.pasos), c.item);
        // The printer is opened on the port from the settings, COM1 here.
        EjecutarInformeFiscal(
            menu, FiscalPrinter::PuertoFiscal(Ajustes::Actual().tienda.PuertoImpresora));
        Dialogos::instalar(nullptr);
        EXPECT_TRUE(operaciones.join(' ').contains(c.operacion))
            << c.item << ": " << operaciones.join(' ').toStdString();
    }
    // The last case typed no dates, so the menu keeps the start of today.
    EXPECT_EQ(menu.FechaHoraDesde, "20261214000000");

    // A two-line comment prints two lines.
    operaciones.clear();
    {
        RespondedorLibre libre;
        Dialogos::instalar(&libre);
        // Item 6 prints a free comment; each line of the text becomes its own non-fiscal line.
        elegir(menu, 6, [&](QDialog *d) {
            hijo<QPlainTextEdit>(d, "memoNoFiscal")->setPlainText("Primera linea\nSegunda linea");
            imprimir(d);
        });
        EjecutarInformeFiscal(menu, 1);
        Dialogos::instalar(nullptr);
    }
    EXPECT_EQ(menu.LineasNoFiscal, QStringList({"Primera linea", "Segunda linea"}));
    EXPECT_EQ(operaciones.filter("imprimirlineanofiscal").size(), 2) << operaciones.join(' ').toStdString();
}

// Rejected input: none of these dialogs records a choice, so the menu has nothing to print
// afterwards.
TEST_F(InformeFiscal, EntradasRechazadas) {
    TFormMenuBoletas menu;
    RespondedorGuion r;
    Dialogos::instalar(&r);
    // Messages are queued in the order they arise: start above end, then a number too large, then
    // an empty start.
    r.espera("Inicio debe ser menor que fin");
    r.espera("Ingrese un valor numerico");
    r.espera("Ingrese un valor numerico");
    EXPECT_EQ(elegir(menu, 2,
                     [&](QDialog *d) {
                         auto *ini = hijo<QLineEdit>(d, "MkInicio");
                         auto *fin = hijo<QLineEdit>(d, "MkFin");
                         tipear(ini, "11");
                         tipear(fin, "10");
                         hijo<QPushButton>(d, "Imprimir")->click();
                         EXPECT_EQ(d->focusWidget(), fin);
                         // Ten digits exceed the largest int, 2147483647, so the end value is
                         // refused as not numeric.
                         tipear(fin, "9999999999"); // does not fit
                         hijo<QPushButton>(d, "Imprimir")->click();
                         tipear(ini, "a-");
                         // The field takes digits only, so "a-" leaves it empty and the next print
                         // asks for a number.
                         EXPECT_TRUE(ini->text().isEmpty()); // digits only
                         hijo<QPushButton>(d, "Imprimir")->click();
                         hijo<QPushButton>(d, "Terminar")->click();
                     }),
              -1);
    // 31/02 is rejected when Enter is pressed in FDesde. HoraFin "99" is rejected on its own
    // Enter. HoraIni got no Enter, so its 25:00:00 is caught only by the print check, which then
    // focuses HoraIni.
    r.espera("Formato de fecha incorrecto");
    r.espera("Formato de hora incorrecto");
    r.espera("Formato de hora incorrecto");
    EXPECT_EQ(elegir(menu, 3,
                     [&](QDialog *d) {
                         tipear(hijo<QLineEdit>(d, "FDesde"), "31/02/2026");
                         EXPECT_EQ(d->focusWidget(), hijo<QLineEdit>(d, "FDesde"));
                         hijo<QLineEdit>(d, "HoraIni")->setText("25:00:00");
                         tipear(hijo<QLineEdit>(d, "HoraFin"), "99");
                         // A valid start date lets the print check get past the dates to the
                         // hours.
                         hijo<QLineEdit>(d, "FDesde")->setText("01/12/2026");
                         hijo<QPushButton>(d, "Imprimir")->click();
                         EXPECT_EQ(d->focusWidget(), hijo<QLineEdit>(d, "HoraIni"));
                         hijo<QPushButton>(d, "Terminar")->click();
                     }),
              -1);
    r.espera("Ingrese un comentario");
    EXPECT_EQ(elegir(menu, 6,
                     [&](QDialog *d) {
                         hijo<QPushButton>(d, "Imprimir")->click();
                         hijo<QPushButton>(d, "Terminar")->click();
                     }),
              -1);
    // After three abandoned dialogs no choice is left, so running the report must send nothing to
    // the printer.
    operaciones.clear();
    EjecutarInformeFiscal(menu, 1);
    EXPECT_TRUE(operaciones.isEmpty()) << operaciones.join(' ').toStdString();
    Dialogos::instalar(nullptr);
}

// "Revisar Estado de Impresora": Enter asks the printer and the dialog stays open.
TEST_F(InformeFiscal, EstadoDesdeElDialogo) {
    TFormMenuBoletas menu;
    RespondedorLibre libre;
    Dialogos::instalar(&libre);
    // imprimir starts true, so reading false proves the Imprimir button was disabled while the
    // dialog was open.
    bool abierto = false, imprimir = true;
    elegir(menu, 7, [&](QDialog *d) {
        abierto = d->isVisible();
        imprimir = hijo<QPushButton>(d, "Imprimir")->isEnabled();
        hijo<QPushButton>(d, "Terminar")->click();
    });
    Dialogos::instalar(nullptr);
    EXPECT_TRUE(abierto);
    EXPECT_FALSE(imprimir);
    EXPECT_TRUE(operaciones.join(' ').contains("consultarestado()"));
    // The printer status reached the user through at least one dialog.
    EXPECT_FALSE(libre.vistos.isEmpty());
    // Checking the status does not count as a chosen report.
    EXPECT_EQ(menu.InformeElegido, -1);
}
