/*
 * Keeps one cash box's purchase in progress and the supplier list. Every work-row statement is
 * filtered by the bound CAJA, so one box's work leaves other boxes' rows alone. In this file,
 * lines reach PRODCOMPTEMP only through GrabarLinea, either alone or through EscribirLineas, and
 * repeats of a product merge into one line. Registrar then totals the stored lines, replaces the
 * box's COMPRASTEMP header and hands filing and stock effects to the ARCHIVACOMPRA procedure,
 * reading back the document number and the skipped lines. Suppliers in MAESPROV are read, checked
 * and written separately.
 */
#include "back_office/DatosCompra.h"

#include "back_office/ReglasProducto.h"
#include "core/MDataModule.h"
#include "core/Rut.h"
#include "platform/Redondeo.h"

namespace DatosCompra {

using ReglasCompra::Destino;

// Both the header and the lines go, so the next document starts with no leftover line from an
// abandoned one.
void NuevaCompra(bd::Transaccion &t, const QString &caja) {
    t.ejecutar("delete from COMPRASTEMP where CAJA = ?", {caja});
    BorrarIngresos(t, caja);
}

void BorrarIngresos(bd::Transaccion &t, const QString &caja) {
    t.ejecutar("delete from PRODCOMPTEMP where CAJA = ?", {caja});
}

// Counts every stored line of the box, even one whose product left the catalogue, since no join is
// made; 0 when the box has none.
int ContarLineas(bd::Transaccion &t, const QString &caja) {
    return t.escalar("select count(*) from PRODCOMPTEMP where CAJA = ?", {caja}).toInt();
}

std::optional<UltimaCompra> UltimaCompraDe(bd::Transaccion &t, const QString &codigo) {
    // Ordered as the descending index on code, time and document: the scan stops at the first
    // line, and of two lines at one time the later document's counts.
    auto f = t.primera("select first 1 P.COSTOBRUTOUNITARIO, V.NOMBRE from PRODCOMP P "
                       "join COMPRAS C on C.NRODOC = P.NRODOCUMENTO "
                       "left join MAESPROV V on V.RUT = C.RUTPROVEEDOR "
                       "where P.CODIDBASICO = ? "
                       "order by P.CODIDBASICO desc, P.HORA desc, P.NRODOCUMENTO desc",
                       {codigo});
    // A code with no purchase line gives nothing. The inner join to COMPRAS leaves out lines with
    // no document, while the left join to MAESPROV still answers, with an empty name, when the
    // supplier row is gone.
    if (!f)
        return std::nullopt;
    return UltimaCompra{(*f)[0].toDouble(), (*f)[1].toString()};
}

std::optional<Stock> StockDe(bd::Transaccion &t, const QString &codigo) {
    auto f = t.primera("select coalesce(ACTUALSALA, 0), coalesce(ACTUALNEGOCIO, 0) from MAESTOCK "
                       "where CODIDBASICO = ?",
                       {codigo});
    // A product with no stock row gives nothing; a null quantity in an existing row reads as 0
    // through coalesce.
    if (!f)
        return std::nullopt;
    return Stock{(*f)[0].toDouble(), (*f)[1].toDouble()};
}

std::optional<double> CantidadIngresada(bd::Transaccion &t, const QString &caja,
                                        const QString &codigo) {
    auto f = t.primera("select first 1 CANTIDAD from PRODCOMPTEMP where CAJA = ? and "
                       "CODIDBASICO = ?",
                       {caja, codigo});
    // GrabarLinea adds to an existing line of the same product instead of writing a second one, so
    // `first 1` only bounds the read.
    if (!f)
        return std::nullopt;
    return (*f)[0].toDouble();
}

namespace {
// A line's figures as the line entry's boxes take them: a quantity above 0, nothing negative.
void ExigirLinea(const Linea &l) {
    using Numero::Clase;
    const auto positivo = Numero::Signo::SoloPositivo;
    ExigirValor(l.cantidad, Clase::Cantidad, positivo, QStringLiteral("la cantidad"), false);
    ExigirValor(l.aSala, Clase::Cantidad, positivo, QStringLiteral("la cantidad a sala"));
    const std::pair<double, const char *> montos[] = {{l.pventaAux, "el precio auxiliar"},
                                                      {l.descuento, "el descuento"},
                                                      {l.margen, "el margen"},
                                                      {l.precioVenta, "el precio de venta"},
                                                      {l.costoBruto, "el costo bruto"},
                                                      {l.costoNeto, "el costo neto"},
                                                      {l.precioNeto, "el precio neto"}};
    for (const auto &[valor, campo] : montos)
        ExigirValor(valor, Clase::Decimal, positivo, QString::fromUtf8(campo));
}
} // namespace

void GrabarLinea(bd::Transaccion &t, const QString &caja, const Linea &l) {
    // The figures are checked before the database is touched, so a rejected line leaves the box's
    // lines as they were.
    ExigirLinea(l);
    const double cantidad = Redondeo::Cantidad(l.cantidad);
    // The existing line is read with lock, so a second save of the same product in this box waits
    // until commit and then adds to the updated quantity instead of overwriting it.
    auto f = t.primera("select first 1 CANTIDAD, coalesce(ASALA, 0) from PRODCOMPTEMP where "
                       "CAJA = ? and CODIDBASICO = ? with lock",
                       {caja, l.codigo});
    if (!f) {
        // For the product's first line, a Bodega destination stores ASALA as null and any other
        // destination stores what ASalaNueva derives; a missing date or time is stored as null.
        const double aSala = ReglasCompra::ASalaNueva(l.destino, cantidad, l.aSala);
        t.ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, FECHA, HORA, CANTIDAD, "
                   "PVENTAAUX, ASALA, DESCUENTO, MARGEN, PRECIOVENTA, COSTOBRUTOUNITARIO, "
                   "COSTONETO, PRECIONETO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {caja, l.codigo, l.fecha.isValid() ? QVariant(l.fecha) : QVariant(),
                    l.hora.isValid() ? QVariant(l.hora) : QVariant(), cantidad, l.pventaAux,
                    l.destino == Destino::Bodega ? QVariant() : QVariant(aSala), l.descuento,
                    l.margen, l.precioVenta, l.costoBruto, l.costoNeto, l.precioNeto});
        return;
    }
    // Merge example: 2 stored plus 3 new gives 5, rounded by Redondeo::Cantidad. ASalaFusionada
    // gets the stored ASALA (null read as 0), the new total 5, the added 3 and the typed amount.
    // The update leaves FECHA, HORA and PVENTAAUX as they were first saved.
    const double total = Redondeo::Cantidad((*f)[0].toDouble() + cantidad);
    const double aSala =
        ReglasCompra::ASalaFusionada(l.destino, (*f)[1].toDouble(), total, cantidad, l.aSala);
    t.ejecutar("update PRODCOMPTEMP set CANTIDAD = ?, ASALA = ?, DESCUENTO = ?, MARGEN = ?, "
               "PRECIOVENTA = ?, COSTOBRUTOUNITARIO = ?, COSTONETO = ?, PRECIONETO = ? "
               "where CAJA = ? and CODIDBASICO = ?",
               {total, aSala, l.descuento, l.margen, l.precioVenta, l.costoBruto, l.costoNeto,
                l.precioNeto, caja, l.codigo});
}

