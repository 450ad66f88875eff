/*
 * Checks the customer rules: the table of which credit state each credit kind admits, the mirror
 * cipher against fixed vectors, and Revisar, which walks a customer record field by field and
 * reports the first field that blocks saving. Revisar gets a callback that it asks whether a code
 * may be used by this customer. The test records every code passed to that callback, which shows
 * that badly formed codes are rejected before any lookup.
 */
#include "back_office/ReglasClientes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace ReglasClientes;

TEST(ReglasClientes, TipoYEstadoDeCredito) {
    const QString SinCredito = QString::fromUtf8("Opción no válida. Cliente sin Crédito.");
    const QString EsBoleta = QString::fromUtf8("Opción no válida. Tipo de Crédito es Boleta.");
    const QString EsLibreta = QString::fromUtf8("Opción no válida. Tipo de Crédito es Libreta");
    // Rows: kind Boleta, Libreta, Bol./Lib., Ninguno; columns: the four states.
    const QString esperado[4][4] = {{"", EsBoleta, EsBoleta, ""},
                                    {EsLibreta, "", EsLibreta, ""},
                                    {"", "", "", ""},
                                    {SinCredito, SinCredito, SinCredito, ""}};
    // value_or(QString()) turns "no message" into an empty string, so an empty cell means the pair
    // is accepted. The table shows that the Bol./Lib. kind takes any state, and that the fourth
    // state is accepted with every kind.
    for (int tipo = 0; tipo < 4; ++tipo)
        for (int estado = 0; estado < 4; ++estado)
            EXPECT_EQ(ValidaCreditoEstado(tipo, estado).value_or(QString()), esperado[tipo][estado])
                << tipo << "/" << estado;
}

TEST(ReglasClientes, CifradoEspejoVectoresConocidos) {
    // Worked out with the published PC1 reference routine (128-bit key, letters a..p).
    struct {
        const char *clave, *texto, *cifrado;
    } casos[] = {{"abc123", "12345678K", "ffippfhfdgcojhkddd"},
                 {"xyz987", "7654321k", "hceodikagedcooip"},
                 {"qwe456", "Juan Perez", "ggkefeghnnegcegbjbnc"},
                 {"abc123", "", ""}};
    // Each text is enciphered with its key and compared whole; the last case expects an empty text
    // to yield an empty result.
    for (const auto &c : casos)
        EXPECT_EQ(CifradoEspejo(c.clave, c.texto), c.cifrado) << c.texto;
}

