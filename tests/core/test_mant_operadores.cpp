/*
 * Drives the operators maintenance dialog with scripted keystrokes and then checks the USUARIOS
 * table. Each fixture test inserts two operators, commits them, creates a TInicio and publishes it
 * through the global Inicio, then creates the TMantOperadores screen. TearDown destroys the
 * screen, clears the global and then destroys the TInicio. abrir commits, prepares the screen with
 * the change-password flag and the opener's level, queues a script that Pantallas runs against the
 * modal dialog, shows it, and commits again. Each RespondedorGuion lists, in order, the messages
 * and questions a test expects the dialog to raise, with the answer to give each question.
 */
#include "core/Claves.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "core/MantOperadores.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
// Texts handed to RespondedorGuion as expected messages, shared by several tests below.
const char *const Aceptada = "Identificación de Usuario Aceptada.";
const char *const Repetir = "Por Favor, Ingrese Nuevamente la Clave.";
const char *const Exitosa = "Grabación Exitosa.";
const char *const Repetido = "Identificación de Usuario ya ingresado. Ingrese Otro.";

class MantOperadoresTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // admin is the operator the tests treat as the only SuperAdmin, and maria is a level 1
        // operator whose password is "vieja".
        operador("admin", "admin-clave", 3);
        operador("maria", "vieja", 1);
        // Commits so both rows exist before the screen and its search read the table.
        guardar();
        inicio = std::make_unique<TInicio>();
        // The global points at the fixture's TInicio for the whole test and is cleared before that
        // object is destroyed.
        Inicio = inicio.get();
        pantalla = std::make_unique<TMantOperadores>();
    }
    void TearDown() override {
        // The screen goes first, and the global is cleared before inicio is reset, so the global
        // never outlives its object.
        pantalla.reset();
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    // Stores the password as Claves::Hash of the plain text, which lets tests check it later with
    // Claves::Verificar; estado defaults to 0.
    void operador(const QString &u, const QString &clave, int nivel, int estado = 0) {
        T().ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, RUT, NOMBRE, DIRECCION, "
                     "FONO, ESTADO) values (?, ?, ?, '1000005', 'Nombre', 'Calle 1', '555', ?)",
                     {u, Claves::Hash(clave), nivel, estado});
    }
    // Commits the fixture's transaction and opens a new one, so rows inserted here reach the
    // screen's connection and rows the screen saved reach later queries.
    void guardar() {
        T().commit();
        T().iniciar();
    }
    void abrir(bool cambioClave, int nivel, Pantallas::Guion g) {
        guardar();
        pantalla->Preparar(cambioClave, nivel);
        Pantallas::encolarGuion(std::move(g));
        Pantallas::MostrarModal(pantalla.get());
        // Commits after the modal returns, so the checks that follow start from a fresh
        // transaction that sees what the dialog stored.
        guardar();
    }
    // Reads the stored hash for a login; LoginRepetido expects an empty result for a row stored
    // without a password.
    QString hash(const QString &u) {
        return T().escalar("select PASSWORD from USUARIOS where USUARIO = ?", {u}).toString();
    }
    // Focuses the named button and presses Enter, so the press takes the keyboard path an operator
    // uses instead of a mouse click.
    static void pulsar(QDialog *d, const char *boton) {
        hijo<QPushButton>(d, boton)->setFocus();
        enter(d);
    }
    // The search dialog the next button opens: choose the operator `login`.
    static void elegirEnBusqueda(const QString &login) {
        // The script is queued before the button that opens the search, so the search dialog
        // receives it when it is shown modally.
        Pantallas::encolarGuion([login](QDialog *b) {
            auto *g = b->findChild<QTableView *>("GridProductos");
            // Selects the row whose first column equals login; if no row matches, the selection
            // stays as it was.
            for (int i = 0; i < g->model()->rowCount(); ++i)
                if (g->model()->index(i, 0).data().toString() == login)
                    g->selectRow(i);
            g->setFocus();
            enter(b);
            enter(b);
        });
    }
    // From "Nuevo" to the password field of a new operator.
    static void datosNuevo(QDialog *d, const QString &login) {
        pulsar(d, "Nuevo");
        EXPECT_EQ(nombreFoco(d), "IngUser");
        escribeEnter(d, login);
        EXPECT_EQ(nombreFoco(d), "IngRutBox");
        // Digits and check character typed raw into the mask; LeerRut's cases show that a
        // lowercase k is stored as typed, as 10000013k.
        QTest::keyClicks(foco(d), "10000013k");
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Nombre");
        escribeEnter(d, "Pedro Perez");
        escribeEnter(d, "Los Aromos 12");
        escribeEnter(d, "2223344");
        // These two Enters leave the level and state combo boxes at their first entries, which the
        // new row stores as 0.
        enter(d); // level
        enter(d); // state
        EXPECT_EQ(nombreFoco(d), "Clave");
    }
    // True if any line edit shows text with the argon2 prefix, meaning the stored hash rather than
    // the typed password is on screen.
    static bool muestraHash(QDialog *d) {
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            if (e->text().contains("$argon2"))
                return true;
        return false;
    }
    std::unique_ptr<TInicio> inicio;
    std::unique_ptr<TMantOperadores> pantalla;
};
} // namespace