// ---- Suppliers

namespace {
Proveedor proveedorDe(const bd::Fila &f) {
    Proveedor p;
    // The slot order matches the select in LeerProveedor; a null column becomes an empty string.
    QString *campos[] = {&p.rut,       &p.razon, &p.nombre, &p.rubro,   &p.giro,
                         &p.direccion, &p.fono,  &p.fax,    &p.contacto};
    for (int i = 0; i < 9; ++i)
        *campos[i] = f[i].toString();
    return p;
}

// The texts a typed RUT may be stored as: itself, and its stored form with the check
// character in either case. A text wider than the column names no supplier.
QVector<QVariant> formasRut(const QString &rut) {
    QVector<QVariant> r;
    if (rut.size() <= AnchoRut)
        r << rut;
    if (auto n = Rut::Normalizado(rut)) {
        // The two forms differ only in the case of the last character, so a stored RUT ending in k
        // or K is found either way. An unreadable RUT adds no form.
        r << n->left(n->size() - 1) + n->right(1).toLower();
        r << n->left(n->size() - 1) + n->right(1).toUpper();
    }
    return r;
}
} // namespace

std::optional<Proveedor> LeerProveedor(bd::Transaccion &t, const QString &rut) {
    // A text too wide for the column runs no query. Only the exact text is looked up, unlike
    // RutRegistrado.
    if (rut.size() > AnchoRut)
        return std::nullopt;
    auto f = t.primera("select RUT, RAZON, NOMBRE, RUBRO, GIRO, DIRECCION, FONO, FAX, CONTACTO "
                       "from MAESPROV where RUT = ?",
                       {rut});
    if (!f)
        return std::nullopt;
    return proveedorDe(*f);
}

