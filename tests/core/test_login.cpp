/*
 * Tests the login dialog TIngresoClave and the Sesion checks that show it: Verifica_Privilegios,
 * Verifica_Persona and Verifica_Limpieza, plus the first-operator dialog TPrimerOperador. The
 * fixture inserts five operators whose passwords are hashed from "<name>-clave", each with a
 * level, and one of them with state 1. Each test queues scripts that type real keys into the
 * dialog, while RespondedorGuion lists the messages and questions it must raise. TearDown fails
 * the test if any queued script was never run, which catches a dialog that was expected but not
 * shown.
 */
#include "core/Claves.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>


namespace {

// Types a login into the dialog with real keys and presses Enter in the password box.
Pantallas::Guion teclear(const QString &usuario, const QString &clave) {
    // User is cleared first because a showing can open with a name already filled in (see
    // ReingresoDeLaPropiaClave). Return in the password box is what submits the login.
    return [=](QDialog *d) {
        auto *u = d->findChild<QLineEdit *>("User");
        auto *p = d->findChild<QLineEdit *>("Password");
        u->clear();
        QTest::keyClicks(u, usuario);
        QTest::keyClick(u, Qt::Key_Return);
        QTest::keyClicks(p, clave);
        QTest::keyClick(p, Qt::Key_Return);
    };
}

// Fixture with the five operators, a TIngresoClave behind the global IngresoClave and a TInicio
// alive for the whole test.
class Login : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // "admin" and "cerrado" share level 3; they differ only in state, 0 against 1, so any
        // refusal of "cerrado" comes from the state.
        struct { const char *u; int nivel; int estado; } ops[] = {
            {"cajero", 0, 0}, {"super", 1, 0}, {"duena", 2, 0}, {"admin", 3, 0}, {"cerrado", 3, 1}};
        for (auto o : ops)
            T().ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, ?, ?)",
                         {o.u, Claves::Hash(QString(o.u) + "-clave"), o.nivel, o.estado});
        T().commit();
        ingreso = std::make_unique<TIngresoClave>();
        IngresoClave = ingreso.get();
        inicio = std::make_unique<TInicio>();
        // Clears scripts left by an earlier test, so none of them runs in a dialog of this one.
        Pantallas::limpiarGuiones();
    }
    void TearDown() override {
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        // The global pointer is nulled before the dialog it points to is destroyed.
        IngresoClave = nullptr;
        inicio.reset();
        ingreso.reset();
        BaseFresca::TearDown();
    }
    // First-login mode makes a successful entry set UsuarioActual and PrivilegioActual (see
    // PrimerIngresoFijaElOperadorActual); the ASSERT stops the test if the login fails.
    void entrarComo(const QString &u) {
        Sesion::Actual().ModoPrimerIngreso = true;
        Pantallas::encolarGuion(teclear(u, u + "-clave"));
        Pantallas::MostrarModal(IngresoClave);
        ASSERT_TRUE(Sesion::Actual().IngresoValido);
    }
    std::unique_ptr<TIngresoClave> ingreso;
    std::unique_ptr<TInicio> inicio;
};

} // namespace

TEST_F(Login, PrimerIngresoFijaElOperadorActual) {
    entrarComo("duena");
    EXPECT_EQ(Sesion::Actual().UsuarioActual, "duena");
    EXPECT_EQ(Sesion::Actual().PrivilegioActual, 2);
    EXPECT_FALSE(Sesion::Actual().ModoPrimerIngreso);
}

// When the current level is below the one asked for, the user is told and asked for another
// operator. The second operator must reach the level. For example, cajero (0) asking for 1 is
// authorised by duena (2), who becomes the responsible operator; cajero vouching for himself is
// refused and leaves it empty.
TEST_F(Login, NivelesConAutorizacionDeOtroOperador) {
    struct {
        const char *actual;
        int nivel;
        const char *autoriza; // nullptr: decline the second operator
        bool autorizado;
        const char *responsable;
    } casos[] = {
        {"cajero", 0, nullptr, true, "cajero"},
        {"super", 1, nullptr, true, "super"},
        {"cajero", 1, "duena", true, "duena"},
        {"cajero", 1, "cajero", false, ""},
        {"super", 3, "duena", false, ""},
        {"duena", 3, "admin", true, "admin"},
        {"cajero", 2, nullptr, false, ""},
    };
    for (const auto &c : casos) {
        entrarComo(c.actual);
        // Cleared before each case, so the responsible operator checked afterwards comes only from
        // this call.
        Sesion::Actual().UsuarioResponsable.clear();
        RespondedorGuion r;
        int actual = Sesion::Actual().PrivilegioActual;
        // Messages are declared only when the current level falls short; at or above the level the
        // call passes silently, with the current operator as the responsible one.
        if (actual < c.nivel) {
            r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."));
            r.pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"),
                       c.autoriza != nullptr);
            if (c.autoriza) {
                Pantallas::encolarGuion(teclear(c.autoriza, QString(c.autoriza) + "-clave"));
                if (!c.autorizado)
                    r.espera(QString::fromUtf8("Usuario sin privilegio para esta operación."));
            }
        }
        bool autorizado = true;
        Sesion::Actual().Verifica_Privilegios(c.nivel, autorizado);
        EXPECT_EQ(autorizado, c.autorizado) << c.actual << " nivel " << c.nivel;
        EXPECT_EQ(Sesion::Actual().UsuarioResponsable.toStdString(), c.responsable) << c.actual << " " << c.nivel;
        EXPECT_EQ(Sesion::Actual().UsuarioActual.toStdString(), c.actual) << "the logged-in operator stays";
    }
}

