/*
 * Runs the further-reports menu. Four of its buttons are hidden, so they are reached only through
 * Shift+Ctrl function keys, and every button leads to its own action. The products-sold action is
 * the callback given at construction. The shift action reads the month's shifts in a read
 * transaction and writes them out. The counters action needs privilege 1. The two detail actions
 * only show the shared options dialog as kind 50 with a caption. Database errors become a message
 * dialog, and the menu stays open.
 */
#include "reports/Form_MasInf.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Pendientes.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/Calculos.h"
#include "reports/DialogoInforme.h"

#include "ui_TForm_MasInf.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

TForm_MasInf::TForm_MasInf(std::function<void()> productosVendidos, QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_MasInf),
      productosVendidos_(std::move(productosVendidos)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // The hidden buttons keep their click connections below, so keyPressEvent can call their slots
    // directly.
    for (QWidget *w : {ui->InfTurno, ui->Correlativo, ui->DetVta, ui->Ajustes})
        w->hide();
    connect(ui->ProdVendidos, &QPushButton::clicked, this, &TForm_MasInf::ProdVendidosClick);
    connect(ui->InfTurno, &QPushButton::clicked, this, &TForm_MasInf::InfTurnoClick);
    connect(ui->Correlativo, &QPushButton::clicked, this, &TForm_MasInf::CorrelativoClick);
    connect(ui->DetVta, &QPushButton::clicked, this, &TForm_MasInf::DetVtaClick);
    connect(ui->Ajustes, &QPushButton::clicked, this, &TForm_MasInf::AjustesClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TForm_MasInf::~TForm_MasInf() {
    delete ui;
}

void TForm_MasInf::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // The shopping-list entry is re-read from the settings at every showing, so a change there
    // takes effect without rebuilding the menu.
    ui->ListaCompras->setVisible(Ajustes::Actual().tienda.ListaCompras);
    ui->ProdVendidos->setFocus();
}

void TForm_MasInf::keyPressEvent(QKeyEvent *e) {
    const auto chord = Qt::ShiftModifier | Qt::ControlModifier;
    // The mask tests only Shift and Control, so other modifiers held together with them (Alt, for
    // example) still match.
    if ((e->modifiers() & chord) == chord) {
        switch (e->key()) {
        case Qt::Key_F2:
            return InfTurnoClick();
        case Qt::Key_F3:
            return CorrelativoClick();
        case Qt::Key_F4:
            return DetVtaClick();
        case Qt::Key_F7:
            return AjustesClick();
        default:
            break;
        }
    }
    // Any key that is not one of the four chords, including a bare F2, goes on to the base
    // handling.
    TPantalla::keyPressEvent(e);
}

void TForm_MasInf::ProdVendidosClick() {
    try {
        // Only database errors are caught here; any other exception leaves the handler.
        productosVendidos_();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TForm_MasInf::InfTurnoClick() {
    QString error;
    try {
        const auto turnos = MainDataModule->Leer(
            [](bd::Transaccion &t) { return Calculos::TurnosDelMes(t, Reloj::Hoy()); });
        // A true result ends the handler; a false one falls through and shows the text
        // EscribirTurnos left in `error`.
        if (Calculos::EscribirTurnos(Rutas::CarpetaParadox(), turnos, &error))
            return;
    } catch (const bd::Error &e) {
        error = MensajeErrorBase(e);
    }
    Dialogos::Error(error);
}

void TForm_MasInf::CorrelativoClick() {
    bool autorizado = false;
    // The privilege check answers through the reference argument; without privilege 1 the handler
    // just returns.
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (!autorizado)
        return;
    // The menu steps aside while the counters show; only its window hides, so its own modal
    // loop goes on.
    QPointer<QWidget> foco = focusWidget();
    QWidget::setVisible(false);
    AbrirTFormCorre(this);
    QWidget::setVisible(true);
    // QPointer becomes null if the focused widget is destroyed while the counters are open, so the
    // restore is skipped in that case.
    if (foco)
        foco->setFocus();
}

void TForm_MasInf::soloOpciones(const QString &titulo) {
    // OpcionesInforme makes the shared dialog on first need; when it yields null there is no
    // dialog and nothing is shown.
    if (!OpcionesInforme())
        return;
    DatosInforme->Titulo->setText(titulo);
    // The caption is set before Pedir because Pedir lays the dialog out and shows it modally; what
    // it returns is not used here.
    DatosInforme->Pedir(50);
}

void TForm_MasInf::DetVtaClick() {
    soloOpciones(QStringLiteral("Detalle por Boleta"));
}

void TForm_MasInf::AjustesClick() {
    soloOpciones(QStringLiteral("Informe Boletas"));
}
