#pragma once
// What closing the start form does besides the backup: the day's stock-and-sales export.

#include "platform/BaseDatos.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace Salida {

// "ReporteSaldoVenta_yyyyMMdd_HHmm.txt".
QString NombreExportacion(const QDateTime &momento);

// The export's text: the header line, then one line per product with its stock, today's units
// and gross sales (sales less returns); CRLF line ends, UTF-8. Throws bd::Error.
QByteArray TextoSaldoVenta(bd::Transaccion &t, const std::function<QDateTime()> &reloj);

enum class Resultado { Escrito, SinCarpeta, Error };
// Writes the export into `carpeta` atomically; a folder that does not exist is skipped.
Resultado ExportarSaldoVenta(const QString &carpeta, QString *error = nullptr);

} // namespace Salida
