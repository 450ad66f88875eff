/*
 * Drives the program's exit through TInicio::FormClose and checks what it leaves on disk: the
 * stamped backup generations under the backups folder, the sales export file, and the removal of
 * the Log2 to Log4 files in the utilities folder. The Salir fixture shares global state with the
 * code under test: the frozen clock, the injected backup failure or damage, and the export
 * settings. TearDown resets each of these so no test leaks into the next. RespondedorGuion scripts
 * stand in for the operator at the backup question. Exportacion checks the export text on its own,
 * and RespaldoServidor checks the arguments of the processes a server backup starts.
 */
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/Respaldo.h"
#include "core/Rutas.h"
#include "core/Salida.h"
#include "platform/Reloj.h"
#include "platform/Servicios.h"
#include "tests/core/Generaciones.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Every scripted exit in this file answers this question, so the text must match the prompt the
// exit shows, character for character.
const QString PreguntaRespaldo = QStringLiteral("¿Desea hacer un respaldo de las tablas?");

// Builds a moment in December of a fixed year, at an evening time by default. For example, dia(15,
// 8, 5) yields a stamp with hour 08 and minute 05, which shows that the stamp pads both to two
// digits.
QDateTime dia(int d, int h = 19, int m = 30) {
    return QDateTime(QDate(2026, 12, d), QTime(h, m));
}

// Seeds one active product with fixed prices. The barcode is "78" plus the code, so product 0001
// exports with barcode 780001, and the export's last two columns come straight from costoNeto and
// precioNeto here.
void producto(bd::Transaccion &t, const QString &codigo, const QString &descripcion) {
    Semilla::Sembrar(t, Semilla::Producto{.codigo = codigo,
                                          .barra = "78" + codigo,
                                          .descripcion = descripcion,
                                          .medida = "Unidad",
                                          .impuesto = 0,
                                          .costo = 600,
                                          .margen = 0,
                                          .precioVenta = 1000,
                                          .costoNeto = 504.2,
                                          .precioNeto = 840.5,
                                          .estado = "ACTIVO",
                                          .familia = "ABARROTES"});
}

