/*
 * Returns the machine's host name cut at its first dot, unless fijarNombre set a non-empty name,
 * which then wins; a failing gethostname gives an empty name.
 */
#include "platform/Equipo.h"

#include <unistd.h>

namespace {
QString sobrescrito;
}

namespace Equipo {

QString Nombre() {
    if (!sobrescrito.isEmpty())
        return sobrescrito;
    char buf[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so a truncated name is still
    // terminated.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    QString n = QString::fromLocal8Bit(buf);
    int punto = n.indexOf('.');
    return punto >= 0 ? n.left(punto) : n;
}

void fijarNombre(const QString &nombre) { sobrescrito = nombre; }

} // namespace Equipo