TEST(MantOperadoresReglas, RutDeLaMascara) {
    // Each case gives the masked RUT as typed, the value expected to be stored and the expected
    // error; the stored value is checked only when no error is expected.
    struct {
        const char *mascara, *guardado, *error;
    } casos[] = {
        {"12.345.678-5", "123456785", ""},
        {"10.000.013-K", "10000013K", ""},
        {"10.000.013-k", "10000013k", ""}, // the check character is kept as typed
        {"01.000.005-K", "1000005K", ""}, // the leading zero of the mask is not kept
        {"01.000.005-5", "", "Rut Incorrecto. Ingrese Nuevamente."},
        {"12.345.678-4", "", "Rut Incorrecto. Ingrese Nuevamente."},
        {"12.345.678-_", "", "Rut No Válido. Ingrese Nuevamente."},
        {"12.345.678-", "", "Rut No Válido. Ingrese Nuevamente."},
        {"1_.___.___-5", "", "Rut No Válido. Ingrese Nuevamente."},
        {"00.000.000-0", "", "Rut No Válido. Ingrese Nuevamente."},
    };
    for (auto c : casos) {
        auto r = MantOperadores::LeerRut(c.mascara);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.mascara;
        if (r.error.isEmpty()) {
            // For example, 12.345.678-5 drops its dots and dash and is stored as 123456785.
            EXPECT_EQ(r.guardado, c.guardado) << c.mascara;
        }
    }
}

TEST(MantOperadoresReglas, NivelesPorQuienAbre) {
    // An opener of level 2 is offered three levels, and an opener of level 3 is offered the same
    // three plus SuperAdmin.
    EXPECT_EQ(MantOperadores::NivelesOtorgables(2), QStringList({"Cajero", "Supervisor", "Dueño"}));
    EXPECT_EQ(MantOperadores::NivelesOtorgables(3),
              QStringList({"Cajero", "Supervisor", "Dueño", "SuperAdmin"}));
}

