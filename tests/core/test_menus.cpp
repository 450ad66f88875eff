// Main menu, sale-room and level menus, help map, console launcher and folder chooser,
// driven with real key events through every screen they open.

#include "core/Ajustes.h"
#include "core/Ayuda.h"
#include "core/Claves.h"
#include "core/Dondesto.h"
#include "core/Form_IrConsola.h"
#include "core/Frm_Directorio.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/Marco.h"
#include "core/NivelGestion.h"
#include "core/NivelOperaciones.h"
#include "core/Ppal.h"
#include "core/Rutas.h"
#include "core/SalaVenta.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Ganchos.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// What the stand-ins of the screens of other folders say here.
const QString OtraCarpeta = QStringLiteral("pantalla de otra carpeta");
// The capitalised refusal is expected for the logged-in operator and the lower-case one for a
// rejected authoriser, so the two texts must stay distinct.
const QString SinPrivilegio = QStringLiteral("Usuario Sin Privilegio para esta Operación.");
const QString OtroUsuario = QStringLiteral("Desea Ingresar Otro Usuario para esta Operación?");
const QString SinPrivilegioOtro = QStringLiteral("Usuario sin privilegio para esta operación.");

// Presses a button of the screen with Enter, as the operator does after moving to it.
void pulsar(QDialog *d, const char *boton) {
    // A failed ASSERT here returns only from this helper; the calling script goes on unless it
    // checks HasFatalFailure.
    auto *b = d->findChild<QPushButton *>(QLatin1String(boton));
    ASSERT_NE(b, nullptr) << boton;
    // Return is sent to the dialog after the focus moves, so the press goes through the keyboard
    // path to the focused button rather than through click().
    b->setFocus();
    QTest::keyClick(d, Qt::Key_Return);
}

// Logs an operator in on the login dialog with the keyboard.
Pantallas::Guion ingresar(const QString &usuario) {
    // The user name is captured by value because the script runs later, when the login dialog
    // opens.
    return [usuario](QDialog *d) {
        // Ctrl+A selects the current text, so the typed name replaces it.
        QTest::keyClick(d->focusWidget(), Qt::Key_A, Qt::ControlModifier); // replaces the last name
        QTest::keyClicks(d->focusWidget(), usuario);
        // The first Return moves from the name field to the password field, and the second submits
        // the login.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClicks(d->focusWidget(), QStringLiteral("clave1"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    };
}

// Each test starts from a fresh base with four operators, reset session flags and newly created
// menus.
class Menus : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        Ajustes::Actual().equipo.TituloVentana = QStringLiteral("Almacén Prueba");
        Ajustes::Actual().caja.NombrePC = QStringLiteral("PC1");
        Ajustes::Actual().caja.NombreCaja = QStringLiteral("CAJA1");
        Ajustes::Actual().caja.ImpresoraCorrelativo = QStringLiteral("IMPRESORA1");
        Ajustes::Actual().tienda.PuntosActivos = false;
        Ajustes::Actual().tienda.FactorPuntos = 0;
        // The loop numbers the users cajero 0, super 1, duenio 2 and admin 3, all active with the
        // password "clave1"; the authoriser levels in AccesoPorBotonNivelYAutorizador rely on this
        // order.
        MainDataModule->Guardar([](bd::Transaccion &t) {
            const QString hash = Claves::Hash(QStringLiteral("clave1"));
            int nivel = 0;
            for (const char *u : {"cajero", "super", "duenio", "admin"})
                t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) "
                           "values (?, ?, ?, 0)",
                           {u, hash, nivel++});
        });
        // The login and start forms exist before CrearMenus, and TearDown deletes them only after
        // the menus are freed.
        IngresoClave = new TIngresoClave;
        Inicio = new TInicio;
        // Clearing the authorisation flags keeps an authoriser accepted in one test or case from
        // opening buttons in the next.
        Sesion::Actual().OtroUsuarioValidado = false;
        Sesion::Actual().Autorizado = false;
        Dondesto::PantallaActual = 0;
        // Ending the program only counts here, so the console tests can see the end request while
        // the test process keeps running.
        TForm_IrConsola::TerminarPrograma = [this] { ++terminado; };
        CrearMenus();
    }
    void TearDown() override {
        // The end hook is cleared before anything is freed, so nothing left over can call into
        // this fixture after it is gone.
        TForm_IrConsola::TerminarPrograma = nullptr;
        LiberarMenus();
        delete Inicio;
        Inicio = nullptr;
        delete IngresoClave;
        IngresoClave = nullptr;
        BaseFresca::TearDown();
    }
    // Sets the operator directly on the session, without going through the login dialog.
    static void operador(const char *usuario, int nivel) {
        Sesion::Actual().UsuarioActual = QString::fromUtf8(usuario);
        Sesion::Actual().PrivilegioActual = nivel;
    }
    // Queues a script that records which real screen opened (if any).
    void registrarApertura() {
        // The script runs on the next dialog shown after all earlier queued scripts; when nothing
        // real opens it stays queued, so the cases call limpiarGuiones afterwards.
        Pantallas::encolarGuion(
            [this](QDialog *d) { abiertas << QString::fromLatin1(d->metaObject()->className()); });
    }
    int terminado = 0;
    QStringList abiertas;
    // Screens of other folders show the OtraCarpeta message instead, which is what a "pendiente"
    // row expects.
    GanchosSuplentes suplentes{[] { Dialogos::Mensaje(OtraCarpeta); }};
};

} // namespace