// Each test starts with a new TInicio, export switched off with no folder, and four empty image
// files in the utilities folder, so that their removal can be checked.
class Salir : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Ajustes::Actual().tienda.ExportaArchivos = false;
        Ajustes::Actual().equipo.DirExportacion.clear();
        // ASSERT stops the test if any image file cannot be created, because the later checks on
        // their presence would then mean nothing.
        for (const char *n : {"Log1.bmp", "Log2.bmp", "Log3.bmp", "Log4.bmp"}) {
            QFile f(Rutas::En(Rutas::Utilitarios(), n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override {
        // Clears every global hook the tests set (failing step, damage function, frozen clock,
        // export settings) before the base teardown, so no state carries into the next test.
        Respaldo::fijarFalla(Respaldo::Paso::Ninguno);
        Respaldo::fijarDano({});
        Reloj::fijar({});
        Ajustes::Actual().tienda.ExportaArchivos = false;
        Ajustes::Actual().equipo.DirExportacion.clear();
        // The window is destroyed before the base teardown runs.
        inicio.reset();
        BaseFresca::TearDown();
    }
    // One accepted exit on `momento` after adding product `codigo`.
    void salirAceptando(const QDateTime &momento, const QString &codigo) {
        // The product is committed before the clock is frozen and the exit runs, so each accepted
        // exit's backup holds exactly one more product than the one before.
        T().asegurarActiva();
        producto(T(), codigo, "Dia " + codigo);
        T().commit();
        Reloj::fijar(momento);
        // The responder lives until this call returns and answers yes to the backup question.
        RespondedorGuion r;
        r.pregunta(PreguntaRespaldo, true);
        EXPECT_TRUE(inicio->FormClose());
    }
    // A missing stamp reads as "(sin sello)", so a failed comparison prints that text rather than
    // an empty value.
    QString sello(Respaldo::Generacion g) { return Respaldo::LeerSello(g).value_or("(sin sello)"); }
    // Scratch target where ProductosDelRespaldo restores a backup in order to read its product
    // codes; every check reuses the same path.
    QString restaurado() { return dir->path() + "/restaurada.fdb"; }
    std::unique_ptr<TInicio> inicio;
};

// Declining the backup still runs the rest of the exit. Even with export enabled and an existing
// folder, no stamp, no backup entry and no export file appear, yet Log2 to Log4 are deleted while
// Log1 stays.
TEST_F(Salir, DeclinarNoRespaldaNiExportaPeroQuitaImagenes) {
    QDir().mkpath(dir->path() + "/export");
    Ajustes::Actual().tienda.ExportaArchivos = true;
    Ajustes::Actual().equipo.DirExportacion = dir->path() + "/export";
    RespondedorGuion r;
    r.pregunta(PreguntaRespaldo, false);
    EXPECT_TRUE(inicio->FormClose());
    EXPECT_FALSE(QFile::exists(Respaldo::ArchivoSello(Rutas::CarpetaBaseFb())));
    EXPECT_TRUE(
        QDir(Rutas::Respaldos()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(QDir(Ajustes::Actual().equipo.DirExportacion).isEmpty());
    EXPECT_TRUE(QFile::exists(Rutas::En(Rutas::Utilitarios(), "Log1.bmp")));
    for (const char *n : {"Log2.bmp", "Log3.bmp", "Log4.bmp"})
        EXPECT_FALSE(QFile::exists(Rutas::En(Rutas::Utilitarios(), n))) << n;
}

// The embedded backup runs while this process holds the database open.
TEST_F(Salir, TresDiasDejanTresGeneracionesQueRestauranSuDia) {
    ASSERT_TRUE(dm->TendaroDB.abierta());
    // Three exits on three days, one product each. The second exit at 08:05 checks that the stamp
    // keeps its leading zeros.
    salirAceptando(dia(14), "0001");
    salirAceptando(dia(15, 8, 5), "0002");
    salirAceptando(dia(16), "0003");
    // Generations run newest first: Vigente holds the third exit's stamp, Ultima the second's and
    // Penultima the first's.
    EXPECT_EQ(sello(Respaldo::Generacion::Vigente), "16/12/2026 19:30");
    EXPECT_EQ(sello(Respaldo::Generacion::Ultima), "15/12/2026 08:05");
    EXPECT_EQ(sello(Respaldo::Generacion::Penultima), "14/12/2026 19:30");
    using G = Respaldo::Generacion;
    const QStringList uno{"0001"}, dos{"0001", "0002"}, tres{"0001", "0002", "0003"};
    // Each generation restores to exactly the products that existed at its own exit: three, two
    // and one codes.
    EXPECT_EQ(ProductosDelRespaldo(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Vigente)),
                                   restaurado()),
              tres);
    EXPECT_EQ(
        ProductosDelRespaldo(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Ultima)), restaurado()),
        dos);
    EXPECT_EQ(ProductosDelRespaldo(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(G::Penultima)),
                                   restaurado()),
              uno);
    // The fourth drops the oldest.
    salirAceptando(dia(17), "0004");
    // After the fourth exit, the second exit's backup has moved down to Penultima, so the first
    // exit's backup is gone.
    EXPECT_EQ(sello(G::Penultima), "15/12/2026 08:05");
    // No database_nueva entry is left under the backups folder once the rotation completes, and
    // the stamp file beside the database is still there.
    EXPECT_FALSE(QFileInfo::exists(Rutas::En(Rutas::Respaldos(), "database_nueva")));
    EXPECT_EQ(QFile(Respaldo::ArchivoSello(Rutas::CarpetaBaseFb())).exists(), true);
}

// For each injected failing step, the exit still succeeds and shows the message, while all three
// stamps and the oldest backup file stay as they were.
TEST_F(Salir, UnaFallaConservaLasTresGeneraciones) {
    salirAceptando(dia(14), "0001");
    salirAceptando(dia(15), "0002");
    salirAceptando(dia(16), "0003");
    for (Respaldo::Paso paso : {Respaldo::Paso::Respaldo, Respaldo::Paso::Verificacion}) {
        // Prints the step's number when an expectation fails in that round.
        SCOPED_TRACE(int(paso));
        Respaldo::fijarFalla(paso);
        Reloj::fijar(dia(17));
        RespondedorGuion r;
        r.pregunta(PreguntaRespaldo, true)
            .espera(QString::fromUtf8(
                "No se pudo hacer el respaldo. Se conservan los respaldos anteriores."));
        EXPECT_TRUE(inicio->FormClose()); // the exit goes on
        EXPECT_EQ(sello(Respaldo::Generacion::Vigente), "16/12/2026 19:30");
        EXPECT_EQ(sello(Respaldo::Generacion::Ultima), "15/12/2026 19:30");
        EXPECT_EQ(sello(Respaldo::Generacion::Penultima), "14/12/2026 19:30");
        EXPECT_TRUE(QFile::exists(
            Respaldo::ArchivoRespaldo(Respaldo::Carpeta(Respaldo::Generacion::Penultima))));
        EXPECT_FALSE(QFileInfo::exists(Rutas::En(Rutas::Respaldos(), "database_nueva")));
    }
}

