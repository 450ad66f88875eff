/*
 * Edits the VARIOS settings rows in one of two modes chosen by CargaCombo: mode 2 covers the tax
 * rates, the minimum receipt amount and the shop's name and address, and mode 1 covers the product
 * families. CargaCombo must run before the screen is shown; it fills the fields and keeps the
 * rates in tasas_, while typing and the Enter handlers set the change flags. GuardaModificaciones
 * gathers only the flagged values, checks them all, writes them in one transaction and then
 * reloads the shared settings. Family actions run through accion_, which the Nueva, Modificar and
 * Eliminar buttons set and closeEvent clears, and each successful family write closes the screen
 * without asking.
 */
#include "back_office/MantImpuestos.h"

#include "back_office/DatosVarios.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/Iniciolb.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TMantImpuestos.h"

#include <QCloseEvent>

namespace {
const char *const MinimoInvalido = "Debe ingresar un mínimo de boleta mayor o igual a 0.";
const char *const NombreLargo =
    "El Nombre del Negocio puede ser máximo 25 caracteres. Favor acortar el Nombre.";
const char *const DireccionLarga =
    "La Dirección del Negocio puede ser máximo 25 caracteres. Favor acortar la Dirección.";
const char *const IngreseFamilia = "Ingrese Nombre Familia.";

void error(const char *texto) { Dialogos::Error(QString::fromUtf8(texto)); }
void mensaje(const char *texto) { Dialogos::Mensaje(QString::fromUtf8(texto)); }
} // namespace

namespace MantImpuestos {

// The text is parsed as a decimal, and any item other than "Puntos" must come out below 1. So
// "0.19" passes, while "1" or "19" is refused. For "Puntos" no upper bound is checked, so a value
// such as 12 is accepted.
std::optional<double> TasaValida(const QString &item, const QString &texto) {
    auto v = Numero::Leer(texto, Numero::Clase::Decimal);
    if (!v)
        return std::nullopt;
    if (item != QLatin1String("Puntos") && *v >= 1)
        return std::nullopt;
    return v;
}

std::optional<QString> NombreFamiliaInvalido(const QString &nombre,
                                             const QStringList &existentes) {
    // The blank check trims the name, but the length check counts the untrimmed text, so 24
    // letters plus two trailing spaces (26 characters) are refused.
    if (nombre.trimmed().isEmpty() || nombre.size() > LargoFamilia)
        return QStringLiteral("La nueva familia no puede ser blanco ni puede ser mayor de 25 "
                              "caracteres. Favor ingrese nuevamente.");
    // The comparison ignores case, so "Lacteos" matches an existing "LACTEOS". Because the list
    // holds every family, including the one being renamed, renaming a family to a different casing
    // of its own name is refused.
    for (const QString &f : existentes)
        if (f.toUpper() == nombre.toUpper())
            return QStringLiteral("Familia ya ingresada, favor ingrese otra familia.");
    return std::nullopt;
}

} // namespace MantImpuestos

TMantImpuestos::TMantImpuestos(QWidget *parent) : TPantalla(parent), ui(new Ui::TMantImpuestos) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Valor, ui->MinBoleta});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    connect(ui->Impuestos, &QComboBox::currentIndexChanged, this,
            &TMantImpuestos::ImpuestosChange);
    // Enter on each field runs the handler that checks it and moves focus on. The keyboard path
    // runs Impuestos, Valor, Grabar in one direction and MinBoleta, Nombre, Direccion, Grabar in
    // the other.
    AlEnter(ui->Impuestos, [this] { ui->Valor->setFocus(); });
    AlEnter(ui->Valor, [this] { ValorReturn(); });
    AlEnter(ui->MinBoleta, [this] { MinBoletaReturn(); });
    AlEnter(ui->Nombre, [this] { NombreReturn(); });
    AlEnter(ui->Direccion, [this] { DireccionReturn(); });
    AlEnter(ui->Familias, [this] { FamiliasReturn(); });
    AlEnter(ui->VariosFam, [this] { VariosFamReturn(); });
    // Only textEdited, which fires on user typing, sets these flags. The setText calls in
    // CargaCombo do not emit textEdited, so loading never marks a field as changed.
    connect(ui->MinBoleta, &QLineEdit::textEdited, this, [this] { cambioMinimo_ = true; });
    connect(ui->Nombre, &QLineEdit::textEdited, this, [this] { cambioNombre_ = true; });
    connect(ui->Direccion, &QLineEdit::textEdited, this, [this] { cambioDireccion_ = true; });
    connect(ui->Nueva, &QPushButton::clicked, this, &TMantImpuestos::NuevaClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantImpuestos::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantImpuestos::EliminarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantImpuestos::GrabarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantImpuestos::CancelarClick);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    // The help topic depends on modo_ as set by the last CargaCombo.
    connect(ui->Ayuda, &QPushButton::clicked, this,
            [this] { Marco::AyudaClick(this, modo_ == 2 ? 46 : 49); });
}