// What a button of a menu does for each operator level, with or without an authoriser.
TEST_F(Menus, AccesoPorBotonNivelYAutorizador) {
    // One row per button press, with the expected dialogs and outcome derived from its fields
    // below.
    struct Caso {
        const char *menu;   // "Principal", "SalaVenta", "NivelOperaciones", "NivelGestion"
        const char *boton;  // a button, or "F8" / "F10"
        int nivel;          // the logged-in operator's level
        const char *autoriza; // nullptr: no other operator logs in; else that login
        const char *abre;   // real screen opened, "pendiente" (not in this version) or nullptr
    };
    const Caso casos[] = {
        {"Principal", "bBodega", 0, nullptr, nullptr},
        {"Principal", "bBodega", 0, "cajero", nullptr},
        {"Principal", "bBodega", 0, "super", "pendiente"},
        {"Principal", "bBodega", 1, nullptr, "pendiente"},
        {"Principal", "Informes", 0, nullptr, nullptr},
        {"Principal", "Informes", 2, nullptr, "pendiente"},
        {"Principal", "bMantencion", 0, nullptr, "pendiente"},
        {"Principal", "SalaVentas", 0, nullptr, "TSalaVenta"},
        {"Principal", "F8", 2, nullptr, nullptr},
        {"Principal", "F8", 2, "duenio", nullptr},
        {"Principal", "F8", 0, "admin", "TForm_IrConsola"},
        {"Principal", "F8", 3, nullptr, "TForm_IrConsola"},
        {"Principal", "F10", 2, "duenio", nullptr},
        {"Principal", "F10", 3, nullptr, "TFrm_Directorio"},
        {"SalaVenta", "Ventas", 0, nullptr, "pendiente"},
        {"SalaVenta", "CancelarDeuda", 0, nullptr, "pendiente"},
        {"SalaVenta", "Correlativo", 0, nullptr, "pendiente"},
        {"SalaVenta", "Ajustes", 0, nullptr, nullptr},
        {"SalaVenta", "Ajustes", 0, "super", "pendiente"},
        {"SalaVenta", "ModificaPre", 0, nullptr, nullptr},
        {"SalaVenta", "ModificaPre", 1, nullptr, "pendiente"},
        {"NivelOperaciones", "SalaVentas", 0, nullptr, "TSalaVenta"},
        {"NivelOperaciones", "Bodega", 0, nullptr, nullptr},
        {"NivelOperaciones", "Bodega", 1, nullptr, "pendiente"},
        {"NivelGestion", "Mantencion", 0, nullptr, "pendiente"},
        {"NivelGestion", "Informes", 0, "cajero", nullptr},
        {"NivelGestion", "Informes", 0, "duenio", "pendiente"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.boton + " nivel " + std::to_string(c.nivel) +
                     " autoriza " + (c.autoriza ? c.autoriza : "-"));
        // A name counts as a function key only when it is "F" followed by a digit: "F8" and "F10"
        // match, but "Informes" does not.
        const bool f = c.boton[0] == 'F' && QChar::fromLatin1(c.boton[1]).isDigit();
        // Function keys need level 3, the five listed buttons need level 1 and every other button
        // needs 0.
        const int requerido =
            f ? 3
            : (QByteArray(c.boton) == "bBodega" || QByteArray(c.boton) == "Informes" ||
               QByteArray(c.boton) == "Ajustes" || QByteArray(c.boton) == "ModificaPre" ||
               QByteArray(c.boton) == "Bodega")
                ? 1
                : 0;
        operador("x", c.nivel);
        abiertas.clear();
        RespondedorGuion r;
        // When the operator is below the required level, the refusal comes first, then the
        // question about another user, answered yes only when the row names an authoriser.
        bool habilitado = c.nivel >= requerido;
        if (!habilitado) {
            r.espera(SinPrivilegio).pregunta(OtroUsuario, c.autoriza != nullptr);
            if (c.autoriza) {
                // The authoriser's level follows the fixture's insert order; for example bBodega
                // needs 1, so cajero (0) gets the second refusal while super (1) opens it.
                int nivelAutoriza = QByteArray(c.autoriza) == "cajero"  ? 0
                                    : QByteArray(c.autoriza) == "super" ? 1
                                    : QByteArray(c.autoriza) == "duenio" ? 2
                                                                          : 3;
                habilitado = nivelAutoriza >= requerido;
                if (!habilitado)
                    r.espera(SinPrivilegioOtro);
            }
        }
        // Checks the table itself: the level rule must agree with whether the row names a screen.
        ASSERT_EQ(habilitado, c.abre != nullptr);
        if (c.abre && QByteArray(c.abre) == "pendiente")
            r.espera(OtraCarpeta);

        // Any menu name other than the first three falls to NivelGestion.
        QDialog *menu = QByteArray(c.menu) == "Principal" ? static_cast<QDialog *>(Principal)
                        : QByteArray(c.menu) == "SalaVenta" ? static_cast<QDialog *>(SalaVenta)
                        : QByteArray(c.menu) == "NivelOperaciones"
                            ? static_cast<QDialog *>(NivelOperaciones)
                            : static_cast<QDialog *>(NivelGestion);
        bool sigueVisible = false;
        Pantallas::encolarGuion([&](QDialog *d) {
            if (f)
                QTest::keyClick(d, QByteArray(c.boton) == "F8" ? Qt::Key_F8 : Qt::Key_F10);
            else
                pulsar(d, c.boton);
            // This is read after the press returns, so it sees the menu once any screen it opened
            // has closed again.
            sigueVisible = d->isVisible();
        });
        // The login script is queued only when an authoriser is given, because only then does the
        // login dialog open after the "yes".
        if (c.autoriza)
            Pantallas::encolarGuion(ingresar(QString::fromUtf8(c.autoriza)));
        // Queued last, the recorder lands on whatever screen the button opens after the refusals
        // and the login.
        registrarApertura();
        Pantallas::MostrarModal(menu);
        EXPECT_TRUE(sigueVisible);
        const bool real = c.abre && QByteArray(c.abre) != "pendiente";
        // Only real screens are recorded, and joining them shows any extra screen that opened.
        EXPECT_EQ(abiertas.join(' ').toStdString(), real ? c.abre : "");
        // Drops the unused recorder when nothing opened, so it cannot catch the next case's menu.
        Pantallas::limpiarGuiones();
    }
}

