// The command-line steps: no display needed, and the connection password typed on a terminal
// that does not show it.

#include "core/Claves.h"
#include "platform/Ini.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Result of one run on a pseudo-terminal; codigo stays -1 when the fork fails or when the program
// did not end by exiting, for instance when a signal killed it.
struct EnTerminal {
    int codigo = -1;
    QByteArray pantalla; // everything the terminal showed
};

// Runs the program on a new pseudo-terminal with no display; `tecleado` is typed once the
// terminal shows `pregunta`.
EnTerminal correrEnTerminal(const QString &raiz, const QStringList &args,
                            const QByteArray &pregunta, const QByteArray &tecleado) {
    // argv[0] is the program's own path. argv below holds raw pointers into these byte arrays, so
    // argumentos is filled completely before any pointer is taken and must outlive the exec.
    std::vector<QByteArray> argumentos{QByteArray(MORVANTA_BINARY)};
    for (const QString &a : args)
        argumentos.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Converted before the fork, so the child only has to set variables and exec.
    const QByteArray home = raiz.toLocal8Bit();
    int maestro = -1;
    // forkpty returns 0 in the child, whose standard input, output and error become the new
    // terminal; a negative value on failure; and in the parent the child's id, with the terminal's
    // other end in maestro.
    const pid_t hijo = ::forkpty(&maestro, nullptr, nullptr, nullptr);
    if (hijo == 0) {
        ::setenv("MORVANTA_HOME", home.constData(), 1);
        // With no display variables left, the program has to take its text-only path.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            ::unsetenv(v);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    EnTerminal r;
    if (hijo < 0)
        return r;
    // The answer is typed once, and only after the prompt has appeared, so the program has had its
    // chance to turn off echo before the text arrives.
    bool escrito = false;
    for (;;) {
        char buf[512];
        const ssize_t n = ::read(maestro, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break; // EIO: the program ended and closed the terminal
        }
        r.pantalla.append(buf, int(n));
        // The search runs on everything read so far, so a prompt split across two reads is still
        // found.
        if (!escrito && r.pantalla.contains(pregunta)) {
            escrito = true;
            if (::write(maestro, tecleado.constData(), size_t(tecleado.size())) < 0)
                break;
        }
    }
    ::close(maestro);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    // WIFEXITED is false when a signal ended the child, which leaves -1.
    r.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    return r;
}

} // namespace

// Creating the database with --crear-base under an empty home and with no display must succeed and
// leave the database file under that home.
TEST(Terminal, CrearBaseSinPantalla) {
    QTemporaryDir d;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", d.filePath("Morvanta"));
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVANTA_BINARY), {"--crear-base"});
    // Closing stdin gives the program end-of-file instead of a wait if it reads input.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(d.filePath("Morvanta/databasefb/tendaro.fdb")));
}

TEST(Terminal, LaClaveSePideSinMostrarlaYSoloUnaQueConectaSeGuarda) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("terminal");
    // For a name like host:/path/base.fdb, the text before the first colon is the server and
    // everything after it is the path.
    const QString servidor = p.baseDatos.section(':', 0, 0);
    const QString camino = p.baseDatos.section(':', 1);
    const QStringList args = {"--conexion", "--servidor", servidor, "--camino",
                              camino,       "--usuario",  "SYSDBA"};
    const QByteArray pregunta = "Clave del usuario SYSDBA en el servidor " + servidor.toUtf8();
    struct Caso {
        const char *nombre;
        QString clave;
        int codigo;
        QString dice;
    };
    // The refusal text expects \r\n because the terminal turns each newline the program writes
    // into a carriage return plus newline.
    const Caso casos[] = {
        {"wrong password", "ClaveErrada7", 1,
         QString::fromUtf8("No se pudó establecer conexión.\r\nEl servidor de la base de datos no "
                           "aceptó el ingreso del usuario SYSDBA")},
        {"the server's password", p.clave, 0, QString::fromUtf8("Conexión guardada en ")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case gets its own empty home, so a connection saved by one cannot be read by the
        // other.
        QTemporaryDir d;
        const QString raiz = d.filePath("Morvanta");
        const EnTerminal r = correrEnTerminal(raiz, args, pregunta, c.clave.toUtf8() + "\n");
        const QString pantalla = QString::fromUtf8(r.pantalla);
        EXPECT_EQ(r.codigo, c.codigo) << pantalla.toStdString();
        EXPECT_TRUE(pantalla.contains(QString::fromUtf8(pregunta))) << pantalla.toStdString();
        EXPECT_FALSE(pantalla.contains(c.clave))
            << "typed without echo: " << pantalla.toStdString();
        EXPECT_TRUE(pantalla.contains(c.dice)) << pantalla.toStdString();
        EXPECT_FALSE(pantalla.contains("Your user name")) << "the engine's English stays off";
        ArchivoIni ini(raiz + "/Config.Ini");
        if (c.codigo == 0) {
            EXPECT_EQ(ini.leer("ConexionDB", "Servidor"), servidor);
            EXPECT_EQ(ini.leer("ConexionDB", "Camino"), camino);
            EXPECT_EQ(ini.leer("ConexionDB", "Usuario"), "SYSDBA");
            // The stored password is Claves::Transformar of the typed one, not the typed text
            // itself.
            EXPECT_EQ(ini.leer("ConexionDB", "Clave"), Claves::Transformar(c.clave));
        } else {
            EXPECT_FALSE(ini.tieneSeccion("ConexionDB")) << "nothing written on a refusal";
        }
    }
}
