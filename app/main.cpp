#include "app/Aplicacion.h"
#include "app/Pantallas.h"
#include "core/Arranque.h"
#include "platform/Estilo.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char **argv) {
    // The command-line steps open no window: over SSH or in a script there is no display.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    if (Arranque::EsDeTerminal(argumentos)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName("morvanta");
        return Arranque::DeTerminal(app.arguments());
    }
    // Reports an exception that escaped a screen instead of ending the program.
    TAplicacion app(argc, argv);
    Estilo::Instalar();
    QApplication::setApplicationName("morvanta");
    QApplication::setApplicationDisplayName("Morvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    TraducirQt(app);
    return Programa::Ejecutar(app, app.arguments());
}
