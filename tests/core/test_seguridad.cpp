/*
 * Tests the security menu's recovery tools and the backup code beneath them. These cover restoring
 * any of the three generations or a pendrive copy, copying to a pendrive, replacing the master
 * tables, and refusing damaged backups, another shop's backups, a damaged live database, a full
 * disk and a server with other connections open. The Seguridad fixture freezes the clock and swaps
 * MenuSeguridad::TerminarPrograma for a counter, so a restore that would end the program only
 * raises `terminado`. Volumenes is swapped per test to offer a temporary folder as a drive. Most
 * tests build generations with Respaldo::Hacer, change the live database, and then compare state
 * snapshots and backup bytes before and after each attempt, to prove that a refusal touched
 * nothing.
 */
#include "core/Sesion.h"
#include "core/MenuSeguridad.h"
#include "core/Respaldo.h"
#include "core/Rutas.h"
#include "platform/Ini.h"
#include "platform/Reloj.h"
#include "tests/core/Generaciones.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using G = Respaldo::Generacion;

// Seeds a product whose barcode equals its code; only the code matters to these tests.
void producto(bd::Transaccion &t, const QString &codigo) {
    Semilla::Sembrar(
        t, Semilla::Producto{.codigo = codigo, .barra = codigo, .descripcion = "Prod " + codigo});
}

// Restores generation g into the scratch file `temporal` and returns its product codes.
QStringList productosDe(G g, const QString &temporal) {
    return ProductosDelRespaldo(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(g)), temporal);
}

class Seguridad : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Restores in this suite end by calling TerminarPrograma. Counting the calls keeps the
        // test process alive and lets each test check how many times it happened.
        MenuSeguridad::TerminarPrograma = [this] { ++terminado; };
        menu = std::make_unique<TMenuSeguridad>();
        // The frozen moment becomes the stamp of any backup taken during a restore or a pendrive
        // copy.
        Reloj::fijar(QDateTime(QDate(2026, 12, 20), QTime(9, 15)));
    }
    void TearDown() override {
        // The menu is destroyed before the hooks it uses are cleared.
        menu.reset();
        MenuSeguridad::TerminarPrograma = {};
        MenuSeguridad::Volumenes = {};
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // Three generations: day 14 holds 0001, day 15 adds 0002, day 16 adds 0003.
    void tresGeneraciones() {
        // Each pass adds one product and takes one backup, so Hacer rotates the earlier backups
        // down. d − 13 gives codes 0001 to 0003, padded with zeros to four digits.
        for (int d = 14; d <= 16; ++d) {
            T().asegurarActiva();
            producto(T(), QStringLiteral("%1").arg(d - 13, 4, 10, QChar('0')));
            T().commit();
            QString error;
            ASSERT_TRUE(Respaldo::Hacer(dm->TendaroDB.parametros(),
                                        QStringLiteral("%1/12/2026 19:30").arg(d), &error))
                << error.toStdString();
        }
    }
    int terminado = 0;
    std::unique_ptr<TMenuSeguridad> menu;
};

