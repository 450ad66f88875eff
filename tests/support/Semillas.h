#pragma once
// The rows a test's shop starts with, from tables of values: a product (with its stock row), a
// customer (with its debt totals), a supplier, a box and a sale with its lines. A value left
// out is a column left NULL, as a row another program wrote may leave it.

#include "platform/BaseDatos.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <optional>

namespace Semilla {

template <typename T> using O = std::optional<T>;

// MAESTOCK, keyed by its product's code.
struct Stock {
    O<QString> descripcion{};
    O<double> minNegocio{}, maxNegocio{}, minSala{}, maxSala{}, actualNegocio{}, actualSala{},
        actualBod{};
};

// Shop, floor and warehouse stock, with every limit 0.
inline Stock Existencias(double negocio, double sala, double bodega) {
    return {.minNegocio = 0,
            .maxNegocio = 0,
            .minSala = 0,
            .maxSala = 0,
            .actualNegocio = negocio,
            .actualSala = sala,
            .actualBod = bodega};
}

// MAESPRDT; no number (NROREGISTRO) leaves it to the table's trigger.
struct Producto {
    QString codigo{};
    O<QString> barra{}, ampliado{}, descripcion{}, medida{};
    O<int> impuesto{};
    O<double> costo{}, margen{}, precioVenta{};
    O<QString> tipoActivo{};
    O<int> numero{};
    O<double> costoNeto{}, precioNeto{};
    O<QString> estado{}, familia{};
    O<double> existPCosto{}, existPVenta{};
    O<Stock> stock{};
};

// TOTDEUDA: what the customer owes.
struct Deuda {
    double boleta = 0, libreta = 0, auxLibreta = 0;
};

// MAESDEUR; no id takes the next of GEN_IDDEUDOR.
struct Cliente {
    O<int> id{};
    QString rut{};
    O<QString> codInterno{}, codBarra{}, nombre{}, fono{}, direccion{};
    O<int> tipoCredito{}, estadoCredito{};
    O<double> deudaMaxBoleta{}, deudaMaxLibreta{};
    O<int> priFechPago{};
    O<qint64> segFechPago{};
    O<Deuda> deuda{};
};

// MAESPROV.
struct Proveedor {
    QString rut{};
    O<int> codInterno{};
    O<QString> razon{}, nombre{}, rubro{}, giro{}, direccion{}, fono{}, fax{}, contacto{};
};

// CAJAS.
struct Caja {
    int id = 0;
    O<QString> nombre{}, nombrePC{};
};

// TRXSOPER.
struct Linea {
    QString codigo{};
    O<double> cantidad{}, costoNeto{}, precioVenta{}, precioNeto{}, descuento{};
    O<int> codOperador{}, vendedor{};
    O<double> costoBruto{}, subtotal{};
};

// TOTOPERC with its lines.
struct Venta {
    int numero = 0;
    O<int> tipo{};
    O<double> subtotal{}, descuento{}, total{};
    O<int> formaPago{}, tipoDoc{}, nroDoc{}, nroOperCredito{};
    O<QString> idClienteDevolucion{}, causa{};
    O<QDateTime> fecha{};
    QVector<Linea> lineas{};
};

void Sembrar(bd::Transaccion &t, const Producto &p);
// A stock row alone (a product whose row is written otherwise, or an orphan row).
void Sembrar(bd::Transaccion &t, const QString &codigo, const Stock &s);
void Sembrar(bd::Transaccion &t, const Cliente &c);
void Sembrar(bd::Transaccion &t, const Proveedor &p);
void Sembrar(bd::Transaccion &t, const Caja &c);
void Sembrar(bd::Transaccion &t, const Venta &v);

// A table of rows of one kind, in order.
template <typename Fila> void Sembrar(bd::Transaccion &t, std::initializer_list<Fila> filas) {
    for (const Fila &f : filas)
        Sembrar(t, f);
}

} // namespace Semilla
