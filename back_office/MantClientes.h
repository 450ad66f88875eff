#pragma once
// TMantClientes: the credit customers. A new customer is created with its debt-totals row in
// one transaction; a customer who owes anything is never deleted.

#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TMantClientes;
}
class QLineEdit;

namespace MantClientes {
// The code is free for the customer `rut`: no other customer has it as internal code,
// barcode or RUT. Database errors reach the caller.
bool CodigoLibre(const QString &codigo, const QString &rut);
// The mirror key of the installation (Config.Ini [Instalacion] ClaveEspejo).
QString ClaveEspejo();
} // namespace MantClientes

class TMantClientes : public TPantalla {
    Q_OBJECT
public:
    explicit TMantClientes(QWidget *parent = nullptr);
    ~TMantClientes() override;

    enum class Estado { Consulta, RutPendiente, Agregando, Modificando };
    Estado estado() const { return estado_; }
    bool NuevoPendiente = false;
    QString TituloBusqueda;

    void NuevoClick();
    void IngresoRut();
    bool ValidaCodigo(const QString &codigo);
    void AsignaEstado();
    bool Valida_Credito_Estado(bool conMensaje = true);
    void GrabarClick();
    void ModificarClick();
    void EliminarClick();
    void CancelarClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool FormCloseQuery();
    void mostrarCampos(bool si);
    void limpiarCampos();
    void volverAConsulta();
    int contarClientes();
    // The search dialog under `titulo`; the chosen RUT, or empty.
    QString buscar(const QString &titulo);
    bool cargar(const QString &rut);
    void CodInternoEnter();
    void CodBarraEnter();
    void EstadoCreditoEnter();
    void DeudaMaxEnter(QLineEdit *e);
    void FechaPago2Enter();
    Ui::TMantClientes *ui;
    Estado estado_ = Estado::Consulta;
    QString puntosLeidos_; // SEGFECHPAGO as loaded for a modification
};
