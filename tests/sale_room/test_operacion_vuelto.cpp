/*
 * Drives the change-and-payment dialog TEntregaVuelto through scripted key presses and checks what
 * it leaves in its result fields. Each test sets store settings in Ajustes, queues one screen
 * script with Pantallas and shows the dialog modally. The script runs inside the dialog, and every
 * message box it raises must match the RespondedorGuion list in order. The Vuelto fixture covers
 * cash only, with total rounding on. VueltoMedios adds the payment-form and sale-type choices,
 * where a card payment splits the total into a credit part and a rounded cash part.
 */
#include "core/Ajustes.h"
#include "platform/Pantallas.h"
#include "sale_room/EntregaVuelto.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks up a line edit of the dialog by object name; findChild gives null when no child has that
// name, so a renamed field fails the test at its first use.
QLineEdit *campo(QDialog *d, const char *n) { return d->findChild<QLineEdit *>(n); }

// Types the text into the widget, then presses Return to confirm the field.
void teclear(QWidget *w, const QString &texto) {
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

// Holds one dialog object for the whole test, so every mostrar call reuses it and VentaCancelada
// must be reset by hand.
class Vuelto : public ::testing::Test {
protected:
    // Each test starts with cash only, no sale type, total rounding on, no drawer port and points
    // off, and with no screen script left from an earlier test.
    void SetUp() override {
        Ajustes::Actual().tienda.MediosDePago = false;
        Ajustes::Actual().tienda.TipoDeVenta = false;
        Ajustes::Actual().tienda.RedondeoTotal = true;
        Ajustes::Actual().tienda.PuertoGaveta.clear();
        Ajustes::Actual().tienda.PuntosActivos = false;
        Pantallas::limpiarGuiones();
    }
    // A script still queued at the end means the dialog closed before reaching it.
    void TearDown() override {
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        Ajustes::Actual().tienda.RedondeoTotal = false;
        Ajustes::Actual().tienda.MediosDePago = false;
    }
    // Passes the total less the exempt amount, the exempt amount and the total, then queues the
    // script and returns the modal result code.
    int mostrar(double total, Pantallas::Guion g, double exento = 0) {
        v.VentaCancelada = false;
        v.Preparar(total - exento, exento, total);
        Pantallas::encolarGuion(std::move(g));
        return Pantallas::MostrarModal(&v);
    }
    TEntregaVuelto v;
};

} // namespace

