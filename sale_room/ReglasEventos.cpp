#include "sale_room/ReglasEventos.h"

#include "platform/Redondeo.h"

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
    r.cargos.back() = t - r.individual * (tripulantes - 1);
    return r;
}

} // namespace ReglasEventos
