/*
 * A dialog that records the loyalty points a sale of `venta_` earns for a customer found by RUT,
 * and any points redeemed as a discount. Enter moves focus through the fields in order. A RUT
 * lookup, or the customer picker opened by keypad plus, fills the customer fields and `rut_`, and
 * editing the RUT empties them again. OK checks the customer, the discount against the points and
 * the cashier's level. It then saves the change at once, or, when `diferido_` is set, keeps it in
 * `Pendiente` for a later save.
 */
#include "sale_room/Puntaje.h"

#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Rut.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/ValidadorNumero.h"

#include "ui_TForm_Puntaje.h"

#include <QKeyEvent>

namespace {
// Aqua marks Nombre as read-only (a registered customer, or none yet); white marks it as typed by
// the cashier for a new customer.
const QString Aqua = QStringLiteral("background: aqua;");
const QString Blanco = QStringLiteral("background: white;");
} // namespace

TForm_Puntaje::TForm_Puntaje(qint64 venta, bool diferido, QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_Puntaje), venta_(venta), diferido_(diferido) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Descuento}, ::Numero::Teclas::Cifras);
    prepararTeclado(ui->BtnOk);
    Marco::CambiaFont(this);
    ui->Venta->setText(QString::number(venta_));
    ui->Nombre->setStyleSheet(Aqua);
    ui->IngRutBox->installEventFilter(this);
    AlEnter(ui->IngRutBox, [this] { ConsultaCliente(); });
    AlEnter(ui->Nombre, [this] { ui->Venta->setFocus(); });
    AlEnter(ui->Venta, [this] { ui->Acumulado->setFocus(); });
    AlEnter(ui->Acumulado, [this] { ui->Nuevo->setFocus(); });
    AlEnter(ui->Nuevo, [this] { ui->Descuento->setFocus(); });
    AlEnter(ui->Descuento, [this] {
        if (DescuentoExit())
            ui->BtnOk->setFocus();
    });
    // A RUT edited after its lookup must be looked up again.
    connect(ui->IngRutBox, &QLineEdit::textEdited, this, [this] { olvidarCliente(); });
    connect(ui->BtnOk, &QPushButton::clicked, this, &TForm_Puntaje::BtnOkClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm_Puntaje::BitBtn1Click);
    ui->IngRutBox->setFocus();
}

TForm_Puntaje::~TForm_Puntaje() {
    delete ui;
}

// The optional returned is `Pendiente`, which is assigned only when OK is accepted in deferred
// mode; an immediate save has already written its change.
std::optional<Puntos::Cambio> TForm_Puntaje::Mostrar(qint64 venta, bool diferido, QWidget *parent) {
    TForm_Puntaje f(venta, diferido, parent);
    Pantallas::MostrarModal(&f);
    return f.Pendiente;
}

// Clearing `rut_` makes BtnOkClick refuse until another lookup succeeds.
void TForm_Puntaje::olvidarCliente() {
    rut_.clear();
    encontrado_ = false;
    ui->Nombre->clear();
    ui->Nombre->setReadOnly(true);
    ui->Nombre->setStyleSheet(Aqua);
    ui->Acumulado->clear();
    ui->Nuevo->clear();
}

void TForm_Puntaje::mostrarCliente(const Puntos::Cliente &c) {
    rut_ = c.rut;
    encontrado_ = true;
    ui->Nombre->setText(c.nombre);
    ui->Nombre->setReadOnly(true);
    ui->Nombre->setStyleSheet(Aqua);
    ui->Acumulado->setText(QString::number(c.acumulado));
    // New points are the customer's stored points plus the sale's: 2000 accumulated and a sale of
    // 1500 show 3500.
    ui->Nuevo->setText(QString::number(c.acumulado + venta_));
    ui->Nombre->setFocus();
}

