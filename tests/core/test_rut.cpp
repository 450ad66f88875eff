/*
 * Checks the RUT rules. It covers the check digit, which must agree with the start form's own
 * routine, and the form in which a typed RUT is stored. It also covers case-blind comparison of a
 * K check character, the outcomes of reading a new client's RUT with their messages, and the two
 * forms used when searching.
 */
#include "core/Iniciolb.h"
#include "core/Rut.h"

#include <gtest/gtest.h>

// A body of 6 gives "K" and 14 gives "0". A zero body is accepted with "0", and a negative body is
// refused by both routines.
TEST(ReglaRut, DigitoVerificador) {
    struct {
        long long cuerpo;
        const char *digito; // "" = refused
    } casos[] = {{11111111, "1"}, {12345678, "5"}, {6, "K"},  {14, "0"},  {1, "9"},
                 {76086428, "5"}, {0, "0"},        {-5, ""}, {-12345678, ""}};
    for (auto c : casos) {
        auto d = Rut::DigitoVerificador(c.cuerpo);
        EXPECT_EQ(d ? QString(*d).toStdString() : std::string(), c.digito) << c.cuerpo;
        // The output starts as "X", so a routine that forgot to write it would fail the
        // comparison.
        QString viejo = QStringLiteral("X");
        TInicio::ValidaRut(c.cuerpo, viejo);
        EXPECT_EQ(viejo.toStdString(), c.digito) << "the start form's routine, " << c.cuerpo;
    }
}

// Normalizado drops dots, dashes, blanks and leading zeros, and keeps the check character's case.
// Valido additionally needs the right digit, so "12345678-4" normalizes but is not valid. A zero,
// negative, non-numeric or over-long body gives no stored form.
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

// Format and the case of K are ignored, but two empty strings are not equal.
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

// LeerRut separates four outcomes. Vacio is empty text. NoValido covers a malformed body, a
// missing check character or a zero body. Incorrecto is well formed but has the wrong digit,
// including any letter other than K. Aceptado is right. Both Aceptado and Incorrecto return a
// stored form without leading zeros.
TEST(ReglaRut, RutDeUnClienteNuevo) {
    using E = Rut::EntradaRut;
    struct {
        const char *texto;
        E::Resultado r;
        const char *guardado;
    } casos[] = {
        {"", E::Vacio, ""},
        {"12345678-", E::NoValido, ""},  // no check character
        {"abcdefgh-5", E::NoValido, ""}, // a body that is no number
        {"00000000-0", E::NoValido, ""}, // body 0
        {"12.345.678-5", E::Aceptado, "123456785"},
        {"12345678-6", E::Incorrecto, "123456786"},
        {"10.000.013-k", E::Aceptado, "10000013k"}, // stored as typed
        {"10000013K", E::Aceptado, "10000013K"},
        {"01.234.567-4", E::Aceptado, "12345674"}, // no leading zeros
        {"1234567-4", E::Aceptado, "12345674"},    // seven digits
        {"1.000.005-K", E::Aceptado, "1000005K"},
        {"12.345.678-A", E::Incorrecto, "12345678A"}, // a letter, but not K
        {"12345678z", E::Incorrecto, "12345678z"},
        {"abcdefgh-z", E::NoValido, ""},
    };
    for (const auto &c : casos) {
        const E e = Rut::LeerRut(c.texto);
        EXPECT_EQ(e.resultado, c.r) << c.texto;
        // Only these two outcomes return a stored RUT, so the others are not compared.
        if (e.resultado == E::Aceptado || e.resultado == E::Incorrecto) {
            EXPECT_EQ(e.rut, c.guardado) << c.texto;
        }
    }
    EXPECT_EQ(Rut::MensajeRut(E::Vacio), QString::fromUtf8("Debe Ingresar un Número de Rut."));
    EXPECT_EQ(Rut::MensajeRut(E::NoValido), QString::fromUtf8("Rut No Válido."));
    EXPECT_EQ(Rut::MensajeRut(E::Incorrecto), QString::fromUtf8("Rut Incorrecto."));
}

// FormasRut lists the uppercase K form, then the lowercase one. A RUT ending in a digit is listed
// twice, unchanged.
TEST(ReglaRut, AmbasFormasDelDigitoParaBuscar) {
    for (const char *rut : {"10000013k", "10000013K"})
        EXPECT_EQ(Rut::FormasRut(rut), (QVector<QVariant>{"10000013K", "10000013k"})) << rut;
    EXPECT_EQ(Rut::FormasRut("123456785"), (QVector<QVariant>{"123456785", "123456785"}));
}
