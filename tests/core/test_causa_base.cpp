// The engine's English never reaches the operator: each cause of a failed connection gets the
// program's own sentence, and the engine's codes stay with the error for the log.

#include "core/CausaBase.h"
#include "core/Esquema.h"
#include "platform/BaseDatos.h"
#include "tests/support/Fixtures.h"

#include <QTemporaryDir>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The engine's refusal of `p`, as the data layer gives it.
bd::Error fallaAlConectar(const bd::ParametrosConexion &p) {
    // The error starts with an empty message. If probar unexpectedly succeeds, the empty error
    // that comes back makes the code checks in revisar fail as well.
    bd::Error e{QString()};
    // The database text is printed on failure so the report shows which case connected when it
    // should not have.
    EXPECT_FALSE(bd::Conexion::probar(p, &e)) << p.baseDatos.toStdString();
    return e;
}

// A port of 127.0.0.1 where nothing listens: taken and let go again.
int puertoCerrado() {
    // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads back
    // which one. Once the socket is closed, nothing listens there, so an attachment to it is
    // refused rather than timing out.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &largo);
    ::close(s);
    return ntohs(a.sin_port);
}

// Holds one failure scenario. nombre labels the trace, falla provokes the failure, and esperado is
// the exact sentence the operator must see.
struct Caso {
    const char *nombre;
    // falla returns the parameters along with the error because the sentence quotes the server,
    // path or user taken from them.
    std::function<std::pair<bd::Error, bd::ParametrosConexion>()> falla;
    QString esperado;
};

void revisar(const Caso &c) {
    SCOPED_TRACE(c.nombre);
    auto [e, p] = c.falla();
    // The engine's own codes must still travel with the error, so the log can hold what the
    // operator's sentence leaves out.
    EXPECT_TRUE(e.delMotor()) << "the engine's codes stay with the error";
    EXPECT_FALSE(e.codigos().isEmpty());
    const QString texto = CausaBase::DeConexion(e, p);
    EXPECT_EQ(texto, c.esperado) << e.mensaje().toStdString();
    // The translated sentence may not embed the engine's message. The exact-match check above
    // could otherwise pass only by coincidence.
    EXPECT_FALSE(texto.contains(e.mensaje())) << "the engine's own text is for the log only";
}

} // namespace

// Covers the failures that need no database server: a missing embedded file, a server port with no
// listener, and a host name that does not resolve.
TEST(CausaBase, CadaFallaDeConexionEnPalabrasDelPrograma) {
    QTemporaryDir d;
    const QString falta = d.filePath("no-esta.fdb");
    // Puts the embedded engine's lock folder inside the temporary directory.
    bd::fijarCarpetaBloqueos(d.filePath("lock"));
    const QString cerrado = QString("127.0.0.1/%1").arg(puertoCerrado());
    // Every case uses a placeholder password. Only the database text changes between cases.
    auto en = [](const QString &base) {
        bd::ParametrosConexion p;
        p.baseDatos = base;
        p.clave = "x";
        return std::pair{fallaAlConectar(p), p};
    };
    // The path with no host prefix is treated as embedded. The ".invalid" top-level domain is
    // reserved and never resolves, so the unknown-host case does not depend on the network.
    const std::vector<Caso> casos = {
        {"embedded file missing", [&] { return en(falta); },
         QString("No se encuentra la base de datos %1.").arg(falta)},
        {"host unreachable (nothing listens on its port)",
         [&] { return en(cerrado + ":/srv/tendaro.fdb"); },
         QString::fromUtf8("No se pudo llegar al servidor %1: revise que el computador esté "
                           "encendido y en la red, que el servidor Firebird esté corriendo y que "
                           "su puerto esté abierto.")
             .arg(cerrado)},
        {"host name unknown", [&] { return en("caja-que-no-existe.invalid:/srv/tendaro.fdb"); },
         QString::fromUtf8("No se encuentra el servidor caja-que-no-existe.invalid en la red: "
                           "revise su nombre.")},
    };
    for (const Caso &c : casos)
        revisar(c);
}