// Each damaged new backup is refused: the three generations and the live database stay as
// they were. The good one then rotates in, restores identical, and is for the shop's user
// alone.
TEST_F(Salir, RespaldoDanadoNoRotaLasGeneraciones) {
    // Three good exits build the generations. The extra stock and cash rows make the state
    // comparison cover more than the product table.
    salirAceptando(dia(14), "0001");
    salirAceptando(dia(15), "0002");
    salirAceptando(dia(16), "0003");
    T().asegurarActiva();
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO) values ('0001', 12.5)");
    T().ejecutar("insert into TRXCAJA (FECHA, CODOPERACION, TOTAL) values (?, 10, 2500)",
                 {dia(16)});
    T().commit();
    // Snapshots of the live database's state and of every byte under the backups folder, compared
    // after each refused attempt.
    const bd::ParametrosConexion vivo = dm->TendaroDB.parametros();
    const QMap<QString, QString> antes = EstadoDe(vivo);
    const QMap<QString, QByteArray> generaciones = ArchivosDe(Rutas::Respaldos());
    // Danos derives each kind of damage from another database's backup. Each one is injected into
    // the new backup through fijarDano before the exit runs.
    for (const Dano &d : Danos(RespaldoDeOtraBase(dir->path()))) {
        SCOPED_TRACE(d.nombre);
        Respaldo::fijarDano(d.aplicar);
        Reloj::fijar(dia(17));
        RespondedorGuion r;
        r.pregunta(PreguntaRespaldo, true)
            .espera("No se pudo hacer el respaldo. Se conservan los respaldos anteriores.");
        EXPECT_TRUE(inicio->FormClose());
        EXPECT_EQ(EstadoDe(vivo), antes);
        EXPECT_EQ(ArchivosDe(Rutas::Respaldos()), generaciones);
    }
    // With the damage hook cleared, the next exit succeeds and rotates the generations normally.
    Respaldo::fijarDano({});
    salirAceptando(dia(17), "0004");
    EXPECT_EQ(sello(Respaldo::Generacion::Vigente), "17/12/2026 19:30");
    EXPECT_EQ(sello(Respaldo::Generacion::Ultima), "16/12/2026 19:30");
    EXPECT_EQ(sello(Respaldo::Generacion::Penultima), "15/12/2026 19:30");
    // Restores the new Vigente into a scratch file. It must equal the live database, which differs
    // from the earlier snapshot because product 0004 was added.
    bd::ParametrosConexion restaurada;
    restaurada.baseDatos = restaurado();
    bd::Restaurar(Respaldo::ArchivoRespaldo(Respaldo::Carpeta(Respaldo::Generacion::Vigente)),
                  restaurada, false);
    EXPECT_EQ(EstadoDe(restaurada), EstadoDe(vivo));
    EXPECT_NE(EstadoDe(restaurada), antes);
    // Files 0600, folders 0700, the backups' own folder included.
    const auto soloDueno = [](const QFileInfo &f) {
        const QFileDevice::Permissions rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser;
        return f.permissions() ==
               (f.isDir() ? rw | QFileDevice::ExeOwner | QFileDevice::ExeUser : rw);
    };
    QStringList vistos, abiertos;
    QDirIterator it(Rutas::Respaldos(), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The loop checks the backups folder itself first, then each entry the iterator yields, and
    // hasNext ends it after the last entry.
    for (QFileInfo f(Rutas::Respaldos());; f = QFileInfo(it.next())) {
        vistos << f.fileName();
        if (!soloDueno(f))
            abiertos << f.filePath();
        if (!it.hasNext())
            break;
    }
    EXPECT_EQ(abiertos, QStringList());
    // Names files and a folder that the rotation must have produced, so an empty or partial walk
    // cannot pass the permission check above.
    EXPECT_TRUE(vistos.contains("tendaro.fbk") && vistos.contains("tendaro.fbk.cuentas") &&
                vistos.contains("FechaDatabase.txt") && vistos.contains("database_penultima"))
        << vistos.join(' ').toStdString();
}

