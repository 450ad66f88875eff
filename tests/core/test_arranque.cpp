/*
 * Tests the program's start-up. Most tests run the built binary as a separate process through
 * `correr`, which points MORVANTA_HOME at a temporary data root and reads the "mensaje: ..." and
 * "ventana: ..." lines the test-mode program prints to stdout. Each test lays out a data root on
 * disk (database file, Config.Ini, lock file, permissions), starts the program once or more, and
 * checks the exit code, the printed lines and what is left on disk. A few tests instead call
 * Arranque, Actualizador and Rutas in this process, fixing the paths with Rutas::fijarRaiz first.
 * The last test kills a first start at several moments and compares the next start's database with
 * one built without interruption.
 */
#include "core/Actualizador.h"
#include "core/Arranque.h"
#include "core/Rutas.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "tests/core/DescripcionEsquema.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Result of one run of the program: its exit code, or -1 when the run timed out and was killed,
// plus stdout and stderr decoded as UTF-8.
struct Salida {
    int codigo;
    QString stdout_, stderr_;
};

// Starts the binary on the data root `raiz` with this process's environment plus the overrides
// below; QT_QPA_PLATFORM=offscreen lets it run without a display. Only `prueba` runs set
// MORVANTA_PRUEBA_ARRANQUE, and only those runs are checked for the printed "mensaje:"/"ventana:"
// lines.
Salida correr(const QString &raiz, const QStringList &args, bool prueba) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", raiz);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (prueba)
        env.insert("MORVANTA_PRUEBA_ARRANQUE", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVANTA_BINARY), args);
    // Closing stdin at once means any read from standard input hits end of file instead of
    // blocking the run.
    p.closeWriteChannel();
    // The wait is capped at two minutes. A hung run is killed and returned as code -1 with empty
    // output, so a test that expects 0 or 1 fails instead of hanging.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// WriteOnly on a QFile truncates, so this replaces any earlier content. The ASSERT inside a void
