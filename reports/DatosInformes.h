#pragma once
// The rows the report runs read themselves: a cash box's journal over a period for the cash
// movements report, and the supplier a purchase voucher names. Works inside the caller's
// transaction.

#include "platform/BaseDatos.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace DatosInformes {

// A cash box's journal between two date-times.
struct MovCaja {
    double apertura = 0, cierre = 0; // the balance before its first row and after its last
    // CODOPERACION, trimmed CAUSA and the sum of TOTAL of each code and cause.
    QVector<bd::Fila> sumas;
};
// Nothing when the period holds no row of the box.
std::optional<MovCaja> LeerMovCaja(bd::Transaccion &t, const QDateTime &desde,
                                   const QDateTime &hasta, int caja);

struct Proveedor {
    QString nombre, direccion, fono;
};
// The supplier with this RUT, when there is one.
std::optional<Proveedor> LeerProveedor(bd::Transaccion &t, const QString &rut);

} // namespace DatosInformes
