/*
 * Turns an operation type's name into the caption, title and causes of a modal dialog, then hands
 * back the chosen cause and the responsible operator if the dialog is accepted. MostrarTMerma
 * builds the dialog on the stack, fills it through AsignarCausas, shows it modally and copies
 * CausaAux and IdAux out only on acceptance. OK and Terminar both empty the cause box before
 * closing.
 */
#include "sale_room/Merma.h"

#include "core/Sesion.h"
#include "core/Marco.h"
#include "platform/Pantallas.h"

#include "ui_TMerma.h"

#include <QKeyEvent>

namespace Merma {

// Compares the exact text. Any type other than the three named here, "Merma" included, gets the
// shrinkage labels and causes at the end.
Rotulos DelTipo(const QString &tipo) {
    if (tipo == QStringLiteral("Dev.Contado"))
        return {QString::fromUtf8("Operación Devolución"),
                QString::fromUtf8("Devolución"),
                {QStringLiteral("Vencimiento"), QStringLiteral("Mal Estado"),
                 QStringLiteral("Arrepentimiento"), QStringLiteral("Otra")}};
    if (tipo == QString::fromUtf8("Donación"))
        return {QString::fromUtf8("Operación Donación"),
                QString::fromUtf8("Donación"),
                {QString::fromUtf8("Donación")}};
    if (tipo == QString::fromUtf8("Dueño"))
        return {QString::fromUtf8("Operación Retiro Dueño"),
                QStringLiteral("Reservado"),
                {QString::fromUtf8("Retiro Dueño")}};
    return {QString::fromUtf8("Operación Merma"),
            QStringLiteral("Merma"),
            {QStringLiteral("Vencimiento"), QStringLiteral("Deterioro Natural"),
             QStringLiteral("Descuido"), QStringLiteral("Hurto"), QStringLiteral("Otra")}};
}

} // namespace Merma

TMerma::TMerma(QWidget *parent) : TPantalla(parent), ui(new Ui::TMerma) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Vestir(this);
    // The filter lets Enter on the cause box move focus to OK instead of confirming, so the
    // cashier confirms with a second Enter.
    ui->ComboCausa->installEventFilter(this);
    connect(ui->OK, &QPushButton::clicked, this, &TMerma::OKClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TMerma::TerminarClick);
}

TMerma::~TMerma() {
    delete ui;
}

void TMerma::AsignarCausas(const QString &tipo) {
    const Merma::Rotulos r = Merma::DelTipo(tipo);
    setWindowTitle(r.caption);
    ui->Titulo->setText(r.titulo);
    LimpiarCombo();
    ui->ComboCausa->addItems(r.causas);
    ui->ComboCausa->setCurrentIndex(0);
}

void TMerma::LimpiarCombo() {
    ui->ComboCausa->clear();
}

void TMerma::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // The responsible operator is refilled from the current session each time the dialog is shown,
    // so a changed session user shows up on the next opening.
    ui->Responsable->setText(Sesion::Actual().UsuarioResponsable);
    ui->ComboCausa->setFocus();
}

void TMerma::OKClick() {
    // Both values are read before LimpiarCombo, because clearing the box would also empty its
    // current text.
    CausaAux = ui->ComboCausa->currentText();
    IdAux = ui->Responsable->text();
    LimpiarCombo();
    accept();
}

void TMerma::TerminarClick() {
    LimpiarCombo();
    reject();
}

bool TMerma::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->ComboCausa && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            ui->OK->setFocus();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

// On cancel the output parameters are left as the caller passed them.
bool MostrarTMerma(const QString &tipo, QString &idAux, QString &causaAux) {
    TMerma m;
    m.AsignarCausas(tipo);
    if (Pantallas::MostrarModal(&m) != QDialog::Accepted)
        return false;
    idAux = m.IdAux;
    causaAux = m.CausaAux;
    return true;
}
