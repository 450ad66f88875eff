#include "back_office/ReglasClientes.h"

#include <gtest/gtest.h>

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
    for (const auto &c : casos)
        EXPECT_EQ(CifradoEspejo(c.clave, c.texto), c.cifrado) << c.texto;
}