// The sale room is refused only when points are active with a zero factor; a positive factor, or
// points switched off, lets it open.
TEST_F(Menus, PuntosConFactorCeroNoAbrenLaSala) {
    struct Caso {
        bool puntos;
        double factor;
        bool abre;
    };
    for (Caso c : {Caso{true, 0, false}, Caso{true, 0.5, true}, Caso{false, 0, true}}) {
        Ajustes::Actual().tienda.PuntosActivos = c.puntos;
        Ajustes::Actual().tienda.FactorPuntos = c.factor;
        abiertas.clear();
        RespondedorGuion r;
        if (!c.abre)
            r.espera(QStringLiteral("Verifique que variable Puntos tenga un valor mayor a 0 desde "
                                    "opcion Mantención - Impuestos y boletas."));
        Pantallas::encolarGuion([](QDialog *d) { pulsar(d, "SalaVentas"); });
        registrarApertura();
        Pantallas::MostrarModal(Principal);
        EXPECT_EQ(abiertas.size(), c.abre ? 1 : 0) << c.puntos << " " << c.factor;
        Pantallas::limpiarGuiones();
    }
}

// The main script presses Return three times, and each press opens the sale room and takes the
// next queued script, which closes it again.
TEST_F(Menus, TituloNoSeAcumulaTrasTresVueltas) {
    const QString esperado = QStringLiteral(
        "Almacén Prueba - Nombre PC: PC1 - Nombre Caja: CAJA1 - Impresora: IMPRESORA1");
    QStringList titulos;
    bool ocultoMientras = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(d, Qt::Key_Return); // "  Sala de Ventas " has the focus
            titulos << d->windowTitle();
        }
    });
    for (int i = 0; i < 3; ++i)
        Pantallas::encolarGuion([&](QDialog *d) {
            // The main menu must be hidden while the sale room is up.
            ocultoMientras = ocultoMientras && !Principal->isVisible();
            // The sale room shows only the configured window title, without the equipment suffix.
            EXPECT_EQ(d->windowTitle(), Ajustes::Actual().equipo.TituloVentana);
            QTest::keyClick(d, Qt::Key_Escape);
        });
    AbrirMenuPrincipal();
    // Three identical titles show that the PC, cash desk and printer suffix is not appended again
    // on each return.
    EXPECT_EQ(titulos, QStringList(3, esperado));
    EXPECT_TRUE(ocultoMientras);
    // All four scripts were used, so the sale room opened exactly three times.
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}

