/*
 * Keeps the supplier records behind three states (browsing, inserting, editing), with a separate
 * flag for the time a new RUT is being typed. Nuevo first tests that the supplier table can be
 * written, then shows the RUT box. IngNuevoRut rejects empty, already registered, badly formed or
 * wrongly checked RUTs, then switches to inserting with the RUT locked. Grabar requires all eight
 * fields and inserts or updates in one transaction. Modificar and Eliminar pick a supplier through
 * the general search dialog via elegir. Nuevo_Desde_Compra makes showEvent start this new-supplier
 * path with the purchase's RUT, and saving or cancelling then closes the screen without questions.
 */
#include "back_office/MantProveedores.h"

#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Rut.h"
#include "platform/Dialogos.h"

#include "ui_TMantProveedores.h"

#include <QCloseEvent>

namespace {
// The eight data fields in entry order, with the message for each left empty.
const char *const Faltas[] = {"Debe ingresar la Razón Social.",
                              "Debe ingresar el Nombre de Fantasía",
                              "Debe ingresar el Rubro",
                              "Debe ingresar el Giro",
                              "Debe ingresar la Dirección",
                              "Debe ingresar el Teléfono",
                              "Debe ingresar el Fax",
                              "Debe ingresar el nombre del contacto."};
} // namespace

TMantProveedores::TMantProveedores(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMantProveedores), busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // Enter in each field moves focus to the next in entry order; the eighth (i = 7, Contacto)
    // sends it to Grabar instead.
    for (int i = 0; i < 8; ++i) {
        QWidget *siguiente = i < 7 ? static_cast<QWidget *>(campo(i + 1)) : ui->Grabar;
        AlEnter(campo(i), [siguiente] { siguiente->setFocus(); });
    }
    AlEnter(ui->IngRutBox, [this] { IngNuevoRut(); });
    connect(ui->Nuevo, &QPushButton::clicked, this, &TMantProveedores::NuevoClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantProveedores::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantProveedores::EliminarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantProveedores::CancelarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantProveedores::GrabarClick);
    connect(ui->Salir, &QPushButton::clicked, this, [this] { close(); });
    connect(ui->Terminar, &QPushButton::clicked, this, [this] { close(); });
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 42); });
    // The RUT box is visible only while a new RUT is being typed, and it starts with all supplier
    // fields hidden.
    ui->IngRutBox->hide();
    OcultaCamposProveedor();
}

TMantProveedores::~TMantProveedores() {
    delete ui;
}

// Maps 0–7 to the fields in the same order as Faltas and the Proveedor members used in mostrar and
// GrabarClick; there is no range check, so i must stay within 0–7.
QLineEdit *TMantProveedores::campo(int i) const {
    QLineEdit *c[] = {ui->Razon, ui->Nombre,    ui->Rubro, ui->Giro,
                      ui->Direccion, ui->Fono, ui->Fax,   ui->Contacto};
    return c[i];
}

// ---- Field visibility follows the state

void TMantProveedores::OcultaCamposProveedor() {
    ui->Rut->hide();
    // LabelRut stays visible during RUT entry, when it labels IngRutBox rather than the hidden Rut
    // field.
    ui->LabelRut->setVisible(IngresandoRutProveedor);
    ui->Rut->setReadOnly(false);
    for (int i = 0; i < 8; ++i) {
        campo(i)->hide();
        // Each label is found by name, e.g. "LabelRazon" for Razon, and the result is used without
        // a null check, so every field needs a label named this way.
        findChild<QWidget *>("Label" + campo(i)->objectName())->hide();
    }
}

void TMantProveedores::MuestraCamposProveedor() {
    ui->LabelRut->show();
    ui->Rut->show();
    for (int i = 0; i < 8; ++i) {
        campo(i)->show();
        findChild<QWidget *>("Label" + campo(i)->objectName())->show();
    }
}

