/*
 * Runs the daily-use report menu. Each button handler first passes a privilege check, then either
 * asks the shared report dialog for a period and hands it to one of the report runners, or opens
 * another screen. The runners pass a report file name and its positional parameter values to
 * EjecutarInforme, with the output going to the shared Destino. The constructor wraps every button
 * handler in Protegido, so a database or other exception ends in a message instead of leaving the
 * event loop. Button enablement is recomputed from the shop settings whenever the window shows or
 * is activated, and one menu instance is made on first use and reused.
 */
#include "fiscal/MenuBoletas.h"

#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Pendientes.h"
#include "core/Sesion.h"
#include "fiscal/FiscalPrinter.h"
#include "fiscal/Form_InformeFiscal.h"
#include "fiscal/ImpresionFact.h"
#include "fiscal/Protegido.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"
#include "reports/MenuInformes.h"

#include "ui_TFormMenuBoletas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

using namespace Informes;

namespace MenuBoletas {

namespace {

using V = Informe::Valor;

} // namespace

// The report takes four positional values in this order: from, to, an empty text, then the
// register name.
bool InformeBoletas(const QDateTime &desde, const QDateTime &hasta, const QString &caja) {
    return EjecutarInforme(QStringLiteral("InfBoletas.rpt"),
                           {V::FechaHora(desde), V::FechaHora(hasta), V::Texto(QString()),
                            V::Texto(caja)},
                           {}, Destino);
}

// Three positional values: from, to and the register name.
bool InformeDetalleBoletas(const QDateTime &desde, const QDateTime &hasta, const QString &caja) {
    return EjecutarInforme(QStringLiteral("InfDetVta.rpt"),
                           {V::FechaHora(desde), V::FechaHora(hasta), V::Texto(caja)}, {},
                           Destino);
}

bool InformeDetalleVentas(const QDateTime &desde, const QDateTime &hasta) {
    return EjecutarInforme(QStringLiteral("DetalleVentas.rpt"),
                           {V::FechaHora(desde), V::FechaHora(hasta)}, {}, Destino);
}

bool InformeVentasFamiliaResumen(const QDateTime &desde, const QDateTime &hasta) {
    return EjecutarInforme(QStringLiteral("VtasFamiliaRes.rpt"),
                           {V::FechaHora(desde), V::FechaHora(hasta)}, {}, Destino);
}

// A user whom the level-1 check authorizes passes at once. Any other user whose current privilege
// is not 0 is refused without a prompt. A level-0 user must type a word that Claves::Verificar
// matches against the shop's stored PermisoDescuento.
bool Acceso() {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (autorizado)
        return true;
    if (Sesion::Actual().PrivilegioActual != 0)
        return false;
    const auto palabra = Dialogos::Entrada(QStringLiteral("ACCESO"),
                                           QStringLiteral("INGRESE CONTRASEÑA DE ACCESO "), {}, true);
    // The order of the tests matters. A cancelled entry, an empty entry or an empty stored value
    // is refused before Verificar is called, and each gets the same message as a wrong word.
    if (!palabra || palabra->isEmpty() || Ajustes::Actual().tienda.PermisoDescuento.isEmpty() ||
        !Claves::Verificar(*palabra, Ajustes::Actual().tienda.PermisoDescuento)) {
        Dialogos::Mensaje(QStringLiteral("Contraseña incorrecta"));
        return false;
    }
    return true;
}

} // namespace MenuBoletas

