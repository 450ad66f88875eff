/*
 * The change dialog that turns a prepared total into a payment result for the sale's save. The
 * caller fills the figures with Preparar before showing it. showEvent then clears the fields,
 * refills both lists and picks the layout from MediosDePago. Enter, caught by eventFilter, moves
 * the cashier from payment form to card part, then to money, then to document. OKClick checks the
 * fields, hands them to ReglasOperacion::CerrarPago, records Resultado and UltimoPago, and
 * accepts. done clears the figures; any close that is not an accept sets VentaCancelada and drops
 * the points confirmed with the keypad '+'.
 */
#include "sale_room/EntregaVuelto.h"

#include "core/Ajustes.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"
#include "sale_room/Puntaje.h"

#include "ui_TEntregaVuelto.h"

#include <QKeyEvent>

namespace {
// showEvent refills the payment combo from this list on every showing, so UltimoPago.formaPago is
// an index into it; the cash checks compare against the text "EFECTIVO", not its position.
const char *const FormasPago[] = {"EFECTIVO", "T. CREDITO", "T. DEBITO", "CHEQUE", "O. COMPRA",
                                  "DOCUMENTO"};
// When this combo is left empty, OKClick saves "BOLETA".
const char *const TiposVenta[] = {"BOLETA", "FACTURA", "TICKET", "NOTA DE VENTA"};

// Amounts the dialog shows itself (total, cash total), in whole pesos.
double pesos(const QLineEdit *e) {
    // Empty or unreadable text counts as 0 and a minus sign is accepted, so comparisons on these
    // fields never fail for lack of a value.
    return Numero::LeerOCero(e->text(), Numero::Clase::Pesos, Numero::Signo::ConNegativo)
        .value_or(0);
}
} // namespace

TEntregaVuelto::TEntregaVuelto(QWidget *parent) : TPantalla(parent), ui(new Ui::TEntregaVuelto) {
    ui->setupUi(this);
    prepararTeclado(nullptr);
    // Only the two fields the cashier types amounts into are limited to digits.
    Numero::Validar({ui->Dinero, ui->Credito}, Numero::Teclas::Cifras);
    // Each of these five fields has its Enter handled by eventFilter, which decides the next step
    // from the field.
    for (QWidget *w : {static_cast<QWidget *>(ui->cmbFormaPago), static_cast<QWidget *>(ui->cmbTipoVenta),
                       static_cast<QWidget *>(ui->Credito), static_cast<QWidget *>(ui->Dinero),
                       static_cast<QWidget *>(ui->Documento)})
        w->installEventFilter(this);
    // showEvent blocks this signal while it refills the combo, so clearing and refilling never
    // runs FormaPagoChange.
    connect(ui->cmbFormaPago, &QComboBox::currentIndexChanged, this,
            [this] { FormaPagoChange(); });
    connect(ui->OK, &QPushButton::clicked, this, &TEntregaVuelto::OKClick);
}

TEntregaVuelto::~TEntregaVuelto() { delete ui; }

// Must run before the dialog is shown: the rounding in showEvent and every later check read Total
// back from this text.
void TEntregaVuelto::Preparar(double afecto, double exento, double total) {
    ui->Afecto->setText(Redondeo::Formato(afecto, 0));
    ui->Exento->setText(Redondeo::Formato(exento, 0));
    ui->Total->setText(Redondeo::Formato(total, 0));
}

bool TEntregaVuelto::efectivo() const {
    return ui->cmbFormaPago->currentText() == QLatin1String("EFECTIVO");
}

void TEntregaVuelto::mostrarEfectivo(bool si) {
    for (QWidget *w : {static_cast<QWidget *>(ui->lblTotalAjustado), static_cast<QWidget *>(ui->TotalAjustado),
                       static_cast<QWidget *>(ui->lblAjuste), static_cast<QWidget *>(ui->Ajuste),
                       static_cast<QWidget *>(ui->lblDinero), static_cast<QWidget *>(ui->Dinero),
                       static_cast<QWidget *>(ui->lblVuelto), static_cast<QWidget *>(ui->Vuelto)})
        w->setVisible(si);
}

void TEntregaVuelto::mostrarCredito(bool si) {
    for (QWidget *w : {static_cast<QWidget *>(ui->lblCredito), static_cast<QWidget *>(ui->Credito),
                       static_cast<QWidget *>(ui->lblDocumento), static_cast<QWidget *>(ui->Documento)})
        w->setVisible(si);
}

