#pragma once
// The main menu TPrincipal: the sale room, purchases and warehouse, maintenance, reports, help,
// the console program (F8), the catalogue folder (F10) and the two level menus (F5, F6).

#include "core/Pantalla.h"

namespace Ui {
class TPrincipal;
}

class TPrincipal : public TPantalla {
    Q_OBJECT
public:
    explicit TPrincipal(QWidget *parent = nullptr);
    ~TPrincipal() override;

    void FormCreate();
    void FormActivate();
    // Start-up: the four big buttons take ico1..ico4 from their .Dat pictures.
    void CargarGlifos();

    void SalaVentasClick();
    void bBodegaClick();
    void bMantencionClick();
    void InformesClick();
    void AyudaClick();
    void TerminarClick();
    // F5, F6, F8, F10; false for any other key.
    bool FormKeyDown(int tecla);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TPrincipal *ui;
    bool volverAlInicio_ = false;
};

extern TPrincipal *Principal;

// The access check of a menu button: true when the operator (or an authorising one) has the level.
bool Concedido(int nivel);

// Creates the long-lived menu screens (main menu with its glyphs, sale-room and level menus,
// console warning, help map); once. Installs the main menu as what the start form's login
// opens. LiberarMenus frees them at the end of the run.
void CrearMenus();
void LiberarMenus();

// Shows the main menu modally (after a successful login).
void AbrirMenuPrincipal();
