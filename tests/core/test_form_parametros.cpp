/*
 * Drives the parameters dialog TForm_Parametros through scripted clicks and keystrokes against a
 * fresh database. It then checks what reached three places: the VARIOS table, the Imagen section
 * of the config ini, and the in-memory Ajustes settings. Each test queues a script, shows the
 * dialog modally and commits afterwards, so the queries read what the dialog stored on click or on
 * close. RespondedorGuion declares the messages and questions each run is expected to raise. The
 * fixture seeds a few VARIOS rows, reloads settings through a fresh TInicio, and clears the
 * Form_Parametros::Fiscal hooks on both ends of every test so stubbed fiscal calls never carry
 * over.
 */
#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/Form_Parametros.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;

namespace {
// Fixture shared by every test below; it owns the TInicio that the global Inicio points at while a
// test runs.
class FormParametrosTest : public BaseFresca {
protected:
    // Order matters: the VARIOS rows are changed and committed before TInicio is built and
    // ActualizaVarios runs, so the reloaded settings see the seeded values.
    void SetUp() override {
        BaseFresca::SetUp();
        T().ejecutar("update VARIOS set ITEM = 'LPT1' where TIPOITEM = 22");
        T().ejecutar("update VARIOS set VALOR = 40 where TIPOITEM = 23");
        T().ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 29"); // sale-note mode
        guardar();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        Ajustes::Actual().equipo.ArchivoConfig = Rutas::ConfigIni();
        // Both sale-note flags start false, so the CheckCaja and CheckTerminal tests begin from a
        // known state regardless of earlier tests.
        Ajustes::Actual().equipo.CajaNotaVenta = Ajustes::Actual().equipo.TerminalNotaVenta = false;
        Inicio->ActualizaVarios();
        // Tests that do not set a level run at 2, which ValidarSaldoSegunNivel shows is enough to
        // enable the Saldo box.
        Sesion::Actual().PrivilegioActual = 2;
        Form_Parametros::Fiscal = {};
    }
    // The global Inicio is nulled before the object it points to is destroyed, so it never dangles
    // during teardown.
    void TearDown() override {
        Form_Parametros::Fiscal = {};
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    // Commits pending work and starts a new transaction, so T().escalar sees what the dialog wrote
    // and later writes go into a fresh transaction.
    void guardar() {
        T().commit();
        T().iniciar();
    }
    // The script is queued before MostrarModal, which runs it while the dialog is up; the commit
    // after closing makes the on-close writes readable.
    void abrir(Pantallas::Guion g) {
        TForm_Parametros p;
        Pantallas::encolarGuion(std::move(g));
        Pantallas::MostrarModal(&p);
        guardar();
    }
    QVariant valor(int tipo) {
        return T().escalar("select VALOR from VARIOS where TIPOITEM = ?", {tipo});
    }
    QString item(int tipo) {
        return T().escalar("select ITEM from VARIOS where TIPOITEM = ?", {tipo}).toString();
    }
    // Reads the file that SetUp pointed equipo.ArchivoConfig at, so it sees exactly what the
    // dialog wrote.
    QString ini(const char *clave) {
        return ArchivoIni(Rutas::ConfigIni()).leer("Imagen", clave);
    }
    // Focus first, then type, so the text arrives as keystrokes into that field the way a user
    // would enter it.
    static void campo(QDialog *d, const char *nombre, const QString &texto) {
        hijo<QLineEdit>(d, nombre)->setFocus();
        escribe(d, texto);
    }
    std::unique_ptr<TInicio> inicio;
};
} // namespace

// Each of these checkboxes writes its ini key and its setting at the moment of the click, not on
// close: one click gives "S" and true, a second click gives back "N" and false.
TEST_F(FormParametrosTest, ClicEnConfigIni) {
    struct {
        const char *control, *clave;
        bool *ajuste;
    } casos[] = {{"CheVtas", "Valor", &Ajustes::Actual().equipo.VentasPorValor},
                 {"ChBTresVentas", "TresVtas", &Ajustes::Actual().equipo.TresVentas},
                 {"ChBDeuda", "Pactual", &Ajustes::Actual().equipo.DeudaPrecioActual},
                 {"descMax", "Porce", &Ajustes::Actual().equipo.DescuentoPorcentaje},
                 {"CheckCaja", "IngNotaVenta", &Ajustes::Actual().equipo.CajaNotaVenta}};
    // Cases run in one test, so each pair of clicks must restore the ini and setting for the next
    // case to start from "N".
    for (auto c : casos) {
        SCOPED_TRACE(c.control);
        RespondedorGuion r;
        QString alClic;
        abrir([&](QDialog *d) {
            hijo<QCheckBox>(d, c.control)->click();
            alClic = ini(c.clave);
            EXPECT_TRUE(*c.ajuste);
            hijo<QCheckBox>(d, c.control)->click();
        });
        EXPECT_EQ(alClic, "S");
        EXPECT_EQ(ini(c.clave), "N");
        EXPECT_FALSE(*c.ajuste);
    }
}

// Some boxes write their VARIOS row on the click (alClic true) and the others only when the dialog
// closes. Either way, closing with Escape leaves VALOR at 1.
TEST_F(FormParametrosTest, VariosAlClicOAlCerrar) {
    struct {
        const char *control;
        int tipo;
        bool alClic;
        bool *ajuste;
    } casos[] = {{"Check_Visor", 25, true, &Ajustes::Actual().tienda.VisorProductos},
                 {"Check_VisorSaldos", 34, true, &Ajustes::Actual().tienda.VisorSaldos},
                 {"SinBodega", 19, false, &Ajustes::Actual().tienda.TraspasoSinBodega},
                 {"Ch_Medio", 26, false, &Ajustes::Actual().tienda.MediosDePago},
                 {"Ch_TipoVenta", 33, false, &Ajustes::Actual().tienda.TipoDeVenta}};
    for (auto c : casos) {
        SCOPED_TRACE(c.control);
        RespondedorGuion r;
        double trasClic = -1;
        abrir([&](QDialog *d) {
            hijo<QCheckBox>(d, c.control)->click();
            // Commits the click's write inside the script, so valor() can read it while the dialog
            // is still open.
            guardar();
            trasClic = valor(c.tipo).toDouble();
            EXPECT_TRUE(*c.ajuste);
            tecla(d, Qt::Key_Escape);
        });
        // -1 as the start value proves the script ran: a row written on click reads 1, a row
        // deferred to close still reads 0.
        EXPECT_EQ(trasClic, c.alClic ? 1 : 0);
        EXPECT_EQ(valor(c.tipo).toDouble(), 1);
    }
    // After five openings the SinBodega row exists exactly once, so writing on close updates the
    // row rather than inserting a new one.
    EXPECT_EQ(T().escalar("select count(*) from VARIOS where ITEM = 'SinBodega' and TIPOITEM = 19")
                  .toInt(),
              1);
}

// The stored values keep the typed decimals while the in-memory settings are integers. The cases
// expect halves to go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and 7.5 gives 8, while
// 12.6 gives 13. An empty maximum stores and uses 0.
TEST_F(FormParametrosTest, DescuentosAlCerrar) {
    struct {
        const char *desMax, *porcentaje;
        double maxGuardado;
        int maxUsado;
        double porcGuardado;
        int porcUsado;
    } casos[] = {{"", "12.6", 0, 0, 12.6, 13},
                 {"15", "12.5", 15, 15, 12.5, 12},
                 {"7.5", "13.5", 7.5, 8, 13.5, 14}};
    for (auto c : casos) {
        SCOPED_TRACE(c.porcentaje);
        RespondedorGuion r;
        abrir([&](QDialog *d) {
            campo(d, "DesMax", c.desMax);
            campo(d, "EdDescuento", c.porcentaje);
            tecla(d, Qt::Key_Escape);
        });
        EXPECT_DOUBLE_EQ(T().escalar("select VALOR from VARIOS where ITEM = 'MAXDESC' and "
                                     "TIPOITEM = 8")
                             .toDouble(),
                         c.maxGuardado);
        EXPECT_EQ(Ajustes::Actual().tienda.DescuentoMaximo, c.maxUsado);
        EXPECT_DOUBLE_EQ(valor(28).toDouble(), c.porcGuardado);
        EXPECT_EQ(Ajustes::Actual().tienda.PorcDescuentoPermiso, c.porcUsado);
    }
}

// An invalid entry raises its field's message, keeps the dialog open on Escape and puts focus back
// on that field. Nothing is written, not even the valid DesMax typed before it.
TEST_F(FormParametrosTest, CamposNoValidosNoEscribenNada) {
    struct {
        const char *campo, *texto, *mensaje;
    } casos[] = {
        {"DesMax", "abc", "Valor de Descuento Incorrecto."},
        {"EdtTicket", "", "Debe ingresar un valor válido para Tipo."},
        {"EdtTicket", "x1", "Debe ingresar un valor válido para Tipo."},
        {"EdtPuerto", "", "Debe ingresar un valor válido para Puerto."},
        {"EdtPuerto", "/dev/usb/lp0", "Debe ingresar un valor válido para Puerto."},
        {"EdtLargo", "4O", "Debe ingresar un valor válido para Largo."},
        {"EdGaveta", "/tmp/gaveta", "Debe ingresar un valor válido para Puerto Gaveta."},
        {"EdDescuento", "diez", "Si ingreso un permiso de descuento, debe ingresar un % de descuento"},
    };
    for (auto c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        RespondedorGuion r;
        r.espera(QString::fromUtf8(c.mensaje));
        QString foco;
        abrir([&](QDialog *d) {
            campo(d, "DesMax", "9"); // a change that must not be written either
            campo(d, c.campo, c.texto);
            tecla(d, Qt::Key_Escape);
            // The focus is read inside the script, after the refused Escape, while the dialog is
            // still shown.
            foco = nombreFoco(d);
            EXPECT_TRUE(d->isVisible());
        });
        EXPECT_EQ(foco, c.campo);
        // Row 8 staying 0 shows that the valid DesMax of 9 was not stored; item 22 staying LPT1
        // shows that the port was not stored either.
        EXPECT_DOUBLE_EQ(valor(8).toDouble(), 0);
        EXPECT_EQ(item(22), "LPT1");
    }
}

// The second printer's copies are read as whole pesos when the field is left: a typed comma
// gets the field's message and keeps the copies in force, never read as 55.
TEST_F(FormParametrosTest, CopiasDeLaSegundaImpresora) {
    struct {
        const char *texto, *mensaje;
        int copias;
        const char *guardado, *queda;
    } casos[] = {
        {"3", nullptr, 3, "3", "3"},
        {"", nullptr, 1, "1", "1"},
        {"5,5", "Debe ingresar un valor válido para Copias.", 2, "2", "2"},
        {"1.", "Debe ingresar un valor válido para Copias.", 2, "2", "2"},
    };
    for (auto c : casos) {
        SCOPED_TRACE(c.texto);
        // The setting and the ini are both reset to 2 before each case, so a refused entry is seen
        // reverting to 2 and not to a previous case's value.
        Ajustes::Actual().equipo.CopiasImpresora2 = 2;
        ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "Copias2", "2");
        RespondedorGuion r;
        if (c.mensaje)
            r.espera(QString::fromUtf8(c.mensaje));
        QString queda;
        abrir([&](QDialog *d) {
            campo(d, "EdtCopias2", c.texto);
            // Moving focus to another field is what triggers the check on leaving EdtCopias2; the
            // text is read right after to see the revert.
            hijo<QLineEdit>(d, "EdtLargo")->setFocus();
            queda = hijo<QLineEdit>(d, "EdtCopias2")->text();
            tecla(d, Qt::Key_Escape);
        });
        EXPECT_EQ(queda, c.queda);
        EXPECT_EQ(Ajustes::Actual().equipo.CopiasImpresora2, c.copias);
        EXPECT_EQ(ini("Copias2"), c.guardado);
    }
}

