#pragma once
// TMenuMantencion: the master-data screens of the back office and the settings screen, each
// behind its access level, the crew-debt reset (Shift+Ctrl+F10) and the history clean-up
// (Shift+Ctrl+F11).

#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

#include <QDateTime>
#include <QString>

namespace Ui {
class TMenuMantencion;
}
class QLabel;
class QPushButton;
class TEstMargen;
class TMantImpuestos;
class TMantOperadores;
class TMantProductos;
class TMantClientes;
class TMantProveedores;

// Modes the menu sets on the screens it opens; those screens read them.
namespace MenuMantencion {
inline bool ModoCambioClave = false;

// Access each button asks for; -1: the operator's own password instead of a level.
int NivelRequerido(const QString &boton);

struct ResultadoReset {
    int clientes = 0; // customers given a debt-log row
    bool completo = true;
    QString error; // what the operator is told when it stopped
};
// Writes off every customer's receipt debt and the passbook rows dated up to `ahora`'s day,
// one transaction per customer, logging each in OPDEUDA. Stops at the first failure.
ResultadoReset CancelaDeudas(const QDateTime &ahora);
} // namespace MenuMantencion

class TMenuMantencion : public TPantalla {
    Q_OBJECT
public:
    explicit TMenuMantencion(QWidget *parent = nullptr);
    ~TMenuMantencion() override;

    void ProductosClick();
    void ClientesClick();
    void ProveedoresClick();
    void ImpuestosClick(int modo); // 2 taxes and receipts, 1 families
    void OperadoresClick(bool cambioClave);
    void MargenClick(int modo); // 1 activate/deactivate, 2 margins
    void CancelaDeudaTripulantes();
    void LimpiaBasesClick();
    // Products, stock rows and the code pool made to agree (the product screen's check).
    static void RevisaDatosProductos();
    // The product screen the menu opens (created with the menu).
    TMantProductos *MantProductos() const { return productos_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool acceso(const QString &boton);
    void abrir(QDialog *pantalla);
    void limpiezaCompleta(const QDate &corte);
    void etiqueta(const QString &texto);
    Ui::TMenuMantencion *ui;
    QLabel *LblEtiqueta;
    TMantProductos *productos_;
    TMantClientes *clientes_ = nullptr;
    TMantProveedores *proveedores_ = nullptr;
    TMantImpuestos *impuestos_ = nullptr;
    TMantOperadores *operadores_ = nullptr;
    TEstMargen *margen_ = nullptr;
};

// Shows the maintenance menu modally, hiding the menu that calls it.
void MostrarTMenuMantencion(QDialog *llamador);
