/*
 * Records a money adjustment on a chosen cash box: money in or out, a cause, a responsible name
 * and the logged user. Enter keys caught by the event filter move the user through box, amount,
 * direction, responsible and cause to OK, and the box and amount steps also check and show their
 * values. An amount counts only once Enter has confirmed it, and OKClick refuses to write until
 * then. On every opening FormActivate reloads the boxes if needed and resets the direction;
 * whenever the screen closes, done clears the fields and the session's authorisation. One screen
 * instance is kept and reused.
 */
#include "sale_room/AjusteCaja.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"
#include "sale_room/Opventa.h"
#include "sale_room/ReglasCredito.h"

#include "ui_TAjusteCaja.h"

#include <QKeyEvent>
#include <QTimer>

namespace AjusteCaja {

QStringList Causas(int direccion) {
    // Any direction other than 1, including no selection at -1, gets the money-in causes.
    if (direccion == 1)
        return {QStringLiteral("Retiro"),       QStringLiteral("Custodia"),
                QString::fromUtf8("Extravío "), QStringLiteral("Hurto"),
                QStringLiteral("P. Factura"),   QStringLiteral("Otras")};
    return {QStringLiteral("Sencillo"), QStringLiteral("Custodia"),
            QString::fromUtf8("Reposición")};
}

// A typed amount with decimals (12.5 or 12,5) is taken, as the screen promises; the cash
// journal holds whole pesos, so it is recorded rounded to the peso.
std::optional<double> LeerMonto(const QString &texto) {
    const auto v = Numero::Leer(texto, Numero::Clase::Decimal);
    if (!v)
        return std::nullopt;
    // A negative amount, or one that rounds to zero, is refused below.
    const double pesos = Redondeo::Pesos(*v);
    if (pesos <= 0)
        return std::nullopt;
    return pesos;
}

} // namespace AjusteCaja

TAjusteCaja::TAjusteCaja(QWidget *parent) : TPantalla(parent), ui(new Ui::TAjusteCaja) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Monto});
    prepararTeclado(ui->Cancelar);
    Marco::Vestir(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    connect(ui->ComboCaja, &QComboBox::currentIndexChanged, this, [this] { mostrarSaldo(); });
    // Any change of direction, by mouse or by keys, brings that direction's causes, so the
    // cause recorded always belongs to the direction recorded.
    connect(ui->ComboTipo, &QComboBox::currentIndexChanged, this, [this] { llenarCausas(); });
    connect(ui->OK, &QPushButton::clicked, this, &TAjusteCaja::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 24); });
    cargarCajas();
}

TAjusteCaja::~TAjusteCaja() {
    delete ui;
}

void TAjusteCaja::cargarCajas() {
    cajas_ = APICaja::ObtenerListaCajas();
    // Blocks currentIndexChanged while filling, so no balance is read for half-built lists.
    const QSignalBlocker sin(ui->ComboCaja);
    ui->ComboCaja->clear();
    for (const auto &c : cajas_)
        ui->ComboCaja->addItem(c->Nombre);
    // No box is selected until FormActivate picks one on the first showing.
    ui->ComboCaja->setCurrentIndex(-1);
}

void TAjusteCaja::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

void TAjusteCaja::FormActivate() {
    // The list stays empty after a database error: try again on the next opening.
    if (cajas_.empty())
        cargarCajas();
    if (primeraVez_ && !cajas_.empty()) {
        // This computer's box, or the first one; afterwards the last choice stays.
        int indice = 0;
        // The last box matching this computer's number wins; with no match the first box is used.
        for (size_t i = 0; i < cajas_.size(); ++i)
            if (cajas_[i]->IdCaja == Ajustes::Actual().caja.NumeroCaja)
                indice = static_cast<int>(i);
        primeraVez_ = false;
        // Setting the index it already has emits no change signal, so the balance is shown
        // directly.
        if (ui->ComboCaja->currentIndex() == indice)
            mostrarSaldo();
        else
            ui->ComboCaja->setCurrentIndex(indice);
    }
    // Going back to money in may not change the index, so the causes are refilled explicitly as
    // well.
    ui->ComboTipo->setCurrentIndex(0);
    llenarCausas();
    ui->ComboCaja->setFocus();
}

int TAjusteCaja::cajaElegida() const {
    const QString nombre = ui->ComboCaja->currentText();
    // 0 means no box; with repeated names the first one in the list is used.
    if (nombre.isEmpty())
        return 0;
    for (const auto &c : cajas_)
        if (c->Nombre == nombre)
            return c->IdCaja;
    return 0;
}

