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

namespace {

struct LineaPromo {
    QString producto;
    double cantidad, precioPromo;
};

// What a round needs of a sale's line.
struct EnVenta {
    double precio, cantidad, descuento;
};

// What a round reads once: the promotion's lines, and for each product the sale's line and
// what promotions already took of it. Within the round only its own applications change them.
struct Lectura {
    std::vector<LineaPromo> detalle;
    QHash<QString, EnVenta> enVenta;
    QHash<QString, double> tomado;
};

// One statement: each line of the promotion with its product's line in the sale (if any) and
// the units promotions already took of that product.
Lectura leer(bd::Transaccion &t, const QString &codigo, int venta) {
    Lectura x;
    const QString sql =
        QStringLiteral(
            "select D.CODIDBASICO, D.CANTIDAD, D.PRECIOPROMO, V.CODIDBASICO, V.PRECIO, "
            "V.CANTIDAD, V.DESCUENTO, (select coalesce(sum(X.CANTIDAD), 0) from VENTAPROMO X "
            "where X.CAJA = ? and X.VENTA = ? and X.CODIDBASICO = trim(D.CODIDBASICO)) "
            "from DETPROMOCION D left join %1 V on V.CODIDBASICO = trim(D.CODIDBASICO) "
            "and V.CAJA = ? where D.CODIGO = ? order by D.CODIDBASICO")
            .arg(LineasVenta::TablaVenta(venta));
    for (const bd::Fila &f :
         t.consultar(sql, {Ajustes::Actual().caja.NombreCaja, venta, Ajustes::Actual().caja.NombreCaja, codigo})) {
        const LineaPromo d{f[0].toString().trimmed(), f[1].toDouble(), f[2].toDouble()};
        x.detalle.push_back(d);
        // A line that takes nothing makes the promotion never fit: its product is not read.
        if (d.cantidad <= 0 || f[3].isNull() || x.enVenta.contains(d.producto))
            continue;
        x.enVenta.insert(d.producto, {f[4].toDouble(), f[5].toDouble(), f[6].toDouble()});
        x.tomado.insert(d.producto, f[7].toDouble());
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

// Promotion lines and sale lines one block takes: its text and its parameters stay far under
// the engine's limits on a statement, and a usual promotion goes in one block.
const int PorBloque = 50;

// The round's writes in one EXECUTE BLOCK (one more per PorBloque lines): `veces` VENTAPROMO
// rows for each promotion line, in the promotion's order, then each product's discount. The
// text depends only on how many lines there are; every value is bound. With `total`, the last
// block also returns the sum of the sale's TOTAL afterwards (LineasVenta::Sumar's), so the
// round reads it in the same call.
void escribir(bd::Transaccion &t, int venta, int veces, const std::vector<LineaPromo> &detalle,
              const QHash<QString, double> &descuento, double *total) {
    const QString tabla = LineasVenta::TablaVenta(venta);
    QString entradas, cuerpo;
    QVector<QVariant> valores;
    int n = 0;
    const auto enviar = [&](bool ultimo) {
        if (ultimo && total) {
            const auto f = t.unica(
                QStringLiteral("execute block (CAJA varchar(20) = ?, VENTA smallint = ?, "
                               "VECES integer = ?, CAJATOTAL varchar(20) = ?%1) returns (TOTAL "
                               "double precision) as declare I integer; begin %2select "
                               "coalesce(sum(TOTAL), 0) from %3 where trim(CAJA) = :CAJATOTAL "
                               "into :TOTAL; suspend; end")
                    .arg(entradas, cuerpo, tabla),
                QVector<QVariant>{Ajustes::Actual().caja.NombreCaja, venta, veces,
                                  Ajustes::Actual().caja.NombreCaja.trimmed()} +
                    valores);
            *total = (*f)[0].toDouble();
        } else if (n > 0) {
            t.escribir(QStringLiteral("execute block (CAJA varchar(20) = ?, VENTA smallint = ?, "
                                      "VECES integer = ?%1) as declare I integer; begin %2end")
                           .arg(entradas, cuerpo),
                       QVector<QVariant>{Ajustes::Actual().caja.NombreCaja, venta, veces} + valores);
        }
        entradas.clear();
        cuerpo.clear();
        valores.clear();
        n = 0;
    };
    for (const LineaPromo &d : detalle) {
        if (n == PorBloque)
            enviar(false);
        const QString i = QString::number(n++);
        entradas += QStringLiteral(", C%1 varchar(10) = ?, Q%1 double precision = ?, "
                                   "P%1 double precision = ?")
                        .arg(i);
        cuerpo += QStringLiteral("I = 0; while (I < VECES) do begin insert into VENTAPROMO "
                                 "(CODIDBASICO, CANTIDAD, PRECIO, CAJA, VENTA) values (:C%1, "
                                 ":Q%1, :P%1, :CAJA, :VENTA); I = I + 1; end ")
                      .arg(i);
        valores << d.producto << d.cantidad << d.precioPromo;
    }
    for (auto d = descuento.cbegin(); d != descuento.cend(); ++d) {
        if (n == PorBloque)
            enviar(false);
        const QString i = QString::number(n++);
        entradas += QStringLiteral(", K%1 varchar(10) = ?, D%1 double precision = ?").arg(i);
        cuerpo += QStringLiteral("update %1 set DESCUENTO = :D%2, TOTAL = PRECIO * CANTIDAD - "
                                 ":D%2 where CODIDBASICO = :K%2 and CAJA = :CAJA; ")
                      .arg(tabla, i);
        valores << d.key() << d.value();
    }
    enviar(true);
}

// Up to `tope` applications (0: as many as fit), worked out on what was read once, then
// written: each application's VENTAPROMO rows, and each product's discount as the
// applications left it, added one after another as the screen adds them.
// With `total`, the sum of the sale's TOTAL afterwards, read in the writes' last call when
// there are writes.
Ronda aplicar(bd::Transaccion &t, const QString &codigo, int venta, int tope, double *total) {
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
    if (r.aplicaciones > 0) {
        escribir(t, venta, r.aplicaciones, x.detalle, descuento, total);
    } else if (total) {
        double subtotal = 0, descuentos = 0;
        LineasVenta::Sumar(t, venta, *total, subtotal, descuentos);
    }
    return r;
}

} // namespace

Aplicacion AplicaPromocion(bd::Transaccion &t, const QString &codigo, int venta) {
    const Ronda r = aplicar(t, codigo, venta, 1, nullptr);
    Aplicacion a;
    a.aplicada = r.aplicaciones == 1;
    a.rechazo = r.rechazo;
    a.descuento = r.descuento;
    return a;
}

Ronda AplicarRonda(bd::Transaccion &t, const QString &codigo, int venta) {
    double total = 0;
    Ronda r = aplicar(t, codigo, venta, 0, &total);
    r.totalConPromocion = total;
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