// Exercises the password rules in the order of the expected messages: "ab" is too short and focus
// stays on Clave, "abc" followed by "abd" differ so both entries start over, and "abc" typed twice
// is accepted and moves focus to Grabar.
TEST_F(MantOperadoresTest, NuevoOperadorConSuClave) {
    RespondedorGuion r;
    r.espera(Aceptada)
        .espera("Largo mínimo de la clave es 3 caracteres. Ingrese nuevamente.")
        .espera(Repetir)
        .espera("Clave Distinta. Por Favor Ingrese Nuevamente Su Clave.")
        .espera(Repetir)
        .espera(Exitosa);
    // Starts true, so the final check also fails if the script never reaches the point where it is
    // set.
    bool vioHash = true;
    abrir(false, 2, [&](QDialog *d) {
        datosNuevo(d, "pedro");
        escribeEnter(d, "ab");
        EXPECT_EQ(nombreFoco(d), "Clave");
        escribeEnter(d, "abc");
        escribeEnter(d, "abd"); // mismatch: start again from the first entry
        escribeEnter(d, "abc");
        escribeEnter(d, "abc");
        EXPECT_EQ(nombreFoco(d), "Grabar");
        vioHash = muestraHash(d);
        enter(d);
        EXPECT_EQ(nombreFoco(d), "Salir");
    });
    EXPECT_FALSE(vioHash);
    auto f = T().primera("select RUT, NOMBRE, PRIVILEGIO, ESTADO, FONO from USUARIOS where "
                         "USUARIO = 'pedro'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0].toString(), "10000013k");
    EXPECT_EQ((*f)[1].toString(), "Pedro Perez");
    // Level and state come from the untouched combo boxes' first entries.
    EXPECT_EQ((*f)[2].toInt(), 0);
    EXPECT_EQ((*f)[3].toInt(), 0);
    // The stored hash verifies against the confirmed password and not against the mismatched one.
    EXPECT_TRUE(Claves::Verificar("abc", hash("pedro")));
    EXPECT_FALSE(Claves::Verificar("abd", hash("pedro")));
}

// A connection whose user may only read the operators (a till's user on the server without
// the rights) is told at "Nuevo", before a login is typed that could never be stored.
TEST_F(MantOperadoresTest, SinDerechoDeEscrituraNuevoLoDice) {
    // CONSULTA may only select, so a second data module logged in as that user sees the table as
    // read-only.
    T().ejecutar("grant select on USUARIOS to CONSULTA");
    guardar();
    TMainDataModule lectura;
    lectura.Parametros = dm->Parametros;
    lectura.Parametros.usuario = "CONSULTA";
    lectura.Abrir();
    // The global module is swapped for the dialog's run and restored as soon as the modal returns,
    // so the later queries and TearDown use the fixture's module.
    MainDataModule = &lectura;
    RespondedorGuion r;
    // One message for each press of Nuevo.
    r.espera("Base no puede ser Modificada.").espera("Base no puede ser Modificada.");
    bool ingUserVisible = true;
    pantalla->Preparar(false, 3);
    Pantallas::encolarGuion([&](QDialog *d) {
        pulsar(d, "Nuevo");
        ingUserVisible = hijo<QLineEdit>(d, "IngUser")->isVisible();
        // Still browsing: "Nuevo" answers again, and closing asks nothing.
        pulsar(d, "Nuevo");
        d->close();
    });
    Pantallas::MostrarModal(pantalla.get());
    MainDataModule = dm.get();
    EXPECT_FALSE(ingUserVisible);
    EXPECT_FALSE(pantalla->isVisible());
    // Still only the two fixture operators: nothing was inserted.
    EXPECT_EQ(T().escalar("select count(*) from USUARIOS").toInt(), 2);
}

TEST_F(MantOperadoresTest, PrimeraEntradaSinConfirmarNoSeGuarda) {
    // New operator: the first entry alone is no password.
    {
        RespondedorGuion r;
        r.espera(Aceptada).espera(Repetir).espera("Debe ingresar la Clave de Acceso.");
        abrir(false, 3, [&](QDialog *d) {
            datosNuevo(d, "pedro");
            // Only the first entry is typed: the dialog asks for it again, Grabar then refuses
            // with the missing-password message, and focus returns to Clave.
            escribeEnter(d, "abc");
            pulsar(d, "Grabar");
            EXPECT_EQ(nombreFoco(d), "Clave");
        });
        EXPECT_EQ(T().escalar("select count(*) from USUARIOS where USUARIO = 'pedro'").toInt(), 0);
    }
    // Modified operator: the stored password stays.
    QString antes = hash("maria");
    RespondedorGuion r;
    r.espera(Repetir).espera(Exitosa);
    abrir(false, 2, [&](QDialog *d) {
        elegirEnBusqueda("maria");
        pulsar(d, "Modificar");
        EXPECT_EQ(nombreFoco(d), "Nombre");
        // Modificar puts focus on Nombre, so the script jumps straight to Clave.
        hijo<QLineEdit>(d, "Clave")->setFocus();
        // "nueva" is typed once and never confirmed, so the save that follows keeps the old hash.
        escribeEnter(d, "nueva");
        pulsar(d, "Grabar");
    });
    EXPECT_EQ(hash("maria"), antes);
    EXPECT_TRUE(Claves::Verificar("vieja", hash("maria")));
}

// Changing only the name must keep the stored hash, and the password field starts empty when an
// operator is modified.
TEST_F(MantOperadoresTest, ModificarSinTocarLaClaveLaConserva) {
    QString antes = hash("maria");
    RespondedorGuion r;
    r.espera(Exitosa);
    abrir(false, 2, [&](QDialog *d) {
        elegirEnBusqueda("maria");
        pulsar(d, "Modificar");
        escribeEnter(d, "Maria Jose");
        EXPECT_TRUE(hijo<QLineEdit>(d, "Clave")->text().isEmpty());
        pulsar(d, "Grabar");
    });
    EXPECT_EQ(hash("maria"), antes);
    EXPECT_EQ(T().escalar("select NOMBRE from USUARIOS where USUARIO = 'maria'").toString(),
              "Maria Jose");
}

// An opener of level 2 is offered three levels. Modificar and Eliminar on the SuperAdmin each
// raise the refusal message, the form stays hidden, and the row and its hash are unchanged.
TEST_F(MantOperadoresTest, NivelDosNoTocaUnSuperAdmin) {
    QString antes = hash("admin");
    RespondedorGuion r;
    r.espera("No puede modificar un Usuario SuperAdmin.")
        .espera("No puede modificar un Usuario SuperAdmin.");
    int niveles = 0;
    abrir(false, 2, [&](QDialog *d) {
        niveles = hijo<QComboBox>(d, "TipoAcceso")->count();
        elegirEnBusqueda("admin");
        pulsar(d, "Modificar");
        EXPECT_FALSE(hijo<QLineEdit>(d, "Nombre")->isVisible());
        elegirEnBusqueda("admin");
        pulsar(d, "Eliminar");
    });
    EXPECT_EQ(niveles, 3);
    EXPECT_EQ(hash("admin"), antes);
    EXPECT_EQ(T().escalar("select count(*) from USUARIOS where USUARIO = 'admin'").toInt(), 1);
}

// With admin the only SuperAdmin, deleting it after the confirmation and closing its access are
// both refused. Escape then asks whether to end the current operation and, answered yes, closes
// the dialog.
TEST_F(MantOperadoresTest, ElUltimoSuperAdminQueda) {
    RespondedorGuion r;
    r.pregunta("Desea Borrar el Usuario?", true)
        .espera("Debe existir al menos un Usuario SuperAdmin habilitado.")
        .espera("Debe existir al menos un Usuario SuperAdmin habilitado.")
        .pregunta("Desea terminar la operación actual?", true);
    abrir(false, 3, [&](QDialog *d) {
        elegirEnBusqueda("admin");
        pulsar(d, "Eliminar");
        elegirEnBusqueda("admin");
        pulsar(d, "Modificar");
        auto *estado = hijo<QComboBox>(d, "EstadoAcceso");
        estado->setCurrentIndex(1); // "Cerrado"
        pulsar(d, "Grabar");
        tecla(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    auto f = T().primera("select ESTADO, PRIVILEGIO from USUARIOS where USUARIO = 'admin'");
    ASSERT_TRUE(f);
    // State and level are unchanged, so the closed state chosen in the combo box was not stored.
    EXPECT_EQ((*f)[0].toInt(), 0);
    EXPECT_EQ((*f)[1].toInt(), 3);
}

// Runs the dialog twice. In the first run the login is free when typed, then another till takes
// it, so typing it again is refused and focus stays on IngUser. In the second run the login is
// taken after its acceptance and its passwords, so the save itself reports the repeated login and
// keeps the form.
TEST_F(MantOperadoresTest, LoginRepetido) {
    RespondedorGuion r;
    r.espera(Aceptada)
        .pregunta("Desea abandonar el Ingreso?", true)
        .espera(Repetido)
        .espera(Aceptada)
        .espera(Repetir)
        .espera(Repetido);
    abrir(false, 3, [&](QDialog *d) {
        // An earlier "Nuevo" of the run, while the login was still free.
        pulsar(d, "Nuevo");
        escribeEnter(d, "ana");
        pulsar(d, "Cancelar");
        // Inserted through the fixture's transaction and committed, as another till would.
        T().ejecutar("insert into USUARIOS (USUARIO, PRIVILEGIO, ESTADO) values ('ana', 0, 0)");
        guardar();
        pulsar(d, "Nuevo");
        escribeEnter(d, "ana");
        EXPECT_EQ(nombreFoco(d), "IngUser");
    });
    abrir(false, 3, [&](QDialog *d) {
        datosNuevo(d, "luis");
        escribeEnter(d, "abc");
        escribeEnter(d, "abc");
        // Another till takes the login between its acceptance and the save.
        T().ejecutar("insert into USUARIOS (USUARIO, PRIVILEGIO, ESTADO) values ('luis', 0, 0)");
        guardar();
        enter(d); // Grabar
        EXPECT_TRUE(hijo<QLineEdit>(d, "Nombre")->isVisible()); // what was typed stays
    });
    // The row inserted for luis has no password, so an empty hash shows the dialog's own insert
    // never happened.
    EXPECT_TRUE(hash("luis").isEmpty());
}

// Change-password mode: focus starts on Clave, the other fields are disabled and Grabar is hidden.
// Two matching entries save the new password and close the dialog without changing the level.
TEST_F(MantOperadoresTest, CambioDeClavePropia) {
    Sesion::Actual().UsuarioActual = "maria";
    RespondedorGuion r;
    r.espera(Repetir).espera(Exitosa);
    bool soloClave = false, cerrada = false;
    abrir(true, 1, [&](QDialog *d) {
        EXPECT_EQ(nombreFoco(d), "Clave");
        soloClave = !hijo<QLineEdit>(d, "Nombre")->isEnabled() &&
                    !hijo<QComboBox>(d, "TipoAcceso")->isEnabled() &&
                    !hijo<QPushButton>(d, "Grabar")->isVisible();
        escribeEnter(d, "nueva1");
        escribeEnter(d, "nueva1");
        cerrada = !d->isVisible();
    });
    EXPECT_TRUE(soloClave);
    EXPECT_TRUE(cerrada);
    EXPECT_TRUE(Claves::Verificar("nueva1", hash("maria")));
    EXPECT_EQ(T().escalar("select PRIVILEGIO from USUARIOS where USUARIO = 'maria'").toInt(), 1);

    // The new password logs in.
    TIngresoClave ingreso;
    // The login dialog is reached through the global only while it is shown; the pointer is
    // cleared once the modal returns.
    IngresoClave = &ingreso;
    Sesion::Actual().ModoPrimerIngreso = true;
    // IngresoValido is cleared first, so a true value afterwards can only come from this login.
    Sesion::Actual().IngresoValido = false;
    Pantallas::encolarGuion([](QDialog *d) {
        QTest::keyClicks(hijo<QLineEdit>(d, "User"), "maria");
        QTest::keyClick(hijo<QLineEdit>(d, "User"), Qt::Key_Return);
        QTest::keyClicks(hijo<QLineEdit>(d, "Password"), "nueva1");
        QTest::keyClick(hijo<QLineEdit>(d, "Password"), Qt::Key_Return);
    });
    Pantallas::MostrarModal(&ingreso);
    IngresoClave = nullptr;
    EXPECT_TRUE(Sesion::Actual().IngresoValido);
    EXPECT_EQ(Sesion::Actual().UsuarioActual, "maria");
}
