#include "sale_room/ReglasEventos.h"

#include <gtest/gtest.h>

TEST(ReglasEventos, CuotasDeLaTripulacion) {
    struct {
        double total;
        int tripulantes;
        double individual;
        std::vector<double> cargos;
    } casos[] = {
        {1000, 3, 333, {333, 333, 334}},
        {1200, 4, 300, {300, 300, 300, 300}},
        {1001, 2, 500, {500, 501}}, // 500.5 goes to the even 500
        {1000, 6, 167, {167, 167, 167, 167, 167, 165}},
        {1000, 0, 1000, {}}, // no crew: nobody is charged
        // The last would owe -1: whole pesos to all, the rest one each to the first.
        {13, 8, 2, {2, 2, 2, 2, 2, 1, 1, 1}},
        {7, 7, 1, {1, 1, 1, 1, 1, 1, 1}},
        {10, 7, 1, {1, 1, 1, 1, 1, 1, 4}}, // the rest is not negative: the last takes it
        {0, 5, 0, {0, 0, 0, 0, 0}},
    };
    for (const auto &c : casos) {
        const ReglasEventos::Reparto r = ReglasEventos::Repartir(c.total, c.tripulantes);
        EXPECT_EQ(r.individual, c.individual) << c.total << "/" << c.tripulantes;
        EXPECT_EQ(r.cargos, c.cargos) << c.total << "/" << c.tripulantes;
        EXPECT_EQ(r.precios.size(), r.cargos.size());
    }
}
