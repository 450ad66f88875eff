#pragma once
// The management-level menu: the maintenance menu and the reports menu.

#include "core/Pantalla.h"

namespace Ui {
class TNivelGestion;
}

class TNivelGestion : public TPantalla {
    Q_OBJECT
public:
    explicit TNivelGestion(QWidget *parent = nullptr);
    ~TNivelGestion() override;
    static TNivelGestion *Instancia();

    void MantencionClick();
    void InformesClick();
    void AyudaClick();
    void TerminarClick();

private:
    Ui::TNivelGestion *ui;
};

extern TNivelGestion *NivelGestion;
