// The cash adjustment screen on a real database, driven by keys: the amount, the two cause
// lists, what reaches the cash journal, failures, the drawer, and two tills on one box.

#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Dondesto.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "sale_room/AjusteCaja.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/Opventa.h"
#include "sale_room/Recibos.h"
#include "tests/support/Espera.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Shown when a typed amount is refused (empty, zero, negative, not a number, or rounding to zero);
// the tests count it once per refused Enter.
const QString MensajeMonto = QStringLiteral(
    "Debe ingresar valores mayores que cero, y luego confirmar presionando la tecla ENTER.");
// Shown when OK is pressed while no amount is confirmed, including after a confirmed amount was
// replaced by a refused one.
const QString MensajeSinConfirmar = QStringLiteral(
    "Debe ingresar valores enteros en Monto, sin puntos ni comas, y luego confirmar presionando "
    "la tecla ENTER.");
const QString Registrado = QStringLiteral("Ajuste Registrado en el Sistema.");
// Shown when a journal write fails; the screen stays open with what was typed.
const QString ProblemasBase = QString::fromUtf8("Problemas con la Base. Contacte su Distribuidor.");

// Finds a dialog control by object name; the type defaults to QLineEdit since most lookups are of
// edits, and a wrong type or name yields null.
template <typename T = QLineEdit> T *w(QDialog *d, const char *n) {
    return d->findChild<T *>(n);
}

void enter(QWidget *x) {
    QTest::keyClick(x, Qt::Key_Return);
}

// Selecting everything first makes the typed text replace what is there, and the Enter is what the
// screen treats as confirming the value.
void escribir(QLineEdit *e, const QString &texto) {
    e->selectAll();
    QTest::keyClicks(e, texto);
    enter(e);
}

