#include "core/Respaldo.h"

#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Servicios.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace Respaldo {

namespace {

Paso falla = Paso::Ninguno;
std::function<void(const QString &)> dano;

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

void soloDueno(const QString &camino, bool carpeta) {
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (carpeta)
        p |= QFileDevice::ExeOwner;
    QFile::setPermissions(camino, p);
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
    return archivos::escribirAtomico(ArchivoSello(carpeta), (sello + "\r\n").toUtf8(), 0600);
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

// What a backup file must be and hold: its size and SHA-256 when it was written, and the rows
// of each table in the backup's own snapshot.
struct Contenido {
    qint64 bytes = -1;
    QByteArray huella;
    bd::Cuentas filas;
};

QString archivoCuentas(const QString &fbk) {
    return fbk + ".cuentas";
}

QByteArray huellaDe(const QString &archivo, qint64 *bytes) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw bd::Error(QStringLiteral("No se puede leer el respaldo %1.").arg(archivo));
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        throw bd::Error(QStringLiteral("No se puede leer el respaldo %1.").arg(archivo));
    *bytes = f.size();
    return h.result().toHex();
}

Contenido contenidoEscrito(const QString &fbk, const bd::Cuentas &filas) {
    Contenido c;
    c.filas = filas;
    c.huella = huellaDe(fbk, &c.bytes);
    QByteArray texto = "sha256 " + c.huella + "\nbytes " + QByteArray::number(c.bytes) + "\n";
    for (const auto &[tabla, n] : filas)
        texto += "tabla " + tabla.toUtf8() + " " + QByteArray::number(n) + "\n";
    if (!archivos::escribirAtomico(archivoCuentas(fbk), texto, 0600))
        throw bd::Error(QStringLiteral("No se pudo escribir %1.").arg(archivoCuentas(fbk)));
    return c;
}

Contenido leerCuentas(const QString &fbk) {
    QFile f(archivoCuentas(fbk));
    if (!f.open(QIODevice::ReadOnly))
        throw bd::Error(QStringLiteral("El respaldo %1 no tiene su lista de contenido.").arg(fbk));
    Contenido c;
    for (const QByteArray &linea : f.readAll().split('\n')) {
        const QList<QByteArray> campos = linea.trimmed().split(' ');
        if (campos.size() == 2 && campos[0] == "sha256")
            c.huella = campos[1];
        else if (campos.size() == 2 && campos[0] == "bytes")
            c.bytes = campos[1].toLongLong();
        else if (campos.size() == 3 && campos[0] == "tabla")
            c.filas[QString::fromUtf8(campos[1])] = campos[2].toLongLong();
    }
    if (c.huella.isEmpty() || c.bytes < 0 || c.filas.empty())
        throw bd::Error(QStringLiteral("La lista de contenido de %1 está dañada.").arg(fbk));
    return c;
}

// The file is byte for byte the one that was written; nothing else reaches the engine.
void comprobarArchivo(const QString &fbk, const Contenido &c) {
    qint64 bytes = -1;
    const QByteArray huella = huellaDe(fbk, &bytes);
    if (bytes != c.bytes || huella != c.huella)
        throw bd::Error(QStringLiteral("El respaldo %1 no es el que se escribió.").arg(fbk));
}

// The restored database holds every table of the backup with its rows, and only those, and
// is a shop database.
void comprobarFilas(bd::Transaccion &t, const Contenido &c) {
    bd::Cuentas halladas;
    for (const bd::Fila &f :
         t.consultar("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                     "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"))
        halladas[f[0].toString()] = 0;
    for (auto &[tabla, n] : halladas) {
        QString nombre = tabla;
        nombre.replace('"', QStringLiteral("\"\""));
        n = t.escalar("select count(*) from \"" + nombre + "\"").toLongLong();
    }
    for (const char *propia : {"MAESPRDT", "VERSIONESQUEMA"})
        if (!halladas.count(QString::fromLatin1(propia)))
            throw bd::Error(QStringLiteral("El respaldo restaurado no es la base del negocio."));
    for (const auto &[tabla, n] : c.filas) {
        const auto h = halladas.find(tabla);
        if (h == halladas.end())
            throw bd::Error(
                QStringLiteral("Falta la tabla %1 en el respaldo restaurado.").arg(tabla));
        if (h->second != n)
            throw bd::Error(QStringLiteral("La tabla %1 tiene %2 filas restauradas de %3.")
                                .arg(tabla)
                                .arg(h->second)
                                .arg(n));
    }
    for (const auto &[tabla, n] : halladas)
        if (!c.filas.count(tabla))
            throw bd::Error(QStringLiteral("La tabla %1 no estaba en el respaldo.").arg(tabla));
}

// Restores `archivo` into the new embedded file `destino` and checks it against `c`; a
// `soloPrueba` restore is thrown away after the check, so it builds no indexes.
void restaurarYLeer(const QString &archivo, const QString &destino, bool soloPrueba,
                    const Contenido &c) {
    comprobarArchivo(archivo, c);
    QFile::remove(destino);
    bd::ParametrosConexion p;
    p.baseDatos = destino;
    bd::Restaurar(archivo, p, false, soloPrueba);
    bd::Conexion con;
    con.abrir(p);
    bd::Transaccion t(con, {true, false, 0});
    t.iniciar();
    comprobarFilas(t, c);
    t.rollback();
    con.cerrar();
}

// Restores into a test file beside `archivo`, removed afterwards.
void probar(const QString &archivo, const Contenido &c) {
    fallarSi(Paso::Verificacion);
    const QString prueba = QFileInfo(archivo).absolutePath() + "/verificacion.fdb";
    struct Borrar {
        QString f;
        ~Borrar() { QFile::remove(f); }
    } borrar{prueba};
    restaurarYLeer(archivo, prueba, true, c);
}

void cerrarConexion(TMainDataModule &dm) {
    dm.LecturaTrans.rollback();
    dm.DefaultTrans.rollback();
    dm.FirstTrans.rollback();
    dm.SecondTrans.rollback();
    dm.TendaroDB.cerrar();
}

// The file that takes the live one's place, with the live file's permissions; the replaced
// database stays beside it as <live>.anterior (a second name of the same file, so the live
// name never goes missing).
void reemplazar(const QString &nuevo, const QString &vivo) {
    soloDueno(nuevo, false);
    const QByteArray anterior = QFile::encodeName(BaseAnterior(vivo));
    ::unlink(anterior.constData());
    if (::link(QFile::encodeName(vivo).constData(), anterior.constData()) != 0 ||
        ::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(vivo).constData()) != 0)
        throw bd::Error(QStringLiteral("No se pudo reemplazar la base de datos %1.").arg(vivo));
}

void respaldarAntes(TMainDataModule &dm, const QString &sello) {
    QString error;
    if (!Hacer(dm.TendaroDB.parametros(), sello, &error))
        throw bd::Error(QString::fromUtf8(MensajeFalla) + "\n" + error);
}

} // namespace

void Verificar(const QString &archivo) {
    probar(archivo, leerCuentas(archivo));
}

bool EscribirContenido(const QString &archivo, const bd::Cuentas &filas) {
    try {
        contenidoEscrito(archivo, filas);
        return true;
    } catch (const bd::Error &) {
        return false;
    }
}

QString BaseAnterior(const QString &vivo) {
    return vivo + ".anterior";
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
    // Any refusal of the backup itself reads the same to the operator; the engine's code stays.
    auto danado = [](const bd::Error &e) {
        return bd::Error(QString::fromUtf8(MensajeDanado), e.gdscode());
    };
    if (!embebida(p)) {
        if (OtrasCajasConectadas(dm))
            throw bd::Error(QStringLiteral("Hay otras cajas conectadas a la base de datos: "
                                           "ciérrelas antes de recuperar un respaldo."));
        // Copied and checked first: the generation moves along once the live data is saved.
        const QString copia = Rutas::En(Rutas::Respaldos(), "recuperar.fbk");
        struct Borrar {
            QString f;
            ~Borrar() { QFile::remove(f); }
        } borrar{copia};
        try {
            const Contenido c = leerCuentas(archivo);
            QFile::remove(copia);
            if (!archivos::copiar(archivo, copia))
                throw bd::Error(QStringLiteral("No se pudo copiar %1.").arg(archivo));
            probar(copia, c);
        } catch (const bd::Error &e) {
            throw danado(e);
        }
        respaldarAntes(dm, sello);
        cerrarConexion(dm);
        bd::Restaurar(copia, p, true);
        return;
    }
    const QString recuperada = p.baseDatos + ".recuperada";
    struct Borrar {
        QString f;
        ~Borrar() { QFile::remove(f); }
    } borrar{recuperada};
    try {
        fallarSi(Paso::Verificacion);
        restaurarYLeer(archivo, recuperada, false, leerCuentas(archivo));
    } catch (const bd::Error &e) {
        throw danado(e);
    }
    respaldarAntes(dm, sello);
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

// A verified, stamped backup of `p` in the new folder `nueva`, for the shop's user alone;
// throws bd::Error with a Spanish text and leaves no folder behind.
void prepararNueva(const bd::ParametrosConexion &p, const QString &sello, const QString &nueva) {
    QDir(nueva).removeRecursively();
    const QString fbk = ArchivoRespaldo(nueva);
    try {
        if (!QDir().mkpath(nueva))
            throw bd::Error(QStringLiteral("No se pudo crear la carpeta %1.").arg(nueva));
        soloDueno(nueva, true);
        soloDueno(QFileInfo(nueva).absolutePath(), true);
        Contenido c;
        try {
            fallarSi(Paso::Respaldo);
            const bd::Cuentas filas = bd::Respaldar(p, fbk);
            soloDueno(fbk, false);
            c = contenidoEscrito(fbk, filas);
        } catch (const bd::Error &e) {
            throw bd::Error(QStringLiteral("El motor de la base de datos no pudo escribir el "
                                           "respaldo."),
                            e.gdscode());
        }
        if (dano)
            dano(fbk);
        try {
            probar(fbk, c);
        } catch (const bd::Error &e) {
            throw bd::Error(QStringLiteral("El respaldo escrito está incompleto o dañado."),
                            e.gdscode());
        }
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

void fijarDano(std::function<void(const QString &)> d) {
    dano = std::move(d);
}

} // namespace Respaldo