// After the Ultima restore, the live database holds two products. The state it had before (four
// products) becomes the new Vigente with the frozen clock's stamp, and the old Vigente and Ultima
// each move down one place.
TEST_F(Seguridad, RecuperarLaSegundaGeneracionGuardaLoActualComoVigente) {
    tresGeneraciones();
    T().asegurarActiva();
    producto(T(), "0004");
    T().commit();
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¿Desea hacer una restauración con el ultimo respaldo?"), true)
        .espera("Proceso terminado...")
        .espera("Debe reiniciar el sistema para continuar");
    menu->FormAnte()->UltimaClick();
    // The restore ends in exactly one TerminarPrograma call and leaves the database closed.
    EXPECT_EQ(terminado, 1);
    EXPECT_FALSE(dm->TendaroDB.abierta());
    EXPECT_EQ(ProductosEn(vivo), QStringList({"0001", "0002"}));
    const QString tmp = dir->path() + "/prueba.fdb";
    EXPECT_EQ(productosDe(G::Vigente, tmp), QStringList({"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(productosDe(G::Ultima, tmp), QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(productosDe(G::Penultima, tmp), QStringList({"0001", "0002"}));
    EXPECT_EQ(Respaldo::LeerSello(G::Vigente).value_or(""), "20/12/2026 09:15");
    EXPECT_EQ(Respaldo::LeerSello(G::Ultima).value_or(""), "16/12/2026 19:30");
}

// The vigente restore asks twice. Answering no to the warning leaves the database open,
// DebeReiniciar unset and the generations unrotated.
TEST_F(Seguridad, VigentePideDosSiYUnNoNoTocaNada) {
    tresGeneraciones();
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¿Desea hacer una restauración con el respaldo vigente?"), true)
        .pregunta(QString::fromUtf8("ATENCION: Se perderá la base de datos actual. ¿Desea "
                                    "continuar?"),
                  false);
    menu->FormAnte()->VigenteClick();
    EXPECT_TRUE(dm->TendaroDB.abierta());
    EXPECT_FALSE(menu->DebeReiniciar);
    EXPECT_EQ(Respaldo::LeerSello(G::Vigente).value_or(""), "16/12/2026 19:30");
}

// With Ultima's stamp deleted, its button shows only the generation name, while the other buttons
// still add their stamp in parentheses.
TEST_F(Seguridad, GeneracionSinSelloConservaSuTitulo) {
    tresGeneraciones();
    QFile::remove(Respaldo::ArchivoSello(Respaldo::Carpeta(G::Ultima)));
    TFormAnte *ante = menu->FormAnte();
    ante->show();
    EXPECT_EQ(ante->findChild<QPushButton *>("Vigente")->text(), "Vigente (16/12/2026 19:30)");
    EXPECT_EQ(ante->findChild<QPushButton *>("Ultima")->text(), "Ultima");
    EXPECT_EQ(ante->findChild<QPushButton *>("Penultima")->text(), "Penultima (14/12/2026 19:30)");
    ante->hide();
}

// The test writes old contents for all 35 names in the Paradox folder, and new contents for all
// but MAESDEUR.TV in the masters folder, so the first copy must refuse before replacing any file.
TEST_F(Seguridad, FaltaUnArchivoMaestroYNoSeTocaLaCarpeta) {
    const QStringList nombres = MenuSeguridad::ArchivosMaestros();
    ASSERT_EQ(nombres.size(), 35);
    QDir().mkpath(MenuSeguridad::CarpetaMaestros());
    QDir().mkpath(Rutas::CarpetaParadox());
    auto escribir = [](const QString &f, const QByteArray &b) {
        QFile a(f);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(b);
    };
    for (const QString &n : nombres) {
        escribir(Rutas::En(Rutas::CarpetaParadox(), n), "viejo");
        if (n != "MAESDEUR.TV")
            escribir(Rutas::En(MenuSeguridad::CarpetaMaestros(), n), "nuevo");
    }
    const QString pregunta =
        QString::fromUtf8("A continuación se reemplazarán las tablas Maestras. ¿Desea continuar?");
    {
        RespondedorGuion r;
        r.pregunta(pregunta, true).espera("falta archivo MAESDEUR.TV, no puede realizar la copia");
        // The responder is scoped to this block, so its script ends before the second attempt sets
        // up its own.
        menu->maestrosClick();
    }
    auto contenido = [](const QString &f) {
        QFile a(f);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    };
    // Every file still has the old content and no file was added, so the refusal came before the
    // first copy.
    for (const QString &n : nombres)
        EXPECT_EQ(contenido(Rutas::En(Rutas::CarpetaParadox(), n)), "viejo") << n.toStdString();
    EXPECT_EQ(QDir(Rutas::CarpetaParadox()).entryList(QDir::Files).size(), 35);
    // Once the missing file is written, the same click replaces all 35 files, and the count
    // staying at 35 shows nothing was added under another name.
    escribir(Rutas::En(MenuSeguridad::CarpetaMaestros(), "MAESDEUR.TV"), "nuevo");
    {
        RespondedorGuion r;
        r.pregunta(pregunta, true).espera("Proceso terminado...");
        menu->maestrosClick();
    }
    for (const QString &n : nombres)
        EXPECT_EQ(contenido(Rutas::En(Rutas::CarpetaParadox(), n)), "nuevo") << n.toStdString();
    EXPECT_EQ(QDir(Rutas::CarpetaParadox()).entryList(QDir::Files).size(), 35);
    // Closing the menu after a tool that changed data ends the program.
    menu->show();
    RespondedorGuion r;
    r.espera("Debe reiniciar el sistema para continuar");
    menu->close();
    EXPECT_EQ(terminado, 1);
}

// Volumenes is replaced so the pendrive form offers a temporary folder as its only drive;
// CargarUnidades must run after that to pick it up.
TEST_F(Seguridad, CopiaAlPendriveEsUnRespaldoVerificadoConSello) {
    QTemporaryDir volumen;
    MenuSeguridad::Volumenes = [&] { return QStringList{volumen.path()}; };
    menu->FormPendrive()->CargarUnidades();
    T().asegurarActiva();
    producto(T(), "0001");
    T().commit();
    // The copy goes to a Database folder inside the chosen drive.
    const QString destino = volumen.path() + "/Database";
    RespondedorGuion r;
    r.pregunta("Se copiara la carpeta [" + Rutas::CarpetaBaseFb() + "] a [" + destino +
                   QString::fromUtf8("] ¿Desea continuar?"),
               true)
        .espera("Proceso terminado...");
    menu->FormPendrive()->CopiarAClick();
    // The first line of the stamp file carries the frozen clock's moment.
    QFile sello(Respaldo::ArchivoSello(destino));
    ASSERT_TRUE(sello.open(QIODevice::ReadOnly));
    EXPECT_EQ(sello.readLine().trimmed(), "20/12/2026 09:15");
    // The copied backup restores with the one product committed before the copy.
    EXPECT_EQ(ProductosDelRespaldo(Respaldo::ArchivoRespaldo(destino), dir->path() + "/p.fdb"),
              QStringList{"0001"});
}

// Each damaged backup, through each way in to a restore, is refused before anything changes;
// the good one then comes back identical and the replaced database is kept.
TEST_F(Seguridad, RespaldoDanadoNoSeRecuperaYElBuenoVuelveIdentico) {
    tresGeneraciones();
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    // `respaldado` is the state saved in Vigente. The rows added next produce `antes`, which must
    // differ, or the final check could not tell a restore from no change at all.
    const QMap<QString, QString> respaldado = EstadoDe(vivo);
    T().asegurarActiva();
    producto(T(), "0004");
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO) values ('0004', 7.5)");
    T().ejecutar("insert into TRXCAJA (FECHA, CODOPERACION, TOTAL) values (?, 10, 2500)",
                 {QDateTime(QDate(2026, 12, 20), QTime(9, 0))});
    T().commit();
    const QMap<QString, QString> antes = EstadoDe(vivo);
    ASSERT_NE(antes, respaldado);

    // The pendrive gets a copy of Vigente's files, so it is a fourth way in to the same good
    // backup.
    QTemporaryDir volumen;
    MenuSeguridad::Volumenes = [&] { return QStringList{volumen.path()}; };
    menu->FormPendrive()->CargarUnidades();
    const QString pendrive = volumen.path() + "/Database";
    ASSERT_TRUE(QDir().mkpath(pendrive));
    for (const QString &n : QDir(Respaldo::Carpeta(G::Vigente)).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(Respaldo::Carpeta(G::Vigente) + "/" + n, pendrive + "/" + n));
    // Snapshots taken before any attempt: every backup byte, the pendrive's bytes, and the file
    // names beside the live database.
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos()),
                                    enPendrive = ArchivosDe(pendrive);
    const QStringList enDatabasefb = QDir(Rutas::CarpetaBaseFb()).entryList(QDir::Files);

    const QString vigente =
        QString::fromUtf8("¿Desea hacer una restauración con el respaldo vigente?");
    const QString atencion =
        QString::fromUtf8("ATENCION: Se perderá la base de datos actual. ¿Desea continuar?");
    // Each way in to a restore, with its folder, the questions answered yes before the damage is
    // found, and the click that starts it. Only Vigente asks the extra warning.
    const struct Via {
        const char *nombre;
        QString carpeta;
        QStringList preguntas;
        std::function<void()> pulsar;
    } vias[] = {
        {"Vigente",
         Respaldo::Carpeta(G::Vigente),
         {vigente, atencion},
         [&] { menu->FormAnte()->VigenteClick(); }},
        {"Ultima",
         Respaldo::Carpeta(G::Ultima),
         {QString::fromUtf8("¿Desea hacer una restauración con el ultimo respaldo?")},
         [&] { menu->FormAnte()->UltimaClick(); }},
        {"Penultima",
         Respaldo::Carpeta(G::Penultima),
         {QString::fromUtf8("¿Desea hacer una restauración con el penultimo respaldo?")},
         [&] { menu->FormAnte()->PenultimaClick(); }},
        {"Pendrive",
         pendrive,
         {QString::fromUtf8("Se sobreescribira la base de datos actual. ¿Desea continuar?")},
         [&] { menu->FormPendrive()->CopiarDesdeClick(); }},
    };
    const QString otra = RespaldoDeOtraBase(dir->path());
    for (const Via &v : vias)
        for (const Dano &d : Danos(otra)) {
            SCOPED_TRACE(std::string(v.nombre) + ", " + d.nombre);
            // The good backup and its list are read before the damage is applied and written back
            // after each round, so every damage starts from the same good file.
            const QString fbk = Respaldo::ArchivoRespaldo(v.carpeta);
            const QByteArray bueno = Leer(fbk), lista = Leer(fbk + ".cuentas");
            d.aplicar(fbk);
            {
                RespondedorGuion r;
                for (const QString &p : v.preguntas)
                    r.pregunta(p, true);
                // Every way in must show the same refusal message once all its questions have been
                // answered yes.
                r.espera(QString::fromUtf8("El respaldo está incompleto o dañado: no se "
                                           "recuperó. La base de datos actual no se modificó."));
                v.pulsar();
            }
            Escribir(fbk, bueno);
            Escribir(fbk + ".cuentas", lista);
            EXPECT_TRUE(dm->TendaroDB.abierta());
            EXPECT_EQ(terminado, 0);
            EXPECT_EQ(EstadoDe(vivo), antes);
            EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
            EXPECT_EQ(ArchivosDe(pendrive), enPendrive);
            // Checks every place a restore could touch: the connection, the program-end hook, the
            // live state, the generations, the pendrive and the files beside the live database.
            EXPECT_EQ(QDir(Rutas::CarpetaBaseFb()).entryList(QDir::Files), enDatabasefb);
        }

    // With the files good again, the Vigente restore completes and ends the program once.
    RespondedorGuion r;
    r.pregunta(vigente, true)
        .pregunta(atencion, true)
        .espera("Proceso terminado...")
        .espera("Debe reiniciar el sistema para continuar");
    menu->FormAnte()->VigenteClick();
    EXPECT_EQ(terminado, 1);
    // The live database returns to the backed-up state. The database it replaced is kept beside it
    // with the .anterior suffix and holds the state from before the restore.
    EXPECT_EQ(EstadoDe(vivo), respaldado);
    bd::ParametrosConexion anterior;
    anterior.baseDatos = Respaldo::BaseAnterior(vivo.baseDatos);
    EXPECT_EQ(anterior.baseDatos, Rutas::CarpetaBaseFb() + "/tendaro.fdb.anterior");
    EXPECT_EQ(EstadoDe(anterior), antes);
}

// Past the list beside the file, the engine's own restore refuses what it cannot read in full:
// a damaged file is an error with the engine's code, whose prompt for a next volume never
// waits, and the test restore refuses it even with a list rewritten to match its bytes, as it
// refuses another database's backup with its own list. (Bytes changed in the middle may
// restore other rows, or crash the engine: the list's SHA-256 stops them before the engine.)
TEST_F(Seguridad, LaRestauracionDePruebaRechazaLoQueNoLeeEntero) {
    T().asegurarActiva();
    producto(T(), "0001");
    T().commit();
    const QString bueno = dir->path() + "/bueno.fbk", fbk = dir->path() + "/prueba.fbk";
    // bd::Respaldar returns row counts per table. EscribirContenido writes them as the list beside
    // the file, which Verificar then checks.
    const bd::Cuentas filas = bd::Respaldar(dm->TendaroDB.parametros(), bueno);
    EXPECT_EQ(filas.at("MAESPRDT"), 1);
    ASSERT_TRUE(Respaldo::EscribirContenido(bueno, filas));
    EXPECT_NO_THROW(Respaldo::Verificar(bueno));
    const QString otra = RespaldoDeOtraBase(dir->path());
    // A backup taken from another database fails Verificar.
    EXPECT_THROW(Respaldo::Verificar(otra), bd::Error);
    for (const Dano &d : Danos(otra)) {
        const std::string nombre = d.nombre;
        // The middle-bytes damage is stopped only by the list's hash, and the other database's
        // backup was already checked above, so neither is tried against the restore here.
        if (nombre == "bytes cambiados al medio" || nombre == "respaldo de otra base")
            continue;
        SCOPED_TRACE(nombre);
        // Each round starts from a fresh copy of the good backup and an absent target file.
        QFile::remove(fbk);
        ASSERT_TRUE(QFile::copy(bueno, fbk));
        d.aplicar(fbk);
        bd::ParametrosConexion p;
        p.baseDatos = dir->path() + "/restaurada.fdb";
        QFile::remove(p.baseDatos);
        try {
            // Any success fails the test; a refusal must carry a nonzero gdscode.
            bd::Restaurar(fbk, p, false, true);
            ADD_FAILURE() << "se restauró";
        } catch (const bd::Error &e) {
            EXPECT_NE(e.gdscode(), 0) << e.mensaje().toStdString();
        }
        // The list is rewritten to match the damaged bytes, so a hash mismatch cannot be the
        // reason; Verificar must still throw.
        ASSERT_TRUE(Respaldo::EscribirContenido(fbk, filas));
        EXPECT_THROW(Respaldo::Verificar(fbk), bd::Error);
        QFile::remove(p.baseDatos);
    }
}

// Zeroes one data page of TRXSTOCK in the closed database file, as a disk fault does: the
// engine's backup then stops on it ("page N is of wrong type").
void danarPaginaDeTrxstock(const QString &archivo, int relacion, qint64 *donde, int *largo) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The first 24 bytes are the header. Bytes 16 and 17 are read as a little-endian page size,
    // and a size under 1024 stops the helper.
    const QByteArray cabecera = f.read(24);
    const int tam = quint8(cabecera[16]) | quint8(cabecera[17]) << 8;
    ASSERT_GE(tam, 1024);
    // Page 0 is the header page, so the scan starts at page 1 and goes on while the page's start
    // lies inside the file.
    for (qint64 pagina = 1; pagina * tam < f.size(); ++pagina) {
        ASSERT_TRUE(f.seek(pagina * tam));
        const QByteArray h = f.read(24);
        // A data page: type 5, its relation at byte 20.
        if (h[0] == 5 && (quint8(h[20]) | quint8(h[21]) << 8) == relacion) {
            ASSERT_TRUE(f.seek(pagina * tam));
            // The whole page is overwritten with zeros, and its offset and size go back to the
            // caller so the same bytes can be checked later.
            ASSERT_EQ(f.write(QByteArray(tam, '\0')), tam);
            *donde = pagina * tam;
            *largo = tam;
            return;
        }
    }
    // When no page matched, FAIL makes the caller's ASSERT_NO_FATAL_FAILURE stop the test.
    FAIL() << "TRXSTOCK no tiene páginas de datos";
}

