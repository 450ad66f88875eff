#pragma once
// TMantProveedores: the supplier table MAESPROV. A new supplier is entered after its RUT's
// check digit is verified; one chosen through the search dialog is modified or deleted. The
// purchase screen opens it to create the supplier of a RUT it does not know
// (Nuevo_Desde_Compra).

#include "back_office/DatosCompra.h"
#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TMantProveedores;
}
class QLineEdit;
class TBusquedaGral;

class TMantProveedores : public TPantalla {
    Q_OBJECT
public:
    explicit TMantProveedores(QWidget *parent = nullptr);
    ~TMantProveedores() override;

    // Shows the screen over `llamador` with `rut` typed as a new supplier's RUT; true when the
    // supplier was saved (RutGrabado and RazonGrabada then hold it).
    bool Nuevo_Desde_Compra(QDialog *llamador, const QString &rut);
    QString RutGrabado;
    QString RazonGrabada;

    bool IngresandoRutProveedor = false;
    bool AltaDesdeCompra = false;
    bool BusquedaPendiente = false;
    QString TituloBusqueda;
    QString CodigoBuscado;

    void NuevoClick();
    void IngNuevoRut();
    void GrabarClick();
    void ModificarClick();
    void EliminarClick();
    void CancelarClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    enum class Estado { Navegando, Insertando, Editando };
    void OcultaCamposProveedor();
    void MuestraCamposProveedor();
    void ponerEstado(Estado e);
    void mostrar(const DatosCompra::Proveedor &p);
    std::optional<DatosCompra::Proveedor> elegir(const char *titulo, const char *vacia,
                                                 const char *ninguno);
    void cancelarIngreso();
    QLineEdit *campo(int i) const;

    Ui::TMantProveedores *ui;
    TBusquedaGral *busqueda_;
    Estado estado_ = Estado::Navegando;
    bool creado_ = false;
    bool cierreSilencioso_ = false;
    QString rutPendiente_;
};
