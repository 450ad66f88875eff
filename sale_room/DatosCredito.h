#pragma once
// The customer credit data at the till: the customer lookup, a customer's debts and the debt
// payment's one transaction.

#include "sale_room/ReglasCredito.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bd {
class Transaccion;
}

namespace DatosCredito {

// A RUT typed or stored, as the lookups compare it: "k" and "K" alike.
QStringList FormasRut(const QString &rut);

// BuscaCliente: the code as RUT, then internal code, then barcode, each an exact match; the
// first hit's RUT. Database errors reach the caller.
std::optional<QString> BuscaCliente(const QString &codigo);

struct Ficha {
    QString rut, nombre, direccion, fono, codInterno;
    ReglasCredito::Cliente credito;
};
std::optional<Ficha> LeerCliente(const QString &rut);
// Inside a credit sale's save, before anything is printed or written: the customer's totals
// row locked, then the credit dialog's checks again on what the database holds. The refusal's
// message; nothing when the credit still fits. A customer without totals is a database error.
std::optional<QString> RevisarCredito(bd::Transaccion &t, const QString &rut, int tipoCreditoVenta,
                                      double total, double parte, bool devolucion);
// The customer's TOTDEUDA row; nothing when there is none.
std::optional<ReglasCredito::Deudas> LeerDeudas(const QString &rut);
// The passbook summed per product, with today's price of the product.
std::vector<ReglasCredito::LineaLibreta> LineasLibreta(bd::Transaccion &t, const QString &rut);
// After the lookup of the payment screen: the passbook value goes to AUXDDLIB (valued at
// today's prices) or to DEUDALIBRETA (0 when negative).
void FijarValorLibreta(const QString &rut, double valor, bool precioActual);
// Copies of the credit detail the shop prints (VARIOS 'Copias'; at least 1).
int CopiasDetalle();

struct Pago {
    QString rut;
    ReglasCredito::TipoDeuda tipo = ReglasCredito::TipoDeuda::Boleta;
    double monto = 0;
    bool precioActual = false;
    QString usuario;
    int caja = 0;
};
struct ResultadoPago {
    bool hecho = false;
    QString rechazo; // the amount no longer fits the debts read in the transaction
    double boleta = 0, libreta = 0; // the debts read there (receipt, passbook value)
};
// One transaction: the totals row locked, both debts and the passbook value read again, the
// amount checked again, the new totals, the passbook lines gone, the cash movement and the
// log row. Database errors reach the caller with nothing written.
ResultadoPago Pagar(const Pago &p);

} // namespace DatosCredito