TFormMenuBoletas::TFormMenuBoletas(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFormMenuBoletas) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // Each button is paired with its handler through a member pointer, so one loop connects all
    // eight. Terminar is left out of the list and closes the dialog directly, outside Protegido.
    const std::pair<QPushButton *, void (TFormMenuBoletas::*)()> botones[] = {
        {ui->Ajustes, &TFormMenuBoletas::AjustesClick},
        {ui->DetBole, &TFormMenuBoletas::DetBoleClick},
        {ui->Detalle, &TFormMenuBoletas::DetalleClick},
        {ui->VtasFamilias, &TFormMenuBoletas::VtasFamiliasClick},
        {ui->MovCaja, &TFormMenuBoletas::MovCajaClick},
        {ui->Correlativo, &TFormMenuBoletas::CorrelativoClick},
        {ui->NotaVenta, &TFormMenuBoletas::NotaVentaClick},
        {ui->Fiscal, &TFormMenuBoletas::FiscalClick},
    };
    // The outer lambda captures the member pointer by value and calls it on this inside Protegido,
    // so an exception from any handler stops there.
    for (const auto &[b, h] : botones)
        connect(b, &QPushButton::clicked, this, [this, h] { Protegido([this, h] { (this->*h)(); }); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TFormMenuBoletas::~TFormMenuBoletas() {
    delete ui;
}

void TFormMenuBoletas::habilitar() {
    // All eight buttons are enabled first. Fiscal and NotaVenta are then narrowed to the shop's
    // ModoBoletaFiscal and ModoNotaVenta flags, which are read again on every call.
    for (QPushButton *b : {ui->Ajustes, ui->DetBole, ui->Detalle, ui->VtasFamilias, ui->MovCaja,
                           ui->Correlativo, ui->NotaVenta, ui->Fiscal})
        b->setEnabled(true);
    ui->Fiscal->setEnabled(Ajustes::Actual().tienda.ModoBoletaFiscal);
    ui->NotaVenta->setEnabled(Ajustes::Actual().tienda.ModoNotaVenta);
}

void TFormMenuBoletas::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    habilitar();
    ui->MovCaja->setFocus();
}

// WindowActivate also recomputes the buttons, so they follow the settings whenever the window is
// reactivated and not only when it is shown.
bool TFormMenuBoletas::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        habilitar();
    return TPantalla::event(e);
}

// Shift+Ctrl+F9: the layout of pre-printed documents, for level 1.
void TFormMenuBoletas::keyPressEvent(QKeyEvent *e) {
    // The mask keeps only Shift and Control and requires both of them. Another modifier held as
    // well, such as Alt, does not prevent the match.
    if (e->key() == Qt::Key_F9 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                                      (Qt::ShiftModifier | Qt::ControlModifier)) {
        bool autorizado = false;
        Sesion::Actual().Verifica_Privilegios(1, autorizado);
        if (autorizado) {
            // The adjustment screen lives on the stack for the length of the modal call.
            TImpresionFact ajuste(this);
            Pantallas::MostrarModal(&ajuste);
        }
        // The key is consumed even when the check fails, so the base class never sees
        // Shift+Ctrl+F9.
        return;
    }
    TPantalla::keyPressEvent(e);
}

// A false OpcionesInforme() also ends with no choice. Otherwise SinCaja, ConHora and the title of
// the shared DatosInforme are set on every call before Pedir.
std::optional<EleccionInforme> TFormMenuBoletas::opciones(int tipo, const QString &titulo,
                                                          bool conHora) {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (!autorizado || !OpcionesInforme())
        return std::nullopt;
    DatosInforme->SinCaja = true;
    DatosInforme->ConHora = conHora;
    DatosInforme->Titulo->setText(titulo);
    const EleccionInforme e = DatosInforme->Pedir(tipo);
    // On a cancel the message is shown and focus moves to Terminar. The empty result makes each
    // caller skip its report.
    if (!e.continua) {
        Dialogos::Mensaje(QStringLiteral("Emisión de Informe Anulada."));
        ui->Terminar->setFocus();
        return std::nullopt;
    }
    return e;
}