// The responder answers the two exit questions in order: first no, then yes.
TEST_F(Menus, NoALaSalidaMantieneElMenu) {
    RespondedorGuion r;
    r.pregunta(QStringLiteral("Desea salir del Sistema?"), false)
        .pregunta(QStringLiteral("Desea salir del Sistema?"), true);
    bool tras_no = false, tras_si = true;
    Pantallas::encolarGuion([&](QDialog *d) {
        // Escape asks the exit question, and the "no" leaves the menu open.
        QTest::keyClick(d, Qt::Key_Escape);
        tras_no = d->isVisible();
        pulsar(d, "Terminar");
        tras_si = d->isVisible();
    });
    // Opened as the start form's login opens it.
    AbrirMenuPrincipal();
    EXPECT_TRUE(tras_no);
    EXPECT_FALSE(tras_si);
    // The next showing starts on "  Sala de Ventas ".
    QWidget *foco = nullptr;
    // Terminar had the focus when the menu closed, yet the next showing must put it back on the
    // sale-room button.
    Pantallas::encolarGuion([&](QDialog *d) { foco = d->focusWidget(); });
    Pantallas::MostrarModal(Principal);
    EXPECT_EQ(foco, Principal->findChild<QPushButton *>("SalaVentas"));
}

TEST_F(Menus, TeclasDeFuncionAbrenLosMenusDeNivel) {
    for (auto [tecla, clase] : {std::pair{Qt::Key_F5, "TNivelOperaciones"},
                                std::pair{Qt::Key_F6, "TNivelGestion"}}) {
        abiertas.clear();
        bool oculto = false;
        Pantallas::encolarGuion([&, tecla = tecla](QDialog *d) { QTest::keyClick(d, tecla); });
        Pantallas::encolarGuion([&](QDialog *d) {
            abiertas << QString::fromLatin1(d->metaObject()->className());
            oculto = !Principal->isVisible();
            EXPECT_EQ(d->size(), QSize(640, 480));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Pantallas::MostrarModal(Principal);
        EXPECT_EQ(abiertas, QStringList{QString::fromLatin1(clase)});
        EXPECT_TRUE(oculto);
    }
}

// Ajustes is disabled before showing, and the menu must enable it again and put the focus back on
// Ventas on the next showing.
TEST_F(Menus, SalaDeVentasVuelveAVentasYHabilitaBotones) {
    auto *ventas = SalaVenta->findChild<QPushButton *>("Ventas");
    auto *ajustes = SalaVenta->findChild<QPushButton *>("Ajustes");
    ajustes->setEnabled(false);
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_TRUE(ajustes->isEnabled());
        ajustes->setFocus();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(SalaVenta);
    QWidget *foco = nullptr;
    Pantallas::encolarGuion([&](QDialog *d) { foco = d->focusWidget(); });
    Pantallas::MostrarModal(SalaVenta);
    EXPECT_EQ(foco, ventas);
}

TEST_F(Menus, MapaDeAyudaMarcaLaPantalla) {
    // Navy marks a screen on the path, yellow the current screen and white every other label.
    const QColor amarillo(Qt::yellow), azul(0, 0, 128), blanco(Qt::white);
    struct Caso {
        int codigo;
        QMap<QString, MarcaAyuda> marcas;
    };
    using M = MarcaAyuda;
    // Codes not in the map, such as 6, 25 and 99, give no marks; 22, for example, marks Ppal and
    // SalaVentas as path and ModificacionPrecio as current.
    const Caso casos[] = {
        {0, {}},
        {1, {{"Ppal", M::Actual}}},
        {2, {{"Ppal", M::Camino}, {"SalaVentas", M::Actual}}},
        {3, {{"Ppal", M::Camino}, {"Bodega", M::Actual}}},
        {5, {{"Ppal", M::Camino}, {"Informes", M::Actual}}},
        {22, {{"Ppal", M::Camino}, {"SalaVentas", M::Camino}, {"ModificacionPrecio", M::Actual}}},
        {33, {{"Ppal", M::Camino}, {"Bodega", M::Camino}, {"AjusteStock", M::Actual}}},
        {45, {{"Ppal", M::Camino}, {"Mantencion", M::Camino}, {"CambioClave", M::Actual}}},
        {49, {{"Ppal", M::Camino}, {"Mantencion", M::Camino}, {"Familias", M::Actual}}},
        {6, {}},
        {25, {}},
        {99, {}},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(MarcasAyuda(c.codigo), c.marcas) << c.codigo;
        Dondesto::PantallaActual = c.codigo;
        // The script captures the case by reference, which holds because MostrarModal runs it
        // within this iteration.
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *mapa = qobject_cast<TAyuda *>(d);
            ASSERT_NE(mapa, nullptr);
            for (QLabel *l : d->findChildren<QLabel *>()) {
                auto it = c.marcas.find(l->objectName());
                QColor esperado = it == c.marcas.end()      ? blanco
                                  : *it == MarcaAyuda::Actual ? amarillo
                                                              : azul;
                EXPECT_EQ(mapa->ColorEtiqueta(l->objectName()), esperado)
                    << c.codigo << " " << l->objectName().toStdString();
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
        Pantallas::MostrarModal(TAyuda::Instancia());
        // An ASSERT inside the script ends only the script, so the loop is stopped here instead of
        // showing more maps.
        if (HasFatalFailure()) // a screen script broke off
            return;
    }
}

// Help from the sale room hides the menu, marks code 2, opens an about box over the map, and
// leaves the menu visible again afterwards.
TEST_F(Menus, AyudaDeLaSalaOcultaElMenuYMarcaSuCodigo) {
    bool oculto = false, visibleDespues = false;
    int codigo = -1;
    Pantallas::encolarGuion([&](QDialog *d) {
        pulsar(d, "Ayuda");
        visibleDespues = d->isVisible();
    });
    Pantallas::encolarGuion([&](QDialog *d) {
        oculto = !SalaVenta->isVisible();
        codigo = Dondesto::PantallaActual;
        // Code 2 marks SalaVentas as current, as in the map cases above.
        EXPECT_EQ(qobject_cast<TAyuda *>(d)->ColorEtiqueta("SalaVentas"), QColor(Qt::yellow));
        pulsar(d, "Acerca"); // the about box over the map
    });
    QString acerca;
    Pantallas::encolarGuion([&](QDialog *d) {
        acerca = d->windowTitle();
        EXPECT_EQ(d->focusWidget(), d->findChild<QPushButton *>("Salir"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(SalaVenta);
    EXPECT_TRUE(oculto);
    EXPECT_TRUE(visibleDespues);
    EXPECT_EQ(codigo, 2);
    EXPECT_EQ(acerca, QStringLiteral("Acerca de..."));
}

// With no console program at the expected path, OK warns and leaves the launcher open, Escape
// closes it, and the program is not ended.
TEST_F(Menus, ConsolaFaltanteAvisaYElProgramaSigue) {
    RespondedorGuion r;
    r.espera(QStringLiteral("Verifique que exista el programa [") +
             Rutas::En(Rutas::Raiz(), "ConsolaSeguridad") + "]");
    Pantallas::encolarGuion([](QDialog *d) {
        pulsar(d, "OK");
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    Pantallas::MostrarModal(Form_IrConsola);
    EXPECT_EQ(terminado, 0);
}

TEST_F(Menus, ConsolaArrancaConUnoYTerminaElPrograma) {
    // The setting names a file of the install folder only; a path elsewhere is cut to its name.
    ArchivoIni(Rutas::ConfigIni()).escribir("Instalacion", "Consola", "../../otra/consola.sh");
    // "../../otra/consola.sh" is cut to "consola.sh" inside the install folder.
    EXPECT_EQ(TForm_IrConsola::ProgramaConsola(), Rutas::En(Rutas::Raiz(), "consola.sh"));
    const QString salida = Rutas::En(Rutas::Raiz(), "argumentos.txt");
    {
        QFile f(Rutas::En(Rutas::Raiz(), "consola.sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its arguments joined by "|" to a temporary file and then renames it,
        // so the test never reads a half-written file.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                    .arg(salida)
                    .toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    Pantallas::encolarGuion([](QDialog *d) { pulsar(d, "OK"); });
    Pantallas::MostrarModal(Form_IrConsola);
    EXPECT_EQ(terminado, 1);
    // Waits up to 100 × 50 ms for the script to finish, since the launch does not wait for it.
    for (int i = 0; i < 100 && !QFile::exists(salida); ++i)
        QTest::qWait(50);
    QFile f(salida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "1|" means the console was started with the single argument "1".
    EXPECT_EQ(f.readAll(), QByteArray("1|"));
}

// For both folder types the chooser must save each accepted folder to its own key under "Imagen"
// and to its setting, with the last one accepted winning.
TEST_F(Menus, DirectorioGrabaLaUltimaCarpetaAceptada) {
    const QString base = Rutas::En(Rutas::Raiz(), "catalogos");
    for (const char *s : {"x", "y"})
        ASSERT_TRUE(QDir().mkpath(Rutas::En(base, s)));
    struct Caso {
        const char *tipo;
        const char *clave;
        QString *ajuste;
    };
    for (Caso c : {Caso{"P", "ValProd", &Ajustes::Actual().equipo.DirAuxiliar},
                   Caso{"C", "DropBox", &Ajustes::Actual().equipo.DirExportacion}}) {
        *c.ajuste = base;
        TFrm_Directorio d;
        d.TipoCarpeta = QString::fromLatin1(c.tipo);
        QString primera;
        Pantallas::encolarGuion([&](QDialog *) {
            EXPECT_EQ(d.Carpeta(), base);
            QWidget *lista = d.findChild<QWidget *>("Directorios");
            QTest::keyClick(lista, Qt::Key_Down); // "..", "x", "y": to "x"
            QTest::keyClick(lista, Qt::Key_Return);
            pulsar(&d, "Aceptar");
            primera = ArchivoIni(Rutas::ConfigIni()).leer("Imagen", c.clave);
            lista->setFocus();
            // The list is back on "..", so Return goes up to the base folder before moving to "y".
            QTest::keyClick(lista, Qt::Key_Return); // ".." back to the base folder
            QTest::keyClick(lista, Qt::Key_Down);
            QTest::keyClick(lista, Qt::Key_Down);
            QTest::keyClick(lista, Qt::Key_Return);
            pulsar(&d, "Aceptar");
            EXPECT_TRUE(d.isVisible()); // the chooser stays open
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        Pantallas::MostrarModal(&d);
        EXPECT_EQ(primera, Rutas::En(base, "x")) << c.tipo;
        EXPECT_EQ(ArchivoIni(Rutas::ConfigIni()).leer("Imagen", c.clave), Rutas::En(base, "y"));
        // The setting in memory matches the saved "y", not the first accepted "x".
        EXPECT_EQ(*c.ajuste, Rutas::En(base, "y"));
    }
}

// F7 on the sale-room menu opens the event bills for level 1 and above.
TEST_F(Menus, ProrratasConF7DesdeNivelUno) {
    for (int nivel : {0, 1}) {
        SCOPED_TRACE(nivel);
        operador("x", nivel);
        RespondedorGuion r;
        if (nivel == 0)
            r.espera(SinPrivilegio).pregunta(OtroUsuario, false);
        else
            r.espera(OtraCarpeta); // the screen lives in the sale room
        bool sigueVisible = false;
        Pantallas::encolarGuion([&](QDialog *d) {
            QTest::keyClick(d, Qt::Key_F7);
            sigueVisible = d->isVisible();
        });
        Pantallas::MostrarModal(SalaVenta);
        EXPECT_TRUE(sigueVisible);
    }
}

// A hook nobody installed is a programming error: logged with its name, nothing shown to the
// shop (the responder fails on any message).
TEST(GanchosSinInstalar, SeRegistranComoErrorSinMensaje) {
#ifndef QT_NO_DEBUG
    // In a debug build the missing hook trips an assertion, so this check can run only in a
    // release build.
    GTEST_SKIP() << "a debug build stops at the assertion";
#endif
    // The test relies on this hook still being uninstalled when it starts.
    ASSERT_TRUE(Ganchos::Pendientes().contains("AbrirTMenuInformes"));
    // The message handler must be a captureless lambda to convert to a function pointer, so it
    // records into a static list.
    static QStringList registrados;
    registrados.clear();
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &m) {
            if (tipo == QtCriticalMsg)
                registrados << m;
        });
    {
        RespondedorGuion r;
        AbrirTMenuInformes(nullptr);
    }
    qInstallMessageHandler(anterior);
    // Exactly one critical message, so the hook's error is logged once and not repeated.
    ASSERT_EQ(registrados.size(), 1);
    EXPECT_TRUE(registrados[0].contains("AbrirTMenuInformes")) << registrados[0].toStdString();
}
