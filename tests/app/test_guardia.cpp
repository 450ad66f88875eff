/*
 * Checks that Guardia::Proteger catches whatever a callable throws, shows one message worded from
 * it and returns false, and returns true after running a callable that throws nothing. Database
 * errors are worded from their text and code, a standard exception adds its what() to a generic
 * message, and any other thrown value gets the generic message alone. A second test raises a new
 * fault while that message is up and expects it not to open another box.
 */
#include "app/Aplicacion.h"
#include "core/MDataModule.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "tests/support/Respondedor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
const char *const ProblemasConLaBase = "Problemas con la Base. Contacte su Distribuidor.";
} // namespace

TEST(Guardia, UnErrorQueEscapaSeInformaYElProgramaSigue) {
    struct {
        std::function<void()> falla;
        const char *mensaje;
    } casos[] = {
        {[] { throw bd::Error("connection lost", 335544726); }, ProblemasConLaBase},
        // An error that escapes a screen is worded by the same builder as the screens' own.
        {[] { throw bd::Error("lock time-out on wait transaction", 335544510); },
         "La base de datos está ocupada por otra caja. Intente nuevamente."},
        {[] {
             throw bd::Error("arithmetic exception, numeric overflow, or string truncation\n"
                             "-string right truncation\n-expected length 13, actual 20",
                             335544914);
         },
         "Un texto no cabe en la base de datos: caben 13 caracteres y el texto tiene 20. "
         "Acórtelo."},
        {[] { throw std::runtime_error("disco lleno"); },
         "Ocurrió un error inesperado: disco lleno"},
        {[] { throw 7; }, "Ocurrió un error inesperado."},
    };
    // Each case must show its message, keep the exception inside Proteger and return false;
    // termino starts true so a call that never returns leaves the check failing.
    for (auto &c : casos) {
        RespondedorGuion r;
        r.espera(QString::fromUtf8(c.mensaje));
        bool termino = true;
        EXPECT_NO_THROW(termino = Guardia::Proteger(c.falla));
        EXPECT_FALSE(termino);
    }
    RespondedorGuion r;
    bool corrio = false;
    EXPECT_TRUE(Guardia::Proteger([&] { corrio = true; }));
    EXPECT_TRUE(corrio);
}

TEST(Guardia, UnaFallaDentroDelAvisoNoAbreOtroAviso) {
    // A fault while the box is up (its own event loop) is logged, not shown again.
    struct Repite : RespondedorGuion {
        void mensaje(const QString &texto, Dialogos::Tipo tipo) override {
            RespondedorGuion::mensaje(texto, tipo);
            // Re-enters Proteger while the first message is showing; the check below allows only
            // that first message.
            Guardia::Proteger([] { throw bd::Error("otra vez"); });
        }
    } r;
    r.espera(ProblemasConLaBase);
    Guardia::Proteger([] { throw bd::Error("una vez"); });
    EXPECT_EQ(r.vistos.size(), 1);
}
