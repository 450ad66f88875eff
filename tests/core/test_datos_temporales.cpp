/*
 * Tests DatosTemporales::Vaciar, which deletes one cash box's scratch sale rows from one table of
 * Tablas, chosen by a window number from 1 to 3. The first test gives every table one row per box,
 * then empties the windows one by one for CAJA1. The second checks that numbers outside the range
 * throw std::out_of_range and delete nothing.
 */
#include "core/DatosTemporales.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using DatosTemporales::Tablas;

class DatosTemporalesTest : public BaseFresca {
protected:
    // The table name is put into the text with arg, while the box is bound as a parameter.
    int filas(const QString &tabla, const char *caja) {
        return T()
            .escalar(QStringLiteral("select count(*) from %1 where CAJA = ?").arg(tabla), {caja})
            .toInt();
    }
};

// Each table loses this box's rows only: the other box's and the other tables' stay.
TEST_F(DatosTemporalesTest, VaciarSoloLaCajaYLaTabla) {
    for (const char *tabla : Tablas)
        for (const char *caja : {"CAJA1", "CAJA2"})
            T().ejecutar(QStringLiteral("insert into %1 (CODIDBASICO, DESCRIPCION, CANTIDAD, "
                                        "CAJA) values ('0001', 'Arroz', 1, ?)")
                             .arg(tabla),
                         {caja});
    T().commit();
    // Window i + 1 maps to Tablas[i]. After i = 1, Tablas[0] and Tablas[1] have no CAJA1 row,
    // Tablas[2] keeps 1, and CAJA2 keeps 1 everywhere.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(Tablas[i]);
        dm->Guardar([&](bd::Transaccion &t) { DatosTemporales::Vaciar(t, i + 1, "CAJA1"); });
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(filas(Tablas[j], "CAJA1"), j <= i ? 0 : 1) << Tablas[j];
            EXPECT_EQ(filas(Tablas[j], "CAJA2"), 1) << Tablas[j];
        }
        // Ends T()'s reading transaction before the next window is emptied.
        T().commit();
    }
}

// A window outside 1 to 3 names no table: refused before any statement.
TEST_F(DatosTemporalesTest, VentanaFueraDeRangoNoBorraNada) {
    T().ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, CANTIDAD, CAJA) values "
                 "('0001', 'Arroz', 1, 'CAJA1')");
    T().commit();
    // 0 and 4 are the values just outside 1 to 3.
    for (int venta : {0, 4})
        EXPECT_THROW(
            dm->Guardar([&](bd::Transaccion &t) { DatosTemporales::Vaciar(t, venta, "CAJA1"); }),
            std::out_of_range);
    EXPECT_EQ(filas("TMPVENTA", "CAJA1"), 1);
}
