#pragma once
// Rules of the operators screen without widgets: what keeps an operator from being saved.

#include <QString>

#include <optional>

namespace ReglasOperadores {

// The fields a save checks; IngresoRut is the box a new operator's RUT is typed in.
enum class Campo { Nombre, IngresoRut, Fono, Clave, Direccion };

// An operator as typed, with what the screen has accepted so far.
struct Ficha {
    QString nombre, rut, fono, direccion;
    bool nuevo = false;           // being entered, not modified
    bool rutValido = false;       // the typed RUT was accepted
    bool claveConfirmada = false; // the password was typed twice alike
    bool claveNueva = false;      // a new password is held to be saved
};

struct Falla {
    Campo campo;
    QString mensaje;
};

// The first field that keeps the operator from being saved, with its message; nothing when it
// can be saved. A RUT of an operator being modified cannot be typed again: the name is focused.
std::optional<Falla> Revisar(const Ficha &f);

} // namespace ReglasOperadores
