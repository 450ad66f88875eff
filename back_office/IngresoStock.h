#pragma once
// TIngresoStock: the four stock limits of one product. The dialog writes nothing itself; it
// hands the limits back to the screen that opened it, which stores them when it saves.

#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TIngresoStock;
}
class QLineEdit;

class TIngresoStock : public TPantalla {
    Q_OBJECT
public:
    explicit TIngresoStock(QWidget *parent = nullptr);
    ~TIngresoStock() override;

    // Set by the opener before showing.
    int ModoStock = 0;           // 0 new product, 1 product being modified
    bool StockPendiente = false; // cleared by a confirmed OK
    bool DesdePrecios = false;   // opened by the price screen
    QString Codigo;
    QString DescripcionProducto;
    // In: the limits the opener already holds for this product (empty = none).
    // Out after OK: the four limits as typed.
    QString LimiteMinNegocio, LimiteMaxNegocio, LimiteMinSala, LimiteMaxSala;
    // The product being modified (or priced) has no stock row.
    bool SinFilaStock = false;

    void OKClick();
    void AbortarClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void abrir();
    bool limiteValido(QLineEdit *e);
    void limiteReturn(QLineEdit *e, QWidget *siguiente);
    Ui::TIngresoStock *ui;
    bool cierreSilencioso_ = false;
};
