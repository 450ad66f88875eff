#include "core/Iniciolb.h"
#include "core/Rut.h"

#include <gtest/gtest.h>

TEST(ReglaRut, DigitoVerificador) {
    struct {
        long long cuerpo;
        const char *digito; // "" = refused
    } casos[] = {{11111111, "1"}, {12345678, "5"}, {6, "K"},  {14, "0"},  {1, "9"},
                 {76086428, "5"}, {0, "0"},        {-5, ""}, {-12345678, ""}};
    for (auto c : casos) {
        auto d = Rut::DigitoVerificador(c.cuerpo);
        EXPECT_EQ(d ? QString(*d).toStdString() : std::string(), c.digito) << c.cuerpo;
        QString viejo = QStringLiteral("X");
        TInicio::ValidaRut(c.cuerpo, viejo);
        EXPECT_EQ(viejo.toStdString(), c.digito) << "the start form's routine, " << c.cuerpo;
    }
}

TEST(ReglaRut, FormaGuardada) {
    struct {
        const char *tecleado;
        const char *guardado; // "" = not a RUT
        bool valido;
    } casos[] = {
        {"12.345.678-5", "123456785", true},
        {"12345678-5", "123456785", true},
        {"123456785", "123456785", true},
        {" 0012345678-5 ", "123456785", true}, // leading zeros dropped
        {"6-k", "6k", true},                   // check character kept as typed
        {"6-K", "6K", true},
        {"12345678-4", "123456784", false}, // a RUT form with the wrong digit
        {"0-0", "", false},                 // no body
        {"000000000K", "", false},
        {"-6-K", "", false}, // a negative body
        {"12a45678-5", "", false},
        {"1234567890-1", "", false}, // body too long
        {"5", "", false},
        {"", "", false},
        {"12345678-X", "", false},
    };
    for (auto c : casos) {
        auto n = Rut::Normalizado(c.tecleado);
        EXPECT_EQ(n ? n->toStdString() : std::string(), c.guardado) << c.tecleado;
        EXPECT_EQ(Rut::Valido(c.tecleado), c.valido) << c.tecleado;
    }
}

TEST(ReglaRut, ComparacionConKMayusculaOMinuscula) {
    struct {
        const char *a, *b;
        bool iguales;
    } casos[] = {{"6-k", "6K", true},
                 {"0006-K", "6k", true},
                 {"12.345.678-5", "123456785", true},
                 {"12345678-5", "12345679-5", false},
                 {"6-k", "6-1", false},
                 {"", "", false}};
    for (auto c : casos)
        EXPECT_EQ(Rut::Iguales(c.a, c.b), c.iguales) << c.a << " " << c.b;
}