TEST(ReglasClientes, PrimerCampoQueImpideGrabar) {
    // A record that passes every check. Each case copies it and changes one or two fields, so the
    // failure reported comes from those fields alone.
    const Ficha buena = [] {
        Ficha f;
        f.nombre = "Juan Perez";
        f.fono = "221234567";
        f.direccion = "Los Olmos 12";
        f.codInterno = "C001";
        f.codBarra = "7800000000017";
        f.tipoCredito = BolLib;
        f.estadoCredito = HabAmbos;
        f.deuMaxBoleta = "50000";
        f.deuMaxLibreta = "20000";
        f.fechaPago1 = "5";
        f.fechaPago2 = "20";
        return f;
    }();
    const char *const CodInterno =
        "Código Interno no válido o asignado a otro cliente. Debe ingresar nuevamente.";
    const char *const CodBarra =
        "Código de Barra no válido o asignado a otro cliente. Debe ingresar nuevamente.";
    const char *const Boleta1 = "Debe ingresar el monto de deuda máximo boleta del cliente.";
    const char *const Libreta1 = "Debe ingresar el monto de deuda máximo libreta del cliente.";
    // A case with no field expects Revisar to return nothing; its message is then left empty and
    // never compared.
    struct {
        const char *caso;
        std::function<void(Ficha &)> cambio;
        std::optional<Campo> campo; // nothing: the customer can be saved
        const char *mensaje;
    } casos[] = {
        {"todo en regla", [](Ficha &) {}, std::nullopt, ""},
        {"sin nombre", [](Ficha &f) { f.nombre = "  "; }, Campo::Nombre,
         "Debe ingresar el Nombre del Cliente."},
        {"sin nombre ni fono: el primero", [](Ficha &f) { f.nombre = f.fono = ""; }, Campo::Nombre,
         "Debe ingresar el Nombre del Cliente."},
        {"sin fono", [](Ficha &f) { f.fono = ""; }, Campo::Fono,
         "Debe ingresar el teléfono del cliente."},
        {"sin dirección", [](Ficha &f) { f.direccion = " "; }, Campo::Direccion,
         "Debe ingresar la dirección del cliente."},
        {"código interno vacío", [](Ficha &f) { f.codInterno = " "; }, Campo::CodInterno,
         CodInterno},
        {"código interno de 11", [](Ficha &f) { f.codInterno = "ABCDEFGHIJK"; }, Campo::CodInterno,
         CodInterno},
        {"código interno de otro", [](Ficha &f) { f.codInterno = "OTRO"; }, Campo::CodInterno,
         CodInterno},
        {"código de barra vacío", [](Ficha &f) { f.codBarra = ""; }, Campo::CodBarra, CodBarra},
        {"código de barra de otro", [](Ficha &f) { f.codBarra = "OTRO"; }, Campo::CodBarra,
         CodBarra},
        {"sin tipo", [](Ficha &f) { f.tipoCredito = -1; }, Campo::TipoCredito,
         "Debe ingresar un tipo de crédito para el cliente."},
        {"sin estado", [](Ficha &f) { f.estadoCredito = -1; }, Campo::EstadoCredito,
         "Debe ingresar un estado de crédito para el cliente."},
        {"estado que el tipo no admite", [](Ficha &f) { f.tipoCredito = Boleta; },
         Campo::EstadoCredito, "Opción no válida. Tipo de Crédito es Boleta."},
        {"deuda boleta cero", [](Ficha &f) { f.deuMaxBoleta = "0"; }, Campo::DeuMaxBoleta, Boleta1},
        {"deuda boleta no numérica", [](Ficha &f) { f.deuMaxBoleta = "mil"; }, Campo::DeuMaxBoleta,
         Boleta1},
        {"deuda libreta vacía", [](Ficha &f) { f.deuMaxLibreta = ""; }, Campo::DeuMaxLibreta,
         Libreta1},
        {"libreta sola no mira la boleta",
         [](Ficha &f) {
             // With only Libreta credit, a blank Boleta debt limit is still accepted, so the
             // Boleta limit is expected to matter only when the kind includes Boleta.
             f.tipoCredito = Libreta;
             f.estadoCredito = HabLibreta;
             f.deuMaxBoleta = "";
         },
         std::nullopt, ""},
        {"sin crédito no mira deudas",
         [](Ficha &f) {
             // With no credit and the closed state, both debt limits may be blank.
             f.tipoCredito = Ninguno;
             f.estadoCredito = Cerrado;
             f.deuMaxBoleta = f.deuMaxLibreta = "";
         },
         std::nullopt, ""},
        {"primera fecha vacía", [](Ficha &f) { f.fechaPago1 = ""; }, Campo::FechaPago1,
         "Debe ingresar la primera fecha de pago."},
        {"primera fecha sobre 32767", [](Ficha &f) { f.fechaPago1 = "32768"; }, Campo::FechaPago1,
         "Debe ingresar la primera fecha de pago."},
        {"segunda fecha sobre 32767 sin puntos", [](Ficha &f) { f.fechaPago2 = "40000"; },
         Campo::FechaPago2, "Debe ingresar la segunda fecha de pago."},
        {"con puntos la segunda guarda los puntos",
         [](Ficha &f) {
             // Without points, the second payment date must not exceed 32767, the largest signed
             // 16-bit value; with puntosActivos set, 40000 is accepted.
             f.puntosActivos = true;
             f.fechaPago2 = "40000";
         },
         std::nullopt, ""},
    };
    for (const auto &c : casos) {
        Ficha f = buena;
        c.cambio(f);
        QStringList preguntados;
        // The callback logs each code it is asked about and answers false only for "OTRO". Revisar
        // must report that answer as a code assigned to another customer, for both the internal
        // code and the barcode.
        const auto falla = Revisar(f, [&](const QString &codigo) {
            preguntados << codigo;
            return codigo != "OTRO";
        });
        // ASSERT rather than EXPECT ends the test on a mismatch, so *c.campo below is never read
        // from an empty optional.
        ASSERT_EQ(falla.has_value(), c.campo.has_value()) << c.caso;
        if (!falla)
            continue;
        // Only the first failing field comes back: with both name and phone blank, the name is
        // reported.
        EXPECT_EQ(falla->campo, *c.campo) << c.caso;
        EXPECT_EQ(falla->mensaje, QString::fromUtf8(c.mensaje)) << c.caso;
        // The database is asked only about a code of the right form.
        EXPECT_FALSE(preguntados.contains(" ") || preguntados.contains("ABCDEFGHIJK") ||
                     preguntados.contains(""))
            << c.caso;
    }
}