// A live database the engine cannot back up is replaced only when the operator says so, and
// the damaged file is kept as it was; a later restore moves that only copy aside.
TEST_F(Seguridad, BaseActualDanadaSeRecuperaSoloConfirmandoYSeConserva) {
    tresGeneraciones();
    T().asegurarActiva();
    producto(T(), "0004");
    // Three hundred movement rows for 0004 give TRXSTOCK data pages for the helper to find.
    for (int i = 0; i < 300; ++i)
        T().ejecutar("insert into TRXSTOCK (FECHA, TIPOOPERACION, CODIDBASICO, CANTIDAD) "
                     "values (?, 0, '0004', ?)",
                     {QDateTime(QDate(2026, 12, 19), QTime(10, 0)), i});
    // The relation id read from RDB$RELATIONS is what the helper matches in each data page's
    // header.
    const int relacion = T().escalar("select RDB$RELATION_ID from RDB$RELATIONS where "
                                     "RDB$RELATION_NAME = 'TRXSTOCK'")
                             .toInt();
    T().commit();
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    dm.reset();
    // Offset and length of the zeroed page, filled in by the helper.
    qint64 donde = 0;
    int largo = 0;
    ASSERT_NO_FATAL_FAILURE(danarPaginaDeTrxstock(vivo.baseDatos, relacion, &donde, &largo));
    struct stat st;
    // The inode identifies the damaged file itself. A rename keeps the inode and a copy would not,
    // so laDanada proves that the very file was moved.
    ASSERT_EQ(::stat(QFile::encodeName(vivo.baseDatos).constData(), &st), 0);
    const ino_t inodo = st.st_ino;
    // The damaged file itself, page zeroed, wherever it is kept.
    auto laDanada = [&](const QString &archivo) {
        QFile f(archivo);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(donde))
            return false;
        struct stat a;
        return ::stat(QFile::encodeName(archivo).constData(), &a) == 0 && a.st_ino == inodo &&
               f.read(largo) == QByteArray(largo, '\0');
    };
    // Builds a new TMainDataModule, makes it the global MainDataModule and opens the database;
    // this is needed again after each restore leaves the database closed.
    auto abrir = [&] {
        dm = std::make_unique<TMainDataModule>();
        MainDataModule = dm.get();
        dm->Abrir();
    };
    abrir();
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos());
    const QString anterior = Respaldo::BaseAnterior(vivo.baseDatos);
    const QString vigente =
        QString::fromUtf8("¿Desea hacer una restauración con el respaldo vigente?");
    const QString atencion =
        QString::fromUtf8("ATENCION: Se perderá la base de datos actual. ¿Desea continuar?");
    // The third question names the path where the damaged file will be kept and the stamp of the
    // Vigente backup it would restore.
    const QString pregunta =
        QString::fromUtf8(
            "La base de datos actual no se pudo respaldar (está dañada o no se puede leer). Se "
            "guardará tal cual como %1; ¿Desea recuperar el respaldo de 16/12/2026 19:30 "
            "igualmente?")
            .arg(anterior);
    {
        // The first round declines the third question. The message joins the refusal with the
        // backup failure, and nothing moves.
        RespondedorGuion r;
        r.pregunta(vigente, true)
            .pregunta(atencion, true)
            .pregunta(pregunta, false)
            .espera(QString::fromUtf8("No se recuperó el respaldo: la base de datos actual no se "
                                      "modificó.\nNo se pudo hacer el respaldo. Se conservan "
                                      "los respaldos anteriores. El motor de la base de datos "
                                      "no pudo escribir el respaldo."));
        menu->FormAnte()->VigenteClick();
    }
    EXPECT_EQ(terminado, 0);
    EXPECT_TRUE(dm->TendaroDB.abierta());
    EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
    // No .anterior copy exists and the damaged file is still the live one. Its products remain
    // readable, since only a TRXSTOCK page was zeroed.
    EXPECT_FALSE(QFile::exists(anterior));
    EXPECT_TRUE(laDanada(vivo.baseDatos)) << "No leaves the damaged database live";
    EXPECT_EQ(ProductosEn(vivo), QStringList({"0001", "0002", "0003", "0004"}));
    {
        // The second round accepts. The database is replaced by the Vigente backup (three
        // products), while the generations stay the same byte for byte.
        RespondedorGuion r;
        r.pregunta(vigente, true)
            .pregunta(atencion, true)
            .pregunta(pregunta, true)
            .espera("Proceso terminado...")
            .espera("Debe reiniciar el sistema para continuar");
        menu->FormAnte()->VigenteClick();
    }
    EXPECT_EQ(terminado, 1);
    EXPECT_FALSE(dm->TendaroDB.abierta());
    EXPECT_EQ(ProductosEn(vivo), QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
    // The damaged file now sits unchanged at the .anterior path, with a marker saying it could not
    // be backed up.
    EXPECT_TRUE(laDanada(anterior));
    EXPECT_TRUE(QFile::exists(Respaldo::MarcaSinRespaldo(anterior)));

    // The restored database backs up: the next restore keeps its own copy of the damaged one.
    abrir();
    {
        RespondedorGuion r;
        r.pregunta(QString::fromUtf8("¿Desea hacer una restauración con el ultimo respaldo?"), true)
            .espera("Proceso terminado...")
            .espera("Debe reiniciar el sistema para continuar");
        menu->FormAnte()->UltimaClick();
    }
    EXPECT_EQ(terminado, 2);
    EXPECT_EQ(ProductosEn(vivo), QStringList({"0001", "0002"}));
    EXPECT_TRUE(laDanada(anterior + ".1"));
    EXPECT_FALSE(QFile::exists(Respaldo::MarcaSinRespaldo(anterior)));
    bd::ParametrosConexion reemplazada;
    reemplazada.baseDatos = anterior;
    EXPECT_EQ(ProductosEn(reemplazada), QStringList({"0001", "0002", "0003"}));
}

