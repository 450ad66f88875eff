#pragma once
// The one reader of typed numbers. It never goes through the process locale (a shop runs
// es_CL.UTF-8, where the C library reads "0.5" as 0) and refuses nan, inf, overflow and more
// digits than the field holds.
//  - Pesos: whole pesos, digits only (prices, payments, discounts in pesos).
//  - Cantidad: up to three decimals (weights, units); "0.250" and "0,250" alike.
//  - Decimal: up to six decimals (costs, margins, percentages, tax rates, amounts with cents);
//    "0.250" and "0,250" alike.

#include <QString>
#include <optional>

namespace Numero {

enum class Clase { Pesos, Cantidad, Decimal };
enum class Signo { SoloPositivo, ConNegativo };

// Digits a field of each kind holds before the decimal point.
constexpr int DigitosPesos = 9;
constexpr int DigitosCantidad = 6;
constexpr int DigitosDecimal = 9;

// The value of `texto` (surrounding blanks ignored), or nothing when it is not a number of
// that kind. An empty text is not a number.
std::optional<double> Leer(const QString &texto, Clase clase,
                           Signo signo = Signo::SoloPositivo);

// A value computed or handed over, within what Leer takes for that kind: finite, no more
// whole digits than the field holds, and not negative unless `signo` allows it.
bool EnRango(double valor, Clase clase, Signo signo = Signo::SoloPositivo);

// Leer, with an empty text read as 0.
std::optional<double> LeerOCero(const QString &texto, Clase clase,
                                Signo signo = Signo::SoloPositivo);

} // namespace Numero
