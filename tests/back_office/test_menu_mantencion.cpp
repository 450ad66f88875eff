/*
 * Tests the back-office maintenance menu: the privilege level each button needs, which screens
 * open over the menu or in its place, and the reset of crew debts bound to Shift+Ctrl+F10. The
 * fixture installs a TInicio as the global Inicio and fixes the clock, so the reset's cut-off day
 * is known. Helpers insert debt totals and notebook entries, then commit them. Screens are driven
 * by queued scripts and a responder holding the expected messages and answers, except where a
 * timer answers the real message box or ends the menu's own loop. Checks read TOTDEUDA, TRXDDLIB
 * and OPDEUDA after the menu closes.
 */
#include "back_office/MantProveedores.h"
#include "back_office/Mantprod.h"
#include "back_office/MantPromocion.h"
#include "back_office/MenuMantencion.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "core/Rutas.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
// The refusal pair shown when the level is too low: the message, then the offer to log in another
// user, which these tests answer no.
const char *const SinPrivilegio = "Usuario Sin Privilegio para esta Operación.";
const char *const OtroUsuario = "Desea Ingresar Otro Usuario para esta Operación?";
// Compared in full, line breaks included, both by the responder and against the real box's text.
const char *const Advertencia =
    "ADVERTENCIA:\nA continuación cancelará las deudas de todos los tripulantes hasta el día de "
    "hoy. Con este procedimiento no se borrarán las cuotas futuras. Desea continuar?";

class MenuMantencionTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        // A fixed clock makes the reset's current day known, so notebook entries can be placed
        // before or after it.
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    }
    void TearDown() override {
        Reloj::fijar({});
        // The global is cleared before the object it points at is destroyed.
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    void deudor(const QString &rut, double boleta, double libreta) {
        T().ejecutar("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) values "
                     "(?, ?, ?, 0)",
                     {rut, boleta, libreta});
    }
    // FECHA holds the day at midnight and HORA the same day at 9:00; the values bind to the
    // markers in order.
    void libreta(const QString &rut, QDate fecha, double subtotal) {
        T().ejecutar("insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, "
                     "PRECIO, SUBTOTAL) values (?, ?, ?, 1, '0001', 1, ?, ?)",
                     {rut, QDateTime(fecha, QTime(0, 0)), QDateTime(fecha, QTime(9, 0)), subtotal,
                      subtotal});
    }
    // Commits the seeded rows and opens a new transaction, so the menu sees them and the test's
    // later reads run in a live transaction.
    void guardar() {
        T().commit();
        T().iniciar();
    }
    std::unique_ptr<TInicio> inicio;
};
} // namespace

TEST_F(MenuMantencionTest, CadaBotonPideSuNivel) {
    struct {
        const char *boton;
        int nivel;
    } casos[] = {{"Productos", 1}, {"Clientes", 1},     {"Proveedores", 1}, {"Usuarios", 2},
                 {"Impuestos", 1}, {"Familias", 1},     {"Estado", 1},      {"Margen", 1},
                 {"Promocion", 1}, {"BtnParametros", 1}};
    // Each button is tried one level short and then at its own level, on the same menu shown
    // twice.
    for (auto c : casos) {
        // The level table is also checked directly against NivelRequerido.
        EXPECT_EQ(MenuMantencion::NivelRequerido(c.boton), c.nivel) << c.boton;
        TMenuMantencion menu;
        {
            // One level short: refused, nothing opens.
            Sesion::Actual().PrivilegioActual = c.nivel - 1;
            RespondedorGuion r;
            r.espera(SinPrivilegio).pregunta(OtroUsuario, false);
            Pantallas::encolarGuion([&](QDialog *d) { hijo<QPushButton>(d, c.boton)->click(); });
            Pantallas::MostrarModal(&menu);
        }
        Sesion::Actual().PrivilegioActual = c.nivel;
        RespondedorGuion r;
        // Every button opens its screen. "Promociones" and "Parámetros" show theirs over the
        // menu; the menu closes with the promotions and stays after the settings.
        const QString boton = QString::fromLatin1(c.boton);
        const bool sobreElMenu = boton == "Promocion" || boton == "BtnParametros";
        bool pantallaAbierta = false;
        Pantallas::encolarGuion([&](QDialog *d) {
            Pantallas::encolarGuion([&](QDialog *p) {
                // The screen counts as opened only when a dialog other than the menu, parented to
                // the menu, runs this inner script.
                pantallaAbierta = p != &menu && p->parent() == &menu;
                if (QString(c.boton) == "Productos") {
                    EXPECT_EQ(p, menu.MantProductos());
                }
                if (QString(c.boton) == "Proveedores") {
                    EXPECT_TRUE(qobject_cast<TMantProveedores *>(p));
                }
                // The others hide the menu behind the screen they open.
                EXPECT_EQ(menu.isVisible(), sobreElMenu) << c.boton;
            });
            hijo<QPushButton>(d, c.boton)->click();
            // Once the click returns, the menu is visible again for every button except Promocion,
            // which closes it.
            EXPECT_EQ(menu.isVisible(), boton != "Promocion") << c.boton;
        });
        Pantallas::MostrarModal(&menu);
        EXPECT_TRUE(pantallaAbierta) << c.boton;
    }
}