// Seeds sales numbered desde to hasta, both included; for example, 1 to 20 gives 20 operations.
void operaciones(bd::Transaccion &t, int desde, int hasta) {
    for (int i = desde; i <= hasta; ++i)
        Semilla::Sembrar(t, Semilla::Venta{.numero = i, .tipo = 0});
}

// Another shop's backup, one of an older version (no identity) and one holding fewer
// operations than the live database are each restored only when the operator agrees, told
// both shops; refused, nothing changes.
TEST_F(Seguridad, RespaldoDeOtroNegocioSoloConfirmando) {
    T().asegurarActiva();
    operaciones(T(), 1, 20);
    // Sets the name that the messages later show as «Almacén Uno».
    T().ejecutar("update VARIOS set ITEM = ? where TIPOITEM = 5",
                 {QString::fromUtf8("Almacén Uno")});
    const QString identidad = T().escalar("select IDENTIDAD from IDENTIDADNEGOCIO").toString();
    T().commit();
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    QString error;
    ASSERT_TRUE(Respaldo::Hacer(vivo, "18/12/2026 19:30", &error)) << error.toStdString();
    const QString propio = Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Vigente));
    // The list beside the backup names the shop with a "negocio" line followed by its identity.
    EXPECT_TRUE(Leer(propio + ".cuentas").contains("negocio " + identidad.toUtf8() + "\n"));
    T().asegurarActiva();
    // Five more operations after the backup leave 25 live against the backup's 20, which drives
    // the fewer-operations case.
    operaciones(T(), 21, 25);
    T().commit();

    // Another shop: a database of its own identity, name and three operations.
    bd::ParametrosConexion otra;
    // The other shop starts from the template with a new random identity, its own name and three
    // operations, and is then backed up with CopiarA.
    otra.baseDatos = dir->path() + "/otra.fdb";
    ASSERT_TRUE(QFile::copy(Plantilla(), otra.baseDatos));
    {
        bd::Conexion c;
        c.abrir(otra);
        bd::Transaccion t(c);
        t.iniciar();
        t.ejecutar("update IDENTIDADNEGOCIO set IDENTIDAD = ?",
                   {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = 5",
                   {QString::fromUtf8("Almacén Dos")});
        operaciones(t, 1, 3);
        t.commit();
        c.cerrar();
    }
    const QString carpetaOtra = dir->path() + "/otra";
    ASSERT_TRUE(Respaldo::CopiarA(otra, carpetaOtra, "10/12/2026 20:00", &error))
        << error.toStdString();
    // An older version's backup: its list names no shop.
    const QString carpetaVieja = dir->path() + "/vieja";
    ASSERT_TRUE(QDir().mkpath(carpetaVieja));
    const QString vieja = Respaldo::ArchivoRespaldo(carpetaVieja);
    ASSERT_TRUE(QFile::copy(propio, vieja));
    // Drops the negocio, nombre and fecha lines and any empty line, so the list names no shop. The
    // expected message then shows «sin nombre» and no date.
    QByteArray lista;
    for (const QByteArray &l : Leer(propio + ".cuentas").split('\n'))
        if (!l.startsWith("negocio ") && !l.startsWith("nombre ") && !l.startsWith("fecha ") &&
            !l.isEmpty())
            lista += l + "\n";
    Escribir(vieja + ".cuentas", lista);

    // Every expected reason is followed by this same description of the live database.
    const QString actual =
        QString::fromUtf8("Base de datos actual: «Almacén Uno», del 20/12/2026 09:15, 25 "
                          "operaciones.");
    const struct {
        const char *nombre;
        QString archivo, porque;
    } casos[] = {
        {"otro negocio", Respaldo::ArchivoRespaldo(carpetaOtra),
         QString::fromUtf8("El respaldo es de otro negocio. Respaldo: «Almacén Dos», del "
                           "10/12/2026 20:00, 3 operaciones. ") +
             actual},
        {"menos operaciones", propio,
         QString::fromUtf8("El respaldo tiene menos operaciones que la base de datos actual. "
                           "Respaldo: «Almacén Uno», del 18/12/2026 19:30, 20 operaciones. ") +
             actual},
        {"sin identidad", vieja,
         QString::fromUtf8("El respaldo no dice de qué negocio es (lo hizo una versión anterior "
                           "del programa). Respaldo: «sin nombre», 20 operaciones. ") +
             actual},
    };
    const QMap<QString, QString> antes = EstadoDe(vivo);
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos());
    // The asker records each question and refuses. Recuperar must then throw NoRecuperado of the
    // reason after asking exactly once, with nothing changed.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList preguntas;
        try {
            Respaldo::Recuperar(*dm, c.archivo, "20/12/2026 09:15", [&](const QString &p) {
                preguntas << p;
                return false;
            });
            ADD_FAILURE() << "se recuperó";
        } catch (const bd::Error &e) {
            EXPECT_EQ(e.mensaje(), Respaldo::NoRecuperado(c.porque));
        }
        EXPECT_EQ(preguntas,
                  QStringList{c.porque + QString::fromUtf8(" ¿Desea recuperar el respaldo "
                                                           "igualmente?")});
        EXPECT_TRUE(dm->TendaroDB.abierta());
        EXPECT_EQ(EstadoDe(vivo), antes);
        EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
    }

    // The increment makes the first answer true, and the count proves that only one question was
    // asked. The live database then becomes the other shop's, and the replaced one is kept at the
    // .anterior path.
    int preguntas = 0;
    Respaldo::Recuperar(*dm, Respaldo::ArchivoRespaldo(carpetaOtra), "20/12/2026 09:15",
                        [&](const QString &) { return ++preguntas > 0; });
    EXPECT_EQ(preguntas, 1);
    EXPECT_FALSE(dm->TendaroDB.abierta());
    EXPECT_EQ(EstadoDe(vivo), EstadoDe(otra));
    bd::ParametrosConexion anterior;
    anterior.baseDatos = Respaldo::BaseAnterior(vivo.baseDatos);
    EXPECT_EQ(EstadoDe(anterior), antes);
}

