#pragma once
// TFrm_EligePromo: the promotion chooser of the operation screen (F2 in its grid). The
// promotion picked is applied to the active sale as many times as its quantities allow.

#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TFrm_EligePromo;
}

class TFrm_EligePromo : public TPantalla {
    Q_OBJECT
public:
    // `venta`: the operation screen's VentaActiva.
    explicit TFrm_EligePromo(int venta, QWidget *parent = nullptr);
    ~TFrm_EligePromo() override;

    // What the last "&Aceptar" granted; the operation screen shows it.
    double DescuentoPromocionRonda = 0;
    double TotalConPromocion = 0;

    void Edt_FiltroChange();
    void BitBtn1Click();
    void TerminarClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Ui::TFrm_EligePromo *ui;
    int venta_;
};
