#include "core/Esquema.h"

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
    correr(c, recurso("02_procedimientos.sql"));
    correr(c, recurso("04_venta.sql"));
    correr(c, recurso("03_semilla.sql"));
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
