#include "core/Pantalla.h"

#include "platform/ValidadorTexto.h"

#include <QKeyEvent>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

// Watches the keys of a screen's controls. A filter object of its own, so that the screens'
// own event filters neither see nor replace it.
class FiltroTeclado : public QObject {
public:
    explicit FiltroTeclado(TPantalla *p) : QObject(p), p_(p) {}
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            p_->enterDeCampo_ = false;
            return false;
        }
        // A button acts on Enter only when the key was typed on it: Enter in a field that
        // moves the focus to a button must not press that button too.
        if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            if (b->isEnabled())
                b->click();
            return true;
        }
        p_->enterDeCampo_ = true;
        return false;
    }

private:
    TPantalla *p_;
};

TPantalla::TPantalla(QWidget *parent) : QDialog(parent) {}

void TPantalla::prepararTeclado(QAbstractButton *cancelar) {
    cancelar_ = cancelar;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *filtro = new FiltroTeclado(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(filtro);
    // No typed or pasted text carries control characters (ESC p000 in a description would
    // open the drawer when the receipt prints it).
    auto *sinControl = new Texto::ValidadorSinControl(this);
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!e->validator())
            e->setValidator(sinControl);
}

void TPantalla::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        if (cancelar_ && cancelar_->isEnabled())
            cancelar_->click();
        else
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Never the default button. Enter typed on the screen itself acts on its focused button;
        // Enter passed on from a field does not.
        if (!enterDeCampo_) {
            if (auto *b = qobject_cast<QAbstractButton *>(focusWidget()); b && b->isEnabled()) {
                b->click();
                return;
            }
        }
        enterDeCampo_ = false;
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
