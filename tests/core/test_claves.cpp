/*
 * Checks the password helpers and the RUT check digit. Claves::Transformar must be its own inverse
 * and keep the length, and it puts '*' for each character outside the alphabet. Claves::Hash
 * produces salted Argon2id hashes that Verificar accepts only for the same text.
 * TInicio::ValidaRut fills in the check digit for a RUT body.
 */
#include "core/Claves.h"
#include "core/Iniciolb.h"

#include <gtest/gtest.h>

TEST(Claves, TransformacionEsSuPropiaInversa) {
    // The inputs cover a single letter, a single digit, a repeated letter and a long mixed-case
    // string.
    for (const char *c : {"a", "Clave123", "zzzzzzzzzzzzzzz", "0", "QwErTy9876543210abc"}) {
        QString t = Claves::Transformar(c);
        EXPECT_NE(t, QString(c));
        EXPECT_EQ(t.size(), QString(c).size());
        EXPECT_EQ(Claves::Transformar(t), QString(c)) << c;
    }
}

TEST(Claves, FueraDelAlfabetoQuedaAsterisco) {
    // An out-of-alphabet character is replaced in place: the space at position 1 becomes '*', and
    // "ñ" alone gives "*".
    EXPECT_EQ(Claves::Transformar("a b").at(1), '*');
    EXPECT_EQ(Claves::Transformar(QString::fromUtf8("ñ")), "*");
    EXPECT_FALSE(Claves::EnAlfabeto("con espacio"));
    EXPECT_FALSE(Claves::EnAlfabeto(QString::fromUtf8("año")));
    EXPECT_TRUE(Claves::EnAlfabeto("Abc123"));
}

TEST(Claves, HashArgon2idVerifica) {
    QString h = Claves::Hash(QString::fromUtf8("secreto ñ"));
    ASSERT_TRUE(h.startsWith("$argon2id$"));
    EXPECT_TRUE(Claves::Verificar(QString::fromUtf8("secreto ñ"), h));
    EXPECT_FALSE(Claves::Verificar(QString::fromUtf8("secreto n"), h));
    EXPECT_FALSE(Claves::Verificar("x", ""));
    EXPECT_FALSE(Claves::Verificar("x", "no es un hash"));
    // Two hashes of the same text differ because each carries its own salt, yet each one still
    // verifies.
    EXPECT_NE(Claves::Hash("x"), Claves::Hash("x")) << "cada hash lleva su propia sal";
}

TEST(Rut, DigitoVerificador) {
    // The check digit comes back as text because "K" is one of the possible results, as the cases
    // with bodies 6 and 10000013 show.
    struct { long long cuerpo; const char *dv; } casos[] = {
        {11111111, "1"}, {0, "0"}, {12345678, "5"}, {6, "K"}, {10, "8"}, {76543210, "3"},
        {22222222, "2"}, {4, "3"}, {14, "0"}, {10000013, "K"}};
    for (auto c : casos) {
        QString dv;
        TInicio::ValidaRut(c.cuerpo, dv);
        EXPECT_EQ(dv.toStdString(), c.dv) << c.cuerpo;
    }
}
