#pragma once
// The one RUT rule of every screen that stores or compares a RUT. A RUT is kept as the body
// digits without leading zeros, dots or dash, followed by the check character as typed; "k"
// and "K" are the same check character.

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace Rut {

// Modulus-11 check character of a body: "0".."9" or "K" (body 0 gives "0"). Nothing for a
// negative body. A typed RUT never has body 0 (see Separar).
std::optional<QChar> DigitoVerificador(long long cuerpo);

struct Partes {
    QString cuerpo; // digits, no leading zeros
    QChar digito;   // as typed
};
// Splits a typed RUT ("12.345.678-5", "12345678-k", "123456785", " 0012345678K "): dots and one
// dash are allowed, the last character is the check character. Nothing when it is not a RUT
// form (no body, a body of zeros, other characters, a body of more than 9 digits).
std::optional<Partes> Separar(const QString &texto);

// The form in which a RUT is stored and compared; nothing when the text is not a RUT form.
std::optional<QString> Normalizado(const QString &texto);

// The check character agrees with the body.
bool Valido(const QString &texto);

// Two typed RUTs name the same person ("k" and "K" alike, leading zeros and dots ignored).
bool Iguales(const QString &a, const QString &b);

// A customer's RUT box on Enter. `rut` is the stored form (also for Incorrecto: the duplicate
// test comes before the check digit's).
struct EntradaRut {
    enum Resultado { Vacio, NoValido, Incorrecto, Aceptado } resultado = Vacio;
    QString rut;
};
// Classifies the typed text (without the duplicate test, which needs the database).
EntradaRut LeerRut(const QString &texto);
// The message of a refusal; empty for Aceptado.
QString MensajeRut(EntradaRut::Resultado r);
inline const char *const RutRepetido = "Rut ya ingresado. Ingrese otro.";

// Both forms of a stored RUT's check character ("k" and "K"), as every lookup compares it.
QVector<QVariant> FormasRut(const QString &rut);

} // namespace Rut
