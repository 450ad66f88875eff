#include "fiscal/frmCargaLogo.h"

#include "fiscal/FiscalPrinter.h"

#include "ui_TfrmCargaLogo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

TfrmCargaLogo::TfrmCargaLogo(QWidget *owner, int Puerto, const QString &RutaImagen)
    : QDialog(owner), Puerto(Puerto), RutaImagen(RutaImagen), ui(new Ui::TfrmCargaLogo) {
    ui->setupUi(this);
    // No border icons: the form closes itself when the load ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

TfrmCargaLogo::~TfrmCargaLogo() {
    delete ui;
}

void TfrmCargaLogo::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Once the form is on screen, not from inside its own show.
    QTimer::singleShot(0, this, &TfrmCargaLogo::FormActivate);
}

// The load is not to be interrupted.
void TfrmCargaLogo::keyPressEvent(QKeyEvent *e) {
    e->ignore();
}

void TfrmCargaLogo::FormActivate() {
    if (cargado_)
        return;
    cargado_ = true;
    repaint();
    Resultado = FiscalPrinter::CargarLogo(Puerto, RutaImagen);
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}
