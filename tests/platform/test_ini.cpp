#include "platform/Ini.h"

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
