/*
 * Sale-room menu dialog kept as one shared instance, created on first use by Instancia and held in
 * the global SalaVenta. Each button opens another screen with this dialog as parent; price
 * changes, cash adjustments and the F7 event bills first require Concedido(1). Closing sets a flag
 * so that the next showing puts the focus back on Ventas, and every showing re-enables the menu
 * buttons.
 */
#include "core/SalaVenta.h"

#include "core/Marco.h"
#include "core/Pendientes.h"
#include "core/Ppal.h"

#include "ui_TSalaVenta.h"

#include <QKeyEvent>

// Stays null until Instancia builds the dialog; nothing here resets it or deletes the instance.
TSalaVenta *SalaVenta = nullptr;

TSalaVenta::TSalaVenta(QWidget *parent) : TPantalla(parent), ui(new Ui::TSalaVenta) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    connect(ui->Ventas, &QPushButton::clicked, this, &TSalaVenta::VentasClick);
    connect(ui->ModificaPre, &QPushButton::clicked, this, &TSalaVenta::ModificaPreClick);
    connect(ui->CancelarDeuda, &QPushButton::clicked, this, &TSalaVenta::CancelarDeudaClick);
    connect(ui->Ajustes, &QPushButton::clicked, this, &TSalaVenta::AjustesClick);
    connect(ui->Correlativo, &QPushButton::clicked, this, &TSalaVenta::CorrelativoClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, &TSalaVenta::AyudaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TSalaVenta::TerminarClick);
    FormCreate();
}

TSalaVenta::~TSalaVenta() { delete ui; }

TSalaVenta *TSalaVenta::Instancia() {
    if (!SalaVenta)
        SalaVenta = new TSalaVenta;
    return SalaVenta;
}

void TSalaVenta::FormCreate() {
    Marco::Aplicar(this);
    ui->Ventas->setFocus();
}

void TSalaVenta::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    if (volverAVentas_) {
        volverAVentas_ = false;
        ui->Ventas->setFocus();
    }
    FormActivate();
}

// Ayuda and Terminar are not in this list; only the five screen-opening buttons are re-enabled on
// each showing.
void TSalaVenta::FormActivate() {
    for (QPushButton *b : {ui->Ventas, ui->ModificaPre, ui->CancelarDeuda, ui->Ajustes,
                           ui->Correlativo})
        b->setEnabled(true);
}

void TSalaVenta::done(int r) {
    // The next opening starts on "Ventas".
    volverAVentas_ = true;
    TPantalla::done(r);
}

void TSalaVenta::VentasClick() { AbrirTOprVenta(this); }

void TSalaVenta::ModificaPreClick() {
    if (Concedido(1))
        AbrirTModPrecio(this, QString());
}

void TSalaVenta::CancelarDeudaClick() { AbrirTCancelaCredCli(this); }

void TSalaVenta::ProratasKey() {
    if (Concedido(1))
        AbrirTCancelaProratas(this);
}

void TSalaVenta::keyPressEvent(QKeyEvent *e) {
    // Only a bare F7 is taken here; F7 with any modifier, and every other key, goes to the base
    // class.
    if (e->key() == Qt::Key_F7 && e->modifiers() == Qt::NoModifier) {
        ProratasKey();
        return;
    }
    TPantalla::keyPressEvent(e);
}

void TSalaVenta::AjustesClick() {
    if (Concedido(1))
        AbrirTAjusteCaja(this);
}

void TSalaVenta::CorrelativoClick() { AbrirTFormMenuBoletas(this); }

void TSalaVenta::AyudaClick() { Marco::AyudaClick(this, 2); }

// reject ends in done, which sets the flag that returns the focus to Ventas next time.
void TSalaVenta::TerminarClick() { reject(); }
