#include "core/Rutas.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
QString raiz;
QString instalacion;
} // namespace

namespace Rutas {

QString Raiz() {
    if (raiz.isEmpty()) {
        QString env = qEnvironmentVariable("MORVANTA_HOME");
        raiz = env.isEmpty() ? QDir::homePath() + "/Morvanta" : env;
    }
    return raiz;
}

void fijarRaiz(const QString &r) { raiz = r; }

QString En(const QString &carpeta, const QString &nombre) { return carpeta + '/' + nombre; }

QString ConfigIni() { return En(Raiz(), "Config.Ini"); }
QString CopiaConfigIni() { return ConfigIni() + ".anterior"; }
QString CarpetaBaseFb() { return En(Raiz(), "databasefb"); }
QString BaseDatos() { return En(CarpetaBaseFb(), "tendaro.fdb"); }
QString CarpetaParadox() { return En(Raiz(), "database"); }
QString CarpetaInformes() { return En(Raiz(), "rpt"); }
QString CarpetaImagenes() { return En(Raiz(), "imagenes"); }
QString CarpetaPromocion() { return En(CarpetaImagenes(), "promocion"); }
QString CarpetaLocales() { return En(CarpetaImagenes(), "locales"); }
QString Utilitarios() { return En(Raiz(), "utilitarios"); }
QString Respaldos() { return En(Utilitarios(), "respaldos"); }
QString Sonidos() { return En(Raiz(), "sounds"); }
QString CarpetaSql() { return En(Raiz(), "sql"); }
QString CarpetaFiscal() { return En(Raiz(), "fiscal"); }
QString CarpetaBloqueos() { return En(Raiz(), "lock"); }
QString ArchivoUnaCopia() { return En(Raiz(), "morvanta.lock"); }
QString PdoxUsrsNet() { return En(Raiz(), "PDOXUSRS.NET"); }
QString LogProductos() { return En(Raiz(), "LogProductos.txt"); }
QString AuxiliarPorDefecto() { return En(Utilitarios(), "Nueva"); }

QString Actualizador() { return En(Utilitarios(), "DownElTendaroP.exe"); }
QString ActualizadorNuevo() { return En(CarpetaPromocion(), "DownElTendaroP.Exe"); }
QString FirmaActualizadorNuevo() { return ActualizadorNuevo() + ".sig"; }

QString CarpetaInstalacion() {
    if (instalacion.isEmpty()) {
        QString env = qEnvironmentVariable("MORVANTA_INSTALL");
        if (!env.isEmpty())
            instalacion = env;
        else if (QFileInfo::exists(QCoreApplication::applicationDirPath() +
                                   "/../share/morvanta/install"))
            instalacion = QCoreApplication::applicationDirPath() + "/../share/morvanta/install";
        else
            instalacion = QStringLiteral(MORVANTA_SOURCE_INSTALL);
    }
    return instalacion;
}

void fijarCarpetaInstalacion(const QString &c) { instalacion = c; }

namespace {

// Copies the installation files that the data root does not have yet; never overwrites.
void copiarFaltantes(const QString &origen, const QString &destino) {
    QDir o(origen);
    if (!o.exists())
        return;
    QDirIterator it(origen, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString f = it.next();
        QString rel = o.relativeFilePath(f);
        QString d = destino + '/' + rel;
        if (QFileInfo::exists(d))
            continue;
        QDir().mkpath(QFileInfo(d).absolutePath());
        QFile::copy(f, d);
    }
}

} // namespace

bool CrearRaiz(QString *error) {
    const QString carpetas[] = {Raiz(),           CarpetaBaseFb(),    CarpetaParadox(),
                                CarpetaInformes(), CarpetaPromocion(), CarpetaLocales(),
                                Utilitarios(),     Respaldos(),        Sonidos(),
                                CarpetaSql(),      CarpetaFiscal(),    CarpetaBloqueos()};
    for (const QString &c : carpetas) {
        if (!QDir().mkpath(c)) {
            if (error)
                *error = QStringLiteral("No se pudo crear la carpeta %1").arg(c);
            return false;
        }
    }
    QFile::setPermissions(CarpetaBaseFb(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
    copiarFaltantes(CarpetaInstalacion(), Raiz());
    return true;
}

} // namespace Rutas
