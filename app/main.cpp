#include "app/Aplicacion.h"
#include "app/Pantallas.h"
#include "platform/Estilo.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Reports an exception that escaped a screen instead of ending the program.
    TAplicacion app(argc, argv);
    Estilo::Instalar();
    QApplication::setApplicationName("morvanta");
    QApplication::setApplicationDisplayName("Morvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    TraducirQt(app);
    return Programa::Ejecutar(app, app.arguments());
}
