/*
 * Checks that DatosLimitesStock::Leer reads a product's four stock limits from its MAESTOCK row as
 * separate optional values, and gives no limits when the row is absent.
 */
#include "back_office/DatosLimitesStock.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

class DatosLimitesStockTest : public BaseFresca {};

// The four limits in column order; a limit never set stays empty; no stock row, no limits.
TEST_F(DatosLimitesStockTest, LeeLosCuatroLimites) {
    // ACTUALNEGOCIO is filled so that a current stock leaking into the limits would show.
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                 "ACTUALNEGOCIO) values ('0001', 2, 12.5, 1, 6, 99)");
    // 0002's minimum is 0, not null, so it comes back as 0 while its unset columns come back
    // empty.
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXSALA) values ('0002', 0, 3)");
    T().commit();
    const struct {
        const char *codigo;
        std::optional<DatosProducto::Limites> limites;
    } casos[] = {
        {"0001", DatosProducto::Limites{2, 12.5, 1, 6}},
        {"0002", DatosProducto::Limites{0, std::nullopt, std::nullopt, 3}},
        {"0003", std::nullopt},
    };
    for (const auto &c : casos)
        EXPECT_EQ(
            dm->Guardar([&](bd::Transaccion &t) { return DatosLimitesStock::Leer(t, c.codigo); }),
            c.limites)
            << c.codigo;
}
