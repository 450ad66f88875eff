#pragma once
// Reads and writes of promotions (PROMOCION, DETPROMOCION) and recipes (RECETA), each inside
// the caller's transaction.

#include "platform/BaseDatos.h"

#include <QString>
#include <QVector>

#include <optional>

namespace DatosPromocion {

// One line of a promotion or a recipe, with what the screen computes for it.
struct Linea {
    QString producto; // CODIDBASICO
    QString descripcion;
    double cantidad = 0;
    double precio = 0;      // promotion: the product's sale price when entered
    double precioPromo = 0; // promotion: promotional unit price
    double costoNeto = 0;   // recipe: the ingredient's net cost
    double costoIngre() const { return cantidad * costoNeto; }
};

// A product of the catalogue as the line dialog shows it.
struct Producto {
    QString codigo, descripcion;
    double precioVenta = 0, costoNeto = 0;
};
std::optional<Producto> BuscarProducto(bd::Transaccion &t, const QString &codigo);

bool Existe(bd::Transaccion &t, const QString &codigo);
bool HayPromociones(bd::Transaccion &t);
std::optional<QString> Nombre(bd::Transaccion &t, const QString &codigo);

// FiltraDetalle: the promotion's lines by product code.
QVector<Linea> Detalle(bd::Transaccion &t, const QString &codigo);
// FiltraReceta: the recipe's lines; CostoReceta is the sum of their costoIngre.
QVector<Linea> Receta(bd::Transaccion &t, const QString &codigo);
double Costo(const QVector<Linea> &receta);

// Lines of a code that has no header row (left by an older version) are removed.
void BorraDetalleHuerfano(bd::Transaccion &t, const QString &codigo);

// A new promotion with its lines. False when the code was taken meanwhile (nothing stored).
bool GrabarNueva(bd::Transaccion &t, const QString &codigo, const QString &nombre,
                 const QVector<Linea> &lineas);
void CambiarNombre(bd::Transaccion &t, const QString &codigo, const QString &nombre);
// Replaces the product's line of a saved promotion or adds it; true when it replaced one.
bool GuardarLinea(bd::Transaccion &t, const QString &codigo, const Linea &l);
void BorrarLinea(bd::Transaccion &t, const QString &codigo, const QString &producto);
void Eliminar(bd::Transaccion &t, const QString &codigo);

// Recipe lines: replaced or added (true when replaced), deleted.
bool GuardarLineaReceta(bd::Transaccion &t, const QString &codigo, const Linea &l);
void BorrarLineaReceta(bd::Transaccion &t, const QString &codigo, const QString &producto);

// The made product takes the recipe's cost and the margin it gives at its price; a recipe
// costing nothing leaves both as they are. False when nothing changed.
bool CostoYMargen(double costoReceta, double precioVenta, double &costo, double &margen);

} // namespace DatosPromocion
