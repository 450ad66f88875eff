/*
 * Runs the customer maintenance screen as a small state machine held in estado_. Consulta shows
 * only the buttons. Nuevo moves to RutPendiente, where only the RUT box shows, and a RUT accepted
 * by IngresoRut moves to Agregando; Modificar loads a chosen customer into Modificando. Enter in
 * each field validates it and moves focus along a fixed chain that ends at Grabar. GrabarClick
 * checks every field again through Revisar, builds a DatosClientes::Cliente and writes it in one
 * transaction. A successful save, a confirmed cancel or a close all return through
 * volverAConsulta; NuevoPendiente blocks the other actions while a RUT is awaited.
 */
#include "back_office/MantClientes.h"

#include "back_office/DatosClientes.h"
#include "back_office/ReglasClientes.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Rut.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Numero.h"
#include "platform/ValidadorNumero.h"

#include "ui_TMantClientes.h"

#include <QCloseEvent>
#include <QKeyEvent>

using namespace ReglasClientes;

namespace {
// Shown when the search yields no customer or a chosen RUT no longer loads.
const char *const NingunCliente = "Ningún Cliente Elegido.";
const char *const ErrorGrabacion =
    "ERROR: Imposible realizar la Grabación. Contacte su distribuidor.";

// Reads a box as a Pesos-class number; the result is empty when Numero::Leer cannot read the text.
std::optional<double> entero(const QLineEdit *e) {
    return Numero::Leer(e->text(), Numero::Clase::Pesos);
}
} // namespace

namespace MantClientes {

// Database errors reach the caller; ValidaCodigo turns them into a message and a false.
bool CodigoLibre(const QString &codigo, const QString &rut) {
    return MainDataModule->Leer(
        [&](bd::Transaccion &t) { return DatosClientes::CodigoLibre(t, codigo, rut); });
}

// Read from the Instalacion section on every call, so a changed config file applies to the next
// deletion.
QString ClaveEspejo() {
    return ArchivoIni(Rutas::ConfigIni()).leer(QStringLiteral("Instalacion"),
                                               QStringLiteral("ClaveEspejo"));
}

} // namespace MantClientes

TMantClientes::TMantClientes(QWidget *parent) : TPantalla(parent), ui(new Ui::TMantClientes) {
    ui->setupUi(this);
    ::Numero::Validar({ui->DeuMaxBoleta, ui->DeuMaxLibreta, ui->FechaPago1, ui->FechaPago2});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // With points active, the second payment-date box is relabelled as points; segFechPago carries
    // its value either way.
    if (Ajustes::Actual().tienda.PuntosActivos)
        ui->LabelFechaPago2->setText(QStringLiteral("Puntos:"));
    // Starts in Consulta with the RUT box and every field hidden, so only the buttons show.
    ui->IngRutBox->hide();
    mostrarCampos(false);

    AlEnter(ui->IngRutBox, [this] { IngresoRut(); });
    AlEnter(ui->Nombre, [this] { ui->Direccion->setFocus(); });
    AlEnter(ui->Direccion, [this] { ui->Fono->setFocus(); });
    AlEnter(ui->Fono, [this] { ui->CodInterno->setFocus(); });
    AlEnter(ui->CodInterno, [this] { CodInternoEnter(); });
    AlEnter(ui->CodBarra, [this] { CodBarraEnter(); });
    AlEnter(ui->DeuMaxBoleta, [this] { DeudaMaxEnter(ui->DeuMaxBoleta); });
    AlEnter(ui->DeuMaxLibreta, [this] { DeudaMaxEnter(ui->DeuMaxLibreta); });
    AlEnter(ui->FechaPago1, [this] { ui->FechaPago2->setFocus(); });
    AlEnter(ui->FechaPago2, [this] { FechaPago2Enter(); });
    // Enter on the two combo boxes is handled in eventFilter rather than by AlEnter.
    for (QWidget *w : {static_cast<QWidget *>(ui->TipoCredito),
                       static_cast<QWidget *>(ui->EstadoCredito)})
        w->installEventFilter(this);
    connect(ui->Nuevo, &QPushButton::clicked, this, &TMantClientes::NuevoClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantClientes::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantClientes::EliminarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantClientes::CancelarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantClientes::GrabarClick);
    // Salir and Terminar both close, so both go through closeEvent's confirmation.
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 43); });
}

