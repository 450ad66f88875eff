/*
 * Writes a two-row catalog to a temporary Paradox table with EscribeCatalogo, then reads it back
 * with paradox::Buscar and paradox::Leer. It checks that texts, integers, decimals and a null
 * family come back as written.
 */
#include "platform/Paradox.h"
#include "tests/sale_room/Catalogo.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paradox, EscribeYBuscaPorClave) {
    QTemporaryDir dir;
    QString archivo = dir.path() + "/MaesPrdt.db";
    ASSERT_TRUE(EscribeCatalogo(archivo, {
                                             {"7801111111111", "ARROZ 1KG", "Unidad", 0, 800.4,
                                              30.6, 1090.5, "S", 672.6, 916.4, "A", "ABARROTES"},
                                             {"7802222222222", "SAL", "Unidad", 2, 100.0, 20.0,
                                              120.0, "S", 100.0, 120.0, "A", QVariant()},
                                         }));
    auto r = paradox::Buscar(archivo, "7802222222222");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["Descripcion"].toString(), "SAL");
    EXPECT_EQ((*r)["Impuesto"].toInt(), 2);
    EXPECT_DOUBLE_EQ((*r)["PrecioVenta"].toDouble(), 120.0);
    EXPECT_TRUE((*r)["Familia"].isNull());
    r = paradox::Buscar(archivo, "7801111111111");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ((*r)["Costo"].toDouble(), 800.4);
    EXPECT_EQ((*r)["Familia"].toString(), "ABARROTES");
    QString error;
    // An absent key gives no row and leaves the error text empty, while a file that cannot be
    // opened fills it.
    EXPECT_FALSE(paradox::Buscar(archivo, "999", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(paradox::Buscar(dir.path() + "/nada.db", "1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(paradox::Leer(archivo)->size(), 2);
}
