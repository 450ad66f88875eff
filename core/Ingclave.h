#pragma once
// The login dialog: first login of a session, or another operator's authorisation.

#include "core/Pantalla.h"

namespace Ui {
class TIngresoClave;
}

class TIngresoClave : public TPantalla {
    Q_OBJECT
public:
    explicit TIngresoClave(QWidget *parent = nullptr);
    ~TIngresoClave() override;

    // Failed attempts since the dialog was last shown.
    static inline int IntentosFallidos = 0;

    // The screen frame, once the shop settings are loaded.
    void FormCreate();
    void Validar();
    // Puts a name into the user box (the password re-entry check).
    void PonerUsuario(const QString &usuario);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void UserReturn();
    void intentoFallido();
    Ui::TIngresoClave *ui;
};

extern TIngresoClave *IngresoClave;
