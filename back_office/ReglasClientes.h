#pragma once
// Rules of the customer screen: the credit kind and state and the cipher of the customer mirror
// rows. The RUT typed for a new customer is read by the shared rule of core/Rut.h.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ReglasClientes {

// Credit kinds and states, in the order of their lists.
enum TipoCredito { Boleta = 0, Libreta = 1, BolLib = 2, Ninguno = 3 };
enum EstadoCredito { HabBoleta = 0, HabLibreta = 1, HabAmbos = 2, Cerrado = 3 };

// The kind-and-state rule; the refusal's message, nothing when the pair is allowed.
std::optional<QString> ValidaCreditoEstado(int tipo, int estado);

// The published PC1 cipher, 128-bit key, letter output ("a".."p", two letters a byte).
QString CifradoEspejo(const QByteArray &clave, const QByteArray &texto);

} // namespace ReglasClientes