// An empty or invalid RUT is refused before any database read. The lookup comes before the
// check-character test, so a registered customer is accepted even when that test would fail. An
// unregistered RUT with a wrong check character leaves `rut_` empty, so OK stays blocked.
void TForm_Puntaje::ConsultaCliente() {
    olvidarCliente();
    const Rut::EntradaRut r = Rut::LeerRut(ui->IngRutBox->text());
    if (r.resultado == Rut::EntradaRut::Vacio) {
        Dialogos::Mensaje(Rut::MensajeRut(r.resultado));
        ui->IngRutBox->setFocus();
        return;
    }
    if (r.resultado == Rut::EntradaRut::NoValido) {
        Dialogos::Mensaje(Rut::MensajeRut(r.resultado));
        ui->IngRutBox->selectAll();
        return;
    }
    std::optional<Puntos::Cliente> c;
    try {
        c = MainDataModule->Guardar([&](bd::Transaccion &t) { return Puntos::Buscar(t, r.rut); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (c) {
        mostrarCliente(*c); // a registered customer's check character is not tested
        return;
    }
    ui->Acumulado->setText(QStringLiteral("0"));
    ui->Nuevo->setText(QString::number(venta_));
    if (r.resultado == Rut::EntradaRut::Incorrecto) {
        Dialogos::Mensaje(Rut::MensajeRut(r.resultado));
        ui->IngRutBox->selectAll();
        return;
    }
    // An unregistered RUT that passes: the cashier types the name, with 0 accumulated and the
    // sale's points as Nuevo.
    rut_ = r.rut;
    ui->Nombre->setReadOnly(false);
    ui->Nombre->setStyleSheet(Blanco);
    ui->Nombre->setFocus();
}

// Only a customer the picker returns and the database still holds is shown; either failure leaves
// the previous customer forgotten only in the second case.
void TForm_Puntaje::BuscarCliente() {
    const auto elegido =
        ElegirCliente(QString::fromUtf8("Puntaje - Búsqueda Cliente"), nullptr, this);
    const bool BusquedaSinElegir = !elegido;
    if (BusquedaSinElegir) {
        Dialogos::Mensaje(QString::fromUtf8("Ningún Cliente Elegido."));
        return;
    }
    olvidarCliente();
    std::optional<Puntos::Cliente> c;
    try {
        c = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return Puntos::Buscar(t, *elegido); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!c) {
        Dialogos::Mensaje(QString::fromUtf8("Ningún Cliente Elegido."));
        return;
    }
    // The dash before the check character keeps a short body in its places.
    ui->IngRutBox->setText(c->rut.chopped(1) + u'-' + c->rut.right(1));
    mostrarCliente(*c);
}

bool TForm_Puntaje::DescuentoExit() {
    // Redeeming nothing needs no authority.
    const QString texto = ui->Descuento->text();
    // `descuentoAutorizado_` holds the text already authorized, so leaving the field again with
    // the same figure asks nothing. Any other non-zero figure asks again.
    if (Numero::LeerOCero(texto, Numero::Clase::Pesos).value_or(0) == 0 ||
        texto == descuentoAutorizado_)
        return true;
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (!autorizado) {
        Dialogos::Mensaje(QStringLiteral("No tiene privilegios para realizar descuento"));
        ui->Descuento->setFocus();
        ui->Descuento->selectAll();
        return false;
    }
    descuentoAutorizado_ = texto;
    return true;
}

void TForm_Puntaje::BtnOkClick() {
    if (ui->Nombre->text().trimmed().isEmpty() || rut_.isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe consultar al cliente"));
        ui->IngRutBox->setFocus();
        return;
    }
    if (ui->Descuento->text().isEmpty())
        ui->Descuento->setText(QStringLiteral("0"));
    // The redemption may not exceed the new total: Nuevo 3500 with a discount of 4000 gives −500
    // and is refused.
    const qint64 descuento =
        qint64(Numero::Leer(ui->Descuento->text(), Numero::Clase::Pesos).value_or(0));
    const qint64 nuevo = ui->Nuevo->text().toLongLong();
    if (nuevo - descuento < 0) {
        Dialogos::Mensaje(QStringLiteral("El descuento no puede superar el Puntaje Acumulado"));
        ui->Descuento->setFocus();
        return;
    }
    // OK can be reached without leaving Descuento by Enter: the level check still applies.
    if (!DescuentoExit())
        return;
    // The last field tells the save whether the customer must be created, as no registered record
    // was found.
    Puntos::Cambio c{rut_, ui->Nombre->text().trimmed(), venta_, descuento, !encontrado_};
    // Immediate mode writes in its own transaction and stays open on a database error. Deferred
    // mode hands the change to the caller's save.
    if (!diferido_) {
        try {
            MainDataModule->Guardar([&](bd::Transaccion &t) { Puntos::Aplicar(t, c); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
            return;
        }
    } else {
        Pendiente = c;
    }
    accept();
}

void TForm_Puntaje::BitBtn1Click() {
    reject();
}

bool TForm_Puntaje::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->IngRutBox && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Keypad plus opens the customer search instead of typing "+" into the RUT.
        if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            BuscarCliente();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}
