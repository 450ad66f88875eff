#include "app/Pantallas.h"
#include "core/Arranque.h"
#include "reports/DatosInforme.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("morvanta");
    QApplication::setApplicationDisplayName("Morvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    Programa::InstalarPantallas();
    std::unique_ptr<TDatosInforme> datosInforme;
    return Arranque::Ejecutar(app, app.arguments(), [&] {
        datosInforme = std::make_unique<TDatosInforme>();
    });
}
