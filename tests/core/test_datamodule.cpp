/*
 * Tests TMainDataModule against one database shared by two tills, either two embedded attachments
 * or two on the private test server. Leer runs on a read transaction that stays open between
 * reads, and Guardar writes and commits. The lock wait comes from the [Instalacion] EsperaBloqueo
 * setting, read by Abrir. MensajeErrorBase turns engine errors (a busy row, text too long for its
 * column, a full disk) into Spanish sentences, and a swappable disco::Sonda supplies the free
 * space used in the full-disk sentence.
 */
#include "core/APICaja.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Disco.h"
#include "platform/Ini.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <cerrno>
#include <ibase.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The count goes through Leer, so it sees what the read transaction sees, not what the default
// transaction sees.
int productos(TMainDataModule &dm, const QString &codigo) {
    return dm.Leer([&](bd::Transaccion &t) {
        return t.escalar("select count(*) from MAESPRDT where CODIDBASICO = ?", {codigo}).toInt();
    });
}

void agregar(bd::Transaccion &t, const QString &codigo) {
    Semilla::Sembrar(t, Semilla::Producto{.codigo = codigo, .descripcion = "X", .precioVenta = 1});
}

// otra is a second data module acting as the other till on the same database.
class DataModuleTest : public BaseFresca {
protected:
    // A second till on the same database: embedded (two attachments of this process), or on
    // the private server when there is one.
    void dosCajas(bool servidor) {
        // In server mode both modules are pointed at a new server database. In embedded mode dm
        // keeps the fixture's parameters and otra takes the same file.
        if (servidor) {
            auto p = ServidorPrueba::crearBase("datamodule");
            dm->Parametros = p;
            otra.Parametros = p;
        } else {
            otra.Parametros.baseDatos = Rutas::BaseDatos();
        }
        // Both modules are opened only after their parameters are set, because Abrir attaches with
        // them.
        dm->Abrir();
        otra.Abrir();
    }
    void TearDown() override {
        // The second attachment is closed before the fixture's own teardown runs.
        otra.TendaroDB.cerrar();
        BaseFresca::TearDown();
    }
    TMainDataModule otra;
};

} // namespace

TEST_F(DataModuleTest, LecturaVeLoQueOtraCajaConfirma) {
    for (bool servidor : {false, true}) {
        if (servidor && !ServidorPrueba::disponible())
            continue;
        dosCajas(servidor);
        EXPECT_EQ(productos(*dm, "Z001"), 0);
        // The read transaction stays open between reads and still sees each new commit.
        ASSERT_TRUE(dm->LecturaTrans.activa());
        otra.DefaultTrans.asegurarActiva();
        agregar(otra.DefaultTrans, "Z001");
        EXPECT_EQ(productos(*dm, "Z001"), 0) << "sin confirmar";
        otra.DefaultTrans.commit();
        EXPECT_EQ(productos(*dm, "Z001"), 1) << "confirmado";
        EXPECT_TRUE(dm->LecturaTrans.activa());
        // otra's Guardar commits the delete, and dm's next read sees the row gone.
        otra.Guardar([](bd::Transaccion &t) { t.ejecutar("delete from MAESPRDT"); });
        EXPECT_EQ(productos(*dm, "Z001"), 0) << "borrado";
        // Reads write nothing: the read transaction refuses a write.
        EXPECT_THROW(dm->Leer([](bd::Transaccion &t) { agregar(t, "Z002"); }), bd::Error);
        EXPECT_FALSE(dm->LecturaTrans.activa());
        EXPECT_EQ(productos(*dm, "Z002"), 0);
        // otra is closed at the end of each round so the next round's dosCajas can reopen it with
        // new parameters.
        otra.TendaroDB.cerrar();
    }
}

