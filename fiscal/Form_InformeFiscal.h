#pragma once
// TForm_InformeFiscal: the choice of a fiscal printer report and its range, period or
// comment. "&Imprimir" leaves the choice in the receipts menu's result fields; "Revisar Estado
// de Impresora" asks the printer at once and the dialog stays.

#include "core/Pantalla.h"

namespace Ui {
class TForm_InformeFiscal;
}
class TFormMenuBoletas;

class TForm_InformeFiscal : public TPantalla {
    Q_OBJECT
public:
    TForm_InformeFiscal(TFormMenuBoletas &menu, QWidget *parent = nullptr);
    ~TForm_InformeFiscal() override;

    void ComboTipoChange(int item);
    void ImprimirClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void enter(QObject *o);
    void panel(QWidget *visible);
    bool fechaValida(QWidget *w);
    bool horaValida(QWidget *w);
    Ui::TForm_InformeFiscal *ui;
    TFormMenuBoletas &menu_;
};

// Runs the chosen fiscal report of the receipts menu on the printer's port.
void EjecutarInformeFiscal(const TFormMenuBoletas &menu, int puerto);
