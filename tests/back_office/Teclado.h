#pragma once
// Real key events on whatever has the focus inside a screen.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace teclado {

// The screen is made the active window first, so focus changes send their events.
inline QWidget *foco(QDialog *d) {
    if (!d->isActiveWindow()) {
        d->activateWindow();
        [[maybe_unused]] bool activa = QTest::qWaitForWindowActive(d, 1000);
    }
    return d->focusWidget();
}
inline QString nombreFoco(QDialog *d) {
    QWidget *w = d->focusWidget();
    return w ? w->objectName() : QString();
}
inline void tecla(QDialog *d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(foco(d), k, m);
}
inline void enter(QDialog *d) {
    tecla(d, Qt::Key_Return);
}
// Replaces the text of the focused field, as an operator selecting it and typing would.
inline void escribe(QDialog *d, const QString &texto) {
    QWidget *w = foco(d);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClick(w, Qt::Key_Backspace);
    QTest::keyClicks(w, texto);
}
inline void escribeEnter(QDialog *d, const QString &texto) {
    escribe(d, texto);
    enter(d);
}
template <typename T> T *hijo(QDialog *d, const char *nombre) {
    return d->findChild<T *>(QString::fromLatin1(nombre));
}

} // namespace teclado
