#pragma once
// TMantOperadores: operators of USUARIOS (login, RUT, name, address, telephone, level, state,
// password) and the screen on which an operator changes his own password. Passwords are kept
// only as hashes of a confirmed second entry; the field never shows one.

#include "core/DatosOperadores.h"
#include "core/Pantalla.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Ui {
class TMantOperadores;
}
class TBusquedaGral;

namespace MantOperadores {
// Levels an opener of `nivel` may grant, in list order (position = level stored).
QStringList NivelesOtorgables(int nivel);
// A password's first entry is long enough.
inline constexpr int LargoMinimoClave = 3;
// The RUT typed in the mask (digits, then the check character in ninth place): the stored
// form, or the message that refuses it.
struct RutLeido {
    QString guardado;
    QString error;
};
RutLeido LeerRut(const QString &textoMascara);
} // namespace MantOperadores

class TMantOperadores : public TPantalla {
    Q_OBJECT
public:
    explicit TMantOperadores(QWidget *parent = nullptr);
    ~TMantOperadores() override;

    bool ModoCambioClave = false;
    QString TituloBusqueda;
    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    // Set by the opener before every showing: the mode, the caption, and the level of the
    // operator who passed the check (it decides the level list).
    void Preparar(bool cambioClave, int nivelAutoriza);

    void NuevoClick();
    void ModificarClick();
    void EliminarClick();
    void CancelarClick();
    void GrabarClick();

    TBusquedaGral *Busqueda() const { return busqueda_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    enum class Estado { Navegando, IngresandoLogin, Insertando, Modificando };
    using Operador = DatosOperadores::Operador;
    void activar();
    void IngUserReturn();
    void RutReturn();
    void ClaveReturn();
    void mostrarCampos(bool ver);
    void mostrarOperador(const Operador &o);
    void volverANavegar();
    void olvidarClave();
    std::optional<Operador> elegir(const QString &titulo, const char *sinOperadores);
    bool tocaSuperAdmin(const Operador &o);
    bool grabarClaveSola();
    void enfocar(QWidget *w);

    Ui::TMantOperadores *ui;
    TBusquedaGral *busqueda_;
    Estado estado_ = Estado::Navegando;
    int nivelAutoriza_ = 0;
    Operador original_;
    // Password entry: next Enter is a first entry; the held first entry; the record has an
    // accepted password; the hash of a newly confirmed one; the field was typed in.
    bool PrimeraClave = true;
    QString ClaveIngresada;
    bool ClaveConfirmada = false;
    QString hashNuevo_;
    bool ClaveCambiada = false;
    bool RutValido = false;
    bool cierreSilencioso_ = false;
};
