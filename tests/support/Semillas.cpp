/*
 * Turns the seed structures into INSERT statements. A local builder collects column names,
 * placeholder marks and values, and drops each unset optional so its column is left out of the
 * insert. Each Sembrar overload feeds one table's fields to the builder, then seeds the dependent
 * rows in the caller's transaction: stock, debt totals or sale lines.
 */
#include "tests/support/Semillas.h"

#include <QStringList>

namespace Semilla {

namespace {
// An INSERT of the columns given a value; the others stay NULL.
class Fila {
public:
    explicit Fila(const char *tabla) : tabla_(QString::fromLatin1(tabla)) {}
    // An empty optional adds neither a column nor a mark, so an unset field never writes an
    // explicit NULL.
    template <typename T> Fila &con(const char *columna, const O<T> &valor) {
        if (valor)
            con(columna, QVariant::fromValue(*valor));
        return *this;
    }
    // Column, mark and value grow together, so each '?' binds to the value at the same position.
    Fila &con(const char *columna, const QVariant &valor) {
        columnas_ << QString::fromLatin1(columna);
        marcas_ << QStringLiteral("?");
        valores_ << valor;
        return *this;
    }
    // A column given by an SQL expression.
    Fila &expresion(const char *columna, const char *sql) {
        columnas_ << QString::fromLatin1(columna);
        marcas_ << QString::fromLatin1(sql);
        return *this;
    }
    // For example, Fila("CAJAS").con("CAJA_ID", 1) with an unset NOMBRE runs "insert into CAJAS
    // (CAJA_ID) values (?)" with the single value 1.
    void insertar(bd::Transaccion &t) const {
        t.ejecutar(QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(tabla_, columnas_.join(QStringLiteral(", ")),
                            marcas_.join(QStringLiteral(", "))),
                   valores_);
    }

private:
    QString tabla_;
    // columnas_ and marcas_ hold one entry per column; valores_ holds one per '?' mark.
    QStringList columnas_, marcas_;
    QVector<QVariant> valores_;
};
} // namespace

// The product row goes in first, then its stock row under the same code.
void Sembrar(bd::Transaccion &t, const Producto &p) {
    Fila("MAESPRDT")
        .con("CODIDBASICO", p.codigo)
        .con("CODBARRA", p.barra)
        .con("CODIDAMPLIADO", p.ampliado)
        .con("DESCRIPCION", p.descripcion)
        .con("MEDIDA", p.medida)
        .con("IMPUESTO", p.impuesto)
        .con("COSTO", p.costo)
        .con("MARGEN", p.margen)
        .con("PRECIOVENTA", p.precioVenta)
        .con("TIPOACTIVO", p.tipoActivo)
        .con("NROREGISTRO", p.numero)
        .con("COSTONETO", p.costoNeto)
        .con("PRECIONETO", p.precioNeto)
        .con("ESTADO", p.estado)
        .con("FAMILIA", p.familia)
        .con("EXISTPCOSTO", p.existPCosto)
        .con("EXISTPVENTA", p.existPVenta)
        .insertar(t);
    if (p.stock)
        Sembrar(t, p.codigo, *p.stock);
}

// The code is not optional and is always written; the stock fields follow the same skip-if-unset
// rule.
void Sembrar(bd::Transaccion &t, const QString &codigo, const Stock &s) {
    Fila("MAESTOCK")
        .con("CODIDBASICO", codigo)
        .con("DESCRIPCION", s.descripcion)
        .con("MINNEGOCIO", s.minNegocio)
        .con("MAXNEGOCIO", s.maxNegocio)
        .con("MINSALA", s.minSala)
        .con("MAXSALA", s.maxSala)
        .con("ACTUALNEGOCIO", s.actualNegocio)
        .con("ACTUALSALA", s.actualSala)
        .con("ACTUALBOD", s.actualBod)
        .insertar(t);
}

void Sembrar(bd::Transaccion &t, const Cliente &c) {
    Fila f("MAESDEUR");
    // A given id is bound as a value; without one, the generator's next value is written inline in
    // the insert.
    if (c.id)
        f.con("ID", c.id);
    else
        f.expresion("ID", "next value for GEN_IDDEUDOR");
    f.con("RUT", c.rut)
        .con("CODINTDEUDOR", c.codInterno)
        .con("CODBARRA", c.codBarra)
        .con("NOMBRE", c.nombre)
        .con("FONO", c.fono)
        .con("DIRECCION", c.direccion)
        .con("TIPOCREDITO", c.tipoCredito)
        .con("ESTADOCREDITO", c.estadoCredito)
        .con("DEUDAMAXBOLETA", c.deudaMaxBoleta)
        .con("DEUDAMAXLIBRETA", c.deudaMaxLibreta)
        .con("PRIFECHPAGO", c.priFechPago)
        .con("SEGFECHPAGO", c.segFechPago)
        .insertar(t);
    // Debt totals are keyed by the customer's RUT, not by the id that was just assigned.
    if (c.deuda)
        Fila("TOTDEUDA")
            .con("RUT", c.rut)
            .con("DEUDABOLETA", c.deuda->boleta)
            .con("DEUDALIBRETA", c.deuda->libreta)
            .con("AUXDDLIB", c.deuda->auxLibreta)
            .insertar(t);
}

void Sembrar(bd::Transaccion &t, const Proveedor &p) {
    Fila("MAESPROV")
        .con("RUT", p.rut)
        .con("CODINTERNO", p.codInterno)
        .con("RAZON", p.razon)
        .con("NOMBRE", p.nombre)
        .con("RUBRO", p.rubro)
        .con("GIRO", p.giro)
        .con("DIRECCION", p.direccion)
        .con("FONO", p.fono)
        .con("FAX", p.fax)
        .con("CONTACTO", p.contacto)
        .insertar(t);
}

// CAJA_ID is not optional: a Caja without an id is written with 0.
void Sembrar(bd::Transaccion &t, const Caja &c) {
    Fila("CAJAS")
        .con("CAJA_ID", c.id)
        .con("NOMBRE", c.nombre)
        .con("NOMBREPC", c.nombrePC)
        .insertar(t);
}

// The sale header goes first. Each line repeats v.numero, which ties it to that sale. An empty
// lineas writes the header alone.
void Sembrar(bd::Transaccion &t, const Venta &v) {
    Fila("TOTOPERC")
        .con("NROOPERACION", v.numero)
        .con("TIPOOPERACION", v.tipo)
        .con("SUBTOTAL", v.subtotal)
        .con("DESCUENTO", v.descuento)
        .con("TOTAL", v.total)
        .con("FORMAPAGO", v.formaPago)
        .con("TIPODOC", v.tipoDoc)
        .con("NRODOC", v.nroDoc)
        .con("NROOPERCREDITO", v.nroOperCredito)
        .con("IDCLIENTEDEVOLUCION", v.idClienteDevolucion)
        .con("CAUSA", v.causa)
        .con("FECHA", v.fecha)
        .insertar(t);
    for (const Linea &l : v.lineas)
        Fila("TRXSOPER")
            .con("NROOPERACION", v.numero)
            .con("CODIDBASICO", l.codigo)
            .con("CANTIDAD", l.cantidad)
            .con("COSTONETO", l.costoNeto)
            .con("PRECIOVENTA", l.precioVenta)
            .con("PRECIONETO", l.precioNeto)
            .con("DESCUENTO", l.descuento)
            .con("CODOPERADOR", l.codOperador)
            .con("VENDEDOR", l.vendedor)
            .con("COSTOBRUTO", l.costoBruto)
            .con("SUBTOTAL", l.subtotal)
            .insertar(t);
}

} // namespace Semilla
