#pragma once
// TMenuBodega: the purchase and stock screens, the negative-stock clean-up and the total
// inventory report.

#include "core/Pantalla.h"
#include "platform/BaseDatos.h"
#include "platform/Informe.h"

#include <QString>
#include <QVector>

namespace Ui {
class TMenuBodega;
}
class TAjusteStock;
class TSalidaBodega;
class TFormPar;
class TDatosInforme;

namespace Mnbodega {

// Purchase (true) or return to a supplier (false): what the purchase screen opens as.
inline bool ModoCompra = true;

// A report file with its parameters by position.
struct PedidoInforme {
    QString archivo;
    QVector<Informe::Valor> valores;
};
// The total inventory of one family, or of all of them grouped by family for "TODAS".
PedidoInforme InventarioTotalizado(const QString &familia);

} // namespace Mnbodega

class TMenuBodega : public TPantalla {
    Q_OBJECT
public:
    explicit TMenuBodega(QWidget *parent = nullptr);
    ~TMenuBodega() override;

    void ComprasRapClick();
    void ComprasClick();
    void SalidasClick();
    void AjStockClick();
    void LimpiezaClick();
    void DevolucionClick();
    void InventarioClick();
    void DifClick();

    TAjusteStock *AjusteStock() const { return ajuste_; }
    TSalidaBodega *SalidaBodega() const { return salida_; }
    TFormPar *FormPar() const { return formPar_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TMenuBodega *ui;
    TAjusteStock *ajuste_;
    TSalidaBodega *salida_;
    TFormPar *formPar_;
    // The options dialog of the inventory, when the program has none of its own.
    TDatosInforme *datosPropios_ = nullptr;
};

// Shows the warehouse menu modally, hiding the menu that calls it.
void MostrarTMenuBodega(QDialog *llamador);
