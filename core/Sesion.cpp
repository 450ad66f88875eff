/*
 * Keeps the till's logged-in operator and, for each operation, who granted it. Each check first
 * clears the granting fields, then either accepts the current operator or shows the IngresoClave
 * dialog modally and reads OtroUsuarioValidado, UsuarioAutoriza and PrivilegioAutoriza once it
 * closes. Verifica_Limpieza also looks up the responsible operator's level in the database and,
 * when it matches, asks that operator to re-enter the password.
 */
#include "core/Sesion.h"

#include "core/DatosOperadores.h"
#include "core/Ingclave.h"
#include "core/MDataModule.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"

#include <optional>

// A function-local static, built on the first call and shared by every later caller.
Sesion &Sesion::Actual() {
    static Sesion sesion;
    return sesion;
}

void Sesion::sinAutorizante() {
    OtroUsuarioValidado = false;
    UsuarioAutoriza.clear();
    PrivilegioAutoriza = SinNivel;
}

// The current operator passes when his level reaches the required one; for example, level 2
// against 3 goes on to OtroOperador.
void Sesion::Verifica_Privilegios(int nivel, bool &autorizado) {
    autorizado = false;
    sinAutorizante();
    if (PrivilegioActual >= nivel) {
        autorizado = true;
        UsuarioResponsable = UsuarioActual;
        UsuarioAutoriza = UsuarioActual;
        PrivilegioAutoriza = PrivilegioActual;
        return;
    }
    OtroOperador(QStringLiteral("Usuario Sin Privilegio para esta Operación."), nivel, autorizado);
}

// Three outcomes: the second login is declined, it fails or falls short (nothing granted), or it
// reaches `nivel` and its login becomes the responsible one.
void Sesion::OtroOperador(const QString &aviso, int nivel, bool &autorizado) {
    Dialogos::Mensaje(aviso);
    if (!Dialogos::Pregunta(QStringLiteral("Desea Ingresar Otro Usuario para esta Operación?")))
        return;
    // Cleared again just before the dialog, so only the values that dialog leaves behind are read
    // afterwards.
    sinAutorizante();
    Pantallas::MostrarModal(IngresoClave);
    if (!OtroUsuarioValidado) {
        sinAutorizante();
        return;
    }
    if (PrivilegioAutoriza < nivel) {
        // A login that does not reach the level grants nothing.
        sinAutorizante();
        Dialogos::Mensaje(QStringLiteral("Usuario sin privilegio para esta operación."));
        return;
    }
    autorizado = true;
    UsuarioResponsable = UsuarioAutoriza;
}

void Sesion::Verifica_Persona(bool &autorizado) {
    autorizado = false;
    sinAutorizante();
    QString esperado = VerificandoResponsable ? UsuarioResponsable : UsuarioActual;
    IngresoClave->PonerUsuario(esperado);
    Pantallas::MostrarModal(IngresoClave);
    if (!OtroUsuarioValidado) {
        sinAutorizante();
        Dialogos::Mensaje(QStringLiteral("Imposible realizar operación sin clave actual."));
        return;
    }
    // A valid password for a different login still grants nothing.
    if (UsuarioAutoriza != esperado) {
        sinAutorizante();
        Dialogos::Mensaje(
            QStringLiteral("Imposible realizar operación sin clave de usuario actual."));
        return;
    }
    autorizado = true;
}

// The first branch needs an exact level match; for example, at nivel 2 an operator of level 3 goes
// to OtroOperador, where level 3 is enough because that check uses at-least.
void Sesion::Verifica_Limpieza(int nivel, bool &autorizado) {
    autorizado = false;
    sinAutorizante();
    bool responsableCalifica = false;
    if (!UsuarioResponsable.isEmpty()) {
        try {
            const std::optional<int> p = MainDataModule->Guardar([this](bd::Transaccion &t) {
                return DatosOperadores::Privilegio(t, UsuarioResponsable);
            });
            // A login without a row gives nullopt, which never equals `nivel`.
            responsableCalifica = p == nivel;
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeFalla(e));
            return;
        }
    }
    if (PrivilegioActual == nivel || responsableCalifica) {
        Dialogos::Advertencia(
            QStringLiteral("Por favor reingrese su password para verficar su identidad."));
        // Makes Verifica_Persona expect UsuarioResponsable instead of UsuarioActual, then puts the
        // flag back.
        VerificandoResponsable = true;
        Verifica_Persona(autorizado);
        VerificandoResponsable = false;
        return;
    }
    OtroOperador(QStringLiteral("Usuario sin Privilegio para esta Operación."), nivel, autorizado);
}
