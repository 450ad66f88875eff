// The real program driven by keys: a cash adjustment from the sale-room menu by a cashier a
// supervisor authorises, and a shrinkage with its cause from the operation screen.

#include "core/Claves.h"
#include "platform/Pantallas.h"
#include "sale_room/Ingprdvt.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Fixture that adds two users to the seeded database, each with the password "<user>-clave" stored
// through Claves::Hash: "luis" with privilege 0 and "sara" with privilege 1. The adjustment test
// relies on luis being refused and sara being accepted.
class CajaPorTeclas : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            for (auto [u, nivel] : {std::pair{"luis", 0}, std::pair{"sara", 1}})
                t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) "
                           "values (?, ?, ?, 0)",
                           {u, Claves::Hash(QString(u) + "-clave"), nivel});
        });
    }
    // Logs in and opens "Sala de Ventas"; there the button `boton` is pressed with Enter.
    void hastaLaSalaDeVentas(const QString &usuario, const QString &clave, const char *boton) {
        // The handlers registered with luego are taken in order by the dialogs that open, so the
        // login, main menu and sale-room steps must be scripted before the screens a test drives.
        entrar(usuario, clave);
        // A bare Enter works only because "Sala de Ventas" holds the focus when the main menu
        // opens.
        menuPrincipal([](QDialog *d) { // "Sala de Ventas" has the focus
            QTest::keyClick(d, Qt::Key_Return);
        });
        // Escape is sent after the pressed button's screens are done, so the sale-room menu closes
        // and the run can reach the exit questions.
        luego([boton](QDialog *d) {
            pulsar(d, boton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }
};

TEST_F(CajaPorTeclas, AjusteDeCajaAutorizadoPorSupervisor) {
    RespondedorGuion r;
    // The expected messages follow the order the program shows them: luis is refused, "yes" asks
    // for another user, and the adjustment is confirmed.
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true)
        .espera("Ajuste Registrado en el Sistema.");
    respuestasSalida(r);
    hastaLaSalaDeVentas("luis", "luis-clave", "Ajustes");
    // This is the second TIngresoClave in the expected screen list.
    luego([](QDialog *d) { // the supervisor
        teclea(d->findChild<QLineEdit *>("User"), "sara");
        teclea(d->findChild<QLineEdit *>("Password"), "sara-clave");
    });
    QString caja, enCaja;
    // The box and its cash are read before any key, so the test can check the starting state of
    // CAJA1 with 0.
    luego([&](QDialog *d) { // "Ajustes Autorizados de Caja"
        caja = d->findChild<QComboBox *>("ComboCaja")->currentText();
        enCaja = d->findChild<QLineEdit *>("CajaActual")->text();
        // Each key goes to whatever widget holds the focus, so this sequence depends on the
        // screen's focus order.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // the box
        teclea(d->focusWidget(), "2500");                  // the amount
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // "Entrada de Dinero"
        teclea(d->focusWidget(), "cambio");                // the note
        // A single Down from the default choice selects "Custodia", which is checked in CAUSA.
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);   // "Custodia"
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // OK
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TIngresoClave",
                                   "TAjusteCaja"}));
    EXPECT_EQ(caja, "CAJA1");
    EXPECT_EQ(enCaja, "0");
    auto &t = leer();
    auto f =
        t.primera("select CODOPERACION, TOTAL, RESPONSABLE, CAUSA, USUARIO, CAJA from TRXCAJA");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["CODOPERACION"].toInt(), 10);
    EXPECT_DOUBLE_EQ((*f)["TOTAL"].toDouble(), 2500);
    EXPECT_EQ((*f)["RESPONSABLE"].toString(), "cambio");
    EXPECT_EQ((*f)["CAUSA"].toString(), "Custodia");
    // The row carries the authorising supervisor, not luis who opened the screen.
    EXPECT_EQ((*f)["USUARIO"].toString(), "sara") << "the supervisor who authorised it";
    EXPECT_EQ((*f)["CAJA"].toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from TRXCAJA").toInt(), 1);
    // The box total goes from the "0" shown on screen to 0 + 2500.
    EXPECT_DOUBLE_EQ(t.escalar("select TOTALCAJA from MAESTCJ where ID = 1").toDouble(), 2500);
}

TEST_F(CajaPorTeclas, MermaConSuCausaDesdeLaOperacion) {
    RespondedorGuion r;
    // The messages in order: the shrinkage succeeds, then abandoning the next entry asks to abort
    // (answered yes), then the entry is cancelled.
    r.espera(QString::fromUtf8("Operación Exitosa."));
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    respuestasSalida(r);
    hastaLaSalaDeVentas("ana", "clave1", "Ventas");
    QString titulo;
    luego([&](QDialog *d) { // the operation screen
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        // Enter is held back until the grid has rows and the focus; a key sent earlier would not
        // reach it.
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        QTest::keyClick(grilla, Qt::Key_Return);
        auto *tipo = d->findChild<QComboBox *>("ComboTipo");
        EXPECT_EQ(d->focusWidget(), tipo);
        // One Down turns the operation type into "Merma".
        QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), "Merma");
        QTest::keyClick(tipo, Qt::Key_Return); // the cause dialog
        // The entry screens open inside this handler, and the handlers below run meanwhile.
        // Waiting for the second entry screen makes sure the shrinkage is done before Escape
        // leaves the operation screen.
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the sale entry: two units
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        // A code, a quantity of 2 and an empty line; the quantity comes back as CANTIDAD 2 in
        // TRXSOPER.
        teclea(v.IngCodigo, "7801234567890");
        teclea(v.IngCodigo, "2");
        teclea(v.IngCodigo, "");
        // Return, not '+', is sent to Totalizar; with the type set to Merma the next screen is
        // TMerma, not the change dialog.
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    luego([&](QDialog *d) { // "Operación Merma": "Hurto", OK
        titulo = d->windowTitle();
        // Three Downs select "Hurto", which is checked in CAUSA.
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    luego([&](QDialog *d) { // the next entry: abandon it
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TMerma", "TIngresoProductoVenta"}));
    EXPECT_EQ(titulo, QString::fromUtf8("Operación Merma"));
    auto &t = leer();
    // The columns are read by position, in the select's order; IDCLIENTEDEVOLUCION is expected to
    // hold the user, "ana".
    auto h = t.primera("select TIPOOPERACION, CAUSA, IDCLIENTEDEVOLUCION from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toInt(), 2);
    EXPECT_EQ((*h)[1].toString(), "Hurto");
    EXPECT_EQ((*h)[2].toString(), "ana");
    EXPECT_DOUBLE_EQ(t.escalar("select CANTIDAD from TRXSOPER").toDouble(), 2);
    // There is only one header, so the abandoned entry wrote none.
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 1);
}
