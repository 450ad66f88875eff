/*
 * A small management menu, kept as one instance created on first use. Its buttons open the
 * maintenance menu, the reports menu or the help. Terminar closes it by rejecting the dialog. The
 * reports menu opens only when the session grants privilege level 1.
 */
#include "core/NivelGestion.h"

#include "core/Marco.h"
#include "core/Pendientes.h"
#include "core/Ppal.h"

#include "ui_TNivelGestion.h"

TNivelGestion *NivelGestion = nullptr;

TNivelGestion::TNivelGestion(QWidget *parent) : TPantalla(parent), ui(new Ui::TNivelGestion) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    // Only the fonts of the frame: a small window of its own.
    Marco::CambiaFont(this);
    Marco::RecolorearBotones(this);
    connect(ui->Mantencion, &QPushButton::clicked, this, &TNivelGestion::MantencionClick);
    connect(ui->Informes, &QPushButton::clicked, this, &TNivelGestion::InformesClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, &TNivelGestion::AyudaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TNivelGestion::TerminarClick);
    ui->Mantencion->setFocus();
}

TNivelGestion::~TNivelGestion() { delete ui; }

// The instance is created on the first call and reused after that. LiberarMenus deletes it and
// nulls the pointer, so the next call builds a new one.
TNivelGestion *TNivelGestion::Instancia() {
    if (!NivelGestion)
        NivelGestion = new TNivelGestion;
    return NivelGestion;
}

void TNivelGestion::MantencionClick() { AbrirTMenuMantencion(this); }

void TNivelGestion::InformesClick() {
    // When level 1 is refused, nothing opens and the menu stays as it is.
    if (Concedido(1))
        AbrirTMenuInformes(this);
}

// Reached from the main menu: the map marks the main menu.
void TNivelGestion::AyudaClick() { Marco::AyudaClick(this, 1); }

// prepararTeclado names Terminar as the cancel button, so Esc ends here too.
void TNivelGestion::TerminarClick() { reject(); }
