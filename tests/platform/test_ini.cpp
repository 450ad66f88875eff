/*
 * Tests for ArchivoIni, a reader and writer of sectioned key=value files. Each test writes a file
 * into its own temporary directory with escribirTexto, builds an ArchivoIni on that path, and
 * checks leer, escribir, tieneSeccion and legible against it. The written result is read back with
 * contenido. The cases fix several rules: lookups ignore case and values are trimmed, writes keep
 * comments, order and other sections, and the file ends up owner-only with no temporary file left.
 * Each object reads its file once, and a path that cannot be read as a file is never replaced.
 */
#include "platform/Ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Reads the whole file back as UTF-8, CRLF endings included, so it can be compared exactly with
// the expected text.
QString contenido(const QString &camino) {
    QFile f(camino);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
// Writes the bytes exactly as given; WriteOnly truncates, which SeLeeUnaSolaVez relies on to
// change a file under an object that already read it.
void escribirTexto(const QString &camino, const QByteArray &texto) {
    QFile f(camino);
    f.open(QIODevice::WriteOnly);
    f.write(texto);
}
} // namespace

// Sections and keys without regard to case; values raw but for the blanks around them.
TEST(Ini, Lectura) {
    const QByteArray conexion =
        "; comentario\r\n[conexiondb]\r\nservidor=SRV\\uno,dos\r\n[Imagen]\r\nTresVtas=s\r\n";
    const QByteArray blancos =
        "[Imagen]\r\nTresVtas = S \r\n  Titulo=\tAlmacen Uno  \r\nVacio =   \r\n";
    // Each case is a file body, a lookup with its default, and the text leer must return. Lookups
    // use other cases on purpose: "IMAGEN"/"tresvtas" must find TresVtas=s under [Imagen], and a
    // missing section gives the default.
    struct {
        QByteArray archivo;
        const char *seccion, *clave, *defecto, *esperado;
    } casos[] = {
        {conexion, "ConexionDB", "Servidor", "", "SRV\\uno,dos"},
        {conexion, "IMAGEN", "tresvtas", "", "s"},
        {conexion, "Imagen", "Falta", "x", "x"},
        {conexion, "Otra", "Servidor", "", ""},
        {blancos, "Imagen", "TresVtas", "", "S"},
        {blancos, "Imagen", "Titulo", "", "Almacen Uno"},
        {blancos, "Imagen", "Vacio", "x", ""}, // a key written empty is not missing
    };
    // Every case gets its own temporary directory, so no case sees a file another one left.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.archivo.toStdString());
        QTemporaryDir d;
        QString camino = d.filePath("Config.Ini");
        escribirTexto(camino, c.archivo);
        // SCOPED_TRACE above prints the file body on failure; the streamed text adds the section
        // and key that were asked for.
        EXPECT_EQ(ArchivoIni(camino).leer(c.seccion, c.clave, c.defecto), c.esperado)
            << c.seccion << "/" << c.clave;
    }
}

