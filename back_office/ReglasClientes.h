#pragma once
// Rules of the customer screen: the credit kind and state and the cipher of the customer mirror
// rows. The RUT typed for a new customer is read by the shared rule of core/Rut.h.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ReglasClientes {

// Credit kinds and states, in the order of their lists.
enum TipoCredito { Boleta = 0, Libreta = 1, BolLib = 2, Ninguno = 3 };
enum EstadoCredito { HabBoleta = 0, HabLibreta = 1, HabAmbos = 2, Cerrado = 3 };

// The kind-and-state rule; the refusal's message, nothing when the pair is allowed.
std::optional<QString> ValidaCreditoEstado(int tipo, int estado);

// The fields of the customer screen a save checks, in the order it checks them.
enum class Campo {
    Nombre,
    Fono,
    Direccion,
    CodInterno,
    CodBarra,
    TipoCredito,
    EstadoCredito,
    DeuMaxBoleta,
    DeuMaxLibreta,
    FechaPago1,
    FechaPago2
};

// A customer as typed: texts as in their boxes, list positions (-1 none chosen).
struct Ficha {
    QString nombre, fono, direccion, codInterno, codBarra;
    int tipoCredito = -1, estadoCredito = -1;
    QString deuMaxBoleta, deuMaxLibreta, fechaPago1, fechaPago2;
    bool puntosActivos = false; // the second pay day then holds the points
};

struct Falla {
    Campo campo;
    QString mensaje;
};

// The first field that keeps the customer from being saved, with its message; nothing when it
// can be saved. codigoLibre says whether a code is no other customer's; it is asked only for a
// code of the right form, as it reads the database.
std::optional<Falla> Revisar(const Ficha &f,
                             const std::function<bool(const QString &)> &codigoLibre);

// The published PC1 cipher, 128-bit key, letter output ("a".."p", two letters a byte).
QString CifradoEspejo(const QByteArray &clave, const QByteArray &texto);

} // namespace ReglasClientes