void TEntregaVuelto::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Points from an earlier showing must not carry over into this sale.
    PuntosPendientes.reset();
    Vaciar(ui->Documento);
    Vaciar(ui->TotalAjustado);
    Vaciar(ui->Ajuste);
    Vaciar(ui->Credito);
    Vaciar(ui->Dinero);
    Vaciar(ui->Vuelto);
    {
        const QSignalBlocker b(ui->cmbFormaPago);
        ui->cmbFormaPago->clear();
        for (const char *f : FormasPago)
            ui->cmbFormaPago->addItem(QString::fromUtf8(f));
        ui->cmbTipoVenta->clear();
        for (const char *t : TiposVenta)
            ui->cmbTipoVenta->addItem(QString::fromUtf8(t));
    }
    const bool medios = Ajustes::Actual().tienda.MediosDePago;
    ui->lblFormaPago->setVisible(medios);
    ui->cmbFormaPago->setVisible(medios);
    ui->lblTipoVenta->setVisible(medios && Ajustes::Actual().tienda.TipoDeVenta);
    ui->cmbTipoVenta->setVisible(medios && Ajustes::Actual().tienda.TipoDeVenta);
    mostrarCredito(false);
    mostrarEfectivo(true);
    // The taller height makes room for the payment-form, card and document rows.
    resize(width(), medios ? 670 : 460);
    if (Ajustes::Actual().tienda.RedondeoTotal)
        RedondeaTotal(false);
    if (medios)
        ui->cmbFormaPago->setFocus();
    else
        ui->Dinero->setFocus();
}

// With partePagada only the cash remainder is rounded, e.g. Total 10000 and Credito 4000 round
// 6000; otherwise the whole total is rounded.
void TEntregaVuelto::RedondeaTotal(bool partePagada) {
    double n = pesos(ui->Total);
    if (partePagada)
        n -= pesos(ui->Credito);
    const ReglasOperacion::Ajuste a = ReglasOperacion::RedondeaTotal(n);
    ui->TotalAjustado->setText(Redondeo::Formato(a.totalAjustado, 0));
    ui->Ajuste->setText(QString::number(a.ajuste));
}

void TEntregaVuelto::FormaPagoChange() {
    // Documento accepts at most 8 characters in every payment form.
    ui->Documento->setMaxLength(8);
    // A card form hides the cash rows and empties Ajuste and TotalAjustado; parteEfectivoAlDia
    // then reads the empty pair as a sale wholly on card.
    if (!efectivo()) {
        mostrarCredito(true);
        mostrarEfectivo(false);
        Vaciar(ui->Ajuste);
        Vaciar(ui->TotalAjustado);
    } else {
        mostrarEfectivo(true);
        mostrarCredito(false);
        if (Ajustes::Actual().tienda.RedondeoTotal)
            RedondeaTotal(false);
    }
}

void TEntregaVuelto::FormaPagoEnter() {
    if (!efectivo()) {
        // The whole total is proposed as the card part and selected, so typing replaces it.
        ui->Credito->setText(ui->Total->text());
        ui->Credito->setFocus();
        ui->Credito->selectAll();
    } else {
        ui->Dinero->setFocus();
    }
}

// Numero::Leer gives nothing for empty or non-numeric text, which is refused like a missing
// amount; a part above Total is refused too, without reselecting.
std::optional<double> TEntregaVuelto::leerCredito() {
    const QString texto = ui->Credito->text().trimmed();
    // Whole pesos, 0 or more: a negative part would grow the cash part above the total.
    const std::optional<double> credito = Numero::Leer(texto, Numero::Clase::Pesos);
    if (!credito) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar valor al Crédito."));
        ui->Credito->setFocus();
        ui->Credito->selectAll();
        return std::nullopt;
    }
    if (*credito > pesos(ui->Total)) {
        Dialogos::Mensaje(QStringLiteral("No puede ingresar una cifra mayor al total"));
        ui->Credito->setFocus();
        return std::nullopt;
    }
    return credito;
}