// Returning to browsing also clears every field and the RUT, so a later Nuevo or Modificar never
// shows old values.
void TMantProveedores::ponerEstado(Estado e) {
    estado_ = e;
    if (e == Estado::Navegando) {
        for (int i = 0; i < 8; ++i)
            campo(i)->clear();
        ui->Rut->clear();
        OcultaCamposProveedor();
    } else {
        MuestraCamposProveedor();
    }
}

void TMantProveedores::mostrar(const DatosCompra::Proveedor &p) {
    ui->Rut->setText(p.rut);
    const QString valores[] = {p.razon, p.nombre, p.rubro, p.giro,
                               p.direccion, p.fono, p.fax, p.contacto};
    for (int i = 0; i < 8; ++i)
        campo(i)->setText(valores[i]);
}

// ---- Opening

bool TMantProveedores::Nuevo_Desde_Compra(QDialog *llamador, const QString &rut) {
    // The flag holds only for this call; creado_ and the saved values are reset so an earlier
    // result is never returned.
    AltaDesdeCompra = true;
    creado_ = false;
    RutGrabado.clear();
    RazonGrabada.clear();
    rutPendiente_ = rut;
    Marco::MostrarOcultando(llamador, this);
    AltaDesdeCompra = false;
    return creado_;
}

void TMantProveedores::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Reset on each showing, so only a save or cancel during this showing closes without
    // questions.
    cierreSilencioso_ = false;
    if (!AltaDesdeCompra) {
        ui->Nuevo->setFocus();
        return;
    }
    NuevoClick();
    // NuevoClick may have refused, for instance when the write test failed, and then no RUT is
    // entered.
    if (!IngresandoRutProveedor)
        return;
    // The RUT typed on the purchase screen goes into the box digit by digit: its body padded
    // to eight digits, then the check character.
    QString texto = rutPendiente_;
    // A body of 1234567 with check character 5 becomes "012345675", the nine characters
    // IngNuevoRut requires; an unsplittable RUT goes in as typed and is rejected there.
    if (auto p = Rut::Separar(rutPendiente_))
        texto = p->cuerpo.rightJustified(8, u'0') + p->digito;
    ui->IngRutBox->setText(texto);
    IngNuevoRut();
}

// ---- Nuevo

void TMantProveedores::NuevoClick() {
    // Ignored while a RUT is being typed or a supplier is open, so one entry cannot be started
    // over another.
    if (estado_ != Estado::Navegando || IngresandoRutProveedor)
        return;
    IngresandoRutProveedor = true;
    // A table this installation may not write (rights, a read-only database) takes no RUT.
    try {
        // The write test runs in its own transaction; if it throws, the flag is cleared so the
        // screen stays browsing.
        MainDataModule->Guardar(
            [](bd::Transaccion &t) { DatosCompra::ProbarEscrituraProveedores(t); });
    } catch (const bd::Error &) {
        IngresandoRutProveedor = false;
        Dialogos::Error(QStringLiteral("No puedo Modificar"));
        return;
    }
    ui->LabelRut->show();
    ui->IngRutBox->clear();
    ui->IngRutBox->setEnabled(true);
    ui->IngRutBox->show();
    ui->IngRutBox->raise();
    // From the purchase screen showEvent fills the box and calls IngNuevoRut itself, so focus is
    // not moved here.
    if (!AltaDesdeCompra)
        ui->IngRutBox->setFocus();
}

