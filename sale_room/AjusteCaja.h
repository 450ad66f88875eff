#pragma once
// TAjusteCaja: money put into or taken out of a cash box outside sales (change brought in,
// custody, withdrawals, losses), one cash journal movement each.

#include "core/APICaja.h"
#include "core/Pantalla.h"
#include "core/Tipos.h"

#include <QStringList>

#include <optional>

namespace Ui {
class TAjusteCaja;
}

namespace AjusteCaja {
// Cash journal codes of the two directions.
constexpr int CodigoEntrada = Guardado(CodigoCaja::Entrada);
constexpr int CodigoSalida = Guardado(CodigoCaja::Salida);
// The causes of a direction (0 money in, 1 money out), stored in the journal as written.
QStringList Causas(int direccion);
// A typed amount, decimals allowed, rounded to whole pesos: above 0, else nothing.
std::optional<double> LeerMonto(const QString &texto);
} // namespace AjusteCaja

class TAjusteCaja : public TPantalla {
    Q_OBJECT
public:
    explicit TAjusteCaja(QWidget *parent = nullptr);
    ~TAjusteCaja() override;

    void ComboCajaEnter();
    void MontoEnter();
    void ComboTipoEnter();
    void OKClick();
    // Empties the screen and forgets who authorised it.
    void Limpia_UserPer();
    // Starts the drawer kick of the operation screen.
    static void AbrirGaveta();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormActivate();
    void cargarCajas();
    void mostrarSaldo();
    void llenarCausas();
    int cajaElegida() const;
    Ui::TAjusteCaja *ui;
    ListaCajas cajas_;
    bool primeraVez_ = true;
    double saldo_ = 0;
    double monto_ = 0;
    bool montoConfirmado_ = false;
};

// The screen the sale-room menu opens (created once).
void MostrarTAjusteCaja(QDialog *llamador);
