// The real program on a real X display with a window manager (Xvfb and openbox), driven by
// keys sent through the X server (xdotool): a new shop's first operator, the login, the sale
// room, a scanned product, TOTALIZAR, type, discount, cash and change; then the sale as the
// database holds it. Keys reach whichever window the window manager gave the focus, so a
// window that loses the focus between screens stops the sale.

#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/BaseDatos.h"
#include "platform/Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace {

const QString Titulo = QStringLiteral("Almacen Prueba X");
// The message boxes carry the program's name.
const QString Mensaje = QStringLiteral("Morvanta");

// A child that dies with the test, whatever way the test ends.
std::unique_ptr<QProcess> hijo(const QProcessEnvironment &env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return p;
}

void terminar(std::unique_ptr<QProcess> &p) {
    if (!p || p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
    }
}

class ProgramaEnX : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *h : {"Xvfb", "openbox", "xdotool", "xprop"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(h)).isEmpty())
                << h << " is missing (bash scripts/deps installs it)";
        ASSERT_TRUE(raiz.isValid());
        base = QProcessEnvironment::systemEnvironment();
        base.insert("MORVANTA_HOME", raiz.path());
        base.remove("MORVANTA_PRUEBA_ARRANQUE");
        iniciarPantalla();
        ASSERT_FALSE(display.isEmpty()) << "no X display could be started";
        base.insert("DISPLAY", display);
        base.insert("QT_QPA_PLATFORM", "xcb");
        wm = hijo(base);
        wm->start("openbox", {"--sm-disable"});
        ASSERT_TRUE(wm->waitForStarted(10000));
        ASSERT_TRUE(hasta([&] {
            return x("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        })) << "openbox did not take the display";
    }
    void TearDown() override {
        terminar(prog);
        terminar(wm);
        terminar(xvfb);
    }

    // A free display number; the server refuses one that is taken and the next is tried.
    void iniciarPantalla() {
        const int desde = 200 + int(QCoreApplication::applicationPid() % 500);
        for (int n = desde; n < desde + 40; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            const QString d = QStringLiteral(":%1").arg(n);
            xvfb = hijo(base);
            xvfb->start("Xvfb", {d, "-screen", "0", "1366x768x24", "-nolisten", "tcp",
                                 "-noreset"});
            if (!xvfb->waitForStarted(5000))
                continue;
            QProcessEnvironment e = base;
            e.insert("DISPLAY", d);
            const bool arriba = hasta(
                [&] {
                    if (xvfb->state() == QProcess::NotRunning)
                        return true;
                    QProcess p;
                    p.setProcessEnvironment(e);
                    p.start("xprop", {"-root", "-len", "1", "_NET_NONE"});
                    return p.waitForFinished(3000) && p.exitCode() == 0;
                },
                10000);
            if (arriba && xvfb->state() != QProcess::NotRunning) {
                display = d;
                return;
            }
            terminar(xvfb);
        }
    }

    // Runs an X tool on the test's display; its standard output.
    QString x(const QString &programa, const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(base);
        p.start(programa, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Bounded wait for a condition, polled.
    static bool hasta(const std::function<bool()> &listo, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!listo()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString activa() { return x("xdotool", {"getactivewindow"}); }
    // Qt adds the program's name to every other title.
    QString nombre(const QString &id) {
        QString n = x("xdotool", {"getwindowname", id});
        const QString sufijo = QString::fromUtf8(" \u2014 ") + Mensaje;
        if (n.endsWith(sufijo))
            n.chop(sufijo.size());
        return n;
    }
    QStringList visibles(const QString &nombreExacto) {
        const QString r = x("xdotool", {"search", "--onlyvisible", "--name",
                                        "^" + nombreExacto +
                                            "( \u2014 " + Mensaje + ")?$"});
        return r.isEmpty() ? QStringList() : r.split('\n');
    }

    // Waits until the window manager has given the focus to a window whose name satisfies
    // `es` (and, when given, one that is not `distinta`); returns its id.
    using Condicion = std::function<bool(const QString &id, const QString &nombre)>;
    QString esperarActiva(const QString &que, const Condicion &es, const QString &distinta = {}) {
        QString id, ultimo;
        const bool ok = hasta([&] {
            if (prog->state() == QProcess::NotRunning)
                return true;
            id = activa();
            ultimo = id.isEmpty() ? QString() : nombre(id);
            return !id.isEmpty() && id != distinta && es(id, ultimo);
        });
        if (!ok || prog->state() == QProcess::NotRunning) {
            // What the display showed, for whoever reads the failure.
            if (!QStandardPaths::findExecutable("import").isEmpty())
                x("import", {"-window", "root", QDir::current().filePath("x11-fallo.png")});
            ADD_FAILURE() << "waiting for " << que.toStdString() << "; active window: \""
                          << ultimo.toStdString() << "\", windows named like the screens: "
                          << visibles(Titulo).size() << "\n"
                          << programaSalida().toStdString();
        }
        // MORVANTA_CAPTURAS=<folder> keeps a picture of the display at every step.
        const QString capturas = qEnvironmentVariable("MORVANTA_CAPTURAS");
        if (ok && !capturas.isEmpty())
            x("import", {"-window", "root",
                         QDir(capturas).filePath(QStringLiteral("%1 %2.png")
                                                     .arg(++paso, 2, 10, QLatin1Char('0'))
                                                     .arg(que))});
        return ok ? id : QString();
    }
    QString esperarActiva(const QString &que, const QString &nombreExacto,
                          const QString &distinta = {}) {
        return esperarActiva(
            que, [&](const QString &, const QString &n) { return n == nombreExacto; }, distinta);
    }

    void teclear(const QString &texto) { x("xdotool", {"type", "--delay", "40", texto}); }
    void tecla(const QString &k) { x("xdotool", {"key", "--delay", "40", k}); }

    // A new shop's database (made by the program itself: the database engine of this process
    // keeps the lock folder of its first test) and this computer's settings; text receipts go to
    // `papel`.
    void nuevaTienda(const QString &papel) {
        {
            QProcess crear;
            crear.setProcessEnvironment(base);
            crear.start(QStringLiteral(MORVANTA_BINARY), {"--crear-base"});
            ASSERT_TRUE(crear.waitForFinished(180000));
            ASSERT_EQ(crear.exitCode(), 0) << crear.readAllStandardError().toStdString();
        }
        Rutas::fijarRaiz(raiz.path());
        ArchivoIni ini(Rutas::ConfigIni());
        // The connection to the database --crear-base made, as the connection form would store it.
        ini.escribir("ConexionDB", "Servidor", "");
        ini.escribir("ConexionDB", "Camino", Rutas::BaseDatos());
        ini.escribir("Equipo", "NombrePC", "CAJAX");
        ini.escribir("Imagen", "Titulo", Titulo);
        ini.escribir("Puertos", "COM1", "archivo:" + papel);
        ini.escribir("Imagen", "Imp", "S");
    }

    // The first start of the new shop up to its main menu: the cash-box message, the start form,
    // the first operator and the login; `menu` is the main menu's window.
    void hastaElMenu(QString &menu) {
        prog = hijo(base);
        prog->start(QStringLiteral(MORVANTA_BINARY), {});
        ASSERT_TRUE(prog->waitForStarted(10000));

        // First start on this computer: it becomes a cash box.
        QString id = esperarActiva("the new cash box message", Mensaje);
        ASSERT_FALSE(id.isEmpty());
        tecla("Return");

        // The start form: "&Entrar" has the focus; a new shop asks for its first operator.
        const QString inicio = esperarActiva("the start form", "Inicio");
        ASSERT_FALSE(inicio.isEmpty());
        tecla("Return");
        ASSERT_FALSE(
            esperarActiva("the first operator dialog", "Primer Operador del Sistema").isEmpty());
        teclear("ana");
        tecla("Return");
        teclear("clave1");
        tecla("Return");
        teclear("clave1");
        tecla("Return");

        // The login dialog.
        ASSERT_FALSE(esperarActiva("the login dialog", Titulo, inicio).isEmpty());
        teclear("ana");
        tecla("Return");
        teclear("clave1");
        tecla("Return");

        // Main menu: "  Sala de Ventas " has the focus.
        menu = esperarActiva("the main menu", [](const QString &, const QString &n) {
            return n.startsWith(Titulo + " - Nombre PC: CAJAX");
        });
        ASSERT_FALSE(menu.isEmpty());
    }

    QString programaSalida() {
        return prog ? QString::fromUtf8(prog->readAllStandardError()) : QString();
    }

    QTemporaryDir raiz;
    QProcessEnvironment base;
    QString display;
    std::unique_ptr<QProcess> xvfb, wm, prog;
    int paso = 0;
};

} // namespace

TEST_F(ProgramaEnX, VentaDeUnaCajaNuevaConTeclasDelServidorX) {
    const QString papel = QDir(raiz.path()).filePath("boletas.txt");

    ASSERT_NO_FATAL_FAILURE(nuevaTienda(papel));
    {
        bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
        bd::Conexion c;
        c.abrir(ParametrosDesde({}, {}, {}, {}));
        bd::Transaccion t(c);
        // Discounts up to 500 pesos; text receipts on COM1.
        t.ejecutar("update VARIOS set VALOR = 500 where TIPOITEM = 8");
        t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 17");
        t.ejecutar("update VARIOS set ITEM = 'COM1' where TIPOITEM = 22");
        t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, "
                   "COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, ESTADO, FAMILIA) values "
                   "('0001', '7801234567890', 'Arroz 1 kg', 'Unidad', 0, 600, 66.67, 1000, "
                   "504.2, 840.34, 'ACTIVO', 'ABARROTES')");
        t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                   "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
        t.commit();
    }

    QString menu;
    ASSERT_NO_FATAL_FAILURE(hastaElMenu(menu));
    // "Ventas" in the sale-room menu.
    tecla("Return");
    const QString sala = esperarActiva("the sale-room menu", Titulo, menu);
    ASSERT_FALSE(sala.isEmpty());
    tecla("Return");

    // The operation screen opens the sale entry over itself; the sale entry is made when
    // first needed, so its window is the newer of the two.
    QString operacion;
    const QString entrada = esperarActiva(
        "the sale entry",
        [&](const QString &id, const QString &n) {
            const QStringList v = visibles(Titulo);
            if (n != Titulo || v.size() != 2)
                return false;
            const QString nueva = v[0].toULongLong() > v[1].toULongLong() ? v[0] : v[1];
            operacion = nueva == v[0] ? v[1] : v[0];
            return id == nueva;
        },
        sala);
    ASSERT_FALSE(entrada.isEmpty());
    auto sola = [&](const QString &ventana) {
        return [&, ventana](const QString &id, const QString &) {
            return id == ventana && visibles(Titulo) == QStringList{ventana};
        };
    };
    // A sale entry over the operation screen (a new window after each saved sale).
    auto conEntrada = [&](const QString &id, const QString &) {
        const QStringList v = visibles(Titulo);
        return id != operacion && v.size() == 2 && v.contains(id) && v.contains(operacion);
    };
    teclear("7801234567890");
    tecla("Return");
    teclear("3");
    tecla("Return");
    tecla("Return"); // an empty code moves on to TOTALIZAR
    tecla("Return");

    // Back in the operation screen's grid: Enter to the type, Enter to the discount, 100,
    // Enter to "Contado", Enter to the change dialog.
    ASSERT_FALSE(esperarActiva("the operation screen", sola(operacion)).isEmpty());
    tecla("Return");
    tecla("Return");
    teclear("100");
    tecla("Return");
    tecla("Return");

    ASSERT_FALSE(esperarActiva("the change dialog", "Entrega de Vuelto").isEmpty());
    teclear("5000");
    tecla("Return");
    tecla("Return");

    // Saved: the next sale entry opens by itself; leaving it asks first.
    ASSERT_FALSE(esperarActiva("the next sale entry", conEntrada).isEmpty());
    tecla("Escape");
    const QString pregunta = esperarActiva("the abandon question", Mensaje);
    ASSERT_FALSE(pregunta.isEmpty());
    tecla("alt+s");
    ASSERT_FALSE(esperarActiva("the abandoned entry message", Mensaje, pregunta).isEmpty());
    tecla("Return");

    // Out through the menus: the operation screen, the sale-room menu, the main menu, the
    // exit question, the start form.
    ASSERT_FALSE(esperarActiva("the operation screen again", sola(operacion)).isEmpty());
    tecla("Escape");
    ASSERT_FALSE(esperarActiva("the sale-room menu again", sola(sala)).isEmpty());
    tecla("Escape");
    ASSERT_FALSE(esperarActiva("the main menu again", [](const QString &, const QString &n) {
                     return n.startsWith(Titulo + " - Nombre PC:");
                 }).isEmpty());
    tecla("Escape");
    ASSERT_FALSE(esperarActiva("the exit question", Mensaje).isEmpty());
    tecla("alt+s");
    ASSERT_FALSE(esperarActiva("the start form again", "Inicio").isEmpty());
    tecla("Escape");
    ASSERT_FALSE(esperarActiva("the backup question", Mensaje).isEmpty());
    tecla("alt+n");
    ASSERT_TRUE(prog->waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(prog->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(prog->exitCode(), 0) << programaSalida().toStdString();

    // The sale in the database.
    bd::Conexion c;
    c.abrir(ParametrosDesde({}, {}, {}, {}));
    bd::Transaccion t(c);
    ASSERT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 1);
    auto h = t.primera("select * from TOTOPERC");
    ASSERT_TRUE(h);
    const int nro = (*h)["NROOPERACION"].toInt();
    EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), 0);
    EXPECT_DOUBLE_EQ((*h)["SUBTOTAL"].toDouble(), 3000);
    EXPECT_DOUBLE_EQ((*h)["DESCUENTO"].toDouble(), 100);
    EXPECT_DOUBLE_EQ((*h)["TOTAL"].toDouble(), 2900);
    EXPECT_EQ((*h)["CAUSA"].toString(), "ana");
    auto l = t.primera("select * from TRXSOPER");
    ASSERT_TRUE(l);
    EXPECT_EQ(t.escalar("select count(*) from TRXSOPER").toInt(), 1);
    EXPECT_EQ((*l)["NROOPERACION"].toInt(), nro);
    EXPECT_EQ((*l)["CODIDBASICO"].toString(), "0001");
    EXPECT_DOUBLE_EQ((*l)["CANTIDAD"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 7);
    // The journal holds the money the shop kept, all of it in the drawer.
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 2900);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA "
                               "where CAUSA in ('EFECTIVO', 'REDONDEO')")
                         .toDouble(),
                     2900);
    EXPECT_EQ(t.escalar("select count(*) from TMPVENTA").toInt(), 0);

    // The text receipt went to the port.
    QFile f(papel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("2900"));
}

