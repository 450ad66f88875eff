/*
 * Runs the credit step of an operation as a chain of Enter steps. The customer code is looked up
 * and checked (ClienteValidado), then the carrier's name is taken, and for a part-cash sale the
 * credit part is checked (CreditoListo). OK fills a CreditoVenta from the screen and from the
 * fields the operation screen set, then closes accepted; Terminar or a refused customer closes
 * rejected. DialogoAceptado, Credito and MontoContado are reset on each show and survive the
 * screen's clearing on close, so the caller can read them afterwards.
 */
#include "sale_room/VentaCredito.h"

#include "core/Ajustes.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TVentaCredito.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
const char *const NingunCliente = "Ningún Cliente Elegido.";
}

TVentaCredito::TVentaCredito(QWidget *parent) : TPantalla(parent), ui(new Ui::TVentaCredito) {
    ui->setupUi(this);
    ::Numero::Validar({ui->ParteCredit});
    prepararTeclado(ui->Terminar);
    Marco::Vestir(this);
    // The filter gives these three boxes their Enter steps and gives the customer code its keypad
    // search.
    for (QWidget *w : {ui->CodigoDeudor, ui->Repres, ui->ParteCredit})
        w->installEventFilter(this);
    connect(ui->OK, &QPushButton::clicked, this, &TVentaCredito::OKClick);
    connect(ui->Terminar, &QPushButton::clicked, this, [this] { cerrarDirecto(false); });
    connect(ui->Imprimir, &QPushButton::clicked, this, &TVentaCredito::ImprimeDetalleCredito);
}

TVentaCredito::~TVentaCredito() { delete ui; }

void TVentaCredito::Titulos(const QString &caption, const QString &encabezado) {
    setWindowTitle(caption);
    ui->Label1->setText(encabezado);
}

double TVentaCredito::total() const {
    // An empty or unreadable Total box counts as 0.
    return Numero::LeerOCero(ui->Total->text(), Numero::Clase::Decimal).value_or(0);
}

void TVentaCredito::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

void TVentaCredito::FormActivate() {
    // With TipoLlamada set, as for a table account, the boxes keep what they showed before; any
    // other call starts empty.
    if (TipoLlamada.isEmpty())
        Limpiar();
    // The results are reset on every show, so a rejected showing never hands back the credit of an
    // earlier one.
    DialogoAceptado = false;
    Credito.reset();
    MontoContado = 0;
    const bool parte = parteContado();
    ui->ParteCredit->setEnabled(parte);
    ui->ParteCredit->setReadOnly(!parte);
    // Outside a part-cash sale the part box can neither be typed in nor reached by Tab, and its
    // aqua background marks it as closed.
    ui->ParteCredit->setFocusPolicy(parte ? Qt::StrongFocus : Qt::NoFocus);
    ui->ParteCredit->setStyleSheet(parte ? QString() : QStringLiteral("background: aqua;"));
    ui->CodigoDeudor->setFocus();
    ui->CodigoDeudor->selectAll();
}

void TVentaCredito::BuscarCliente() {
    const auto rut = ElegirCliente(QStringLiteral("Venta Crédito - Búsqueda Cliente"));
    if (!rut) {
        ui->CodigoDeudor->clear();
        Dialogos::Mensaje(QString::fromUtf8(NingunCliente));
        return;
    }
    ui->CodigoDeudor->setText(*rut);
    CodigoDeudorEnter();
}