void TMantProveedores::IngNuevoRut() {
    // The mask's dots and dash are not part of the RUT.
    QString texto = ui->IngRutBox->text();
    texto.remove(u'.').remove(u'-').remove(u' ');
    auto rechazar = [this](const char *mensaje) {
        Dialogos::Error(QString::fromUtf8(mensaje));
        ui->IngRutBox->setFocus();
        ui->IngRutBox->selectAll();
    };
    if (texto.isEmpty()) {
        rechazar("Debe Ingresar un Nro. de Rut");
        return;
    }
    // The duplicate lookup runs before the format checks, using the normalized RUT or, if that
    // fails, the raw text; so "already entered" takes precedence over "not valid".
    const auto normal = Rut::Normalizado(texto);
    std::optional<QString> existente;
    try {
        existente = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosCompra::RutRegistrado(t, normal.value_or(texto)); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (existente) {
        rechazar("Rut ya ingresado, Ingrese Otro");
        return;
    }
    // Exactly nine characters are required once separators are removed: an eight-digit body plus
    // the check character, so shorter bodies must be zero-padded.
    if (!normal || texto.size() != 9) {
        rechazar("Rut No Válido.");
        return;
    }
    if (!Rut::Valido(*normal)) {
        rechazar("Rut Incorrecto.");
        return;
    }
    // Clearing the flag before the state change leaves the screen inserting with the RUT read-only
    // and the box hidden.
    IngresandoRutProveedor = false;
    ponerEstado(Estado::Insertando);
    ui->Rut->setText(*normal);
    ui->Rut->setReadOnly(true);
    ui->IngRutBox->clear();
    ui->IngRutBox->hide();
    Dialogos::Mensaje(QStringLiteral("Rut Aceptado."));
    ui->Razon->setFocus();
}

// ---- Grabar

void TMantProveedores::GrabarClick() {
    if (estado_ == Estado::Navegando)
        return;
    // Stops at the first field, in entry order, that is empty or only spaces; a missing contact is
    // shown as a warning, yet it blocks saving like the others.
    for (int i = 0; i < 8; ++i)
        if (campo(i)->text().trimmed().isEmpty()) {
            if (i == 7)
                Dialogos::Advertencia(QString::fromUtf8(Faltas[i]));
            else
                Dialogos::Error(QString::fromUtf8(Faltas[i]));
            campo(i)->setFocus();
            return;
        }
    DatosCompra::Proveedor p;
    p.rut = ui->Rut->text();
    QString *valores[] = {&p.razon, &p.nombre,    &p.rubro, &p.giro,
                          &p.direccion, &p.fono, &p.fax,   &p.contacto};
    for (int i = 0; i < 8; ++i)
        *valores[i] = campo(i)->text();
    // The current state picks insert or update; after a failed save the state and typed values
    // stay for a retry.
    const bool nuevo = estado_ == Estado::Insertando;
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            if (nuevo)
                DatosCompra::InsertarProveedor(t, p);
            else
                DatosCompra::ModificarProveedor(t, p);
        });
    } catch (const bd::Error &e) {
        // Another till filed the same RUT meanwhile; otherwise the typing stays for a retry.
        Dialogos::Error(nuevo && e.esClaveDuplicada()
                            ? QStringLiteral("Rut ya ingresado, Ingrese Otro")
                            : QStringLiteral("No hubo Grabación"));
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Grabación Exitosa"));
    ponerEstado(Estado::Navegando);
    // From the purchase screen the saved RUT and name are kept for the caller, and the screen
    // closes without the abandon questions.
    if (AltaDesdeCompra) {
        RutGrabado = p.rut;
        RazonGrabada = p.razon;
        creado_ = true;
        cierreSilencioso_ = true;
        close();
        return;
    }
    ui->Salir->setFocus();
}

// ---- Modificar, Eliminar

