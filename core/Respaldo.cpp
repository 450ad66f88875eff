#include "core/Respaldo.h"

#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Disco.h"
#include "platform/Servicios.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// Hacer, throwing bd::Error (a full disk as such).
void hacer(const bd::ParametrosConexion &p, const QString &sello);

// Which shop a database is: its identity (made once with the database), its name and its
// operations.
struct Negocio {
    QString identidad, nombre;
    qint64 operaciones = 0;
};

Negocio negocioDe(bd::Transaccion &t) {
    Negocio n;
    if (t.primera("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'IDENTIDADNEGOCIO'"))
        n.identidad = t.escalar("select first 1 trim(IDENTIDAD) from IDENTIDADNEGOCIO order by ID")
                          .toString();
    n.nombre = t.escalar("select first 1 trim(ITEM) from VARIOS where TIPOITEM = 5").toString();
    n.nombre.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    n.operaciones = t.escalar("select count(*) from TOTOPERC").toLongLong();
    return n;
}

// What a backup file must be and hold: its size and SHA-256 when it was written, and the rows
// of each table in the backup's own snapshot; then which shop it is and when it was made
// (none in a list of an older version).
struct Contenido {
    qint64 bytes = -1;
    QByteArray huella;
    bd::Cuentas filas;
    Negocio negocio;
    QString fecha;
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

void escribirCuentas(const QString &fbk, const Contenido &c) {
    QByteArray texto = "sha256 " + c.huella + "\nbytes " + QByteArray::number(c.bytes) + "\n";
    for (const auto &[tabla, n] : c.filas)
        texto += "tabla " + tabla.toUtf8() + " " + QByteArray::number(n) + "\n";
    if (!c.negocio.identidad.isEmpty())
        texto += "negocio " + c.negocio.identidad.toUtf8() + "\nnombre " +
                 c.negocio.nombre.toUtf8() + "\nfecha " + c.fecha.toUtf8() + "\n";
    if (!archivos::escribirAtomico(archivoCuentas(fbk), texto, 0600))
        throw bd::Error(QStringLiteral("No se pudo escribir %1.").arg(archivoCuentas(fbk)));
}

Contenido contenidoEscrito(const QString &fbk, const bd::Cuentas &filas) {
    Contenido c;
    c.filas = filas;
    c.huella = huellaDe(fbk, &c.bytes);
    escribirCuentas(fbk, c);
    return c;
}

Contenido leerCuentas(const QString &fbk) {
    QFile f(archivoCuentas(fbk));
    if (!f.open(QIODevice::ReadOnly))
        throw bd::Error(QStringLiteral("El respaldo %1 no tiene su lista de contenido.").arg(fbk));
    Contenido c;
    for (const QByteArray &linea : f.readAll().split('\n')) {
        const QList<QByteArray> campos = linea.trimmed().split(' ');
        const QString resto = QString::fromUtf8(linea.mid(linea.indexOf(' ') + 1)).trimmed();
        if (campos.size() == 2 && campos[0] == "sha256")
            c.huella = campos[1];
        else if (campos.size() == 2 && campos[0] == "bytes")
            c.bytes = campos[1].toLongLong();
        else if (campos.size() == 3 && campos[0] == "tabla")
            c.filas[QString::fromUtf8(campos[1])] = campos[2].toLongLong();
        else if (campos.size() == 2 && campos[0] == "negocio")
            c.negocio.identidad = resto;
        else if (campos[0] == "nombre")
            c.negocio.nombre = campos.size() > 1 ? resto : QString();
        else if (campos[0] == "fecha")
            c.fecha = campos.size() > 1 ? resto : QString();
    }
    if (c.huella.isEmpty() || c.bytes < 0 || c.filas.empty())
        throw bd::Error(QStringLiteral("La lista de contenido de %1 está dañada.").arg(fbk));
    const auto operaciones = c.filas.find(QStringLiteral("TOTOPERC"));
    c.negocio.operaciones = operaciones == c.filas.end() ? 0 : operaciones->second;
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
Negocio restaurarYLeer(const QString &archivo, const QString &destino, bool soloPrueba,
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
    const Negocio n = negocioDe(t);
    t.rollback();
    con.cerrar();
    return n;
}

// Restores into a test file beside `archivo`, removed afterwards.
Negocio probar(const QString &archivo, const Contenido &c) {
    fallarSi(Paso::Verificacion);
    const QString prueba = QFileInfo(archivo).absolutePath() + "/verificacion.fdb";
    struct Borrar {
        QString f;
        ~Borrar() { QFile::remove(f); }
    } borrar{prueba};
    return restaurarYLeer(archivo, prueba, true, c);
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
// name never goes missing). An earlier <live>.anterior that no backup holds is moved aside,
// never dropped; `sinRespaldo` marks the one kept now so.
void reemplazar(const QString &nuevo, const QString &vivo, bool sinRespaldo) {
    soloDueno(nuevo, false);
    const QString anterior = BaseAnterior(vivo), marca = MarcaSinRespaldo(anterior);
    const QByteArray enc = QFile::encodeName(anterior);
    auto fallo = [&] {
        return bd::Error(QStringLiteral("No se pudo reemplazar la base de datos %1.").arg(vivo));
    };
    if (QFileInfo::exists(marca) && QFileInfo::exists(anterior)) {
        QString aparte;
        for (int i = 1; aparte.isEmpty() || QFileInfo::exists(aparte); ++i)
            aparte = anterior + '.' + QString::number(i);
        if (::rename(enc.constData(), QFile::encodeName(aparte).constData()) != 0)
            throw fallo();
    }
    QFile::remove(marca);
    ::unlink(enc.constData());
    if (::link(QFile::encodeName(vivo).constData(), enc.constData()) != 0)
        throw fallo();
    if (sinRespaldo &&
        !archivos::escribirAtomico(marca,
                                   QStringLiteral("%1 no está en ningún respaldo: la base de "
                                                  "datos no se pudo respaldar antes de ser "
                                                  "reemplazada.\n")
                                       .arg(QFileInfo(anterior).fileName())
                                       .toUtf8(),
                                   0600))
        throw fallo();
    if (::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(vivo).constData()) != 0)
        throw fallo();
}

// A verified backup of the live database as the newest generation. When it cannot be made, an
// embedded database may still be replaced once the operator agrees (`pregunta` names what is
// about to happen); never for a full disk. The answer is whether it is replaced without a
// backup.
bool respaldarAntes(TMainDataModule &dm, const QString &sello, const Confirmar &confirmar,
                    const QString &pregunta, const QString &noHecho) {
    try {
        hacer(dm.TendaroDB.parametros(), sello);
        return false;
    } catch (const bd::Error &e) {
        const QString porque = QString::fromUtf8(MensajeFalla) + " " + e.mensaje();
        if (e.esDiscoLleno() || !embebida(dm.TendaroDB.parametros()) || !confirmar ||
            !confirmar(QStringLiteral("La base de datos actual no se pudo respaldar (está "
                                      "dañada o no se puede leer). Se guardará tal cual como "
                                      "%1; %2")
                           .arg(BaseAnterior(dm.TendaroDB.parametros().baseDatos), pregunta)))
            throw bd::Error(noHecho + "\n" + porque, e.gdscode());
        return true;
    }
}

QString descripcion(const Negocio &n, const QString &fecha) {
    QString r =
        QStringLiteral("«%1»").arg(n.nombre.isEmpty() ? QStringLiteral("sin nombre") : n.nombre);
    if (!fecha.isEmpty())
        r += QStringLiteral(", del %1").arg(fecha);
    return r + QStringLiteral(", %1 operaciones").arg(n.operaciones);
}

// A backup of another shop, of no known shop (an older version's), or holding fewer
// operations than the live database replaces it only once the operator agrees, told both.
// A live database that cannot be read is left to the question about its backup.
void confirmarNegocio(TMainDataModule &dm, const Contenido &c, const QString &sello,
                      const Confirmar &confirmar) {
    Negocio vivo;
    try {
        bd::Transaccion t(dm.TendaroDB, {true, false, 0});
        t.iniciar();
        vivo = negocioDe(t);
        t.rollback();
    } catch (const bd::Error &) {
        return;
    }
    QString porque;
    if (c.negocio.identidad.isEmpty())
        porque = QStringLiteral("El respaldo no dice de qué negocio es (lo hizo una versión "
                                "anterior del programa)");
    else if (c.negocio.identidad != vivo.identidad)
        porque = QStringLiteral("El respaldo es de otro negocio");
    else if (c.negocio.operaciones < vivo.operaciones)
        porque = QStringLiteral("El respaldo tiene menos operaciones que la base de datos actual");
    else
        return;
    porque += QStringLiteral(". Respaldo: %1. Base de datos actual: %2.")
                  .arg(descripcion(c.negocio, c.fecha), descripcion(vivo, sello));
    if (!confirmar || !confirmar(porque + QStringLiteral(" ¿Desea recuperar el respaldo "
                                                         "igualmente?")))
        throw bd::Error(NoRecuperado(porque));
}

// "el respaldo de <its stamp>" or, without a stamp, of its file.
QString nombreRespaldo(const QString &archivo) {
    QFile f(ArchivoSello(QFileInfo(archivo).absolutePath()));
    const QString sello =
        f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
    return sello.isEmpty() ? archivo : sello;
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

QString MarcaSinRespaldo(const QString &anterior) {
    return anterior + ".sinrespaldo";
}

QString NoRecuperado(const QString &porque) {
    return QStringLiteral("No se recuperó el respaldo: la base de datos actual no se "
                          "modificó.\n") +
           porque;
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

void Recuperar(TMainDataModule &dm, const QString &archivo, const QString &sello,
               const Confirmar &confirmar) {
    const bd::ParametrosConexion p = dm.TendaroDB.parametros();
    // Any refusal of the backup itself reads the same to the operator; the engine's code stays.
    auto danado = [](const bd::Error &e) {
        // A disk that filled while the backup was checked is not the backup's fault.
        if (e.esDiscoLleno())
            return bd::Error::DiscoLleno(NoRecuperado(e.mensaje()), e.carpetaLlena(), e.gdscode());
        return bd::Error(QString::fromUtf8(MensajeDanado), e.gdscode());
    };
    const QString noHecho = NoRecuperado({}).trimmed();
    if (!embebida(p)) {
        if (OtrasCajasConectadas(dm))
            throw bd::Error(NoRecuperado(QStringLiteral("Hay otras cajas conectadas a la base "
                                                        "de datos: ciérrelas antes de recuperar "
                                                        "un respaldo.")));
        // Copied and checked first: the generation moves along once the live data is saved.
        const QString copia = Rutas::En(Rutas::Respaldos(), "recuperar.fbk");
        struct Borrar {
            QString f;
            ~Borrar() { QFile::remove(f); }
        } borrar{copia};
        Contenido c;
        try {
            c = leerCuentas(archivo);
            QFile::remove(copia);
            if (!archivos::copiar(archivo, copia))
                throw bd::Error(QStringLiteral("No se pudo copiar %1.").arg(archivo));
            probar(copia, c);
        } catch (const bd::Error &e) {
            throw danado(e);
        }
        confirmarNegocio(dm, c, sello, confirmar);
        // The server's file cannot be kept aside: without a backup of it nothing is replaced.
        respaldarAntes(dm, sello, {}, {}, noHecho);
        cerrarConexion(dm);
        bd::Restaurar(copia, p, true);
        return;
    }
    const QString recuperada = p.baseDatos + ".recuperada";
    struct Borrar {
        QString f;
        ~Borrar() { QFile::remove(f); }
    } borrar{recuperada};
    // The restored file is about the backup's size; a restore needs room for it as well.
    const QString carpeta = QFileInfo(p.baseDatos).absolutePath();
    const QString falta = disco::FaltaLugar(carpeta, 2 * QFileInfo(archivo).size());
    if (!falta.isEmpty())
        throw bd::Error::DiscoLleno(NoRecuperado(falta), carpeta);
    Contenido c;
    try {
        fallarSi(Paso::Verificacion);
        c = leerCuentas(archivo);
        restaurarYLeer(archivo, recuperada, false, c);
    } catch (const bd::Error &e) {
        throw danado(e);
    }
    confirmarNegocio(dm, c, sello, confirmar);
    const bool sinRespaldo =
        respaldarAntes(dm, sello, confirmar,
                       QStringLiteral("¿Desea recuperar el respaldo de %1 igualmente?")
                           .arg(nombreRespaldo(archivo)),
                       noHecho);
    cerrarConexion(dm);
    reemplazar(recuperada, p.baseDatos, sinRespaldo);
}

void InstalarNueva(TMainDataModule &dm, const QString &sello, const Confirmar &confirmar) {
    const bd::ParametrosConexion p = dm.TendaroDB.parametros();
    if (!embebida(p))
        throw bd::Error(QStringLiteral("La base de datos de un servidor se instala en el "
                                       "servidor."));
    bd::ParametrosConexion nueva = p;
    nueva.baseDatos = p.baseDatos + ".instalada";
    QFile::remove(nueva.baseDatos);
    const bool sinRespaldo = respaldarAntes(
        dm, sello, confirmar, QStringLiteral("¿Desea instalar la base de datos nueva igualmente?"),
        QStringLiteral("No se instaló la base de datos nueva: la base de datos "
                       "actual no se modificó."));
    try {
        Esquema::CrearBase(nueva);
    } catch (...) {
        QFile::remove(nueva.baseDatos);
        throw;
    }
    cerrarConexion(dm);
    reemplazar(nueva.baseDatos, p.baseDatos, sinRespaldo);
}

namespace {

// The bytes the database `p` takes; 0 when they cannot be told.
qint64 tamanoBase(const bd::ParametrosConexion &p) {
    if (embebida(p))
        return QFileInfo(p.baseDatos).size();
    try {
        bd::Conexion c;
        c.abrir(p);
        bd::Transaccion t(c, {true, false, 0});
        t.iniciar();
        const qint64 r =
            t.escalar("select MON$PAGES * MON$PAGE_SIZE from MON$DATABASE").toLongLong();
        t.rollback();
        c.cerrar();
        return r;
    } catch (const bd::Error &) {
        return 0;
    }
}

// A verified, stamped backup of `p` in the new folder `nueva`, for the shop's user alone;
// throws bd::Error with a Spanish text and leaves no folder behind.
void prepararNueva(const bd::ParametrosConexion &p, const QString &sello, const QString &nueva) {
    QDir(nueva).removeRecursively();
    const QString fbk = ArchivoRespaldo(nueva), carpetaDisco = QFileInfo(nueva).absolutePath();
    // Neither the backup nor its test restore (no indexes) outgrows the database.
    const QString falta = disco::FaltaLugar(carpetaDisco, 2 * tamanoBase(p));
    if (!falta.isEmpty())
        throw bd::Error::DiscoLleno(falta, carpetaDisco);
    // A step that failed on a disk that filled meanwhile says so.
    auto fallo = [&](const bd::Error &e, const char *texto) {
        const QString lleno = disco::Problema(carpetaDisco);
        if (e.esDiscoLleno() || !lleno.isEmpty())
            return bd::Error::DiscoLleno(lleno.isEmpty() ? e.mensaje() : lleno, carpetaDisco,
                                         e.gdscode());
        return bd::Error(QString::fromUtf8(texto), e.gdscode());
    };
    try {
        if (!QDir().mkpath(nueva))
            throw bd::Error(QStringLiteral("No se pudo crear la carpeta %1.").arg(nueva));
        soloDueno(nueva, true);
        soloDueno(carpetaDisco, true);
        Contenido c;
        try {
            fallarSi(Paso::Respaldo);
            const bd::Cuentas filas = bd::Respaldar(p, fbk);
            soloDueno(fbk, false);
            c = contenidoEscrito(fbk, filas);
        } catch (const bd::Error &e) {
            throw fallo(e, "El motor de la base de datos no pudo escribir el respaldo.");
        }
        if (dano)
            dano(fbk);
        try {
            c.negocio = probar(fbk, c);
        } catch (const bd::Error &e) {
            throw fallo(e, "El respaldo escrito está incompleto o dañado.");
        }
        c.fecha = sello;
        escribirCuentas(fbk, c);
        if (!EscribirSello(nueva, sello))
            throw bd::Error(QStringLiteral("No se pudo escribir %1.").arg(ArchivoSello(nueva)));
    } catch (...) {
        QDir(nueva).removeRecursively();
        throw;
    }
}

} // namespace

namespace {

void hacer(const bd::ParametrosConexion &p, const QString &sello) {
    prepararNueva(p, sello, carpetaNueva());
    QString error;
    if (!rotar(&error)) {
        QDir(carpetaNueva()).removeRecursively();
        throw bd::Error(error);
    }
}

} // namespace

bool Hacer(const bd::ParametrosConexion &p, const QString &sello, QString *error,
           bool *discoLleno) {
    try {
        hacer(p, sello);
    } catch (const bd::Error &e) {
        if (error)
            *error = e.mensaje();
        if (discoLleno)
            *discoLleno = e.esDiscoLleno();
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