TEST_F(MenuMantencionTest, ReinicioDeDeudaDeTripulantes) {
    // Customer 1 owes 5000 on receipts and 2000 on the notebook, made of 1200 dated the day before
    // the fixed clock and 800 a month later. Customer 2 owes nothing, and customer 3 owes 300 on
    // receipts.
    deudor("11111111-1", 5000, 2000);
    libreta("11111111-1", QDate(2026, 12, 13), 1200);
    libreta("11111111-1", QDate(2027, 1, 13), 800);
    deudor("22222222-2", 0, 0);
    deudor("33333333-3", 300, 0);
    guardar();
    // Level 1 is enough for the reset.
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    RespondedorGuion r;
    // The warning is accepted, then the confirmation is expected.
    r.pregunta(Advertencia, true).espera("Deuda de Tripulantes Actualizadas a 0.");
    Pantallas::encolarGuion(
        [](QDialog *d) { tecla(d, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); });
    Pantallas::MostrarModal(&menu);

    auto t = T().primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = '11111111-1'");
    // Receipt debt drops to 0 and the notebook keeps only the future 800; the past 1200 entry is
    // deleted.
    EXPECT_EQ((*t)[0].toDouble(), 0);
    EXPECT_EQ((*t)[1].toDouble(), 800);
    auto lib = T().consultar("select SUBTOTAL from TRXDDLIB where RUT = '11111111-1'");
    ASSERT_EQ(lib.size(), 1);
    EXPECT_EQ(lib[0][0].toDouble(), 800);
    auto ops = T().consultar("select RUT, MONTO, TIPOCREDITO, TIPOOPERACION, FECHA, NROOPERVTA, "
                             "NROOPERDEUDA from OPDEUDA order by NROOPERDEUDA");
    ASSERT_EQ(ops.size(), 2); // the customer with no debt gets no row
    EXPECT_EQ(ops[0][0].toString(), "11111111-1");
    // 6200 is the 5000 of receipt debt plus the past 1200 notebook entry; the future 800 is not
    // included.
    EXPECT_EQ(ops[0][1].toDouble(), 6200);
    EXPECT_EQ(ops[0][2].toInt(), 0);
    EXPECT_EQ(ops[0][3].toInt(), 1);
    // Dated at midnight of the fixed day, not at its 10:30.
    EXPECT_EQ(ops[0][4].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(ops[1][0].toString(), "33333333-3");
    EXPECT_EQ(ops[1][1].toDouble(), 300);
    // Each cancelled customer gets its own debt operation number.
    EXPECT_NE(ops[0][6].toInt(), ops[1][6].toInt());
}

TEST_F(MenuMantencionTest, ReinicioRespondidoNoNoCambiaNada) {
    deudor("11111111-1", 5000, 2000);
    libreta("11111111-1", QDate(2026, 12, 13), 1200);
    guardar();
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    RespondedorGuion r;
    // Answering no leaves the debts, the notebook and the operations as seeded.
    r.pregunta(Advertencia, false);
    Pantallas::encolarGuion(
        [](QDialog *d) { tecla(d, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); });
    Pantallas::MostrarModal(&menu);
    EXPECT_EQ(T().escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 5000);
    EXPECT_EQ(T().escalar("select count(*) from TRXDDLIB").toInt(), 1);
    EXPECT_EQ(T().escalar("select count(*) from OPDEUDA").toInt(), 0);
}

TEST_F(MenuMantencionTest, ReinicioSinNivelNoPregunta) {
    deudor("11111111-1", 5000, 0);
    guardar();
    // Level 0 is refused before the warning, so no question about the debts is asked.
    Sesion::Actual().PrivilegioActual = 0;
    TMenuMantencion menu;
    RespondedorGuion r;
    r.espera(SinPrivilegio).pregunta(OtroUsuario, false);
    Pantallas::encolarGuion(
        [](QDialog *d) { tecla(d, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); });
    Pantallas::MostrarModal(&menu);
    EXPECT_EQ(T().escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 5000);
}

TEST_F(MenuMantencionTest, EnterEnLaAdvertenciaNoCancelaNada) {
    deudor("11111111-1", 5000, 2000);
    libreta("11111111-1", QDate(2026, 12, 13), 1200);
    guardar();
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    // The real message box, answered with Enter alone as an operator would.
    QStringList cajas;
    // Real QMessageBox instances here instead of the responder: every 20 ms a timer presses Return
    // on the active modal box and records its title and text.
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
        auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Ticks with no visible box, before the warning opens or after it closes, do nothing.
        if (!caja || !caja->isVisible())
            return;
        cajas << caja->windowTitle() + " | " + caja->text();
        // Return goes to the box's focused widget when there is one, as an operator's key press
        // would.
        QTest::keyClick(caja->focusWidget() ? caja->focusWidget() : caja, Qt::Key_Return);
    });
    enter.start(20);
    Pantallas::encolarGuion(
        [](QDialog *d) { tecla(d, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); });
    Pantallas::MostrarModal(&menu);
    enter.stop();
    // Only the warning was seen, so Enter did not accept it: no confirmation followed and the data
    // is unchanged.
    EXPECT_EQ(cajas, QStringList({QStringLiteral("ADVERTENCIA | ") + Advertencia}));
    EXPECT_EQ(T().escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 5000);
    EXPECT_EQ(T().escalar("select count(*) from TRXDDLIB").toInt(), 1);
    EXPECT_EQ(T().escalar("select count(*) from OPDEUDA").toInt(), 0);
}

