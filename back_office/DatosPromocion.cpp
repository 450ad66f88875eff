/*
 * Reads and writes promotion headers (PROMOCION), their lines (DETPROMOCION) and recipe lines
 * (RECETA) through the caller's bd::Transaccion, so a screen can group several calls into one
 * commit. Reads join MAESPRDT for each line's description and net cost. Single-line saves try an
 * update first and insert only when no row matched, returning which of the two happened.
 * Quantities pass through Redondeo::Cantidad on every write path, and CostoYMargen turns a
 * recipe's total cost into the made product's cost and margin.
 */
#include "back_office/DatosPromocion.h"

#include "core/MDataModule.h"
#include "platform/Redondeo.h"

namespace DatosPromocion {

// The code is trimmed both for the lookup and in the result; nullopt when no product has it.
std::optional<Producto> BuscarProducto(bd::Transaccion &t, const QString &codigo) {
    auto f = t.primera(QStringLiteral("select CODIDBASICO, DESCRIPCION, PRECIOVENTA, COSTONETO "
                                      "from MAESPRDT where CODIDBASICO = ?"),
                       {codigo.trimmed()});
    if (!f)
        return std::nullopt;
    return Producto{(*f)[0].toString().trimmed(), (*f)[1].toString(), (*f)[2].toDouble(),
                    (*f)[3].toDouble()};
}

bool Existe(bd::Transaccion &t, const QString &codigo) {
    return t.primera(QStringLiteral("select 1 from PROMOCION where CODIGO = ?"), {codigo})
        .has_value();
}

bool HayPromociones(bd::Transaccion &t) {
    return t.primera(QStringLiteral("select first 1 1 from PROMOCION")).has_value();
}

std::optional<QString> Nombre(bd::Transaccion &t, const QString &codigo) {
    auto f = t.primera(QStringLiteral("select NOMBRE from PROMOCION where CODIGO = ?"), {codigo});
    if (!f)
        return std::nullopt;
    return (*f)[0].toString();
}

// The left join keeps lines whose product is no longer in MAESPRDT; their description is then read
// from a null column.
QVector<Linea> Detalle(bd::Transaccion &t, const QString &codigo) {
    QVector<Linea> r;
    for (const bd::Fila &f : t.consultar(
             QStringLiteral("select D.CODIDBASICO, P.DESCRIPCION, D.CANTIDAD, D.PRECIO, "
                            "D.PRECIOPROMO from DETPROMOCION D left join MAESPRDT P on "
                            "P.CODIDBASICO = D.CODIDBASICO where D.CODIGO = ? "
                            "order by D.CODIDBASICO"),
             {codigo})) {
        Linea l;
        l.producto = f[0].toString().trimmed();
        l.descripcion = f[1].toString();
        l.cantidad = f[2].toDouble();
        l.precio = f[3].toDouble();
        l.precioPromo = f[4].toDouble();
        r << l;
    }
    return r;
}

// As in Detalle, a line whose ingredient is gone still appears, with its net cost read from a null
// column.
QVector<Linea> Receta(bd::Transaccion &t, const QString &codigo) {
    QVector<Linea> r;
    for (const bd::Fila &f : t.consultar(
             QStringLiteral("select R.CODIDBASICO, P.DESCRIPCION, R.CANTIDAD, P.COSTONETO "
                            "from RECETA R left join MAESPRDT P on P.CODIDBASICO = R.CODIDBASICO "
                            "where R.CODIGO = ? order by R.CODIDBASICO"),
             {codigo})) {
        Linea l;
        l.producto = f[0].toString().trimmed();
        l.descripcion = f[1].toString();
        l.cantidad = f[2].toDouble();
        l.costoNeto = f[3].toDouble();
        r << l;
    }
    return r;
}

double Costo(const QVector<Linea> &receta) {
    double c = 0;
    for (const Linea &l : receta)
        c += l.costoIngre();
    return c;
}

// The empty-code guard keeps this from deleting header-less lines stored under an empty code; the
// code is bound twice because each placeholder takes its own parameter.
void BorraDetalleHuerfano(bd::Transaccion &t, const QString &codigo) {
    if (codigo.isEmpty())
        return;
    t.ejecutar(QStringLiteral("delete from DETPROMOCION where CODIGO = ? and not exists "
                              "(select 1 from PROMOCION where CODIGO = ?)"),
               {codigo, codigo});
}

namespace {
// GrabarNueva and GuardarLinea both insert through here, so every stored line has its quantity
// rounded the same way.
void insertarLinea(bd::Transaccion &t, const QString &codigo, const Linea &l) {
    t.ejecutar(QStringLiteral("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, "
                              "PRECIOPROMO, CANTIDAD) values (?, ?, ?, ?, ?)"),
               {codigo, l.producto, l.precio, l.precioPromo, Redondeo::Cantidad(l.cantidad)});
}
} // namespace

bool GrabarNueva(bd::Transaccion &t, const QString &codigo, const QString &nombre,
                 const QVector<Linea> &lineas) {
    ExigirTexto(nombre, QStringLiteral("Nombre"));
    // The key refuses a code another till saved meanwhile; checked first so nothing is written.
    if (Existe(t, codigo))
        return false;
    // The header goes in before the lines, and the lines are cleared before inserting, so only the
    // screen's lines remain under the code.
    t.ejecutar(QStringLiteral("insert into PROMOCION (CODIGO, NOMBRE) values (?, ?)"),
               {codigo, nombre});
    // Lines an older version left under this code give way to the ones on the screen.
    t.ejecutar(QStringLiteral("delete from DETPROMOCION where CODIGO = ?"), {codigo});
    for (const Linea &l : lineas)
        insertarLinea(t, codigo, l);
    return true;
}

void CambiarNombre(bd::Transaccion &t, const QString &codigo, const QString &nombre) {
    ExigirTexto(nombre, QStringLiteral("Nombre"));
    t.ejecutar(QStringLiteral("update PROMOCION set NOMBRE = ? where CODIGO = ?"),
               {nombre, codigo});
}

// n counts the rows the update touched; zero means the promotion has no line for this product yet,
// so one is inserted and false tells the caller it was added.
bool GuardarLinea(bd::Transaccion &t, const QString &codigo, const Linea &l) {
    const int n = t.ejecutar(QStringLiteral("update DETPROMOCION set PRECIO = ?, PRECIOPROMO = ?, "
                                            "CANTIDAD = ? where CODIGO = ? and CODIDBASICO = ?"),
                             {l.precio, l.precioPromo, Redondeo::Cantidad(l.cantidad), codigo,
                              l.producto});
    if (n > 0)
        return true;
    insertarLinea(t, codigo, l);
    return false;
}

void BorrarLinea(bd::Transaccion &t, const QString &codigo, const QString &producto) {
    t.ejecutar(QStringLiteral("delete from DETPROMOCION where CODIGO = ? and CODIDBASICO = ?"),
               {codigo, producto});
}

// Lines first, then the header, both in the caller's transaction.
void Eliminar(bd::Transaccion &t, const QString &codigo) {
    t.ejecutar(QStringLiteral("delete from DETPROMOCION where CODIGO = ?"), {codigo});
    t.ejecutar(QStringLiteral("delete from PROMOCION where CODIGO = ?"), {codigo});
}

// Only CANTIDAD is stored for a recipe line; same update-then-insert as GuardarLinea.
bool GuardarLineaReceta(bd::Transaccion &t, const QString &codigo, const Linea &l) {
    const int n = t.ejecutar(
        QStringLiteral("update RECETA set CANTIDAD = ? where CODIGO = ? and CODIDBASICO = ?"),
        {Redondeo::Cantidad(l.cantidad), codigo, l.producto});
    if (n > 0)
        return true;
    t.ejecutar(QStringLiteral("insert into RECETA (CODIGO, CODIDBASICO, CANTIDAD) values (?, ?, ?)"),
               {codigo, l.producto, Redondeo::Cantidad(l.cantidad)});
    return false;
}

void BorrarLineaReceta(bd::Transaccion &t, const QString &codigo, const QString &producto) {
    t.ejecutar(QStringLiteral("delete from RECETA where CODIGO = ? and CODIDBASICO = ?"),
               {codigo, producto});
}

// The negated test also rejects NaN, not just zero or negative costs, and leaves costo and margen
// untouched. Example: cost 4, price 5 gives margin (5 / 4 − 1) × 100 = 25.
bool CostoYMargen(double costoReceta, double precioVenta, double &costo, double &margen) {
    if (!(costoReceta > 0))
        return false;
    costo = costoReceta;
    margen = (precioVenta / costoReceta - 1) * 100;
    return true;
}

} // namespace DatosPromocion
