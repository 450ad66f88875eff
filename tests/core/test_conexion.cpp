/*
 * Tests the connection settings form, the Config.Ini file behind it, per-computer settings and
 * screen keyboard handling. Scripts queued with Pantallas::encolarGuion run against the dialog
 * while Pantallas::MostrarModal shows it, so they drive it as an operator would. RespondedorGuion
 * registers each message the screens are expected to show. The Conexion_ fixture is BaseFresca,
 * whose dm the tests detach and reattach. The Config.Ini tests make the file unreadable by putting
 * a directory at its path, or damaged by writing raw bytes to it.
 */
#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/ConexionBD.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "core/Varios.h"
#include "platform/Archivos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using Conexion_ = BaseFresca;

namespace {
// The file is removed first so only the given [Imagen] keys exist. Keys from an earlier call
// cannot leak into the next read.
void escribirImagen(std::initializer_list<std::pair<const char *, const char *>> claves) {
    QFile::remove(Rutas::ConfigIni());
    ArchivoIni ini(Rutas::ConfigIni());
    for (auto [k, v] : claves)
        ini.escribir("Imagen", k, v);
}
} // namespace

TEST_F(Conexion_, ConfirmarGuardaLaClaveTransformadaYLaDevuelve) {
    TfrmConexionBD form;
    RespondedorGuion r;
    r.espera("Los resultados fueron guardados correctamente.");
    // The script runs inside the modal loop, after the form is shown and before MostrarModal
    // returns.
    Pantallas::encolarGuion([](QDialog *d) {
        auto *camino = d->findChild<QLineEdit *>("EditCamino");
        auto *usuario = d->findChild<QLineEdit *>("EditUsuario");
        auto *clave = d->findChild<QLineEdit *>("EditClave");
        EXPECT_EQ(clave->text(), "") << "never prefilled";
        camino->setText(Rutas::BaseDatos());
        usuario->setText("SYSDBA");
        // The password is typed key by key, as an operator would type it, rather than set
        // directly.
        QTest::keyClicks(clave, "Tendero2026");
        auto *confirmar = d->findChild<QPushButton *>("btnAceptar");
        confirmar->setFocus();
        // With the focus on it, the button acts on Return, as the Teclado test also checks.
        QTest::keyClick(confirmar, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(Pantallas::MostrarModal(&form), QDialog::Accepted);
    ArchivoIni ini(Rutas::ConfigIni());
    EXPECT_EQ(ini.leer("ConexionDB", "Camino"), Rutas::BaseDatos());
    EXPECT_NE(ini.leer("ConexionDB", "Clave"), "Tendero2026") << "not stored in clear";
    // The file stores Transformar of the password. Because Transformar is its own inverse,
    // LeerDatosConexion hands back the clear text.
    EXPECT_EQ(ini.leer("ConexionDB", "Clave"), Claves::Transformar("Tendero2026"));
    EXPECT_EQ(form.LeerDatosConexion().Clave, "Tendero2026");
    EXPECT_TRUE(form.ConectarDesdeIni());
}

// The expected messages follow the script's order: the failed test, the refused confirm, the
// successful test, then the rejected password.
TEST_F(Conexion_, ClaveFueraDelAlfabetoSeRechazaYProbarInforma) {
    TfrmConexionBD form;
    RespondedorGuion r;
    const QString falla =
        QString::fromUtf8("No se pudó establecer conexión.\nNo se encuentra la base de datos "
                          "/no/existe.fdb.");
    r.espera(falla);
    // Confirming a failing connection repeats the test's failure and adds that nothing was saved.
    r.espera(falla + QString::fromUtf8("\nNo se guardó nada: sólo se confirman datos con los "
                                       "que la conexión funciona. Una base de datos nueva del "
                                       "servidor se crea con morvanta --crear-base."));
    r.espera(QString::fromUtf8("Conexión realizada exitosamente."));
    r.espera(QString::fromUtf8("La clave sólo puede contener letras sin acentos y dígitos."));
    Pantallas::encolarGuion([](QDialog *d) {
        d->findChild<QLineEdit *>("EditCamino")->setText("/no/existe.fdb");
        d->findChild<QPushButton *>("btnProbar")->click();
        // Confirming a failing connection stores nothing and says why.
        d->findChild<QPushButton *>("btnAceptar")->click();
        // A refused confirm leaves the dialog open so the operator can correct it.
        EXPECT_TRUE(d->isVisible());
        d->findChild<QLineEdit *>("EditCamino")->setText(Rutas::BaseDatos());
        d->findChild<QPushButton *>("btnProbar")->click();
        // The space and the "ñ" are both outside the password alphabet, so the confirm is refused
        // even though the connection works.
        d->findChild<QLineEdit *>("EditClave")->setText(QString::fromUtf8("clave con ñ"));
        d->findChild<QPushButton *>("btnAceptar")->click();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(Pantallas::MostrarModal(&form), QDialog::Rejected);
    // No password was ever stored, because neither confirm went through.
    EXPECT_EQ(ArchivoIni(Rutas::ConfigIni()).leer("ConexionDB", "Clave"), "");
}

// Only "S" switches a setting on: "n" and "s" are both off. An empty Copias2 becomes 1, and a
// missing auxiliary folder falls back to the default.
TEST_F(Conexion_, ConfiguracionPorComputador) {
    TInicio inicio;
    escribirImagen({{"Strech", "n"}, {"TresVtas", "s"}, {"Porce", "S"}, {"Copias2", ""},
                    {"NotaVenta", "S"}, {"Titulo", "Almacen"}});
    inicio.LeerConfiguracion();
    EXPECT_FALSE(Ajustes::Actual().equipo.TresVentas) << "only S is on";
    EXPECT_TRUE(Ajustes::Actual().equipo.DescuentoPorcentaje);
    EXPECT_EQ(Ajustes::Actual().equipo.CopiasImpresora2, 1);
    EXPECT_TRUE(Ajustes::Actual().equipo.TerminalNotaVenta);
    EXPECT_EQ(Ajustes::Actual().equipo.TituloVentana, "Almacen");
    EXPECT_EQ(Ajustes::Actual().equipo.DirAuxiliar, Rutas::AuxiliarPorDefecto());

    // "dos" is not a number, so LeerConfiguracion throws ErrorConversion.
    escribirImagen({{"Copias2", "dos"}, {"TresVtas", "S"}, {"NotaVenta", "S"}});
    // TerminalNotaVenta is preset to false. After the throw it shows that NotaVenta=S was not
    // applied.
    Ajustes::Actual().equipo.TerminalNotaVenta = false;
    TInicio otro;
    EXPECT_THROW(otro.LeerConfiguracion(), ErrorConversion);
    EXPECT_FALSE(Ajustes::Actual().equipo.TresVentas) << "switches stay off after the error";
    EXPECT_FALSE(Ajustes::Actual().equipo.TerminalNotaVenta);
}

#include "core/Pantalla.h"

#include <QVBoxLayout>

namespace {
// A field whose Enter moves the focus to a button, as many screens do.
class PantallaPrueba : public TPantalla {
public:
    // prepararTeclado(cancelar) makes Esc press the cancel button, which rejects the dialog.
    PantallaPrueba() {
        auto *l = new QVBoxLayout(this);
        campo = new QLineEdit(this);
        boton = new QPushButton("OK", this);
        cancelar = new QPushButton("Cancelar", this);
        l->addWidget(campo);
        l->addWidget(boton);
        l->addWidget(cancelar);
        prepararTeclado(cancelar);
        connect(campo, &QLineEdit::returnPressed, this, [this] { boton->setFocus(); });
        connect(boton, &QPushButton::clicked, this, [this] { ++pulsado; });
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    }
    QLineEdit *campo;
    QPushButton *boton, *cancelar;
    // Counts the OK button's clicks, so the test can tell whether Enter in the field also pressed
    // the button.
    int pulsado = 0;
};
} // namespace

TEST(Teclado, EnterEnUnCampoNoPulsaElBotonAlQuePasa) {
    PantallaPrueba p;
    Pantallas::encolarGuion([&](QDialog *) {
        p.campo->setFocus();
        QTest::keyClick(p.campo, Qt::Key_Return);
        EXPECT_EQ(p.focusWidget(), p.boton);
        // Enter in the field only moves the focus. It must not activate the button that now holds
        // it.
        EXPECT_EQ(p.pulsado, 0) << "the field's Enter stops at the field";
        QTest::keyClick(p.boton, Qt::Key_Return);
        EXPECT_EQ(p.pulsado, 1) << "a focused button acts on Enter";
        QTest::keyClick(p.boton, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible()) << "Esc presses the cancel button";
    });
    EXPECT_EQ(Pantallas::MostrarModal(&p), QDialog::Rejected);
}

// The fixture's attachment is closed first, so the one left open afterwards can only be the one
// ConectarDesdeIni made.
TEST_F(Conexion_, ConexionProbadaEsLaQueQuedaAbierta) {
    ArchivoIni(Rutas::ConfigIni())
        .escribir("ConexionDB", {{"Servidor", ""}, {"Camino", Rutas::BaseDatos()}});
    // The default transaction is rolled back before the connection under it is closed.
    dm->DefaultTrans.rollback();
    dm->TendaroDB.cerrar();
    TfrmConexionBD form;
    ASSERT_TRUE(form.ConectarDesdeIni());
    EXPECT_TRUE(dm->TendaroDB.abierta()) << "one attachment at start-up, not two";
    EXPECT_EQ(dm->Parametros.baseDatos, Rutas::BaseDatos());
    // The default transaction has to be started again on the new attachment before the query below
    // can run.
    dm->DefaultTrans.iniciar();
    EXPECT_EQ(T().escalar("select count(*) from NUEVOPRD").toInt(), 9999);
}

TEST_F(Conexion_, ConfigIlegibleSeAvisaUnaVez) {
    // A directory at the Config.Ini path makes the file unreadable and unwritable, with no need to
    // change permissions.
    QFile::remove(Rutas::ConfigIni());
    ASSERT_TRUE(QDir().mkpath(Rutas::ConfigIni()));
    RespondedorGuion r;
    r.espera("Ocurrio un Error obteniendo los datos de conexion a la BD. Por favor Verifiquelo");
    r.espera("Ocurrio un Error escriebiendo los datos de conexion a la BD. Por favor verifique "
             "que tiene acceso de escritura en la carpeta de la applicacion");
    // Only one read-error message is expected, so ConectarDesdeIni and LeerDatosConexion below
    // must not warn a second time.
    TfrmConexionBD form; // reads the stored values once
    EXPECT_FALSE(form.ConectarDesdeIni());
    DatosConexion d = form.LeerDatosConexion();
    EXPECT_EQ(d.Camino, "");
    EXPECT_FALSE(form.GrabarDatosConexion({"", Rutas::BaseDatos(), "", ""}));
    // The failed write left the directory in place rather than deleting or overwriting it.
    EXPECT_TRUE(QFileInfo(Rutas::ConfigIni()).isDir()) << "nothing replaced it";
}

// The start reads the stored connection before it makes the form: an unreadable Config.Ini is
// told once, and the form made after it does not tell it again.
TEST_F(Conexion_, ConfigIlegibleSeAvisaUnaVezAntesDelFormulario) {
    QFile::remove(Rutas::ConfigIni());
    ASSERT_TRUE(QDir().mkpath(Rutas::ConfigIni()));
    RespondedorGuion r;
    r.espera("Ocurrio un Error obteniendo los datos de conexion a la BD. Por favor Verifiquelo");
    bool ilegible = false;
    // LeerConexionIni reports an unreadable file through ilegible. Handing that flag to the form
    // stops the form from warning again.
    const DatosConexion d = LeerConexionIni(ilegible);
    EXPECT_TRUE(ilegible);
    EXPECT_EQ(d.Camino, "");
    TfrmConexionBD form(nullptr, ilegible);
    EXPECT_FALSE(form.ConectarDesdeIni());
    // Readable again: its values, and a later unreadable file is told anew.
    ASSERT_TRUE(QDir().rmdir(Rutas::ConfigIni()));
    ArchivoIni(Rutas::ConfigIni()).escribir("ConexionDB", {{"Servidor", ""}, {"Camino", "x.fdb"}});
    // Once the file is readable again, the read clears the flag and returns the stored path.
    EXPECT_EQ(LeerConexionIni(ilegible, true).Camino, "x.fdb");
    EXPECT_FALSE(ilegible);
    EXPECT_EQ(form.LeerDatosConexion().Camino, "x.fdb");
    QFile::remove(Rutas::ConfigIni());
    ASSERT_TRUE(QDir().mkpath(Rutas::ConfigIni()));
    // A second read-error message is expected. The form warns anew when the file turns unreadable
    // after a good read.
    r.espera("Ocurrio un Error obteniendo los datos de conexion a la BD. Por favor Verifiquelo");
    EXPECT_EQ(form.LeerDatosConexion().Camino, "");
}

// A [ConexionDB] that names neither a path nor a server lost its keys; an empty path is the
// default embedded database and stays sound.
TEST_F(Conexion_, SeccionSinCaminoNiServidorEstaDanada) {
    // From the cases, a section counts as sound when it has a Camino key (even an empty one) or a
    // non-empty Servidor. Keys under another section do not count, and section and key names match
    // regardless of case.
    const struct {
        QByteArray datos;
        bool danada;
    } casos[] = {
        {"[ConexionDB]\r\n", true},
        {"[ConexionDB]\r\nServidor=", true},
        {"[ConexionDB]\r\nServidor=\r\nUsuario=SYSDBA\r\n", true},
        {"[ConexionDB]\r\n[Imagen]\r\nCamino=/x.fdb\r\nServidor=S1\r\n", true},
        {"[ConexionDB]\r\nServidor=\r\nCamino=\r\n", false},
        {"[ConexionDB]\r\nCamino=/x.fdb\r\n", false},
        {"[ConexionDB]\r\nServidor=SERVIDOR1\r\n", false},
        {"[conexiondb]\r\nservidor=\r\ncamino=/x.fdb\r\n", false},
    };
    for (const auto &c : casos) {
        // Each case's bytes fully replace the file, with owner-only permissions.
        ASSERT_TRUE(archivos::escribirAtomico(Rutas::ConfigIni(), c.datos, 0600));
        EXPECT_EQ(ConfigDanada(), c.danada) << c.datos.toStdString();
    }
}

// Confirmed settings replace a damaged Config.Ini only after a copy of it is kept beside,
// byte for byte; an earlier copy is never replaced.
TEST_F(Conexion_, ConfigDanadaSeGuardaAlLadoAntesDeReescribirla) {
    // The cases are 2048 zero bytes with no line to keep, a broken section header, and a section
    // that lost its keys. queda is a line from another section that must survive the rewrite.
    struct Caso {
        const char *nombre;
        QByteArray datos;
        const char *queda; // a line of the old file still in the new one
    } casos[] = {
        {"ceros", QByteArray(2048, '\0'), nullptr},
        {"cabecera rota", "[ConexionDB\r\nServidor=SERVIDOR1\r\n[Imagen]\r\nImp=S\r\n", "Imp=S"},
        {"sin sus claves", "[ConexionDB]\r\nServidor=\r\n[Imagen]\r\nImp=S\r\n", "Imp=S"},
    };
    // A ".anterior" copy from before already exists. It must stay untouched, so the new copy goes
    // to ".anterior.1".
    const QString copia = Rutas::ConfigIni() + ".anterior";
    ASSERT_TRUE(archivos::escribirAtomico(copia, "de antes", 0600));
    for (const Caso &c : casos) {
        // The numbered copy is removed on each pass, so each case proves its own copy was made.
        QFile::remove(copia + ".1");
        ASSERT_TRUE(archivos::escribirAtomico(Rutas::ConfigIni(), c.datos, 0600));
        ASSERT_TRUE(ConfigDanada()) << c.nombre;
        TfrmConexionBD form;
        ASSERT_TRUE(form.GrabarDatosConexion({"", Rutas::BaseDatos(), "", ""})) << c.nombre;
        QFile viejo(copia + ".1");
        ASSERT_TRUE(viejo.open(QIODevice::ReadOnly)) << c.nombre;
        EXPECT_EQ(viejo.readAll(), c.datos) << c.nombre;
        // Mask 0x0077 covers Qt's group and other permission bits, so the copy must be readable by
        // its owner alone.
        EXPECT_EQ(viejo.permissions() & 0x0077, 0) << c.nombre;
        QFile nuevo(Rutas::ConfigIni());
        ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
        const QByteArray texto = nuevo.readAll();
        // The rewritten file carries none of the zero bytes of the damaged one.
        EXPECT_FALSE(texto.contains('\0')) << c.nombre;
        if (c.queda) {
            EXPECT_TRUE(texto.contains(c.queda)) << c.nombre;
        }
        EXPECT_FALSE(ConfigDanada()) << c.nombre;
        EXPECT_EQ(form.LeerDatosConexion().Camino, Rutas::BaseDatos()) << c.nombre;
        QFile antes(copia);
        ASSERT_TRUE(antes.open(QIODevice::ReadOnly));
        EXPECT_EQ(antes.readAll(), "de antes") << c.nombre;
    }
    // A sound file is rewritten with no copy.
    QFile::remove(copia + ".1");
    TfrmConexionBD form;
    // A sound file is rewritten, and no numbered copy appears.
    ASSERT_TRUE(form.GrabarDatosConexion({"", Rutas::BaseDatos(), "SYSDBA", ""}));
    EXPECT_FALSE(QFile::exists(copia + ".1"));
}