QStringList items(QComboBox *c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Chooses an item as the mouse does: the list opened, a click on the item.
void elegirConMouse(QComboBox *c, int fila) {
    // The popup must be open for the view's rows to have a visible rectangle to click on.
    c->showPopup();
    QAbstractItemView *v = c->view();
    const QRect r = v->visualRect(v->model()->index(fila, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    // Lets the click's selection and the popup's closing run before the caller checks the combo.
    QCoreApplication::processEvents();
}

// Amount, direction (by keys), note and cause (by keys), then OK.
void ajustar(QDialog *d, const QString &monto, int direccion, const QString &nota, int causa) {
    // The direction combo is reset to its first item so that `direccion` Down presses land on the
    // wanted row: 0 is money in, 1 is money out.
    escribir(w(d, "Monto"), monto);
    auto *tipo = w<QComboBox>(d, "ComboTipo");
    tipo->setCurrentIndex(0);
    for (int i = 0; i < direccion; ++i)
        QTest::keyClick(tipo, Qt::Key_Down);
    enter(tipo);
    // The cause is counted in Down presses from the list's first item, and the list depends on the
    // direction just chosen.
    escribir(w(d, "Responsable"), nota);
    auto *causas = w<QComboBox>(d, "ComboCausaPos");
    for (int i = 0; i < causa; ++i)
        QTest::keyClick(causas, Qt::Key_Down);
    enter(causas);
    // After Enter on the cause list, focus is on OK, so this Enter submits the adjustment.
    enter(d->focusWidget());
}

// Polls up to 10 seconds in 20 ms event slices; on timeout it returns quietly and the caller's
// later assertions report the failure.
void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// Decimals are taken and rounded to the peso (ties to even); nothing at or below 0 is.
TEST(AjusteCajaReglas, MontoEnPesosSobreCero) {
    // Each text with the amount LeerMonto must give, or nullopt for a refusal: 12.5 gives 12 and
    // 13.5 gives 14 (ties to even), 12.6 gives 13, 0.4 rounds to 0 and is refused while 0,6 rounds
    // to 1, a comma works as a decimal point, and surrounding blanks are ignored.
    struct {
        const char *texto;
        std::optional<double> valor;
    } casos[] = {
        {"", std::nullopt},    {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt},
        {"12.5", 12},          {"12,5", 12},        {"13.5", 14},         {"12.6", 13},
        {"0.4", std::nullopt}, {"0,6", 1},          {"1000", 1000},       {" 7 ", 7},
        {"nan", std::nullopt}};
    for (const auto &c : casos)
        EXPECT_EQ(AjusteCaja::LeerMonto(c.texto), c.valor) << c.texto;
}

class AjusteCajaPantalla : public BaseFresca {
protected:
    // Two boxes for computers PC1 and PC2, this computer set to box 1, no drawer port so no kick
    // is attempted, and a session in which supervisor "jefe" authorised cashier "ana".
    void SetUp() override {
        BaseFresca::SetUp();
        for (const char *pc : {"PC1", "PC2"})
            APICaja::RegistraCaja(pc);
        Ajustes::Actual().caja.NumeroCaja = 1;
        Ajustes::Actual().tienda.PuertoGaveta.clear();
        Sesion::Actual().UsuarioActual = "ana";
        Sesion::Actual().PrivilegioActual = 0;
        // As the level check leaves it when a supervisor authorised the cashier.
        Sesion::Actual().UsuarioResponsable = "jefe";
        Sesion::Actual().UsuarioAutoriza = "jefe";
        Sesion::Actual().PrivilegioAutoriza = 1;
        Sesion::Actual().OtroUsuarioValidado = true;
        // The clock is fixed before the screen is built because the screen is created here and
        // tests that change a setting build it again.
        Reloj::fijar(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        Pantallas::limpiarGuiones();
        pantalla = std::make_unique<TAjusteCaja>();
    }
    // The screen goes first; then every queued script must have been used, so a dialog that never
    // opened fails the test.
    void TearDown() override {
        pantalla.reset();
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        Pantallas::limpiarGuiones();
        Reloj::fijar(QDateTime());
        BaseFresca::TearDown();
    }
    // Runs the script against the modal dialog; if the script left it open, Escape closes it so
    // MostrarModal returns.
    int abrir(Pantallas::Guion g) {
        Pantallas::encolarGuion([g](QDialog *d) {
            g(d);
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        });
        return Pantallas::MostrarModal(pantalla.get());
    }
    std::vector<bd::Fila> diario(int caja = 1) {
        // Ends the fixture's transaction so the query that follows starts afresh and sees what the
        // screen committed through its own.
        T().commit();
        auto f = T().consultar("select CODOPERACION, TOTAL, RESPONSABLE, CAUSA, USUARIO, INICAJA, "
                               "FINCAJA from TRXCAJA where CAJA = ? order by SECUENCIA",
                               {caja});
        // Copies the rows so callers can index them and look up columns by name.
        return {f.begin(), f.end()};
    }
    double totalCaja(int caja = 1) {
        T().commit();
        return T().escalar("select TOTALCAJA from MAESTCJ where ID = ?", {caja}).toDouble();
    }
    std::unique_ptr<TAjusteCaja> pantalla;
};

TEST_F(AjusteCajaPantalla, ControlesEnSuOrdenYNotaDeDiezCaracteres) {
    abrir([&](QDialog *d) {
        QStringList orden;
        // Seven Tab presses record the focus order through all seven controls; the last Tab wraps.
        for (int i = 0; i < 7; ++i) {
            orden << d->focusWidget()->objectName();
            QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(orden, QStringList({"ComboCaja", "Monto", "ComboTipo", "Responsable",
                                      "ComboCausaPos", "OK", "Cancelar"}));
        auto *nota = w(d, "Responsable");
        // Twelve characters typed, ten kept: the note field is limited to ten.
        QTest::keyClicks(nota, "doce letras!");
        EXPECT_EQ(nota->text(), "doce letra");
    });
}

TEST_F(AjusteCajaPantalla, MontoSeConfirmaConEnterYSoloMayorQueCero) {
    // The messages expected: one for OK before any amount, five for the five refused texts, then
    // the success message.
    RespondedorGuion r;
    r.espera(MensajeSinConfirmar);
    for (int i = 0; i < 5; ++i)
        r.espera(MensajeMonto);
    r.espera(Registrado);
    const int rc = abrir([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Ajustes Autorizados de Caja");
        auto *monto = w(d, "Monto");
        // Enter on OK before any confirmed amount sends focus back to the amount.
        enter(w<QPushButton>(d, "OK"));
        EXPECT_EQ(d->focusWidget(), monto) << "OK before any amount";
        for (const char *t : {"", "0", "-5", "abc", "0.4"}) {
            escribir(monto, t);
            EXPECT_EQ(d->focusWidget(), monto) << t;
            // After a refusal the whole text is selected, ready to be typed over.
            EXPECT_EQ(monto->selectedText(), monto->text()) << t;
        }
        escribir(monto, "1000");
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboTipo"));
        // Edited without Enter: the amount recorded is the one confirmed.
        monto->setText("5000");
        enter(w<QComboBox>(d, "ComboTipo"));
        EXPECT_EQ(d->focusWidget(), w(d, "Responsable"));
        enter(d->focusWidget());
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboCausaPos"));
        enter(d->focusWidget());
        EXPECT_EQ(d->focusWidget(), w<QPushButton>(d, "OK"));
        enter(d->focusWidget());
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    auto filas = diario();
    ASSERT_EQ(filas.size(), 1u);
    // Money in is recorded with operation code 10, and the first money-in cause, "Sencillo", is
    // the default.
    EXPECT_EQ(filas[0]["CODOPERACION"].toInt(), 10);
    EXPECT_DOUBLE_EQ(filas[0]["TOTAL"].toDouble(), 1000);
    EXPECT_EQ(filas[0]["CAUSA"].toString(), "Sencillo");
    EXPECT_DOUBLE_EQ(totalCaja(), 1000);
}

// An amount with decimals confirmed with Enter is taken; the journal gets it in whole pesos.
TEST_F(AjusteCajaPantalla, MontoConDecimalesSeAceptaEnPesos) {
    RespondedorGuion r;
    r.espera(Registrado);
    const int rc = abrir([&](QDialog *d) {
        // 12,6 is accepted and the field is rewritten with the rounded 13.
        escribir(w(d, "Monto"), "12,6");
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboTipo"));
        EXPECT_EQ(w(d, "Monto")->text(), "13");
        // 12.5 replaces it; the three Enters that follow pass through direction, note and cause to
        // OK.
        escribir(w(d, "Monto"), "12.5");
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboTipo"));
        enter(w<QComboBox>(d, "ComboTipo"));
        enter(d->focusWidget());
        enter(d->focusWidget());
        enter(d->focusWidget());
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    auto filas = diario();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_DOUBLE_EQ(filas[0]["TOTAL"].toDouble(), 12); // 12.5, ties to even
    EXPECT_DOUBLE_EQ(totalCaja(), 12);
}

// A refused Enter after a confirmed amount leaves nothing confirmed.
TEST_F(AjusteCajaPantalla, MontoRechazadoAnulaElConfirmado) {
    RespondedorGuion r;
    // Zero is refused after 300 was confirmed; the OK that follows then finds no amount at all.
    r.espera(MensajeMonto).espera(MensajeSinConfirmar);
    abrir([&](QDialog *d) {
        escribir(w(d, "Monto"), "300");
        escribir(w(d, "Monto"), "0");
        enter(w<QPushButton>(d, "OK"));
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_TRUE(diario().empty());
}

TEST_F(AjusteCajaPantalla, ListasDeCausasPorTecladoYMouse) {
    // The money-in list has three causes and the money-out list six; "Extravío " keeps its
    // trailing blank.
    const QStringList entrada = {"Sencillo", "Custodia", QString::fromUtf8("Reposición")};
    const QStringList salida = {"Retiro", "Custodia",   QString::fromUtf8("Extravío "),
                                "Hurto",  "P. Factura", "Otras"};
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        auto *causas = w<QComboBox>(d, "ComboCausaPos");
        EXPECT_EQ(items(tipo), QStringList({"Entrada de Dinero", "Salida de Dinero"}));
        EXPECT_EQ(tipo->currentIndex(), 0) << "activation: money in";
        EXPECT_EQ(items(causas), entrada);
        // Alternates directions by keys and by mouse; before each switch the cause is moved to the
        // last row so the test can see it reset to row 0.
        struct {
            bool mouse;
            int fila;
            const QStringList &esperadas;
        } casos[] = {{false, 1, salida}, {false, 0, entrada}, {true, 1, salida},
                     {true, 0, entrada}, {true, 1, salida},   {false, 0, entrada}};
        for (const auto &c : casos) {
            causas->setCurrentIndex(causas->count() - 1);
            if (c.mouse) {
                elegirConMouse(tipo, c.fila);
            } else {
                tipo->setFocus();
                // From row 0 Down reaches money out and from row 1 Up reaches money in; Enter then
                // moves on to the note.
                QTest::keyClick(tipo, c.fila == 1 ? Qt::Key_Down : Qt::Key_Up);
                enter(tipo);
                EXPECT_EQ(d->focusWidget(), w(d, "Responsable"));
            }
            EXPECT_EQ(tipo->currentIndex(), c.fila);
            EXPECT_EQ(items(causas), c.esperadas) << (c.mouse ? "mouse" : "keys");
            EXPECT_EQ(causas->currentIndex(), 0);
        }
        // Reopened, the direction starts again on money in.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    abrir([&](QDialog *d) {
        EXPECT_EQ(w<QComboBox>(d, "ComboTipo")->currentIndex(), 0);
        EXPECT_EQ(items(w<QComboBox>(d, "ComboCausaPos")), entrada);
    });
}

// Money out above the balance, "Extravío " with its blank, the authorising operator, and the
// login's authorisation forgotten when the screen closes.
TEST_F(AjusteCajaPantalla, SalidaSobreElSaldoConSuCausaYSuOperador) {
    // Books 400 into box 1 a minute earlier, so the screen shows a 400 balance and this adjustment
    // starts from it.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(Reloj::Hoy(), Reloj::Ahora().addSecs(-60), 10, 400, "",
                                            "Sencillo", "ana", 1));
    RespondedorGuion r;
    r.espera(Registrado);
    abrir([&](QDialog *d) {
        EXPECT_EQ(w(d, "CajaActual")->text(), "400");
        // 1000 out (direction 1), note "vale 12", cause row 2 of the money-out list, "Extravío ".
        ajustar(d, "1000", 1, "vale 12", 2);
        EXPECT_FALSE(d->isVisible());
    });
    auto filas = diario();
    ASSERT_EQ(filas.size(), 2u);
    const bd::Fila &f = filas[1];
    // Money out is recorded with operation code -1, and the box may go negative: 400 - 1000 =
    // -600.
    EXPECT_EQ(f["CODOPERACION"].toInt(), -1);
    EXPECT_DOUBLE_EQ(f["TOTAL"].toDouble(), 1000);
    EXPECT_EQ(f["CAUSA"].toString(), QString::fromUtf8("Extravío "));
    EXPECT_EQ(f["RESPONSABLE"].toString(), "vale 12");
    // The journal names the authorising supervisor, not the logged-in cashier.
    EXPECT_EQ(f["USUARIO"].toString(), "jefe");
    EXPECT_DOUBLE_EQ(f["INICAJA"].toDouble(), 400);
    EXPECT_DOUBLE_EQ(f["FINCAJA"].toDouble(), -600);
    EXPECT_DOUBLE_EQ(totalCaja(), -600);
    // Closing the screen clears the authorisation the level check left.
    EXPECT_EQ(Sesion::Actual().UsuarioAutoriza, "");
    EXPECT_EQ(Sesion::Actual().PrivilegioAutoriza, Sesion::SinNivel);
    EXPECT_FALSE(Sesion::Actual().OtroUsuarioValidado);
}

TEST_F(AjusteCajaPantalla, CancelarNoGrabaYLimpia) {
    abrir([&](QDialog *d) {
        escribir(w(d, "Monto"), "700");
        // The note is set directly; only the amount went through Enter.
        w(d, "Responsable")->setText("nota");
        w<QPushButton>(d, "Cancelar")->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(diario().empty());
    EXPECT_FALSE(Sesion::Actual().OtroUsuarioValidado);
    EXPECT_EQ(Sesion::Actual().UsuarioAutoriza, "");
    RespondedorGuion r;
    r.espera(MensajeSinConfirmar);
    abrir([&](QDialog *d) {
        for (const char *n : {"Monto", "Responsable", "CajaActual"})
            EXPECT_EQ(w(d, n)->text(), "") << n;
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboCaja"));
        // The 700 confirmed before cancelling is not carried over, so OK reports no confirmed
        // amount.
        enter(w<QPushButton>(d, "OK")); // the amount is confirmed anew each time
    });
}

// The first opening takes this computer's box; later openings keep the last choice with an
// empty balance until the box is chosen again.
TEST_F(AjusteCajaPantalla, CajaDelComputadorYLuegoLaUltimaElegida) {
    // The screen is built again because the box number is read when it is created.
    Ajustes::Actual().caja.NumeroCaja = 2;
    pantalla = std::make_unique<TAjusteCaja>();
    ASSERT_TRUE(
        APICaja::RegistraAjusteCaja(Reloj::Hoy(), Reloj::Ahora(), 10, 250, "", "", "ana", 1));
    ASSERT_TRUE(
        APICaja::RegistraAjusteCaja(Reloj::Hoy(), Reloj::Ahora(), 10, 90, "", "", "ana", 2));
    abrir([&](QDialog *d) {
        auto *caja = w<QComboBox>(d, "ComboCaja");
        EXPECT_EQ(items(caja), QStringList({"CAJA1", "CAJA2"}));
        EXPECT_EQ(caja->currentText(), "CAJA2");
        EXPECT_EQ(w(d, "CajaActual")->text(), "90");
        EXPECT_EQ(d->focusWidget(), caja);
        // Up moves from CAJA2 to CAJA1, and the change alone shows box 1's balance of 250.
        QTest::keyClick(caja, Qt::Key_Up);
        EXPECT_EQ(w(d, "CajaActual")->text(), "250") << "a change of choice fetches the balance";
    });
    ASSERT_TRUE(
        APICaja::RegistraAjusteCaja(Reloj::Hoy(), Reloj::Ahora(), 10, 50, "", "", "ana", 1));
    abrir([&](QDialog *d) {
        auto *caja = w<QComboBox>(d, "ComboCaja");
        EXPECT_EQ(caja->currentText(), "CAJA1");
        // The second opening keeps CAJA1 but shows no balance; Enter reads it anew as 250 + 50 =
        // 300 and moves on to the amount.
        EXPECT_EQ(w(d, "CajaActual")->text(), "");
        enter(caja);
        EXPECT_EQ(w(d, "CajaActual")->text(), "300");
        EXPECT_EQ(d->focusWidget(), w(d, "Monto"));
    });
}

// A failing journal write is reported, the screen keeps what was typed, and nothing is written.
TEST_F(AjusteCajaPantalla, FallaDelAjusteSeInformaYNoDejaNada) {
    // A trigger that raises an exception before every journal insert makes the screen's write
    // fail.
    T().ejecutar("create exception E_PRUEBA 'falla de prueba'");
    T().commit();
    T().ejecutar("create trigger TRXCAJA_PRUEBA for TRXCAJA before insert as "
                 "begin exception E_PRUEBA; end");
    T().commit();
    RespondedorGuion r;
    r.espera(ProblemasBase).espera(Registrado);
    abrir([&](QDialog *d) {
        // 800 in with cause row 1 of the money-in list, "Custodia".
        ajustar(d, "800", 0, "nota", 1);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(w(d, "Monto")->text(), "800");
        EXPECT_EQ(w(d, "Responsable")->text(), "nota");
        EXPECT_EQ(w<QComboBox>(d, "ComboCausaPos")->currentText(), "Custodia");
        // Neither the journal nor any box total changed, so the failed write left nothing behind.
        EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 0);
        EXPECT_EQ(T().escalar("select count(*) from MAESTCJ where TOTALCAJA <> 0").toInt(), 0);
        T().commit();
        T().ejecutar("drop trigger TRXCAJA_PRUEBA");
        T().commit();
        // With the trigger dropped, OK on the values still in the fields records the same
        // adjustment.
        enter(w<QPushButton>(d, "OK")); // the same adjustment, once the database takes it
        EXPECT_FALSE(d->isVisible());
    });
    auto filas = diario();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_DOUBLE_EQ(filas[0]["TOTAL"].toDouble(), 800);
    EXPECT_EQ(filas[0]["CAUSA"].toString(), "Custodia");
}

// No box list (the database failed when it was read): OK records nothing, never for box 0.
TEST_F(AjusteCajaPantalla, SinListaDeCajasNoGrabaLaCajaCero) {
    // With no boxes in the table, the screen built next has an empty box list.
    T().ejecutar("delete from CAJAS");
    T().commit();
    pantalla = std::make_unique<TAjusteCaja>();
    RespondedorGuion r;
    r.espera(ProblemasBase);
    abrir([&](QDialog *d) {
        EXPECT_EQ(w<QComboBox>(d, "ComboCaja")->count(), 0);
        // OK with a confirmed amount still records nothing, because there is no box to record it
        // for.
        ajustar(d, "100", 0, "", 0);
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 0);
}

// The balance shown was read when the box was chosen; another till books 1000 on it meanwhile.
TEST_F(AjusteCajaPantalla, SaldoDelMomentoDeGrabarNoElMostrado) {
    RespondedorGuion r;
    r.espera(Registrado);
    abrir([&](QDialog *d) {
        // Box 1 is empty when chosen, so the screen shows 0.
        EXPECT_EQ(w(d, "CajaActual")->text(), "0");
        // A second connection plays another till, committing a 1000 sale on box 1 while the dialog
        // is open.
        bd::Conexion otra;
        otra.abrir(dm->Parametros);
        bd::Transaccion t(otra);
        t.procedimiento("MOVIMIENTOCAJA", {{"CAJA", 1},
                                           {"CODOPERACION", 0},
                                           {"NROOPERACION", 77},
                                           {"MONTO", 1000.0},
                                           {"CAUSA", "EFECTIVO"},
                                           {"USUARIO", "luis"},
                                           {"RESPONSABLE", ""}});
        t.commit();
        ajustar(d, "500", 0, "", 0);
    });
    auto filas = diario();
    ASSERT_EQ(filas.size(), 2u);
    // The adjustment starts from the 1000 in the database, not the 0 shown: 1000 + 500 = 1500.
    EXPECT_DOUBLE_EQ(filas[1]["INICAJA"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(filas[1]["FINCAJA"].toDouble(), 1500);
    EXPECT_DOUBLE_EQ(totalCaja(), 1500);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAJA = 1").toDouble(), 1500);
}

// A till whose clock runs an hour ahead: its adjustment is dated by the database, as the sales
// around it are, so the journal's order and balances follow the order of writing.
TEST_F(AjusteCajaPantalla, ElDiarioTomaLaHoraDeLaBaseNoLaDelComputador) {
    // Reads the database's time, then sets this till's clock an hour ahead of it.
    T().asegurarActiva();
    const QDateTime base = AhoraBase(T());
    T().commit();
    Reloj::fijar(base.addSecs(3600));
    auto venta = [&](double monto) {
        T().asegurarActiva();
        // Books a sale through the same procedure a till uses, committed at once.
        T().procedimiento("INSDELTRXCAJA", {{"CAJA", 1},
                                            {"CAUSA", "EFECTIVO"},
                                            {"MONTO", monto},
                                            {"OPERACION", "1"},
                                            {"USUARIO", "ana"},
                                            {"RESPONSABLE", ""}});
        T().commit();
    };
    venta(500);
    {
        RespondedorGuion r;
        r.espera(Registrado);
        abrir([&](QDialog *d) { ajustar(d, "200", 0, "nota", 0); });
    }
    venta(300);
    T().asegurarActiva();
    // Rows are sorted by time first: had the adjustment used this till's clock, it would sort
    // after the second sale.
    const auto filas = T().consultar("select CODOPERACION, FECHA, HORA, INICAJA, FINCAJA from "
                                     "TRXCAJA where CAJA = 1 order by HORA, SECUENCIA");
    T().commit();
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[1][0].toInt(), 10) << "the adjustment sits between the two sales";
    EXPECT_EQ(filas[1][1].toDateTime().date(), base.date());
    // The adjustment's time is within two minutes of the database's, not an hour off.
    EXPECT_LT(std::abs(base.secsTo(filas[1][2].toDateTime())), 120);
    // Each row's opening and closing balance: 0 to 500, then +200 to 700, then +300 to 1000.
    const double saldos[][2] = {{0, 500}, {500, 700}, {700, 1000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(filas[i][3].toDouble(), saldos[i][0]) << i;
        EXPECT_DOUBLE_EQ(filas[i][4].toDouble(), saldos[i][1]) << i;
    }
}

TEST_F(AjusteCajaPantalla, AyudaAbreElMapaConSuCodigo) {
    QString clase;
    int codigo = -1;
    abrir([&](QDialog *d) {
        // Queued while the screen is open, this script runs for the dialog the help button opens,
        // recording its class and the screen code set at that moment.
        Pantallas::encolarGuion([&](QDialog *a) {
            clase = a->metaObject()->className();
            codigo = Dondesto::PantallaActual;
        });
        w<QPushButton>(d, "Ayuda")->click();
        EXPECT_TRUE(d->isVisible()) << "back on the screen after the help map";
    });
    EXPECT_EQ(clase, "TAyuda");
    // The help is expected to open with code 24.
    EXPECT_EQ(codigo, 24);
}

// F10 anywhere on the screen starts the operation screen's drawer kick.
TEST_F(AjusteCajaPantalla, F10AbreLaGaveta) {
    const QString archivo = Rutas::En(Rutas::Raiz(), "gaveta.bin");
    // Port LPT1 is configured as a file, so the drawer bytes land where the test can read them.
    ArchivoIni(Rutas::ConfigIni()).escribir("Puertos", "LPT1", "archivo:" + archivo);
    Ajustes::Actual().tienda.PuertoGaveta = "LPT1";
    // The screen reaches the drawer through the operation screen, so both the link and the
    // OprVenta global must be set before F10.
    EnlacesOperacion::AbrirGaveta = [] { Recibos::AbreGaveta(); };
    auto opr = std::make_unique<TOprVenta>();
    OprVenta = opr.get();
    abrir([&](QDialog *d) {
        QTest::keyClick(w(d, "Monto"), Qt::Key_F10);
        esperar([&] { return QFile::exists(archivo); });
    });
    // Globals and settings are restored before the assertions, so a failed check leaves none set.
    OprVenta = nullptr;
    EnlacesOperacion::AbrirGaveta = [] {};
    Ajustes::Actual().tienda.PuertoGaveta.clear();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the drawer command's bytes.
    EXPECT_EQ(f.readAll(), Recibos::BytesGaveta());
}

// One till adjusts box 1 fifty times through the screen while another sells on it: the journal
// chains and the box balance is its last row.
TEST(AjusteCajaServidor, CincuentaAjustesMientrasOtraCajaVende) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    // A fresh database on the test server; MainDataModule must point at it since the screen and
    // APICaja use that global.
    const auto p = ServidorPrueba::crearBase("ajustes");
    TMainDataModule a;
    a.Parametros = p;
    a.Abrir();
    MainDataModule = &a;
    APICaja::RegistraCaja("PC1");
    Ajustes::Actual().caja.NumeroCaja = 1;
    Sesion::Actual().UsuarioResponsable = "jefe";
    Pantallas::limpiarGuiones();
    std::string error;
    // Counts adjustments done; the other thread starts sale i only once i adjustments have been
    // made.
    std::atomic<int> hechos{0};
    // The other till saves as a till does: its own connection, a save retried on a conflict.
    std::thread otraCaja([&] {
        try {
            TMainDataModule b;
            b.Parametros = p;
            b.Abrir();
            for (int i = 0; i < 50; ++i) {
                while (hechos < i) // each sale comes while the screen is at work
                    std::this_thread::yield();
                // Guardar runs the procedure in a transaction and, as the comment above says,
                // retries it on a conflict.
                b.Guardar([&](bd::Transaccion &t) {
                    t.procedimiento("MOVIMIENTOCAJA", {{"CAJA", 1},
                                                       {"CODOPERACION", 0},
                                                       {"NROOPERACION", 100 + i},
                                                       {"MONTO", 1000.0 + i},
                                                       {"CAUSA", "EFECTIVO"},
                                                       {"USUARIO", "luis"},
                                                       {"RESPONSABLE", ""}});
                });
            }
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
    });
    {
        RespondedorLibre r;
        TAjusteCaja pantalla;
        for (int i = 0; i < 50; ++i) {
            // Adjustment i is 10 + i, money in for even i and money out for odd i.
            Pantallas::encolarGuion(
                [i](QDialog *d) { ajustar(d, QString::number(10 + i), i % 2, "", 0); });
            EXPECT_EQ(Pantallas::MostrarModal(&pantalla), QDialog::Accepted) << i;
            ++hechos;
        }
        EXPECT_EQ(r.veces(Registrado), 50);
    }
    otraCaja.join();
    EXPECT_EQ(error, "");
    bd::Transaccion &t = a.DefaultTrans;
    t.commit();
    auto filas = t.consultar("select INICAJA, FINCAJA from TRXCAJA where CAJA = 1 "
                             "order by SECUENCIA");
    // 50 sales and 50 adjustments, each a journal row.
    ASSERT_EQ(filas.size(), 100);
    // Each row's closing balance must be the next row's opening one, so no write read a stale
    // balance.
    for (int i = 0; i + 1 < filas.size(); ++i)
        EXPECT_DOUBLE_EQ(filas[i][1].toDouble(), filas[i + 1][0].toDouble()) << "fila " << i;
    const double total = t.escalar("select TOTALCAJA from MAESTCJ where ID = 1").toDouble();
    EXPECT_DOUBLE_EQ(filas[filas.size() - 1][1].toDouble(), total);
    // Sales add 1000 + i for i in 0..49, 51225; even adjustments add 850 and odd ones take 875, so
    // the total is 51200.
    double esperado = 0;
    for (int i = 0; i < 50; ++i)
        esperado += 1000 + i + (i % 2 ? -(10 + i) : 10 + i);
    EXPECT_DOUBLE_EQ(total, esperado);
    t.commit();
    MainDataModule = nullptr;
}

// The first movement of a box from two tills at once: the one that waited for the other's row
// moves it instead of failing.
TEST(AjusteCajaServidor, PrimerMovimientoDeUnaCajaDesdeDosCajas) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    // Box 5 is new, so neither till finds an existing balance row when it starts.
    const auto p = ServidorPrueba::crearBase("primero");
    bd::Conexion a, b;
    a.abrir(p);
    b.abrir(p);
    bd::Transaccion ta(a), tb(b);
    ta.ejecutar("insert into CAJAS (CAJA_ID, NOMBRE, NOMBREPC) values (5, 'CAJA5', 'PC5')");
    ta.commit();
    const QDateTime hora(QDate(2026, 3, 2), QTime(9, 0));
    // The first movement, 100, is made in `ta` and left uncommitted, holding box 5's row.
    APICaja::RegistraAjusteCaja(ta, hora.date(), hora, 10, 100, "", "Sencillo", "jefe", 5);
    std::string error;
    std::atomic<bool> termino{false};
    const qint64 idB = Espera::idConexion(b);
    // The other till moves 30 on box 5 through its own connection and records any error.
    std::thread otra([&] {
        try {
            tb.procedimiento("MOVIMIENTOCAJA", {{"CAJA", 5},
                                                {"CODOPERACION", 0},
                                                {"NROOPERACION", 1},
                                                {"MONTO", 30.0},
                                                {"CAUSA", "EFECTIVO"},
                                                {"USUARIO", "luis"},
                                                {"RESPONSABLE", ""}});
            tb.commit();
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
        termino = true;
    });
    // Checks that connection `b` is seen waiting in MOVIMIENTOCAJA before `ta` commits.
    const bool espero = Espera::bloqueada(p, idB, "MOVIMIENTOCAJA");
    EXPECT_TRUE(espero) << "the other till was never seen waiting on our row";
    EXPECT_FALSE(termino) << "the other till moved the box before we committed";
    ta.commit();
    otra.join();
    EXPECT_EQ(error, "");
    auto filas = ta.consultar("select TOTAL, INICAJA, FINCAJA from TRXCAJA where CAJA = 5 "
                              "order by SECUENCIA");
    ASSERT_EQ(filas.size(), 2);
    // The waiting till chains after the first: 100 then 100 + 30 = 130, rather than failing or
    // starting again from 0.
    EXPECT_DOUBLE_EQ(filas[0][2].toDouble(), 100);
    EXPECT_DOUBLE_EQ(filas[1][1].toDouble(), 100);
    EXPECT_DOUBLE_EQ(filas[1][2].toDouble(), 130);
    EXPECT_DOUBLE_EQ(ta.escalar("select TOTALCAJA from MAESTCJ where ID = 5").toDouble(), 130);
}
