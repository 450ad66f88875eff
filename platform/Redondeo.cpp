#include "platform/Redondeo.h"

#include <cfenv>
#include <cmath>

namespace {

double parEscalado(double x, double escala) {
    // Scale through a decimal text so 0.125 * 100 does not drift before the tie test.
    double y = QString::number(x * escala, 'g', 15).toDouble();
    double piso = std::floor(y);
    double resto = y - piso;
    if (resto > 0.5)
        return (piso + 1) / escala;
    if (resto < 0.5)
        return piso / escala;
    return (std::fmod(piso, 2.0) == 0 ? piso : piso + 1) / escala;
}

} // namespace

namespace Redondeo {

double Pesos(double x) { return parEscalado(x, 1); }
double DosDecimales(double x) { return parEscalado(x, 100); }
int Entero(double x) { return static_cast<int>(Pesos(x)); }

QString Formato(double x, int decimales) {
    double escala = std::pow(10.0, decimales);
    double y = QString::number(std::fabs(x) * escala, 'g', 15).toDouble();
    double r = std::floor(y + 0.5) / escala;
    if (x < 0 && r != 0)
        r = -r;
    return QString::number(r, 'f', decimales);
}

QString Mascara(double x, QStringView mascara) {
    const qsizetype punto = mascara.indexOf(u'.');
    const QStringView entera = punto < 0 ? mascara : mascara.left(punto);
    const int decimales = punto < 0 ? 0 : int(mascara.size() - punto - 1);
    const bool miles = entera.contains(u',');
    const int minimo = int(entera.count(u'0'));
    const QString maquina = Formato(x, decimales);
    const bool negativo = maquina.startsWith(u'-');
    const QString cifras = negativo ? maquina.mid(1) : maquina;
    const qsizetype p = cifras.indexOf(u'.');
    QString digitos = p < 0 ? cifras : cifras.left(p);
    const QString resto = p < 0 ? QString() : cifras.mid(p + 1);
    // Leading zeros beyond the mask's fewest digits go ("#" shows no zero of its own).
    while (digitos.size() > minimo && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    if (digitos.size() < minimo)
        digitos = QString(minimo - digitos.size(), u'0') + digitos;
    if (miles)
        for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
            digitos.insert(i, u'.');
    QString r = digitos;
    if (decimales > 0)
        r += u',' + resto;
    // Formato never gives a negative zero.
    return negativo ? u'-' + r : r;
}

double Cantidad(double x) {
    // Thousandths already whole (a scan's 1, a typed 0.250) need no 15-digit reading: it would
    // give them back unchanged.
    const double v = std::fabs(x) * 1000;
    const double y = v == std::floor(v) && v < 1e15 ? v : QString::number(v, 'g', 15).toDouble();
    double r = std::floor(y + 0.5) / 1000;
    return x < 0 ? -r : r;
}

double Caja(double total) {
    double t = Pesos(total);
    double decenas = std::floor(t / 10) * 10;
    double digito = t - decenas;
    if (digito == 0)
        return t;
    return digito <= 5 ? decenas : decenas + 10;
}

} // namespace Redondeo
