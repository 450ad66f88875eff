/*
 * Tests the print-layout screen TImpresionFact and its helper rules: the page date and position
 * parsing, saving the layout to IMPBOLETA and reading it back, Enter moving focus field by field,
 * the test page, restoring shown values, bad fields blocking both save and print, and opening the
 * screen from the receipts menu. The Disposicion fixture installs a scripted responder for dialogs
 * and fixes the clock. It also points the Impresora factory at a page that forwards every text,
 * with its coordinates, into the fixture's HojaGrabada. TearDown undoes each of these so the next
 * test starts from defaults.
 */
#include "fiscal/ImpresionFact.h"

#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "fiscal/MenuBoletas.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Message shown for any position that is not a whole number above zero. Tests queue it with
// r.espera before the key or click that raises it.
const char *const PosicionNoNumerica = "Por favor sólo ingrese valores numéricos mayores a 0 para "
                                       "definir una posición en la Factura. Corrija por favor.";
} // namespace

using namespace ImpresionFact;

namespace {

// Records the texts of the test page where they land.
class HojaGrabada : public Hoja {
public:
    // One printed text with the page coordinates it was placed at.
    struct Texto_ {
        int x, y;
        QString texto;
    };
    // Returns true so the screen goes on to print; the count shows how many pages were started.
    bool Empezar() override {
        ++empezadas;
        return true;
    }
    void Texto(int x, int y, const QString &texto) override { textos.push_back({x, y, texto}); }
    void Terminar() override { ++terminadas; }
    // Each printed page should raise both counts by exactly one.
    int empezadas = 0, terminadas = 0;
    std::vector<Texto_> textos;
};

// The page the screen prints goes to the test's record, which outlives it.
class HojaPrestada : public Hoja {
public:
    // Holds only a reference, so the HojaGrabada must outlive this page; the fixture owns it for
    // the whole test.
    explicit HojaPrestada(HojaGrabada &h) : h_(h) {}
    bool Empezar() override { return h_.Empezar(); }
    void Texto(int x, int y, const QString &texto) override { h_.Texto(x, y, texto); }
    void Terminar() override { h_.Terminar(); }

private:
    HojaGrabada &h_;
};

// Fixture for the layout screen, holding the scripted responder, the recorded page and the number
// of pages requested.
class Disposicion : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        Dialogos::instalar(&r);
        // Fixed at 5 December 2026 so the page date is predictable, as "   5      diciembre
        // 26".
        Reloj::fijar(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
        // Every print request counts one page in hojas and lends the fixture's record, so tests
        // can check both how many pages were asked for and what they held.
        Impresora = [this] {
            ++hojas;
            return std::make_unique<HojaPrestada>(hoja);
        };
    }
    void TearDown() override {
        // Cleared first so nothing printed after this test can reach the fixture's record once it
        // is destroyed.
        Impresora = nullptr;
        Reloj::fijar({});
        Dialogos::instalar(nullptr);
        // Some tests raise the privilege to open the screen from the menu; it is reset so it does
        // not carry into later tests.
        Sesion::Actual().PrivilegioActual = 0;
        BaseFresca::TearDown();
    }
    // Looks a field up by object name; returns null if the screen has no such field.
    QLineEdit *edit(TImpresionFact &f, const char *n) { return f.findChild<QLineEdit *>(n); }
    // Reads the stored value as text, so tests can compare it directly with what the line edits
    // show.
    QString guardado(const char *columna) {
        const QString v = T().escalar(QString("select %1 from IMPBOLETA").arg(columna)).toString();
        T().commit();
        return v;
    }
    RespondedorGuion r;
    HojaGrabada hoja;
    int hojas = 0;
};

} // namespace

// FechaPrueba gives the day, the Spanish month name and the two-digit year with fixed padding. For
// example, 17 March 2027 becomes "   17      marzo     27". Posicion accepts only positive whole
// numbers and yields nothing for zero, negatives, decimals, letters or an empty text.
TEST(ReglasImpresionFact, FechaDeLaPagina) {
    EXPECT_EQ(FechaPrueba(QDate(2026, 12, 5)), "   5      diciembre     26");
    EXPECT_EQ(FechaPrueba(QDate(2027, 3, 17)), "   17      marzo     27");
    EXPECT_EQ(Posicion("120"), 120);
    for (const char *t : {"0", "-1", "1.5", "abc", ""})
        EXPECT_FALSE(Posicion(t)) << t;
}

