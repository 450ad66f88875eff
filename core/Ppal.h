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
    // The four big buttons take the ico1..ico4 pictures LeerGlifos read.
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

// Start-up: ico1..ico4 copied from their .Dat pictures and read, for the main menu's buttons
// (the .bmp files go at the end of the start).
void LeerGlifos();
// The main menu with those glyphs, once; made when first shown, like the other menus (their
// Instancia()).
void CrearMenuPrincipal();
// Every long-lived menu screen at once (main menu, sale-room and level menus, console warning,
// help map). LiberarMenus frees them at the end of the run.
void CrearMenus();
void LiberarMenus();

// Shows the main menu modally (after a successful login).
void AbrirMenuPrincipal();
