#include "core/Esquema.h"

#include "core/CausaBase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <optional>

// The scripts live in a static library: their resource must be registered by hand.
static void registrarScripts() {
    Q_INIT_RESOURCE(schema);
}

namespace Esquema {

QStringList Sentencias(const QString &script) {
    QStringList r;
    QString term = ";";
    QString actual;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString texto = QString(script).replace("\r\n", "\n");
    bool enTexto = false;
    for (int i = 0; i < texto.size(); ++i) {
        QChar c = texto[i];
        if (!enTexto && c == '-' && texto.mid(i, 2) == "--") {
            int fin = texto.indexOf('\n', i);
            i = fin < 0 ? texto.size() : fin - 1;
            continue;
        }
        if (!enTexto && c == '/' && texto.mid(i, 2) == "/*") {
            int fin = texto.indexOf("*/", i + 2);
            i = fin < 0 ? texto.size() : fin + 1;
            actual += ' ';
            continue;
        }
        if (c == '\'')
            enTexto = !enTexto;
        if (!enTexto && texto.mid(i, term.size()) == term) {
            i += term.size() - 1;
            QString t = actual.trimmed();
            actual.clear();
            auto m = setTerm.match(t);
            if (m.hasMatch())
                term = m.captured(1);
            else if (!t.isEmpty())
                r << t;
            continue;
        }
        actual += c;
    }
    if (!actual.trimmed().isEmpty())
        r << actual.trimmed();
    return r;
}

namespace {

QString recurso(const QString &nombre) {
    registrarScripts();
    QFile f(":/schema/" + nombre);
    if (!f.open(QIODevice::ReadOnly))
        throw bd::Error(QStringLiteral("Falta el script %1").arg(nombre));
    return QString::fromUtf8(f.readAll());
}

// The program's steps by number and name; their SQL is read only for a step that runs (an
// up-to-date database needs the last number alone). The names are filtered by hand: a name
// filter would bring in the regular-expression engine at every start.
QVector<Paso> pasosSinTexto() {
    registrarScripts();
    QVector<Paso> r;
    for (const QString &archivo : QDir(":/schema/pasos").entryList(QDir::Files, QDir::Name))
        if (archivo.endsWith(QLatin1String(".sql")))
            r.push_back(
                {archivo.section('_', 0, 0).toInt(), archivo.section('.', 0, 0), QString()});
    return r;
}

// A step of the program without its text (null) reads it from the resources.
QString textoDe(const Paso &p) {
    return p.sql.isNull() ? recurso("pasos/" + p.nombre + ".sql") : p.sql;
}

// Scripts re-created on every upgrade: only CREATE OR ALTER, so running them again is safe.
const QStringList rutinas = {"02_procedimientos.sql", "04_venta.sql"};

// The last object the first release's build made before its seed: each of its DDL statements
// was committed in order, so a database without a mark that has it holds all of them.
const char *const ultimoObjetoInicial = "REGISTRAVENTA";

// A till waits this long in all for another one that is upgrading the same database.
constexpr int esperaMaximaSegundos = 600;

bool esCommit(const QString &s) {
    return s.compare("COMMIT", Qt::CaseInsensitive) == 0 ||
           s.compare("COMMIT WORK", Qt::CaseInsensitive) == 0;
}

bool existeTabla(bd::Transaccion &t, const QString &tabla) {
    return t.primera("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {tabla})
        .has_value();
}

bool existeProcedimiento(bd::Transaccion &t, const QString &nombre) {
    return t.primera("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", {nombre})
        .has_value();
}

QString nombreBase(bd::Conexion &c) {
    return c.parametros().baseDatos;
}

BaseIncompleta incompleta(bd::Conexion &c) {
    const QString base = nombreBase(c);
    return BaseIncompleta(
        QStringLiteral("La base de datos %1 está incompleta: su creación se interrumpió y no "
                       "se usa como base de la tienda. Elimínela%2 y vuelva a crearla con "
                       "morvanta --crear-base.")
            .arg(base, base.contains(':') ? QStringLiteral(" en el servidor") : QString()));
}

void correrEn(bd::Transaccion &t, const QString &script) {
    for (const QString &s : Sentencias(script)) {
        if (esCommit(s))
            continue;
        bd::Sentencia st(t, s);
        st.ejecutar();
    }
}

// Runs `trabajo` in a transaction of its own, starting again when another till holds the
// row it locks: the wait for a lock is bounded by the lock timeout, the whole wait by
// esperaMaximaSegundos.
template <typename F> auto porTurno(bd::Conexion &c, F &&trabajo) {
    QElapsedTimer reloj;
    reloj.start();
    for (int intento = 1;; ++intento) {
        bd::Transaccion t(c);
        try {
            return trabajo(t);
        } catch (const bd::Error &e) {
            t.rollback();
            if (!e.esConflicto())
                throw;
            if (reloj.elapsed() > esperaMaximaSegundos * 1000LL)
                throw bd::Error(QStringLiteral("Otra caja está actualizando la base de datos y "
                                               "no terminó. Intente nuevamente más tarde."),
                                e.gdscode(), e.sqlcode());
            QThread::msleep(10 + 10 * std::min(intento, 20));
        }
    }
}

struct Marca {
    bool hay = false; // the mark table with its rows
    int version = 1;
    std::optional<int> hecha; // the completion row
};

// One read-only look, all a start needs when nothing is pending.
Marca leerMarca(bd::Conexion &c) {
    bd::Transaccion t(c, {.soloLectura = true});
    Marca m;
    QVector<bd::Fila> filas;
    try {
        filas = t.consultar("SELECT ID, VERSION FROM VERSIONESQUEMA");
    } catch (const bd::Error &) {
        // No mark table: the first release, or a build that never got that far.
        t.rollback();
        if (existeTabla(t, "VERSIONESQUEMA"))
            throw;
    }
    for (const bd::Fila &f : filas) {
        m.hay = true;
        if (f[0].toInt() == 1)
            m.version = f[1].toInt();
        else if (f[0].toInt() == 2)
            m.hecha = f[1].toInt();
    }
    if (!m.hay && !existeProcedimiento(t, ultimoObjetoInicial))
        throw incompleta(c);
    return m;
}

// A database of the first release has no mark: it gets one at version 1, complete. (A
// database without a mark that lacks the first release's objects was refused by leerMarca.)
void marcarPrimeraVersion(bd::Conexion &c) {
    // The table is committed before rows go into it. Two tills may race here: the loser's
    // CREATE fails and the table is there anyway.
    {
        bd::Transaccion t(c);
        if (!existeTabla(t, "VERSIONESQUEMA")) {
            try {
                t.ejecutar("CREATE TABLE VERSIONESQUEMA (ID INTEGER NOT NULL PRIMARY KEY, "
                           "VERSION INTEGER NOT NULL)");
                t.commit();
            } catch (const bd::Error &) {
                t.rollback();
                bd::Transaccion t2(c, {.soloLectura = true});
                if (!existeTabla(t2, "VERSIONESQUEMA"))
                    throw;
            }
        }
    }
    bd::Transaccion t(c);
    try {
        t.ejecutar("INSERT INTO VERSIONESQUEMA (ID, VERSION) SELECT R.ID, 1 FROM "
                   "(SELECT 1 AS ID FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE) R "
                   "WHERE NOT EXISTS (SELECT 1 FROM VERSIONESQUEMA)");
        t.commit();
    } catch (const bd::Error &e) {
        // Another till marked it first.
        t.rollback();
        if (!e.esClaveDuplicada() && !e.esConflicto())
            throw;
    }
}

// One step in one transaction with the mark. False when another till ran it already.
bool correrPaso(bd::Conexion &c, const Paso &paso, bool ultimo, int programa) {
    return porTurno(c, [&](bd::Transaccion &t) {
        // The row lock orders tills that start at once: the one that waited finds the mark
        // moved.
        const int marca =
            t.escalar("SELECT VERSION FROM VERSIONESQUEMA WHERE ID = 1 WITH LOCK").toInt();
        if (marca > programa)
            throw BaseMasNueva(marca, programa);
        if (marca >= paso.numero)
            return false;
        try {
            correrEn(t, textoDe(paso));
            if (ultimo)
                for (const QString &r : rutinas)
                    correrEn(t, recurso(r));
            t.ejecutar("UPDATE VERSIONESQUEMA SET VERSION = ? WHERE ID = 1", {paso.numero});
            t.commit();
        } catch (const bd::Error &e) {
            if (e.esConflicto())
                throw;
            throw bd::Error(QStringLiteral("No se pudo actualizar la base de datos con el paso "
                                           "%1 (%2): %3\nLa base de datos sigue en la versión "
                                           "%4 del esquema; el programa no continúa.")
                                .arg(paso.numero)
                                .arg(paso.nombre,
                                     CausaBase::Texto(e, c.parametros(),
                                                      QStringLiteral("el motor rechazó el paso")))
                                .arg(marca),
                            e.gdscode(), e.sqlcode());
        }
        return true;
    });
}

// The seed after the steps, once: the completion row follows the mark in the same
// transaction. `nueva`: a new database has no completion row yet.
void completar(bd::Conexion &c, bool nueva) {
    porTurno(c, [&](bd::Transaccion &t) {
        QVariant hecha;
        if (!nueva) {
            hecha = t.escalar("SELECT VERSION FROM VERSIONESQUEMA WHERE ID = 2 WITH LOCK");
            if (hecha.isNull())
                throw incompleta(c);
        }
        const int marca = t.escalar("SELECT VERSION FROM VERSIONESQUEMA WHERE ID = 1").toInt();
        if (!nueva && hecha.toInt() >= marca)
            return;
        correrEn(t, recurso("03_semilla.sql"));
        if (nueva)
            t.ejecutar("INSERT INTO VERSIONESQUEMA (ID, VERSION) VALUES (2, ?)", {marca});
        else
            t.ejecutar("UPDATE VERSIONESQUEMA SET VERSION = ? WHERE ID = 2", {marca});
        t.commit();
    });
}

int correrPasos(bd::Conexion &c, const QVector<Paso> &pasos, int desde) {
    const int programa = pasos.isEmpty() ? 1 : pasos.last().numero;
    int corridos = 0;
    for (const Paso &p : pasos)
        if (p.numero > desde && correrPaso(c, p, p.numero == programa, programa))
            ++corridos;
    return corridos;
}

} // namespace

void CorrerScript(bd::Conexion &c, const QString &script) {
    bd::Transaccion t(c);
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|RECREATE|DROP|DECLARE|GRANT|COMMENT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    bool nuevos = false;
    for (const QString &s : Sentencias(script)) {
        if (esCommit(s)) {
            t.commit();
            nuevos = false;
            continue;
        }
        const bool esDdl = ddl.match(s).hasMatch();
        // New objects must be committed before rows use them.
        if (nuevos && !esDdl) {
            t.commit();
            nuevos = false;
        }
        bd::Sentencia st(t, s);
        st.ejecutar();
        nuevos = nuevos || esDdl;
    }
    t.commit();
}

QVector<Paso> Pasos() {
    QVector<Paso> r = pasosSinTexto();
    for (Paso &p : r)
        p.sql = textoDe(p);
    return r;
}

BaseMasNueva::BaseMasNueva(int base, int programa)
    : bd::Error(QStringLiteral("La base de datos tiene la versión %1 del esquema y este programa "
                               "sólo conoce hasta la versión %2: fue actualizada por un programa "
                               "más nuevo. Instale en este computador la versión del programa "
                               "que usan las demás cajas.")
                    .arg(base)
                    .arg(programa)),
      base(base), programa(programa) {}

int VersionPrograma() {
    const QVector<Paso> p = pasosSinTexto();
    return p.isEmpty() ? 1 : p.last().numero;
}

int VersionBase(bd::Conexion &c) {
    bd::Transaccion t(c, {.soloLectura = true});
    if (!existeTabla(t, "VERSIONESQUEMA"))
        return 1;
    QVariant v = t.escalar("SELECT VERSION FROM VERSIONESQUEMA WHERE ID = 1");
    return v.isNull() ? 1 : v.toInt();
}

int Actualizar(bd::Conexion &c) {
    return Actualizar(c, pasosSinTexto());
}

int Actualizar(bd::Conexion &c, const QVector<Paso> &pasos) {
    const int programa = pasos.isEmpty() ? 1 : pasos.last().numero;
    Marca m = leerMarca(c);
    if (!m.hay) {
        marcarPrimeraVersion(c);
        m = leerMarca(c);
    }
    if (!m.hecha)
        throw incompleta(c);
    if (m.version > programa)
        throw BaseMasNueva(m.version, programa);
    const bool pendiente =
        *m.hecha < m.version || std::any_of(pasos.begin(), pasos.end(),
                                            [&](const Paso &p) { return p.numero > m.version; });
    if (!pendiente)
        return 0;
    const int corridos = correrPasos(c, pasos, m.version);
    // Also when another till ran the steps: its seed is waited for on the completion row.
    completar(c, false);
    return corridos;
}

void Cargar(bd::Conexion &c) {
    {
        bd::Transaccion t(c);
        t.ejecutar("CREATE TABLE VERSIONESQUEMA (ID INTEGER NOT NULL PRIMARY KEY, "
                   "VERSION INTEGER NOT NULL)");
        t.commit();
    }
    {
        // Version 1 without the completion row: an interrupted build is known as such.
        bd::Transaccion t(c);
        t.ejecutar("INSERT INTO VERSIONESQUEMA (ID, VERSION) VALUES (1, 1)");
        t.commit();
    }
    CorrerScript(c, recurso("01_tablas.sql"));
    correrPasos(c, Pasos(), 1);
    completar(c, true);
}

void Sembrar(bd::Conexion &c) {
    CorrerScript(c, recurso("03_semilla.sql"));
}

QString NombreTemporal(const QString &archivo) {
    return archivo + QStringLiteral(".nueva");
}

void CrearBase(const bd::ParametrosConexion &p) {
    if (p.baseDatos.contains(':')) {
        // A server database cannot be renamed: its completion row tells a finished one.
        bd::Conexion c;
        c.crear(p);
        Cargar(c);
        return;
    }
    if (QFileInfo::exists(p.baseDatos))
        throw bd::Error(QStringLiteral("La base de datos %1 ya existe.").arg(p.baseDatos));
    bd::ParametrosConexion temporal = p;
    temporal.baseDatos = NombreTemporal(p.baseDatos);
    // What an interrupted build left under the temporary name is never a database.
    QFile::remove(temporal.baseDatos);
    try {
        bd::Conexion c;
        c.crear(temporal);
        Cargar(c);
        c.cerrar();
    } catch (...) {
        QFile::remove(temporal.baseDatos);
        throw;
    }
    QFile::setPermissions(temporal.baseDatos, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(temporal.baseDatos, p.baseDatos)) {
        QFile::remove(temporal.baseDatos);
        throw bd::Error(
            QStringLiteral("No se pudo dejar la base de datos nueva en %1.").arg(p.baseDatos));
    }
}

bool Existe(const bd::ParametrosConexion &p) {
    if (!p.baseDatos.contains(':'))
        return QFileInfo::exists(p.baseDatos);
    return bd::Conexion::probar(p);
}

} // namespace Esquema