// Either form of writing keeps the rest of the file, leaves no temporary file behind and keeps
// the file to its owner.
TEST(Ini, EscrituraGuardaLoDemas) {
    // escribe performs the writes and reports success; despues is the exact file expected
    // afterwards. In the first case SERVIDOR replaces Servidor in place and keeps the caller's
    // spelling. The new Clave goes after the section's last key, before the blank line. [Nueva] is
    // appended at the end of the file.
    struct {
        QByteArray antes;
        std::function<bool(ArchivoIni &)> escribe;
        QByteArray despues;
    } casos[] = {
        {"; nota\r\n[ConexionDB]\r\nServidor=A\r\nCamino=C:\\x\r\n\r\n[Imagen]\r\nPath=p\r\n",
         [](ArchivoIni &ini) {
             return ini.escribir("conexiondb", "SERVIDOR", "B") &&
                    ini.escribir("ConexionDB", "Clave", "k") && ini.escribir("Nueva", "Uno", "1");
         },
         "; nota\r\n[ConexionDB]\r\nSERVIDOR=B\r\nCamino=C:\\x\r\nClave=k\r\n\r\n"
         "[Imagen]\r\nPath=p\r\n[Nueva]\r\nUno=1\r\n"},
        {"[Imagen]\r\nPath=p\r\n[ConexionDB]\r\nServidor=viejo\r\n",
         [](ArchivoIni &ini) {
             // The many-key form: Servidor, already present, is replaced in place, and the missing
             // keys follow it in the order given.
             return ini.escribir("ConexionDB", {{"Servidor", "srv"},
                                                {"Camino", "/db/t.fdb"},
                                                {"Usuario", "app"},
                                                {"Clave", "k"}});
         },
         "[Imagen]\r\nPath=p\r\n[ConexionDB]\r\nServidor=srv\r\n"
         "Camino=/db/t.fdb\r\nUsuario=app\r\nClave=k\r\n"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.antes.toStdString());
        QTemporaryDir d;
        QString camino = d.filePath("Config.Ini");
        escribirTexto(camino, c.antes);
        ArchivoIni ini(camino);
        ASSERT_TRUE(c.escribe(ini));
        EXPECT_EQ(contenido(camino), QString::fromUtf8(c.despues));
        // 0x0077 covers the group and other bits of QFileDevice::Permissions (ReadGroup 0x0040
        // down to ExeOther 0x0001), so zero means no one but the owner has any access.
        EXPECT_EQ(QFileInfo(camino).permissions() & 0x0077, 0) << "solo el dueño puede leerlo";
        // Only Config.Ini may remain in the directory after either kind of write.
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{"Config.Ini"})
            << "no temporary file left behind";
        // Both cases write Clave=k, so the same object must answer from its own write, not from
        // what it read before.
        EXPECT_EQ(ini.leer("ConexionDB", "Clave"), "k") << "the object sees its own write";
    }
}

TEST(Ini, ArchivoFaltanteSeCreaAlEscribir) {
    QTemporaryDir d;
    // The folder sub does not exist: reading still gives the empty default, but the test expects
    // the write to fail.
    ArchivoIni ini(d.filePath("sub/no.ini"));
    EXPECT_EQ(ini.leer("A", "B"), "");
    EXPECT_FALSE(ini.escribir("A", "B", "c")) << "la carpeta no existe";
    // In an existing folder a missing file is made by the first write, and its key is then found
    // whatever the case.
    ArchivoIni ok(d.filePath("si.ini"));
    EXPECT_TRUE(ok.escribir("A", "B", "c"));
    EXPECT_EQ(ok.leer("a", "b"), "c");
}

TEST(Ini, SeLeeUnaSolaVez) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "[A]\r\nUno=1\r\n");
    ArchivoIni ini(c);
    EXPECT_EQ(ini.leer("A", "Uno"), "1");
    // Changed behind its back: the object answers from what it read.
    escribirTexto(c, "[A]\r\nUno=otro\r\nDos=2\r\n");
    EXPECT_EQ(ini.leer("A", "Uno"), "1");
    EXPECT_EQ(ini.leer("A", "Dos"), "");
    // A new object on the same path reads the changed file and finds Dos=2.
    EXPECT_EQ(ArchivoIni(c).leer("A", "Dos"), "2");
}

TEST(Ini, SeccionesPresentes) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "[Imagen]\r\nPath=p\r\n");
    ArchivoIni ini(c);
    // tieneSeccion must count both sections read from the file and sections added by the object's
    // own write, ignoring case.
    ASSERT_TRUE(ini.escribir("ConexionDB", {{"Camino", "/db/t.fdb"}}));
    EXPECT_TRUE(ini.tieneSeccion("conexiondb"));
    EXPECT_TRUE(ini.tieneSeccion("IMAGEN"));
    EXPECT_FALSE(ini.tieneSeccion("Equipo"));
}

TEST(Ini, ArchivoIlegibleNoSeReemplaza) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    // A directory now holds the file's name; unlike a missing path, this one makes legible false.
    ASSERT_TRUE(QDir().mkpath(c)); // something the program cannot read as a file
    ArchivoIni ini(c);
    EXPECT_FALSE(ini.legible());
    EXPECT_EQ(ini.leer("A", "B", "x"), "x");
    // The write must fail and leave the directory where it was, not replace it with a file.
    EXPECT_FALSE(ini.escribir("A", "B", "c"));
    EXPECT_TRUE(QFileInfo(c).isDir());
    EXPECT_TRUE(ArchivoIni(d.filePath("falta.ini")).legible()) << "a missing file reads as empty";
}
