/*
 * Reads and saves catalogue products in MAESPRDT, together with their MAESTOCK limits and the pool
 * of new codes in NUEVOPRD. Lookups build a Producto from a row by column name, and
 * BuscarPorCodigo tries the basic, extended and barcode forms in turn. Price edits are optimistic:
 * BloquearPrecios locks the row and rejects the save when a stored price no longer matches what
 * the operator read; EscribirPrecios or modificar then write only the changed columns plus
 * recomputed net values. Grabar first takes the BLOQUEOS turn, so its code checks and its write
 * happen without another save in between.
 */
#include "back_office/DatosProducto.h"

#include "back_office/ReglasProducto.h"
#include "core/MDataModule.h"
#include "platform/Redondeo.h"

#include <cmath>

namespace DatosProducto {

namespace {
const char *const Columnas =
    "select CODIDBASICO, CODBARRA, CODIDAMPLIADO, DESCRIPCION, MEDIDA, IMPUESTO, COSTO, MARGEN, "
    "PRECIOVENTA, TIPOACTIVO, ESTADO, FAMILIA, COSTONETO, PRECIONETO from MAESPRDT ";

// Runs the shared select plus the given clause; only the first row is used, and DesdeFila reads it
// by column name.
std::optional<Producto> primero(bd::Transaccion &t, const QString &donde, const QString &v) {
    if (auto f = t.primera(QString::fromLatin1(Columnas) + donde, {v}))
        return DesdeFila(*f);
    return std::nullopt;
}
} // namespace

// Columns are read by name, so the select's column order does not matter; a null reads as an empty
// string or 0.
Producto DesdeFila(const bd::Fila &f) {
    Producto p;
    p.codigo = f["CODIDBASICO"].toString();
    p.codBarra = f["CODBARRA"].toString();
    p.codAmpliado = f["CODIDAMPLIADO"].toString();
    p.descripcion = f["DESCRIPCION"].toString();
    p.medida = f["MEDIDA"].toString();
    p.impuesto = f["IMPUESTO"].toInt();
    p.costo = f["COSTO"].toDouble();
    p.margen = f["MARGEN"].toDouble();
    p.precioVenta = f["PRECIOVENTA"].toDouble();
    p.tipoActivo = f["TIPOACTIVO"].toString();
    p.estado = f["ESTADO"].toString();
    p.familia = f["FAMILIA"].toString();
    p.costoNeto = f["COSTONETO"].toDouble();
    p.precioNeto = f["PRECIONETO"].toDouble();
    return p;
}

std::optional<Producto> Leer(bd::Transaccion &t, const QString &codigo) {
    return primero(t, QStringLiteral("where CODIDBASICO = ?"), codigo);
}

std::optional<Producto> BuscarPorCodigo(bd::Transaccion &t, const QString &texto) {
    // The forms are tried in the order basic, extended, barcode, each only when FormasDeCodigo
    // allows it, and the first hit wins. Ordering by CODIDBASICO makes a code shared by several
    // products resolve to the lowest basic code.
    auto formas = ReglasProducto::FormasDeCodigo(texto);
    if (formas.basico)
        if (auto p = Leer(t, texto))
            return p;
    if (formas.ampliado)
        if (auto p =
                primero(t, QStringLiteral("where CODIDAMPLIADO = ? order by CODIDBASICO"), texto))
            return p;
    if (formas.barra)
        if (auto p = primero(t, QStringLiteral("where CODBARRA = ? order by CODIDBASICO"), texto))
            return p;
    return std::nullopt;
}

bool HayProductos(bd::Transaccion &t) {
    return t.primera(QStringLiteral("select first 1 1 from MAESPRDT")).has_value();
}

bool ExisteCodigo(bd::Transaccion &t, const QString &codigo) {
    return t.primera(QStringLiteral("select 1 from MAESPRDT where CODIDBASICO = ?"), {codigo})
        .has_value();
}

bool BarraDeOtro(bd::Transaccion &t, const QString &barra, const QString &propio) {
    // The product itself is excluded, so saving a product with its own barcode is no clash.
    return t
        .primera(QStringLiteral("select first 1 1 from MAESPRDT where CODBARRA = ? and "
                                "CODIDBASICO <> ?"),
                 {barra, propio})
        .has_value();
}

bool AmpliadoDeOtro(bd::Transaccion &t, const QString &ampliado, const QString &propio) {
    return t
        .primera(QStringLiteral("select first 1 1 from MAESPRDT where CODIDAMPLIADO = ? and "
                                "CODIDBASICO <> ?"),
                 {ampliado, propio})
        .has_value();
}

namespace {
// Whether the operator's figure differs from the one read.
bool distinto(double a, double b) { return std::abs(a - b) > 1e-9; }

// Cost, margin or price moved by more than 1e-9 counts as a change; 10 and 10.0000000001 do not
// differ.
bool cambia(const Precios &leidos, const Precios &nuevos) {
    return distinto(nuevos.costo, leidos.costo) || distinto(nuevos.margen, leidos.margen) ||
           distinto(nuevos.precio, leidos.precio);
}
} // namespace

std::optional<PreciosBloqueados> BloquearPrecios(bd::Transaccion &t, const QString &codigo,
                                                 const Precios &leidos, const Precios &nuevos) {
    // The row stays locked until the caller's transaction ends, so the check below and the later
    // write see the same values. A missing product gives nothing.
    auto f = t.primera("select IMPUESTO, COSTO, MARGEN, PRECIOVENTA from MAESPRDT "
                       "where CODIDBASICO = ? with lock",
                       {codigo});
    if (!f)
        return std::nullopt;
    const PreciosBloqueados fila{
        (*f)[0].toInt(), {(*f)[1].toDouble(), (*f)[2].toDouble(), (*f)[3].toDouble()}};
    // When nothing typed differs from what was read, the stored row is returned with no
    // comparison.
    if (!cambia(leidos, nuevos))
        return fila;
    const struct {
        const char *nombre;
        double leido, ahora;
        const char16_t *mascara;
    } columnas[] = {{"el costo", leidos.costo, (*f)[1].toDouble(), u"0.00"},
                    {"el margen", leidos.margen, (*f)[2].toDouble(), u"0.00"},
                    {"el precio de venta", leidos.precio, (*f)[3].toDouble(), u"0"}};
    // Every column is compared, not only those the operator edited, so a change by another till to
    // any price rejects the save. The message shows the read and stored values formatted through
    // Redondeo::Mascara.
    for (const auto &c : columnas)
        if (distinto(c.ahora, c.leido))
            throw bd::Error::Rechazo(
                QString::fromUtf8("Otra caja cambió %1 de este producto de %2 a %3 mientras se "
                                  "modificaba. Revise los valores y grabe nuevamente.")
                    .arg(QString::fromUtf8(c.nombre), Redondeo::Mascara(c.leido, c.mascara),
                         Redondeo::Mascara(c.ahora, c.mascara)));
    return fila;
}

void EscribirPrecios(bd::Transaccion &t, const QString &codigo, const PreciosBloqueados &fila,
                     const Precios &leidos, const Precios &nuevos,
                     const ReglasProducto::Tasas &tasas) {
    // Cost and price count as typed only when they differ from what was read; otherwise the locked
    // row's stored values feed the net computation, together with the row's tax class.
    const bool costo = distinto(nuevos.costo, leidos.costo);
    const bool precio = distinto(nuevos.precio, leidos.precio);
    // The net values follow the row's cost and price at today's rates.
    const auto netos = ReglasProducto::Calcula_CostoNeto(
        fila.impuesto, costo ? nuevos.costo : fila.guardados.costo,
        precio ? nuevos.precio : fila.guardados.precio, tasas);
    QStringList columnas;
    QVector<QVariant> valores;
    auto poner = [&](const char *columna, const QVariant &v) {
        columnas << QStringLiteral("%1 = ?").arg(QLatin1String(columna));
        valores << v;
    };
    if (costo)
        poner("COSTO", nuevos.costo);
    if (distinto(nuevos.margen, leidos.margen))
        poner("MARGEN", nuevos.margen);
    if (precio)
        poner("PRECIOVENTA", nuevos.precio);
    // The net values are written every time, even when only the margin changed.
    poner("COSTONETO", netos.costoNeto);
    poner("PRECIONETO", netos.precioNeto);
    valores << codigo;
    t.ejecutar(QStringLiteral("update MAESPRDT set %1 where CODIDBASICO = ?")
                   .arg(columnas.join(QStringLiteral(", "))),
               valores);
}

void TomaTurnoCodigos(bd::Transaccion &t) {
    // Saves take turns on the CODIGOSPRODUCTO row. When the row exists, the lock holds it until
    // commit; when it does not, inserting it makes this transaction its holder.
    const QString nombre = QStringLiteral("CODIGOSPRODUCTO");
    if (t.primera(QStringLiteral("select 1 from BLOQUEOS where NOMBRE = ? with lock"), {nombre}))
        return;
    t.ejecutar(QStringLiteral("insert into BLOQUEOS (NOMBRE) values (?)"), {nombre});
}

namespace {
// The product's columns a modify writes: those the operator changed from `leido`, the net
// values with the cost, price or tax class they follow.
void modificar(bd::Transaccion &t, const Producto &p, const Producto &leido) {
    const Precios antes{leido.costo, leido.margen, leido.precioVenta};
    const Precios despues{Redondeo::DosDecimales(p.costo), p.margen,
                          Redondeo::DosDecimales(p.precioVenta)};
    const bool otroImpuesto = p.impuesto != leido.impuesto;
    // With the tax class the net values change too: they must follow the stored prices.
    const Precios comparar = otroImpuesto ? Precios{-1, -1, -1} : despues;
    // With -1, every read price counts as changed, so BloquearPrecios compares all stored prices
    // with the read ones even when the operator typed none.
    const std::optional<PreciosBloqueados> fila = BloquearPrecios(t, p.codigo, antes, comparar);
    // The product was deleted after it was read.
    if (!fila)
        throw bd::Error(QStringLiteral("El producto %1 ya no existe").arg(p.codigo));
    QStringList columnas;
    QVector<QVariant> valores;
    auto poner = [&](const char *columna, const QVariant &v) {
        columnas << QStringLiteral("%1 = ?").arg(QLatin1String(columna));
        valores << v;
    };
    const struct {
        const char *columna;
        QString nuevo, leido;
    } textos[] = {{"CODBARRA", p.codBarra, leido.codBarra},
                  {"CODIDAMPLIADO", p.codAmpliado, leido.codAmpliado},
                  {"DESCRIPCION", p.descripcion, leido.descripcion},
                  {"MEDIDA", p.medida, leido.medida},
                  {"TIPOACTIVO", p.tipoActivo, leido.tipoActivo},
                  {"ESTADO", p.estado, leido.estado},
                  {"FAMILIA", p.familia, leido.familia}};
    // Only edited texts are written, so another till's change to an untouched column survives.
    for (const auto &c : textos)
        if (c.nuevo != c.leido)
            poner(c.columna, c.nuevo);
    if (otroImpuesto)
        poner("IMPUESTO", p.impuesto);
    const bool costo = distinto(despues.costo, antes.costo);
    const bool precio = distinto(despues.precio, antes.precio);
    if (costo)
        poner("COSTO", despues.costo);
    if (distinto(despues.margen, antes.margen))
        poner("MARGEN", despues.margen);
    if (precio)
        poner("PRECIOVENTA", despues.precio);
    // The net values follow the row's cost and price, as it stands under the lock, at today's
    // rates.
    const auto netos = ReglasProducto::Calcula_CostoNeto(
        p.impuesto, costo ? despues.costo : fila->guardados.costo,
        precio ? despues.precio : fila->guardados.precio, ReglasProducto::TasasActuales());
    // The net values use the new tax class; the net price is rounded to two decimals, while the
    // net cost is kept as computed.
    poner("COSTONETO", netos.costoNeto);
    poner("PRECIONETO", Redondeo::DosDecimales(netos.precioNeto));
    valores << p.codigo;
    t.ejecutar(QStringLiteral("update MAESPRDT set %1 where CODIDBASICO = ?")
                   .arg(columnas.join(QStringLiteral(", "))),
               valores);
}
} // namespace

void Grabar(bd::Transaccion &t, const Producto &p, bool nuevo, const Limites &limites,
            const Producto *leido) {
    // The screen checks the codes when their boxes are confirmed; they are checked again here,
    // in the save's own transaction, whatever way the boxes were left. Saves take turns on
    // one row first, so two tills cannot both find a barcode free and both store it.
    for (const QString *texto : {&p.codBarra, &p.codAmpliado, &p.descripcion})
        ExigirTexto(*texto, texto == &p.descripcion ? QStringLiteral("Descripción")
                                                    : QStringLiteral("Código"));
    // The turn is taken before the uniqueness checks, so no other save can store the same barcode
    // or extended code between the check and this write.
    TomaTurnoCodigos(t);
    if (BarraDeOtro(t, p.codBarra, p.codigo))
        throw CodigoDeOtro(CodigoDeOtro::Barra);
    if (AmpliadoDeOtro(t, p.codAmpliado, p.codigo))
        throw CodigoDeOtro(CodigoDeOtro::Ampliado);
    // Money is kept to two decimals; the net cost stays as computed.
    QVector<QVariant> valores = {p.codBarra,
                                 p.codAmpliado,
                                 p.descripcion,
                                 p.medida,
                                 p.impuesto,
                                 Redondeo::DosDecimales(p.costo),
                                 p.margen,
                                 Redondeo::DosDecimales(p.precioVenta),
                                 p.tipoActivo,
                                 p.costoNeto,
                                 Redondeo::DosDecimales(p.precioNeto),
                                 p.estado,
                                 p.familia,
                                 p.codigo};
    // There are three paths. A modify with the read product writes only the differences. A new
    // product is inserted, whatever `leido` is. A modify without a read product rewrites every
    // column and fails when no row matched.
    if (!nuevo && leido) {
        modificar(t, p, *leido);
    } else if (nuevo) {
        // The product's key is what makes the code ours: a second till typing the same new
        // code waits here and then meets a duplicate.
        t.ejecutar(QStringLiteral(
                       "insert into MAESPRDT (CODBARRA, CODIDAMPLIADO, DESCRIPCION, MEDIDA, "
                       "IMPUESTO, COSTO, MARGEN, PRECIOVENTA, TIPOACTIVO, COSTONETO, PRECIONETO, "
                       "ESTADO, FAMILIA, CODIDBASICO) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   valores);
    } else if (t.ejecutar(QStringLiteral(
                              "update MAESPRDT set CODBARRA = ?, CODIDAMPLIADO = ?, "
                              "DESCRIPCION = ?, MEDIDA = ?, IMPUESTO = ?, COSTO = ?, MARGEN = ?, "
                              "PRECIOVENTA = ?, TIPOACTIVO = ?, COSTONETO = ?, PRECIONETO = ?, "
                              "ESTADO = ?, FAMILIA = ? where CODIDBASICO = ?"),
                          valores) != 1) {
        throw bd::Error(QStringLiteral("El producto %1 ya no existe").arg(p.codigo));
    }
    // The reserved code's NUEVOPRD row takes the product's description; a code with no such row
    // changes nothing there.
    t.ejecutar(QStringLiteral("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?"),
               {p.descripcion, p.codigo});

    auto valor = [](const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); };
    // An existing stock row keeps any limit passed empty, through coalesce. A missing row is
    // created with zero quantities and then gets its description below, the same as an existing
    // one.
    if (t.primera(QStringLiteral("select 1 from MAESTOCK where CODIDBASICO = ?"), {p.codigo})) {
        t.ejecutar(
            QStringLiteral("update MAESTOCK set MINNEGOCIO = coalesce(?, MINNEGOCIO), "
                           "MAXNEGOCIO = coalesce(?, MAXNEGOCIO), "
                           "MINSALA = coalesce(?, MINSALA), MAXSALA = coalesce(?, MAXSALA) "
                           "where CODIDBASICO = ?"),
            {valor(limites[0]), valor(limites[1]), valor(limites[2]), valor(limites[3]), p.codigo});
    } else {
        t.ejecutar(
            QStringLiteral("insert into MAESTOCK (CODIDBASICO, DESCRIPCION, MINNEGOCIO, "
                           "MAXNEGOCIO, MINSALA, MAXSALA, ACTUALNEGOCIO, ACTUALSALA, "
                           "ACTUALBOD) values (?, null, ?, ?, ?, ?, 0, 0, 0)"),
            {p.codigo, valor(limites[0]), valor(limites[1]), valor(limites[2]), valor(limites[3])});
    }
    t.ejecutar(QStringLiteral("update MAESTOCK set DESCRIPCION = ? where CODIDBASICO = ?"),
               {p.descripcion, p.codigo});
}

bool GrabarPrecios(bd::Transaccion &t, const QString &codigo, const Precios &leidos,
                   const Precios &nuevos, const std::optional<Limites> &limites) {
    // Returns false when the product is gone; a concurrent price change throws from
    // BloquearPrecios before anything is written.
    const std::optional<PreciosBloqueados> fila = BloquearPrecios(t, codigo, leidos, nuevos);
    if (!fila)
        return false;
    EscribirPrecios(t, codigo, *fila, leidos, nuevos, ReglasProducto::TasasActuales());
    if (limites) {
        // Only the limits: the quantities belong to the tills that sell meanwhile.
        QVector<QVariant> v;
        // Each given limit is rounded by Redondeo::Cantidad, and an empty one keeps the stored
        // value. A product with no stock row gets no limits.
        for (const auto &l : *limites)
            v << (l ? QVariant(Redondeo::Cantidad(*l)) : QVariant());
        v << codigo;
        t.ejecutar("update MAESTOCK set MINNEGOCIO = coalesce(?, MINNEGOCIO), "
                   "MAXNEGOCIO = coalesce(?, MAXNEGOCIO), MINSALA = coalesce(?, MINSALA), "
                   "MAXSALA = coalesce(?, MAXSALA) where CODIDBASICO = ?",
                   v);
    }
    return true;
}

ResultadoEliminar Eliminar(bd::Transaccion &t, const QString &codigo, bool *sinStock) {
    // The product can be deleted only when floor and warehouse stock add up to 0, for example 3 on
    // the floor and -3 in the warehouse. Without a stock row the product is deleted anyway, and
    // `sinStock` reports that.
    auto f = t.primera(
        QStringLiteral("select ACTUALSALA, ACTUALBOD from MAESTOCK where CODIDBASICO = ?"),
        {codigo});
    if (sinStock)
        *sinStock = !f.has_value();
    if (f) {
        double saldo = Redondeo::Pesos((*f)[0].toDouble()) + Redondeo::Pesos((*f)[1].toDouble());
        if (saldo != 0)
            return ResultadoEliminar::ConSaldo;
        t.ejecutar(QStringLiteral("delete from MAESTOCK where CODIDBASICO = ?"), {codigo});
    }
    t.ejecutar(QStringLiteral("delete from MAESPRDT where CODIDBASICO = ?"), {codigo});
    // The code returns to the NUEVOPRD pool as available.
    t.ejecutar(QStringLiteral("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?"),
               {QString::fromLatin1(Disponible), codigo});
    return ResultadoEliminar::Eliminado;
}

bool TomaCodigo(bd::Transaccion &t, const QString &codigo, const QString &descripcion) {
    ExigirTexto(descripcion, QStringLiteral("Descripción"));
    // Takes the code only while it is still marked available; of two tills racing for it, only the
    // one whose update changes the row gets true.
    return t.ejecutar(QStringLiteral("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ? "
                                     "and DESCRIPCION = ?"),
                      {descripcion, codigo, QString::fromLatin1(Disponible)}) == 1;
}

std::optional<QString> TomaCodigoLibre(bd::Transaccion &t, const QString &descripcion) {
    QString desde;
    // Walks the available codes in ascending order. A code taken meanwhile, or locked by another
    // till (a conflict error), moves the search past it. Returns nothing when no available code
    // remains.
    for (;;) {
        auto f = t.primera(QStringLiteral("select first 1 CODIDBASICO from NUEVOPRD where "
                                          "DESCRIPCION = ? and CODIDBASICO > ? "
                                          "order by CODIDBASICO"),
                           {QString::fromLatin1(Disponible), desde});
        if (!f)
            return std::nullopt;
        QString codigo = (*f)[0].toString();
        try {
            if (TomaCodigo(t, codigo, descripcion))
                return codigo;
        } catch (const bd::Error &e) {
            if (!e.esConflicto())
                throw;
        }
        desde = codigo; // taken meanwhile, or being taken by another till: try the next
    }
}

void DejaDisponible(bd::Transaccion &t, const QString &codigo) {
    // A code already used by a product stays taken, so abandoning an entry after its save does not
    // free the code.
    t.ejecutar(QStringLiteral("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ? and "
                              "not exists (select 1 from MAESPRDT m where m.CODIDBASICO = ?)"),
               {QString::fromLatin1(Disponible), codigo, codigo});
}

void RenombrarNuevo(bd::Transaccion &t, const QString &codigo, const QString &descripcion) {
    ExigirTexto(descripcion, QStringLiteral("Descripción"));
    // The update is unconditional: the code's description is replaced, whatever it holds.
    t.ejecutar("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?", {descripcion, codigo});
}

} // namespace DatosProducto
