#pragma once
// Reads and writes of the operators in USUARIOS. Each works inside the caller's transaction.

#include <QString>

#include <optional>

namespace bd {
class Transaccion;
}

namespace DatosOperadores {

inline constexpr int SuperAdmin = 3;

struct Operador {
    QString usuario, rut, nombre, direccion, fono;
    int privilegio = 0, estado = 0; // estado 0 is enabled
};

bool HayOperadores(bd::Transaccion &t);
std::optional<Operador> Leer(bd::Transaccion &t, const QString &usuario);
bool Existe(bd::Transaccion &t, const QString &usuario);

// What the login checks of an operator not disabled (ESTADO 1).
struct Acceso {
    QString usuario, hash;
    int privilegio = 0;
};
std::optional<Acceso> LeerHabilitado(bd::Transaccion &t, const QString &usuario);
// The operator's level; none when the operator or its level is missing.
std::optional<int> Privilegio(bd::Transaccion &t, const QString &usuario);

// Whether this connection may add operators. The engine checks the rights when it prepares
// the statement; nothing is written.
bool PuedeAgregar(bd::Transaccion &t);

// Adds the operator with the password hash. A login another till took raises bd::Error
// (a duplicate key).
void Agregar(bd::Transaccion &t, const Operador &o, const QString &hash);

// Adds the first operator, a SuperAdmin, only while there is none: false when another till
// was first.
bool AgregarPrimero(bd::Transaccion &t, const QString &usuario, const QString &hash);

// Why a change was refused: it would leave no enabled SuperAdmin.
enum class Resultado { Grabado, SinSuperAdmin };

// Stores the name, address, telephone, level and state of `o` (and the hash when not empty).
// `antes` is the operator as it was read.
Resultado Modificar(bd::Transaccion &t, const Operador &antes, const Operador &o,
                    const QString &hash);
void FijarClave(bd::Transaccion &t, const QString &usuario, const QString &hash);
Resultado Eliminar(bd::Transaccion &t, const Operador &o);

} // namespace DatosOperadores
