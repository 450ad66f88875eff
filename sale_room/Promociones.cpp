#include "sale_room/Promociones.h"

#include "core/Definic.h"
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

double CantidadPromocionada(bd::Transaccion &t, const QString &producto, int venta) {
    return t
        .escalar(QStringLiteral("select coalesce(sum(CANTIDAD), 0) from VENTAPROMO "
                                "where CAJA = ? and VENTA = ? and CODIDBASICO = ?"),
                 {Definic::NombreCaja, venta, producto.trimmed()})
        .toDouble();
}

namespace {

struct LineaPromo {
    QString producto;
    double cantidad, precioPromo;
};

} // namespace

Aplicacion AplicaPromocion(bd::Transaccion &t, const QString &codigo, int venta) {
    Aplicacion a;
    std::vector<LineaPromo> detalle;
    for (const bd::Fila &f :
         t.consultar(QStringLiteral("select CODIDBASICO, CANTIDAD, PRECIOPROMO from DETPROMOCION "
                                    "where CODIGO = ? order by CODIDBASICO"),
                     {codigo}))
        detalle.push_back({f[0].toString().trimmed(), f[1].toDouble(), f[2].toDouble()});

    // A promotion with no lines, or a line that takes nothing, would fit for ever.
    bool falta = detalle.empty();
    QHash<QString, LineaVenta> enVenta;
    for (const LineaPromo &d : detalle) {
        if (d.cantidad <= 0) {
            falta = true;
            continue;
        }
        const auto l = LineasVenta::Buscar(t, venta, d.producto);
        if (!l) {
            falta = true;
            continue;
        }
        if (l->cantidad - CantidadPromocionada(t, d.producto, venta) < d.cantidad - 1e-9) {
            a.rechazo = Rechazo::Cantidades;
            return a;
        }
        enVenta.insert(d.producto, *l);
    }
    if (falta) {
        a.rechazo = Rechazo::Productos;
        return a;
    }

    const QString tabla = LineasVenta::TablaVenta(venta);
    for (const LineaPromo &d : detalle) {
        t.ejecutar(QStringLiteral("insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA, "
                                  "VENTA) values (?, ?, ?, ?, ?)"),
                   {d.producto, d.cantidad, d.precioPromo, Definic::NombreCaja, venta});
        const LineaVenta &l = enVenta[d.producto];
        // Rounded once, so the rows and the screen's discount agree to the cent.
        const double e = Redondeo::DosDecimales((l.precio - d.precioPromo) * d.cantidad);
        a.descuento += e;
        t.ejecutar(QStringLiteral("update %1 set DESCUENTO = coalesce(DESCUENTO, 0) + ?, "
                                  "TOTAL = PRECIO * CANTIDAD - (coalesce(DESCUENTO, 0) + ?) "
                                  "where CODIDBASICO = ? and CAJA = ?")
                       .arg(tabla),
                   {e, e, d.producto, Definic::NombreCaja});
    }
    a.aplicada = true;
    return a;
}

Ronda AplicarRonda(bd::Transaccion &t, const QString &codigo, int venta) {
    Ronda r;
    for (;;) {
        const Aplicacion a = AplicaPromocion(t, codigo, venta);
        if (!a.aplicada) {
            if (r.aplicaciones == 0)
                r.rechazo = a.rechazo;
            break;
        }
        ++r.aplicaciones;
        r.descuento += a.descuento;
    }
    double subtotal = 0, descuento = 0;
    LineasVenta::Sumar(t, venta, r.totalConPromocion, subtotal, descuento);
    return r;
}

} // namespace Promociones
