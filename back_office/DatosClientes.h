#pragma once
// Reads and writes of the credit customers (MAESDEUR), their debt totals (TOTDEUDA) and the
// write-off of their debts. Each function works inside the caller's transaction.

#include "platform/BaseDatos.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace DatosClientes {

// A customer's row as stored; a column left null reads as nothing.
struct Ficha {
    QString rut, nombre, direccion, fono, codInterno, codBarra;
    std::optional<int> tipoCredito, estadoCredito;
    std::optional<double> deudaMaxBoleta, deudaMaxLibreta, priFechPago, segFechPago;
};

// A customer as the screen saves it; the second pay day holds the points when they are on.
struct Cliente {
    QString rut, nombre, direccion, fono, codInterno, codBarra;
    int tipoCredito = 0, estadoCredito = 0;
    double deudaMaxBoleta = 0, deudaMaxLibreta = 0;
    int priFechPago = 0;
    qint64 segFechPago = 0;
};

struct Deuda {
    double boleta = 0;  // DEUDABOLETA
    double libreta = 0; // DEUDALIBRETA
};

int Cuenta(bd::Transaccion &t);
// Some customer holds this RUT, written with or without its dash.
bool RutRegistrado(bd::Transaccion &t, const QString &rut);
// The code is free for the customer `rut`: no other customer has it as internal code,
// barcode or RUT.
bool CodigoLibre(bd::Transaccion &t, const QString &codigo, const QString &rut);
std::optional<Ficha> Leer(bd::Transaccion &t, const QString &rut);

// A new customer with its debt-totals row, under an id from IDDEUDOR.
void Agregar(bd::Transaccion &t, const Cliente &c);
// Rewrites the customer found by RUT (the id is drawn again, as a new one does), all but
// the points; `cambioPuntos`, when given, is added to the stored points, never below 0, so
// points another till added meanwhile are kept. Throws bd::Error when the customer is gone.
void Modificar(bd::Transaccion &t, const Cliente &c, std::optional<qint64> cambioPuntos);

// The debt totals row, or nothing when the customer has none.
std::optional<Deuda> Deudas(bd::Transaccion &t, const QString &rut);

struct ResultadoEliminar {
    enum Estado { Eliminado, SinTotales, ConDeuda } estado = Eliminado;
    Deuda deuda; // what is owed, for ConDeuda
};
// Locks the debt totals and reads them again, so a credit that landed meanwhile keeps the
// customer; deletes the customer, its totals and, when the installation has a mirror key,
// its mirror rows only while nothing is owed.
ResultadoEliminar Eliminar(bd::Transaccion &t, const QString &rut, const QString &claveEspejo);

// RUTs of every customer with a debt-totals row, in order.
QStringList Deudores(bd::Transaccion &t);
// Writes off the receipt debt and the passbook rows dated up to `ahora`'s day, logging the
// sum in OPDEUDA; false when the customer owed nothing up to that day (or has no totals).
bool CancelaDeuda(bd::Transaccion &t, const QString &rut, const QDateTime &ahora);

} // namespace DatosClientes