TEST_F(DataModuleTest, EsperaPorUnaFilaTomadaTieneTope) {
    for (bool servidor : {false, true}) {
        if (servidor && !ServidorPrueba::disponible())
            continue;
        // The setting must be written before dosCajas, because Abrir reads it.
        ASSERT_TRUE(ArchivoIni(Rutas::ConfigIni()).escribir("Instalacion", "EsperaBloqueo", "1"));
        dosCajas(servidor);
        EXPECT_EQ(dm->EsperaBloqueo, 1);
        dm->Guardar([](bd::Transaccion &t) { agregar(t, "Z001"); });
        // The other till changes the product and keeps its transaction open.
        otra.DefaultTrans.asegurarActiva();
        // otra holds an uncommitted update on the row, so dm's update of the same row has to wait.
        otra.DefaultTrans.ejecutar("update MAESPRDT set PRECIOVENTA = 2 where CODIDBASICO = 'Z001'");
        QString mensaje;
        try {
            dm->Guardar([](bd::Transaccion &t) {
                t.ejecutar("update MAESPRDT set PRECIOVENTA = 3 where CODIDBASICO = 'Z001'");
            });
        } catch (const bd::Error &e) {
            // After waiting about the configured 1 second, dm's save fails, and MensajeErrorBase
            // names the busy till.
            mensaje = MensajeErrorBase(e);
        }
        EXPECT_EQ(mensaje, QString::fromUtf8(
                               "La base de datos está ocupada por otra caja. Intente nuevamente."));
        // A plain C string builds the same QString as fromUtf8.
        EXPECT_EQ(mensaje, "La base de datos está ocupada por otra caja. Intente nuevamente.");
        // Once the other till is done the same save goes through.
        otra.DefaultTrans.rollback();
        dm->Guardar([](bd::Transaccion &t) {
            t.ejecutar("update MAESPRDT set PRECIOVENTA = 3 where CODIDBASICO = 'Z001'");
        });
        EXPECT_EQ(dm->Leer([](bd::Transaccion &t) {
                      return t.escalar("select PRECIOVENTA from MAESPRDT where CODIDBASICO = 'Z001'");
                  }).toDouble(),
                  3);
        dm->Guardar([](bd::Transaccion &t) { t.ejecutar("delete from MAESPRDT"); });
        otra.TendaroDB.cerrar();
    }
}

// The value is trimmed, so " 30 " gives 30. Empty, zero, negative or non-numeric text gives 15,
// and 99999 is capped at 3600.
TEST(EsperaBloqueo, ValorDeLaInstalacion) {
    QTemporaryDir dir;
    // Moves the paths into the temporary folder, so Config.Ini is written there.
    Rutas::fijarRaiz(dir.path());
    struct {
        const char *texto;
        int segundos;
    } casos[] = {{"", 15}, {"4", 4}, {" 30 ", 30}, {"0", 15}, {"-2", 15}, {"x", 15}, {"99999", 3600}};
    for (const auto &c : casos) {
        ASSERT_TRUE(ArchivoIni(Rutas::ConfigIni()).escribir("Instalacion", "EsperaBloqueo", c.texto));
        TMainDataModule dm;
        dm.Parametros.baseDatos = dir.path() + "/no-existe.fdb";
        // Abrir fails on the missing file, but the setting has already been read by then.
        EXPECT_THROW(dm.Abrir(), bd::Error);
        EXPECT_EQ(dm.EsperaBloqueo, c.segundos) << c.texto;
    }
}

// The engine's "string truncation" reaches the operator in Spanish, with the column's room.
TEST_F(DataModuleTest, TextoMasLargoQueSuColumnaEnCastellano) {
    QString mensaje;
    long codigo = 0;
    try {
        dm->Guardar([](bd::Transaccion &t) {
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION, PRECIOVENTA) values "
                       "('Z001', ?, 1)",
                       {QString(60, u'x')});
        });
    } catch (const bd::Error &e) {
        codigo = e.gdscode();
        // The engine code is kept on the error while the message gives the column's room (50) and
        // the text's length (60).
        mensaje = MensajeErrorBase(e);
    }
    EXPECT_EQ(codigo, 335544914) << "string truncation, not the shared arithmetic code";
    EXPECT_EQ(mensaje, QString::fromUtf8("Un texto no cabe en la base de datos: caben 50 "
                                         "caracteres y el texto tiene 60. Acórtelo."));
    // The failed save left no row behind.
    EXPECT_EQ(productos(*dm, "Z001"), 0);
}

// A write the system refused for lack of room reaches the operator as a full disk, with the
// folder and the room left; any other I/O error keeps the screen's own text.
TEST(DiscoLleno, EstadoDelMotorSeDiceEnCastellano) {
    // The probe replaces the real free-space check. It reports 5 MB for "/datos/tienda" and 900 MB
    // for any other folder. For example, 5LL << 20 bytes is shown as "5 MB".
    const disco::Sonda antes = disco::fijarSonda(
        [](const QString &c) { return c == "/datos/tienda" ? 5LL << 20 : 900LL << 20; });
    const char *operacion = "write", *archivo = "/datos/tienda/tendaro.fdb";
    struct Caso {
        const char *nombre;
        intptr_t sistema;
        bool lleno;
    } casos[] = {
        {"sin espacio", ENOSPC, true}, {"cuota", EDQUOT, true}, {"permiso", EACCES, false}};
    for (const Caso &c : casos) {
        // The status vector is built the way the engine reports it: an I/O error with its
        // operation and file, then a write error, then the system errno. String arguments travel
        // as pointers cast to intptr_t.
        const intptr_t estado[] = {isc_arg_gds,    isc_io_error,
                                   isc_arg_string, reinterpret_cast<intptr_t>(operacion),
                                   isc_arg_string, reinterpret_cast<intptr_t>(archivo),
                                   isc_arg_gds,    isc_io_write_err,
                                   isc_arg_unix,   c.sistema,
                                   isc_arg_end};
        const bd::Error e = bd::ErrorDeEstado(estado);
        EXPECT_EQ(e.esDiscoLleno(), c.lleno) << c.nombre;
        // The full-disk sentence names the folder of the failing file, not the file itself.
        EXPECT_EQ(MensajeErrorBase(e),
                  c.lleno ? "No queda espacio libre en el disco de /datos/tienda (quedan 5 MB). "
                            "Libere espacio y vuelva a intentarlo."
                          : "Problemas con la Base. Contacte su Distribuidor.")
            << c.nombre;
        if (!c.lleno) {
            // For other I/O errors the engine's message, with the file path, is still on the error
            // for the log.
            EXPECT_TRUE(e.mensaje().contains(archivo)) << e.mensaje().toStdString();
        }
    }
    // The real probe is put back so later tests see actual free space.
    disco::fijarSonda(antes);
}

