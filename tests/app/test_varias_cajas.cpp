// The README's "Several tills on one database" followed as written: its commands against the
// private server, from empty data roots, then two tills selling through the program.

#include "core/Claves.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "sale_room/Ingprdvt.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The README's section, and its command blocks in order (indented four or more spaces).
QStringList bloquesDeLaSeccion(const QString &titulo) {
    // The README is found from the compile-time install folder. The section runs from its "## "
    // title to the next "\n## "; when there is none, indexOf gives -1, and mid with a negative
    // length takes the rest of the text.
    QFile f(QStringLiteral(MORVANTA_SOURCE_INSTALL "/../README.md"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    const int desde = texto.indexOf("## " + titulo + "\n");
    EXPECT_GE(desde, 0) << titulo.toStdString();
    const int hasta = texto.indexOf("\n## ", desde + 1);
    const QStringList lineas = texto.mid(desde, hasta - desde).split('\n');
    QStringList bloques;
    QStringList actual;
    // The first line's indentation is cut from every line of the block. A block that starts at 4
    // spaces and has an 8-space line keeps 4 spaces on that line.
    int sangria = 0;
    auto cerrar = [&] {
        if (!actual.isEmpty())
            bloques << actual.join('\n') + '\n';
        actual.clear();
    };
    for (const QString &l : lineas) {
        int s = 0;
        while (s < l.size() && l[s] == ' ')
            ++s;
        // A blank or less-indented line closes the block. A blank line inside a command block
        // therefore splits it in two.
        if (s >= 4 && !l.trimmed().isEmpty()) {
            if (actual.isEmpty())
                sangria = s;
            actual << l.mid(sangria);
        } else {
            cerrar();
        }
    }
    // This final call closes a block that runs to the end of the section. Every block ends in
    // '\n'.
    cerrar();
    return bloques;
}

// codigo is the exit code, or -1 when the process crashed or ran out of time. salida holds stdout
// and stderr merged.
struct Corrida {
    int codigo;
    QString salida;
};

// One block run by bash as a person would paste it: no display, the answers on its input.
Corrida correrBloque(const QString &bloque, const QProcessEnvironment &entorno,
                     const QString &respuestas) {
    QString guion = bloque;
    // The README's relative program path is replaced by the built binary.
    guion.replace(QStringLiteral("build/app/morvanta"), QStringLiteral(MORVANTA_BINARY));
    QProcess p;
    QProcessEnvironment env = entorno;
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(v);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With -euo pipefail, a failing command, an unset variable or a failing pipe stage ends the
    // block with a nonzero code.
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), guion});
    // The answers are written and the input is closed. A prompt that reads further then gets end
    // of input instead of waiting.
    p.write(respuestas.toUtf8());
    p.closeWriteChannel();
    // The limit is 300000 ms, five minutes. On timeout the process is killed and its code reported
    // as -1.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString::fromUtf8(p.readAll())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// clave returns "Tienda" plus ten characters drawn from letras. The bound of sizeof minus one
// leaves out the terminating null. A fresh value per run lets the outputs be searched for it.
QString clave() {
    static const char letras[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString r = QStringLiteral("Tienda");
    for (int i = 0; i < 10; ++i)
        r += QLatin1Char(letras[QRandomGenerator::global()->bounded(int(sizeof letras) - 1)]);
    return r;
}

} // namespace

// SetUp does not call the base SetUp; it only sets the install folder.
class VariasCajas : public ProgramaTeclas {
protected:
    // No embedded shop: the tills reach the server.
    void SetUp() override {
        Rutas::fijarCarpetaInstalacion(QStringLiteral(MORVANTA_SOURCE_INSTALL));
    }

    // One till's run: registered as a new cash box, one product paid in cash through the
    // sale entry's fast path, the program left.
    void vender(const QString &raiz, const QString &caja) {
        // Each till gets its own data root, so each one reads its own Config.Ini. vistos is
        // cleared because vender runs twice in one test.
        Rutas::fijarRaiz(raiz);
        RespondedorGuion r;
        r.espera("Su PC se ha asociado a la caja " + caja);
        respuestasAbandono(r);
        respuestasSalida(r);
        vistos.clear();
        hastaLaOperacion();
        pagoRapido("0001", "1000");
        abandonarEntrada();
        EXPECT_EQ(correr(), 0);
        EXPECT_EQ(vistos,
                  QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                               "TIngresoProductoVenta", "TEntregaVuelto", "TIngresoProductoVenta"}))
            << vistos.join(" ").toStdString();
    }
};