// A port name passes only when ErrorPuerto returns an empty message: COM3 and LPT1 pass, while a
// bare LPT, USB and a path are refused.
TEST_F(FormParametrosTest, PuertoFiscalConNumero) {
    EXPECT_TRUE(Form_Parametros::ErrorPuerto("COM3", true).isEmpty());
    EXPECT_TRUE(Form_Parametros::ErrorPuerto("LPT1", false).isEmpty());
    EXPECT_FALSE(Form_Parametros::ErrorPuerto("LPT", false).isEmpty());
    EXPECT_FALSE(Form_Parametros::ErrorPuerto("USB", true).isEmpty());
    EXPECT_FALSE(Form_Parametros::ErrorPuerto("C:/lpt1", false).isEmpty());
}

// With CheckCaja already checked, clicking CheckTerminal raises the message and leaves the
// terminal box unchecked. Only the caja option reaches the ini and the settings.
TEST_F(FormParametrosTest, NotaDeVentaEnCajaOTerminal) {
    RespondedorGuion r;
    r.espera("No puede tener la opción Caja Nota de Venta activada...");
    abrir([&](QDialog *d) {
        EXPECT_TRUE(hijo<QCheckBox>(d, "CheckCaja")->isEnabled());
        hijo<QCheckBox>(d, "CheckCaja")->click();
        hijo<QCheckBox>(d, "CheckTerminal")->click();
        EXPECT_FALSE(hijo<QCheckBox>(d, "CheckTerminal")->isChecked());
    });
    EXPECT_EQ(ini("IngNotaVenta"), "S");
    EXPECT_EQ(ini("NotaVenta"), "N");
    EXPECT_TRUE(Ajustes::Actual().equipo.CajaNotaVenta);
    EXPECT_FALSE(Ajustes::Actual().equipo.TerminalNotaVenta);
}

