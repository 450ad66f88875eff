#include "core/Actualizador.h"
#include "core/Arranque.h"
#include "core/Rutas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Salida {
    int codigo;
    QString stdout_, stderr_;
};

Salida correr(const QString &raiz, const QStringList &args, bool prueba) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", raiz);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (prueba)
        env.insert("MORVANTA_PRUEBA_ARRANQUE", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVANTA_BINARY), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void escribir(const QString &camino, const QByteArray &datos) {
    QFile f(camino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

QByteArray leer(const QString &camino) {
    QFile f(camino);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Programa, CreaLaBaseYArrancaEnElFormularioDeInicio) {
    QTemporaryDir d;
    QString raiz = d.filePath("Morvanta");
    Salida crear = correr(raiz, {"--crear-base"}, false);
    ASSERT_EQ(crear.codigo, 0) << crear.stderr_.toStdString();
    ASSERT_TRUE(QFile::exists(raiz + "/databasefb/tendaro.fdb"));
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

TEST(Programa, SegundaCopiaTerminaSinMensaje) {
    QTemporaryDir d;
    QString raiz = d.filePath("Morvanta");
    QDir().mkpath(raiz);
    int fd = ::open(QFile::encodeName(raiz + "/morvanta.lock").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Salida s = correr(raiz, {}, true);
    ::close(fd);
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.stdout_, "");
    EXPECT_FALSE(QFile::exists(raiz + "/databasefb/tendaro.fdb")) << "it stops before anything runs";
}

TEST(Actualizador, SoloSeInstalaUnaCopiaFirmada) {
    ASSERT_GE(sodium_init(), 0);
    QTemporaryDir d;
    Rutas::fijarRaiz(d.path());
    Rutas::fijarCarpetaInstalacion(d.filePath("sin-instalacion"));
    ASSERT_TRUE(Rutas::CrearRaiz());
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

    escribir(Rutas::En(Rutas::Utilitarios(), "actualizador.pub"),
             QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toHex());
    // A copy whose signature does not verify replaces nothing.
    escribir(Rutas::FirmaActualizadorNuevo(), firmar("otra cosa"));
    EXPECT_FALSE(Actualizador::InstalarNuevaCopia());
    EXPECT_EQ(leer(Rutas::Actualizador()), "viejo");
    EXPECT_FALSE(QFile::exists(Rutas::Actualizador() + ".nuevo"));

    // A signed copy (signature stored as hex) is installed and removed from the promotions folder.
    escribir(Rutas::FirmaActualizadorNuevo(), firmar(nuevo).toHex());
    EXPECT_TRUE(Actualizador::InstalarNuevaCopia());
    EXPECT_EQ(leer(Rutas::Actualizador()), nuevo);
    EXPECT_FALSE(QFile::exists(Rutas::ActualizadorNuevo()));
    EXPECT_TRUE(QFileInfo(Rutas::Actualizador()).isExecutable());
}
