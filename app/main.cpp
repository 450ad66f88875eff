#include "core/Arranque.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("morvanta");
    QApplication::setApplicationDisplayName("Morvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    return Arranque::Ejecutar(app, app.arguments());
}
