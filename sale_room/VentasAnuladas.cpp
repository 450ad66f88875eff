/*
 * Keeps a text log of voided sale lines in the export folder. Each line becomes one tab-separated
 * record, appended with CRLF endings to a file that gets a header when it is first created.
 * RegistraVentaAnulada reads the lines of sale 1, 2 or 3 only when a folder is configured.
 * RegistraLineas turns a write failure into a message and a false result.
 */
#include "sale_room/VentasAnuladas.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "platform/Dialogos.h"
#include "platform/Reloj.h"
#include "sale_room/LineasVenta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace VentasAnuladas {

QString NumeroGeneral(double x) {
    // Up to 15 significant digits with no padding, so 2.5 gives "2.5" and 1000 gives "1000".
    return QString::number(x, 'g', 15);
}

QString LineaLog(const LineaVenta &l, const QDateTime &momento, const QString &usuario) {
    // The date and the time are run together with no separator between them.
    return QStringList{momento.toString(QStringLiteral("dd/MM/yyyyHH:mm:ss")),
                       l.codigo,
                       l.descripcion,
                       NumeroGeneral(l.precio),
                       NumeroGeneral(l.cantidad),
                       NumeroGeneral(l.subtotal),
                       usuario}
        .join('\t');
}

Resultado Agregar(const QString &carpeta, const LineasDeVenta &lineas, const QString &usuario,
                  const std::function<QDateTime()> &reloj) {
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta).isDir())
        return Resultado::SinCarpeta;
    QFile f(QDir(carpeta).filePath(QString::fromLatin1(Archivo)));
    // Checked before opening, since opening for append creates the file; only a file that did not
    // exist gets the header.
    const bool nuevo = !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return Resultado::Error;
    QByteArray b;
    if (nuevo)
        b += QByteArray(Encabezado) + "\r\n";
    for (const LineaVenta &l : lineas)
        b += LineaLog(l, reloj(), usuario).toUtf8() + "\r\n";
    // A short write or a failed flush is an Error. An empty set of lines on an existing file
    // writes nothing and still succeeds.
    if (f.write(b) != b.size() || !f.flush())
        return Resultado::Error;
    f.close();
    return f.error() == QFileDevice::NoError ? Resultado::Escrito : Resultado::Error;
}

namespace {

LineasDeVenta leer(int venta) {
    // A sale number outside 1 to 3, or no data module, yields no lines.
    if (venta < 1 || venta > 3 || !MainDataModule)
        return {};
    return LineasVenta::Leer(venta);
}

} // namespace

bool RegistraLineas(const std::function<LineasDeVenta()> &lineas, const QString &usuario) {
    const QString carpeta = Ajustes::Actual().equipo.DirExportacion;
    // With no export folder set, the log is skipped and counted as done.
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta).isDir())
        return true;
    Resultado r = Resultado::Error;
    try {
        r = Agregar(carpeta, lineas(), usuario, [] { return Reloj::Ahora(); });
    } catch (const std::exception &) {
        r = Resultado::Error;
    }
    // Only Error counts as a failure; a SinCarpeta from Agregar still returns true.
    if (r == Resultado::Error) {
        Dialogos::Error(QStringLiteral("No se pudo escribir el archivo %1. Revise la carpeta de "
                                       "exportación.")
                            .arg(QDir(carpeta).filePath(QString::fromLatin1(Archivo))));
        return false;
    }
    return true;
}

bool RegistraVentaAnulada(int venta, const QString &usuario) {
    // The lines are read inside the lambda, so nothing is read from the sale when no folder is
    // set.
    return RegistraLineas([venta] { return leer(venta); }, usuario);
}

} // namespace VentasAnuladas
