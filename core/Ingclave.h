#pragma once
// The login dialog: first login of a session, or another operator's authorisation.

#include "core/Pantalla.h"

#include <QByteArray>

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
    // Ini2.bmp as it was when the dialog was made (the file goes at the end of the start),
    // decoded when the dialog is first shown.
    QByteArray imagen_;
};

extern TIngresoClave *IngresoClave;