std::optional<QString> RutRegistrado(bd::Transaccion &t, const QString &rut) {
    const QVector<QVariant> formas = formasRut(rut);
    // The exact text first: a RUT filed by hand in another form still answers to itself.
    for (const QVariant &f : formas)
        if (auto fila = t.primera("select RUT from MAESPROV where RUT = ?", {f}))
            return (*fila)[0].toString();
    return std::nullopt;
}

bool HayProveedores(bd::Transaccion &t) {
    return t.primera("select first 1 1 from MAESPROV").has_value();
}

// The condition matches no row, so nothing changes; the statement still needs update access to
// MAESPROV, and a refusal comes back as bd::Error.
void ProbarEscrituraProveedores(bd::Transaccion &t) {
    t.ejecutar("update MAESPROV set RUT = RUT where 1 = 0");
}

namespace {
void exigirProveedor(const Proveedor &p) {
    // Each of the nine fields goes through ExigirTexto under its screen label; insert and modify
    // share this check.
    const std::pair<const QString &, const char *> campos[] = {
        {p.rut, "RUT"},          {p.razon, "Razón Social"},
        {p.nombre, "Nombre"},    {p.rubro, "Rubro"},
        {p.giro, "Giro"},        {p.direccion, "Dirección"},
        {p.fono, "Fono"},        {p.fax, "Fax"},
        {p.contacto, "Contacto"}};
    for (const auto &[texto, campo] : campos)
        ExigirTexto(texto, QString::fromUtf8(campo));
}
} // namespace

void InsertarProveedor(bd::Transaccion &t, const Proveedor &p) {
    exigirProveedor(p);
    t.ejecutar("insert into MAESPROV (RUT, RAZON, NOMBRE, RUBRO, GIRO, DIRECCION, FONO, FAX, "
               "CONTACTO) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {p.rut, p.razon, p.nombre, p.rubro, p.giro, p.direccion, p.fono, p.fax,
                p.contacto});
}

// The supplier is matched by its exact RUT, which is never rewritten; a supplier that is not there
// changes no row and raises nothing here.
void ModificarProveedor(bd::Transaccion &t, const Proveedor &p) {
    exigirProveedor(p);
    t.ejecutar("update MAESPROV set RAZON = ?, NOMBRE = ?, RUBRO = ?, GIRO = ?, DIRECCION = ?, "
               "FONO = ?, FAX = ?, CONTACTO = ? where RUT = ?",
               {p.razon, p.nombre, p.rubro, p.giro, p.direccion, p.fono, p.fax, p.contacto,
                p.rut});
}

void EliminarProveedor(bd::Transaccion &t, const QString &rut) {
    t.ejecutar("delete from MAESPROV where RUT = ?", {rut});
}

void AseguraProveedorRapido(bd::Transaccion &t) {
    // UPDATE OR INSERT would overwrite a name the shop changed; only a missing row is made.
    // Two tills at once: the loser's insert meets the key and the row is there anyway.
    if (LeerProveedor(t, QString::fromLatin1(RutCompraRapida)))
        return;
    const QString nombre = QString::fromUtf8(NombreCompraRapida);
    try {
        t.ejecutar("insert into MAESPROV (RUT, RAZON, NOMBRE) values (?, ?, ?)",
                   {QString::fromLatin1(RutCompraRapida), nombre, nombre});
    } catch (const bd::Error &e) {
        // Only a duplicate key is swallowed; any other failure propagates to the caller's
        // transaction.
        if (!e.esClaveDuplicada())
            throw;
    }
}