TMantClientes::~TMantClientes() { delete ui; }

void TMantClientes::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    ui->Nuevo->setFocus();
}

// Shows or hides every child except buttons, the title, the RUT box and its label. Hiding also
// empties and hides the RUT box, and showing makes ui->Rut visible again after NuevoClick hid it.
void TMantClientes::mostrarCampos(bool si) {
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (qobject_cast<QPushButton *>(w) || n == QLatin1String("Titulo") ||
            n == QLatin1String("IngRutBox") || n == QLatin1String("LabelRut"))
            continue;
        w->setVisible(si);
    }
    if (!si) {
        ui->IngRutBox->clear();
        ui->IngRutBox->hide();
    }
}

// Resets to an empty record: both combos to no selection (-1), both debt boxes disabled until a
// credit type enables them, the RUT editable, and the points text of the last loaded customer
// cleared.
void TMantClientes::limpiarCampos() {
    for (QLineEdit *e : {ui->Rut, ui->Nombre, ui->Direccion, ui->Fono, ui->CodInterno,
                         ui->CodBarra, ui->DeuMaxBoleta, ui->DeuMaxLibreta, ui->FechaPago1,
                         ui->FechaPago2})
        e->clear();
    ui->TipoCredito->setCurrentIndex(-1);
    ui->EstadoCredito->setCurrentIndex(-1);
    ui->DeuMaxBoleta->setEnabled(false);
    ui->DeuMaxLibreta->setEnabled(false);
    ui->Rut->setReadOnly(false);
    puntosLeidos_.clear();
}

// The single way back to the idle state; everything typed is discarded.
void TMantClientes::volverAConsulta() {
    estado_ = Estado::Consulta;
    NuevoPendiente = false;
    limpiarCampos();
    mostrarCampos(false);
}

int TMantClientes::contarClientes() {
    return MainDataModule->Leer(DatosClientes::Cuenta);
}

// ---- new customer --------------------------------------------------------------------------

void TMantClientes::NuevoClick() {
    // Ignored while an edit is in progress or a RUT is awaited.
    if (estado_ != Estado::Consulta || NuevoPendiente)
        return;
    int n = 0;
    // The count only decides an informational message; a failed count stops before any state
    // changes.
    try {
        n = contarClientes();
    } catch (const bd::Error &) {
        Dialogos::Mensaje(QStringLiteral("Imposible modificar. Contacte su distribuidor."));
        return;
    }
    // From here until a RUT is accepted or the entry abandoned, Nuevo, Modificar and Eliminar do
    // nothing.
    NuevoPendiente = true;
    estado_ = Estado::RutPendiente;
    if (n == 0)
        Dialogos::Mensaje(QStringLiteral("No existen clientes ingresados al sistema."));
    // The RUT box takes the place of the read-only RUT field; the other fields stay hidden until
    // IngresoRut succeeds.
    ui->Rut->hide();
    ui->IngRutBox->clear();
    ui->IngRutBox->show();
    ui->IngRutBox->setFocus();
}