TEST_F(VariasCajas, ElReadmeDesdeLaNadaHastaDosCajasVendiendo) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const QStringList bloques = bloquesDeLaSeccion("Several tills on one database");
    // Four blocks are expected: the database user, the shop database, the second till's
    // connection, and the lines naming each till.
    ASSERT_EQ(bloques.size(), 4) << bloques.join("----\n").toStdString();

    // The shop's own values: its server, a folder the server writes, the user's name.
    const QString servidor = "127.0.0.1/" + qEnvironmentVariable("MORVANTA_TEST_FB_PORT");
    // A fresh folder per run keeps this run's database apart from earlier ones.
    const QString carpeta = qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/readme-" +
                            QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // One user per run of the suite: the server outlives a run under one locale.
    const QString usuario =
        "MORVANTA_" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    const QString claveAdmin = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
    const QString claveTienda = clave();
    QTemporaryDir vacio;
    // Both roots lie inside the empty temporary folder and are not created here; the README's
    // blocks create them.
    const QString raices[2] = {vacio.filePath("caja1"), vacio.filePath("caja2")};
    auto entorno = [&](const QString &raiz) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SERVIDOR", servidor);
        env.insert("CARPETA", carpeta);
        env.insert("MORVANTA_HOME", raiz);
        return env;
    };
    // Every "MORVANTA" in a block becomes this run's user name.
    auto conUsuario = [&](QString b) { return b.replace("MORVANTA", usuario); };
    // Neither password may appear in any block's output.
    auto sinClaves = [&](const Corrida &c) {
        EXPECT_FALSE(c.salida.contains(claveTienda)) << c.salida.toStdString();
        EXPECT_FALSE(c.salida.contains(claveAdmin)) << c.salida.toStdString();
    };

    // 1. the database user, by SYSDBA with isql-fb
    Corrida usuarioHecho = correrBloque(conUsuario(bloques[0]), entorno(raices[0]),
                                        claveAdmin + "\n" + claveTienda + "\n");
    ASSERT_EQ(usuarioHecho.codigo, 0) << usuarioHecho.salida.toStdString();
    sinClaves(usuarioHecho);
    // 2. the shop database from the first till; 3. the second till's connection
    Corrida base = correrBloque(conUsuario(bloques[1]), entorno(raices[0]), claveTienda + "\n");
    ASSERT_EQ(base.codigo, 0) << base.salida.toStdString();
    EXPECT_TRUE(base.salida.contains("Base de datos creada")) << base.salida.toStdString();
    sinClaves(base);
    Corrida conexion = correrBloque(conUsuario(bloques[2]), entorno(raices[1]), claveTienda + "\n");
    ASSERT_EQ(conexion.codigo, 0) << conexion.salida.toStdString();
    sinClaves(conexion);
    // 4. each till's own name, as the README's lines read
    ASSERT_TRUE(bloques[3].startsWith("[Equipo]\nNombrePC=CAJA2")) << bloques[3].toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString ini = raices[i] + "/Config.Ini";
        // Only the owner's read and write bits may be set. Any group or other bit makes the masked
        // value nonzero.
        EXPECT_EQ(QFile::permissions(ini) &
                      ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());
        ArchivoIni leido(ini);
        EXPECT_EQ(leido.leer("ConexionDB", "Servidor"), servidor);
        EXPECT_EQ(leido.leer("ConexionDB", "Camino"), carpeta + "/tendaro.fdb");
        EXPECT_EQ(leido.leer("ConexionDB", "Usuario"), usuario);
        EXPECT_EQ(leido.leer("ConexionDB", "Clave"), Claves::Transformar(claveTienda))
            << "the stored form, not the password itself";
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::Append));
        const QString equipo = QString(bloques[3]).replace("CAJA2", QString("CAJA%1").arg(i + 1));
        // "\r\n" starts the appended section on its own line even when the file does not end in a
        // newline.
        f.write("\r\n" + equipo.toUtf8());
    }

    // The shop's operator and product, written as the owner would.
    bd::ParametrosConexion tienda;
    tienda.baseDatos = servidor + ":" + carpeta + "/tendaro.fdb";
    tienda.usuario = usuario;
    tienda.clave = claveTienda;
    {
        bd::Conexion c;
        c.abrir(tienda);
        bd::Transaccion t(c);
        // MON$OWNER must be this run's user, so the database was created by the shop's user. trim
        // removes the column's padding.
        EXPECT_EQ(t.escalar("select trim(MON$OWNER) from MON$DATABASE").toString(), usuario);
        t.ejecutar(
            "insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 3, 0)",
            {"ana", Claves::Hash("clave1")});
        sembrarArroz(t);
        t.commit();
    }

    vender(raices[0], "CAJA1");
    vender(raices[1], "CAJA2");

    bd::Conexion c;
    c.abrir(tienda);
    bd::Transaccion t(c, {.soloLectura = true});
    // Each till's run must have registered its own box, in the order the tills ran.
    const auto cajas = t.consultar("select NOMBRE, NOMBREPC from CAJAS order by CAJA_ID");
    ASSERT_EQ(cajas.size(), 2);
    EXPECT_EQ(cajas[0][1].toString(), "CAJA1");
    EXPECT_EQ(cajas[1][1].toString(), "CAJA2");
    const auto boletas = t.consultar("select BOLETA, CAJA, MONTO from BOLETAS order by BOLETA");
    ASSERT_EQ(boletas.size(), 2);
    // The two sales must have distinct receipt numbers and boxes, 1000 each, and two sale
    // operations of type 0.
    EXPECT_NE(boletas[0][0].toDouble(), boletas[1][0].toDouble()) << "distinct receipt numbers";
    EXPECT_NE(boletas[0][1].toString(), boletas[1][1].toString()) << "one sale per till";
    for (const auto &b : boletas)
        EXPECT_DOUBLE_EQ(b[2].toDouble(), 1000);
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC where TIPOOPERACION = 0").toInt(), 2);
    t.commit();
    c.cerrar();

    // The run's user goes with it.
    bd::Conexion admin;
    // The admin connection takes the path part after ':'. The run's user is dropped from the Srp
    // plugin, so it does not build up on a server that outlives the run.
    admin.abrir(ServidorPrueba::parametros(tienda.baseDatos.section(':', 1)));
    bd::Transaccion quitar(admin);
    quitar.ejecutar("drop user " + usuario + " using plugin Srp");
    quitar.commit();
}