// These refusals come from a live server, so the test is skipped when the private test server is
// not available.
TEST(CausaBase, UnServidorRechazaUsuarioClaveOBase) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const bd::ParametrosConexion tienda = ServidorPrueba::crearBase("causas");
    // Keeps the text before the first colon, the server part. For example, "srv:/data/x.fdb" gives
    // "srv".
    const QString servidor = tienda.baseDatos.section(':', 0, 0);
    // A user of the server that is neither the shop database's owner nor granted its rights.
    {
        // The user is created through the shop database's own connection. The scope closes that
        // connection again before the refusals below are provoked.
        bd::Conexion c;
        c.abrir(tienda);
        bd::Transaccion t(c);
        // CREATE OR ALTER lets the test be rerun against a server where the user already exists.
        t.ejecutar("CREATE OR ALTER USER AJENO PASSWORD 'Ajeno123' USING PLUGIN Srp");
        t.commit();
    }
    const QString ingreso = QString::fromUtf8(
        "El servidor de la base de datos no aceptó el ingreso del usuario %1: el usuario no "
        "existe en el servidor o la clave no es la suya. Revise el usuario y la clave.");
    const std::vector<Caso> casos = {
        {"wrong password",
         [&] {
             bd::ParametrosConexion p = tienda;
             // Same server, user and database with a wrong password. The expected sentence names
             // SYSDBA, the user in tienda.
             p.clave = "ClaveErrada1";
             return std::pair{fallaAlConectar(p), p};
         },
         ingreso.arg("SYSDBA")},
        {"user unknown to the server",
         [&] {
             bd::ParametrosConexion p = tienda;
             p.usuario = "NADIE";
             return std::pair{fallaAlConectar(p), p};
         },
         ingreso.arg("NADIE")},
        {"database missing on the server",
         [&] {
             bd::ParametrosConexion p = tienda;
             // The file name sits under the server's data folder, taken from the environment, so
             // the server is reached but the database is not found.
             p.baseDatos =
                 servidor + ":" + qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/no-esta.fdb";
             return std::pair{fallaAlConectar(p), p};
         },
         QString::fromUtf8("No se encuentra la base de datos %1/no-esta.fdb en el servidor %2, "
                           "o el servidor no la puede abrir.")
             .arg(qEnvironmentVariable("MORVANTA_TEST_FB_DATA"), servidor)},
        {"user without the database's rights",
         [&] {
             bd::ParametrosConexion p = tienda;
             p.usuario = "AJENO";
             p.clave = "Ajeno123";
             bd::Conexion c;
             // Attaching succeeds for any server user. The refusal only arrives when
             // Esquema::Actualizar touches the tables, and its thrown error becomes the case's
             // error. If nothing is thrown, the error stays empty and revisar fails.
             c.abrir(p); // any user of the server attaches; the tables refuse it
             bd::Error e{QString()};
             try {
                 Esquema::Actualizar(c);
             } catch (const bd::Error &x) {
                 e = x;
             }
             return std::pair{e, p};
         },
         QString::fromUtf8("El servidor rechazó al usuario AJENO: no tiene permisos sobre la "
                           "base de datos. Use el dueño de la base de datos o un usuario con sus "
                           "permisos (para crearla, con el permiso CREATE DATABASE).")},
    };
    for (const Caso &c : casos)
        revisar(c);
}

// An error raised by the program itself has no engine codes. Texto returns its own message and
// ignores the fallback "otra cosa", and the message names schema version 99.
TEST(CausaBase, UnaBaseMasNuevaYLasPalabrasDelProgramaSeMantienen) {
    const Esquema::BaseMasNueva nueva(99, 37);
    bd::ParametrosConexion p;
    EXPECT_FALSE(nueva.delMotor());
    EXPECT_EQ(CausaBase::Texto(nueva, p, "otra cosa"), nueva.mensaje());
    EXPECT_TRUE(nueva.mensaje().contains(QString::fromUtf8("la versión 99 del esquema")));
}