void TVentaCredito::CodigoDeudorEnter() {
    // Both flags drop first, so a failed lookup leaves OK and the later Enter steps doing nothing
    // until a customer passes.
    ClienteValidado = false;
    CreditoListo = false;
    try {
        const std::optional<QString> rut = DatosCredito::BuscaCliente(ui->CodigoDeudor->text());
        if (!rut) {
            Dialogos::Mensaje(QStringLiteral("Cliente no registrado."));
            ui->CodigoDeudor->selectAll();
            ui->CodigoDeudor->setFocus();
            return;
        }
        // The debt is recomputed before it is read, so the checks below work on current balances.
        MainDataModule->RecalculaDeuda(*rut);
        cliente_ = DatosCredito::LeerCliente(*rut);
        const auto deudas = DatosCredito::LeerDeudas(*rut);
        if (!cliente_ || !deudas) {
            Dialogos::Mensaje(QStringLiteral("Problemas con la base. Contacte su distribuidor."));
            return;
        }
        deudas_ = *deudas;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    ui->Nombre->setText(cliente_->nombre);
    ui->Direccion->setText(cliente_->direccion);
    ui->Fono->setText(cliente_->fono);
    ui->Total->setText(TotalVenta);
    // The credit kind picks both the label and the limit shown: the passbook maximum for a
    // passbook credit, the receipt maximum for every other kind.
    const bool libreta = Es(TipoCreditoVenta, ::TipoCreditoVenta::Libreta);
    ui->Deuda->setText(libreta ? QStringLiteral("Credito Libreta")
                               : QStringLiteral("Credito Boleta"));
    ui->DeudaMax->setText(Redondeo::Formato(
        libreta ? cliente_->credito.maxLibreta : cliente_->credito.maxBoleta, 0));
    // Current debt is receipt and passbook debt together, whichever kind this sale uses.
    ui->DeudaActual->setText(Redondeo::Formato(deudas_.boleta + deudas_.libreta, 0));
    const auto rechazo = ReglasCredito::RevisarCliente(TipoCreditoVenta, cliente_->credito, deudas_,
                                                       total(), devolucion());
    if (rechazo) {
        Dialogos::Mensaje(*rechazo);
        // A refused customer ends the whole dialog as rejected, not just this step.
        cerrarDirecto(false);
        return;
    }
    ClienteValidado = true;
    // The carrier defaults to the customer's own name, selected so that typing replaces it.
    ui->Repres->setText(cliente_->nombre);
    ui->Repres->selectAll();
    ui->Repres->setFocus();
}

void TVentaCredito::RepresEnter() {
    if (!ClienteValidado)
        return;
    if (parteContado()) {
        // The part box starts at the whole total, so Enter without a change puts the entire sale
        // on credit.
        ui->ParteCredit->setText(ui->Total->text());
        ui->ParteCredit->setFocus();
        ui->ParteCredit->selectAll();
        return;
    }
    CreditoListo = true;
    ui->OK->setFocus();
}

void TVentaCredito::ParteCreditEnter() {
    if (!ClienteValidado)
        return;
    const auto rechazo = ReglasCredito::RevisarParte(ui->ParteCredit->text(), total(),
                                                     cliente_->credito, deudas_);
    if (rechazo) {
        Dialogos::Mensaje(*rechazo);
        ui->ParteCredit->selectAll();
        ui->ParteCredit->setFocus();
        return;
    }
    CreditoListo = true;
    ui->ParteCredit->setEnabled(false);
    // The cash part is what the credit part leaves: a total of 10000 with 6000 on credit gives
    // MontoContado 4000.
    MontoContado =
        total() - *Numero::Leer(ui->ParteCredit->text(), Numero::Clase::Pesos, Numero::Signo::ConNegativo);
    ui->OK->setFocus();
}

void TVentaCredito::OKClick() {
    if (!ClienteValidado || !CreditoListo)
        return;
    // Gathered here, recorded by the sale's save in the sale's own transaction.
    CreditoVenta c;
    const QString descuento = DescuentoVenta.trimmed();
    // A blank or "0" discount gives 0; any other text is stored negated, so "500" becomes -500.
    c.descuentoTot = descuento.isEmpty() || descuento == QLatin1String("0")
                         ? 0
                         : -Numero::LeerOCero(descuento, Numero::Clase::Decimal).value_or(0);
    c.rut = cliente_->rut;
    c.caja = Ajustes::Actual().caja.NumeroCaja;
    c.total = total();
    // The carrier's name is cut to 30 characters.
    c.repres = ui->Repres->text().left(30);
    c.temporal = VentaActiva;
    c.tipo = Guardado(ItemOperacion);
    // A credit return keeps the list index as chosen. A sale stores 0 only for payment kind
    // Credito with the first credit kind, and 1 in every other case.
    if (devolucion())
        c.tipoCredito = IndiceTipoCredito;
    else
        c.tipoCredito = Es(IndicePago, TipoPago::Credito) && IndiceTipoCredito == 0 ? 0 : 1;
    c.tipoPago = IndicePago;
    c.tipoCreditoVenta = TipoCreditoVenta;
    // Only a part-cash sale stores the credit part, read as whole pesos.
    c.parte = parteContado()
                  ? Numero::LeerOCero(ui->ParteCredit->text(), Numero::Clase::Pesos).value_or(0)
                  : 0;
    Credito = c;
    // Any other kind hands back no cash part, even if one was left from an earlier step.
    if (!parteContado())
        MontoContado = 0;
    cerrarDirecto(true);
}

void TVentaCredito::cerrarDirecto(bool aceptado) {
    // A rejected close drops the credit, so the caller sees Credito only when DialogoAceptado is
    // true.
    DialogoAceptado = aceptado;
    if (!aceptado)
        Credito.reset();
    CierreDirecto = true;
    // The screen is cleared before done(), while the three results are kept.
    limpiarGuardando();
    done(aceptado ? QDialog::Accepted : QDialog::Rejected);
}

void TVentaCredito::limpiarGuardando() {
    // The accepted credit's values stay for the save; the screen itself starts empty.
    const bool aceptado = DialogoAceptado;
    const auto credito = Credito;
    const double contado = MontoContado;
    // Limpiar resets the step flags and the customer. The three results are put back after it, so
    // the closed screen is empty while the caller can still read them.
    Limpiar();
    DialogoAceptado = aceptado;
    Credito = credito;
    MontoContado = contado;
}

void TVentaCredito::Limpiar() {
    // Total is shown but never typed in.
    ui->Total->setEnabled(false);
    for (QLineEdit *e : {ui->CodigoDeudor, ui->Nombre, ui->Direccion, ui->Fono, ui->Deuda,
                         ui->DeudaMax, ui->DeudaActual, ui->Repres, ui->Total, ui->ParteCredit})
        e->clear();
    CierreDirecto = false;
    ClienteValidado = false;
    CreditoListo = false;
    cliente_.reset();
}

bool TVentaCredito::FormCloseQuery() {
    // A direct close, or a customer already found (its name on screen), lets the window go without
    // a question; only a close before any customer asks the cashier.
    if (CierreDirecto || !ui->Nombre->text().isEmpty()) {
        limpiarGuardando();
        return true;
    }
    if (!Dialogos::Pregunta(
            QStringLiteral("Desea terminar el ingreso de la Venta a Crédito?")))
        return false;
    Limpiar();
    return true;
}

void TVentaCredito::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        // Ignoring the event keeps the dialog open with its boxes as they were.
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
}