// Fills the disk of `carpeta` to the last byte with one file.
void llenarDisco(const QString &carpeta) {
    QFile f(carpeta + "/relleno");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appends 1 MiB blocks until a write or flush fails. It then writes chunks starting at 4096
    // bytes and halving down to 1, so the last free bytes are taken as well; n reaching 0 ends the
    // loop.
    const QByteArray bloque(1 << 20, 'x');
    while (f.write(bloque) > 0 && f.flush()) {
    }
    for (qint64 n = 4096; n > 0; n /= 2)
        while (f.write(bloque.left(n)) > 0 && f.flush()) {
        }
}

// The part of DiscoQueSeLlena that runs in a process of its own, on the small disk the test
// mounted: the engine of this process keeps its lock files where the program keeps them.
TEST(DiscoQueSeLlenaHijo, TrabajoYRespaldosSobreElDisco) {
    // Only DiscoQueSeLlena sets this variable, so a normal run skips this test.
    const QString disco = qEnvironmentVariable("MORVANTA_PRUEBA_DISCO");
    if (disco.isEmpty())
        GTEST_SKIP() << "corre solo como proceso de DiscoQueSeLlena";
    // The root, the lock folder and the database copied from the template all live on the small
    // disk, so both the work and the backups run into the full disk.
    Rutas::fijarRaiz(disco + "/Morvanta");
    Rutas::fijarCarpetaInstalacion(QStringLiteral(MORVANTA_SOURCE_INSTALL));
    ASSERT_TRUE(Rutas::CrearRaiz());
    bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("MORVANTA_PRUEBA_BASE"), Rutas::BaseDatos()));
    ASSERT_TRUE(
        ArchivoIni(Rutas::ConfigIni()).escribir("ConexionDB", "Camino", Rutas::BaseDatos()));
    TMainDataModule dm;
    dm.Parametros.baseDatos = Rutas::BaseDatos();
    dm.Abrir();
    const bd::ParametrosConexion p = dm.TendaroDB.parametros();
    QString error;
    // A first backup succeeds before the disk fills, giving a set of generations to compare
    // against later.
    ASSERT_TRUE(Respaldo::Hacer(p, "14/12/2026 19:30", &error)) << error.toStdString();
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos());

    // The disk fills after the attachment; the work goes on refusing, and the engine lives.
    llenarDisco(disco);
    // Forty rounds of work, on the existing connection and on a new one. Failures are counted and
    // printed, not asserted; the test needs only that the process survives them and that the
    // backup checks below hold.
    int rechazos = 0;
    for (int i = 0; i < 40; ++i) {
        try {
            bd::Transaccion propia(dm.TendaroDB);
            propia.iniciar();
            propia.consultar("select * from MON$ATTACHMENTS");
            producto(propia, QStringLiteral("%1").arg(i + 101, 4, 10, QChar('0')));
            propia.commit();
        } catch (const bd::Error &) {
            ++rechazos;
        }
        try {
            bd::Conexion otra;
            otra.abrir(p);
            bd::Transaccion t(otra);
            t.iniciar();
            t.consultar("select * from MON$STATEMENTS");
            t.consultar("select * from MON$RECORD_STATS");
            producto(t, QStringLiteral("%1").arg(i + 1, 4, 10, QChar('0')));
            t.ejecutar("update MAESPRDT set DESCRIPCION = DESCRIPCION || 'x'");
            t.commit();
            otra.cerrar();
        } catch (const bd::Error &) {
            ++rechazos;
        }
    }
    std::printf("rechazos con el disco lleno: %d\n", rechazos);
    bool lleno = false;
    // The backup must report the full disk through lleno and a message naming the backups folder,
    // leave no database_nueva, and keep the generations unchanged.
    EXPECT_FALSE(Respaldo::Hacer(p, "15/12/2026 19:30", &error, &lleno));
    EXPECT_TRUE(lleno);
    EXPECT_TRUE(error.startsWith("No queda espacio libre en el disco de " + Rutas::Respaldos()))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Rutas::En(Rutas::Respaldos(), "database_nueva")));
    EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);

    // The disk fills while the backup is written: refused as a full disk, nothing left.
    ASSERT_TRUE(QFile::remove(disco + "/relleno"));
    // With space freed again, the damage hook fills the disk while the backup is being written.
    Respaldo::fijarDano([&](const QString &) { llenarDisco(disco); });
    lleno = false;
    EXPECT_FALSE(Respaldo::Hacer(p, "16/12/2026 19:30", &error, &lleno));
    Respaldo::fijarDano({});
    EXPECT_TRUE(lleno) << error.toStdString();
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("No queda espacio libre en el disco de ")))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Rutas::En(Rutas::Respaldos(), "database_nueva")));
    EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
    QFile::remove(disco + "/relleno");
    dm.TendaroDB.cerrar();
}

