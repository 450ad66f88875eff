#pragma once
// Driving the real program by keys offscreen: the start, the login and the main menu's
// "Sala de Ventas", and small key helpers the scripts of each screen use.

#include "core/Arranque.h"
#include "core/Iniciolb.h"
#include "platform/Pantallas.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace PorTeclas {

// Lets events run until `listo` holds (five seconds at most).
inline void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Types `texto` over what the field holds, then Enter.
inline void teclea(QWidget *w, const QString &texto) {
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

// Queues the scripts of the login (operator and password) and of the main menu, which opens
// "Sala de Ventas" and, once it closes, leaves the program.
inline void EncolarEntrada(const QString &usuario, const QString &clave,
                           std::function<void(QDialog *)> visto) {
    Pantallas::encolarGuion([=](QDialog *d) {
        visto(d);
        teclea(d->focusWidget(), usuario);
        teclea(d->focusWidget(), clave);
    });
    Pantallas::encolarGuion([=](QDialog *d) { // "Sala de Ventas" has the focus
        visto(d);
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
        QTimer::singleShot(0, [] {
            if (Inicio && Inicio->isVisible())
                QTest::keyClick(Inicio, Qt::Key_Escape);
        });
    });
}

// Runs the program from its start form ("&Entrar") with its operation screen; its exit code.
inline int Correr() {
    QTimer::singleShot(0, [] {
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });
    std::unique_ptr<TOprVenta> opr;
    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    int rc = Arranque::Ejecutar(*qApp, {"morvanta"}, [&] {
        opr = std::make_unique<TOprVenta>();
        OprVenta = opr.get();
    });
    QApplication::setQuitOnLastWindowClosed(alCerrar);
    OprVenta = nullptr;
    return rc;
}

} // namespace PorTeclas