void TAjusteCaja::mostrarSaldo() {
    const int caja = cajaElegida();
    if (caja == 0)
        return;
    try {
        saldo_ = APICaja::ObtenerSaldoCaja(caja);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e, QString::fromUtf8(Dialogos::ProblemasBase)));
        // A failed read clears the shown figure rather than leave another box's balance on screen.
        ui->CajaActual->clear();
        return;
    }
    ui->CajaActual->setText(ReglasCredito::General(saldo_));
}

void TAjusteCaja::ComboCajaEnter() {
    mostrarSaldo();
    ui->Monto->setFocus();
}

void TAjusteCaja::MontoEnter() {
    const auto m = AjusteCaja::LeerMonto(ui->Monto->text());
    if (!m) {
        // What the field shows no longer matches a confirmed amount.
        montoConfirmado_ = false;
        Dialogos::Mensaje(QStringLiteral("Debe ingresar valores mayores que cero, y luego "
                                         "confirmar presionando la tecla ENTER."));
        ui->Monto->selectAll();
        ui->Monto->setFocus();
        return;
    }
    monto_ = *m;
    montoConfirmado_ = true;
    // Showing the rounded figure lets the user see the exact whole pesos OKClick will record.
    ui->Monto->setText(Redondeo::Formato(monto_, 0)); // the whole pesos to be recorded
    ui->ComboTipo->setFocus();
}

void TAjusteCaja::llenarCausas() {
    ui->ComboCausaPos->clear();
    ui->ComboCausaPos->addItems(AjusteCaja::Causas(ui->ComboTipo->currentIndex()));
    ui->ComboCausaPos->setCurrentIndex(0);
}

void TAjusteCaja::ComboTipoEnter() {
    llenarCausas();
    ui->Responsable->setFocus();
}

void TAjusteCaja::OKClick() {
    if (!montoConfirmado_) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar valores enteros en Monto, sin puntos ni "
                                         "comas, y luego confirmar presionando la tecla ENTER."));
        ui->Monto->selectAll();
        ui->Monto->setFocus();
        return;
    }
    const int caja = cajaElegida();
    const int codigo =
        ui->ComboTipo->currentIndex() == 1 ? AjusteCaja::CodigoSalida : AjusteCaja::CodigoEntrada;
    // No box (the list failed to load) is never written as box 0. The balances come from the
    // database when the row is written, not from the figure shown.
    QString falla = QString::fromUtf8(Dialogos::ProblemasBase);
    if (caja == 0 || !APICaja::RegistraAjusteCajaAhora(
                         codigo, monto_, ui->Responsable->text(), ui->ComboCausaPos->currentText(),
                         Sesion::Actual().UsuarioResponsable, caja, &falla)) {
        Dialogos::Error(falla);
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Ajuste Registrado en el Sistema."));
    accept();
}

void TAjusteCaja::Limpia_UserPer() {
    ui->Responsable->clear();
    ui->Monto->clear();
    ui->CajaActual->clear();
    montoConfirmado_ = false;
    monto_ = 0;
    ui->ComboCaja->setFocus();
    // The authorisation from another user is forgotten, so it never carries over to the next
    // adjustment.
    Sesion::Actual().UsuarioAutoriza.clear();
    Sesion::Actual().PrivilegioAutoriza = Sesion::SinNivel;
    Sesion::Actual().OtroUsuarioValidado = false;
}

void TAjusteCaja::done(int r) {
    // Runs on accept and on reject alike, so every closing empties the screen.
    Limpia_UserPer();
    TPantalla::done(r);
}

void TAjusteCaja::AbrirGaveta() {
    // Only when the operation screen exists and a drawer port is configured.
    if (OprVenta && !Ajustes::Actual().tienda.PuertoGaveta.isEmpty())
        OprVenta->Timer3->start();
}

bool TAjusteCaja::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // F10 in any field opens the drawer and the key goes no further.
    if (k->key() == Qt::Key_F10) {
        AbrirGaveta();
        return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return TPantalla::eventFilter(o, e);
    // Enter moves to the next field; the box and amount steps also show the balance or check the
    // amount first.
    if (o == ui->ComboCaja)
        ComboCajaEnter();
    else if (o == ui->Monto)
        MontoEnter();
    else if (o == ui->ComboTipo)
        ComboTipoEnter();
    else if (o == ui->Responsable)
        ui->ComboCausaPos->setFocus();
    else if (o == ui->ComboCausaPos)
        ui->OK->setFocus();
    else
        return TPantalla::eventFilter(o, e);
    return true;
}

void MostrarTAjusteCaja(QDialog *llamador) {
    // The single instance keeps the last box chosen between openings, since primeraVez_ is set
    // only once.
    static TAjusteCaja *pantalla = nullptr;
    if (!pantalla)
        pantalla = new TAjusteCaja;
    Marco::MostrarOcultando(llamador, pantalla);
}