// A full disk stops the work and the backups with the disk message, never the program: the
// data root is a small file system of its own that fills after the attachment and during a
// backup (made by the test; it needs the right to mount one).
TEST_F(Seguridad, DiscoQueSeLlenaNoMataAlPrograma) {
    QTemporaryDir punto;
    const QByteArray destino = QFile::encodeName(punto.path());
    // Mounts a 160 MiB tmpfs reachable only by its owner; without the right to mount, the test
    // skips.
    if (::mount("morvanta-prueba", destino.constData(), "tmpfs", 0, "size=160m,mode=0700") != 0)
        GTEST_SKIP() << "no se puede montar un disco pequeño aquí (" << std::strerror(errno)
                     << "): la prueba del disco lleno necesita montar un tmpfs";
    // Unmounts with MNT_DETACH on every way out of the test. Being declared after the
    // QTemporaryDir, it is destroyed first, so the unmount happens before the folder is removed.
    struct Desmontar {
        QByteArray d;
        ~Desmontar() { ::umount2(d.constData(), MNT_DETACH); }
    } desmontar{destino};
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_PRUEBA_DISCO", punto.path());
    env.insert("MORVANTA_PRUEBA_BASE", Plantilla());
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same test program again, filtered to the child test, with the disk path and the
    // template path in its environment.
    hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DiscoQueSeLlenaHijo.*"});
    // Waits up to 240000 ms, which is four minutes.
    ASSERT_TRUE(hijo.waitForFinished(240000));
    const QString salida = QString::fromUtf8(hijo.readAll());
    EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << salida.toStdString();
    EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    // A skipped child also exits with code 0, so the output must show one passed test.
    EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.toStdString();
}

