#pragma once
// Who works at this till: the logged-in operator, who granted the operation in course, and the
// access checks every screen calls. The login dialog fills it; the start form only shows it.

#include <QString>

class Sesion {
public:
    // The till's one session.
    static Sesion &Actual();

    static constexpr int SinNivel = -1;

    QString UsuarioActual;
    int PrivilegioActual = 0;
    // After every check these three tell who granted that operation and at what level: nobody
    // (false, "", SinNivel), the logged-in operator (false, his login, his level) or another
    // operator who logged in for it (true, that login, that level). No check leaves another
    // check's values behind.
    QString UsuarioAutoriza;
    int PrivilegioAutoriza = SinNivel;
    bool OtroUsuarioValidado = false;
    QString UsuarioResponsable;
    bool Autorizado = false;
    bool ModoPrimerIngreso = false;
    bool IngresoValido = false;
    bool VerificandoResponsable = false;

    void Verifica_Privilegios(int nivel, bool &autorizado);
    void Verifica_Persona(bool &autorizado);
    void Verifica_Limpieza(int nivel, bool &autorizado);

private:
    // Who granted the operation of the check in course: nobody yet.
    void sinAutorizante();
    // The second-operator login for one operation, after `aviso`.
    void OtroOperador(const QString &aviso, int nivel, bool &autorizado);
};