void EscribirLineas(bd::Transaccion &t, const QString &caja, const QVector<Linea> &lineas) {
    // The box is cleared first, so it ends up holding exactly these lines; two entries of one
    // product end as one line with their quantities summed, because GrabarLinea merges them.
    BorrarIngresos(t, caja);
    for (const Linea &l : lineas)
        GrabarLinea(t, caja, l);
}

// ---- Filing

namespace {
// The stored lines whose product is in the catalogue, as the totals count them.
QVector<ReglasCompra::LineaGuardada> guardadas(bd::Transaccion &t, const QString &caja) {
    QVector<ReglasCompra::LineaGuardada> g;
    // The inner join leaves out lines whose product is gone, so the totals match what the filing
    // applies. The tax class comes from the product, not from the line.
    for (const bd::Fila &f :
         t.consultar("select P.CANTIDAD, P.COSTOBRUTOUNITARIO, M.IMPUESTO from PRODCOMPTEMP P "
                     "join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO where P.CAJA = ? "
                     "order by P.CODIDBASICO",
                     {caja}))
        g << ReglasCompra::LineaGuardada{f[0].toDouble(), f[1].toDouble(), f[2].toInt()};
    return g;
}
} // namespace

ReglasCompra::Totales TotalesDe(bd::Transaccion &t, const QString &caja,
                                const ReglasCompra::Tasas &tasas) {
    return ReglasCompra::TotalesDocumento(guardadas(t, caja), tasas);
}

Filado Registrar(bd::Transaccion &t, const Documento &d, const ReglasCompra::Tasas &tasas,
                 const QDate &hoy) {
    // The supplier is checked before anything is written. For a quick purchase, the document's
    // lines replace the box's stored ones first, so the totals below count exactly those lines.
    ExigirTexto(d.rut, QStringLiteral("RUT Proveedor"));
    if (d.rapida)
        EscribirLineas(t, d.caja, d.lineas);
    Filado r;
    r.totales = TotalesDe(t, d.caja, tasas);
    // The document shows its figures in whole pesos and files them as shown.
    const double subtotal = Redondeo::Formato(r.totales.subtotal, 0).toDouble();
    const double impuesto = Redondeo::Formato(r.totales.impuesto, 0).toDouble();

    // The box keeps one header, so the old one is deleted first. A return stores the subtotal as
    // negative with ESCOMPRA 1; for example, a subtotal shown as 1235 is filed as -1235.
    t.ejecutar("delete from COMPRASTEMP where CAJA = ?", {d.caja});
    t.ejecutar("insert into COMPRASTEMP (CAJA, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, "
               "DESCUENTO, TOTAL, NROFACTURA, ESCOMPRA, IMPUESTO) values "
               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {d.caja, d.fecha, d.hora, d.tipoDoc, d.iva, d.rut, d.descuento,
                d.compra ? subtotal : -subtotal, d.nroFactura, d.compra ? 0 : 1, impuesto});
    // One call files the document and applies every line in the database, each under its
    // stock row's lock.
    const bd::Fila f = t.procedimiento(
        "ARCHIVACOMPRA", {{"CAJA", d.caja}, {"RAPIDA", d.rapida ? 1 : 0}, {"HOY", hoy}});
    // OMITIDAS holds one character per skipped line: 'P' gives the product message and any other
    // character gives the stock message, so "PS" yields two messages in that order.
    r.numero = f["NUMERODOCUMENTO"].toInt();
    for (const QChar falta : f["OMITIDAS"].toString())
        r.omitidas << QString::fromUtf8(falta == u'P' ? ProductoFaltante : StockFaltante);
    return r;
}

std::optional<Archivado> LeerDocumento(bd::Transaccion &t, int numero) {
    auto f = t.primera("select RUTPROVEEDOR from COMPRAS where NRODOC = ?", {numero});
    if (!f)
        return std::nullopt;
    return Archivado{(*f)[0].toString()};
}

} // namespace DatosCompra
