#pragma once
// The one home of money rounding.
//  - Arithmetic rounding (to pesos or to two decimals): nearest, ties to the even neighbour.
//  - Text formats "0", "0.00", "0.000": nearest, ties away from zero.
//  - Chilean cash rounding to tens: last digit 1-5 down, 6-9 up.

#include <QString>

namespace Redondeo {

double Pesos(double x);      // ties to even
double DosDecimales(double x); // ties to even
int Entero(double x);        // ties to even, as an int
// Formats with `decimales` digits after the point ("0", "0.00", "0.000"), ties away from zero.
// The machine form: for devices and files other programs read.
QString Formato(double x, int decimales);
// Renders `x` through a display mask ("0", "0.00", "0.000", "00.00", "#,##0.00", "####,####",
// "0,0"...) as a Chilean reads it, whatever the process locale: the mask's '.' shows as the
// decimal comma, its ',' groups thousands with '.'; no separator the mask lacks. The digits
// after the point are its decimals; its '0's before the point the fewest digits shown ("#"
// alone shows nothing for 0). Ties away from zero.
QString Mascara(double x, QStringView mascara);
// Rounds a quantity to three decimals, as every write of a quantity does.
double Cantidad(double x);
// Cash rounding of a total in whole pesos.
double Caja(double total);

} // namespace Redondeo
