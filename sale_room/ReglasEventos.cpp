#include "sale_room/ReglasEventos.h"

#include "platform/Redondeo.h"

#include <cmath>

namespace ReglasEventos {

Reparto Repartir(double total, int tripulantes) {
    Reparto r;
    const double t = Redondeo::Pesos(total);
    if (tripulantes <= 0) {
        r.individual = t;
        return r;
    }
    r.individual = Redondeo::Pesos(t / tripulantes);
    r.cargos.assign(tripulantes, r.individual);
    r.precios = r.cargos;
    const double resto = t - r.individual * (tripulantes - 1);
    if (resto >= 0) {
        r.cargos.back() = resto;
        return r;
    }
    // A share rounded up leaves the last member less than nothing: nobody pays a negative sum.
    const double base = std::floor(t / tripulantes);
    const int sobrante = int(t - base * tripulantes);
    r.cargos.assign(tripulantes, base);
    for (int i = 0; i < sobrante; ++i)
        r.cargos[i] += 1;
    r.precios = r.cargos;
    return r;
}

} // namespace ReglasEventos
