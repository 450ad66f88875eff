#pragma once
// TCancelaCredCli: a customer pays what is owed on receipts, in the passbook or both. The
// payment is one transaction (totals, passbook lines, cash movement, log).

#include "core/Pantalla.h"
#include "sale_room/DatosCredito.h"

#include <optional>

namespace Ui {
class TCancelaCredCli;
}

class TCancelaCredCli : public TPantalla {
    Q_OBJECT
public:
    explicit TCancelaCredCli(QWidget *parent = nullptr);
    ~TCancelaCredCli() override;

    void CodigoClienteEnter();
    void ComboDeudaEnter();
    void TotalPagarEnter();
    void PagarClick();
    void InformeClick();
    void BuscarClick();
    void Limpiar();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool FormCloseQuery();
    // Validates the amount typed; true when accepted (the balance is then shown).
    bool validarMonto(ReglasCredito::Momento m);
    ReglasCredito::TipoDeuda tipo() const;
    void Grabar();
    Ui::TCancelaCredCli *ui;
    QString RutCliente;
    double DeudaLibretaCalculada = 0;
    double deudaBoleta_ = 0;
    bool EsperandoMonto = false;
    bool clienteCargado_ = false;
};

// The screen the sale-room menu and the sale entry's F5 open (created once).
void MostrarTCancelaCredCli(QDialog *llamador);
