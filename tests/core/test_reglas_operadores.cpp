/*
 * Checks ReglasOperadores::Revisar on an operator record. It returns nothing when the record can
 * be saved, or the first field that blocks saving along with its message. Each case starts from a
 * complete new operator and changes one thing. The field and the text, accents included, must
 * match exactly. The last case fixes the order of checks: the phone is reported before the
 * address.
 */
#include "core/ReglasOperadores.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ReglasOperadores;

TEST(ReglasOperadores, PrimerCampoQueImpideGrabar) {
    // The baseline: a new operator with every text filled and every flag set.
    const Ficha buena = [] {
        Ficha f;
        f.nombre = "Ana Soto";
        f.rut = "12345678-5";
        f.fono = "221234567";
        f.direccion = "Los Olmos 12";
        f.nuevo = true;
        f.rutValido = f.claveConfirmada = f.claveNueva = true;
        return f;
    }();
    const char *const SinRut = "Debe Ingresar el Rut del Cliente.";
    const char *const SinClave = "Debe ingresar la Clave de Acceso.";
    struct {
        const char *caso;
        std::function<void(Ficha &)> cambio;
        std::optional<Campo> campo; // nothing: the operator can be saved
        const char *mensaje;
    } casos[] = {
        {"nuevo en regla", [](Ficha &) {}, std::nullopt, ""},
        {"modificado sin clave nueva",
         [](Ficha &f) {
             // An existing operator can be saved without a new password.
             f.nuevo = false;
             f.claveNueva = false;
         },
         std::nullopt, ""},
        {"sin nombre", [](Ficha &f) { f.nombre = " "; }, Campo::Nombre,
         "Debe ingresar el Nombre del Cliente."},
        {"rut vacío", [](Ficha &f) { f.rut = ""; }, Campo::Nombre, SinRut},
        {"nuevo con rut no aceptado", [](Ficha &f) { f.rutValido = false; }, Campo::IngresoRut,
         SinRut},
        {"modificado con rut no aceptado",
         [](Ficha &f) {
             // For an existing operator a rejected RUT points at Nombre, while for a new one it
             // points at IngresoRut.
             f.nuevo = false;
             f.rutValido = false;
         },
         Campo::Nombre, SinRut},
        {"sin fono", [](Ficha &f) { f.fono = ""; }, Campo::Fono,
         "Debe ingresar el teléfono del cliente."},
        {"clave sin confirmar", [](Ficha &f) { f.claveConfirmada = false; }, Campo::Clave,
         SinClave},
        {"nuevo sin clave nueva", [](Ficha &f) { f.claveNueva = false; }, Campo::Clave, SinClave},
        {"sin dirección", [](Ficha &f) { f.direccion = "  "; }, Campo::Direccion,
         "Debe ingresar la dirección del cliente."},
        {"sin fono ni dirección: el primero", [](Ficha &f) { f.fono = f.direccion = ""; },
         Campo::Fono, "Debe ingresar el teléfono del cliente."},
    };
    for (const auto &c : casos) {
        Ficha f = buena;
        c.cambio(f);
        const auto falla = Revisar(f);
        // ASSERT ends the test when the outcome differs, so the dereference of the expected field
        // below never reads an empty optional.
        ASSERT_EQ(falla.has_value(), c.campo.has_value()) << c.caso;
        if (!falla)
            continue;
        EXPECT_EQ(falla->campo, *c.campo) << c.caso;
        EXPECT_EQ(falla->mensaje, QString::fromUtf8(c.mensaje)) << c.caso;
    }
}
