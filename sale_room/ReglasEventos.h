#pragma once
// Rules of an event's bill: the individual share and what each crew member is charged.

#include <vector>

namespace ReglasEventos {

struct Reparto {
    double individual = 0;      // the share shown, whole pesos
    std::vector<double> cargos; // one per crew member, in crew order; they add up to the total
};

// `total` among `tripulantes`: the share is the total over the crew to the whole peso (a half
// to the even neighbour); every member but the last is charged the share, the last what is
// left. No crew: the share is the total and nobody is charged.
Reparto Repartir(double total, int tripulantes);

} // namespace ReglasEventos