// The cash fields agree with the card part when: for a full-card payment both are empty, as
// CreditoEnter leaves them; otherwise TotalAjustado minus Ajuste equals the remainder. E.g. total
// 10000, card 4000: 6000 − 0 = 6000 passes; if the card is retyped as 5000, 6000 ≠ 5000 fails.
bool TEntregaVuelto::parteEfectivoAlDia(double credito) const {
    const double total = pesos(ui->Total);
    if (credito == total)
        return ui->Ajuste->text().isEmpty() && ui->TotalAjustado->text().isEmpty();
    return !ui->TotalAjustado->text().isEmpty() && !ui->Ajuste->text().isEmpty() &&
           pesos(ui->TotalAjustado) - pesos(ui->Ajuste) == total - credito;
}

void TEntregaVuelto::CreditoEnter() {
    const std::optional<double> credito = leerCredito();
    if (!credito)
        return;
    const double total = pesos(ui->Total);
    if (*credito == total) {
        // All on the card: a cash part typed before no longer applies.
        Vaciar(ui->Ajuste);
        Vaciar(ui->TotalAjustado);
        mostrarEfectivo(false);
        // Dinero is filled so OKClick's check for money handed over passes for a cash form.
        ui->Dinero->setText(ui->Credito->text());
        ui->Documento->setFocus();
        return;
    }
    // Without rounding, the remainder is shown as it is with an adjustment of 0, e.g. 10000 − 4000
    // gives 6000 and "0".
    if (Ajustes::Actual().tienda.RedondeoTotal) {
        RedondeaTotal(true);
    } else {
        ui->TotalAjustado->setText(Redondeo::Formato(total - *credito, 0));
        ui->Ajuste->setText(QStringLiteral("0"));
    }
    ui->Dinero->setText(ui->TotalAjustado->text());
    mostrarEfectivo(true);
    // The cash part is only proposed: what the cashier types replaces it.
    ui->Dinero->setFocus();
    ui->Dinero->selectAll();
}

void TEntregaVuelto::DineroEnter() {
    const QString texto = ui->Dinero->text().trimmed();
    if (texto.isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar dinero."));
        return;
    }
    const std::optional<double> dinero = Numero::Leer(texto, Numero::Clase::Pesos);
    if (!dinero) {
        Dialogos::Mensaje(QStringLiteral("Escriba un monto válido"));
        return;
    }
    // Typing 0 skips the change calculation and goes straight to OK, as OKClick's message tells
    // the cashier.
    if (*dinero == 0) {
        OKClick();
        return;
    }
    // The amount due is the rounded total when one is shown, otherwise the plain Total.
    const double debido = ui->TotalAjustado->text().isEmpty() ? pesos(ui->Total)
                                                              : pesos(ui->TotalAjustado);
    const auto vuelto = ReglasOperacion::Vuelto(*dinero, debido);
    // An empty result is treated as too little money; Vuelto keeps its previous text.
    if (!vuelto) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar una cantidad de dinero mayor."));
        ui->Dinero->selectAll();
        return;
    }
    ui->Vuelto->setText(Redondeo::Formato(*vuelto, 0));
    // The drawer is asked for only when a drawer port is configured; F10 asks regardless.
    if (!Ajustes::Actual().tienda.PuertoGaveta.isEmpty())
        emit GavetaPedida();
    // With a visible card part the document number is still to be typed, so focus goes there
    // before OK.
    if (!ui->Credito->text().isEmpty() && ui->Credito->isVisible())
        ui->Documento->setFocus();
    else
        ui->OK->setFocus();
}

void TEntregaVuelto::DocumentoEnter() {
    if (ui->Documento->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar Documento."));
        return;
    }
    ui->OK->setFocus();
}

