#pragma once
// Rules of the customer screen: the RUT typed for a new customer, the credit kind and state,
// and the cipher of the customer mirror rows.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace ReglasClientes {

// Credit kinds and states, in the order of their lists.
enum TipoCredito { Boleta = 0, Libreta = 1, BolLib = 2, Ninguno = 3 };
enum EstadoCredito { HabBoleta = 0, HabLibreta = 1, HabAmbos = 2, Cerrado = 3 };

// The RUT box on Enter. `rut` is the stored form (also for Incorrecto: the duplicate test
// comes before the check digit's).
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

// The kind-and-state rule; the refusal's message, nothing when the pair is allowed.
std::optional<QString> ValidaCreditoEstado(int tipo, int estado);

// The published PC1 cipher, 128-bit key, letter output ("a".."p", two letters a byte).
QString CifradoEspejo(const QByteArray &clave, const QByteArray &texto);

} // namespace ReglasClientes
