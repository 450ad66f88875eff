/*
 * Measures the free room on a folder's disk and turns a shortage into the operator's message. A
 * replaceable probe and a replaceable minimum, both file-wide state, let tests fake a nearly full
 * disk.
 */
#include "platform/Disco.h"

#include <QStorageInfo>

#include <utility>

namespace disco {

namespace {
// 32 MiB by default; fijarMinimo changes it for every later check.
qint64 minimo = 32LL * 1024 * 1024;
Sonda sonda;
} // namespace

qint64 libre(const QString &carpeta) {
    if (sonda)
        return sonda(carpeta);
    QStorageInfo d(carpeta);
    if (!d.isValid() || !d.isReady())
        return -1;
    return d.bytesAvailable();
}

Sonda fijarSonda(Sonda s) {
    return std::exchange(sonda, std::move(s));
}

qint64 fijarMinimo(qint64 bytes) {
    return std::exchange(minimo, bytes);
}

namespace {
QString mensaje(const QString &carpeta, qint64 quedan, const QString &consejo) {
    QString r = QStringLiteral("No queda espacio libre en el disco de %1").arg(carpeta);
    if (quedan >= 0)
        r += QStringLiteral(" (quedan %1 MB)").arg(quedan / (1024 * 1024));
    return r + QStringLiteral(". ") +
           (consejo.isEmpty() ? QStringLiteral("Libere espacio y vuelva a intentarlo.") : consejo);
}
} // namespace

QString MensajeLleno(const QString &carpeta, const QString &consejo) {
    return mensaje(carpeta, libre(carpeta), consejo);
}

QString Problema(const QString &carpeta, const QString &consejo) {
    return FaltaLugar(carpeta, 0, consejo);
}

QString FaltaLugar(const QString &carpeta, qint64 bytes, const QString &consejo) {
    const qint64 quedan = libre(carpeta);
    // Unknown room (-1) lets the work go on. Example with the default minimum: 40 MiB free and 10
    // MiB asked leave 30 MiB, below 32 MiB, so the message says quedan 40 MB.
    if (quedan < 0 || quedan - bytes >= minimo)
        return {};
    return mensaje(carpeta, quedan, consejo);
}

} // namespace disco
