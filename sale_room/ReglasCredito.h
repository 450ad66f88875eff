#pragma once
// Rules of credit at the till: the limit checks of the credit dialog, the amounts of a debt
// payment and the passbook's value. Plain functions, no widget and no database.

#include "core/Tipos.h"

#include <QString>

#include <optional>
#include <vector>

namespace ReglasCredito {

// A customer may end up to this many pesos above a maximum, never starting at or above it.
inline constexpr double Tolerancia = 2000;

struct Cliente {
    int tipoCredito = Guardado(TipoCredito::Ninguno);
    int estadoCredito = Guardado(EstadoCredito::Cerrado);
    double maxBoleta = 0, maxLibreta = 0;
};
struct Deudas {
    double boleta = 0, libreta = 0;
};

// The customer checks of the credit dialog for credit kind `tipoCreditoVenta` (a
// TipoCreditoVenta) and amount `total`. A return lowers the debt: its limits are not
// checked. The refusal's message, nothing when accepted.
std::optional<QString> RevisarCliente(int tipoCreditoVenta, const Cliente &c, const Deudas &d,
                                      double total, bool devolucion);
// The part on credit of a part-cash sale as typed; nothing when accepted.
std::optional<QString> RevisarParte(const QString &texto, double total, const Cliente &c,
                                    const Deudas &d);
// The dialog's checks again at the save, on the debts read under the totals row's lock: the
// customer's checks with the sale's total and, for part cash, the overdraft on the part.
std::optional<QString> RevisarAlGrabar(int tipoCreditoVenta, const Cliente &c, const Deudas &d,
                                       double total, double parte, bool devolucion);

// A number in the general format of the messages ("2001", "1500.5").
QString General(double x);

// ---- debt payment --------------------------------------------------------------------------

enum class TipoDeuda { Boleta = 0, Libreta = 1, BolLib = 2 };

// Product code of an event share in the passbook.
inline const char *const CodigoEvento = "8010";

struct LineaLibreta {
    QString codigo;
    double cantidad = 0, subtotal = 0;
    std::optional<double> precioActual; // the product's price today, when it still exists
};
// The passbook's value: at today's prices when `precioActual`; a line whose product is gone
// and an event share count at what was owed.
double ValorLibreta(const std::vector<LineaLibreta> &lineas, bool precioActual);

// The amount typed is within the bounds of the kind (receipt debt bt, passbook value lt).
bool MontoValido(TipoDeuda tipo, std::optional<double> monto, double bt, double lt);
// The refusal of the amount: on Enter in the amount box, on "PAGAR" and on the check made
// while saving.
enum class Momento { Ingreso, Pagar, Grabar };
QString MensajeMonto(TipoDeuda tipo, Momento m);
// What is left owed after paying `monto`.
double Saldo(TipoDeuda tipo, double monto, double bt, double lt);

struct Pago {
    double boleta = 0, libreta = 0; // the new DEUDABOLETA and DEUDALIBRETA
    bool borraLibreta = false;      // the passbook lines go
    int codigoCaja = Guardado(CodigoCaja::PagoBoleta); // PagoLibreta for the passbook alone
};
// The totals after a payment `monto` of kind `tipo`, from the stored debts b and l, the
// receipt debt bt and the passbook value lt. Rounding to whole pesos, halves to even.
Pago Calcular(TipoDeuda tipo, double monto, double b, double l, double bt, double lt);

} // namespace ReglasCredito
