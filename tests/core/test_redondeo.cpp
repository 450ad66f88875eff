/*
 * Pins Redondeo's rounding rules with table-driven cases. Pesos and DosDecimales send ties to the
 * even neighbour. Formato sends ties away from zero and pads to the requested decimals. Caja
 * rounds a total to tens, with a final 5 going down.
 */
#include "core/Redondeo.h"

#include <gtest/gtest.h>

// Ties split by parity, not by sign: 2.5 and -2.5 give 2 and -2, while 1.5 and 3.5 both move up to
// the even 2 and 4.
TEST(Redondeo, PesosEmpataAlPar) {
    struct { double x, esperado; } casos[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.51, 3}, {0.5, 0}, {1.5, 2}, {1990.5, 1990}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Pesos(c.x), c.esperado) << c.x;
}

TEST(Redondeo, DosDecimalesEmpataAlPar) {
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(0.125), 0.12);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(0.375), 0.38);
    EXPECT_DOUBLE_EQ(Redondeo::DosDecimales(1.005), 1.0); // 1.005 is below the tie in binary
}

// Unlike Pesos, 2.5 prints as "3" and -2.5 as "-3". The decimals argument also fixes the width, so
// 0.25 with 3 gives "0.250".
TEST(Redondeo, FormatoEmpataLejosDelCero) {
    struct { double x; int d; const char *texto; } casos[] = {
        {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.125, 2, "0.13"}, {0.25, 3, "0.250"}, {1.21, 3, "1.210"},
        {0.0, 0, "0"}, {1234.4, 0, "1234"}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Formato(c.x, c.d).toStdString(), c.texto) << c.x;
}

// A last digit of 5 rounds down and 6 rounds up: 1235 gives 1230, 1236 gives 1240, and a lone 5
// gives 0.
TEST(Redondeo, CajaADecenas) {
    struct { double total, esperado; } casos[] = {
        {1231, 1230}, {1235, 1230}, {1236, 1240}, {1239, 1240}, {1230, 1230}, {5, 0}, {6, 10}};
    for (auto c : casos)
        EXPECT_EQ(Redondeo::Caja(c.total), c.esperado) << c.total;
}
