/*
 * Reads typed numbers digit by digit, so the process locale plays no part, and checks computed
 * values against the same field limits. Leer takes an optional sign, then digits with at most one
 * '.' or ',' separator. Whole digits (leading zeros excluded) count against DigitosPesos,
 * DigitosCantidad or DigitosDecimal, and decimals against 0, 3 or 6. LeerOCero reads a blank text
 * as 0 and otherwise defers to Leer.
 */
#include "platform/Numero.h"

#include <cmath>

namespace Numero {

std::optional<double> Leer(const QString &texto, Clase clase, Signo signo) {
    const QString t = texto.trimmed();
    int i = 0;
    bool negativo = false;
    // A '+' is taken for every sign kind. A lone sign with no digits is refused later by the digit
    // count.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negativo = t[i] == u'-';
        if (negativo && signo == Signo::SoloPositivo)
            return std::nullopt;
        ++i;
    }
    const int maxEnteros = clase == Clase::Pesos      ? DigitosPesos
                           : clase == Clase::Cantidad ? DigitosCantidad
                                                      : DigitosDecimal;
    const int maxDecimales = clase == Clase::Pesos ? 0 : clase == Clase::Cantidad ? 3 : 6;
    // Whole and decimal parts are gathered as integers so no binary fraction is parsed.
    long long entero = 0, fraccion = 0;
    int enteros = 0, decimales = 0, digitos = 0;
    bool separador = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            const int d = c.unicode() - u'0';
            ++digitos;
            if (separador) {
                if (++decimales > maxDecimales)
                    return std::nullopt;
                fraccion = fraccion * 10 + d;
            } else {
                // Leading zeros do not count against the field's width.
                if (entero != 0 || d != 0)
                    ++enteros;
                if (enteros > maxEnteros)
                    return std::nullopt;
                entero = entero * 10 + d;
            }
        } else if ((c == u'.' || c == u',') && !separador && maxDecimales > 0) {
            separador = true;
        } else {
            return std::nullopt;
        }
    }
    // This refuses "", "-" and ".", while "5." and ".5" pass wherever decimals are allowed.
    if (digitos == 0)
        return std::nullopt;
    static constexpr double potencias[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    // "12,05" as Cantidad gives entero 12, fraccion 5 and decimales 2, so 12 + 5/100 = 12.05.
    // Since decimales never exceeds 6, the table index stays in range.
    double valor = static_cast<double>(entero) + static_cast<double>(fraccion) / potencias[decimales];
    return negativo ? -valor : valor;
}

bool EnRango(double valor, Clase clase, Signo signo) {
    if (!std::isfinite(valor))
        return false;
    const double tope = std::pow(10.0, clase == Clase::Pesos      ? DigitosPesos
                                       : clase == Clase::Cantidad ? DigitosCantidad
                                                                  : DigitosDecimal);
    // For Cantidad tope is 1e6, so 999999.999 passes and 1000000 fails. The lower bound is 0
    // unless negatives are allowed.
    return valor >= (signo == Signo::ConNegativo ? -tope : 0.0) && valor < tope && valor > -tope;
}

std::optional<double> LeerOCero(const QString &texto, Clase clase, Signo signo) {
    if (texto.trimmed().isEmpty())
        return 0.0;
    return Leer(texto, clase, signo);
}

} // namespace Numero
