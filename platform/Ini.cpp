/*
 * Reads and rewrites an INI file kept as its list of raw lines. lineas() loads the file once into
 * the mutable cache lineas_ and sets ilegible_ when the file exists but cannot be read. leer,
 * tieneSeccion and tieneClave scan that cache, matching headers and "key=" lines without regard to
 * case through esSeccion and esClave. escribir edits a copy of the lines, replaces the whole file
 * with CRLF endings, and only then swaps the copy into the cache, so a failed write leaves the
 * cached lines untouched.
 */
#include "platform/Ini.h"

#include "platform/Archivos.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A header is a trimmed line of at least two characters wrapped in brackets, and the inner text is
// trimmed again, so "[ Puertos ]" names "Puertos" and "[]" names the empty section.
bool esSeccion(const QString &linea, QString *nombre) {
    // A view: a long value line is never copied just to be skipped.
    QStringView t = QStringView(linea).trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *nombre = t.mid(1, t.size() - 2).trimmed().toString();
    return true;
}

// Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". A null `valor`
// lets callers test for the key without building its value.
bool esClave(const QString &linea, const QString &clave, QString *valor) {
    int igual = linea.indexOf('=');
    if (igual < 0)
        return false;
    if (QStringView(linea).left(igual).trimmed().compare(clave, Qt::CaseInsensitive) != 0)
        return false;
    if (valor)
        *valor = linea.mid(igual + 1).trimmed();
    return true;
}

} // namespace

const QStringList &ArchivoIni::lineas() const {
    if (lineas_)
        return *lineas_;
    // The cache is created before the file is tried, so a missing or unreadable file is remembered
    // as empty and is not read again on later calls.
    lineas_.emplace();
    QFile f(camino_);
    if (!f.exists())
        return *lineas_;
    // A directory path counts as unreadable, not as a missing file.
    if (!f.open(QIODevice::ReadOnly) || QFileInfo(camino_).isDir()) {
        ilegible_ = true;
        return *lineas_;
    }
    QString texto = QString::fromUtf8(f.readAll());
    // Lines are split on "\n" after CRLF is folded. A file ending in a line break leaves one empty
    // last piece ("a\nb\n" gives "a", "b", ""), which is dropped.
    texto.replace("\r\n", "\n");
    *lineas_ = texto.split('\n');
    if (!lineas_->isEmpty() && lineas_->last().isEmpty())
        lineas_->removeLast();
    return *lineas_;
}

bool ArchivoIni::legible() const {
    lineas();
    return !ilegible_;
}

QString ArchivoIni::leer(const QString &seccion, const QString &clave,
                         const QString &porDefecto) const {
    // Each header resets `dentro`, so a key matches only between its section's header and the next
    // header. Lines before any header never match, and the first match in the file wins.
    bool dentro = false;
    for (const QString &l : lineas()) {
        QString nombre;
        if (esSeccion(l, &nombre)) {
            dentro = nombre.compare(seccion, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString valor;
        if (dentro && esClave(l, clave, &valor))
            return valor;
    }
    return porDefecto;
}

bool ArchivoIni::tieneClave(const QString &seccion, const QString &clave) const {
    // A value never holds a line break: it stands for a missing key.
    return leer(seccion, clave, QStringLiteral("\n")) != QLatin1String("\n");
}

bool ArchivoIni::tieneSeccion(const QString &seccion) const {
    for (const QString &l : lineas()) {
        QString nombre;
        if (esSeccion(l, &nombre) && nombre.compare(seccion, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ArchivoIni::escribir(const QString &seccion, const QString &clave, const QString &valor) {
    return escribir(seccion, {{clave, valor}});
}

bool ArchivoIni::escribir(const QString &seccion, const QVector<QPair<QString, QString>> &claves) {
    // A file that cannot be read is never replaced by the few keys written here.
    if (!legible())
        return false;
    QStringList l = lineas();
    for (const auto &[clave, valor] : claves) {
        // Each key rescans the whole list, since an earlier key may have inserted lines. `inicio`
        // is the first matching header, `fin` the next header after it, and `donde` the key's
        // first line in that block.
        int inicio = -1, fin = -1, donde = -1;
        for (int i = 0; i < l.size(); ++i) {
            QString nombre;
            if (esSeccion(l[i], &nombre)) {
                if (inicio >= 0 && fin < 0)
                    fin = i;
                if (inicio < 0 && nombre.compare(seccion, Qt::CaseInsensitive) == 0)
                    inicio = i;
                continue;
            }
            if (inicio >= 0 && fin < 0 && donde < 0 && esClave(l[i], clave, nullptr))
                donde = i;
        }
        QString nueva = clave + '=' + valor;
        if (donde >= 0) {
            l[donde] = nueva;
        } else if (inicio >= 0) {
            // The new key goes at the end of its section but before trailing blank lines. With
            // "[S]", "x=1", "" and then "[T]", pos starts at the "[T]" line, steps back over the
            // blank line, and the key lands right after "x=1".
            int pos = fin < 0 ? l.size() : fin;
            while (pos > inicio + 1 && QStringView(l[pos - 1]).trimmed().isEmpty())
                --pos;
            l.insert(pos, nueva);
        } else {
            // A missing section is appended with its key; later keys in the same call find it
            // there.
            l << '[' + seccion + ']' << nueva;
        }
    }
    if (!archivos::escribirAtomico(camino_, (l.join("\r\n") + "\r\n").toUtf8(), 0600))
        return false;
    lineas_ = l;
    return true;
}
