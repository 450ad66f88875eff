/*
 * Checks ReglasParametros::Revisar, which validates the settings form. It returns nothing when the
 * form can be saved, or the first field that blocks saving along with its message. Each case
 * starts from valid settings and changes one or two values. The field and the message must match
 * exactly. The checks run in a fixed order, as the last case shows: the printer type is reported
 * before the length.
 */
#include "core/ReglasParametros.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ReglasParametros;

TEST(ReglasParametros, PrimerCampoQueImpideGrabar) {
    // The baseline leaves the drawer port, discount permission and discount % empty, which are
    // allowed.
    const Ficha buena = [] {
        Ficha f;
        f.descuentoMaximo = "10";
        f.tipoImpresora = "1";
        f.puerto = "LPT1";
        f.largoBoleta = "40";
        f.puertoGaveta = "";
        f.permisoDescuento = "";
        f.porcDescuento = "";
        return f;
    }();
    const char *const SinPorcentaje =
        "Si ingreso un permiso de descuento, debe ingresar un % de descuento";
    const char *const Puerto = "Debe ingresar un valor válido para Puerto.";
    struct {
        const char *caso;
        std::function<void(Ficha &)> cambio;
        std::optional<Campo> campo; // nothing: the settings can be saved
        const char *mensaje;
    } casos[] = {
        {"en regla", [](Ficha &) {}, std::nullopt, ""},
        {"puertos con blancos, gaveta y permiso con su %",
         [](Ficha &f) {
             // Blanks around port names are accepted, and "5,5" with a comma is taken as a number.
             f.puerto = " COM3 ";
             f.puertoGaveta = " COM2 ";
             f.permisoDescuento = "1234";
             f.porcDescuento = "5,5";
         },
         std::nullopt, ""},
        {"descuento máximo no numérico", [](Ficha &f) { f.descuentoMaximo = "diez"; },
         Campo::DescuentoMaximo, "Valor de Descuento Incorrecto."},
        {"tipo con decimales", [](Ficha &f) { f.tipoImpresora = "1.5"; }, Campo::TipoImpresora,
         "Debe ingresar un valor válido para Tipo."},
        {"puerto que no es nombre", [](Ficha &f) { f.puerto = "/dev/lp0"; }, Campo::Puerto, Puerto},
        {"puerto fiscal sin número en el cuarto",
         [](Ficha &f) {
             // In fiscal mode the port needs a digit in its fourth character, and "LP1" has only
             // three characters.
             f.modoFiscal = true;
             f.puerto = "LP1";
         },
         Campo::Puerto, Puerto},
        {"largo vacío", [](Ficha &f) { f.largoBoleta = ""; }, Campo::LargoBoleta,
         "Debe ingresar un valor válido para Largo."},
        {"gaveta que no es nombre", [](Ficha &f) { f.puertoGaveta = "USB"; }, Campo::PuertoGaveta,
         "Debe ingresar un valor válido para Puerto Gaveta."},
        {"permiso sin %", [](Ficha &f) { f.permisoDescuento = "1234"; }, Campo::Descuento,
         SinPorcentaje},
        {"% no numérico", [](Ficha &f) { f.porcDescuento = "x"; }, Campo::Descuento, SinPorcentaje},
        {"tipo y largo malos: el primero",
         [](Ficha &f) {
             // Both fields are bad, but only the printer type is reported.
             f.tipoImpresora = "";
             f.largoBoleta = "";
         },
         Campo::TipoImpresora, "Debe ingresar un valor válido para Tipo."},
    };
    for (const auto &c : casos) {
        Ficha f = buena;
        c.cambio(f);
        const auto falla = Revisar(f);
        ASSERT_EQ(falla.has_value(), c.campo.has_value()) << c.caso;
        if (!falla)
            continue;
        EXPECT_EQ(falla->campo, *c.campo) << c.caso;
        EXPECT_EQ(falla->mensaje, QString::fromUtf8(c.mensaje)) << c.caso;
    }
}