// One Enter acts once: Enter on the invoice number moves to the supplier's RUT and waits there
// for it; the RUT typed then reaches its field and an unknown supplier is offered for entry.
TEST_F(ProgramaEnX, EnterEnLaCompraActuaUnaVez) {
    ASSERT_NO_FATAL_FAILURE(nuevaTienda(QDir(raiz.path()).filePath("boletas.txt")));
    QString menu;
    ASSERT_NO_FATAL_FAILURE(hastaElMenu(menu));
    // "Compras" is the main menu's second button, and the purchases menu's second one.
    tecla("Tab");
    tecla("Return");
    const QString compras = esperarActiva("the purchases menu", Titulo, menu);
    ASSERT_FALSE(compras.isEmpty());
    tecla("Tab");
    tecla("Return");
    const QString compra = esperarActiva("the purchase screen", Titulo + " - Compra");
    ASSERT_FALSE(compra.isEmpty());
    // Document type, tax, discount, invoice number: one Enter each.
    tecla("Return");
    tecla("Return");
    tecla("Return");
    teclear("123");
    tecla("Return");
    teclear("765432103");
    tecla("Return");
    const QString pregunta = esperarActiva("the new supplier question", Mensaje);
    ASSERT_FALSE(pregunta.isEmpty());
    // Yes: the supplier screen opens for the typed RUT (a message shown before would have
    // taken the RUT's keys and left no question).
    tecla("alt+s");
    EXPECT_FALSE(esperarActiva("the supplier screen", [&](const QString &id, const QString &) {
                     return id != compra && id != pregunta;
                 }).isEmpty());
}
