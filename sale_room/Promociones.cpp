#include "sale_room/Promociones.h"

#include "core/Ajustes.h"
#include "core/BusquedaGral.h"
#include "platform/Redondeo.h"
#include "sale_room/LineasVenta.h"

#include <QHash>

namespace Promociones {

QString Mensaje(Rechazo r) {
    switch (r) {
    case Rechazo::Productos:
        return QString::fromUtf8(
            "Esta promoción no es aplicable a esta venta, los productos no coinciden");
    case Rechazo::Cantidades:
        return QString::fromUtf8(
            "Esta promoción no es aplicable a esta venta, las cantidades no coinciden");
    case Rechazo::Ninguno:
        break;
    }
    return {};
}

void Olvidar(bd::Transaccion &t, const QString &caja) {
    t.ejecutar(QStringLiteral("delete from VENTAPROMO where CAJA = ?"), {caja});
}

double CantidadPromocionada(bd::Transaccion &t, const QString &producto, int venta) {
    return t
        .escalar(QStringLiteral("select coalesce(sum(CANTIDAD), 0) from VENTAPROMO "
                                "where CAJA = ? and VENTA = ? and CODIDBASICO = ?"),
                 {Ajustes::Actual().caja.NombreCaja, venta, producto.trimmed()})
        .toDouble();
}

namespace {

struct LineaPromo {
    QString producto;
    double cantidad, precioPromo;
};

// What a round reads once: the promotion's lines, and for each product the sale's line and
// what promotions already took of it. Within the round only its own applications change them.
struct Lectura {
    std::vector<LineaPromo> detalle;
    QHash<QString, LineaVenta> enVenta;
    QHash<QString, double> tomado;
};

Lectura leer(bd::Transaccion &t, const QString &codigo, int venta) {
    Lectura x;
    for (const bd::Fila &f :
         t.consultar(QStringLiteral("select CODIDBASICO, CANTIDAD, PRECIOPROMO from DETPROMOCION "
                                    "where CODIGO = ? order by CODIDBASICO"),
                     {codigo}))
        x.detalle.push_back({f[0].toString().trimmed(), f[1].toDouble(), f[2].toDouble()});
    for (const LineaPromo &d : x.detalle) {
        if (d.cantidad <= 0 || x.enVenta.contains(d.producto))
            continue;
        if (const auto l = LineasVenta::Buscar(t, venta, d.producto)) {
            x.enVenta.insert(d.producto, *l);
            x.tomado.insert(d.producto, CantidadPromocionada(t, d.producto, venta));
        }
    }
    return x;
}

// Whether one more application fits, with the checks of one application in their order. A
// promotion with no lines, or a line that takes nothing, would fit for ever.
Rechazo cabe(const Lectura &x) {
    bool falta = x.detalle.empty();
    for (const LineaPromo &d : x.detalle) {
        const auto l = x.enVenta.constFind(d.producto);
        if (d.cantidad <= 0 || l == x.enVenta.cend()) {
            falta = true;
            continue;
        }
        if (l->cantidad - x.tomado.value(d.producto) < d.cantidad - 1e-9)
            return Rechazo::Cantidades;
    }
    return falta ? Rechazo::Productos : Rechazo::Ninguno;
}

// Up to `tope` applications (0: as many as fit), worked out on what was read once, then
// written: each application's VENTAPROMO rows, and each product's discount as the
// applications left it, added one after another as the screen adds them.
Ronda aplicar(bd::Transaccion &t, const QString &codigo, int venta, int tope) {
    Ronda r;
    Lectura x = leer(t, codigo, venta);
    QHash<QString, double> descuento;
    for (auto l = x.enVenta.cbegin(); l != x.enVenta.cend(); ++l)
        descuento.insert(l.key(), l->descuento);
    while (tope == 0 || r.aplicaciones < tope) {
        const Rechazo no = cabe(x);
        if (no != Rechazo::Ninguno) {
            if (r.aplicaciones == 0)
                r.rechazo = no;
            break;
        }
        double una = 0;
        for (const LineaPromo &d : x.detalle) {
            // Rounded once, so the rows and the screen's discount agree to the cent.
            const double e =
                Redondeo::DosDecimales((x.enVenta[d.producto].precio - d.precioPromo) * d.cantidad);
            una += e;
            descuento[d.producto] += e;
            x.tomado[d.producto] += d.cantidad;
        }
        ++r.aplicaciones;
        r.descuento += una;
    }
    if (r.aplicaciones == 0)
        return r;
    for (const LineaPromo &d : x.detalle)
        t.ejecutar(QStringLiteral("execute block (CODIGO varchar(10) = ?, CANTIDAD double "
                                  "precision = ?, PRECIO double precision = ?, CAJA varchar(20) "
                                  "= ?, VENTA smallint = ?, VECES integer = ?) as "
                                  "declare I integer = 0; "
                                  "begin "
                                  "  while (I < VECES) do begin "
                                  "    insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, "
                                  "      CAJA, VENTA) values (:CODIGO, :CANTIDAD, :PRECIO, "
                                  "      :CAJA, :VENTA); "
                                  "    I = I + 1; "
                                  "  end "
                                  "end"),
                   {d.producto, d.cantidad, d.precioPromo, Ajustes::Actual().caja.NombreCaja, venta,
                    r.aplicaciones});
    const QString sql = QStringLiteral("update %1 set DESCUENTO = ?, TOTAL = PRECIO * CANTIDAD - ? "
                                       "where CODIDBASICO = ? and CAJA = ?")
                            .arg(LineasVenta::TablaVenta(venta));
    for (auto d = descuento.cbegin(); d != descuento.cend(); ++d)
        t.ejecutar(sql, {d.value(), d.value(), d.key(), Ajustes::Actual().caja.NombreCaja});
    return r;
}

} // namespace

Aplicacion AplicaPromocion(bd::Transaccion &t, const QString &codigo, int venta) {
    const Ronda r = aplicar(t, codigo, venta, 1);
    Aplicacion a;
    a.aplicada = r.aplicaciones == 1;
    a.rechazo = r.rechazo;
    a.descuento = r.descuento;
    return a;
}

Ronda AplicarRonda(bd::Transaccion &t, const QString &codigo, int venta) {
    Ronda r = aplicar(t, codigo, venta, 0);
    double subtotal = 0, descuento = 0;
    LineasVenta::Sumar(t, venta, r.totalConPromocion, subtotal, descuento);
    return r;
}

QVector<Promocion> Buscar(bd::Transaccion &t, const QString &texto) {
    QVector<Promocion> r;
    for (const bd::Fila &f :
         t.consultar(QStringLiteral("select CODIGO, NOMBRE from PROMOCION where NOMBRE "
                                    "like ? escape '\\' order by NOMBRE, CODIGO"),
                     {Busqueda::PatronContiene(texto)}))
        r.push_back({f[0].toString(), f[1].toString()});
    return r;
}

} // namespace Promociones
