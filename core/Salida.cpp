/*
 * Builds and writes the daily sales balance export: one tab-separated line per product with its
 * stock, today's net units, net gross sales, cost and price. TextoSaldoVenta reads everything in
 * one query inside the transaction it is given. It takes the clock as a function, so the text can
 * be built for any moment. ExportarSaldoVenta checks the folder, runs the build through the data
 * module's read transaction and writes the file in one step.
 */
#include "core/Salida.h"

#include "core/CausaBase.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/Texto.h"

#include <QFileInfo>
#include <QStringList>

namespace Salida {

namespace {

// Tabs and line breaks of a text would break the columns.
QString celda(const QVariant &v) {
    return Texto::SinControl(v.toString());
}

QString numero(const QVariant &v) {
    // Fifteen significant digits drop trailing zeros: 3.0 gives "3" and 1234.5 gives "1234.5"; a
    // null value reads as 0 and gives "0".
    return QString::number(v.toDouble(), 'g', 15);
}

// Each sum is rounded on its own, then returns are taken from sales.
QString neto(const QVariant &ventas, const QVariant &devoluciones) {
    // A product with no lines today has null sums, both read as 0, so its net is "0".
    return QString::number(Redondeo::Entero(ventas.toDouble()) -
                           Redondeo::Entero(devoluciones.toDouble()));
}

} // namespace

QString NombreExportacion(const QDateTime &momento) {
    return "ReporteSaldoVenta_" + momento.toString(QStringLiteral("yyyyMMdd_HHmm")) + ".txt";
}

QByteArray TextoSaldoVenta(bd::Transaccion &t, const std::function<QDateTime()> &reloj) {
    // Lines dated from today's midnight up to, but not including, the next midnight count. The
    // left joins keep every product, even one with no stock row or no lines, in registration
    // order.
    const QDate hoy = reloj().date();
    // One pass over today's lines, grouped by product, instead of two queries per product.
    const QVector<bd::Fila> filas = t.consultar(
        "select p.CODIDBASICO, p.CODBARRA, p.DESCRIPCION, s.ACTUALNEGOCIO, p.COSTONETO, "
        "p.PRECIONETO, v.UNIDADES, v.UNIDADESDEV, v.BRUTA, v.BRUTADEV "
        "from MAESPRDT p "
        "left join MAESTOCK s on s.CODIDBASICO = p.CODIDBASICO "
        "left join (select l.CODIDBASICO, "
        "  sum(case when c.TIPOOPERACION in (0, 1, 27, 28) then l.CANTIDAD end) as UNIDADES, "
        "  sum(case when c.TIPOOPERACION in (3, 25) then l.CANTIDAD end) as UNIDADESDEV, "
        "  sum(case when c.TIPOOPERACION in (0, 1, 27, 28) "
        "      then (l.PRECIOVENTA - l.DESCUENTO) * l.CANTIDAD end) as BRUTA, "
        "  sum(case when c.TIPOOPERACION in (3, 25) "
        "      then (l.PRECIOVENTA - l.DESCUENTO) * l.CANTIDAD end) as BRUTADEV "
        "  from TOTOPERC c join TRXSOPER l on l.NROOPERACION = c.NROOPERACION "
        "  where c.FECHA >= ? and c.FECHA < ? group by l.CODIDBASICO) v "
        "  on v.CODIDBASICO = p.CODIDBASICO "
        "order by p.NROREGISTRO",
        {QDateTime(hoy, QTime(0, 0)), QDateTime(hoy.addDays(1), QTime(0, 0))});
    // The header ends with a tab before the CRLF, which the data lines do not have.
    QByteArray r = "Fecha\tHora\tCodigo Producto\tCodigo Barra\tDescripcion\tSaldo En Unidades\t"
                   "Venta en Unidades\tVenta Bruta\tCosto Neto\tPrecio Neto\t\r\n";
    const QString fecha = hoy.toString(QStringLiteral("dd/MM/yyyy"));
    // The hour is read from the clock again for each row; a product with no stock row is written
    // with a balance of 0.
    for (const bd::Fila &f : filas) {
        const QStringList cols{fecha,
                               reloj().toString(QStringLiteral("HH:mm")),
                               celda(f[0]),
                               celda(f[1]),
                               celda(f[2]),
                               f[3].isNull() ? QStringLiteral("0") : numero(f[3]),
                               neto(f[6], f[7]),
                               neto(f[8], f[9]),
                               numero(f[4]),
                               numero(f[5])};
        r += cols.join('\t').toUtf8() + "\r\n";
    }
    return r;
}

Resultado ExportarSaldoVenta(const QString &carpeta, QString *error) {
    // A blank or non-folder path is refused before the database or the clock is touched.
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta).isDir())
        return Resultado::SinCarpeta;
    const QString archivo = Rutas::En(carpeta, NombreExportacion(Reloj::Ahora()));
    try {
        const QByteArray texto = MainDataModule->Leer(
            [](bd::Transaccion &t) { return TextoSaldoVenta(t, [] { return Reloj::Ahora(); }); });
        if (archivos::escribirAtomico(archivo, texto))
            return Resultado::Escrito;
        // Reached only when the write fails; the message names the file.
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo %1.").arg(archivo);
    } catch (const bd::Error &e) {
        // Only bd::Error is caught here; any other exception leaves this function.
        if (error)
            *error = CausaBase::Texto(e, MainDataModule->Parametros,
                                      QString::fromUtf8(Dialogos::ProblemasBase));
    }
    return Resultado::Error;
}

} // namespace Salida
