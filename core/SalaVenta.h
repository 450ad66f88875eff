#pragma once
// The sale-room menu: sales, price changes, customer debt payments, cash adjustments and the
// daily-use receipts menu.

#include "core/Pantalla.h"

namespace Ui {
class TSalaVenta;
}

class TSalaVenta : public TPantalla {
    Q_OBJECT
public:
    explicit TSalaVenta(QWidget *parent = nullptr);
    ~TSalaVenta() override;
    static TSalaVenta *Instancia();

    void FormCreate();
    void FormActivate();
    void VentasClick();
    void ModificaPreClick();
    void CancelarDeudaClick();
    // F7: the event bills, for level 1 and above.
    void ProratasKey();
    void AjustesClick();
    void CorrelativoClick();
    void AyudaClick();
    void TerminarClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TSalaVenta *ui;
    bool volverAVentas_ = false;
};

extern TSalaVenta *SalaVenta;