// At level 1 the Saldo box is disabled, and closing neither asks nor stores anything. At level 2
// the question is answered yes, so row 7 and ValidarSaldo become 1 and true.
TEST_F(FormParametrosTest, ValidarSaldoSegunNivel) {
    struct {
        int nivel;
        bool habilitado, pregunta;
    } casos[] = {{1, false, false}, {2, true, true}};
    for (auto c : casos) {
        SCOPED_TRACE(c.nivel);
        Sesion::Actual().PrivilegioActual = c.nivel;
        RespondedorGuion r;
        if (c.pregunta)
            r.pregunta("Desea grabar el cambio en la Validación de Saldo de Stock en la Venta?",
                       true);
        // Starts as the opposite of the expected value, so the check proves the script actually
        // read isEnabled.
        bool habilitado = !c.habilitado;
        abrir([&](QDialog *d) {
            auto *s = hijo<QCheckBox>(d, "Saldo");
            habilitado = s->isEnabled();
            // setChecked bypasses the disabled state, so the level 1 case also proves that a
            // checked box alone does not trigger a write.
            s->setChecked(true); // whatever the box shows, a level 1 closes without asking
            tecla(d, Qt::Key_Escape);
        });
        EXPECT_EQ(habilitado, c.habilitado);
        EXPECT_EQ(valor(7).toDouble(), c.pregunta ? 1 : 0);
        EXPECT_EQ(Ajustes::Actual().tienda.ValidarSaldo, c.pregunta);
    }
}

