#include "platform/Ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString contenido(const QString &camino) {
    QFile f(camino);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
void escribirTexto(const QString &camino, const QByteArray &texto) {
    QFile f(camino);
    f.open(QIODevice::WriteOnly);
    f.write(texto);
}
} // namespace

TEST(Ini, LeeSinDistinguirMayusculasYConservaValoresCrudos) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "; comentario\r\n[conexiondb]\r\nservidor=SRV\\uno,dos\r\n[Imagen]\r\nTresVtas=s\r\n");
    ArchivoIni ini(c);
    EXPECT_EQ(ini.leer("ConexionDB", "Servidor"), "SRV\\uno,dos");
    EXPECT_EQ(ini.leer("IMAGEN", "tresvtas"), "s");
    EXPECT_EQ(ini.leer("Imagen", "Falta", "x"), "x");
    EXPECT_EQ(ini.leer("Otra", "Servidor"), "");
}

TEST(Ini, EscribeUnaClaveYGuardaLoDemas) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "; nota\r\n[ConexionDB]\r\nServidor=A\r\nCamino=C:\\x\r\n\r\n[Imagen]\r\nPath=p\r\n");
    ArchivoIni ini(c);
    ASSERT_TRUE(ini.escribir("conexiondb", "SERVIDOR", "B"));
    ASSERT_TRUE(ini.escribir("ConexionDB", "Clave", "k"));
    ASSERT_TRUE(ini.escribir("Nueva", "Uno", "1"));
    EXPECT_EQ(contenido(c), "; nota\r\n[ConexionDB]\r\nSERVIDOR=B\r\nCamino=C:\\x\r\nClave=k\r\n\r\n"
                            "[Imagen]\r\nPath=p\r\n[Nueva]\r\nUno=1\r\n");
    EXPECT_EQ(QFileInfo(c).permissions() & 0x0077, 0) << "solo el dueño puede leerlo";
}

TEST(Ini, ArchivoFaltanteSeCreaAlEscribir) {
    QTemporaryDir d;
    ArchivoIni ini(d.filePath("sub/no.ini"));
    EXPECT_EQ(ini.leer("A", "B"), "");
    EXPECT_FALSE(ini.escribir("A", "B", "c")) << "la carpeta no existe";
    ArchivoIni ok(d.filePath("si.ini"));
    EXPECT_TRUE(ok.escribir("A", "B", "c"));
    EXPECT_EQ(ok.leer("a", "b"), "c");
}

TEST(Ini, ValoresSinBlancosAlrededor) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "[Imagen]\r\nTresVtas = S \r\n  Titulo=\tAlmacen Uno  \r\nVacio =   \r\n");
    ArchivoIni ini(c);
    EXPECT_EQ(ini.leer("Imagen", "TresVtas"), "S");
    EXPECT_EQ(ini.leer("Imagen", "Titulo"), "Almacen Uno");
    EXPECT_EQ(ini.leer("Imagen", "Vacio", "x"), "") << "a key written empty is not missing";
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
    EXPECT_EQ(ArchivoIni(c).leer("A", "Dos"), "2");
}

TEST(Ini, VariasClavesEnUnaSolaEscritura) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    escribirTexto(c, "[Imagen]\r\nPath=p\r\n[ConexionDB]\r\nServidor=viejo\r\n");
    ArchivoIni ini(c);
    ASSERT_TRUE(ini.escribir("ConexionDB", {{"Servidor", "srv"}, {"Camino", "/db/t.fdb"},
                                            {"Usuario", "app"}, {"Clave", "k"}}));
    EXPECT_EQ(contenido(c), "[Imagen]\r\nPath=p\r\n[ConexionDB]\r\nServidor=srv\r\n"
                            "Camino=/db/t.fdb\r\nUsuario=app\r\nClave=k\r\n");
    EXPECT_EQ(ini.leer("ConexionDB", "Camino"), "/db/t.fdb") << "the object sees its own write";
    EXPECT_TRUE(ini.tieneSeccion("conexiondb"));
    EXPECT_FALSE(ini.tieneSeccion("Equipo"));
    QStringList quedan = QDir(d.path()).entryList(QDir::Files);
    EXPECT_EQ(quedan, QStringList{"Config.Ini"}) << "no temporary file left behind";
}

TEST(Ini, ArchivoIlegibleNoSeReemplaza) {
    QTemporaryDir d;
    QString c = d.filePath("Config.Ini");
    ASSERT_TRUE(QDir().mkpath(c)); // something the program cannot read as a file
    ArchivoIni ini(c);
    EXPECT_FALSE(ini.legible());
    EXPECT_EQ(ini.leer("A", "B", "x"), "x");
    EXPECT_FALSE(ini.escribir("A", "B", "c"));
    EXPECT_TRUE(QFileInfo(c).isDir());
    EXPECT_TRUE(ArchivoIni(d.filePath("falta.ini")).legible()) << "a missing file reads as empty";
}
