#include "platform/Pantallas.h"
#include "tests/support/Fixtures.h"

#include <QDialog>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// Once the test has failed, later screens close with their scripts unrun; the main program of
// the tests stops on a fatal failure the same way.
TEST(Guiones, TrasUnaFallaLasPantallasSeCierranSinGuion) {
    bool parar = false;
    Pantallas::fijarParada([&] { return parar; });
    QStringList corridos;
    Pantallas::encolarGuion([&](QDialog *d) {
        corridos << "primero";
        parar = true; // what an ASSERT that broke off leaves behind
        d->accept();
    });
    Pantallas::encolarGuion([&](QDialog *d) {
        corridos << "segundo";
        d->accept();
    });
    QDialog uno, dos;
    EXPECT_EQ(Pantallas::MostrarModal(&uno), QDialog::Accepted);
    EXPECT_EQ(Pantallas::MostrarModal(&dos), QDialog::Rejected);
    EXPECT_FALSE(dos.isVisible());
    EXPECT_EQ(corridos, QStringList{"primero"});
    EXPECT_EQ(Pantallas::guionesPendientes(), 0) << "the script of the closed screen is dropped";
    Pantallas::fijarParada([] { return ::testing::Test::HasFatalFailure(); });
}

namespace {
class GuionSobrante : public BaseFresca {
protected:
    void cerrar() { BaseFresca::TearDown(); }
};
} // namespace

// A script queued for a screen that never opened fails the test that queued it, and is dropped
// so the next test's first screen does not run it.
TEST_F(GuionSobrante, LaBaseFrescaFallaConUnGuionQueNadieTomo) {
    Pantallas::encolarGuion([](QDialog *d) { d->accept(); });
    EXPECT_NONFATAL_FAILURE(cerrar(), "screen scripts queued that no screen took");
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}