void TVentaCredito::ImprimeDetalleCredito() {
    // Nothing prints before a customer has been loaded.
    if (!cliente_)
        return;
    try {
        // Sales 2 and 3 have their own report files; sale 1 and any other value use DetalVta.rpt.
        const QString archivo = VentaActiva == 2   ? QStringLiteral("DetalVta2.rpt")
                                : VentaActiva == 3 ? QStringLiteral("DetalVta3.rpt")
                                                   : QStringLiteral("DetalVta.rpt");
        Informes::Destino d;
        d.salida = Informe::Salida::Impresora;
        d.copias = DatosCredito::CopiasDetalle();
        // The report's values go in this order: business name, customer phone, internal code,
        // name, sale total and cash box name.
        Informes::EjecutarInforme(
            archivo,
            {Informe::Valor::Texto(Ajustes::Actual().tienda.NombreNegocio),
             Informe::Valor::Texto(cliente_->fono), Informe::Valor::Texto(cliente_->codInterno),
             Informe::Valor::Texto(cliente_->nombre), Informe::Valor::Numero(total()),
             Informe::Valor::Texto(Ajustes::Actual().caja.NombreCaja)},
            {}, d);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

bool TVentaCredito::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Only the keypad plus opens the search; a plus from the main keyboard passes on to the box.
    if (o == ui->CodigoDeudor && k->key() == Qt::Key_Plus &&
        (k->modifiers() & Qt::KeypadModifier)) {
        BuscarCliente();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TPantalla::eventFilter(o, e);
    if (o == ui->CodigoDeudor)
        CodigoDeudorEnter();
    else if (o == ui->Repres)
        RepresEnter();
    else if (o == ui->ParteCredit)
        ParteCreditEnter();
    // Enter on any of the three boxes is consumed here, so only that box's step runs.
    return true;
}