// With a folder sitting at the stamp file's path, the window must stay visible, Cerrada must not
// be emitted, and no Vigente folder may appear.
TEST_F(Salir, ErrorAlEscribirElSelloDejaAbiertoElInicio) {
    // A folder where the stamp goes: the write fails.
    ASSERT_TRUE(QDir().mkpath(Respaldo::ArchivoSello(Rutas::CarpetaBaseFb())));
    inicio->show();
    // Counts emissions of Cerrada; zero means the close was stopped.
    QSignalSpy cerrada(inicio.get(), &TInicio::Cerrada);
    RespondedorGuion r;
    r.pregunta(PreguntaRespaldo, true)
        .espera("No se pudo escribir el archivo " + Respaldo::ArchivoSello(Rutas::CarpetaBaseFb()) +
                ".");
    inicio->close();
    EXPECT_TRUE(inicio->isVisible());
    EXPECT_EQ(cerrada.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Respaldo::Carpeta(Respaldo::Generacion::Vigente)));
}

// A folder already sitting at the export file's name makes the export write fail. The exit then
// stops with the window visible, and Log2 is not removed.
TEST_F(Salir, ErrorAlEscribirLaExportacionDejaAbiertoElInicio) {
    const QString carpeta = dir->path() + "/export";
    Ajustes::Actual().tienda.ExportaArchivos = true;
    Ajustes::Actual().equipo.DirExportacion = carpeta;
    Reloj::fijar(dia(14));
    // NombreExportacion is computed from the same frozen moment the exit uses, so the blocking
    // folder has exactly the name the export will try to write.
    ASSERT_TRUE(QDir().mkpath(carpeta + "/" + Salida::NombreExportacion(dia(14))));
    inicio->show();
    RespondedorGuion r;
    r.pregunta(PreguntaRespaldo, true)
        .espera("No se pudo escribir el archivo " + carpeta +
                "/ReporteSaldoVenta_20261214_1930.txt.");
    inicio->close();
    EXPECT_TRUE(inicio->isVisible());
    EXPECT_TRUE(QFile::exists(Rutas::En(Rutas::Utilitarios(), "Log2.bmp")));
}

// Three cases: export off; export on with a missing folder; export on with an existing folder.
// Only the last writes a file, and the missing folder is never created.
TEST_F(Salir, ExportacionSoloConExportaArchivosYCarpeta) {
    const QString carpeta = dir->path() + "/export";
    QDir().mkpath(carpeta);
    Ajustes::Actual().equipo.DirExportacion = carpeta;
    struct Caso {
        bool exporta;
        QString carpeta;
        int archivos;
    } casos[] = {{false, carpeta, 0}, {true, dir->path() + "/no-existe", 0}, {true, carpeta, 1}};
    for (const Caso &c : casos) {
        Ajustes::Actual().tienda.ExportaArchivos = c.exporta;
        Ajustes::Actual().equipo.DirExportacion = c.carpeta;
        // The clock is the same in every round, so the single file written has a fixed name built
        // from that moment's date and minute.
        Reloj::fijar(dia(14));
        RespondedorGuion r;
        r.pregunta(PreguntaRespaldo, true);
        EXPECT_TRUE(inicio->FormClose());
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files).size(), c.archivos)
            << c.carpeta.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir->path() + "/no-existe"));
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files),
              QStringList{"ReporteSaldoVenta_20261214_1930.txt"});
}

// Plain fresh database with no exit window; the export text is checked on its own.
class Exportacion : public BaseFresca {};