TEST(SeguridadServidor, RecuperarConOtraCajaConectadaSeRechaza) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    QTemporaryDir d;
    Rutas::fijarRaiz(d.path());
    Rutas::fijarCarpetaInstalacion(QStringLiteral(MORVANTA_SOURCE_INSTALL));
    ASSERT_TRUE(Rutas::CrearRaiz());
    bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("recuperar");
    TMainDataModule dm;
    dm.Parametros = p;
    dm.Abrir();
    // Takes the Vigente backup that the refused restore will try to use.
    ASSERT_TRUE(Respaldo::Hacer(p, "14/12/2026 19:30"));
    {
        bd::Transaccion t(dm.TendaroDB);
        t.iniciar();
        producto(t, "0005");
        t.commit();
    }
    bd::Conexion otra;
    otra.abrir(p);
    // A second connection to the same server database counts as another caja connected.
    EXPECT_TRUE(Respaldo::OtrasCajasConectadas(dm));
    const QString archivo = Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Vigente));
    try {
        Respaldo::Recuperar(dm, archivo, "15/12/2026 10:00");
        ADD_FAILURE() << "se recuperó con otra caja conectada";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.mensaje().contains("otras cajas conectadas")) << e.mensaje().toStdString();
    }
    EXPECT_TRUE(dm.TendaroDB.abierta());
    // The refusal leaves the database open and the Vigente stamp as it was.
    EXPECT_EQ(Respaldo::LeerSello(G::Vigente).value_or(""), "14/12/2026 19:30");
    otra.cerrar();
    EXPECT_FALSE(Respaldo::OtrasCajasConectadas(dm));
    // Product 0005, added after the backup, is still there, so no restore ran.
    EXPECT_EQ(ProductosEn(p), QStringList{"0005"});
}

// The client gbak of a server reads no answer: a backup cut short fails at once, with the
// rows it wrote read from its own report.
TEST(SeguridadServidor, RespaldoCortadoNoEsperaRespuesta) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    QTemporaryDir d;
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("cortado");
    {
        bd::Conexion c;
        c.abrir(p);
        bd::Transaccion t(c);
        t.iniciar();
        producto(t, "0007");
        t.commit();
        c.cerrar();
    }
    const QString fbk = d.path() + "/servidor.fbk";
    // A real server backup that records one MAESPRDT row, before CortarALaMitad alters the file.
    const bd::Cuentas filas = bd::Respaldar(p, fbk);
    EXPECT_EQ(filas.at("MAESPRDT"), 1);
    CortarALaMitad(fbk);
    // The restore target lies in the folder named by MORVANTA_TEST_FB_DATA, and restoring the
    // altered file there must throw.
    const bd::ParametrosConexion destino = ServidorPrueba::parametros(
        qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/cortado-restaurada.fdb");
    EXPECT_THROW(bd::Restaurar(fbk, destino, false), bd::Error);
}

} // namespace