// Checks in this order: empty, not valid, already registered, incorrect. A registered RUT is
// reported as repeated even when its check result is Incorrecto, because the lookup runs first.
void TMantClientes::IngresoRut() {
    const Rut::EntradaRut r = Rut::LeerRut(ui->IngRutBox->text());
    auto rechazar = [this](const QString &m) {
        Dialogos::Mensaje(m);
        ui->IngRutBox->selectAll();
        ui->IngRutBox->setFocus();
    };
    // An empty entry keeps the box as it is, without selecting its text.
    if (r.resultado == Rut::EntradaRut::Vacio) {
        Dialogos::Mensaje(Rut::MensajeRut(r.resultado));
        ui->IngRutBox->setFocus();
        return;
    }
    if (r.resultado == Rut::EntradaRut::NoValido)
        return rechazar(Rut::MensajeRut(r.resultado));
    bool repetido = false;
    try {
        repetido = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosClientes::RutRegistrado(t, r.rut); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (repetido)
        return rechazar(QString::fromUtf8(Rut::RutRepetido));
    if (r.resultado == Rut::EntradaRut::Incorrecto)
        return rechazar(Rut::MensajeRut(r.resultado));
    // Once the RUT is accepted, the fields are cleared before they show, and the RUT is set
    // read-only so it cannot change while adding.
    limpiarCampos();
    mostrarCampos(true);
    estado_ = Estado::Agregando;
    ui->Rut->setText(r.rut);
    ui->Rut->setReadOnly(true);
    ui->IngRutBox->clear();
    ui->IngRutBox->hide();
    Dialogos::Mensaje(QStringLiteral("Rut Aceptado."));
    NuevoPendiente = false;
    ui->Nombre->setFocus();
}

// ---- fields --------------------------------------------------------------------------------

bool TMantClientes::ValidaCodigo(const QString &codigo) {
    // A database error counts as not free, so a failed check blocks the code rather than letting
    // it through.
    try {
        return MantClientes::CodigoLibre(codigo, ui->Rut->text());
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
}

void TMantClientes::CodInternoEnter() {
    const QString c = ui->CodInterno->text();
    // The length counts the raw text, spaces included: "  ABC12345  " has 12 characters and is
    // refused, though its trimmed form has 8. Blank text is refused too.
    if (c.size() > 10 || c.trimmed().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8(
            "Código Cliente debe ser máximo 10 caracteres y no puede ser un espacio en blanco. "
            "Por favor ingrese nuevamente."));
    } else if (!ValidaCodigo(c)) {
        Dialogos::Mensaje(QString::fromUtf8(
            "Código Interno ya asignado a otro cliente. Ingrese nuevamente."));
    } else {
        ui->CodBarra->setFocus();
        return;
    }
    ui->CodInterno->selectAll();
    ui->CodInterno->setFocus();
}

void TMantClientes::CodBarraEnter() {
    // The barcode is optional: an empty or blank box skips the uniqueness check.
    if (!ui->CodBarra->text().trimmed().isEmpty() && !ValidaCodigo(ui->CodBarra->text())) {
        Dialogos::Mensaje(QString::fromUtf8(
            "Código de Barra ya asignado a otro cliente. Ingrese nuevamente."));
        ui->CodBarra->selectAll();
        ui->CodBarra->setFocus();
        return;
    }
    ui->TipoCredito->setFocus();
}

// The credit type decides which debt boxes take input: Boleta or BolLib enables the boleta box,
// Libreta or BolLib the libreta box. It proposes the same index as credit state, and Ninguno jumps
// straight to the payment dates.
void TMantClientes::AsignaEstado() {
    const int t = ui->TipoCredito->currentIndex();
    ui->DeuMaxBoleta->setEnabled(t == Boleta || t == BolLib);
    ui->DeuMaxLibreta->setEnabled(t == Libreta || t == BolLib);
    if (t >= 0)
        ui->EstadoCredito->setCurrentIndex(t);
    if (t == Ninguno)
        ui->FechaPago1->setFocus();
    else
        ui->EstadoCredito->setFocus();
}

// ValidaCreditoEstado returns a message only for a pair it refuses, so no message means valid;
// conMensaje only decides whether the message is shown.
bool TMantClientes::Valida_Credito_Estado(bool conMensaje) {
    const auto m =
        ValidaCreditoEstado(ui->TipoCredito->currentIndex(), ui->EstadoCredito->currentIndex());
    if (m && conMensaje)
        Dialogos::Mensaje(*m);
    return !m;
}

// After a valid state, focus goes to the first debt box the type uses, otherwise to the payment
// dates.
void TMantClientes::EstadoCreditoEnter() {
    if (!Valida_Credito_Estado()) {
        ui->EstadoCredito->setFocus();
        return;
    }
    const int t = ui->TipoCredito->currentIndex();
    if (t == Boleta || t == BolLib)
        ui->DeuMaxBoleta->setFocus();
    else if (t == Libreta)
        ui->DeuMaxLibreta->setFocus();
    else
        ui->FechaPago1->setFocus();
}

// A debt maximum must read as a number above zero. With BolLib the boleta box leads on to the
// libreta box; every other case leads to the first payment date.
void TMantClientes::DeudaMaxEnter(QLineEdit *e) {
    const auto v = entero(e);
    if (!v || *v <= 0) {
        Dialogos::Mensaje(e == ui->DeuMaxBoleta
                              ? QString::fromUtf8("Debe ingresar un valor de Deuda Máxima Boleta válido.")
                              : QString::fromUtf8("Debe ingresar un valor de Deuda Máxima Libreta válido."));
        e->selectAll();
        e->setFocus();
        return;
    }
    if (e == ui->DeuMaxBoleta && ui->TipoCredito->currentIndex() == BolLib)
        ui->DeuMaxLibreta->setFocus();
    else
        ui->FechaPago1->setFocus();
}

// Enter on an empty box fills in 0.
void TMantClientes::FechaPago2Enter() {
    if (ui->FechaPago2->text().trimmed().isEmpty())
        ui->FechaPago2->setText(QStringLiteral("0"));
    ui->Grabar->setFocus();
}

// ---- saving --------------------------------------------------------------------------------

void TMantClientes::GrabarClick() {
    // Only Agregando and Modificando have a record to save.
    if (estado_ != Estado::Agregando && estado_ != Estado::Modificando)
        return;
    Ficha f;
    f.nombre = ui->Nombre->text();
    f.fono = ui->Fono->text();
    f.direccion = ui->Direccion->text();
    f.codInterno = ui->CodInterno->text();
    f.codBarra = ui->CodBarra->text();
    f.tipoCredito = ui->TipoCredito->currentIndex();
    f.estadoCredito = ui->EstadoCredito->currentIndex();
    f.deuMaxBoleta = ui->DeuMaxBoleta->text();
    f.deuMaxLibreta = ui->DeuMaxLibreta->text();
    f.fechaPago1 = ui->FechaPago1->text();
    f.fechaPago2 = ui->FechaPago2->text();
    f.puntosActivos = Ajustes::Actual().tienda.PuntosActivos;
    // Revisar gets the same uniqueness check as the Enter handlers, so the codes are checked again
    // at save time. The first failing field gets the message and the focus.
    if (const auto falla = Revisar(f, [this](const QString &c) { return ValidaCodigo(c); })) {
        Dialogos::Mensaje(falla->mensaje);
        auto campo = [this](Campo c) -> QWidget * {
            switch (c) {
            case Campo::Nombre:
                return ui->Nombre;
            case Campo::Fono:
                return ui->Fono;
            case Campo::Direccion:
                return ui->Direccion;
            case Campo::CodInterno:
                return ui->CodInterno;
            case Campo::CodBarra:
                return ui->CodBarra;
            case Campo::TipoCredito:
                return ui->TipoCredito;
            case Campo::EstadoCredito:
                return ui->EstadoCredito;
            case Campo::DeuMaxBoleta:
                return ui->DeuMaxBoleta;
            case Campo::DeuMaxLibreta:
                return ui->DeuMaxLibreta;
            case Campo::FechaPago1:
                return ui->FechaPago1;
            case Campo::FechaPago2:
                return ui->FechaPago2;
            }
            return ui->Nombre;
        };
        campo(falla->campo)->setFocus();
        return;
    }
    // A debt box the credit type does not use is saved as 0 whatever it holds: type Libreta saves
    // deudaMaxBoleta 0 even if the boleta box still shows 5000.
    const int tipo = f.tipoCredito, estado = f.estadoCredito;
    const bool conBoleta = tipo == Boleta || tipo == BolLib;
    const bool conLibreta = tipo == Libreta || tipo == BolLib;
    DatosClientes::Cliente c;
    c.rut = ui->Rut->text();
    c.nombre = ui->Nombre->text();
    c.direccion = ui->Direccion->text();
    c.fono = ui->Fono->text();
    // The codes are trimmed on save; name, address and phone are kept as typed.
    c.codInterno = ui->CodInterno->text().trimmed();
    c.codBarra = ui->CodBarra->text().trimmed();
    c.tipoCredito = tipo;
    c.estadoCredito = estado;
    c.deudaMaxBoleta = conBoleta ? *entero(ui->DeuMaxBoleta) : 0;
    c.deudaMaxLibreta = conLibreta ? *entero(ui->DeuMaxLibreta) : 0;
    c.priFechPago = int(*entero(ui->FechaPago1));
    c.segFechPago = qint64(*entero(ui->FechaPago2));
    // Points another till added meanwhile are kept: only the change typed is applied.
    std::optional<qint64> cambioPuntos;
    // cambioPuntos stays empty when the box is unchanged. Otherwise it is the difference from the
    // loaded text: loaded 120 and typed 150 send +30 rather than 150. It is computed when adding
    // too, but only Modificar receives it.
    if (ui->FechaPago2->text().trimmed() != puntosLeidos_.trimmed())
        cambioPuntos =
            c.segFechPago - qint64(Numero::Leer(puntosLeidos_, Numero::Clase::Pesos).value_or(0));
    try {
        // Adding and modifying each run in one transaction. A failure keeps the screen in its
        // state with everything typed, so the operator can try again.
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            if (estado_ == Estado::Agregando)
                DatosClientes::Agregar(t, c);
            else
                DatosClientes::Modificar(t, c, cambioPuntos);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e, QString::fromUtf8(ErrorGrabacion)));
        return;
    }
    // Only a committed save returns to Consulta.
    Dialogos::Mensaje(QString::fromUtf8("Grabación Exitosa."));
    volverAConsulta();
    ui->Salir->setFocus();
}

