/*
 * Table-driven tests for Numero::Leer, which turns typed text into a number checked against a
 * class (Pesos, Cantidad, Decimal) and a sign rule. It returns an empty optional when the text is
 * refused. comprobar runs the whole table; it is called once under the process's current locale
 * and again under es_CL.UTF-8, so results must not follow the C numeric locale. LeerOCero is
 * checked for blank text.
 */
#include "platform/Numero.h"

#include <gtest/gtest.h>

#include <clocale>

using Numero::Clase;
using Numero::Signo;

namespace {

// valor is compared only when valido is true.
struct Caso {
    const char *texto;
    Clase clase;
    Signo signo;
    bool valido;
    double valor;
};

// From the rows: Pesos takes at most nine digits and no decimals (999999999 passes, 1000000000
// fails). Cantidad takes a point or a comma as the decimal mark, at most three decimals, and stays
// below 1000000. Decimal allows six decimals but not seven. nan, inf, exponents, hex and trailing
// letters are refused, and a minus sign only with ConNegativo.
const Caso casos[] = {
    {"1990", Clase::Pesos, Signo::SoloPositivo, true, 1990},
    {" 1990 ", Clase::Pesos, Signo::SoloPositivo, true, 1990},
    {"999999999", Clase::Pesos, Signo::SoloPositivo, true, 999999999},
    {"0001990", Clase::Pesos, Signo::SoloPositivo, true, 1990},
    {"1000000000", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"99999999999999999999", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"19.90", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"-100", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"-100", Clase::Pesos, Signo::ConNegativo, true, -100},
    {"", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"-", Clase::Pesos, Signo::ConNegativo, false, 0},
    {"nan", Clase::Decimal, Signo::SoloPositivo, false, 0},
    {"inf", Clase::Decimal, Signo::SoloPositivo, false, 0},
    {"-inf", Clase::Decimal, Signo::ConNegativo, false, 0},
    {"1e5", Clase::Decimal, Signo::SoloPositivo, false, 0},
    {"0x10", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"12a", Clase::Pesos, Signo::SoloPositivo, false, 0},
    {"0.250", Clase::Cantidad, Signo::SoloPositivo, true, 0.25},
    {"0,250", Clase::Cantidad, Signo::SoloPositivo, true, 0.25},
    {"2,5", Clase::Cantidad, Signo::ConNegativo, true, 2.5},
    {"-2,5", Clase::Cantidad, Signo::ConNegativo, true, -2.5},
    {"0.1235", Clase::Cantidad, Signo::SoloPositivo, false, 0},
    {"1.2.3", Clase::Cantidad, Signo::SoloPositivo, false, 0},
    {"1,2.3", Clase::Decimal, Signo::SoloPositivo, false, 0},
    {",5", Clase::Cantidad, Signo::SoloPositivo, true, 0.5},
    {"1000000", Clase::Cantidad, Signo::SoloPositivo, false, 0},
    {"999999.999", Clase::Cantidad, Signo::SoloPositivo, true, 999999.999},
    {"0.19", Clase::Decimal, Signo::SoloPositivo, true, 0.19},
    {"1234,567891", Clase::Decimal, Signo::SoloPositivo, true, 1234.567891},
    {"1,5678912", Clase::Decimal, Signo::SoloPositivo, false, 0},
};

void comprobar() {
    for (const Caso &c : casos) {
        auto v = Numero::Leer(QString::fromUtf8(c.texto), c.clase, c.signo);
        // ASSERT returns from comprobar at the first case whose acceptance differs, so *v below is
        // read only when a value exists.
        ASSERT_EQ(v.has_value(), c.valido) << c.texto;
        if (c.valido) {
            EXPECT_DOUBLE_EQ(*v, c.valor) << c.texto;
        }
    }
}

} // namespace

TEST(Numero, TablaDeCasos) { comprobar(); }

TEST(Numero, NoDependeDelLocaleDelProceso) {
    // The suite also runs under es_CL.UTF-8; force it here when the machine has it.
    const char *antes = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied first; a
    // null result falls back to "C".
    std::string guardado = antes ? antes : "C";
    if (!std::setlocale(LC_NUMERIC, "es_CL.UTF-8"))
        GTEST_SKIP() << "es_CL.UTF-8 is not generated on this machine";
    comprobar();
    // An ASSERT failure inside comprobar only leaves comprobar, so this restore still runs.
    std::setlocale(LC_NUMERIC, guardado.c_str());
}

TEST(Numero, VacioComoCero) {
    // Blank text reads as 0 instead of as missing, while text that is not a number still gives an
    // empty optional.
    EXPECT_EQ(Numero::LeerOCero("  ", Clase::Pesos), 0.0);
    EXPECT_FALSE(Numero::LeerOCero("x", Clase::Pesos).has_value());
}
