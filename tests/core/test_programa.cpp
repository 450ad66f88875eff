// The real program offscreen: start, log in, main menu, sale-room menu, back out, exit question.

#include "core/APICaja.h"
#include "core/Arranque.h"
#include "core/Claves.h"
#include "core/Iniciolb.h"
#include "core/Ppal.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Only the fresh base of BaseFresca is used; the program itself creates its forms and menus.
class ProgramaEnMenus : public BaseFresca {};

TEST_F(ProgramaEnMenus, RecorreMenuPrincipalYSalaDeVentas) {
    // The PC name is set both in the configuration and on the platform, and the cash desk
    // registered for it gives the name that the title check expects.
    ArchivoIni(Rutas::ConfigIni()).escribir("Equipo", "NombrePC", "PRUEBAMENU");
    Equipo::fijarNombre("PRUEBAMENU");
    QString caja = APICaja::RegistraCaja("PRUEBAMENU");
    MainDataModule->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) "
                   "values (?, ?, 3, 0)",
                   {"admin", Claves::Hash("clave1")});
    });
    // The fixture's connection is closed first, so only the program's own connection to the base
    // is left.
    dm.reset(); // the program opens its own connection
    MainDataModule = nullptr;

    RespondedorGuion r;
    // The first Escape on the main menu is answered no and the second yes, and the backup question
    // at exit is declined.
    r.pregunta("Desea salir del Sistema?", false).pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    QStringList vistos;
    QString titulo;
    bool conGlifo = false;
    Pantallas::encolarGuion([&](QDialog *d) { // the login dialog
        vistos << d->metaObject()->className();
        QTest::keyClicks(d->focusWidget(), "admin");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClicks(d->focusWidget(), "clave1");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    // The sale-room script runs inside this script's first Return, which is why "TSalaVenta" is
    // recorded before "sigue".
    Pantallas::encolarGuion([&](QDialog *d) { // the main menu
        vistos << d->metaObject()->className();
        titulo = d->windowTitle();
        conGlifo = !d->findChild<QPushButton *>("SalaVentas")->icon().isNull();
        QTest::keyClick(d, Qt::Key_Return); // "  Sala de Ventas " has the focus
        QTest::keyClick(d, Qt::Key_Escape);
        vistos << (d->isVisible() ? "sigue" : "cerrado");
        QTest::keyClick(d, Qt::Key_Escape);
        vistos << (d->isVisible() ? "sigue" : "cerrado");
        // Back on the start form: "&Salir" ends the program.
        QTimer::singleShot(0, [] {
            if (Inicio && Inicio->isVisible())
                QTest::keyClick(Inicio, Qt::Key_Escape);
        });
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the sale-room menu
        vistos << d->metaObject()->className();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // The timer fires once Arranque::Ejecutar starts its event loop and presses "&Entrar" on the
    // start form.
    QTimer::singleShot(0, [] { // the start form: "&Entrar"
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });

    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    // Without this, hiding the last menu could quit the application before the start form's exit,
    // and the old value is restored afterwards.
    QApplication::setQuitOnLastWindowClosed(false);
    int rc = Arranque::Ejecutar(*qApp, {"morvanta"});
    QApplication::setQuitOnLastWindowClosed(alCerrar);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "sigue", "cerrado"}));
    EXPECT_EQ(titulo,
              " - Nombre PC: PRUEBAMENU - Nombre Caja: " + caja + " - Impresora: IMPRESORA1");
    EXPECT_TRUE(conGlifo);
    // The glyph of the sale-room button must not leave its bitmap file behind in the utilities
    // folder.
    EXPECT_FALSE(QFile::exists(Rutas::En(Rutas::Utilitarios(), "ico1.bmp")));
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
    // The program frees the main menu and resets its pointer at exit.
    EXPECT_EQ(Principal, nullptr);
}