std::optional<DatosCompra::Proveedor> TMantProveedores::elegir(const char *titulo,
                                                               const char *vacia,
                                                               const char *ninguno) {
    // Checking for any supplier first gives the "none in the base" message without opening the
    // search dialog.
    bool hay = false;
    try {
        hay = MainDataModule->Guardar(
            [](bd::Transaccion &t) { return DatosCompra::HayProveedores(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return std::nullopt;
    }
    if (!hay) {
        Dialogos::Mensaje(QString::fromUtf8(vacia));
        return std::nullopt;
    }
    TituloBusqueda = QString::fromUtf8(titulo);
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Proveedores;
    s.titulo = TituloBusqueda;
    s.pendiente = &BusquedaPendiente;
    s.codigo = &CodigoBuscado;
    // The flag is set before the search and read afterwards; only when the search has cleared it
    // is the supplier at CodigoBuscado read. A pending search or a code with no record ends with
    // the "none chosen" message.
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    std::optional<DatosCompra::Proveedor> p;
    if (!BusquedaPendiente) {
        try {
            p = MainDataModule->Guardar(
                [&](bd::Transaccion &t) { return DatosCompra::LeerProveedor(t, CodigoBuscado); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
            return std::nullopt;
        }
    }
    if (!p)
        Dialogos::Mensaje(QString::fromUtf8(ninguno));
    return p;
}

void TMantProveedores::ModificarClick() {
    if (estado_ != Estado::Navegando || IngresandoRutProveedor)
        return;
    auto p = elegir("Modificar - Busqueda Proveedor",
                    "No existen Proveedores ingresados en la Base.", "Ningún Proveedor Elegido");
    if (!p)
        return;
    ponerEstado(Estado::Editando);
    mostrar(*p);
    ui->Rut->setReadOnly(true);
    ui->Razon->setFocus();
}

void TMantProveedores::EliminarClick() {
    if (estado_ != Estado::Navegando || IngresandoRutProveedor)
        return;
    auto p = elegir("Eliminar - Busqueda Proveedor",
                    "No existen Proveedores ingresados a la Base.", "Ningún Proveedor Elegido.");
    if (!p)
        return;
    // The supplier is shown before the question, and every outcome (deleted, kept or a database
    // error) returns the screen to browsing.
    ponerEstado(Estado::Editando);
    mostrar(*p);
    if (Dialogos::Pregunta(QStringLiteral("Desea Eliminar el Proveedor?"))) {
        try {
            MainDataModule->Guardar(
                [&](bd::Transaccion &t) { DatosCompra::EliminarProveedor(t, p->rut); });
            Dialogos::Mensaje(QStringLiteral("Proveedor Eliminado de la Base."));
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
        }
    } else {
        Dialogos::Mensaje(QStringLiteral("Proveedor se mantiene en la Base."));
    }
    ponerEstado(Estado::Navegando);
    ui->Nuevo->setFocus();
}

// ---- Cancelar and closing

void TMantProveedores::cancelarIngreso() {
    // Resets both RUT entry and the data state; every accepted close runs it, so the next showing
    // starts browsing.
    IngresandoRutProveedor = false;
    ui->IngRutBox->clear();
    ui->IngRutBox->hide();
    ponerEstado(Estado::Navegando);
}

void TMantProveedores::CancelarClick() {
    // When nothing is being entered or edited, Cancelar does nothing.
    if (IngresandoRutProveedor || estado_ == Estado::Insertando) {
        if (!Dialogos::Pregunta(QStringLiteral("Desea abandonar el Ingreso?"))) {
            if (IngresandoRutProveedor) {
                ui->IngRutBox->setFocus();
                ui->IngRutBox->selectAll();
            }
            return;
        }
        cancelarIngreso();
        if (AltaDesdeCompra) {
            cierreSilencioso_ = true;
            close();
            return;
        }
        ui->Terminar->setFocus();
        return;
    }
    if (estado_ == Estado::Editando) {
        if (!Dialogos::Pregunta(QStringLiteral("Desea abandonar la Modificación?"))) {
            ui->Razon->setFocus();
            return;
        }
        ponerEstado(Estado::Navegando);
        ui->Terminar->setFocus();
    }
}

void TMantProveedores::closeEvent(QCloseEvent *e) {
    // After a save or cancel started from the purchase screen no question is asked; otherwise a
    // refused question ignores the event and keeps the screen open.
    if (!cierreSilencioso_) {
        if (IngresandoRutProveedor || estado_ == Estado::Insertando) {
            if (!Dialogos::Pregunta(
                    QStringLiteral("Desea abandonar el Ingreso del Nuevo Proveedor?"))) {
                if (IngresandoRutProveedor) {
                    ui->IngRutBox->setFocus();
                    ui->IngRutBox->selectAll();
                }
                e->ignore();
                return;
            }
        } else if (estado_ == Estado::Editando &&
                   !Dialogos::Pregunta(
                       QStringLiteral("Desea abandonar la Modificación del Proveedor?"))) {
            e->ignore();
            return;
        }
    }
    cancelarIngreso();
    ui->Nuevo->setFocus();
    TPantalla::closeEvent(e);
}
