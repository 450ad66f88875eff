/*
 * Decides whether a customer may buy on passbook or receipt credit, and how a debt payment changes
 * the stored debts. RevisarCliente runs the customer checks. RevisarParte and RevisarAlGrabar
 * build on it and on a shared overdraft test against maxBoleta plus Tolerancia. For payments,
 * ValorLibreta prices the passbook, MontoValido and MensajeMonto judge the typed amount, and Saldo
 * and Calcular give what is left. Every function works only on its arguments and keeps nothing
 * between calls.
 */
#include "sale_room/ReglasCredito.h"

#include "platform/Numero.h"
#include "platform/Redondeo.h"

#include <algorithm>

namespace ReglasCredito {

QString General(double x) { return QString::number(x, 'g', 15); }

namespace {
QString sobregiro(double exceso) {
    return QStringLiteral("Cliente se sobregira en  $ ") + General(exceso) + QStringLiteral(" .");
}
// Receipt limit check on the credit part of a part-cash sale. With maxBoleta 10000 and a debt of
// 9000, a part of 3500 reaches 12500, which is over 12000, so the message names 2500. A part of
// 2800 reaches 11800 and passes.
std::optional<QString> sobregiroParte(double parte, const Cliente &c, const Deudas &d) {
    if (d.boleta + parte > c.maxBoleta + Tolerancia)
        return sobregiro(parte + d.boleta - c.maxBoleta);
    return std::nullopt;
}
} // namespace

std::optional<QString> RevisarCliente(int tipoCreditoVenta, const Cliente &c, const Deudas &d,
                                      double total, bool devolucion) {
    using K = TipoCredito;
    using E = EstadoCredito;
    if (Es(tipoCreditoVenta, TipoCreditoVenta::Libreta)) {
        if (!Es(c.tipoCredito, K::Libreta, K::BolLib))
            return QString::fromUtf8("Cliente no está habilitado para crédito libreta.");
        if (!Es(c.estadoCredito, E::HabLibreta, E::HabAmbos))
            return QString::fromUtf8("Cliente tiene crédito libreta cerrado.");
        if (devolucion)
            return std::nullopt;
        // Refuses when the debt is already at or over the maximum, before the tolerance comes in,
        // so the margin only covers a purchase that starts below the limit.
        if (!(c.maxLibreta > d.libreta))
            return QString::fromUtf8("Crédito Libreta no permitido.Cliente ya se encuentra "
                                     "endeudado sobre el Máximo permitido");
        if (d.libreta + total > c.maxLibreta + Tolerancia)
            return QString::fromUtf8(
                "Crédito Libreta no permitido.Cliente se pasaría del Máximo permitido.");
        return std::nullopt;
    }
    if (!Es(c.tipoCredito, K::Boleta, K::BolLib))
        return QString::fromUtf8("Cliente no está habilitado para crédito boleta.");
    if (!Es(c.estadoCredito, E::HabBoleta, E::HabAmbos))
        return QString::fromUtf8("Cliente tiene crédito boleta cerrado.");
    if (devolucion)
        return std::nullopt;
    if (!(c.maxBoleta > d.boleta))
        return QString::fromUtf8("Crédito Boleta no permitido.Cliente ya se encuentra endeudado "
                                 "sobre el Máximo permitido.");
    // Only a plain receipt sale compares its whole total with the limit here; a part-cash sale is
    // judged on its credit part by RevisarParte or RevisarAlGrabar instead.
    if (Es(tipoCreditoVenta, TipoCreditoVenta::Boleta) &&
        d.boleta + total > c.maxBoleta + Tolerancia)
        return sobregiro(d.boleta + total - c.maxBoleta);
    return std::nullopt;
}

std::optional<QString> RevisarParte(const QString &texto, double total, const Cliente &c,
                                    const Deudas &d) {
    const auto p = Numero::Leer(texto, Numero::Clase::Pesos, Numero::Signo::ConNegativo);
    if (!p)
        return QString::fromUtf8("Debe ingresar una cantidad válida.");
    // A zero or negative amount gets its own message, apart from text that does not read as pesos.
    if (*p <= 0)
        return QString::fromUtf8("Debe ingresar una cantidad válida mayor a 0.");
    if (*p > total)
        return QString::fromUtf8("Debe ingresar una cantidad menor al total de la venta");
    return sobregiroParte(*p, c, d);
}

std::optional<QString> RevisarAlGrabar(int tipoCreditoVenta, const Cliente &c, const Deudas &d,
                                       double total, double parte, bool devolucion) {
    if (auto r = RevisarCliente(tipoCreditoVenta, c, d, total, devolucion))
        return r;
    if (Es(tipoCreditoVenta, TipoCreditoVenta::ParteContado) && !devolucion)
        return sobregiroParte(parte, c, d);
    return std::nullopt;
}

double ValorLibreta(const std::vector<LineaLibreta> &lineas, bool precioActual) {
    double v = 0;
    for (const LineaLibreta &l : lineas) {
        // A line is revalued as quantity times today's price only when asked, when the product
        // still has a price and when its trimmed code is not the event-share code. For example, 2
        // units now at 1500 count 3000 whatever the stored subtotal.
        if (precioActual && l.precioActual && l.codigo.trimmed() != QLatin1String(CodigoEvento))
            v += l.cantidad * *l.precioActual;
        else
            v += l.subtotal;
    }
    return v;
}

bool MontoValido(TipoDeuda tipo, std::optional<double> monto, double bt, double lt) {
    if (!monto)
        return false;
    const double a = *monto;
    switch (tipo) {
    case TipoDeuda::Boleta:
        // With no receipt debt nothing may be paid; the amount must lie above 0 and at most bt.
        return bt != 0 && a > 0 && a <= bt;
    case TipoDeuda::Libreta:
        return lt != 0 && a > 0 && a <= lt;
    case TipoDeuda::BolLib:
        // A combined payment needs some debt of either kind and is bounded by their sum.
        return !(bt == 0 && lt == 0) && a > 0 && a <= lt + bt;
    }
    return false;
}

QString MensajeMonto(TipoDeuda tipo, Momento m) {
    const bool grabar = m == Momento::Grabar;
    switch (tipo) {
    case TipoDeuda::Boleta:
        return QStringLiteral("Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Boleta.");
    case TipoDeuda::Libreta:
        return grabar ? QStringLiteral(
                            "De ingresar un monto mayor a 0 y menor o igual a la Deuda Libreta.")
                      : QStringLiteral(
                            "Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Libreta.");
    case TipoDeuda::BolLib:
        if (grabar)
            return QStringLiteral(
                "De ingresar un monto mayor a 0 y menor o igual a la Deuda Bol./Lib.");
        if (m == Momento::Pagar)
            return QStringLiteral(
                "Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Bol./Lib.");
        return QStringLiteral("Debe ingresar un monto mayor a 0 y menor a la Deuda Bol./Lib.");
    }
    return {};
}

double Saldo(TipoDeuda tipo, double monto, double bt, double lt) {
    switch (tipo) {
    case TipoDeuda::Boleta:
        return bt - monto;
    case TipoDeuda::Libreta:
        return lt - monto;
    case TipoDeuda::BolLib:
        return bt + lt - monto;
    }
    return 0;
}

namespace {
// Amounts typed and debts shown agree to the cent.
bool iguales(double a, double b) { return Redondeo::DosDecimales(a) == Redondeo::DosDecimales(b); }
} // namespace

// The result starts from the stored debts b and l, so each branch changes only the totals its kind
// touches.
Pago Calcular(TipoDeuda tipo, double monto, double b, double l, double bt, double lt) {
    Pago p;
    p.boleta = b;
    p.libreta = l;
    switch (tipo) {
    case TipoDeuda::Boleta:
        // Paying the whole receipt debt, compared to the cent, clears it exactly; otherwise the
        // result is b less the amount, e.g. 5000 - 1200 = 3800.
        p.boleta = iguales(monto, bt) ? 0 : Redondeo::Pesos(b - monto);
        break;
    case TipoDeuda::Libreta:
        p.codigoCaja = Guardado(CodigoCaja::PagoLibreta);
        p.borraLibreta = true;
        // The unpaid rest of the passbook becomes receipt debt.
        if (!iguales(monto, lt))
            p.boleta = Redondeo::Pesos(lt - monto + b);
        // The passbook value leaves the stored passbook debt, floored at zero. Example: with lt
        // 3000 and b 500, paying 1000 moves 2000 into receipt debt, giving 2500.
        p.libreta = std::max(0.0, l - lt);
        break;
    case TipoDeuda::BolLib:
        p.borraLibreta = lt != 0;
        if (iguales(monto, lt + bt)) {
            p.libreta = std::max(0.0, l - lt);
            p.boleta = 0;
        } else {
            // A partial combined payment folds the whole passbook into the receipt debt: with lt
            // 3000 and b 2000, paying 1000 leaves boleta 4000 and libreta 0.
            p.boleta = Redondeo::Pesos(lt + b - monto);
            p.libreta = 0;
        }
        break;
    }
    return p;
}

} // namespace ReglasCredito
