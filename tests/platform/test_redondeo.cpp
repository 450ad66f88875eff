/*
 * Tests for the Redondeo rounding rules, which use different tie rules. Pesos and DosDecimales
 * round halves to even, Formato rounds halves away from zero when it makes text, Caja rounds
 * totals to tens, and Cantidad keeps three decimals. One test repeats calls under es_CL.UTF-8 to
 * show the numeric locale changes nothing. The last test checks Mascara's display masks under both
 * the C and es_CL locales.
 */
#include "platform/Redondeo.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(Redondeo, PesosEmpataAlPar) {
    // Halves go to the even neighbour: 2.5→2, 3.5→4, 0.5→0, 1990.5→1990. Values off the half round
    // normally, so 2.51→3 and 2.4999→2.
    struct { double x, esperado; } casos[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.51, 3}, {0.5, 0}, {1.5, 2}, {1990.5, 1990}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Pesos(c.x), c.esperado) << c.x;
}

TEST(Redondeo, DosDecimalesEmpataAlPar) {
    // 0.125 is exact in binary, so it is a true tie and goes to the even 0.12; 0.375 likewise goes
    // to 0.38.
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(0.125), 0.12);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(0.375), 0.38);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(1.005), 1.0); // 1.005 is below the tie in binary
}

TEST(Redondeo, FormatoEmpataLejosDelCero) {
    struct { double x; int d; const char *texto; } casos[] = {
        {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.125, 2, "0.13"}, {0.25, 3, "0.250"}, {1.21, 3, "1.210"},
        {0.0, 0, "0"}, {1234.4, 0, "1234"}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Formato(c.x, c.d).toStdString(), c.texto) << c.x;
}

TEST(Redondeo, CajaADecenas) {
    struct { double total, esperado; } casos[] = {
        {1231, 1230}, {1235, 1230}, {1236, 1240}, {1239, 1240}, {1230, 1230}, {5, 0}, {6, 10}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Caja(c.total), c.esperado) << c.total;
}

TEST(Redondeo, CantidadATresDecimales) {
    const struct {
        double x, esperado;
    } casos[] = {{1, 1},           {2, 2},           {0.25, 0.25},     {1.5, 1.5},
                 {0.1235, 0.124},  {0.0005, 0.001},  {2.0004, 2},      {1.1 + 2.2, 3.3},
                 {-1, -1},         {-0.1235, -0.124}, {123456789, 123456789}, {0, 0}};
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(Redondeo::Cantidad(c.x), c.esperado) << c.x;
}

TEST(Redondeo, NoDependeDelLocaleDelProceso) {
    const char *antes = std::setlocale(LC_NUMERIC, nullptr);
    std::string guardado = antes ? antes : "C";
    if (!std::setlocale(LC_NUMERIC, "es_CL.UTF-8"))
        GTEST_SKIP() << "es_CL.UTF-8 is not generated on this machine";
    EXPECT_EQ(Redondeo::Pesos(499.75), 500);
    // 1999 * 0.250 is 499.75, the same total as the line above but reached by a multiplication.
    EXPECT_EQ(Redondeo::Pesos(1999 * 0.250), 500);
    EXPECT_EQ(Redondeo::Formato(1.6, 0).toStdString(), "2");
    EXPECT_EQ(Redondeo::Formato(0.125, 2).toStdString(), "0.13");
    EXPECT_DOUBLE_EQ(Redondeo::Cantidad(0.1235), 0.124);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(0.375), 0.38);
    std::setlocale(LC_NUMERIC, guardado.c_str());
}

// Each display mask as a Chilean reads it, under the C locale and es_CL (process and Qt).
TEST(Redondeo, MascarasComoLasLeeUnChileno) {
    const double valores[] = {0, 5, 1234, 1234567, 0.25, 1.5, -4};
    // From the rows: 0 in a mask forces a digit and # shows one only when there is one, so
    // "####,####" gives nothing for 0 or 0.25. A comma before any point groups thousands with
    // points, and the point marks a comma decimal. With no decimals, 1.5 shows 2.
    const struct {
        const char *mascara;
        const char *textos[7];
    } casos[] = {
        {"0", {"0", "5", "1234", "1234567", "0", "2", "-4"}},
        {"0.00", {"0,00", "5,00", "1234,00", "1234567,00", "0,25", "1,50", "-4,00"}},
        {"0.000", {"0,000", "5,000", "1234,000", "1234567,000", "0,250", "1,500", "-4,000"}},
        {"00.00", {"00,00", "05,00", "1234,00", "1234567,00", "00,25", "01,50", "-04,00"}},
        {"#,##0.00", {"0,00", "5,00", "1.234,00", "1.234.567,00", "0,25", "1,50", "-4,00"}},
        {"####,####", {"", "5", "1.234", "1.234.567", "", "2", "-4"}},
        {"0,0", {"00", "05", "1.234", "1.234.567", "00", "02", "-04"}},
    };
    // The C and Qt default locales are both saved before any change, so both can be put back at
    // the end.
    const std::string antes =
        std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
    const QLocale qtAntes;
    // Every mask must give the same text under both locales: the Chilean marks whichever locale is
    // in force.
    for (const char *locale : {"C", "es_CL.UTF-8"}) {
        // A missing locale fails this test instead of skipping it, and the loop goes on with the
        // other locale.
        if (!std::setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << locale << " is not generated on this machine";
            continue;
        }
        // Qt's default locale follows the C one, using the part before the dot: "C" or "es_CL".
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section('.', 0, 0)));
        for (const auto &c : casos)
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(
                    Redondeo::Mascara(valores[i], QString::fromLatin1(c.mascara)).toStdString(),
                    c.textos[i])
                    << c.mascara << " " << valores[i] << " " << locale;
    }
    QLocale::setDefault(qtAntes);
    std::setlocale(LC_ALL, antes.c_str());
}
