#pragma once
// The cancelled-sales log: the lines of a sale that was abandoned, annulled or only quoted,
// appended to VentasAnuladas.txt in the export folder.

#include "sale_room/LineaVenta.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace VentasAnuladas {

inline const char *const Archivo = "VentasAnuladas.txt";
inline const char *const Encabezado =
    "Fecha\tCodigo Producto\tDescripcion\tPrecio\tCantidad\tSubTotal\tUsuario";

// Number in general format: as few digits as it needs, '.' before the decimals.
QString NumeroGeneral(double x);
// One log line without its CR LF; the date and time joined: "16/12/202604:57:09".
QString LineaLog(const LineaVenta &l, const QDateTime &momento, const QString &usuario);

enum class Resultado { Escrito, SinCarpeta, Error };
// Appends the lines to <carpeta>/VentasAnuladas.txt, the header first when the file is new;
// the time is taken anew for each line. A missing folder writes nothing.
Resultado Agregar(const QString &carpeta, const LineasDeVenta &lineas, const QString &usuario,
                  const std::function<QDateTime()> &reloj);

// RegistraVentaAnulada: the scratch rows of this cash box of sale 1..3, logged in the export
// folder (`DirExportacion`) under `usuario` (UsuarioActual). A log that cannot be written
// is reported and false returned; the caller goes on abandoning or annulling the sale.
bool RegistraVentaAnulada(int venta, const QString &usuario);
// The same for lines made by the caller (read only when the folder exists).
bool RegistraLineas(const std::function<LineasDeVenta()> &lineas, const QString &usuario);

} // namespace VentasAnuladas
