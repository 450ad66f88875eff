#pragma once
// Rules of an event's bill: the individual share and what each crew member is charged.

#include <vector>

namespace ReglasEventos {

struct Reparto {
    double individual = 0;      // the share shown, whole pesos
    std::vector<double> cargos; // one per crew member, in crew order; they add up to the total
    std::vector<double> precios; // the price on each member's passbook line
};

// `total` among `tripulantes`: the share is the total over the crew to the whole peso (a half
// to the even neighbour); every member but the last is charged the share, the last what is
// left. Where that rest would be negative (13 among 8), everyone is charged the whole pesos
// below the share and the pesos left over go one each to the first members; each passbook
// line then carries its member's own charge. No crew: the share is the total and nobody is
// charged.
Reparto Repartir(double total, int tripulantes);

} // namespace ReglasEventos