TMantImpuestos::~TMantImpuestos() {
    delete ui;
}

void TMantImpuestos::CargaCombo(int modo) {
    modo_ = modo;
    // All three group boxes are enabled again first, so the disabling done for an earlier mode
    // does not stick.
    for (QGroupBox *g : {ui->MantImp, ui->MantBol, ui->MantFam})
        g->setEnabled(true);
    // Signals stay blocked while the combo is cleared and refilled, so ImpuestosChange never runs
    // against a half-built tasas_. It is called once explicitly after the unblock.
    ui->Impuestos->blockSignals(true);
    ui->Impuestos->clear();
    ui->Familias->clear();
    ui->VariosFam->clear();
    ui->Valor->clear();
    ui->MinBoleta->clear();
    ui->Nombre->clear();
    ui->Direccion->clear();
    minimoConfirmado_.reset();
    cambioMinimo_ = cambioNombre_ = cambioDireccion_ = impuestosCambiados_ = false;
    tasas_.clear();
    try {
        // If the read throws, filas is never filled, so every field stays empty after the error
        // message.
        const QVector<FilaVarios> filas = MainDataModule->Leer(Varios::Filas);
        for (const FilaVarios &f : filas) {
            const QString &item = f.item;
            switch (static_cast<TipoVarios>(f.tipo)) {
            case TipoVarios::Tasa:
                // The points factor stays out of sight (and unchanged) while points are off.
                if (item == QLatin1String("Puntos") && !Ajustes::Actual().tienda.PuntosActivos)
                    break;
                // tasas_ and the combo are filled in step, so combo index i always names
                // tasas_[i]. A null value loads as 0.
                tasas_.push_back({item, f.valor.isNull() ? 0 : f.valor.toDouble(), false});
                ui->Impuestos->addItem(item);
                break;
            case TipoVarios::MinimoBoleta:
                ui->MinBoleta->setText(
                    f.valor.isNull() ? QString() : QString::number(f.valor.toDouble(), 'g', 15));
                break;
            case TipoVarios::Familia: ui->Familias->addItem(item); break;
            case TipoVarios::NombreNegocio: ui->Nombre->setText(item); break;
            case TipoVarios::DireccionNegocio: ui->Direccion->setText(item); break;
            default: break;
            }
        }
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    ui->Impuestos->blockSignals(false);
    // Index -1 when no rate was loaded makes ImpuestosChange clear Valor.
    ui->Impuestos->setCurrentIndex(tasas_.isEmpty() ? -1 : 0);
    ImpuestosChange();
    if (ui->Familias->count() > 0)
        ui->Familias->setCurrentIndex(0);
    // Mode 1 locks the rate and receipt boxes; any other mode locks the family box.
    if (modo_ == 1) {
        ui->MantImp->setEnabled(false);
        ui->MantBol->setEnabled(false);
    } else {
        ui->MantFam->setEnabled(false);
    }
}

void TMantImpuestos::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // The flag is reset on each show, so a silent close from an earlier session cannot skip the
    // save question.
    cierreSilencioso_ = false;
    bool edita = Ajustes::Actual().tienda.EditaFamilias;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->VariosFam, ui->LabelVariosFam, ui->Nueva,
                                                       ui->Modificar, ui->Eliminar})
        w->setVisible(edita);
    // The family controls are shown only when EditaFamilias allows it. VariosFam starts disabled
    // and is enabled only by Nueva or Modificar.
    ui->VariosFam->setEnabled(false);
    if (modo_ == 1) {
        if (edita)
            ui->Nueva->setFocus();
        else
            ui->Familias->setFocus();
    } else {
        ui->Impuestos->setFocus();
    }
}

