/*
 * Round trip for the paradox table helpers. Crear writes a table file from field definitions and
 * rows. Buscar finds the row whose CodBarra equals the key and returns its values by field name,
 * and Leer returns every row. A null QVariant written in a row comes back null.
 */
#include "platform/Paradox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paradox, EscribeYBuscaPorClave) {
    QTemporaryDir dir;
    QString archivo = dir.path() + "/MaesPrdt.db";
    using paradox::Campo;
    const QVector<Campo> campos{{"CodBarra", Campo::Alfa, 15},     {"Descripcion", Campo::Alfa, 50},
                                {"Impuesto", Campo::Corto, 0},     {"Costo", Campo::Numero, 0},
                                {"PrecioVenta", Campo::Numero, 0}, {"Familia", Campo::Alfa, 25}};
    ASSERT_TRUE(paradox::Crear(archivo, campos,
                               {{"7801111111111", "ARROZ 1KG", 0, 800.4, 1090.5, "ABARROTES"},
                                {"7802222222222", "SAL", 2, 100.0, 120.0, QVariant()}}));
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
    // Not finding a key is no error: the optional is empty and error stays empty, while a file
    // that cannot be opened fills error.
    EXPECT_FALSE(paradox::Buscar(archivo, "999", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(paradox::Buscar(dir.path() + "/nada.db", "1", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(paradox::Leer(archivo)->size(), 2);
}
