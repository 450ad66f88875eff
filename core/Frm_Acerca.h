#pragma once
// The about box: the system's name and version and the supplier's contact lines.

#include "core/Pantalla.h"

namespace Ui {
class TFrm_Acerca;
}

class TFrm_Acerca : public TPantalla {
    Q_OBJECT
public:
    explicit TFrm_Acerca(QWidget *parent = nullptr);
    ~TFrm_Acerca() override;
    static TFrm_Acerca *Instancia();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TFrm_Acerca *ui;
};

extern TFrm_Acerca *Frm_Acerca;