void TEntregaVuelto::OKClick() {
    // Cleared first, so a refusal below leaves no result from an earlier attempt.
    Resultado = {};
    TipoDocumento = ui->cmbTipoVenta->currentText();
    if (TipoDocumento.isEmpty())
        TipoDocumento = QStringLiteral("BOLETA");
    FormaPago = Ajustes::Actual().tienda.MediosDePago ? ui->cmbFormaPago->currentText()
                                                      : QStringLiteral("EFECTIVO");
    DetallePago = TipoDocumento + QStringLiteral(" - ") + FormaPago;
    const bool cash = FormaPago == QLatin1String("EFECTIVO");
    // The document number is demanded only in the payment-form layout and only for non-cash forms.
    if (Ajustes::Actual().tienda.MediosDePago && !cash &&
        ui->Documento->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar el número de documento"));
        ui->Documento->setFocus();
        return;
    }
    // Cash needs the money handed over in both layouts, so no save takes an earlier payment.
    if (cash && ui->Dinero->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Escriba con cuánto dinero le han pagado o simplemente "
                                            "escriba 0 y presione la tecla ENTER"));
        ui->Dinero->setFocus();
        return;
    }
    if (ui->Credito->isVisible()) {
        // The cash part shown must be the one of the card part now typed.
        const std::optional<double> credito = leerCredito();
        if (!credito)
            return;
        if (!parteEfectivoAlDia(*credito)) {
            // The cash part is recomputed for the new card part and OK stops, so the cashier sees
            // and confirms the new cash before saving.
            CreditoEnter();
            return;
        }
    }
    if (!cash) {
        // Non-cash payments give no change.
        ui->Vuelto->setText(QStringLiteral("0"));
        DocumentoPago = ui->Documento->text().trimmed();
    } else {
        DocumentoPago.clear();
    }
    ReglasOperacion::Pago p;
    p.formaPago = FormaPago;
    p.total = pesos(ui->Total);
    // A hidden card field counts as no card part, even if it still holds text.
    p.credito = ui->Credito->isVisible() ? ui->Credito->text().trimmed() : QString();
    p.dinero = ui->Dinero->text().trimmed();
    p.ajuste = ui->Ajuste->text().trimmed();
    p.totalAjustado = ui->TotalAjustado->text().trimmed();
    Resultado = ReglasOperacion::CerrarPago(p);
    // Stored even when the combo is hidden; it then holds the index left by showEvent.
    UltimoPago.formaPago = ui->cmbFormaPago->currentIndex();
    UltimoPago.afecto = ui->Afecto->text();
    UltimoPago.exento = ui->Exento->text();
    UltimoPago.total = ui->Total->text();
    UltimoPago.documento = DocumentoPago;
    UltimoPago.dinero = ui->Dinero->text();
    UltimoPago.vuelto = ui->Vuelto->text();
    accept();
}

void TEntregaVuelto::done(int r) {
    // Escape, the close button and reject all reach here; only an accept keeps the pending points.
    if (r != QDialog::Accepted) {
        VentaCancelada = true;
        PuntosPendientes.reset();
    }
    // Credito and Documento are not cleared here; showEvent empties them before the next sale.
    for (QLineEdit *e : {ui->Ajuste, ui->TotalAjustado, ui->Afecto, ui->Exento, ui->Total,
                         ui->Dinero, ui->Vuelto})
        Vaciar(e);
    TPantalla::done(r);
}

void TEntregaVuelto::keyPressEvent(QKeyEvent *e) {
    // In the layout without payment forms Escape confirms; otherwise answering No to the question
    // cancels the sale, and Yes keeps the dialog open.
    if (e->key() == Qt::Key_Escape) {
        if (!Ajustes::Actual().tienda.MediosDePago) {
            OKClick(); // in this layout OK is the cancel button
            return;
        }
        if (!Dialogos::Pregunta(QString::fromUtf8(
                "¡¡ ESTA VENTA NO SE GRABO !! ¿ DESEA CONTINUAR Y GRABAR ESTA VENTA ?"))) {
            VentaCancelada = true;
            reject();
        }
        return;
    }
    if (e->key() == Qt::Key_F10) {
        emit GavetaPedida();
        return;
    }
    TPantalla::keyPressEvent(e);
}

bool TEntregaVuelto::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // The keypad '+' in Dinero opens the points dialog for the points of the taxable figure; a
    // confirmed change is kept for the save, and the key is consumed, never typed.
    if (o == ui->Dinero && k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier) &&
        Ajustes::Actual().tienda.PuntosActivos) {
        const qint64 venta =
            Puntos::DeLaVenta(pesos(ui->Afecto), Ajustes::Actual().tienda.FactorPuntos);
        if (auto c = TForm_Puntaje::Mostrar(venta, true, this))
            PuntosPendientes = std::move(c);
        Vaciar(ui->Dinero);
        ui->Dinero->setFocus();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TPantalla::eventFilter(o, e);
    // Enter is handled here and consumed, so it never also presses a button it focused.
    if (o == ui->cmbFormaPago)
        FormaPagoEnter();
    else if (o == ui->cmbTipoVenta)
        ui->cmbFormaPago->setFocus();
    else if (o == ui->Credito)
        CreditoEnter();
    else if (o == ui->Dinero)
        DineroEnter();
    else if (o == ui->Documento)
        DocumentoEnter();
    // Enter is consumed on each filtered field, even if no step ran for it.
    return true;
}
