#pragma once
// First start of a shop: its first operator, level 3 "SuperAdmin", chooses login and password.

#include "core/Pantalla.h"

namespace Ui {
class TPrimerOperador;
}

class TPrimerOperador : public TPantalla {
    Q_OBJECT
public:
    explicit TPrimerOperador(QWidget *parent = nullptr);
    ~TPrimerOperador() override;
    static bool HayOperadores();
    void OKClick();

private:
    Ui::TPrimerOperador *ui;
};
