#include "platform/CampoTexto.h"

#include <QKeyEvent>

bool CampoTexto::esCaracter(const QKeyEvent *e) const {
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m != Qt::NoModifier && m != Qt::ShiftModifier && m != Qt::KeypadModifier)
        return false;
    // Keys from Escape on are the named ones (arrows, Delete, function keys).
    if (e->key() >= Qt::Key_Escape || isReadOnly() || completer() ||
        echoMode() == QLineEdit::PasswordEchoOnEdit)
        return false;
    const QString t = e->text();
    if (t.isEmpty() || t.isRightToLeft())
        return false;
    for (QChar c : t)
        if (!c.isPrint())
            return false;
    return true;
}

bool CampoTexto::event(QEvent *e) {
    // The field keeps a typed character from the window's shortcuts, as QLineEdit does.
    if (e->type() == QEvent::ShortcutOverride && esCaracter(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void CampoTexto::keyPressEvent(QKeyEvent *e) {
    if (!esCaracter(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // What QLineEdit does with a character: replaces the selection, keeps the validator and
    // the maximum length.
    insert(e->text());
    e->accept();
}
