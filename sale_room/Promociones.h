#pragma once
// Promotions at the till: one application of a promotion to the active sale, and the round
// of "&Aceptar" that applies it as many times as the sale's quantities allow. Promoted
// quantities live in VENTAPROMO per cash box and sale window.

#include "platform/BaseDatos.h"

#include <QString>
#include <QVector>

namespace Promociones {

struct Promocion {
    QString codigo, nombre;
};
// The promotions whose name holds `texto` as typed ("%" and "_" stand for themselves, letter
// case counts), by name.
QVector<Promocion> Buscar(bd::Transaccion &t, const QString &texto);

enum class Rechazo { Ninguno, Productos, Cantidades };

// The message of a refusal (empty for Ninguno).
QString Mensaje(Rechazo r);

// Forgets every promotion applied at this cash box (a new operation starts).
void Olvidar(bd::Transaccion &t, const QString &caja);

struct Aplicacion {
    bool aplicada = false;
    Rechazo rechazo = Rechazo::Ninguno;
    double descuento = 0; // discount this application granted
};
// One application in the caller's transaction: every check comes before any write.
Aplicacion AplicaPromocion(bd::Transaccion &t, const QString &codigo, int venta);

struct Ronda {
    int aplicaciones = 0;
    double descuento = 0;         // DescuentoPromocionRonda
    double totalConPromocion = 0; // sum of the sale rows' TOTAL afterwards
    Rechazo rechazo = Rechazo::Ninguno; // why the first application was refused
};
// Applies the promotion again and again until it no longer fits, in the caller's one
// transaction (the caller commits every application or none).
Ronda AplicarRonda(bd::Transaccion &t, const QString &codigo, int venta);

} // namespace Promociones
