#pragma once
// The operations-level menu: the sale-room menu and the warehouse and purchases menu.

#include "core/Pantalla.h"

namespace Ui {
class TNivelOperaciones;
}

class TNivelOperaciones : public TPantalla {
    Q_OBJECT
public:
    explicit TNivelOperaciones(QWidget *parent = nullptr);
    ~TNivelOperaciones() override;
    static TNivelOperaciones *Instancia();

    void SalaVentasClick();
    void BodegaClick();
    void AyudaClick();
    void TerminarClick();

private:
    Ui::TNivelOperaciones *ui;
};

extern TNivelOperaciones *NivelOperaciones;