// Each Shift+Ctrl+F7 flips the fiscal boleta mode, writes row 30 at once and announces the new
// mode. The messages are expected in the order that follows from the starting mode, and two
// presses restore it.
TEST_F(FormParametrosTest, ShiftCtrlF7DosVeces) {
    const bool antes = Ajustes::Actual().tienda.ModoBoletaFiscal;
    RespondedorGuion r;
    r.espera(antes ? "Modo Boleta Fiscal DESACTIVADO" : "Modo Boleta Fiscal ACTIVADO")
        .espera(antes ? "Modo Boleta Fiscal ACTIVADO" : "Modo Boleta Fiscal DESACTIVADO");
    double medio = -1;
    abrir([&](QDialog *d) {
        hijo<QLineEdit>(d, "EdtLargo")->setFocus();
        tecla(d, Qt::Key_F7, Qt::ShiftModifier | Qt::ControlModifier);
        // Commits the first toggle, so the intermediate value of row 30 can be read between the
        // two presses.
        guardar();
        medio = valor(30).toDouble();
        tecla(d, Qt::Key_F7, Qt::ShiftModifier | Qt::ControlModifier);
    });
    EXPECT_EQ(medio, antes ? 0 : 1);
    EXPECT_EQ(valor(30).toDouble(), antes ? 1 : 0);
    EXPECT_EQ(Ajustes::Actual().tienda.ModoBoletaFiscal, antes);
}

