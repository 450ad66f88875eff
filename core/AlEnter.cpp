/*
 * Installs on a field an event filter that runs an action on Return or keypad Enter and consumes
 * that key press. Every other event passes on. The filter is the field's child, so it is deleted
 * with the field.
 */
#include "core/AlEnter.h"

#include <QKeyEvent>

namespace {
class FiltroEnter : public QObject {
public:
    FiltroEnter(QObject *padre, std::function<void()> accion)
        : QObject(padre), accion_(std::move(accion)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        int k = static_cast<QKeyEvent *>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter)
            return false;
        accion_();
        return true;
    }

private:
    std::function<void()> accion_;
};
} // namespace

void AlEnter(QWidget *campo, std::function<void()> accion) {
    campo->installEventFilter(new FiltroEnter(campo, std::move(accion)));
}
