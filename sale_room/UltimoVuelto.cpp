/*
 * Shows the last paid operation as the operation screen kept it. Llenar copies the stored texts
 * into the boxes and picks the payment kind, and Mostrar runs one modal showing.
 */
#include "sale_room/UltimoVuelto.h"

#include "platform/Pantallas.h"
#include "ui_TForm_UltimoVuelto.h"

#include <QKeyEvent>

TForm_UltimoVuelto::TForm_UltimoVuelto(QWidget *parent)
    : QDialog(parent), ui(new Ui::TForm_UltimoVuelto) {
    ui->setupUi(this);
}

TForm_UltimoVuelto::~TForm_UltimoVuelto() {
    delete ui;
}

void TForm_UltimoVuelto::Llenar(const UltimaOperacion &u) {
    // An index outside the list, such as -1, or 5 with three entries, leaves no payment kind
    // selected.
    ui->cmbFormaPago->setCurrentIndex(
        u.FormaPagoUltima >= 0 && u.FormaPagoUltima < ui->cmbFormaPago->count() ? u.FormaPagoUltima
                                                                                : -1);
    ui->Afecto->setText(u.AfectoOperacion);
    ui->Exento->setText(u.ExentoUltimo);
    ui->Total->setText(u.TotalUltimo);
    ui->Documento->setText(u.DocumentoUltimo);
    ui->Dinero->setText(u.DineroUltimo);
    ui->Vuelto->setText(u.VueltoUltimo);
}

void TForm_UltimoVuelto::Mostrar(const UltimaOperacion &u, QWidget *parent) {
    TForm_UltimoVuelto f(parent);
    f.Llenar(u);
    // The dialog lives on the stack, so it is freed when the modal showing returns.
    Pantallas::MostrarModal(&f);
}

void TForm_UltimoVuelto::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        accept();
        return;
    }
    // Other keys keep QDialog's own handling, so Escape still closes the window.
    QDialog::keyPressEvent(e);
}