// ---- modify and delete ---------------------------------------------------------------------

QString TMantClientes::buscar(const QString &titulo) {
    // An empty or cancelled choice shows the no-customer message and returns an empty RUT, which
    // the callers take as a stop.
    TituloBusqueda = titulo;
    const auto rut = ElegirCliente(titulo);
    if (!rut || rut->isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8(NingunCliente));
        return {};
    }
    return *rut;
}

// Loads one customer into the fields and returns false when DatosClientes::Leer finds no row.
bool TMantClientes::cargar(const QString &rut) {
    const auto f =
        MainDataModule->Leer([&](bd::Transaccion &t) { return DatosClientes::Leer(t, rut); });
    if (!f)
        return false;
    auto texto = [](const std::optional<double> &v) {
        return v ? QString::number(*v, 'g', 15) : QString();
    };
    limpiarCampos();
    ui->Rut->setText(f->rut);
    ui->Nombre->setText(f->nombre);
    ui->Direccion->setText(f->direccion);
    ui->Fono->setText(f->fono);
    ui->CodInterno->setText(f->codInterno);
    ui->CodBarra->setText(f->codBarra);
    // Missing credit values fall back to Ninguno and Cerrado, and a stored index outside 0–3 gets
    // the same defaults: a stored type 7 shows as Ninguno.
    const int tipo = f->tipoCredito.value_or(Ninguno);
    const int estado = f->estadoCredito.value_or(Cerrado);
    ui->TipoCredito->setCurrentIndex(tipo >= 0 && tipo <= 3 ? tipo : Ninguno);
    ui->EstadoCredito->setCurrentIndex(estado >= 0 && estado <= 3 ? estado : Cerrado);
    ui->DeuMaxBoleta->setText(texto(f->deudaMaxBoleta));
    ui->DeuMaxLibreta->setText(texto(f->deudaMaxLibreta));
    ui->FechaPago1->setText(texto(f->priFechPago));
    ui->FechaPago2->setText(texto(f->segFechPago));
    // The points text as loaded; GrabarClick computes the typed change against it.
    puntosLeidos_ = ui->FechaPago2->text();
    const int t = ui->TipoCredito->currentIndex();
    // The debt boxes are enabled as AsignaEstado would for the loaded type, without moving focus.
    ui->DeuMaxBoleta->setEnabled(t == Boleta || t == BolLib);
    ui->DeuMaxLibreta->setEnabled(t == Libreta || t == BolLib);
    return true;
}