// Rates

void TMantImpuestos::ImpuestosChange() {
    int i = ui->Impuestos->currentIndex();
    if (i < 0 || i >= tasas_.size()) {
        ui->Valor->clear();
        return;
    }
    // The stored rate of the selected item is shown with the "0.000" mask.
    ui->Valor->setText(Redondeo::Mascara(tasas_[i].valor, u"0.000"));
}

void TMantImpuestos::ValorReturn() {
    int i = ui->Impuestos->currentIndex();
    // Valor has no textEdited hook, so a rate counts as changed only when Enter reaches the code
    // below.
    if (i < 0 || i >= tasas_.size())
        return; // no rate rows: nothing to change
    auto v = MantImpuestos::TasaValida(tasas_[i].item, ui->Valor->text());
    if (!v) {
        Dialogos::Error(QStringLiteral("Debe ingresar un valor válido."));
        ui->Valor->setFocus();
        ui->Valor->selectAll();
        return;
    }
    // The value is kept only in tasas_ and flagged; nothing is written until GuardaModificaciones.
    tasas_[i].valor = *v;
    tasas_[i].cambiada = true;
    impuestosCambiados_ = true;
    ui->Grabar->setFocus();
}

// Minimum receipt and shop data

void TMantImpuestos::MinBoletaReturn() {
    auto v = Numero::Leer(ui->MinBoleta->text(), Numero::Clase::Pesos);
    if (!v) {
        error(MinimoInvalido);
        ui->MinBoleta->setFocus();
        return;
    }
    // The parsed amount is cached, and GuardaModificaciones uses it in preference to parsing the
    // field again.
    minimoConfirmado_ = *v;
    ui->Nombre->setFocus();
}

// The Enter handlers and the save share this check. Text of at most LargoNegocio (25) characters
// passes. Longer text shows the given message, refocuses the field and selects its text when the
// field is a QLineEdit.
bool TMantImpuestos::largoValido(const QString &texto, const char *mensaje, QWidget *campo) {
    if (texto.size() <= MantImpuestos::LargoNegocio)
        return true;
    error(mensaje);
    campo->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(campo))
        e->selectAll();
    return false;
}

void TMantImpuestos::NombreReturn() {
    if (largoValido(ui->Nombre->text(), NombreLargo, ui->Nombre))
        ui->Direccion->setFocus();
}

void TMantImpuestos::DireccionReturn() {
    if (largoValido(ui->Direccion->text(), DireccionLarga, ui->Direccion))
        ui->Grabar->setFocus();
}

bool TMantImpuestos::hayCambios() const {
    return cambioMinimo_ || cambioNombre_ || cambioDireccion_ || impuestosCambiados_;
}