// The permission code is stored as a hash in the ITEM of row 28 and checked with
// Claves::Verificar. The field starts empty and never shows the stored value.
TEST_F(FormParametrosTest, CodigoDePermisoNuncaSeMuestra) {
    RespondedorGuion r;
    abrir([&](QDialog *d) {
        EXPECT_TRUE(hijo<QLineEdit>(d, "EdBarra")->text().isEmpty());
        campo(d, "EdBarra", "secreto9");
        // A percentage is entered as well, because a code without a valid percentage is refused
        // (see CamposNoValidosNoEscribenNada).
        campo(d, "EdDescuento", "10");
        tecla(d, Qt::Key_Escape);
    });
    const QString guardado = item(28);
    EXPECT_TRUE(Claves::Verificar("secreto9", guardado));
    EXPECT_EQ(Ajustes::Actual().tienda.PermisoDescuento, guardado);
    // Shown again: a placeholder, never the hash; left untouched it keeps the code.
    QStringList textos;
    abrir([&](QDialog *d) {
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            textos << e->text();
        tecla(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(textos.join('|').contains(guardado));
    EXPECT_TRUE(textos.contains(Form_Parametros::CodigoGuardado));
    EXPECT_EQ(item(28), guardado);
    // Emptied: the code is removed.
    abrir([&](QDialog *d) {
        campo(d, "EdBarra", "");
        tecla(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(item(28).isEmpty());
    EXPECT_TRUE(Ajustes::Actual().tienda.PermisoDescuento.isEmpty());
}

// Shift+Ctrl+F9 sets the fiscal printer's clock to this computer's time, in fiscal mode only.
TEST_F(FormParametrosTest, RelojDeLaImpresoraFiscalConShiftCtrlF9) {
    // Fiscal tests put a COM port in row 22 and reload the settings; the puerto hook below then
    // turns "COM2" into 2 through mid(3, 1).
    T().ejecutar("update VARIOS set ITEM = 'COM2' where TIPOITEM = 22");
    guardar();
    Inicio->ActualizaVarios();
    // The frozen clock reads 10:30:15, which is 10*3600 + 30*60 + 15 = 37815 seconds, the value
    // each ajustarHora call should receive.
    Reloj::fijar(QDateTime(QDate(2026, 3, 2), QTime(10, 30, 15)));
    QStringList llamadas;
    Form_Parametros::Fiscal.puerto = [](const QString &p) { return p.mid(3, 1).toInt(); };
    Form_Parametros::Fiscal.ajustarHora = [&](int puerto, int segundos) {
        llamadas << QStringLiteral("%1 %2").arg(puerto).arg(segundos);
        return llamadas.size() == 1; // the second one fails, and the layer says why
    };
    {
        RespondedorGuion r; // not in fiscal mode: nothing sent, nothing said
        abrir([&](QDialog *d) {
            tecla(d, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
            tecla(d, Qt::Key_Escape);
        });
    }
    EXPECT_TRUE(llamadas.isEmpty());
    // Row 30 is the fiscal boleta mode toggled by Shift+Ctrl+F7; setting it to 1 and reloading
    // turns fiscal mode on for the second opening.
    T().ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 30");
    guardar();
    Inicio->ActualizaVarios();
    RespondedorGuion r;
    // Only one success message is declared, for the first press; the second press reaches the hook
    // but gets a false result.
    r.espera("La hora ha sido modificada exitosamente");
    abrir([&](QDialog *d) {
        tecla(d, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
        tecla(d, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
        tecla(d, Qt::Key_Escape);
    });
    // Unfreezes the clock before the checks, so a failing expectation cannot leave it fixed.
    Reloj::fijar(QDateTime());
    EXPECT_EQ(llamadas, QStringList({"2 37815", "2 37815"}));
}

// Empty header text is refused with a message and never reaches the hook. The typed text is sent
// with the port number, and deleting the footer, after a confirmed question, sends empty text to
// grabarPie.
TEST_F(FormParametrosTest, CabeceraYPieAlaCapaFiscal) {
    T().ejecutar("update VARIOS set ITEM = 'COM2' where TIPOITEM = 22");
    T().ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 30");
    guardar();
    Inicio->ActualizaVarios();
    QStringList llamadas;
    Form_Parametros::Fiscal.puerto = [](const QString &p) { return p.mid(3, 1).toInt(); };
    Form_Parametros::Fiscal.grabarCabecera = [&](int puerto, const QString &t) {
        llamadas << QStringLiteral("cab %1 %2").arg(puerto).arg(t);
        return true;
    };
    Form_Parametros::Fiscal.grabarPie = [&](int puerto, const QString &t) {
        llamadas << QStringLiteral("pie %1 %2").arg(puerto).arg(t);
        return true;
    };
    RespondedorGuion r;
    r.espera("Debe ingresar un texto válido.")
        .espera("El comentario de cabecera ha sido modificado exitosamente")
        .pregunta("¿Seguro de eliminar comentario de pie de página?", true)
        .espera("El comentario de pie de página ha sido eliminado exitosamente");
    abrir([&](QDialog *d) {
        hijo<QPushButton>(d, "GrabaCab")->click();
        campo(d, "Edt_Cabecera", "ALMACEN ROSITA");
        hijo<QPushButton>(d, "GrabaCab")->click();
        hijo<QPushButton>(d, "BorraPie")->click();
        tecla(d, Qt::Key_Escape);
    });
    // Exactly two calls arrive, so the refused empty header made no call.
    EXPECT_EQ(llamadas, QStringList({"cab 2 ALMACEN ROSITA", "pie 2 "}));
}