namespace {

// The dialog shows no hours for these: whole days.
QDateTime inicioDia(const QString &fecha) {
    // An unreadable date falls back to today, so a blank field gives the whole of today.
    return InicioDia(LeerFecha(fecha).value_or(Reloj::Hoy()));
}
QDateTime finDia(const QString &fecha) {
    return FinDia(LeerFecha(fecha).value_or(Reloj::Hoy()));
}
// A typed hour names its whole minute: "23:59" runs up to, not including, 00:00.
QDateTime desdeHora(const QString &fecha, const QString &hora) {
    // Seconds and milliseconds are dropped, so 10:15:42 starts at 10:15:00. A date-hour that is
    // not valid falls back to the start of the day of `fecha`.
    const QDateTime d = FechaHora(fecha, hora);
    return d.isValid() ? QDateTime(d.date(), QTime(d.time().hour(), d.time().minute()))
                       : inicioDia(fecha);
}
QDateTime hastaHora(const QString &fecha, const QString &hora) {
    const QDateTime d = FechaHora(fecha, hora);
    // The end moves one minute past the typed minute so that the excluded bound still covers it.
    // addSecs carries the date over, so 23:59 on the 5th becomes 00:00 on the 6th.
    return d.isValid() ? QDateTime(d.date(), QTime(d.time().hour(), d.time().minute())).addSecs(60)
                       : finDia(fecha);
}

} // namespace

void TFormMenuBoletas::AjustesClick() {
    // Whole days without hours (conHora false), for this machine's register NombreCaja.
    if (const auto e = opciones(51, ui->Ajustes->text(), false))
        MenuBoletas::InformeBoletas(inicioDia(e->fechaDesde), finDia(e->fechaHasta),
                                    Ajustes::Actual().caja.NombreCaja);
}

void TFormMenuBoletas::DetBoleClick() {
    if (const auto e = opciones(51, ui->DetBole->text(), false))
        MenuBoletas::InformeDetalleBoletas(inicioDia(e->fechaDesde), finDia(e->fechaHasta),
                                           Ajustes::Actual().caja.NombreCaja);
}

void TFormMenuBoletas::DetalleClick() {
    // The dialog asks for hours here, and the period is cut at the typed minutes.
    if (const auto e = opciones(51, ui->Detalle->text(), true))
        MenuBoletas::InformeDetalleVentas(desdeHora(e->fechaDesde, e->horaDesde),
                                          hastaHora(e->fechaHasta, e->horaHasta));
}

void TFormMenuBoletas::VtasFamiliasClick() {
    // The period goes through desdeHora and hastaHora. When the hour fields do not form a valid
    // date-hour, each bound falls back to the whole day.
    if (const auto e = opciones(101, ui->VtasFamilias->text(), false))
        MenuBoletas::InformeVentasFamiliaResumen(desdeHora(e->fechaDesde, e->horaDesde),
                                                 hastaHora(e->fechaHasta, e->horaHasta));
}

void TFormMenuBoletas::MovCajaClick() {
    // After Acceso, the cash movements run through the reports menu's CajaClick.
    if (MenuBoletas::Acceso())
        MenuInformes()->CajaClick();
}

void TFormMenuBoletas::CorrelativoClick() {
    bool autorizado = false;
    // This checks level 0, where the reports check level 1.
    Sesion::Actual().Verifica_Privilegios(0, autorizado);
    if (!autorizado)
        return;
    AbrirTFormCorre(this);
}

void TFormMenuBoletas::NotaVentaClick() {
    // No privilege check here. The button is enabled only when ModoNotaVenta is set.
    AbrirTMantGuias(this);
}

void TFormMenuBoletas::FiscalClick() {
    if (!MenuBoletas::Acceso())
        return;
    // Reset before the dialog, so a dialog closed without a choice leaves -1 for the run that
    // follows to read through *this.
    InformeElegido = -1;
    {
        // The inner block destroys the dialog before the fiscal report runs.
        TForm_InformeFiscal dialogo(*this, this);
        Pantallas::MostrarModal(&dialogo);
    }
    // The port is the shop's PuertoImpresora setting, turned into a fiscal port by PuertoFiscal.
    EjecutarInformeFiscal(*this,
                          FiscalPrinter::PuertoFiscal(Ajustes::Actual().tienda.PuertoImpresora));
}

void MostrarTFormMenuBoletas(QDialog *llamador) {
    // One menu for the whole process. It is created without a parent on the first call and kept
    // for later calls, so its state, InformeElegido included, lasts between visits.
    static TFormMenuBoletas *menu = nullptr;
    if (!menu)
        menu = new TFormMenuBoletas;
    Marco::MostrarOcultando(llamador, menu);
}
