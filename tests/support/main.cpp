#include "platform/Estilo.h"
#include "platform/Pantallas.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own style, so a screen paints in tests as it does at the shop.
    Estilo::Instalar();
    ::testing::InitGoogleTest(&argc, argv);
    // An ASSERT inside a screen script only leaves the script: later screens close unscripted.
    Pantallas::fijarParada([] { return ::testing::Test::HasFatalFailure(); });
    return RUN_ALL_TESTS();
}
