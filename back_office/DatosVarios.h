#pragma once
// Reads and writes of the VARIOS rows the maintenance screen keeps: the tax rates (type 0), the
// minimum receipt (1), the product families (2) and the shop's name (5) and address (6). Each
// function works inside the caller's transaction.

#include "core/Varios.h"
#include "platform/BaseDatos.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

namespace DatosVarios {

// Every VARIOS row, in table order.
QVector<FilaVarios> Filas(bd::Transaccion &t);

// What a save changes; what is not given stays as stored.
struct Cambios {
    std::optional<double> minimo;
    std::optional<QString> nombre, direccion;
    QVector<QPair<QString, double>> tasas; // item and new rate
};
void Grabar(bd::Transaccion &t, const Cambios &c);

bool FamiliaConProductos(bd::Transaccion &t, const QString &nombre);
enum class ResultadoBorrar { Borrada, ConProductos, SinFila };
// Deletes the family unless a product belongs to it (checked in the same transaction).
ResultadoBorrar BorrarFamilia(bd::Transaccion &t, const QString &nombre);
// Renames the family row and the products of that family together.
void RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo);
void AgregarFamilia(bd::Transaccion &t, const QString &nombre);

} // namespace DatosVarios