// A closed operator gets the same message as an unknown one. One failure leaves the dialog open,
// so the script rejects it to end the showing.
TEST_F(Login, OperadorCerradoNoEntraNiAutoriza) {
    Sesion::Actual().ModoPrimerIngreso = true;
    RespondedorGuion r;
    r.espera("Usuario no registrado en el Sistema.");
    Pantallas::encolarGuion([](QDialog *d) {
        teclear("cerrado", "cerrado-clave")(d);
        EXPECT_TRUE(d->isVisible()) << "one failure keeps the dialog open";
        d->reject();
    });
    Pantallas::MostrarModal(IngresoClave);
    EXPECT_FALSE(Sesion::Actual().IngresoValido);

    // The second half shows that the same closed operator cannot authorise someone else's
    // operation either.
    entrarComo("cajero");
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."));
    r.pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true);
    r.espera("Usuario no registrado en el Sistema.");
    Pantallas::encolarGuion(teclear("cerrado", "cerrado-clave"));
    bool autorizado = true;
    Sesion::Actual().Verifica_Privilegios(3, autorizado);
    EXPECT_FALSE(autorizado);
}

// Wrong passwords and unknown names both count as failures: the third closes the dialog with
// Rejected. Running twice shows the count starts again at every showing.
TEST_F(Login, TresFallosCierranElDialogoCadaVez) {
    for (int vez = 0; vez < 2; ++vez) {
        Sesion::Actual().ModoPrimerIngreso = true;
        RespondedorGuion r;
        r.espera(QString::fromUtf8("Password Inválido."));
        r.espera("Usuario no registrado en el Sistema.");
        r.espera("Usuario no registrado en el Sistema.");
        Pantallas::encolarGuion([](QDialog *d) {
            teclear("cajero", "mala")(d);
            // Cajero with a capital letter is not cajero, so this counts as the second failure
            // with the unknown-user message.
            teclear("Cajero", "cajero-clave")(d); // case matters
            EXPECT_TRUE(d->isVisible());
            teclear("nadie", "x")(d);
            EXPECT_FALSE(d->isVisible()) << "the third failure closes it";
        });
        EXPECT_EQ(Pantallas::MostrarModal(IngresoClave), QDialog::Rejected);
        EXPECT_FALSE(Sesion::Actual().IngresoValido);
    }
}

