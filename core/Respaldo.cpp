#include "core/Respaldo.h"

#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Servicios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace Respaldo {

namespace {

Paso falla = Paso::Ninguno;

QString nombreCarpeta(Generacion g) {
    switch (g) {
    case Generacion::Vigente:
        return QStringLiteral("database_vigente");
    case Generacion::Ultima:
        return QStringLiteral("database_ultima");
    case Generacion::Penultima:
        break;
    }
    return QStringLiteral("database_penultima");
}

QString carpetaNueva() {
    return Rutas::En(Rutas::Respaldos(), "database_nueva");
}
QString carpetaDescarte() {
    return Rutas::En(Rutas::Respaldos(), "database_descarte");
}

void fallarSi(Paso p) {
    if (falla == p)
        throw bd::Error(QStringLiteral("falla de prueba"));
}

bool renombrar(const QString &de, const QString &a) {
    return !QFileInfo::exists(de) || QDir().rename(de, a);
}

// The staging folder becomes the newest generation: penultima is set aside, each generation
// moves one place, staging takes vigente's place; a failed rename puts back what had moved.
bool rotar(QString *error) {
    const QString pen = Carpeta(Generacion::Penultima), ult = Carpeta(Generacion::Ultima),
                  vig = Carpeta(Generacion::Vigente), nueva = carpetaNueva(),
                  descarte = carpetaDescarte();
    QDir(descarte).removeRecursively();
    const QList<QPair<QString, QString>> pasos{
        {pen, descarte}, {ult, pen}, {vig, ult}, {nueva, vig}};
    for (int i = 0; i < pasos.size(); ++i) {
        if (renombrar(pasos[i].first, pasos[i].second))
            continue;
        for (int j = i - 1; j >= 0; --j)
            renombrar(pasos[j].second, pasos[j].first);
        if (error)
            *error = QStringLiteral("No se pudo mover %1.").arg(pasos[i].first);
        return false;
    }
    QDir(descarte).removeRecursively();
    return true;
}

} // namespace

QString Carpeta(Generacion g) {
    return Rutas::En(Rutas::Respaldos(), nombreCarpeta(g));
}
QString ArchivoRespaldo(const QString &carpeta) {
    return Rutas::En(carpeta, "tendaro.fbk");
}
QString ArchivoSello(const QString &carpeta) {
    return Rutas::En(carpeta, "FechaDatabase.txt");
}

QString Sello(const QDateTime &momento) {
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

bool EscribirSello(const QString &carpeta, const QString &sello) {
    return archivos::escribirAtomico(ArchivoSello(carpeta), (sello + "\r\n").toUtf8());
}

std::optional<QString> LeerSello(Generacion g) {
    QFile f(ArchivoSello(Carpeta(g)));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readLine()).trimmed();
}

namespace {

bool embebida(const bd::ParametrosConexion &p) {
    return !p.baseDatos.contains(':');
}

// Restores `archivo` into the new embedded file `destino` and reads it as a shop database; a
// `soloPrueba` restore is thrown away after the read, so it builds no indexes.
void restaurarYLeer(const QString &archivo, const QString &destino, bool soloPrueba) {
    QFile::remove(destino);
    bd::ParametrosConexion p;
    p.baseDatos = destino;
    bd::Restaurar(archivo, p, false, soloPrueba);
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c, {true, false, 0});
    t.iniciar();
    if (t.escalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?", {"MAESPRDT"})
            .toInt() != 1)
        throw bd::Error(QStringLiteral("El respaldo restaurado no es la base del negocio."));
    t.escalar("select count(*) from MAESPRDT");
    t.rollback();
    c.cerrar();
}

void cerrarConexion(TMainDataModule &dm) {
    dm.LecturaTrans.rollback();
    dm.DefaultTrans.rollback();
    dm.FirstTrans.rollback();
    dm.SecondTrans.rollback();
    dm.TendaroDB.cerrar();
}

// The file that takes the live one's place, with the live file's permissions.
void reemplazar(const QString &nuevo, const QString &vivo) {
    QFile::setPermissions(nuevo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(vivo).constData()) != 0)
        throw bd::Error(QStringLiteral("No se pudo reemplazar la base de datos %1.").arg(vivo));
}

void respaldarAntes(TMainDataModule &dm, const QString &sello) {
    QString error;
    if (!Hacer(dm.TendaroDB.parametros(), sello, &error))
        throw bd::Error(QString::fromUtf8(MensajeFalla) + "\n" + error);
}

} // namespace

