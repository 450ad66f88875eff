#pragma once
// TForm_MasInf: the further-reports menu of the reports menu: the list of products sold in a
// period and, when the shop uses it, "Lista de Compras ". Hidden and reached by keys: the shift
// report (Shift+Ctrl+F2), the receipt counters (Shift+Ctrl+F3), "Informe de Detalle de Ventas "
// (Shift+Ctrl+F4) and "Informe por Boletas" (Shift+Ctrl+F7).

#include "core/Pantalla.h"

#include <functional>

namespace Ui {
class TForm_MasInf;
}

class TForm_MasInf : public TPantalla {
    Q_OBJECT
public:
    // `productosVendidos` runs the goods table of the products sold (the reports menu's).
    explicit TForm_MasInf(std::function<void()> productosVendidos, QWidget *parent = nullptr);
    ~TForm_MasInf() override;

    void ProdVendidosClick();
    void InfTurnoClick();
    void CorrelativoClick();
    void DetVtaClick();
    void AjustesClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void soloOpciones(const QString &titulo);
    Ui::TForm_MasInf *ui;
    std::function<void()> productosVendidos_;
};
