#include "app/Aplicacion.h"
#include "app/Pantallas.h"
#include "core/Arranque.h"
#include "reports/DatosInforme.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/Opventa.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv) {
    // Reports an exception that escaped a screen instead of ending the program.
    TAplicacion app(argc, argv);
    QApplication::setApplicationName("morvanta");
    QApplication::setApplicationDisplayName("Morvanta");
    QApplication::setQuitOnLastWindowClosed(false);
    TraducirQt(app);
    Programa::InstalarPantallas();
    std::unique_ptr<TDatosInforme> datosInforme;
    std::unique_ptr<TOprVenta> oprVenta;
    int r = Arranque::Ejecutar(app, app.arguments(), [&] {
        datosInforme = std::make_unique<TDatosInforme>();
        oprVenta = std::make_unique<TOprVenta>();
        OprVenta = oprVenta.get();
        // A receipt printed just before the program was stopped, or left open on the printer.
        BoletasFiscales::Conciliar();
    });
    OprVenta = nullptr;
    return r;
}
