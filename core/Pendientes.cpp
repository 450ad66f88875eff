/*
 * Keeps a process-wide list of named screen hooks, each with a test of whether it has been
 * installed. It also reports calls to hooks that are still uninstalled.
 */
#include "core/Pendientes.h"

#include <QtGlobal>

#include <utility>
#include <vector>

namespace Ganchos {

namespace {
// A function-local static is built on first use. Hooks registered from inline variables in any
// translation unit therefore find it ready, whatever the order of static initialisation.
std::vector<std::pair<const char *, std::function<bool()>>> &lista() {
    static std::vector<std::pair<const char *, std::function<bool()>>> l;
    return l;
}
} // namespace

void SinInstalar(const char *nombre) {
    qCritical("Error de programación: el gancho de pantalla %s no está instalado.", nombre);
    // Q_ASSERT_X stops only debug builds; other builds just log.
    Q_ASSERT_X(false, nombre, "screen hook not installed");
}

bool RegistrarEstado(const char *nombre, const std::function<bool()> &instalado) {
    lista().emplace_back(nombre, instalado);
    // Always true, so that the call can initialise each hook's `...Registrado` constant.
    return true;
}

QStringList Pendientes() {
    QStringList r;
    for (const auto &[nombre, instalado] : lista())
        if (!instalado())
            r << QString::fromLatin1(nombre);
    return r;
}

} // namespace Ganchos
