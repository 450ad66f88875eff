#include "core/Iniciolb.h"
#include "core/MenuSeguridad.h"
#include "core/Respaldo.h"
#include "core/Rutas.h"
#include "platform/Reloj.h"
#include "tests/core/Generaciones.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using G = Respaldo::Generacion;

void producto(bd::Transaccion &t, const QString &codigo) {
    t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION) values (?, ?, ?)",
               {codigo, codigo, "Prod " + codigo});
}

QStringList productosDe(G g, const QString &temporal) {
    return ProductosDelRespaldo(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(g)), temporal);
}

class Seguridad : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        MenuSeguridad::TerminarPrograma = [this] { ++terminado; };
        menu = std::make_unique<TMenuSeguridad>();
        Reloj::fijar(QDateTime(QDate(2026, 12, 20), QTime(9, 15)));
    }
    void TearDown() override {
        menu.reset();
        MenuSeguridad::TerminarPrograma = {};
        MenuSeguridad::Volumenes = {};
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // Three generations: day 14 holds 0001, day 15 adds 0002, day 16 adds 0003.
    void tresGeneraciones() {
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
        menu->maestrosClick();
    }
    auto contenido = [](const QString &f) {
        QFile a(f);
        return a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray();
    };
    for (const QString &n : nombres)
        EXPECT_EQ(contenido(Rutas::En(Rutas::CarpetaParadox(), n)), "viejo") << n.toStdString();
    EXPECT_EQ(QDir(Rutas::CarpetaParadox()).entryList(QDir::Files).size(), 35);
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

TEST_F(Seguridad, CopiaAlPendriveEsUnRespaldoVerificadoConSello) {
    QTemporaryDir volumen;
    MenuSeguridad::Volumenes = [&] { return QStringList{volumen.path()}; };
    menu->FormPendrive()->CargarUnidades();
    T().asegurarActiva();
    producto(T(), "0001");
    T().commit();
    const QString destino = volumen.path() + "/Database";
    RespondedorGuion r;
    r.pregunta("Se copiara la carpeta [" + Rutas::CarpetaBaseFb() + "] a [" + destino +
                   QString::fromUtf8("] ¿Desea continuar?"),
               true)
        .espera("Proceso terminado...");
    menu->FormPendrive()->CopiarAClick();
    QFile sello(Respaldo::ArchivoSello(destino));
    ASSERT_TRUE(sello.open(QIODevice::ReadOnly));
    EXPECT_EQ(sello.readLine().trimmed(), "20/12/2026 09:15");
    EXPECT_EQ(ProductosDelRespaldo(Respaldo::ArchivoRespaldo(destino), dir->path() + "/p.fdb"),
              QStringList{"0001"});
}

// Each damaged backup, through each way in to a restore, is refused before anything changes;
// the good one then comes back identical and the replaced database is kept.
TEST_F(Seguridad, RespaldoDanadoNoSeRecuperaYElBuenoVuelveIdentico) {
    tresGeneraciones();
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    const QMap<QString, QString> respaldado = EstadoDe(vivo);
    T().asegurarActiva();
    producto(T(), "0004");
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO) values ('0004', 7.5)");
    T().ejecutar("insert into TRXCAJA (FECHA, CODOPERACION, TOTAL) values (?, 10, 2500)",
                 {QDateTime(QDate(2026, 12, 20), QTime(9, 0))});
    T().commit();
    const QMap<QString, QString> antes = EstadoDe(vivo);
    ASSERT_NE(antes, respaldado);

    QTemporaryDir volumen;
    MenuSeguridad::Volumenes = [&] { return QStringList{volumen.path()}; };
    menu->FormPendrive()->CargarUnidades();
    const QString pendrive = volumen.path() + "/Database";
    ASSERT_TRUE(QDir().mkpath(pendrive));
    for (const QString &n : QDir(Respaldo::Carpeta(G::Vigente)).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(Respaldo::Carpeta(G::Vigente) + "/" + n, pendrive + "/" + n));
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos()),
                                    enPendrive = ArchivosDe(pendrive);
    const QStringList enDatabasefb = QDir(Rutas::CarpetaBaseFb()).entryList(QDir::Files);

    const QString vigente =
        QString::fromUtf8("¿Desea hacer una restauración con el respaldo vigente?");
    const QString atencion =
        QString::fromUtf8("ATENCION: Se perderá la base de datos actual. ¿Desea continuar?");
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
            const QString fbk = Respaldo::ArchivoRespaldo(v.carpeta);
            const QByteArray bueno = Leer(fbk), lista = Leer(fbk + ".cuentas");
            d.aplicar(fbk);
            {
                RespondedorGuion r;
                for (const QString &p : v.preguntas)
                    r.pregunta(p, true);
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
            EXPECT_EQ(QDir(Rutas::CarpetaBaseFb()).entryList(QDir::Files), enDatabasefb);
        }

    RespondedorGuion r;
    r.pregunta(vigente, true)
        .pregunta(atencion, true)
        .espera("Proceso terminado...")
        .espera("Debe reiniciar el sistema para continuar");
    menu->FormAnte()->VigenteClick();
    EXPECT_EQ(terminado, 1);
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
    const bd::Cuentas filas = bd::Respaldar(dm->TendaroDB.parametros(), bueno);
    EXPECT_EQ(filas.at("MAESPRDT"), 1);
    ASSERT_TRUE(Respaldo::EscribirContenido(bueno, filas));
    EXPECT_NO_THROW(Respaldo::Verificar(bueno));
    const QString otra = RespaldoDeOtraBase(dir->path());
    EXPECT_THROW(Respaldo::Verificar(otra), bd::Error);
    for (const Dano &d : Danos(otra)) {
        const std::string nombre = d.nombre;
        if (nombre == "bytes cambiados al medio" || nombre == "respaldo de otra base")
            continue;
        SCOPED_TRACE(nombre);
        QFile::remove(fbk);
        ASSERT_TRUE(QFile::copy(bueno, fbk));
        d.aplicar(fbk);
        bd::ParametrosConexion p;
        p.baseDatos = dir->path() + "/restaurada.fdb";
        QFile::remove(p.baseDatos);
        try {
            bd::Restaurar(fbk, p, false, true);
            ADD_FAILURE() << "se restauró";
        } catch (const bd::Error &e) {
            EXPECT_NE(e.gdscode(), 0) << e.mensaje().toStdString();
        }
        ASSERT_TRUE(Respaldo::EscribirContenido(fbk, filas));
        EXPECT_THROW(Respaldo::Verificar(fbk), bd::Error);
        QFile::remove(p.baseDatos);
    }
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
    ASSERT_TRUE(Respaldo::Hacer(p, "14/12/2026 19:30"));
    {
        bd::Transaccion t(dm.TendaroDB);
        t.iniciar();
        producto(t, "0005");
        t.commit();
    }
    bd::Conexion otra;
    otra.abrir(p);
    EXPECT_TRUE(Respaldo::OtrasCajasConectadas(dm));
    const QString archivo = Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Vigente));
    try {
        Respaldo::Recuperar(dm, archivo, "15/12/2026 10:00");
        ADD_FAILURE() << "se recuperó con otra caja conectada";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.mensaje().contains("otras cajas conectadas")) << e.mensaje().toStdString();
    }
    EXPECT_TRUE(dm.TendaroDB.abierta());
    EXPECT_EQ(Respaldo::LeerSello(G::Vigente).value_or(""), "14/12/2026 19:30");
    otra.cerrar();
    EXPECT_FALSE(Respaldo::OtrasCajasConectadas(dm));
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
    const bd::Cuentas filas = bd::Respaldar(p, fbk);
    EXPECT_EQ(filas.at("MAESPRDT"), 1);
    CortarALaMitad(fbk);
    const bd::ParametrosConexion destino = ServidorPrueba::parametros(
        qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/cortado-restaurada.fdb");
    EXPECT_THROW(bd::Restaurar(fbk, destino, false), bd::Error);
}

} // namespace
