/*
 * Runs the real program offscreen against a fresh database and drives it with queued key scripts.
 * SetUp seeds a till, an operator, a receipt counter and one stocked product, adds the derived
 * test's rows through tienda in the same transaction, then drops the fixture's database so the
 * program opens its own. hastaLaOperacion queues one script per screen, and each opened dialog
 * takes the next one: login, main menu, sale-room menu. correr presses the start form's button
 * once events run and executes the program with a TOprVenta built inside, while visto records each
 * screen's class.
 */
#include "tests/app/ProgramaPruebas.h"

#include "app/Pantallas.h"
#include "core/APICaja.h"
#include "core/Arranque.h"
#include "core/Claves.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Polls in 20 ms event slices and returns once listo holds or 5000 ms pass, without failing; the
// caller checks the condition itself.
void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void teclea(QWidget *w, const QString &texto) {
    // Selecting everything first makes the typed keys replace the field's text; other widgets get
    // the keys as they are.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

void ProgramaPruebas::SetUp() {
    BaseFresca::SetUp();
    // The same machine name goes to the config file, to Equipo and to the till registry, so all
    // three agree.
    ArchivoIni(Rutas::ConfigIni()).escribir("Equipo", "NombrePC", "CAJAVENTA");
    Equipo::fijarNombre("CAJAVENTA");
    APICaja::RegistraCaja("CAJAVENTA");
    MainDataModule->Guardar([this](bd::Transaccion &t) {
        t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 3, 0)",
                   {"ana", Claves::Hash("clave1")});
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
        t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, "
                   "COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, ESTADO, FAMILIA) values "
                   "('0001', '7801234567890', 'Arroz 1 kg', 'Unidad', 0, 600, 66.67, 1000, 504.2, "
                   "840.34, 'ACTIVO', 'ABARROTES')");
        t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                   "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
        // The derived test's rows are saved in the same transaction as the shop's.
        tienda(t);
    });
    dm.reset(); // the program opens its own connection
    MainDataModule = nullptr;
    Programa::InstalarPantallas();
}

void ProgramaPruebas::hastaLaOperacion() {
    Pantallas::encolarGuion([&](QDialog *d) { // login
        visto(d);
        // User and password both go to whichever widget has the focus, so this relies on the first
        // Enter moving the focus to the password field.
        teclea(d->focusWidget(), "ana");
        teclea(d->focusWidget(), "clave1");
    });
    Pantallas::encolarGuion([&](QDialog *d) { // main menu: "Sala de Ventas" has the focus
        visto(d);
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
        QTimer::singleShot(0, [] {
            if (Inicio && Inicio->isVisible())
                QTest::keyClick(Inicio, Qt::Key_Escape);
        });
    });
    Pantallas::encolarGuion([&](QDialog *d) { // sale-room menu: "Ventas"
        visto(d);
        auto *ventas = d->findChild<QPushButton *>("Ventas");
        // A failing ASSERT here returns from this script only.
        ASSERT_TRUE(ventas);
        ventas->setFocus();
        QTest::keyClick(ventas, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    });
}

int ProgramaPruebas::correr() {
    QTimer::singleShot(0, [] { // the start form: "&Entrar"
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });
    // opr outlives Ejecutar, and OprVenta is cleared afterwards so it points at nothing once opr
    // is destroyed.
    std::unique_ptr<TOprVenta> opr;
    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    // Closing a screen must not end the run between dialogs; the earlier setting comes back for
    // later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    int rc = Arranque::Ejecutar(*qApp, {"morvanta"}, [&] {
        opr = std::make_unique<TOprVenta>();
        OprVenta = opr.get();
    });
    QApplication::setQuitOnLastWindowClosed(alCerrar);
    OprVenta = nullptr;
    return rc;
}

// The class names let a test compare the sequence of screens it met.
void ProgramaPruebas::visto(QDialog *d) { vistos << d->metaObject()->className(); }