// One failure and "&Salir" (Esc) do not carry over: at the next showing two failures leave the
// dialog open and the third closes it. Each showing opens centred on the screen.
TEST_F(Login, CuentaDeFallosPorMuestraYCentrado) {
    // Allows up to 2 pixels of Manhattan distance between the dialog's centre and the centre of
    // the available screen area, for rounding.
    auto centrado = [](QDialog *d) {
        const QPoint c = d->screen()->availableGeometry().center();
        const QPoint g = d->geometry().center();
        EXPECT_LE((c - g).manhattanLength(), 2)
            << "centre " << g.x() << "," << g.y() << " instead of " << c.x() << "," << c.y();
    };
    Sesion::Actual().OtroUsuarioValidado = false;
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Password Inválido."));
    Pantallas::encolarGuion([&](QDialog *d) {
        centrado(d);
        teclear("cajero", "mala")(d);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape); // "&Salir"
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(Pantallas::MostrarModal(IngresoClave), QDialog::Rejected);
    // Moving the dialog away proves that the next showing centres it again instead of keeping its
    // last position.
    IngresoClave->move(0, 0); // as a window manager may leave it
    r.espera(QString::fromUtf8("Password Inválido."));
    r.espera("Usuario no registrado en el Sistema.");
    r.espera(QString::fromUtf8("Password Inválido."));
    Pantallas::encolarGuion([&](QDialog *d) {
        centrado(d);
        teclear("cajero", "otra")(d);
        teclear("nadie", "x")(d);
        EXPECT_TRUE(d->isVisible()) << "two failures of this showing leave it open";
        teclear("super", "mala")(d);
        EXPECT_FALSE(d->isVisible()) << "the third failure of this showing closes it";
    });
    EXPECT_EQ(Pantallas::MostrarModal(IngresoClave), QDialog::Rejected);
    // Failed attempts never mark another operator as validated.
    EXPECT_FALSE(Sesion::Actual().OtroUsuarioValidado);
}

// Pressing Return with an empty user box only shows the message; three in a row do not close the
// dialog, and a valid login afterwards still enters.
TEST_F(Login, UsuarioVacioNoCuentaComoFallo) {
    Sesion::Actual().ModoPrimerIngreso = true;
    RespondedorGuion r;
    for (int i = 0; i < 3; ++i)
        r.espera("Debe ingresar un Usuario para entrar al Sistema.");
    Pantallas::encolarGuion([](QDialog *d) {
        auto *u = d->findChild<QLineEdit *>("User");
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(u, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        teclear("super", "super-clave")(d);
    });
    Pantallas::MostrarModal(IngresoClave);
    EXPECT_TRUE(Sesion::Actual().IngresoValido);
}

// Verifica_Persona opens with the responsible operator's name filled in. It accepts only that
// operator's own password, refuses another operator's login without changing the responsible one,
// and treats a cancel as its own refusal.
TEST_F(Login, ReingresoDeLaPropiaClave) {
    entrarComo("super");
    Sesion::Actual().UsuarioResponsable = "super";
    {
        RespondedorGuion r;
        Pantallas::encolarGuion([](QDialog *d) {
            EXPECT_EQ(d->findChild<QLineEdit *>("User")->text(), "super");
            QTest::keyClicks(d->findChild<QLineEdit *>("Password"), "super-clave");
            QTest::keyClick(d->findChild<QLineEdit *>("Password"), Qt::Key_Return);
        });
        bool ok = false;
        Sesion::Actual().Verifica_Persona(ok);
        EXPECT_TRUE(ok);
    }
    {
        RespondedorGuion r;
        r.espera(QString::fromUtf8("Imposible realizar operación sin clave de usuario actual."));
        Pantallas::encolarGuion(teclear("duena", "duena-clave"));
        bool ok = true;
        Sesion::Actual().Verifica_Persona(ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Sesion::Actual().UsuarioResponsable, "super") << "unchanged by the re-entry";
    }
    {
        RespondedorGuion r;
        r.espera(QString::fromUtf8("Imposible realizar operación sin clave actual."));
        Pantallas::encolarGuion([](QDialog *d) { d->reject(); });
        bool ok = true;
        Sesion::Actual().Verifica_Persona(ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(Login, LimpiezaNivelExacto) {
    // A SuperAdmin who is his own responsible operator does not match level 2 exactly.
    entrarComo("admin");
    Sesion::Actual().UsuarioResponsable = "admin";
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario sin Privilegio para esta Operación."));
    r.pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true);
    Pantallas::encolarGuion(teclear("duena", "duena-clave"));
    bool ok = false;
    Sesion::Actual().Verifica_Limpieza(2, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Sesion::Actual().UsuarioResponsable, "duena");

    // The exact level re-enters the responsible operator's password.
    r.espera(QString::fromUtf8("Por favor reingrese su password para verficar su identidad."));
    Pantallas::encolarGuion([](QDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>("User")->text(), "duena");
        QTest::keyClicks(d->findChild<QLineEdit *>("Password"), "duena-clave");
        QTest::keyClick(d->findChild<QLineEdit *>("Password"), Qt::Key_Return);
    });
    ok = false;
    Sesion::Actual().Verifica_Limpieza(2, ok);
    EXPECT_TRUE(ok);
}

#include "core/PrimerOperador.h"

using PrimerOperador = BaseFresca;

// With no operators yet, the dialog creates the first one at level 3 with state 0 and a hashed
// password. A mismatched repeat keeps the dialog open until both entries agree.
TEST_F(PrimerOperador, CreaAlSuperAdminConClaveRepetida) {
    ASSERT_FALSE(TPrimerOperador::HayOperadores());
    TPrimerOperador d;
    RespondedorGuion r;
    r.espera("Las claves no coinciden.");
    Pantallas::encolarGuion([](QDialog *dlg) {
        auto *u = dlg->findChild<QLineEdit *>("User");
        auto *p1 = dlg->findChild<QLineEdit *>("Password");
        auto *p2 = dlg->findChild<QLineEdit *>("Password2");
        QTest::keyClicks(u, "rosa");
        QTest::keyClick(u, Qt::Key_Return);
        QTest::keyClicks(p1, "uno");
        QTest::keyClick(p1, Qt::Key_Return);
        QTest::keyClicks(p2, "dos");
        QTest::keyClick(p2, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible());
        QTest::keyClicks(p1, "clave9");
        QTest::keyClick(p1, Qt::Key_Return);
        QTest::keyClicks(p2, "clave9");
        QTest::keyClick(p2, Qt::Key_Return);
    });
    EXPECT_EQ(Pantallas::MostrarModal(&d), QDialog::Accepted);
    auto f = T().primera("select PASSWORD, PRIVILEGIO, ESTADO from USUARIOS where USUARIO = 'rosa'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[1].toInt(), 3);
    EXPECT_EQ((*f)[2].toInt(), 0);
    EXPECT_TRUE(Claves::Verificar("clave9", (*f)[0].toString()));
    EXPECT_TRUE(TPrimerOperador::HayOperadores());
}

// Each check rewrites OtroUsuarioValidado, UsuarioAutoriza and PrivilegioAutoriza from its own
// outcome. Nothing carries over from the step before: a refusal leaves an empty authoriser and
// Sesion::SinNivel, and the operator's own level names him, not the earlier Dueño.
TEST_F(Login, CadaVerificacionFijaQuienAutoriza) {
    entrarComo("cajero");
    struct Paso {
        const char *que;
        std::function<void(RespondedorGuion &)> guion;
        std::function<void(bool &)> verificar;
        bool autorizado;
        bool otro;
        const char *autoriza;
        int nivel;
    };
    const QString sin = QString::fromUtf8("Usuario Sin Privilegio para esta Operación.");
    const QString otro = QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?");
    Paso pasos[] = {
        {"a Dueño authorises level 1",
         [&](RespondedorGuion &r) {
             r.espera(sin).pregunta(otro, true);
             Pantallas::encolarGuion(teclear("duena", "duena-clave"));
         },
         [&](bool &a) { Sesion::Actual().Verifica_Privilegios(1, a); }, true, true, "duena", 2},
        {"the operator's own level: he grants it, not the Dueño of before", {},
         [&](bool &a) { Sesion::Actual().Verifica_Privilegios(0, a); }, true, false, "cajero", 0},
        {"declined: nobody grants",
         [&](RespondedorGuion &r) { r.espera(sin).pregunta(otro, false); },
         [&](bool &a) { Sesion::Actual().Verifica_Privilegios(1, a); }, false, false, "", Sesion::SinNivel},
        {"a login below the level grants nothing",
         [&](RespondedorGuion &r) {
             r.espera(sin).pregunta(otro, true);
             Pantallas::encolarGuion(teclear("super", "super-clave"));
             r.espera(QString::fromUtf8("Usuario sin privilegio para esta operación."));
         },
         [&](bool &a) { Sesion::Actual().Verifica_Privilegios(3, a); }, false, false, "", Sesion::SinNivel},
        {"own password re-entered",
         [&](RespondedorGuion &) {
             Pantallas::encolarGuion(teclear("cajero", "cajero-clave"));
         },
         [&](bool &a) { Sesion::Actual().Verifica_Persona(a); }, true, true, "cajero", 0},
        {"another operator's password for one's own: refused",
         [&](RespondedorGuion &r) {
             Pantallas::encolarGuion(teclear("admin", "admin-clave"));
             r.espera(
                 QString::fromUtf8("Imposible realizar operación sin clave de usuario actual."));
         },
         [&](bool &a) { Sesion::Actual().Verifica_Persona(a); }, false, false, "", Sesion::SinNivel},
    };
    for (auto &p : pasos) {
        RespondedorGuion r;
        if (p.guion)
            p.guion(r);
        // Starts as the opposite of the expected result, so each step proves the check actually
        // set it.
        bool autorizado = !p.autorizado;
        p.verificar(autorizado);
        EXPECT_EQ(autorizado, p.autorizado) << p.que;
        EXPECT_EQ(Sesion::Actual().OtroUsuarioValidado, p.otro) << p.que;
        EXPECT_EQ(Sesion::Actual().UsuarioAutoriza.toStdString(), p.autoriza) << p.que;
        EXPECT_EQ(Sesion::Actual().PrivilegioAutoriza, p.nivel) << p.que;
    }
}
