#pragma once
// Loyalty points of a customer (MAESDEUR.SEGFECHPAGO): the points a sale earns, the lookup by
// RUT and the one way a change of points is written.

#include "platform/BaseDatos.h"

#include <QString>

#include <optional>

namespace Puntos {

// round(afecto / factor); 0 when the factor is 0 or below.
qint64 DeLaVenta(double afecto, double factor);

struct Cliente {
    QString rut;
    QString nombre;
    qint64 acumulado = 0;
};
// The customer whose stored RUT is `rut` (the stored form).
std::optional<Cliente> Buscar(bd::Transaccion &t, const QString &rut);

// A change confirmed in the points dialog. Applied relative to what is stored when it is
// written, so another till's points meanwhile are kept; the balance never goes below 0.
struct Cambio {
    QString rut; // stored form
    QString nombre;
    qint64 sumados = 0;
    qint64 canjeados = 0;
    bool nuevo = false; // not found at lookup: registered with minimal data
};
// Writes the change inside the caller's transaction. A new customer that another till
// created meanwhile is updated, not inserted again.
void Aplicar(bd::Transaccion &t, const Cambio &c);

} // namespace Puntos