TEST_F(MenuMantencionTest, ElMenuSigueModalTrasProductos) {
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    bool productoAbierto = false, menuEnSuBucle = false, menuVisible = false;
    // Driven by timers rather than a script, so that nothing but the menu's own loop ends it.
    QTimer::singleShot(0, &menu, [&] {
        Pantallas::encolarGuion([&](QDialog *p) {
            productoAbierto = p == menu.MantProductos();
            // The product screen closes at once, handing control back to the menu's click handler.
            p->close();
        });
        hijo<QPushButton>(&menu, "Productos")->click();
        // Runs only while the menu's modal loop is still running.
        QTimer::singleShot(0, &menu, [&] {
            menuEnSuBucle = true;
            menuVisible = menu.isVisible();
            menu.reject();
        });
    });
    menu.exec();
    EXPECT_TRUE(productoAbierto);
    EXPECT_TRUE(menuEnSuBucle) << "the menu's modal loop ended when it opened the products";
    EXPECT_TRUE(menuVisible);
}

// Another till holds a customer's debt row past the installation's wait: the reset stops and
// says the database is busy, in the same words as every other screen.
TEST_F(MenuMantencionTest, ReinicioConDeudaTomadaPorOtraCajaDiceOcupada) {
    deudor("11111111-1", 5000, 0);
    // Committed first so that the other connection can take the row.
    T().commit();
    // A lock wait of 1 on this data module keeps the test short while the row is held.
    dm->EsperaBloqueo = 1;
    // A second data module on the same database stands for the other till; its uncommitted update
    // holds customer 1's row.
    TMainDataModule otra;
    otra.Parametros.baseDatos = Rutas::BaseDatos();
    otra.Abrir();
    otra.DefaultTrans.asegurarActiva();
    otra.DefaultTrans.ejecutar("update TOTDEUDA set DEUDABOLETA = 4000 where RUT = '11111111-1'");
    Sesion::Actual().PrivilegioActual = 1;
    TMenuMantencion menu;
    {
        RespondedorGuion r;
        r.pregunta(Advertencia, true)
            .espera(QString::fromUtf8(
                "La base de datos está ocupada por otra caja. Intente nuevamente."));
        Pantallas::encolarGuion(
            [](QDialog *d) { tecla(d, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier); });
        Pantallas::MostrarModal(&menu);
    }
    // The other till's update is rolled back and its connection closed before the checks, so the
    // seeded row is what gets read.
    otra.DefaultTrans.rollback();
    otra.TendaroDB.cerrar();
    // The reset wrote no operation and left the seeded 5000.
    EXPECT_EQ(T().escalar("select count(*) from OPDEUDA").toInt(), 0);
    EXPECT_EQ(T().escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 5000);
}
