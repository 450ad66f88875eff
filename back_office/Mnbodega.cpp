/*
 * Builds the warehouse menu: its buttons open the quick-purchase, purchase, return, stock-exit and
 * stock-adjustment screens, or run the negative-stock clean-up and the total inventory report. The
 * adjustment, exit and `TFormPar` screens are built with the menu and reused on every opening.
 * Purchase and return open the same purchase screen, told apart by the shared `ModoCompra` flag
 * that is set just before opening. F10 with no modifiers opens a directory screen for level 3.
 * `MostrarTMenuBodega` keeps one menu instance for the whole program.
 */
#include "back_office/Mnbodega.h"

#include "back_office/AjusteStock.h"
#include "back_office/AnalisisStock.h"
#include "back_office/DatosBodega.h"
#include "back_office/SalidaBodega.h"
#include "core/Frm_Directorio.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Pendientes.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"

#include "ui_TMenuBodega.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

namespace Mnbodega {

PedidoInforme InventarioTotalizado(const QString &familia) {
    // An exact, case-sensitive match on "TODAS" picks the all-families report; in both cases the
    // family text is the first parameter. For example, "BEBIDAS" gives InfInvTot.rpt with
    // "BEBIDAS".
    const bool todas = familia == QLatin1String("TODAS");
    return {todas ? QStringLiteral("InfInvTotTodos.rpt") : QStringLiteral("InfInvTot.rpt"),
            {Informe::Valor::Texto(familia)}};
}

} // namespace Mnbodega

TMenuBodega::TMenuBodega(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMenuBodega), ajuste_(new TAjusteStock(this)),
      salida_(new TSalidaBodega(this)), formPar_(new TFormPar(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    // Fonts, colours, logo, posters, links and web panel of the shop; cosmetic only.
    Marco::Aplicar(this);
    // When `OpcionesInforme()` returns false, the menu builds a `TDatosInforme` child of its own.
    if (!OpcionesInforme())
        datosPropios_ = new TDatosInforme(this);
    connect(ui->ComprasRap, &QPushButton::clicked, this, &TMenuBodega::ComprasRapClick);
    connect(ui->Compras, &QPushButton::clicked, this, &TMenuBodega::ComprasClick);
    connect(ui->Salidas, &QPushButton::clicked, this, &TMenuBodega::SalidasClick);
    connect(ui->AjStock, &QPushButton::clicked, this, &TMenuBodega::AjStockClick);
    connect(ui->Limpieza, &QPushButton::clicked, this, &TMenuBodega::LimpiezaClick);
    connect(ui->Devolucion, &QPushButton::clicked, this, &TMenuBodega::DevolucionClick);
    connect(ui->Inventario, &QPushButton::clicked, this, &TMenuBodega::InventarioClick);
    connect(ui->Dif, &QPushButton::clicked, this, &TMenuBodega::DifClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 3); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TMenuBodega::~TMenuBodega() {
    delete ui;
}

void TMenuBodega::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(true);
    // A new showing starts on "Compra Rápida". Back from one of its screens the menu gives the
    // focus to the button that opened it instead (Marco::MostrarOcultando), as every menu does:
    // Enter must not start a quick purchase when the operator had chosen another screen.
    ui->ComprasRap->setFocus();
}

void TMenuBodega::closeEvent(QCloseEvent *e) {
    ui->Compras->setFocus();
    TPantalla::closeEvent(e);
}

void TMenuBodega::keyPressEvent(QKeyEvent *e) {
    // Only a plain F10 is caught here; Shift+F10 and other combinations go to the base class.
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::NoModifier) {
        bool autorizado = false;
        Sesion::Actual().Verifica_Privilegios(3, autorizado);
        if (autorizado) {
            // The directory screen is a local object, built and destroyed on each press.
            TFrm_Directorio directorio;
            directorio.TipoCarpeta = QStringLiteral("C");
            Pantallas::MostrarModal(&directorio);
        }
        return;
    }
    TPantalla::keyPressEvent(e);
}

void TMenuBodega::ComprasRapClick() {
    AbrirTIngresoProductosCompraRapida(this);
}

void TMenuBodega::ComprasClick() {
    // Set before the call so the purchase screen opens as a purchase; `DevolucionClick` sets it
    // false for a return.
    Mnbodega::ModoCompra = true;
    AbrirTOperacionCompra(this, Mnbodega::ModoCompra);
}

void TMenuBodega::DevolucionClick() {
    Mnbodega::ModoCompra = false;
    AbrirTOperacionCompra(this, Mnbodega::ModoCompra);
}

void TMenuBodega::SalidasClick() {
    // Called on every opening, before the screen is shown.
    salida_->MarcarApertura();
    Marco::MostrarOcultando(this, salida_);
}

void TMenuBodega::AjStockClick() {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (!autorizado)
        return;
    // The level of whoever granted this opening: the operator's own when it sufficed.
    ajuste_->Autorizar(Sesion::Actual().PrivilegioAutoriza, Sesion::Actual().UsuarioResponsable);
    Marco::MostrarOcultando(this, ajuste_);
}

void TMenuBodega::LimpiezaClick() {
    // The question is asked before authorisation is requested. No is the default, so Enter alone
    // does not zero the stock rows.
    if (!Dialogos::PreguntaNo(QStringLiteral("Advertencia"),
                              QStringLiteral("Esta opción ajustará a 0 todos los registros de "
                                             "Stock que sean menores a 0. Desea Continuar?")))
        return;
    bool autorizado = false;
    Sesion::Actual().Verifica_Limpieza(2, autorizado);
    if (!autorizado)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        MainDataModule->Guardar([](bd::Transaccion &t) { DatosBodega::LimpiezaSaldosNegativos(t); });
    } catch (const bd::Error &e) {
        // The wait cursor is restored on both paths before any message box, so the dialog does not
        // show the busy cursor.
        QGuiApplication::restoreOverrideCursor();
        Dialogos::Error(MensajeErrorBase(e, QString::fromUtf8(Dialogos::ProblemasBase)));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    Dialogos::Mensaje(QStringLiteral("Limpieza de Stock Negativo Finalizada."));
}

void TMenuBodega::InventarioClick() {
    TDatosInforme *d = DatosInforme;
    d->Titulo->setText(QStringLiteral("Inventario Totalizado"));
    // The title is moved to x=90 on the shared options dialog, keeping its height.
    d->Titulo->move(90, d->Titulo->y());
    if (!d->Pedir(90).continua) {
        Dialogos::Mensaje(QStringLiteral("Emisión de Informe Anulada."));
        ui->Inventario->setFocus();
        return;
    }
    // The report's family comes from the combo text, so the "TODAS" entry selects the all-families
    // report.
    const Mnbodega::PedidoInforme p = Mnbodega::InventarioTotalizado(d->Familia->currentText());
    Informes::EjecutarInforme(p.archivo, p.valores);
}

void TMenuBodega::DifClick() {
    // Shown over the menu.
    Pantallas::MostrarModal(formPar_);
}

void MostrarTMenuBodega(QDialog *llamador) {
    // A single menu is built without a parent on the first call and reused afterwards.
    static TMenuBodega *menu = nullptr;
    if (!menu)
        menu = new TMenuBodega;
    Marco::MostrarOcultando(llamador, menu);
}
