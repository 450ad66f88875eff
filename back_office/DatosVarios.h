#pragma once
// What the tax and family maintenance screen changes in the VARIOS rows (the tax rates, the
// minimum receipt, the shop's name and address, the product families), with the rules that
// reach past VARIOS to the products. The rows themselves are read and written by core/Varios.
// Each function works inside the caller's transaction.

#include "core/Varios.h"
#include "platform/BaseDatos.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

namespace DatosVarios {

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

} // namespace DatosVarios
