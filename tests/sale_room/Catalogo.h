/*
 * Seeds products into the test database and writes a Paradox-format auxiliary catalogue for the
 * sale entry tests. AgregaProducto turns its arguments into a Semilla::Producto and sows it inside
 * the caller's open transaction, so the caller decides when to commit. EscribeCatalogo builds the
 * fixed field list and hands it, with the given rows, to paradox::Crear.
 */
#pragma once
// Small product catalogue for the sale entry tests.

#include "platform/BaseDatos.h"
#include "tests/support/Semillas.h"

#include <QString>

inline void AgregaProducto(bd::Transaccion &t, const QString &codigo, const QString &descripcion,
                           double precio, const QString &medida = "Unidad",
                           const QString &barra = {}, const QString &ampliado = {},
                           const QString &familia = {}, int impuesto = 0,
                           std::optional<double> stock = 10.0, double minimo = 2) {
    // Empty barcode or extended code become absent values rather than empty strings, so those
    // optional columns are left unset.
    auto texto = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); };
    Semilla::Producto p{.codigo = codigo,
                        .barra = texto(barra),
                        .ampliado = texto(ampliado),
                        .descripcion = descripcion,
                        .medida = medida,
                        .impuesto = impuesto,
                        .precioVenta = precio,
                        .familia = familia};
    // Passing std::nullopt for stock seeds the product with no stock record; otherwise the
    // defaults give a current business stock of 10 and a minimum of 2.
    if (stock)
        p.stock = Semilla::Stock{
            .descripcion = descripcion, .minNegocio = minimo, .actualNegocio = *stock};
    Semilla::Sembrar(t, p);
}

#include "platform/Paradox.h"

// The auxiliary catalogue MaesPrdt.db with the fields the import reads, keyed by barcode.
inline bool EscribeCatalogo(const QString &archivo, const QVector<QVector<QVariant>> &filas) {
    using paradox::Campo;
    // Alfa fields carry their width; Corto and Numero fields are given 0.
    QVector<Campo> campos{{"CodBarra", Campo::Alfa, 15},     {"Descripcion", Campo::Alfa, 50},
                          {"Medida", Campo::Alfa, 10},       {"Impuesto", Campo::Corto, 0},
                          {"Costo", Campo::Numero, 0},       {"Margen", Campo::Numero, 0},
                          {"PrecioVenta", Campo::Numero, 0}, {"TipoActivo", Campo::Alfa, 10},
                          {"CostoNeto", Campo::Numero, 0},   {"PrecioNeto", Campo::Numero, 0},
                          {"Estado", Campo::Alfa, 10},       {"Familia", Campo::Alfa, 25}};
    // The result of paradox::Crear is passed back unchanged.
    return paradox::Crear(archivo, campos, filas);
}