void Verificar(const QString &archivo) {
    fallarSi(Paso::Verificacion);
    const QString prueba = QFileInfo(archivo).absolutePath() + "/verificacion.fdb";
    struct Borrar {
        QString f;
        ~Borrar() { QFile::remove(f); }
    } borrar{prueba};
    restaurarYLeer(archivo, prueba, true);
}

bool OtrasCajasConectadas(TMainDataModule &dm) {
    if (embebida(dm.TendaroDB.parametros()))
        return false;
    // The monitoring tables keep one picture per transaction: a new one sees who is attached now.
    bd::Transaccion t(dm.TendaroDB, {true, false, 0});
    t.iniciar();
    const bool otras = t.escalar("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                 "CURRENT_CONNECTION and coalesce(MON$SYSTEM_FLAG, 0) = 0")
                           .toInt() > 0;
    t.rollback();
    return otras;
}

void Recuperar(TMainDataModule &dm, const QString &archivo, const QString &sello) {
    const bd::ParametrosConexion p = dm.TendaroDB.parametros();
    if (!embebida(p)) {
        if (OtrasCajasConectadas(dm))
            throw bd::Error(QStringLiteral("Hay otras cajas conectadas a la base de datos: "
                                           "ciérrelas antes de recuperar un respaldo."));
        Verificar(archivo);
        respaldarAntes(dm, sello);
        cerrarConexion(dm);
        bd::Restaurar(archivo, p, true);
        return;
    }
    const QString recuperada = p.baseDatos + ".recuperada";
    try {
        restaurarYLeer(archivo, recuperada, false);
        respaldarAntes(dm, sello);
    } catch (...) {
        QFile::remove(recuperada);
        throw;
    }
    cerrarConexion(dm);
    reemplazar(recuperada, p.baseDatos);
}

void InstalarNueva(TMainDataModule &dm, const QString &sello) {
    const bd::ParametrosConexion p = dm.TendaroDB.parametros();
    if (!embebida(p))
        throw bd::Error(QStringLiteral("La base de datos de un servidor se instala en el "
                                       "servidor."));
    bd::ParametrosConexion nueva = p;
    nueva.baseDatos = p.baseDatos + ".instalada";
    QFile::remove(nueva.baseDatos);
    respaldarAntes(dm, sello);
    try {
        Esquema::CrearBase(nueva);
    } catch (...) {
        QFile::remove(nueva.baseDatos);
        throw;
    }
    cerrarConexion(dm);
    reemplazar(nueva.baseDatos, p.baseDatos);
}

namespace {

// A verified, stamped backup of `p` in the new folder `nueva`; throws bd::Error and leaves
// no folder behind.
void prepararNueva(const bd::ParametrosConexion &p, const QString &sello, const QString &nueva) {
    QDir(nueva).removeRecursively();
    try {
        if (!QDir().mkpath(nueva))
            throw bd::Error(QStringLiteral("No se pudo crear la carpeta %1.").arg(nueva));
        fallarSi(Paso::Respaldo);
        bd::Respaldar(p, ArchivoRespaldo(nueva));
        Verificar(ArchivoRespaldo(nueva));
        if (!EscribirSello(nueva, sello))
            throw bd::Error(QStringLiteral("No se pudo escribir %1.").arg(ArchivoSello(nueva)));
    } catch (...) {
        QDir(nueva).removeRecursively();
        throw;
    }
}

} // namespace

bool Hacer(const bd::ParametrosConexion &p, const QString &sello, QString *error) {
    try {
        prepararNueva(p, sello, carpetaNueva());
    } catch (const bd::Error &e) {
        if (error)
            *error = e.mensaje();
        return false;
    }
    if (!rotar(error)) {
        QDir(carpetaNueva()).removeRecursively();
        return false;
    }
    return true;
}

bool CopiarA(const bd::ParametrosConexion &p, const QString &carpeta, const QString &sello,
             QString *error) {
    const QString nueva = carpeta + ".nueva", descarte = carpeta + ".descarte";
    try {
        prepararNueva(p, sello, nueva);
    } catch (const bd::Error &e) {
        if (error)
            *error = e.mensaje();
        return false;
    }
    QDir(descarte).removeRecursively();
    if (!renombrar(carpeta, descarte) || !QDir().rename(nueva, carpeta)) {
        renombrar(descarte, carpeta);
        QDir(nueva).removeRecursively();
        if (error)
            *error = QStringLiteral("No se pudo reemplazar la carpeta %1.").arg(carpeta);
        return false;
    }
    QDir(descarte).removeRecursively();
    return true;
}

void fijarFalla(Paso p) {
    falla = p;
}

} // namespace Respaldo