TEST_F(Vuelto, EfectivoRedondeadoYVuelto) {
    // Each case gives the sale total, the adjusted-total and adjustment texts the dialog must
    // show, the expected change from 2000, and the REDONDEO amounts for the drawer.
    struct Caso { double total; const char *ajustado, *ajuste; double vuelto; std::vector<double> lineas; }
    // Rounding goes to the nearest ten, with a 5 going down. So 1234 becomes 1230 (-4), 1236
    // becomes 1240 (+4), 1235 becomes 1230 (-5), and 1230 stays with no drawer line. The change is
    // 2000 - 1230 = 770 or 2000 - 1240 = 760.
    casos[] = {{1234, "1230", "-4", 770, {-4}}, {1236, "1240", "4", 760, {4}},
               {1235, "1230", "-5", 770, {-5}}, {1230, "1230", "0", 770, {}}};
    for (const Caso &c : casos) {
        QString ajustado, ajuste, vuelto;
        bool enOK = false;
        int r = mostrar(c.total, [&](QDialog *d) {
            ajustado = campo(d, "TotalAjustado")->text();
            ajuste = campo(d, "Ajuste")->text();
            // Without payment forms, the cursor starts in the money field and the payment-form
            // combo stays hidden.
            EXPECT_TRUE((d->focusWidget() == campo(d, "Dinero")));
            EXPECT_FALSE(d->findChild<QComboBox *>("cmbFormaPago")->isVisibleTo(d));
            teclear(campo(d, "Dinero"), "2000");
            vuelto = campo(d, "Vuelto")->text();
            // Return in Dinero only computes the change and moves focus to OK; the second Return,
            // on the focused widget, is what accepts.
            enOK = (d->focusWidget() == d->findChild<QPushButton *>("OK"));
            EXPECT_TRUE(d->isVisible()) << "Enter in Dinero does not press OK by itself";
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        SCOPED_TRACE(c.total);
        EXPECT_EQ(r, QDialog::Accepted);
        EXPECT_FALSE(v.VentaCancelada);
        EXPECT_EQ(ajustado, c.ajustado);
        EXPECT_EQ(ajuste, c.ajuste);
        EXPECT_EQ(vuelto.toDouble(), c.vuelto);
        EXPECT_TRUE(enOK);
        EXPECT_EQ(v.FormaPago, "EFECTIVO");
        EXPECT_EQ(v.Resultado.montoPago, 2000);
        // The amount to pay is the rounded total, not the sale total.
        EXPECT_DOUBLE_EQ(v.Resultado.totalPagar, QString(c.ajustado).toDouble());
        ASSERT_EQ(v.Resultado.lineasCaja.size(), c.lineas.size());
        for (size_t i = 0; i < c.lineas.size(); ++i) {
            EXPECT_EQ(v.Resultado.lineasCaja[i].causa, "REDONDEO");
            EXPECT_DOUBLE_EQ(v.Resultado.lineasCaja[i].monto, c.lineas[i]);
        }
    }
}

TEST_F(Vuelto, DineroMalEscritoYCeroConfirma) {
    Ajustes::Actual().tienda.RedondeoTotal = false;
    RespondedorGuion r;
    // Raised in order by Return on an empty field, by a lone minus sign, and by 1000, which is
    // below 1234.
    r.espera("Debe ingresar dinero.")
        .espera("Escriba un monto válido")
        .espera("Debe ingresar una cantidad de dinero mayor.");
    int res = mostrar(1234, [&](QDialog *d) {
        QLineEdit *dinero = campo(d, "Dinero");
        QTest::keyClick(dinero, Qt::Key_Return);
        QTest::keyClicks(dinero, "abc"); // letters never reach the field
        EXPECT_EQ(dinero->text(), "");
        // A lone minus sign gets past the field's input filter but not the amount check.
        teclear(dinero, "-");
        dinero->clear();
        teclear(dinero, "1000");
        EXPECT_TRUE((d->focusWidget() == dinero));
        EXPECT_EQ(campo(d, "Vuelto")->text(), "");
        dinero->clear();
        // Zero accepts at once with a single Return: the sale is paid in cash at the plain total,
        // while montoPago stays 0.
        teclear(dinero, "0");
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_EQ(v.Resultado.montoPago, 0);
    EXPECT_DOUBLE_EQ(v.Resultado.totalPagar, 1234) << "rounding off: the plain total";
    EXPECT_DOUBLE_EQ(v.Resultado.pagoEfectivo, 1234);
    EXPECT_TRUE(v.Resultado.lineasCaja.empty());
}

TEST_F(Vuelto, DineroSinLimiteSeRechaza) {
    RespondedorGuion r;
    // Both the eleven-digit amount and the one with decimals raise this message; the third try
    // passes.
    r.espera("Escriba un monto válido").espera("Escriba un monto válido");
    int res = mostrar(1234, [&](QDialog *d) {
        QLineEdit *dinero = campo(d, "Dinero");
        teclear(dinero, "99999999999"); // more than a money field holds
        EXPECT_EQ(campo(d, "Vuelto")->text(), "");
        dinero->clear();
        teclear(dinero, "1500.5"); // whole pesos only
        dinero->clear();
        teclear(dinero, "1500");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_EQ(v.Resultado.montoPago, 1500);
    // The change is 1500 - 1230 = 270, because rounding is on and 1234 rounds down to 1230.
    EXPECT_EQ(v.UltimoPago.vuelto, "270");
}

TEST_F(Vuelto, EscSinMediosConfirma) {
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Escriba con cuánto dinero le han pagado o simplemente escriba 0 y "
                               "presione la tecla ENTER"));
    int res = mostrar(1500, [&](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape); // no money yet: asks for it
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(campo(d, "Dinero"), "2000");
        // Esc with an amount typed but not confirmed accepts the dialog with that amount, and the
        // sale is not cancelled.
        QTest::keyClick(campo(d, "Dinero"), Qt::Key_Escape);
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_FALSE(v.VentaCancelada);
    EXPECT_EQ(v.Resultado.montoPago, 2000);
}

// Adds payment forms and sale type, which put both combos on the dialog.
class VueltoMedios : public Vuelto {
protected:
    void SetUp() override {
        Vuelto::SetUp();
        Ajustes::Actual().tienda.MediosDePago = true;
        Ajustes::Actual().tienda.TipoDeVenta = true;
    }
};

TEST_F(VueltoMedios, TarjetaConParteEnEfectivo) {
    RespondedorGuion r;
    r.espera("Debe ingresar Documento.");
    int res = mostrar(5000, [&](QDialog *d) {
        auto *forma = d->findChild<QComboBox *>("cmbFormaPago");
        // The cursor starts on the payment-form combo, and the document field stays hidden until
        // the card part is settled.
        EXPECT_TRUE((d->focusWidget() == forma));
        EXPECT_TRUE(d->findChild<QComboBox *>("cmbTipoVenta")->isVisibleTo(d));
        EXPECT_FALSE(campo(d, "Documento")->isVisibleTo(d));
        QTest::keyClick(forma, Qt::Key_Down);
        QTest::keyClick(forma, Qt::Key_Down);
        EXPECT_EQ(forma->currentText(), "T. DEBITO");
        EXPECT_FALSE(campo(d, "Dinero")->isVisibleTo(d));
        // Choosing a card hides the money field and moves the cursor to Credito, which is filled
        // with the whole total, 5000.
        QTest::keyClick(forma, Qt::Key_Return);
        QLineEdit *credito = campo(d, "Credito");
        EXPECT_TRUE((d->focusWidget() == credito));
        EXPECT_EQ(credito->text(), "5000");
        teclear(credito, "2003"); // replaces the selected text
        // The cash part is 5000 - 2003 = 2997, rounded to 3000 with an adjustment of 3, and Dinero
        // is prefilled with 3000.
        EXPECT_EQ(campo(d, "TotalAjustado")->text(), "3000");
        EXPECT_EQ(campo(d, "Ajuste")->text(), "3");
        EXPECT_EQ(campo(d, "Dinero")->text(), "3000");
        EXPECT_TRUE((d->focusWidget() == campo(d, "Dinero")));
        QTest::keyClick(campo(d, "Dinero"), Qt::Key_Return);
        EXPECT_EQ(campo(d, "Vuelto")->text(), "0");
        EXPECT_TRUE((d->focusWidget() == campo(d, "Documento")));
        // Return on an empty document raises the one expected message and leaves the cursor there.
        QTest::keyClick(campo(d, "Documento"), Qt::Key_Return);
        teclear(campo(d, "Documento"), "123456789"); // at most 8 characters
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_EQ(v.FormaPago, "T. DEBITO");
    EXPECT_EQ(v.DocumentoPago, "12345678");
    // The detail joins the sale type and the payment form.
    EXPECT_EQ(v.DetallePago, "BOLETA - T. DEBITO");
    EXPECT_DOUBLE_EQ(v.Resultado.parteCredito, 2003);
    // The card part plus the rounded cash part: 2003 + 3000 = 5003.
    EXPECT_DOUBLE_EQ(v.Resultado.totalPagar, 5003);
    EXPECT_DOUBLE_EQ(v.Resultado.pagoEfectivo, 3000);
    // The drawer's rows: the cash part of the total and its rounding, 3000 together.
    ASSERT_EQ(v.Resultado.lineasCaja.size(), 2u);
    EXPECT_EQ(v.Resultado.lineasCaja[0].causa, "EFECTIVO");
    EXPECT_DOUBLE_EQ(v.Resultado.lineasCaja[0].monto, 2997);
    EXPECT_EQ(v.Resultado.lineasCaja[1].causa, "REDONDEO");
    EXPECT_DOUBLE_EQ(v.Resultado.lineasCaja[1].monto, 3);
}

TEST_F(VueltoMedios, TarjetaCompletaYCreditoMalo) {
    RespondedorGuion r;
    // 6000 is above the 5000 total, and an empty credit field is refused; each leaves the cursor
    // in Credito.
    r.espera("No puede ingresar una cifra mayor al total").espera("Debe ingresar valor al Crédito.");
    int res = mostrar(5000, [&](QDialog *d) {
        auto *forma = d->findChild<QComboBox *>("cmbFormaPago");
        QTest::keyClick(forma, Qt::Key_Down);
        QTest::keyClick(forma, Qt::Key_Return);
        QLineEdit *credito = campo(d, "Credito");
        teclear(credito, "6000");
        credito->clear();
        QTest::keyClick(credito, Qt::Key_Return);
        teclear(credito, "5000");
        // A card part equal to the total leaves no cash to enter, so Dinero stays hidden and the
        // change is 0.
        EXPECT_FALSE(campo(d, "Dinero")->isVisibleTo(d));
        teclear(campo(d, "Documento"), "77");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(res, QDialog::Accepted);
    EXPECT_EQ(v.FormaPago, "T. CREDITO");
    EXPECT_EQ(v.UltimoPago.vuelto, "0");
    EXPECT_DOUBLE_EQ(v.Resultado.parteCredito, 5000);
    EXPECT_TRUE(v.Resultado.lineasCaja.empty());
}

TEST_F(VueltoMedios, EscPreguntaYNoDejaSinPagar) {
    const QString pregunta =
        QString::fromUtf8("¡¡ ESTA VENTA NO SE GRABO !! ¿ DESEA CONTINUAR Y GRABAR ESTA VENTA ?");
    RespondedorGuion r;
    // Esc asks whether to go on and save the sale: answering yes keeps the dialog open, and
    // answering no closes it.
    r.pregunta(pregunta, true).pregunta(pregunta, false);
    int res = mostrar(1000, [&](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Answering no rejects the dialog and marks the sale cancelled.
    EXPECT_EQ(res, QDialog::Rejected);
    EXPECT_TRUE(v.VentaCancelada);
}