// helper only returns from the helper; the calling test carries on.
void escribir(const QString &camino, const QByteArray &datos) {
    QFile f(camino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// The open result is not checked: a missing file, or a path that is a folder, reads as an empty
// array.
QByteArray leer(const QString &camino) {
    QFile f(camino);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// --crear-base builds the database and shuts group and others out of databasefb. Run again, it
// still exits 0 but says "ya existe" on stderr. The first normal start registers this computer as
// till CAJA1 and opens TInicio.
TEST(Programa, CreaLaBaseYArrancaEnElFormularioDeInicio) {
    QTemporaryDir d;
    QString raiz = d.filePath("Morvanta");
    Salida crear = correr(raiz, {"--crear-base"}, false);
    ASSERT_EQ(crear.codigo, 0) << crear.stderr_.toStdString();
    ASSERT_TRUE(QFile::exists(raiz + "/databasefb/tendaro.fdb"));
    // Keeps only the group-read and other-read flags of the folder's permissions; both must be
    // clear.
    EXPECT_EQ(QFile::permissions(raiz + "/databasefb") & (QFile::ReadOther | QFile::ReadGroup), 0);

    Salida otra = correr(raiz, {"--crear-base"}, false);
    EXPECT_EQ(otra.codigo, 0);
    EXPECT_TRUE(otra.stderr_.contains("ya existe")) << otra.stderr_.toStdString();

    Salida inicio = correr(raiz, {}, true);
    EXPECT_EQ(inicio.codigo, 0) << inicio.stderr_.toStdString();
    EXPECT_TRUE(inicio.stdout_.contains("mensaje: Su PC se ha asociado a la caja CAJA1"))
        << inicio.stdout_.toStdString();
    EXPECT_TRUE(inicio.stdout_.contains("ventana: TInicio")) << inicio.stdout_.toStdString();

    // The second start knows the computer: no registration message.
    Salida segunda = correr(raiz, {}, true);
    EXPECT_FALSE(segunda.stdout_.contains("Su PC se ha asociado"));
    EXPECT_TRUE(segunda.stdout_.contains("ventana: TInicio"));
}

namespace {
// Folders and files under `raiz` open to the group or to others.
QStringList abiertos(const QString &raiz) {
    // Each entry that breaks the rule is collected as "path mode", with the mode in octal.
    QStringList r;
    QDirIterator it(raiz, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The root itself is judged along with every entry below it, hidden ones included.
    QStringList caminos{raiz};
    while (it.hasNext())
        caminos << it.next();
    for (const QString &c : caminos) {
        struct stat st;
        // lstat judges a symlink by its own mode rather than its target's. An entry that vanishes
        // between listing and lstat is skipped rather than reported.
        if (::lstat(QFile::encodeName(c).constData(), &st) != 0)
            continue;
        // A folder must be exactly 0700, and the 07777 mask means setuid, setgid and sticky bits
        // count against it too. Any other entry only needs no group or other bits. So a 0750
        // folder and a 0644 file are reported, while 0600 and 0400 files pass.
        const bool bien =
            S_ISDIR(st.st_mode) ? (st.st_mode & 07777) == 0700 : (st.st_mode & 0077) == 0;
        if (!bien)
            r << QStringLiteral("%1 %2").arg(c).arg(st.st_mode & 07777, 0, 8);
    }
    return r;
}
} // namespace

// The data root is the shop's user's alone, new or left open by an older version.
TEST(Programa, LaCarpetaDeDatosEsSoloDelUsuario) {
    // With umask 022, which the child inherits, anything the program creates would come out 0755
    // or 0644 unless the program sets the modes itself. The old umask comes back after the second
    // run.
    const mode_t antes = ::umask(022); // a login shell's
    QTemporaryDir d;
    const QString nueva = d.filePath("Nueva"), vieja = d.filePath("Vieja");
    // `nueva` does not exist yet, so this first start creates the whole root and the database.
    Salida s = correr(nueva, {}, true);
    EXPECT_TRUE(s.stdout_.contains("ventana: TInicio")) << s.stdout_.toStdString();
    EXPECT_TRUE(QFile::exists(nueva + "/databasefb/tendaro.fdb"));
    EXPECT_EQ(abiertos(nueva), QStringList());

    // The renamed root then has every entry widened to 0755 or 0644, as a root left open would be,
    // plus an exportar folder with a report file in it.
    ASSERT_TRUE(QDir().rename(nueva, vieja));
    QDirIterator it(vieja, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString c = it.next();
        ::chmod(QFile::encodeName(c).constData(), QFileInfo(c).isDir() ? 0755 : 0644);
    }
    ::chmod(QFile::encodeName(vieja).constData(), 0755);
    ASSERT_TRUE(QDir().mkpath(vieja + "/exportar"));
    ::chmod(QFile::encodeName(vieja + "/exportar").constData(), 0755);
    escribir(vieja + "/exportar/VentasAnuladas.txt", "Fecha\r\n");
    ::chmod(QFile::encodeName(vieja + "/exportar/VentasAnuladas.txt").constData(), 0644);
    // This confirms the layout really is open before the program runs, so an empty list afterwards
    // is the program's work.
    ASSERT_FALSE(abiertos(vieja).isEmpty());
    // The first start wrote the database's `nueva` path into Camino. After the rename that path
    // names no file, so Config.Ini is pointed at the database's new place.
    ASSERT_TRUE(ArchivoIni(vieja + "/Config.Ini")
                    .escribir("ConexionDB", "Camino", vieja + "/databasefb/tendaro.fdb"));
    s = correr(vieja, {}, true);
    ::umask(antes);
    EXPECT_TRUE(s.stdout_.contains("ventana: TInicio")) << s.stdout_.toStdString();
    EXPECT_EQ(abiertos(vieja), QStringList());
}

// An exclusive flock held here on morvanta.lock stands for a running copy. The second copy must
// exit 0 with nothing on stdout and before creating any database.
TEST(Programa, SegundaCopiaTerminaSinMensaje) {
    QTemporaryDir d;
    QString raiz = d.filePath("Morvanta");
    QDir().mkpath(raiz);
    int fd = ::open(QFile::encodeName(raiz + "/morvanta.lock").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes this assertion fail at once, rather than wait, if the lock is already taken.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Salida s = correr(raiz, {}, true);
    ::close(fd);
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.stdout_, "");
    EXPECT_FALSE(QFile::exists(raiz + "/databasefb/tendaro.fdb")) << "it stops before anything runs";
}

// Runs in this process against a temporary root. The updater waiting in the promotions folder is
// installed only when a public key is present and its detached signature over the new bytes
// verifies.
TEST(Actualizador, SoloSeInstalaUnaCopiaFirmada) {
    // sodium_init returns 0, or 1 when already initialised, and must succeed before any other
    // libsodium call.
    ASSERT_GE(sodium_init(), 0);
    QTemporaryDir d;
    Rutas::fijarRaiz(d.path());
    Rutas::fijarCarpetaInstalacion(d.filePath("sin-instalacion"));
    ASSERT_TRUE(Rutas::CrearRaiz());
    // A fresh signing key pair is made on each run. `firmar` returns the raw detached signature of
    // crypto_sign_BYTES bytes over `datos`.
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    auto firmar = [&](const QByteArray &datos) {
        QByteArray firma(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(firma.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(datos.constData()),
                             datos.size(), sk);
        return firma;
    };
    escribir(Rutas::Actualizador(), "viejo");
    QByteArray nuevo = "#!/bin/sh\necho nuevo\n";

    // Without a key set in the installation nothing is installed.
    escribir(Rutas::ActualizadorNuevo(), nuevo);
    escribir(Rutas::FirmaActualizadorNuevo(), firmar(nuevo));
    EXPECT_FALSE(Actualizador::InstalarNuevaCopia());
    EXPECT_EQ(leer(Rutas::Actualizador()), "viejo");

    // The public key is stored as hex text in actualizador.pub under Rutas::Utilitarios().
    escribir(Rutas::En(Rutas::Utilitarios(), "actualizador.pub"),
             QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toHex());
    // A copy whose signature does not verify replaces nothing.
    escribir(Rutas::FirmaActualizadorNuevo(), firmar("otra cosa"));
    EXPECT_FALSE(Actualizador::InstalarNuevaCopia());
    EXPECT_EQ(leer(Rutas::Actualizador()), "viejo");
    // A refused install also leaves no Actualizador() + ".nuevo" file behind.
    EXPECT_FALSE(QFile::exists(Rutas::Actualizador() + ".nuevo"));

    // A signed copy (signature stored as hex) is installed and removed from the promotions folder.
    escribir(Rutas::FirmaActualizadorNuevo(), firmar(nuevo).toHex());
    EXPECT_TRUE(Actualizador::InstalarNuevaCopia());
    EXPECT_EQ(leer(Rutas::Actualizador()), nuevo);
    EXPECT_FALSE(QFile::exists(Rutas::ActualizadorNuevo()));
    // The installed file must carry an executable bit, since the signed bytes are a shell script.
    EXPECT_TRUE(QFileInfo(Rutas::Actualizador()).isExecutable());
}

// ---- Start-up faults: what is on disk decides, and the program says what is wrong

namespace {

QString base(const QString &raiz) { return raiz + "/databasefb/tendaro.fdb"; }

// Creates the root first, so that writing Config.Ini on a fresh root can succeed.
void escribirIni(const QString &raiz, const QByteArray &texto) {
    QDir().mkpath(raiz);
    escribir(raiz + "/Config.Ini", texto);
}

// A data root whose database is made by --crear-base.
QString raizConBase(QTemporaryDir &d) {
    // It uses EXPECT rather than ASSERT, so on failure the path is still returned and the caller
    // goes on with a root that may lack its database.
    QString raiz = d.filePath("Morvanta");
    Salida s = correr(raiz, {"--crear-base"}, false);
    EXPECT_EQ(s.codigo, 0) << s.stderr_.toStdString();
    return raiz;
}

// --crear-base refuses the data root's database and says why.
void crearBaseSeNiega(const QString &raiz, const QString &dice) {
    // Refusal means exit code 1 and stderr containing `dice`, the same reason text the normal
    // start printed.
    Salida crear = correr(raiz, {"--crear-base"}, false);
    EXPECT_EQ(crear.codigo, 1) << dice.toStdString();
    EXPECT_TRUE(crear.stderr_.contains(dice)) << crear.stderr_.toStdString();
}

// The data root's database, opened by this test program (whose engine keeps its lock files
// apart) while the program is not running.
struct BaseDeRaiz {
    QTemporaryDir lock;
    bd::Conexion con;
    explicit BaseDeRaiz(const QString &raiz) {
        // The engine's lock folder is set to this object's own temporary folder before attaching.
        // `lock` is declared before `con`, so the connection is destroyed first and the folder
        // outlives it.
        bd::fijarCarpetaBloqueos(lock.path());
        bd::ParametrosConexion p;
        p.baseDatos = base(raiz);
        // The result of abrir is not checked here; a failed attach shows up in the queries that
        // follow.
        con.abrir(p);
    }
};

} // namespace

TEST(Programa, PrimerArranqueInterrumpidoSeRehaceYDespuesNoSeCreaOtra) {
    QTemporaryDir d;
    QString raiz = d.filePath("Morvanta");
    // A first start killed while building left its temporary file and no Config.Ini.
    QDir().mkpath(raiz + "/databasefb");
    // 8192 zero bytes stand in for the leftover ".nueva" file. The next start must discard it,
    // build a whole database, and record it in Config.Ini.
    escribir(base(raiz) + ".nueva", QByteArray(8192, '\0'));
    Salida inicio = correr(raiz, {}, true);
    EXPECT_EQ(inicio.codigo, 0) << inicio.stdout_.toStdString() << inicio.stderr_.toStdString();
    EXPECT_TRUE(inicio.stdout_.contains("ventana: TInicio")) << inicio.stdout_.toStdString();
    EXPECT_TRUE(QFile::exists(base(raiz)));
    EXPECT_FALSE(QFile::exists(base(raiz) + ".nueva"));
    EXPECT_EQ(ArchivoIni(raiz + "/Config.Ini").leer("ConexionDB", "Camino"), base(raiz));

    // The database goes missing (an unmounted share): the connection form, no new database.
    ASSERT_TRUE(QFile::rename(base(raiz), base(raiz) + ".aparte"));
    Salida sinBase = correr(raiz, {}, true);
    // Once Config.Ini names a database, its absence is an error (exit 1): both messages, then the
    // connection form.
    EXPECT_EQ(sinBase.codigo, 1);
    EXPECT_TRUE(sinBase.stdout_.contains(
        "mensaje: No se puede establecer conexion. Por favor configure los parametros en la "
        "siguiente Pantalla.\nventana: TfrmConexionBD\n"))
        << sinBase.stdout_.toStdString();
    EXPECT_TRUE(sinBase.stdout_.contains("mensaje: No se encuentra la base de datos " + base(raiz)))
        << sinBase.stdout_.toStdString();
    EXPECT_FALSE(QFile::exists(base(raiz))) << "no empty shop database";
    EXPECT_FALSE(sinBase.stdout_.contains("Su PC se ha asociado"));

    // --crear-base makes it on purpose.
    Salida crear = correr(raiz, {"--crear-base"}, false);
    EXPECT_EQ(crear.codigo, 0) << crear.stderr_.toStdString();
    EXPECT_TRUE(QFile::exists(base(raiz)));
}

// Three ways the named database file can be unusable: a folder in its place, an empty file, and
// 16384 bytes of 'x'. Each must be named in the first message, before the connection form, and
// --crear-base must refuse with the same text.
TEST(Programa, ArchivoDeLaBaseInservibleSeNombraAntesDelFormulario) {
    struct Caso {
        const char *nombre;
        std::function<void(const QString &)> preparar;
        const char *dice;
    } casos[] = {
        {"carpeta", [](const QString &b) { QDir().mkpath(b); }, "hay una carpeta"},
        {"vacio", [](const QString &b) { escribir(b, ""); }, "está vacío"},
        {"danado", [](const QString &b) { escribir(b, QByteArray(16384, 'x')); },
         "no es una base de datos o está dañado"},
    };
    for (const Caso &c : casos) {
        QTemporaryDir d;
        QString raiz = d.filePath("Morvanta");
        QDir().mkpath(raiz + "/databasefb");
        c.preparar(base(raiz));
        // Config.Ini names the database, so the start is not taken as a first start and does not
        // build a new one.
        escribirIni(raiz, "[ConexionDB]\nServidor=\nCamino=" + base(raiz).toUtf8() + "\n");
        Salida s = correr(raiz, {}, true);
        EXPECT_EQ(s.codigo, 1) << c.nombre;
        EXPECT_TRUE(s.stdout_.startsWith("mensaje: ")) << c.nombre << s.stdout_.toStdString();
        // section('\n', 0, 0) is the first line only, so the reason must be in the very first
        // message.
        EXPECT_TRUE(s.stdout_.section('\n', 0, 0).contains(QString::fromUtf8(c.dice)))
            << c.nombre << ": " << s.stdout_.toStdString();
        EXPECT_TRUE(s.stdout_.contains("ventana: TfrmConexionBD")) << c.nombre;
        crearBaseSeNiega(raiz, QString::fromUtf8(c.dice));
    }
}

// Only a data root without Config.Ini is new. A Config.Ini that names no connection makes
// nothing, writes nothing, and the connection form is shown.
TEST(Programa, ConfigDanadaNoEsUnPrimerArranque) {
    // Every case leaves a Config.Ini present but without a usable [ConexionDB] section. This
    // includes "ilegible", where a folder stands in for the file.
    struct Caso {
        const char *nombre;
        std::function<void(const QString &)> preparar;
    } casos[] = {
        {"ceros", [](const QString &c) { escribir(c, QByteArray(4096, '\0')); }},
        {"vacio", [](const QString &c) { escribir(c, ""); }},
        {"sin seccion",
         [](const QString &c) {
             escribir(c, "[Imagen]\r\nImp=S\r\n[Equipo]\r\nNombrePC=CAJA2\r\n");
         }},
        {"cabecera rota",
         [](const QString &c) {
             escribir(c, "[ConexionDB\r\nServidor=SERVIDOR1\r\nCamino=/srv/tendaro.fdb\r\n"
                         "Usuario=MORVANTA\r\nClave=QWERTY\r\n");
         }},
        {"ilegible", [](const QString &c) { QDir().mkpath(c); }},
        {"solo cabecera", [](const QString &c) { escribir(c, "[ConexionDB]\r\n"); }},
        {"cortada tras Servidor=",
         [](const QString &c) { escribir(c, "[ConexionDB]\r\nServidor="); }},
        {"otra seccion tras la cabecera",
         [](const QString &c) {
             escribir(c, "[ConexionDB]\r\n[Imagen]\r\nImp=S\r\nCamino=/srv/tendaro.fdb\r\n");
         }},
    };
    for (const Caso &c : casos) {
        QTemporaryDir d;
        const QString raiz = d.filePath("Morvanta");
        const QString ini = raiz + "/Config.Ini";
        QDir().mkpath(raiz);
        c.preparar(ini);
        // The bytes are taken before the run so that afterwards the test can show the program left
        // the file as it was.
        const QByteArray antes = leer(ini);
        Salida s = correr(raiz, {}, true);
        EXPECT_EQ(s.codigo, 1) << c.nombre;
        // The exact sequence is checked: the damaged-data message naming the ini path, then the
        // no-connection message, then the connection form.
        EXPECT_TRUE(s.stdout_.contains(
            "mensaje: Los datos de conexión de " + ini +
            " están dañados: el archivo no se puede leer o no tiene la sección [ConexionDB]. No "
            "se creó ni se modificó nada; configure la conexión en la siguiente pantalla.\n"
            "mensaje: No se puede establecer conexion. Por favor configure los parametros en la "
            "siguiente Pantalla.\nventana: TfrmConexionBD\n"))
            << c.nombre << ": " << s.stdout_.toStdString();
        EXPECT_FALSE(s.stdout_.contains("Su PC se ha asociado")) << c.nombre;
        EXPECT_FALSE(s.stdout_.contains("ventana: TInicio")) << c.nombre;
        crearBaseSeNiega(raiz, QString::fromUtf8("están dañados"));
        EXPECT_FALSE(QFile::exists(base(raiz))) << c.nombre << ": no database";
        EXPECT_FALSE(QFile::exists(base(raiz) + ".nueva")) << c.nombre;
        // In the "ilegible" case leer reads empty both before and after, and the next check
        // confirms the path is still a folder.
        EXPECT_EQ(leer(ini), antes) << c.nombre << ": the cancelled form wrote nothing";
        EXPECT_EQ(QFileInfo(ini).isDir(), QString(c.nombre) == "ilegible") << c.nombre;
        // No ".anterior" copy of Config.Ini may be made either.
        EXPECT_FALSE(QFile::exists(ini + ".anterior")) << c.nombre;
    }
}

// Calls Arranque::ProblemaArchivoBase in this process. It returns an empty string when there is
// nothing to object to, a missing file included, and otherwise a reason text.
TEST(Arranque_, ProblemasDelArchivoDeLaBase) {
    QTemporaryDir d;
    const QString b = d.filePath("t.fdb");
    EXPECT_EQ(Arranque::ProblemaArchivoBase(b), "") << "a missing file is not judged here";
    // 100 bytes of 'x' are too short and wrong in content, so they are reported as damaged.
    escribir(b, QByteArray(100, 'x'));
    EXPECT_TRUE(Arranque::ProblemaArchivoBase(b).contains(QString::fromUtf8("dañado")));
    // A header page as the engine writes it: type 1, page size 8192, Firebird on-disk version.
    QByteArray cab(16384, '\0');
    cab[0] = 1;
    cab[16] = 0x00;
    cab[17] = 0x20;
    cab[18] = 0x0C;
    cab[19] = char(0x80);
    escribir(b, cab);
    EXPECT_EQ(Arranque::ProblemaArchivoBase(b), "");
    // Once the header is acceptable, an owner-read-only file is refused for being read-only.
    QFile::setPermissions(b, QFileDevice::ReadOwner);
    EXPECT_TRUE(Arranque::ProblemaArchivoBase(b).contains(QString::fromUtf8("sólo lectura")));
}

// Each case alters the VERSIONESQUEMA table of a database built by --crear-base. The program must
// refuse it with the given reason, write nothing into it, and --crear-base must refuse it too.
TEST(Programa, BaseMasNuevaOIncompletaNoSeUsa) {
    struct Caso {
        const char *nombre;
        const char *sql;
        const char *dice;
    } casos[] = {
        {"mas nueva", "update VERSIONESQUEMA set VERSION = VERSION + 1 where ID = 1",
         "más nuevo"},
        {"incompleta", "delete from VERSIONESQUEMA where ID = 2", "está incompleta"},
    };
    for (const Caso &c : casos) {
        QTemporaryDir d;
        QString raiz = raizConBase(d);
        {
            BaseDeRaiz b(raiz);
            bd::Transaccion t(b.con);
            t.ejecutar(c.sql);
            t.commit();
        }
        Salida s = correr(raiz, {}, true);
        EXPECT_EQ(s.codigo, 1) << c.nombre;
        EXPECT_TRUE(s.stdout_.contains(QString::fromUtf8(c.dice)))
            << c.nombre << ": " << s.stdout_.toStdString();
        // No registration message means the program never wrote this till into the database.
        EXPECT_FALSE(s.stdout_.contains("Su PC se ha asociado")) << c.nombre << ": wrote into it";
        crearBaseSeNiega(raiz, QString::fromUtf8(c.dice));
    }
}

// A hand-written Config.Ini with blanks around its values and group/other read access must come
// out owner-only, with Camino stored trimmed. The program must also clear trace files that no
// process holds open.
TEST(Programa, ArranqueOrdenaSuCarpetaYSuConfiguracion) {
    QTemporaryDir d;
    QString raiz = raizConBase(d);
    // Written by hand: readable by everyone, blanks around the values.
    escribirIni(raiz, "[ConexionDB]\r\nServidor=\r\nCamino = " + base(raiz).toUtf8() +
                          " \r\n[Equipo]\r\nNombrePC = CAJA-ESTE \r\n");
    QFile::setPermissions(raiz + "/Config.Ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther);
    // Trace files of killed processes of the embedded engine, in its lock folder.
    const QString traza = Rutas::CarpetaBloqueos() + "/fb_trace_" + QFileInfo(d.path()).fileName();
    ASSERT_FALSE(Rutas::CarpetaBloqueos().startsWith(raiz)) << "the shop's data cannot fill it";
    escribir(traza + "_1a2b", "x");
    escribir(traza + "_3c4d", "x");
    // One a live process holds open (another tool's engine on this data root) stays.
    escribir(traza + "_vivo", "x");
    QFile vivo(traza + "_vivo");
    // Keeping `vivo` open for the whole run marks that trace file as in use.
    ASSERT_TRUE(vivo.open(QIODevice::ReadOnly));
    Salida s = correr(raiz, {}, true);
    EXPECT_EQ(s.codigo, 0) << s.stdout_.toStdString() << s.stderr_.toStdString();
    EXPECT_TRUE(s.stdout_.contains("ventana: TInicio"));
    // 0x0077 covers the QFileDevice group and other flags, so none of them may remain.
    EXPECT_EQ(QFile::permissions(raiz + "/Config.Ini") & 0x0077, 0);
    // Camino must now be stored as the bare path, without the surrounding blanks.
    EXPECT_EQ(ArchivoIni(raiz + "/Config.Ini").leer("ConexionDB", "Camino"), base(raiz))
        << "from now on a missing database is not made anew";
    EXPECT_FALSE(QFile::exists(traza + "_1a2b"));
    EXPECT_FALSE(QFile::exists(traza + "_3c4d"));
    EXPECT_TRUE(QFile::exists(traza + "_vivo"));
    vivo.close();
    QFile::remove(traza + "_vivo");
    BaseDeRaiz b(raiz);
    bd::Transaccion t(b.con);
    // The trimmed NombrePC is the name the till was registered under in CAJAS.
    EXPECT_EQ(t.escalar("select NOMBREPC from CAJAS").toString(), "CAJA-ESTE");
}

// A 300-character NombrePC must produce a readable length message, not a raw SQL error. A lock
// path that cannot be created must stop the start before TInicio.
TEST(Programa, NombrePCLargoYBloqueoImposibleSeExplican) {
    QTemporaryDir d;
    QString raiz = raizConBase(d);
    escribirIni(raiz, "[ConexionDB]\nCamino=" + base(raiz).toUtf8() +
                          "\n[Equipo]\nNombrePC=" + QByteArray(300, 'X') + "\n");
    Salida largo = correr(raiz, {}, true);
    EXPECT_EQ(largo.codigo, 1);
    EXPECT_TRUE(largo.stdout_.contains("supera los 64")) << largo.stdout_.toStdString();
    EXPECT_FALSE(largo.stdout_.contains("Dynamic SQL Error"));

    // Removing Config.Ini drops the long name. A folder then takes the lock file's place, so the
    // lock file cannot be created.
    QFile::remove(raiz + "/Config.Ini");
    QFile::remove(raiz + "/morvanta.lock");
    ASSERT_TRUE(QDir().mkpath(raiz + "/morvanta.lock"));
    Salida bloqueo = correr(raiz, {}, true);
    EXPECT_EQ(bloqueo.codigo, 1);
    EXPECT_TRUE(bloqueo.stdout_.startsWith("mensaje: No se pudo crear el archivo de bloqueo"))
        << bloqueo.stdout_.toStdString();
    EXPECT_FALSE(bloqueo.stdout_.contains("ventana: TInicio"));
}

// Runs Arranque::Ejecutar in this process with a Respondedor that records every dialog text. The
// test asks for more free space than any disk has, so the start must stop after exactly one
// message and create nothing.
TEST(Programa, DiscoLlenoSeDiceAntesDeAbrir) {
    QTemporaryDir d;
    Rutas::fijarRaiz(d.filePath("Morvanta"));
    Rutas::fijarCarpetaInstalacion(d.filePath("sin-instalacion"));
    // Records each text shown; it answers "no" to every question and no value to every entry
    // prompt.
    struct Anotador : Dialogos::Respondedor {
        QStringList vistos;
        void mensaje(const QString &t, Dialogos::Tipo) override { vistos << t; }
        bool pregunta(const QString &t) override {
            vistos << t;
            return false;
        }
        std::optional<QString> entrada(const QString &, const QString &e, const QString &,
                                       bool) override {
            vistos << e;
            return std::nullopt;
        }
    } anotador;
    Dialogos::instalar(&anotador);
    // fijarEspacioMinimo returns the previous minimum, which is put back right after the run. The
    // maximum qint64 can never be met.
    const qint64 antes = Arranque::fijarEspacioMinimo(std::numeric_limits<qint64>::max());
    int rc = Arranque::Ejecutar(*qApp, {"morvanta"});
    Arranque::fijarEspacioMinimo(antes);
    // The responder is uninstalled before any ASSERT, so an early return cannot leave a pointer to
    // this stack object installed.
    Dialogos::instalar(nullptr);
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(anotador.vistos.size(), 1) << anotador.vistos.join('\n').toStdString();
    EXPECT_TRUE(anotador.vistos[0].startsWith("No queda espacio libre en el disco"));
    EXPECT_FALSE(QFile::exists(Rutas::BaseDatos())) << "nothing attached, nothing created";
}

// ---- The very first start killed at any moment

namespace {

// Rows of every table of the shop database, table by table.
QStringList filasPorTabla(bd::Conexion &c) {
    // Lists user tables only (system flag 0, not views), in name order, each as "TABLE count". It
    // compares row counts, not row contents.
    bd::Transaccion t(c, {.soloLectura = true});
    QStringList r;
    for (const bd::Fila &f : t.consultar("select trim(rdb$relation_name) from rdb$relations "
                                         "where coalesce(rdb$system_flag, 0) = 0 and "
                                         "rdb$view_blr is null order by 1")) {
        const QString tabla = f[0].toString();
        r << tabla + " " + t.escalar("select count(*) from " + tabla).toString();
    }
    return r;
}

struct Foto {
    QStringList esquema, filas;
};

Foto fotografiar(const QString &raiz) {
    // Opens the root's database from this process, with its own lock folder, and records the
    // schema description and the row counts.
    BaseDeRaiz b(raiz);
    return {DescribirEsquema(b.con), filasPorTabla(b.con)};
}

// Starts the program on a fresh data root and kills it (SIGKILL) once `momento` says so, or
// when it ends by itself first.
void matarPrimerArranque(const QString &raiz, const std::function<bool(qint64)> &momento) {
    // Uses the same environment as a test-mode `correr` run.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", raiz);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORVANTA_PRUEBA_ARRANQUE", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVANTA_BINARY), {});
    // A failed start returns from this helper only; the caller then runs the next start on an
    // untouched root.
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer reloj;
    reloj.start();
    // Polls roughly every millisecond, handing `momento` the elapsed milliseconds, until it says
    // yes or the process ends.
    while (p.state() == QProcess::Running && !momento(reloj.elapsed()))
        p.waitForFinished(1);
    // kill is sent either way; it has no effect on a process that already ended.
    p.kill();
    p.waitForFinished(30000);
}

} // namespace

TEST(Programa, PrimerArranqueMuertoEnCualquierMomentoNoDejaMediaBase) {
    // What an uninterrupted first start leaves, and how long it takes here.
    QTemporaryDir ref;
    const QString raizRef = ref.filePath("Morvanta");
    QElapsedTimer reloj;
    reloj.start();
    // The uninterrupted reference run is timed so that the kill moments can be spread over it on
    // this machine.
    Salida entera = correr(raizRef, {}, true);
    const qint64 duracion = reloj.elapsed();
    ASSERT_EQ(entera.codigo, 0) << entera.stdout_.toStdString() << entera.stderr_.toStdString();
    ASSERT_TRUE(entera.stdout_.contains("ventana: TInicio"));
    const Foto esperada = fotografiar(raizRef);
    ASSERT_FALSE(esperada.filas.isEmpty());

    struct Momento {
        QString nombre;
        std::function<bool(const QString &, qint64)> llega;
    };
    QVector<Momento> momentos;
    // Spread over the whole first start, wherever its steps fall on this machine.
    for (int decimo : {2, 5, 8})
        momentos.push_back(
            {QStringLiteral("%1/10 del arranque").arg(decimo),
             [=](const QString &, qint64 ms) { return ms >= duracion * decimo / 10; }});
    // The moments the build hands over: the temporary file made, the database renamed into
    // place, the connection written.
    momentos.push_back({"base temporal creada", [](const QString &raiz, qint64) {
                            // The size must be positive, not merely the file present, before this
                            // moment counts.
                            return QFileInfo(base(raiz) + ".nueva").size() > 0;
                        }});
    momentos.push_back({"base en su lugar",
                        [](const QString &raiz, qint64) { return QFile::exists(base(raiz)); }});
    momentos.push_back({"conexion anotada", [](const QString &raiz, qint64) {
                            return ArchivoIni(raiz + "/Config.Ini").tieneSeccion("ConexionDB");
                        }});
    for (const Momento &m : momentos) {
        SCOPED_TRACE(m.nombre.toStdString());
        QTemporaryDir d;
        const QString raiz = d.filePath("Morvanta");
        matarPrimerArranque(raiz, [&](qint64 ms) { return m.llega(raiz, ms); });
        Salida siguiente = correr(raiz, {}, true);
        // Either outcome passes. The next start completes a database identical to the reference in
        // schema and per-table row counts, or it exits 1, names the database path and opens
        // nothing.
        if (siguiente.codigo == 0) {
            // The next start made the database whole and went on with it.
            EXPECT_TRUE(siguiente.stdout_.contains("ventana: TInicio"))
                << siguiente.stdout_.toStdString();
            EXPECT_FALSE(QFile::exists(base(raiz) + ".nueva"));
            const Foto hecha = fotografiar(raiz);
            EXPECT_EQ(hecha.esquema, esperada.esquema);
            EXPECT_EQ(hecha.filas, esperada.filas);
        } else {
            // Or it says the database is not usable and uses none of it.
            EXPECT_EQ(siguiente.codigo, 1);
            EXPECT_TRUE(siguiente.stdout_.startsWith("mensaje: "))
                << siguiente.stdout_.toStdString();
            EXPECT_TRUE(siguiente.stdout_.contains(base(raiz))) << siguiente.stdout_.toStdString();
            EXPECT_FALSE(siguiente.stdout_.contains("Su PC se ha asociado"));
            EXPECT_FALSE(siguiente.stdout_.contains("ventana: TInicio"));
        }
    }
}
