/*
 * Sends bytes to a named output port. Resolver looks the name up in the [Puertos] section of the
 * given INI file. A value starting with "archivo:" (any case) names a plain file; anything else is
 * a device path. Escribir opens that path for appending, writes until every byte is out, and
 * reports each failure as an Error carrying the system message.
 */
#include "platform/Puertos.h"

#include "platform/Ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Puertos {

namespace {
const QString Prefijo = QStringLiteral("archivo:");
}

Destino Resolver(const QString &puerto, const QString &configIni) {
    const QString nombre = puerto.trimmed();
    if (!NombreValido(nombre))
        throw Error(QStringLiteral("\"%1\" no es un nombre de puerto.").arg(nombre));
    const QString valor = ArchivoIni(configIni).leer(QStringLiteral("Puertos"), nombre).trimmed();
    if (valor.isEmpty())
        throw Error(QStringLiteral("El puerto %1 no está configurado en Config.Ini [Puertos].")
                        .arg(nombre));
    Destino d;
    // "archivo: salida.txt" gives archivo true and camino "salida.txt"; the prefix is cut and the
    // rest trimmed.
    if (valor.startsWith(Prefijo, Qt::CaseInsensitive)) {
        d.archivo = true;
        d.camino = valor.mid(Prefijo.size()).trimmed();
    } else {
        d.camino = valor;
    }
    // A bare "archivo:" leaves an empty path and is refused like a missing entry.
    if (d.camino.isEmpty())
        throw Error(QStringLiteral("El puerto %1 no está configurado en Config.Ini [Puertos].")
                        .arg(nombre));
    return d;
}

void Escribir(const QString &puerto, const QByteArray &bytes, const QString &configIni) {
    const Destino d = Resolver(puerto, configIni);
    // A device is written where it is: never created, never truncated.
    int flags = O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC;
    // Only a plain file is created if missing, with mode 0600.
    if (d.archivo)
        flags |= O_CREAT;
    const QByteArray camino = d.camino.toLocal8Bit();
    const int fd = ::open(camino.constData(), flags, 0600);
    if (fd < 0)
        throw Error(QStringLiteral("No se puede abrir el puerto %1 (%2): %3")
                        .arg(puerto.trimmed(), d.camino, QString::fromLocal8Bit(strerror(errno))));
    qsizetype hecho = 0;
    while (hecho < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + hecho, size_t(bytes.size() - hecho));
        // A write cut short by a signal is retried; a partial write continues from `hecho`.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        if (n <= 0) {
            // errno is saved first because close may overwrite it.
            const int e = errno;
            ::close(fd);
            throw Error(QStringLiteral("No se puede escribir en el puerto %1: %2")
                            .arg(puerto.trimmed(), QString::fromLocal8Bit(strerror(e))));
        }
        hecho += n;
    }
    // An error from close is reported as a write failure too.
    if (::close(fd) != 0)
        throw Error(QStringLiteral("No se puede escribir en el puerto %1: %2")
                        .arg(puerto.trimmed(), QString::fromLocal8Bit(strerror(errno))));
}

} // namespace Puertos