// The room of the lock folder is checked right before every embedded attachment: the engine
// would die mapping its lock files on a full disk.
TEST_F(DataModuleTest, SinEspacioParaLosBloqueosNoSeConecta) {
    // FIREBIRD_LOCK must name the lock folder, because that is the folder the probe is told to
    // report as nearly full.
    const QString bloqueos = qEnvironmentVariable("FIREBIRD_LOCK");
    ASSERT_FALSE(bloqueos.isEmpty());
    const disco::Sonda antes = disco::fijarSonda(
        [&](const QString &c) { return c == bloqueos ? 1LL << 20 : 900LL << 20; });
    bd::Conexion otra;
    try {
        otra.abrir(dm->Parametros);
        // Reaching this line means the attachment succeeded despite the 1 MB reported for the lock
        // folder.
        ADD_FAILURE() << "attached on a full disk";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.esDiscoLleno());
        EXPECT_EQ(MensajeErrorBase(e), "No queda espacio libre en el disco de " + bloqueos +
                                           " (quedan 1 MB). Libere espacio y vuelva a intentarlo.");
    }
    EXPECT_FALSE(otra.abierta());
    // probar makes the same free-space check and refuses as well.
    EXPECT_FALSE(bd::Conexion::probar(dm->Parametros));
    disco::fijarSonda(antes);
    // With the real probe back, the same parameters attach again.
    otra.abrir(dm->Parametros);
    EXPECT_TRUE(otra.abierta());
}

// However long the text, the message gives the column's room and the text's own length, in
// characters: the engine would count only the bytes it converted.
TEST_F(DataModuleTest, TextoMuyLargoConSusLargosReales) {
    const auto descripcion = [](bd::Transaccion &t, const QString &s) {
        t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION, PRECIOVENTA) values "
                   "('Z001', ?, 1)",
                   {s});
    };
    struct {
        const char *nombre;
        QString texto;
        std::function<void(bd::Transaccion &, const QString &)> guardar;
        const char *mensaje;
    } casos[] = {
        {"descripción de 10.000", QString(10000, u'x'), descripcion,
         "Un texto no cabe en la base de datos: caben 50 caracteres y el texto tiene 10000. "
         "Acórtelo."},
        {"eñes", QString(51, u'ñ'), descripcion,
         "Un texto no cabe en la base de datos: caben 50 caracteres y el texto tiene 51. "
         "Acórtelo."},
        {"operador de un movimiento de caja", QString(10000, u'a'),
         [](bd::Transaccion &t, const QString &s) {
             const QDateTime hora(QDate(2026, 12, 16), QTime(10, 0));
             // The operator argument of a cash movement goes into a column with room for 15
             // characters.
             APICaja::RegistraAjusteCaja(t, hora.date(), hora, 10, 100, "", "Sencillo", s, 1);
         },
         "Un texto no cabe en la base de datos: caben 15 caracteres y el texto tiene 10000. "
         "Acórtelo."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        QString mensaje;
        try {
            dm->Guardar([&](bd::Transaccion &t) { c.guardar(t, c.texto); });
        } catch (const bd::Error &e) {
            mensaje = MensajeErrorBase(e);
        }
        EXPECT_EQ(mensaje.toStdString(), c.mensaje);
        // Every refused save leaves the product table empty.
        EXPECT_EQ(productos(*dm, "Z001"), 0);
    }
    // Trailing blanks beyond the room are no text: the engine drops them.
    dm->Guardar([&](bd::Transaccion &t) { descripcion(t, QString(50, u'x') + QString(20, u' ')); });
    EXPECT_EQ(productos(*dm, "Z001"), 1);
}
