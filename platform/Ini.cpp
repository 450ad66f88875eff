#include "platform/Ini.h"

#include "platform/Archivos.h"

#include <QFile>
#include <QStringList>

namespace {

QStringList lineas(const QString &camino) {
    QFile f(camino);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace("\r\n", "\n");
    QStringList l = texto.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

bool esSeccion(const QString &linea, QString *nombre) {
    QString t = linea.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    *nombre = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool esClave(const QString &linea, const QString &clave, QString *valor) {
    int igual = linea.indexOf('=');
    if (igual < 0)
        return false;
    if (linea.left(igual).trimmed().compare(clave, Qt::CaseInsensitive) != 0)
        return false;
    if (valor)
        *valor = linea.mid(igual + 1);
    return true;
}

} // namespace

QString ArchivoIni::leer(const QString &seccion, const QString &clave,
                         const QString &porDefecto) const {
    bool dentro = false;
    for (const QString &l : lineas(camino_)) {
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

bool ArchivoIni::escribir(const QString &seccion, const QString &clave, const QString &valor) {
    QStringList l = lineas(camino_);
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
        int pos = fin < 0 ? l.size() : fin;
        while (pos > inicio + 1 && l[pos - 1].trimmed().isEmpty())
            --pos;
        l.insert(pos, nueva);
    } else {
        l << '[' + seccion + ']' << nueva;
    }
    return archivos::escribirAtomico(camino_, (l.join("\r\n") + "\r\n").toUtf8(), 0600);
}
