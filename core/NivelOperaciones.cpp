/*
 * A small operations menu, kept as one instance created on first use. Its buttons show the single
 * sale-room screen, open the warehouse menu or the help, and Terminar closes it by rejecting the
 * dialog. The warehouse menu opens only when the session grants privilege level 1.
 */
#include "core/NivelOperaciones.h"

#include "core/Marco.h"
#include "core/Pendientes.h"
#include "core/Ppal.h"
#include "core/SalaVenta.h"

#include "ui_TNivelOperaciones.h"

TNivelOperaciones *NivelOperaciones = nullptr;

TNivelOperaciones::TNivelOperaciones(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TNivelOperaciones) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    // Only the fonts of the frame: a small window of its own.
    Marco::CambiaFont(this);
    Marco::RecolorearBotones(this);
    connect(ui->SalaVentas, &QPushButton::clicked, this, &TNivelOperaciones::SalaVentasClick);
    connect(ui->Bodega, &QPushButton::clicked, this, &TNivelOperaciones::BodegaClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, &TNivelOperaciones::AyudaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TNivelOperaciones::TerminarClick);
    ui->SalaVentas->setFocus();
}

TNivelOperaciones::~TNivelOperaciones() { delete ui; }

// The instance is created on the first call and reused after that. LiberarMenus deletes it and
// nulls the pointer, so the next call builds a new one.
TNivelOperaciones *TNivelOperaciones::Instancia() {
    if (!NivelOperaciones)
        NivelOperaciones = new TNivelOperaciones;
    return NivelOperaciones;
}

void TNivelOperaciones::SalaVentasClick() {
    // This path opens the sale room without the main menu's check that refuses when points are
    // active with a zero factor.
    Marco::MostrarOcultando(this, TSalaVenta::Instancia());
}

void TNivelOperaciones::BodegaClick() {
    // When level 1 is refused, nothing opens.
    if (Concedido(1))
        AbrirTMenuBodega(this);
}

// Reached from the main menu: the map marks the main menu.
void TNivelOperaciones::AyudaClick() { Marco::AyudaClick(this, 1); }

void TNivelOperaciones::TerminarClick() { reject(); }