// The defaults are 500 and 100 with Courier New. Changing only the vertical value to 120 and
// saving stores 120 while 500 stays. The inner block destroys the first screen, so the second one
// must load the values from the table.
TEST_F(Disposicion, NroDocVIdaYVuelta) {
    {
        TImpresionFact f;
        f.show();
        EXPECT_EQ(edit(f, "NroDocH")->text(), "500");
        EXPECT_EQ(edit(f, "NroDocV")->text(), "100");
        EXPECT_EQ(f.findChild<QComboBox *>("Fuente")->currentText(), "Courier New");
        edit(f, "NroDocV")->setText("120");
        // Queued before the click, because the responder expects each message in the order it
        // appears.
        r.espera(QString::fromUtf8("Grabación realizada con éxito."));
        f.findChild<QPushButton *>("Grabar")->click();
    }
    EXPECT_EQ(guardado("NROBOLETAV"), "120");
    EXPECT_EQ(guardado("NROBOLETAH"), "500");
    TImpresionFact f;
    f.show();
    EXPECT_EQ(edit(f, "NroDocV")->text(), "120");
    EXPECT_EQ(edit(f, "NroDocH")->text(), "500");
}

// Enter on FechaH with 0, -1 or x shows the message and keeps the focus there; 150 moves the focus
// on to FechaV. The second part walks the whole Enter order from FechaH and must end on Grabar.
TEST_F(Disposicion, EnterSoloConPosicionesMayoresACero) {
    TImpresionFact f;
    f.show();
    auto *fechaH = edit(f, "FechaH");
    for (const char *t : {"0", "-1", "x"}) {
        fechaH->setText(t);
        fechaH->setFocus();
        r.espera(PosicionNoNumerica);
        QTest::keyClick(fechaH, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), fechaH) << t;
    }
    fechaH->setText("150");
    QTest::keyClick(fechaH, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), edit(f, "FechaV"));
    // The whole order, from the first field to the last.
    QStringList recorrido;
    fechaH->setFocus();
    // One Enter per listed field. The check holds only if the list starts with FechaH, where the
    // focus is placed first.
    for (int i = 0; i < OrdenEnter().size(); ++i) {
        recorrido << f.focusWidget()->objectName();
        QTest::keyClick(f.focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(recorrido, OrdenEnter());
    EXPECT_EQ(f.focusWidget(), f.findChild<QPushButton *>("Grabar"));
}

// Product position 400 with spacing 30 gives three product lines at y 400, 430 and 460. Each line
// puts description at x 150, quantity at 50, price at 500 and subtotal at 650. Every other text is
// header, in a fixed place.
TEST_F(Disposicion, LineasDeProductosEnLaPaginaDePrueba) {
    TImpresionFact f;
    f.show();
    edit(f, "PosProd")->setText("400");
    edit(f, "DistProd")->setText("30");
    f.findChild<QPushButton *>("Prueba")->click();
    EXPECT_EQ(hojas, 1);
    EXPECT_EQ(hoja.empezadas, 1);
    EXPECT_EQ(hoja.terminadas, 1);
    QStringList lineas, cabecera;
    for (const auto &t : hoja.textos) {
        // Product texts are told apart from header texts by their content, since both share the
        // same record.
        const bool producto = t.texto.startsWith("Descripcion") || t.texto == "Cantidad" ||
                              t.texto == "Precio" || t.texto == "Subtotal";
        (producto ? lineas : cabecera) << QString("%1,%2 %3").arg(t.x).arg(t.y).arg(t.texto);
    }
    EXPECT_EQ(lineas, QStringList({"150,400 Descripcion producto 1", "50,400 Cantidad",
                                   "500,400 Precio", "650,400 Subtotal",
                                   "150,430 Descripcion producto 2", "50,430 Cantidad",
                                   "500,430 Precio", "650,430 Subtotal",
                                   "150,460 Descripcion producto 3", "50,460 Cantidad",
                                   "500,460 Precio", "650,460 Subtotal"}));
    EXPECT_EQ(cabecera, QStringList({"500,100 12304", "100,250    5      diciembre     26",
                                     "500,250 00:00", "100,1100 PAGAR", "100,1150 DINERO",
                                     "100,1200 AFECTO", "100,1250 VUELTO", "500,1100 CAJERO",
                                     "500,1150 OPERACION"}));
    EXPECT_EQ(guardado("POSPRODH"), "400") << "the page prints what is shown, saved or not";
}

// Three fields are changed to 999, and Restaurar must bring back exactly what was shown at
// opening: 100, 500 and 20.
TEST_F(Disposicion, RestaurarTrasTresCambios) {
    TImpresionFact f;
    f.show();
    const char *campos[] = {"FechaH", "PrecioH", "Maximo"};
    QStringList antes, despues;
    for (const char *c : campos) {
        antes << edit(f, c)->text();
        edit(f, c)->setText("999");
    }
    f.findChild<QPushButton *>("Restaurar")->click();
    for (const char *c : campos)
        despues << edit(f, c)->text();
    EXPECT_EQ(antes, QStringList({"100", "500", "20"}));
    EXPECT_EQ(despues, antes);
}

// A bad field stops saving and printing, with its message and focus.
TEST_F(Disposicion, CampoMaloNoGrabaNiImprime) {
    // Each case gives a field and the bad text to type; a null text instead clears the font
    // selection. Both buttons are tried per case, and each must show the message and move the
    // focus to the bad field.
    struct {
        const char *campo, *texto, *mensaje;
    } casos[] = {{"Tamano", "abc", PosicionNoNumerica},
                 {"Maximo", "0", PosicionNoNumerica},
                 {"NroDocV", "-1", PosicionNoNumerica},
                 {"Fuente", nullptr, "Seleccione Fuente."}};
    for (const auto &c : casos) {
        TImpresionFact f;
        f.show();
        // A change that would reach the table if saving went through; finding 100 stored
        // afterwards shows nothing was saved.
        edit(f, "FechaH")->setText("321");
        QWidget *malo = f.findChild<QWidget *>(c.campo);
        if (c.texto)
            static_cast<QLineEdit *>(malo)->setText(c.texto);
        else
            static_cast<QComboBox *>(malo)->setCurrentIndex(-1);
        for (const char *boton : {"Grabar", "Prueba"}) {
            r.espera(QString::fromUtf8(c.mensaje));
            f.findChild<QPushButton *>(boton)->click();
            EXPECT_EQ(f.focusWidget(), malo) << c.campo << boton;
        }
        EXPECT_EQ(guardado("FECHAH"), "100") << c.campo;
        EXPECT_EQ(hojas, 0) << c.campo;
        EXPECT_TRUE(hoja.textos.empty()) << c.campo;
    }
}

// With privilege 1 and a TInicio in place, Shift+Ctrl+F9 on the receipts menu must open
// TImpresionFact modally. The queued script records the dialog's class and rejects it, and no
// script may be left unused.
TEST_F(Disposicion, MenuDeBoletasConShiftCtrlF9) {
    Sesion::Actual().PrivilegioActual = 1;
    TInicio inicio;
    Inicio = &inicio;
    TFormMenuBoletas menu;
    menu.show();
    QString abierta;
    Pantallas::encolarGuion([&](QDialog *d) {
        abierta = d->metaObject()->className();
        d->reject();
    });
    QTest::keyClick(menu.focusWidget(), Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    // Inicio points at a local object, so it is cleared before the test returns.
    Inicio = nullptr;
    EXPECT_EQ(abierta, "TImpresionFact");
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}

// With no font chosen, Tab shows the message and keeps the focus on the combo; once an item is
// chosen, Tab moves on to PosProd.
TEST_F(Disposicion, SalirDeFuenteSinElegirla) {
    TImpresionFact f;
    f.show();
    // The window is made active so Tab really moves the focus and the combo's leaving check runs.
    QApplication::setActiveWindow(&f);
    auto *fuente = f.findChild<QComboBox *>("Fuente");
    fuente->setCurrentIndex(-1);
    fuente->setFocus();
    r.espera(QString::fromUtf8("Seleccione Fuente."));
    QTest::keyClick(fuente, Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), fuente);
    fuente->setCurrentIndex(1);
    QTest::keyClick(fuente, Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), edit(f, "PosProd"));
}
