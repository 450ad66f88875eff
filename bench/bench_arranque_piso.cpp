// The floor of the start-up benchmark: Qt Widgets, one embedded attachment, and one window shown
// as the start form shows itself: its size, the start picture decoded from the file the program
// shows it from (the same decoder) in a label of the same place, the label of the shop's own
// picture, and the two buttons with their captions. That is the least a program showing that
// form does; the program also reads its settings and the cash box's rows, which the floor
// does not. Arguments: the database file, the engine's lock folder and the picture's file.

#include "platform/BaseDatos.h"
#include "platform/Imagenes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    bd::fijarCarpetaBloqueos(QString::fromLocal8Bit(argv[2]));
    bd::ParametrosConexion p;
    p.baseDatos = QString::fromLocal8Bit(argv[1]);
    bd::Conexion c;
    c.abrir(p);
    QWidget w;
    w.resize(498, 559);
    QLabel imagen(&w), propia(&w);
    imagen.setGeometry(0, 0, 498, 300);
    imagen.setAlignment(Qt::AlignCenter);
    propia.setGeometry(99, 310, 300, 170);
    propia.setAlignment(Qt::AlignCenter);
    QPixmap dibujo;
    if (!imagenes::cargar(dibujo, QString::fromLocal8Bit(argv[3])))
        return 3;
    imagen.setPixmap(dibujo);
    QPushButton entrar(QStringLiteral("&Entrar"), &w), salir(QStringLiteral("&Salir"), &w);
    entrar.setGeometry(110, 500, 120, 36);
    salir.setGeometry(268, 500, 120, 36);
    w.show();
    QTimer::singleShot(0, &app, [&] {
        std::puts("ventana: piso");
        w.close();
        app.quit();
    });
    return app.exec();
}
