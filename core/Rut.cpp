/*
 * Computes and checks the modulus-11 check character of a RUT and classifies typed text. Separar
 * is the single parser. Normalizado, Valido, Iguales and LeerRut all go through it, then compare
 * its body and check character, upper-casing the check character so that "k" and "K" agree.
 */
#include "core/Rut.h"

namespace Rut {

namespace {
// Counted after leading zeros are dropped, so " 0012345678K " passes with its 8-digit body.
constexpr int MaxDigitosCuerpo = 9;
}

std::optional<QChar> DigitoVerificador(long long cuerpo) {
    if (cuerpo < 0)
        return std::nullopt;
    long long suma = 0;
    int peso = 2;
    // Digits are taken from the right with weights 2,3,4,5,6,7 and then 2 again; for 12345678 the
    // sum is 8·2+7·3+6·4+5·5+4·6+3·7+2·2+1·3 = 138.
    while (cuerpo != 0) {
        suma += (cuerpo % 10) * peso;
        cuerpo /= 10;
        peso = peso == 7 ? 2 : peso + 1;
    }
    // 138 % 11 = 6 gives 5, so 12345678-5 is valid. A remainder of 1 gives 10, written K, and a
    // remainder of 0 (also body 0, where the loop never runs) gives 11, written 0.
    const int d = 11 - static_cast<int>(suma % 11);
    return d == 10 ? QChar(u'K') : d == 11 ? QChar(u'0') : QChar(char16_t(u'0' + d));
}

std::optional<Partes> Separar(const QString &texto) {
    QString t = texto.trimmed();
    if (t.size() < 2)
        return std::nullopt;
    const QChar digito = t.back();
    if (!(digito >= u'0' && digito <= u'9') && digito != u'k' && digito != u'K')
        return std::nullopt;
    t.chop(1);
    // Only one dash is removed; a second one reaches the loop below and the text is refused.
    if (t.endsWith(u'-'))
        t.chop(1);
    QString cuerpo;
    for (QChar c : t) {
        if (c == u'.')
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (cuerpo.isEmpty() && c == u'0')
            continue; // leading zeros
        cuerpo += c;
    }
    if (cuerpo.isEmpty() || cuerpo.size() > MaxDigitosCuerpo)
        return std::nullopt;
    return Partes{cuerpo, digito};
}

std::optional<QString> Normalizado(const QString &texto) {
    auto p = Separar(texto);
    if (!p)
        return std::nullopt;
    return p->cuerpo + p->digito;
}

bool Valido(const QString &texto) {
    auto p = Separar(texto);
    if (!p)
        return false;
    auto d = DigitoVerificador(p->cuerpo.toLongLong());
    return d && *d == p->digito.toUpper();
}

bool Iguales(const QString &a, const QString &b) {
    auto x = Separar(a), y = Separar(b);
    return x && y && x->cuerpo == y->cuerpo && x->digito.toUpper() == y->digito.toUpper();
}

EntradaRut LeerRut(const QString &texto) {
    EntradaRut r;
    QString t = texto;
    t.remove(u' ').remove(u'_');
    if (t.isEmpty() || t == QLatin1String(".-") || t == QLatin1String("..-"))
        return r;
    auto partes = Separar(t);
    // A letter other than K in the check place is a check character that does not agree.
    if (!partes && t.size() >= 2 && t.back().isLetter()) {
        // The letter is swapped for a digit only so the same parser can be reused, then put back.
        // The RUT is stored with that letter and can only come out Incorrecto, since no body
        // computes to it.
        partes = Separar(t.first(t.size() - 1) + u'0');
        if (partes)
            partes->digito = t.back();
    }
    // A body that is no number, a body of zeros or no check character at all.
    if (!partes || t.endsWith(u'-')) {
        r.resultado = EntradaRut::NoValido;
        return r;
    }
    r.rut = partes->cuerpo + partes->digito;
    const auto dv = DigitoVerificador(partes->cuerpo.toLongLong());
    r.resultado =
        dv && *dv == partes->digito.toUpper() ? EntradaRut::Aceptado : EntradaRut::Incorrecto;
    return r;
}

QVector<QVariant> FormasRut(const QString &rut) {
    QString may = rut, min = rut;
    if (!rut.isEmpty()) {
        may.back() = rut.back().toUpper();
        min.back() = rut.back().toLower();
    }
    return {may, min};
}

QString MensajeRut(EntradaRut::Resultado r) {
    switch (r) {
    case EntradaRut::Vacio:
        return QString::fromUtf8("Debe Ingresar un Número de Rut.");
    case EntradaRut::NoValido:
        return QString::fromUtf8("Rut No Válido.");
    case EntradaRut::Incorrecto:
        return QString::fromUtf8("Rut Incorrecto.");
    case EntradaRut::Aceptado:
        break;
    }
    return {};
}

} // namespace Rut