bool TMantImpuestos::GuardaModificaciones() {
    // Everything is checked before anything is written: a refused value stops the whole save.
    DatosVarios::Cambios cambios;
    // Only flagged values, and only rates marked cambiada, go into cambios, so unchanged rows are
    // not rewritten.
    if (cambioMinimo_) {
        auto v = minimoConfirmado_ ? minimoConfirmado_
                                   : Numero::Leer(ui->MinBoleta->text(), Numero::Clase::Pesos);
        if (!v) {
            error(MinimoInvalido);
            ui->MinBoleta->setFocus();
            return false;
        }
        cambios.minimo = *v;
    }
    if (cambioNombre_ && !largoValido(ui->Nombre->text(), NombreLargo, ui->Nombre))
        return false;
    if (cambioDireccion_ && !largoValido(ui->Direccion->text(), DireccionLarga, ui->Direccion))
        return false;
    if (cambioNombre_)
        cambios.nombre = ui->Nombre->text();
    if (cambioDireccion_)
        cambios.direccion = ui->Direccion->text();
    for (const Tasa &r : tasas_)
        if (r.cambiada)
            cambios.tasas.push_back({r.item, r.valor});
    try {
        // The transaction commits all of cambios or, on a database error, nothing. In the error
        // case the flags stay set, so the same changes can be saved again.
        MainDataModule->Guardar([&](bd::Transaccion &t) { DatosVarios::Grabar(t, cambios); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    // The shared settings follow only what was committed.
    cambioMinimo_ = cambioNombre_ = cambioDireccion_ = impuestosCambiados_ = false;
    for (Tasa &r : tasas_)
        r.cambiada = false;
    // A failure while reloading the shared settings is reported but does not undo the commit, so
    // the method still returns true.
    try {
        if (Inicio)
            Inicio->ActualizaVarios();
    } catch (const ErrorConversion &e) {
        Dialogos::Error(e.mensaje());
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    mensaje("Actualización de Impuestos y Mínimo de Boletas Exitosa.");
    return true;
}

// Families

QStringList TMantImpuestos::familias() const {
    // These names are the duplicate list used to check a new family name.
    QStringList r;
    for (int i = 0; i < ui->Familias->count(); ++i)
        r << ui->Familias->itemText(i);
    return r;
}

void TMantImpuestos::NuevaClick() {
    // The click is ignored while any family action is in progress, including an earlier Nueva.
    if (accion_ != Ninguna)
        return;
    ui->Familias->setEnabled(true);
    ui->VariosFam->setEnabled(true);
    accion_ = NuevaFamilia;
    ui->Familias->setFocus();
}

void TMantImpuestos::ModificarClick() {
    // The click may be repeated while renaming, but it is ignored while adding or deleting.
    if (accion_ != Ninguna && accion_ != Renombrar)
        return;
    ui->Familias->setEnabled(true);
    ui->VariosFam->setEnabled(true);
    accion_ = Renombrar;
    ui->Familias->setFocus();
}

void TMantImpuestos::EliminarClick() {
    if (accion_ != Ninguna && accion_ != Borrar)
        return;
    // Deleting works only through the Familias combo, so VariosFam stays disabled.
    ui->Familias->setEnabled(true);
    accion_ = Borrar;
    ui->Familias->setFocus();
}

void TMantImpuestos::FamiliasReturn() {
    // When deleting, borrarFamilia runs only if a family is selected and the user answers yes.
    if (accion_ == NuevaFamilia || accion_ == Renombrar)
        ui->VariosFam->setFocus();
    else if (accion_ == Borrar && ui->Familias->currentIndex() >= 0 &&
             Dialogos::Pregunta(QStringLiteral("¿Está seguro que desea eliminar esta familia?")))
        borrarFamilia();
}

void TMantImpuestos::borrarFamilia() {
    const QString nombre = ui->Familias->currentText();
    using DatosVarios::ResultadoBorrar;
    ResultadoBorrar r = ResultadoBorrar::SinFila;
    try {
        r = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosVarios::BorrarFamilia(t, nombre); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // A family still used by products is refused, and so is a missing row. Any other result closes
    // the screen without the save question.
    if (r == ResultadoBorrar::ConProductos) {
        error("Imposible Eliminar, existen Productos con esta Familia");
    } else if (r == ResultadoBorrar::SinFila) {
        error("Imposible Eliminar Familia del Programa. Contacte a su distribuidor.");
    } else {
        mensaje("Familia Eliminada del Programa");
        cerrarSinPreguntar();
    }
}

bool TMantImpuestos::nombreFamiliaValido() {
    auto m = MantImpuestos::NombreFamiliaInvalido(ui->VariosFam->text(), familias());
    if (!m)
        return true;
    Dialogos::Error(*m);
    ui->VariosFam->setFocus();
    ui->VariosFam->selectAll();
    return false;
}

void TMantImpuestos::VariosFamReturn() {
    if ((accion_ == NuevaFamilia || accion_ == Renombrar) && nombreFamiliaValido())
        ui->Grabar->setFocus();
}

bool TMantImpuestos::ProductosDeFamilia(const QString &nombre) {
    return MainDataModule->Leer(
        [&](bd::Transaccion &t) { return DatosVarios::FamiliaConProductos(t, nombre); });
}

// Database errors propagate from here and from agregarFamilia; GrabarClick catches them.
void TMantImpuestos::RenombraFamilia(const QString &anterior, const QString &nuevo) {
    MainDataModule->Guardar(
        [&](bd::Transaccion &t) { DatosVarios::RenombrarFamilia(t, anterior, nuevo); });
}

void TMantImpuestos::agregarFamilia(const QString &nombre) {
    MainDataModule->Guardar([&](bd::Transaccion &t) { Varios::AgregarFamilia(t, nombre); });
}

// Buttons

void TMantImpuestos::GrabarClick() {
    // In mode 2 the screen closes only when the save succeeds. With no flagged change, the user is
    // only told so.
    if (modo_ == 2) {
        if (!hayCambios()) {
            mensaje("No se han realizado Modificaciones.");
            return;
        }
        if (GuardaModificaciones())
            cerrarSinPreguntar();
        return;
    }
    // Outside mode 2, Grabar acts only during Nueva or Modificar; otherwise it just moves focus to
    // Salir.
    if (accion_ != NuevaFamilia && accion_ != Renombrar) {
        ui->Salir->setFocus();
        return;
    }
    if (ui->VariosFam->text().isEmpty()) {
        error(IngreseFamilia);
        ui->VariosFam->setFocus();
        return;
    }
    // Besides the empty check above, nombreFamiliaValido refuses blank names, names over 25
    // characters and duplicates.
    if (!nombreFamiliaValido())
        return;
    const QString nombre = ui->VariosFam->text();
    try {
        if (accion_ == NuevaFamilia)
            agregarFamilia(nombre);
        else
            RenombraFamilia(ui->Familias->currentText(), nombre);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // accion_ is still set here, so the message matches the action just done. closeEvent then
    // resets accion_ to Ninguna.
    mensaje(accion_ == NuevaFamilia ? "Familia Agregada al Programa."
                                    : "Familia Modificada al Programa.");
    ui->VariosFam->clear();
    cerrarSinPreguntar();
}

void TMantImpuestos::CancelarClick() {
    // Only an add in progress is cancelled, by closing without the save question. Cancelar is
    // ignored while renaming or deleting in mode 1.
    if (modo_ == 1 && accion_ == NuevaFamilia) {
        if (Dialogos::Pregunta(QStringLiteral("Desea terminar el ingreso de la Nueva familia?")))
            cerrarSinPreguntar();
        else
            ui->VariosFam->setFocus();
        return;
    }
    if (modo_ == 1 && (accion_ == Renombrar || accion_ == Borrar))
        return;
    mensaje("Reservado para uso futuro.");
}

void TMantImpuestos::cerrarSinPreguntar() {
    // This flag makes closeEvent skip the save question.
    cierreSilencioso_ = true;
    close();
}

void TMantImpuestos::closeEvent(QCloseEvent *e) {
    // The question appears only for a close the user started while changes are pending. Answering
    // no, or saving successfully, lets the close go on; a failed save keeps the screen open.
    if (!cierreSilencioso_ && hayCambios() &&
        Dialogos::Pregunta(QStringLiteral("Desea guardar antes de Salir?")) &&
        !GuardaModificaciones()) {
        // What was typed stays on the screen.
        e->ignore();
        return;
    }
    cierreSilencioso_ = false;
    // Every accepted close ends the family action and disables VariosFam, so the next show starts
    // with no action.
    accion_ = Ninguna;
    ui->VariosFam->setEnabled(false);
    TPantalla::closeEvent(e);
}
