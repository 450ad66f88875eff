/*
 * Builds the about box on first request through Instancia and keeps it in the global Frm_Acerca.
 * It is a fixed-size dialog whose only action, Salir, rejects it and takes the focus at each
 * showing.
 */
#include "core/Frm_Acerca.h"

#include "ui_TFrm_Acerca.h"

TFrm_Acerca *Frm_Acerca = nullptr;

TFrm_Acerca::TFrm_Acerca(QWidget *parent) : TPantalla(parent), ui(new Ui::TFrm_Acerca) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    prepararTeclado(ui->Salir);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_Acerca::~TFrm_Acerca() { delete ui; }

TFrm_Acerca *TFrm_Acerca::Instancia() {
    if (!Frm_Acerca)
        Frm_Acerca = new TFrm_Acerca;
    return Frm_Acerca;
}

void TFrm_Acerca::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    ui->Salir->setFocus();
}
