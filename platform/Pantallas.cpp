/*
 * Shows dialogs modally and lets tests drive them: each dialog shown takes the next queued script,
 * which runs from a zero-delay timer once exec() has started the dialog's own event loop.
 */
#include "platform/Pantallas.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace {
std::deque<Pantallas::Guion> guiones;
std::function<bool()> parada;
}

namespace Pantallas {

int MostrarModal(QDialog *d) {
    // Once `parada` reports failure, the next script is discarded unrun and the dialog is rejected
    // as soon as its loop starts.
    if (parada && parada()) {
        if (!guiones.empty())
            guiones.pop_front();
        QPointer<QDialog> p(d);
        // The timer is tied to the dialog and the QPointer is checked, so a dialog already
        // destroyed or closed is left alone.
        QTimer::singleShot(0, d, [p] {
            if (p && p->isVisible())
                p->reject();
        });
    } else if (!guiones.empty()) {
        Guion g = std::move(guiones.front());
        guiones.pop_front();
        QPointer<QDialog> p(d);
        QTimer::singleShot(0, d, [p, g] {
            if (!p)
                return;
            g(p);
            // The dialog is checked again because the script may have closed or destroyed it. One
            // left open is rejected so exec() returns.
            if (p && p->isVisible())
                p->reject();
        });
    }
    return d->exec();
}

void encolarGuion(Guion g) { guiones.push_back(std::move(g)); }
void limpiarGuiones() { guiones.clear(); }
int guionesPendientes() { return static_cast<int>(guiones.size()); }
void fijarParada(std::function<bool()> p) {
    parada = std::move(p);
}

} // namespace Pantallas
