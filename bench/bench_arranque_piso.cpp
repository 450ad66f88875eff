// The floor of the start-up benchmark: Qt Widgets, one embedded attachment, one window shown
// with an empty text box (the start form's login boxes: both load a font and measure it; neither
// shapes text before its first paint). Arguments: the database file and the engine's lock folder.

#include "platform/BaseDatos.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    bd::fijarCarpetaBloqueos(QString::fromLocal8Bit(argv[2]));
    bd::ParametrosConexion p;
    p.baseDatos = QString::fromLocal8Bit(argv[1]);
    bd::Conexion c;
    c.abrir(p);
    QWidget w;
    w.resize(498, 559);
    QLineEdit caja(&w);
    w.show();
    QTimer::singleShot(0, &app, [&] {
        std::puts("ventana: piso");
        w.close();
        app.quit();
    });
    return app.exec();
}
