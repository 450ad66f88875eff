/*
 * Screen where a customer pays debt owed on receipts, in the passbook, or on both. Each step runs
 * when Enter is pressed in its field. CodigoClienteEnter finds the customer, recalculates the debt
 * and loads the totals and passbook value. ComboDeudaEnter proposes the amount for the chosen debt
 * type. TotalPagarEnter or PagarClick check that amount through ReglasCredito, and Grabar sends it
 * to DatosCredito::Pagar. clienteCargado_ guards the later steps and the close prompt,
 * EsperandoMonto guards the save, and Limpiar resets both.
 */
#include "sale_room/CancelaCredCli.h"

#include "core/Ajustes.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Sesion.h"
#include "core/Tipos.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TCancelaCredCli.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

using ReglasCredito::TipoDeuda;

namespace {
// Every debt shown uses the "0.00" mask. ComboDeudaEnter copies this same text into TotalPagar,
// and monto() parses it back.
QString dos(double x) { return Redondeo::Mascara(x, u"0.00"); }
// A type that is neither Boleta nor Libreta is shown as both.
QString palabraTipo(int t) {
    return Es(t, TipoCredito::Boleta)    ? QStringLiteral("Boleta")
           : Es(t, TipoCredito::Libreta) ? QStringLiteral("Libreta")
                                         : QStringLiteral("Bol./Lib.");
}
// Any state that matches none of the three enabled values is shown as Cerrado.
QString palabraEstado(int e) {
    return Es(e, EstadoCredito::HabBoleta)    ? QStringLiteral("Hab.Bol.")
           : Es(e, EstadoCredito::HabLibreta) ? QStringLiteral("Hab.Lib.")
           : Es(e, EstadoCredito::HabAmbos)   ? QStringLiteral("Hab.Ambos")
                                              : QStringLiteral("Cerrado");
}
// The parser accepts negative amounts. Rejecting them is left to ReglasCredito::MontoValido.
std::optional<double> monto(const QString &t) {
    return Numero::Leer(t, Numero::Clase::Decimal, Numero::Signo::ConNegativo);
}
} // namespace

TCancelaCredCli::TCancelaCredCli(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TCancelaCredCli) {
    ui->setupUi(this);
    ::Numero::Validar({ui->TotalPagar});
    prepararTeclado(ui->Terminar);
    Marco::Vestir(this);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->CodigoCliente, ui->ComboDeuda, ui->TotalPagar})
        w->installEventFilter(this);
    // No debt type is chosen until a customer loads. tipo() treats index -1 as 0.
    ui->ComboDeuda->setCurrentIndex(-1);
    connect(ui->Pagar, &QPushButton::clicked, this, &TCancelaCredCli::PagarClick);
    connect(ui->Informe, &QPushButton::clicked, this, &TCancelaCredCli::InformeClick);
    connect(ui->Buscar, &QPushButton::clicked, this, &TCancelaCredCli::BuscarClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 23); });
}

TCancelaCredCli::~TCancelaCredCli() { delete ui; }

void TCancelaCredCli::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    ui->CodigoCliente->setFocus();
}

TipoDeuda TCancelaCredCli::tipo() const {
    // The combo's item order must match the TipoDeuda values, because the index is cast straight
    // to the enum.
    return static_cast<TipoDeuda>(std::max(0, ui->ComboDeuda->currentIndex()));
}

void TCancelaCredCli::BuscarClick() {
    const auto rut =
        ElegirCliente(QString::fromUtf8("Cancelación Crédito Cliente - Búsqueda Cliente"));
    if (!rut) {
        ui->CodigoCliente->clear();
        Dialogos::Mensaje(QString::fromUtf8("Ningún Cliente Elegido."));
        return;
    }
    ui->CodigoCliente->setText(*rut);
    CodigoClienteEnter();
}

