#include "core/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// The scripts live in a static library: their resource must be registered by hand.
static void registrarScripts() { Q_INIT_RESOURCE(schema); }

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

// Scripts re-created on every upgrade: only CREATE OR ALTER, so running them again is safe.
const QStringList rutinas = {"02_procedimientos.sql", "04_venta.sql"};

// Upgrade steps, "NNN_name.sql", in the order of their numbers.
QStringList pasos() {
    registrarScripts();
    QStringList r = QDir(":/schema/pasos").entryList({"*.sql"}, QDir::Files, QDir::Name);
    return r;
}

int numeroPaso(const QString &archivo) { return archivo.section('_', 0, 0).toInt(); }

bool existeTabla(bd::Transaccion &t, const QString &tabla) {
    return t.primera("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {tabla})
        .has_value();
}

// The mark table is committed before any step uses it (new objects take rows only after their
// commit). Two tills may race here: the loser's CREATE fails and the table is there anyway.
void asegurarMarca(bd::Conexion &c) {
    {
        bd::Transaccion t(c);
        if (!existeTabla(t, "VERSIONESQUEMA")) {
            try {
                t.ejecutar("CREATE TABLE VERSIONESQUEMA (ID INTEGER NOT NULL PRIMARY KEY, "
                           "VERSION INTEGER NOT NULL)");
                t.commit();
            } catch (const bd::Error &) {
                t.rollback();
                bd::Transaccion t2(c);
                if (!existeTabla(t2, "VERSIONESQUEMA"))
                    throw;
            }
        }
    }
    bd::Transaccion t(c);
    try {
        t.ejecutar("INSERT INTO VERSIONESQUEMA (ID, VERSION) SELECT 1, 1 FROM RDB$DATABASE "
                   "WHERE NOT EXISTS (SELECT 1 FROM VERSIONESQUEMA)");
        t.commit();
    } catch (const bd::Error &) {
        // Another till inserted the row first.
        t.rollback();
    }
}

void correrEn(bd::Transaccion &t, const QString &script) {
    for (const QString &s : Sentencias(script)) {
        if (s.compare("COMMIT", Qt::CaseInsensitive) == 0 ||
            s.compare("COMMIT WORK", Qt::CaseInsensitive) == 0)
            continue;
        bd::Sentencia st(t, s);
        st.ejecutar();
    }
}

void correr(bd::Conexion &c, const QString &script) {
    bd::Transaccion t(c);
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|RECREATE|DROP|DECLARE|GRANT|COMMENT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &s : Sentencias(script)) {
        if (s.compare("COMMIT", Qt::CaseInsensitive) == 0 ||
            s.compare("COMMIT WORK", Qt::CaseInsensitive) == 0) {
            t.commit();
            continue;
        }
        bd::Sentencia st(t, s);
        st.ejecutar();
        // New objects must be committed before rows use them.
        if (ddl.match(s).hasMatch())
            t.commit();
    }
    t.commit();
}

} // namespace

void Cargar(bd::Conexion &c) {
    correr(c, recurso("01_tablas.sql"));
    Actualizar(c);
}

int VersionPrograma() {
    const QStringList p = pasos();
    return p.isEmpty() ? 1 : numeroPaso(p.last());
}

int VersionBase(bd::Conexion &c) {
    bd::Transaccion t(c, {.soloLectura = true});
    if (!existeTabla(t, "VERSIONESQUEMA"))
        return 1;
    QVariant v = t.escalar("SELECT MAX(VERSION) FROM VERSIONESQUEMA");
    return v.isNull() ? 1 : v.toInt();
}

int Actualizar(bd::Conexion &c) {
    asegurarMarca(c);
    const QStringList lista = pasos();
    const int ultimo = VersionPrograma();
    int corridos = 0;
    for (const QString &archivo : lista) {
        const int n = numeroPaso(archivo);
        bd::Transaccion t(c);
        // The row lock orders tills that start at once: the second one waits, then finds
        // the mark already moved.
        QVariant marca = t.escalar("SELECT VERSION FROM VERSIONESQUEMA WHERE ID = 1 WITH LOCK");
        if (marca.toInt() >= n)
            continue;
        correrEn(t, recurso("pasos/" + archivo));
        if (n == ultimo)
            for (const QString &r : rutinas)
                correrEn(t, recurso(r));
        t.ejecutar("UPDATE VERSIONESQUEMA SET VERSION = ? WHERE ID = 1", {n});
        t.commit();
        ++corridos;
    }
    if (corridos > 0)
        correr(c, recurso("03_semilla.sql"));
    return corridos;
}

void Sembrar(bd::Conexion &c) { correr(c, recurso("03_semilla.sql")); }

void CrearBase(const bd::ParametrosConexion &p) {
    bd::Conexion c;
    c.crear(p);
    try {
        Cargar(c);
    } catch (...) {
        c.cerrar();
        // A half-made embedded file would look like a database next time: remove it.
        if (!p.baseDatos.contains(':') && QFileInfo::exists(p.baseDatos))
            QFile::remove(p.baseDatos);
        throw;
    }
}

bool Existe(const bd::ParametrosConexion &p) {
    if (!p.baseDatos.contains(':'))
        return QFileInfo::exists(p.baseDatos);
    return bd::Conexion::probar(p);
}

} // namespace Esquema
