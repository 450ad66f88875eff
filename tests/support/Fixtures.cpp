#include "tests/support/Fixtures.h"
#include "tests/support/BaseSinRedondeo.h"

#include "core/Esquema.h"
#include "core/Rutas.h"
#include "platform/BaseDatos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <memory>

namespace {
// This test program's own folder, removed when it ends: the engine's lock files, and the
// template when the program runs alone (a template left behind per run fills the disk).
std::unique_ptr<QTemporaryDir> dirPrograma;
}

QString BaseFresca::Plantilla() {
    if (!dirPrograma) {
        dirPrograma = std::make_unique<QTemporaryDir>();
        bd::fijarCarpetaBloqueos(dirPrograma->path() + "/lock");
        QDir().mkpath(dirPrograma->path() + "/lock");
    }
    // Under ctest one fixture test builds the template once for the whole run and names it here.
    const QString comun = qEnvironmentVariable("MORVANTA_TEST_PLANTILLA");
    if (!comun.isEmpty() && QFileInfo(comun).isFile())
        return comun;
    const QString propia = dirPrograma->path() + "/plantilla.fdb";
    if (!QFileInfo::exists(propia)) {
        bd::ParametrosConexion p;
        p.baseDatos = propia;
        CrearBaseSinRedondeo(p);
    }
    return propia;
}

bool BaseFresca::CrearPlantilla(const QString &archivo) {
    const QString nueva = archivo + ".nueva";
    QFile::remove(archivo);
    QFile::remove(nueva);
    QDir().mkpath(QFileInfo(archivo).absolutePath() + "/lock");
    bd::fijarCarpetaBloqueos(QFileInfo(archivo).absolutePath() + "/lock");
    bd::ParametrosConexion p;
    p.baseDatos = nueva;
    CrearBaseSinRedondeo(p);
    // Renamed only when complete, so no test copies a half-built template.
    return QFile::rename(nueva, archivo);
}

void BaseFresca::SetUp() {
    QString plantilla = Plantilla();
    dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir->isValid());
    Rutas::fijarRaiz(dir->path());
    Rutas::fijarCarpetaInstalacion(QStringLiteral(MORVANTA_SOURCE_INSTALL));
    ASSERT_TRUE(Rutas::CrearRaiz());
    ASSERT_TRUE(QFile::copy(plantilla, Rutas::BaseDatos()));
    QFile::setPermissions(Rutas::BaseDatos(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // As the first start leaves it: Config.Ini names the database.
    ASSERT_TRUE(ArchivoIni(Rutas::ConfigIni())
                    .escribir("ConexionDB", {{"Servidor", ""},
                                             {"Camino", Rutas::BaseDatos()},
                                             {"Usuario", ""},
                                             {"Clave", ""}}));
    dm = std::make_unique<TMainDataModule>();
    MainDataModule = dm.get();
    dm->Abrir();
}

void BaseFresca::TearDown() {
    // A script no screen took means the screen the test meant never opened; dropped here so it
    // cannot drive the next test's screens.
    const int pendientes = Pantallas::guionesPendientes();
    Pantallas::limpiarGuiones();
    EXPECT_EQ(pendientes, 0) << "screen scripts queued that no screen took";
    if (MainDataModule == dm.get())
        MainDataModule = nullptr;
    dm.reset();
    dir.reset();
}

bool ServidorPrueba::disponible() { return !qEnvironmentVariableIsEmpty("MORVANTA_TEST_FB_PORT"); }

bd::ParametrosConexion ServidorPrueba::parametros(const QString &archivo) {
    bd::ParametrosConexion p;
    p.baseDatos = QStringLiteral("127.0.0.1/%1:%2")
                      .arg(qEnvironmentVariable("MORVANTA_TEST_FB_PORT"), archivo);
    p.usuario = QStringLiteral("SYSDBA");
    p.clave = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
    return p;
}

bd::ParametrosConexion ServidorPrueba::crearBase(const QString &nombre) {
    QString archivo = qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + '/' + nombre + '-' +
                      QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb";
    bd::ParametrosConexion p = parametros(archivo);
    // The server runs on this machine: a copy of the run's template is the same new shop, without
    // building the schema again over the network.
    const QString comun = qEnvironmentVariable("MORVANTA_TEST_PLANTILLA");
    if (!comun.isEmpty() && QFileInfo(comun).isFile() && QFile::copy(comun, archivo)) {
        QFile::setPermissions(archivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return p;
    }
    CrearBaseSinRedondeo(p);
    return p;
}
