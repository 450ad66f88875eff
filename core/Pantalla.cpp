#include "core/Pantalla.h"

#include <QKeyEvent>
#include <QPushButton>

TPantalla::TPantalla(QWidget *parent) : QDialog(parent) {}

void TPantalla::prepararTeclado(QAbstractButton *cancelar) {
    cancelar_ = cancelar;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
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
        if (auto *b = qobject_cast<QAbstractButton *>(focusWidget())) {
            if (b->isEnabled())
                b->click();
            return;
        }
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