void TCancelaCredCli::CodigoClienteEnter() {
    std::optional<DatosCredito::Ficha> ficha;
    std::optional<ReglasCredito::Deudas> deudas;
    double v = 0;
    const bool precioActual = Ajustes::Actual().equipo.DeudaPrecioActual;
    try {
        const std::optional<QString> rut = DatosCredito::BuscaCliente(ui->CodigoCliente->text());
        if (!rut) {
            Dialogos::Mensaje(QStringLiteral("Cliente no registrado."));
            ui->CodigoCliente->selectAll();
            ui->CodigoCliente->setFocus();
            return;
        }
        MainDataModule->RecalculaDeuda(*rut);
        ficha = DatosCredito::LeerCliente(*rut);
        deudas = DatosCredito::LeerDeudas(*rut);
        // The passbook value is only computed when both the customer file and the totals exist.
        // DeudaPrecioActual decides whether it is valued at current prices.
        if (ficha && deudas)
            v = ReglasCredito::ValorLibreta(MainDataModule->Leer([&](bd::Transaccion &t) {
                return DatosCredito::LineasLibreta(t, *rut);
            }),
                                            precioActual);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!ficha) {
        Dialogos::Mensaje(QStringLiteral("Cliente no registrado."));
        return;
    }
    // The flags and name fields are set before the totals check, so they are already filled even
    // when the screen then closes.
    EsperandoMonto = false;
    clienteCargado_ = true;
    ui->Nombre->setText(ficha->nombre);
    RutCliente = ficha->rut;
    ui->TipoCredito->setText(palabraTipo(ficha->credito.tipoCredito));
    ui->EstadoCredito->setText(palabraEstado(ficha->credito.estadoCredito));
    if (!deudas) {
        Dialogos::Mensaje(
            QStringLiteral("Cliente No se registra en totales. Contacte su distribuidor."));
        Limpiar();
        // reject is queued with a zero-delay timer so the dialog closes after this Enter handler
        // returns, not inside the key event.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    deudaBoleta_ = deudas->boleta;
    ui->DeudaBoleta->setText(dos(deudaBoleta_));
    DeudaLibretaCalculada = v;
    ui->DeudaLibreta->setText(dos(v));
    if (deudaBoleta_ == 0 && v == 0) {
        Dialogos::Mensaje(QStringLiteral("Cliente No Registra Deudas."));
        Limpiar();
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The proposed type is Boleta when there is receipt debt, otherwise Libreta.
    ui->ComboDeuda->setCurrentIndex(deudaBoleta_ != 0 ? 0 : 1);
    ui->ComboDeuda->setFocus();
    // The computed passbook value is stored after the screen is filled. A failure here only shows
    // an error, and the payment can still go ahead.
    try {
        DatosCredito::FijarValorLibreta(RutCliente, v, precioActual);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TCancelaCredCli::ComboDeudaEnter() {
    if (!clienteCargado_)
        return;
    EsperandoMonto = false;
    switch (tipo()) {
    case TipoDeuda::Boleta:
        // These zero checks stop a payment against an empty debt. BolLib has no check because both
        // debts being zero already closed the screen.
        if (deudaBoleta_ == 0) {
            Dialogos::Mensaje(QStringLiteral("No Registra Deuda Boleta."));
            ui->ComboDeuda->setFocus();
            return;
        }
        ui->TotalPagar->setText(ui->DeudaBoleta->text());
        break;
    case TipoDeuda::Libreta:
        if (DeudaLibretaCalculada == 0) {
            Dialogos::Mensaje(QStringLiteral("No Registra Deuda Libreta."));
            ui->ComboDeuda->setFocus();
            return;
        }
        ui->TotalPagar->setText(ui->DeudaLibreta->text());
        break;
    case TipoDeuda::BolLib:
        // For example, 1000.00 on receipts and 250.50 in the passbook propose 1250.50.
        ui->TotalPagar->setText(dos(deudaBoleta_ + DeudaLibretaCalculada));
        break;
    }
    ui->TotalPagar->setFocus();
    ui->TotalPagar->selectAll();
}

// a can be empty when the text does not parse. MontoValido has to reject that case before *a is
// read below.
bool TCancelaCredCli::validarMonto(ReglasCredito::Momento m) {
    const auto a = monto(ui->TotalPagar->text());
    if (!ReglasCredito::MontoValido(tipo(), a, deudaBoleta_, DeudaLibretaCalculada)) {
        Dialogos::Mensaje(ReglasCredito::MensajeMonto(tipo(), m));
        ui->TotalPagar->selectAll();
        ui->TotalPagar->setFocus();
        return false;
    }
    ui->SaldoDeuda->setText(ReglasCredito::General(
        ReglasCredito::Saldo(tipo(), *a, deudaBoleta_, DeudaLibretaCalculada)));
    EsperandoMonto = true;
    return true;
}

void TCancelaCredCli::TotalPagarEnter() {
    if (!clienteCargado_)
        return;
    if (validarMonto(ReglasCredito::Momento::Ingreso))
        ui->Pagar->setFocus();
}

void TCancelaCredCli::PagarClick() {
    // If the amount has not been checked yet, Pagar checks it now with the Pagar-time message.
    // With no amount or no customer name, nothing happens.
    if (!EsperandoMonto && !ui->TotalPagar->text().isEmpty() && !ui->Nombre->text().isEmpty())
        validarMonto(ReglasCredito::Momento::Pagar);
    if (!EsperandoMonto)
        return;
    Grabar();
}

void TCancelaCredCli::Grabar() {
    DatosCredito::Pago p;
    p.rut = RutCliente;
    p.tipo = tipo();
    p.monto = *monto(ui->TotalPagar->text());
    p.precioActual = Ajustes::Actual().equipo.DeudaPrecioActual;
    // The logged-in operator: this screen runs no authorisation of its own.
    p.usuario = Sesion::Actual().UsuarioActual;
    p.caja = Ajustes::Actual().caja.NumeroCaja;
    DatosCredito::ResultadoPago r;
    try {
        r = DatosCredito::Pagar(p);
    } catch (const bd::Error &e) {
        // Nothing was written; the amount stays for another try.
        Dialogos::Error(MensajeErrorBase(e, QString::fromUtf8(Dialogos::ProblemasBase)));
        return;
    }
    // On refusal the debts from the database replace the ones on screen, and EsperandoMonto is
    // cleared. The amount must then be checked again against the new figures.
    if (!r.hecho) {
        // Another till changed the debts meanwhile: show them as they are now.
        deudaBoleta_ = r.boleta;
        DeudaLibretaCalculada = r.libreta;
        ui->DeudaBoleta->setText(dos(r.boleta));
        ui->DeudaLibreta->setText(dos(r.libreta));
        EsperandoMonto = false;
        Dialogos::Mensaje(r.rechazo);
        ui->TotalPagar->selectAll();
        ui->TotalPagar->setFocus();
        return;
    }
    // After a successful payment the customer and amounts are cleared, and focus moves to
    // Terminar.
    Limpiar();
    ui->Terminar->setFocus();
}

void TCancelaCredCli::InformeClick() {
    // The report needs a loaded customer. It receives the passbook figure as the text shown on
    // screen.
    if (RutCliente.isEmpty())
        return;
    Informes::EjecutarInforme(QStringLiteral("DetLibre.rpt"),
                              {Informe::Valor::Texto(RutCliente),
                               Informe::Valor::Texto(ui->Nombre->text()),
                               Informe::Valor::Texto(ui->DeudaLibreta->text())});
}

void TCancelaCredCli::Limpiar() {
    DeudaLibretaCalculada = 0;
    deudaBoleta_ = 0;
    EsperandoMonto = false;
    clienteCargado_ = false;
    RutCliente.clear();
    for (QLineEdit *e : {ui->CodigoCliente, ui->Nombre, ui->TipoCredito, ui->EstadoCredito,
                         ui->DeudaBoleta, ui->DeudaLibreta, ui->TotalPagar, ui->SaldoDeuda})
        e->clear();
    ui->ComboDeuda->setCurrentIndex(-1);
}

bool TCancelaCredCli::FormCloseQuery() {
    // Closing only asks for confirmation while a customer is loaded. Declining keeps the screen
    // open with its data.
    if (clienteCargado_ &&
        !Dialogos::Pregunta(QStringLiteral("Desea terminar el pago de la deuda?")))
        return false;
    Limpiar();
    return true;
}

void TCancelaCredCli::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
}

bool TCancelaCredCli::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Keypad + in the customer field opens the customer search.
    if (o == ui->CodigoCliente && k->key() == Qt::Key_Plus &&
        (k->modifiers() & Qt::KeypadModifier)) {
        BuscarClick();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TPantalla::eventFilter(o, e);
    if (o == ui->CodigoCliente)
        CodigoClienteEnter();
    else if (o == ui->ComboDeuda)
        ComboDeudaEnter();
    else if (o == ui->TotalPagar)
        TotalPagarEnter();
    // Every Enter on a filtered widget is consumed, even when its handler returns early.
    return true;
}

void MostrarTCancelaCredCli(QDialog *llamador) {
    // Created on the first call and reused afterwards. Its fields start from whatever Limpiar or
    // the last use left.
    static TCancelaCredCli *pantalla = nullptr;
    if (!pantalla)
        pantalla = new TCancelaCredCli;
    Marco::MostrarOcultando(llamador, pantalla);
}
