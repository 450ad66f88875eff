// Builds the template database that every test of one ctest run copies.
#include "tests/support/Fixtures.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: crear_plantilla ARCHIVO\n");
        return 2;
    }
    try {
        return BaseFresca::CrearPlantilla(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