// A database error while counting, searching or loading stops before the screen leaves Consulta.
void TMantClientes::ModificarClick() {
    if (estado_ != Estado::Consulta || NuevoPendiente)
        return;
    try {
        if (contarClientes() == 0) {
            Dialogos::Mensaje(QStringLiteral("No existen Clientes ingresados en la Base."));
            return;
        }
        const QString rut = buscar(QStringLiteral("Modificar - Busqueda Cliente"));
        if (rut.isEmpty())
            return;
        if (!cargar(rut)) {
            Dialogos::Mensaje(QString::fromUtf8(NingunCliente));
            return;
        }
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    estado_ = Estado::Modificando;
    mostrarCampos(true);
    ui->Rut->setReadOnly(true);
    ui->Nombre->setFocus();
}

// Debts are checked twice: once before asking, to refuse a customer who owes, and again through
// the result of DatosClientes::Eliminar inside the deleting transaction, which can report ConDeuda
// or a missing totals row.
void TMantClientes::EliminarClick() {
    if (estado_ != Estado::Consulta || NuevoPendiente)
        return;
    auto deudas = [](const DatosClientes::Deuda &d) {
        return QStringLiteral("Cliente con deudas. Deuda Boleta: ") +
               QString::number(d.boleta, 'g', 15) + QStringLiteral(", Deuda Libreta: ") +
               QString::number(d.libreta, 'g', 15) + QStringLiteral(" .");
    };
    const QString sinTotales =
        QStringLiteral("Problema con la base de Totales de Deudas. Contacte su distribuidor.");
    QString rut;
    try {
        if (contarClientes() == 0) {
            Dialogos::Mensaje(QStringLiteral("No existen Clientes ingresados a la Base."));
            return;
        }
        rut = buscar(QStringLiteral("Eliminar - Busqueda Cliente"));
        if (rut.isEmpty())
            return;
        const auto f =
            MainDataModule->Leer([&](bd::Transaccion &t) { return DatosClientes::Deudas(t, rut); });
        // No totals row for the RUT is reported as a totals-base problem, and nothing is deleted.
        if (!f) {
            Dialogos::Mensaje(sinTotales);
            return;
        }
        // Any amount other than zero blocks deletion, e.g. boleta 0 with libreta 1500.
        if (f->boleta != 0 || f->libreta != 0) {
            Dialogos::Mensaje(deudas(*f));
            return;
        }
        // Loaded only so the operator sees the customer while confirming; estado_ stays Consulta.
        cargar(rut);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    mostrarCampos(true);
    if (!Dialogos::Pregunta(QStringLiteral("Desea Borrar el Cliente?"))) {
        Dialogos::Mensaje(QStringLiteral("Cliente se mantiene en la Base."));
        volverAConsulta();
        return;
    }
    DatosClientes::ResultadoEliminar r;
    try {
        // The mirror key is read outside the transaction and handed to Eliminar.
        const QString clave = MantClientes::ClaveEspejo();
        r = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosClientes::Eliminar(t, rut, clave); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        volverAConsulta();
        return;
    }
    // Returns to Consulta whatever Eliminar reported, before the outcome message is shown.
    volverAConsulta();
    if (r.estado != DatosClientes::ResultadoEliminar::Eliminado) {
        Dialogos::Mensaje(r.estado == DatosClientes::ResultadoEliminar::ConDeuda ? deudas(r.deuda)
                                                                                 : sinTotales);
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Cliente Eliminado de la Base."));
}

// ---- cancel and close ----------------------------------------------------------------------

void TMantClientes::CancelarClick() {
    // Cancel asks only while adding or modifying and does nothing in Consulta. Declining puts
    // focus back where the entry was.
    if (estado_ == Estado::RutPendiente || estado_ == Estado::Agregando) {
        if (Dialogos::Pregunta(QStringLiteral("Desea abandonar el Ingreso?"))) {
            volverAConsulta();
            ui->Terminar->setFocus();
        } else if (estado_ == Estado::RutPendiente) {
            ui->IngRutBox->setFocus();
        }
        return;
    }
    if (estado_ == Estado::Modificando) {
        if (Dialogos::Pregunta(QString::fromUtf8("Desea abandonar la Modificación?"))) {
            volverAConsulta();
            ui->Terminar->setFocus();
        } else {
            ui->Nombre->setFocus();
        }
    }
}

// Asks the same questions as CancelarClick, worded for closing. A no returns false so closeEvent
// keeps the window open; in Consulta it closes without asking.
bool TMantClientes::FormCloseQuery() {
    if (estado_ == Estado::RutPendiente || estado_ == Estado::Agregando) {
        if (!Dialogos::Pregunta(
                QStringLiteral("Desea abandonar el Ingreso del Nuevo Cliente?")))
            return false;
    } else if (estado_ == Estado::Modificando) {
        if (!Dialogos::Pregunta(
                QString::fromUtf8("Desea abandonar la Modificación del Cliente?")))
            return false;
    }
    volverAConsulta();
    return true;
}

void TMantClientes::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
}

// Enter on the two combo boxes runs their handlers and is consumed; every other key or object goes
// on to TPantalla's filter.
bool TMantClientes::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == ui->TipoCredito)
                AsignaEstado();
            else if (o == ui->EstadoCredito)
                EstadoCreditoEnter();
            else
                return TPantalla::eventFilter(o, e);
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}