// Op 2, at one minute before midnight, still counts as a sale of that day. Op 4's type and op 5's
// earlier day keep both of them out of the totals.
TEST_F(Exportacion, VentasMenosDevolucionesDeHoy) {
    T().asegurarActiva();
    // A tab inside the description would break the tab-separated columns; the expected line shows
    // it written as a space.
    producto(T(), "0001", "Arroz\t1 kg");
    producto(T(), "0002", "Sin stock");
    // Only 0001 gets a stock row. 0002 has none and is exported with a balance of 0 and no sales.
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO) values ('0001', 12.5)");
    struct Op {
        int nro, tipo;
        QDateTime fecha;
        double cantidad, precio, descuento;
    } ops[] = {
        {1, 0, dia(14, 9, 0), 2, 1000, 0},     // sale
        {2, 1, dia(14, 23, 59), 1, 1000, 100}, // credit sale
        {3, 3, dia(14, 12, 0), 1, 1000, 0},    // return
        {4, 2, dia(14, 12, 0), 5, 1000, 0},    // neither sale nor return
        {5, 0, dia(13, 12, 0), 7, 1000, 0},    // yesterday
    };
    for (const Op &o : ops) {
        Semilla::Sembrar(T(), Semilla::Venta{.numero = o.nro,
                                             .tipo = o.tipo,
                                             .fecha = o.fecha,
                                             .lineas = {{.codigo = "0001",
                                                         .cantidad = o.cantidad,
                                                         .precioVenta = o.precio,
                                                         .descuento = o.descuento}}});
    }
    // The clock is passed in as a function, so the date and time columns come from this fixed
    // moment.
    const QByteArray texto = Salida::TextoSaldoVenta(T(), [] { return dia(14, 19, 30); });
    T().commit();
    // Each line ends in a carriage return before its newline, and the text ends with a newline.
    // Splitting on the newline therefore gives four parts: the header, two products and an empty
    // tail.
    const QList<QByteArray> lineas = texto.split('\n');
    ASSERT_EQ(lineas.size(), 4);
    // The header keeps a tab after its last column; the data lines do not.
    EXPECT_EQ(lineas[0], "Fecha\tHora\tCodigo Producto\tCodigo Barra\tDescripcion\t"
                         "Saldo En Unidades\tVenta en Unidades\tVenta Bruta\tCosto Neto\t"
                         "Precio Neto\t\r");
    // 3 sold, 1 returned; gross 2000 + 900 - 1000.
    EXPECT_EQ(lineas[1],
              "14/12/2026\t19:30\t0001\t780001\tArroz 1 kg\t12.5\t2\t1900\t504.2\t840.5\r");
    EXPECT_EQ(lineas[2], "14/12/2026\t19:30\t0002\t780002\tSin stock\t0\t0\t0\t504.2\t840.5\r");
    EXPECT_EQ(lineas[3], "");
}

// A server database is backed up by the client gbak; its password never is an argument.
TEST(RespaldoServidor, SinClaveEnLosArgumentos) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    QTemporaryDir d;
    Rutas::fijarRaiz(d.path());
    Rutas::fijarCarpetaInstalacion(QStringLiteral(MORVANTA_SOURCE_INSTALL));
    ASSERT_TRUE(Rutas::CrearRaiz());
    bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("respaldo");
    {
        bd::Conexion c;
        c.abrir(p);
        bd::Transaccion t(c);
        t.iniciar();
        producto(t, "0009", "En el servidor");
        t.commit();
    }
    QList<QStringList> llamadas;
    // Records the program and arguments of every process the backup starts, so that each one can
    // be searched for the password.
    bd::fijarObservadorProcesos([&](const QString &prog, const QStringList &args) {
        llamadas << (QStringList(prog) + args);
    });
    QString error;
    const bool hecho = Respaldo::Hacer(p, "14/12/2026 19:30", &error);
    // The observer is removed before any assertion, so a failing ASSERT cannot leave it installed.
    bd::fijarObservadorProcesos({});
    ASSERT_TRUE(hecho) << error.toStdString();
    // At least one process must have run, or the password check below would pass with nothing to
    // check.
    ASSERT_FALSE(llamadas.isEmpty());
    for (const QStringList &l : llamadas)
        for (const QString &a : l)
            EXPECT_FALSE(a.contains(p.clave)) << a.toStdString();
    // The server backup must still restore with the product seeded on the server.
    EXPECT_EQ(ProductosDelRespaldo(
                  Respaldo::ArchivoRespaldo(Respaldo::Carpeta(Respaldo::Generacion::Vigente)),
                  d.path() + "/r.fdb"),
              QStringList{"0009"});
}

} // namespace
