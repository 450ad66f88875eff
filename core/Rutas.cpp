#include "core/Rutas.h"

#include "platform/Archivos.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

// The list lives in a static library: its resource must be registered by hand.
static void registrarEnviadas() {
    Q_INIT_RESOURCE(instalacion);
}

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
// The engine maps its lock files and touches their pages later: on a disk the shop's data fills
// that kills the process (SIGBUS). They live in this user's folder of the computer's memory,
// which the shop's data never reaches; the data root's "lock" serves where that folder cannot
// be had safely (missing, or not this user's alone).
QString CarpetaBloqueos() {
    static const QString enMemoria = [] {
        const QString c = QStringLiteral("/dev/shm/morvanta-%1").arg(::getuid());
        const QByteArray n = QFile::encodeName(c);
        ::mkdir(n.constData(), 0700);
        struct stat st;
        if (::lstat(n.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            ((st.st_mode & 077) != 0 && ::chmod(n.constData(), 0700) != 0))
            return QString();
        return c;
    }();
    return enMemoria.isEmpty() ? En(Raiz(), "lock") : enMemoria;
}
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

QByteArray contenido(const QString &archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `datos` to `archivo` through a temporary file renamed over it.
void escribir(const QString &archivo, const QByteArray &datos) {
    QSaveFile f(archivo);
    if (f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size())
        f.commit();
}

// An installed report definition that the installation has mended since: replaced when it
// is byte for byte one the program shipped, else kept (the shop changed it) with the new one
// beside it.
void renovarDefinicion(const QString &nueva, const QString &instalada) {
    const QByteArray datos = contenido(nueva), actuales = contenido(instalada);
    if (datos.isEmpty() || datos == actuales)
        return;
    const QString nombre = QFileInfo(instalada).fileName();
    if (DefinicionEnviada(nombre, actuales)) {
        escribir(instalada, datos);
        QFile::remove(instalada + QStringLiteral(".nuevo"));
    } else if (contenido(instalada + QStringLiteral(".nuevo")) != datos) {
        escribir(instalada + QStringLiteral(".nuevo"), datos);
    }
}

// Copies the installation files that the data root does not have yet; of the files it has,
// only report definitions the program shipped are renewed.
void copiarFaltantes(const QString &origen, const QString &destino) {
    QDir o(origen);
    if (!o.exists())
        return;
    QDirIterator it(origen, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString f = it.next();
        QString rel = o.relativeFilePath(f);
        QString d = destino + '/' + rel;
        if (QFileInfo::exists(d)) {
            if (rel.startsWith(QLatin1String("rpt/")) && rel.endsWith(QLatin1String(".rpt")))
                renovarDefinicion(f, d);
            continue;
        }
        QDir().mkpath(QFileInfo(d).absolutePath());
        if (QFile::copy(f, d))
            QFile::setPermissions(d, QFile::permissions(d) & (QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner));
    }
}

} // namespace

bool DefinicionEnviada(const QString &nombre, const QByteArray &datos) {
    static const QSet<QString> enviadas = [] {
        registrarEnviadas();
        QSet<QString> r;
        QFile f(QStringLiteral(":/instalacion/DefinicionesEnviadas.txt"));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QByteArray &linea : f.readAll().split('\n'))
                if (!linea.trimmed().isEmpty() && !linea.startsWith('#'))
                    r.insert(QString::fromLatin1(linea.trimmed()));
        return r;
    }();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex());
    return enviadas.contains(hash + ' ' + nombre);
}

bool CrearRaiz(QString *error) {
    const QString carpetas[] = {Raiz(),           CarpetaBaseFb(),    CarpetaParadox(),
                                CarpetaInformes(), CarpetaPromocion(), CarpetaLocales(),
                                Utilitarios(),     Respaldos(),        Sonidos(),
                                CarpetaSql(),      CarpetaFiscal(),    CarpetaBloqueos()};
    // An older program left its folders and files open to every user of the computer.
    archivos::hacerPrivada(Raiz());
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
