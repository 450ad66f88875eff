#pragma once
// Small product catalogue for the sale entry tests.

#include "platform/BaseDatos.h"

#include <QString>

inline void AgregaProducto(bd::Transaccion &t, const QString &codigo, const QString &descripcion,
                           double precio, const QString &medida = "Unidad",
                           const QString &barra = {}, const QString &ampliado = {},
                           const QString &familia = {}, int impuesto = 0,
                           std::optional<double> stock = 10.0, double minimo = 2) {
    t.ejecutar("INSERT INTO MAESPRDT (CODBARRA, CODIDBASICO, CODIDAMPLIADO, DESCRIPCION, MEDIDA, "
               "IMPUESTO, PRECIOVENTA, NROREGISTRO, FAMILIA) VALUES (?, ?, ?, ?, ?, ?, ?, "
               "NEXT VALUE FOR GEN_MAESPRDT_NROREGISTRO, ?)",
               {barra.isEmpty() ? QVariant() : barra, codigo,
                ampliado.isEmpty() ? QVariant() : ampliado, descripcion, medida, impuesto, precio,
                familia});
    if (stock)
        t.ejecutar("INSERT INTO MAESTOCK (CODIDBASICO, DESCRIPCION, ACTUALNEGOCIO, MINNEGOCIO) "
                   "VALUES (?, ?, ?, ?)",
                   {codigo, descripcion, *stock, minimo});
}
