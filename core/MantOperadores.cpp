/*
 * Maintains the operators, and in change-password mode lets the logged-in operator set their own
 * password. The field estado_ decides what each button and Enter does. Nuevo checks that another
 * operator may be added, IngUserReturn accepts an unused login, RutReturn checks the RUT,
 * ClaveReturn takes the password twice and hashes it, and GrabarClick checks the form through
 * ReglasOperadores and stores it within a MainDataModule save. Modificar and Eliminar choose an
 * operator through the search form. volverANavegar resets the screen, and both showEvent and
 * closeEvent call it.
 */
#include "core/MantOperadores.h"

#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/Claves.h"
#include "core/DatosOperadores.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ReglasOperadores.h"
#include "core/Rut.h"
#include "platform/Dialogos.h"

#include "ui_TMantOperadores.h"

#include <QCloseEvent>

namespace {
const char *const LoginRepetido = "Identificación de Usuario ya ingresado. Ingrese Otro.";
const char *const SinSuperAdmin = "Debe existir al menos un Usuario SuperAdmin habilitado.";
const char *const AbandonarIngreso = "Desea abandonar el Ingreso?";
using DatosOperadores::SuperAdmin;

void mensaje(const char *t) { Dialogos::Mensaje(QString::fromUtf8(t)); }
bool pregunta(const char *t) { return Dialogos::Pregunta(QString::fromUtf8(t)); }
} // namespace

namespace MantOperadores {

// A list item's index is the privilege number that is stored and shown: GrabarClick saves
// currentIndex, and mostrarOperador selects by privilegio. SuperAdmin is offered only to a level
// of SuperAdmin or higher.
QStringList NivelesOtorgables(int nivel) {
    QStringList r = {"Cajero", "Supervisor", "Dueño"};
    if (nivel >= SuperAdmin)
        r << "SuperAdmin";
    return r;
}

// Dots, dashes, underscores and spaces of the mask are dropped, and exactly nine characters must
// remain. For example "12.345.678-5" becomes "123456785", which is split as "12345678-5".
RutLeido LeerRut(const QString &textoMascara) {
    QString t;
    for (QChar c : textoMascara)
        if (c != '.' && c != '-' && c != '_' && !c.isSpace())
            t += c;
    const RutLeido noValido{{}, QStringLiteral("Rut No Válido. Ingrese Nuevamente.")};
    // The number fills the first eight places and the check character the ninth.
    if (t.size() != 9)
        return noValido;
    auto partes = Rut::Separar(t.left(8) + '-' + t.at(8));
    if (!partes)
        return noValido;
    // A badly formed text and a wrong check digit get different messages. Only a valid RUT returns
    // its normalized form for storage.
    QString typed = partes->cuerpo + partes->digito;
    if (!Rut::Valido(typed))
        return {{}, QStringLiteral("Rut Incorrecto. Ingrese Nuevamente.")};
    return {*Rut::Normalizado(typed), {}};
}

} // namespace MantOperadores

TMantOperadores::TMantOperadores(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMantOperadores), busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // Enter carries the operator from field to field. The login, the RUT and the password have
    // their own handlers.
    AlEnter(ui->IngUser, [this] { IngUserReturn(); });
    AlEnter(ui->IngRutBox, [this] { RutReturn(); });
    AlEnter(ui->Nombre, [this] { enfocar(ui->Direccion); });
    AlEnter(ui->Direccion, [this] { enfocar(ui->Fono); });
    AlEnter(ui->Fono, [this] { enfocar(ui->TipoAcceso); });
    AlEnter(ui->TipoAcceso, [this] { enfocar(ui->EstadoAcceso); });
    AlEnter(ui->EstadoAcceso, [this] { enfocar(ui->Clave); });
    AlEnter(ui->Clave, [this] { ClaveReturn(); });
    // Qt emits textEdited only for typing, so the clear() calls in olvidarClave and
    // mostrarOperador do not mark the password as changed.
    connect(ui->Clave, &QLineEdit::textEdited, this, [this] {
        ClaveCambiada = true;
        // A confirmed new password typed over is no longer confirmed.
        if (!hashNuevo_.isEmpty()) {
            hashNuevo_.clear();
            // Only a new operator loses its confirmation. While modifying, dropping the hash makes
            // the save keep the stored password.
            if (estado_ == Estado::Insertando)
                ClaveConfirmada = false;
        }
    });
    connect(ui->Nuevo, &QPushButton::clicked, this, &TMantOperadores::NuevoClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantOperadores::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantOperadores::EliminarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantOperadores::CancelarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantOperadores::GrabarClick);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this,
            [this] { Marco::AyudaClick(this, ModoCambioClave ? 45 : 44); });
    // The fields stay hidden until an operator is being entered or shown. The login box appears
    // only after Nuevo.
    mostrarCampos(false);
    ui->IngUser->hide();
}

TMantOperadores::~TMantOperadores() {
    delete ui;
}

// Called before the screen is shown. nivelAutoriza decides which levels the list offers and
// whether tocaSuperAdmin lets a SuperAdmin be changed.
void TMantOperadores::Preparar(bool cambioClave, int nivelAutoriza) {
    ModoCambioClave = cambioClave;
    nivelAutoriza_ = nivelAutoriza;
    setWindowTitle(cambioClave ? QStringLiteral("Cambio de Clave")
                               : QStringLiteral("Mantención Usuarios"));
    ui->TipoAcceso->clear();
    ui->TipoAcceso->addItems(MantOperadores::NivelesOtorgables(nivelAutoriza));
}

void TMantOperadores::enfocar(QWidget *w) {
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
}

void TMantOperadores::mostrarCampos(bool ver) {
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Usuario, ui->BoxRut, ui->Nombre, ui->Direccion, ui->Fono, ui->TipoAcceso,
             ui->EstadoAcceso, ui->Clave, ui->LabelUsuario, ui->LabelRut, ui->LabelNombre,
             ui->LabelDireccion, ui->LabelFono, ui->LabelTipoAcceso, ui->LabelEstadoAcceso,
             ui->LabelClave})
        w->setVisible(ver);
    // Hiding also clears the entry boxes and resets ClaveCambiada and RutValido, so the next entry
    // starts with an unchecked RUT and an unchanged password.
    if (!ver) {
        ui->IngUser->clear();
        ui->IngRutBox->clear();
        ui->IngRutBox->hide();
        ClaveCambiada = false;
        RutValido = false;
    }
}

void TMantOperadores::mostrarOperador(const Operador &o) {
    ui->Usuario->setText(o.usuario);
    ui->BoxRut->setText(o.rut);
    ui->Nombre->setText(o.nombre);
    ui->Direccion->setText(o.direccion);
    ui->Fono->setText(o.fono);
    // The index is clamped to the last item. For example, privilege 3 in a three-item list shows
    // index 2.
    ui->TipoAcceso->setCurrentIndex(std::min(o.privilegio, ui->TipoAcceso->count() - 1));
    // Estado 1 selects item 1, and any other value selects item 0.
    ui->EstadoAcceso->setCurrentIndex(o.estado == 1 ? 1 : 0);
    ui->Clave->clear();
}

// Returns to the first password entry and drops both the typed text and any confirmed hash.
void TMantOperadores::olvidarClave() {
    PrimeraClave = true;
    ClaveIngresada.clear();
    hashNuevo_.clear();
    ui->Clave->clear();
}

// Re-enables the line edits and lists that change-password mode disabled.
void TMantOperadores::volverANavegar() {
    estado_ = Estado::Navegando;
    olvidarClave();
    original_ = {};
    mostrarCampos(false);
    ui->IngUser->hide();
    for (QWidget *w : findChildren<QLineEdit *>())
        w->setEnabled(true);
    ui->TipoAcceso->setEnabled(true);
    ui->EstadoAcceso->setEnabled(true);
}

void TMantOperadores::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Each showing starts from navigation, so the next close asks its questions again.
    cierreSilencioso_ = false;
    activar();
}

void TMantOperadores::activar() {
    volverANavegar();
    // No password is pending in navigation, so the confirmation is set.
    ClaveConfirmada = true;
    QWidget *botones[] = {ui->Nuevo, ui->Modificar, ui->Eliminar, ui->Cancelar, ui->Grabar};
    for (QWidget *b : botones)
        b->setVisible(!ModoCambioClave);
    if (!ModoCambioClave) {
        ui->Nuevo->setFocus();
        return;
    }
    std::optional<Operador> f;
    try {
        // The session operator is read in LecturaTrans. A read error and a missing row lead to the
        // same message.
        f = MainDataModule->Leer([&](bd::Transaccion &t) {
            return DatosOperadores::Leer(t, Sesion::Actual().UsuarioActual);
        });
    } catch (const bd::Error &) {
    }
    if (!f) {
        mensaje("Problema con base de Operadores");
        ui->Terminar->setFocus();
        return;
    }
    original_ = *f;
    estado_ = Estado::Modificando;
    ui->TipoAcceso->clear();
    // The full list, SuperAdmin included, keeps the level shown as it is stored. The list is
    // disabled here in any case.
    ui->TipoAcceso->addItems(MantOperadores::NivelesOtorgables(SuperAdmin));
    mostrarCampos(true);
    mostrarOperador(original_);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Usuario, ui->BoxRut, ui->Nombre,
                                                       ui->Direccion, ui->Fono, ui->TipoAcceso,
                                                       ui->EstadoAcceso})
        w->setEnabled(false);
    PrimeraClave = true;
    // Nothing is confirmed until both entries match, and ClaveReturn then saves the password at
    // once.
    ClaveConfirmada = false;
    ui->Clave->setFocus();
}

// New operator

void TMantOperadores::NuevoClick() {
    // Ignored in change-password mode and outside navigation.
    if (ModoCambioClave || estado_ != Estado::Navegando)
        return;
    RutValido = false;
    // Said before a login is typed that could never be stored; the screen stays as it was.
    bool puede = false;
    try {
        // PuedeAgregar runs inside Guardar, in DefaultTrans with the conflict retry, and its bool
        // comes back as Guardar's result.
        puede = MainDataModule->Guardar(
            [](bd::Transaccion &t) { return DatosOperadores::PuedeAgregar(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!puede) {
        mensaje("Base no puede ser Modificada.");
        return;
    }
    estado_ = Estado::IngresandoLogin;
    ui->IngUser->clear();
    ui->IngUser->show();
    ui->IngUser->setFocus();
}

void TMantOperadores::IngUserReturn() {
    if (estado_ != Estado::IngresandoLogin)
        return;
    // The login is trimmed, and an empty one is refused before any read.
    const QString login = ui->IngUser->text().trimmed();
    if (login.isEmpty()) {
        mensaje("Debe Ingresar un Login de Usuario.");
        return;
    }
    bool existe = true;
    try {
        // The result is used only when the read succeeds, because an error returns before it.
        existe = MainDataModule->Leer([&](bd::Transaccion &t) {
            return DatosOperadores::Existe(t, login);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (existe) {
        mensaje(LoginRepetido);
        enfocar(ui->IngUser);
        return;
    }
    // An accepted login starts a new operator with a fresh password state that is not yet
    // confirmed.
    estado_ = Estado::Insertando;
    olvidarClave();
    ClaveConfirmada = false;
    mensaje("Identificación de Usuario Aceptada.");
    // A blank operator that holds only the login, so GrabarClick builds the new row from it.
    original_ = {};
    original_.usuario = login;
    ui->IngUser->hide();
    mostrarCampos(true);
    mostrarOperador(original_);
    ui->Usuario->setReadOnly(true);
    // The stored RUT box is hidden while the masked entry box takes the RUT.
    ui->BoxRut->hide();
    ui->IngRutBox->clear();
    ui->IngRutBox->show();
    ui->IngRutBox->setFocus();
}

void TMantOperadores::RutReturn() {
    // On success the normalized RUT goes into BoxRut, and RutValido is then checked on save.
    auto r = MantOperadores::LeerRut(ui->IngRutBox->text());
    if (!r.error.isEmpty()) {
        Dialogos::Mensaje(r.error);
        ui->IngRutBox->setFocus();
        return;
    }
    RutValido = true;
    ui->BoxRut->setText(r.guardado);
    ui->IngRutBox->hide();
    ui->BoxRut->show();
    ui->Nombre->setFocus();
}

// Password

void TMantOperadores::ClaveReturn() {
    // A new operator always takes the password. A modified one takes it only when it was edited or
    // in change-password mode. Otherwise Enter moves on to Grabar.
    bool actua = estado_ == Estado::Insertando ||
                 (estado_ == Estado::Modificando && (ClaveCambiada || ModoCambioClave));
    if (!actua) {
        ui->Grabar->setFocus();
        return;
    }
    const QString clave = ui->Clave->text();
    // The first entry needs at least LargoMinimoClave characters, is kept in ClaveIngresada, and
    // the field is cleared for the second entry.
    if (PrimeraClave) {
        if (clave.size() < MantOperadores::LargoMinimoClave) {
            mensaje("Largo mínimo de la clave es 3 caracteres. Ingrese nuevamente.");
            ui->Clave->selectAll();
            return;
        }
        ClaveIngresada = clave;
        PrimeraClave = false;
        hashNuevo_.clear();
        if (estado_ == Estado::Insertando)
            ClaveConfirmada = false;
        mensaje("Por Favor, Ingrese Nuevamente la Clave.");
        ui->Clave->clear();
        return;
    }
    // A mismatch starts again from the first entry.
    if (clave != ClaveIngresada) {
        mensaje("Clave Distinta. Por Favor Ingrese Nuevamente Su Clave.");
        olvidarClave();
        return;
    }
    QString hash = Claves::Hash(clave);
    // An empty hash is treated as a failure, and the operator types the password twice again.
    if (hash.isEmpty()) {
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
        olvidarClave();
        return;
    }
    // olvidarClave also clears hashNuevo_, so the new hash must be stored after this call.
    olvidarClave();
    hashNuevo_ = hash;
    ClaveConfirmada = true;
    ClaveCambiada = false;
    if (!ModoCambioClave) {
        ui->Grabar->setFocus();
        return;
    }
    // In change-password mode the password is saved at once. Success closes the screen without the
    // closing questions.
    if (grabarClaveSola()) {
        mensaje("Grabación Exitosa.");
        cierreSilencioso_ = true;
        close();
    }
}

// Sets the password of original_.usuario, the session operator read in activar. On failure the
// hash is dropped, so both entries are needed again.
bool TMantOperadores::grabarClaveSola() {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosOperadores::FijarClave(t, original_.usuario, hashNuevo_);
        });
        return true;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        hashNuevo_.clear();
        ClaveConfirmada = false;
        return false;
    }
}

// Save

void TMantOperadores::GrabarClick() {
    // Only a new or modified operator outside change-password mode is saved.
    if (ModoCambioClave || (estado_ != Estado::Insertando && estado_ != Estado::Modificando))
        return;
    ReglasOperadores::Ficha f;
    f.nombre = ui->Nombre->text();
    f.rut = ui->BoxRut->text();
    f.fono = ui->Fono->text();
    f.direccion = ui->Direccion->text();
    f.nuevo = estado_ == Estado::Insertando;
    f.rutValido = RutValido;
    f.claveConfirmada = ClaveConfirmada;
    f.claveNueva = !hashNuevo_.isEmpty();
    // A failure names a message and the field to return to. Nothing is written.
    if (const auto falla = ReglasOperadores::Revisar(f)) {
        Dialogos::Mensaje(falla->mensaje);
        using ReglasOperadores::Campo;
        auto campo = [this](Campo c) -> QWidget * {
            switch (c) {
            case Campo::Nombre:
                return ui->Nombre;
            case Campo::IngresoRut:
                return ui->IngRutBox;
            case Campo::Fono:
                return ui->Fono;
            case Campo::Clave:
                return ui->Clave;
            case Campo::Direccion:
                return ui->Direccion;
            }
            return ui->Nombre;
        };
        campo(falla->campo)->setFocus();
        return;
    }
    // The row starts from original_, so the login and any value the form does not show carry over.
    Operador o = original_;
    o.rut = ui->BoxRut->text();
    o.nombre = ui->Nombre->text();
    o.direccion = ui->Direccion->text();
    o.fono = ui->Fono->text();
    o.privilegio = ui->TipoAcceso->currentIndex();
    o.estado = ui->EstadoAcceso->currentIndex();
    // A first entry held without its second leaves the stored password as it was.
    const QString hash = hashNuevo_;
    // Copied before the save because the lambda captures by reference and Guardar may run it again
    // after a conflict.
    const bool inserta = estado_ == Estado::Insertando;
    using DatosOperadores::Resultado;
    Resultado r = Resultado::Grabado;
    try {
        // Modificar gets both the original and the edited operator and reports its own result. An
        // insert always reports Grabado.
        r = MainDataModule->Guardar([&](bd::Transaccion &t) {
            if (!inserta)
                return DatosOperadores::Modificar(t, original_, o, hash);
            DatosOperadores::Agregar(t, o, hash);
            return Resultado::Grabado;
        });
    } catch (const bd::Error &e) {
        // Another till may have taken the login since it was accepted here.
        if (inserta && e.esClaveDuplicada())
            mensaje(LoginRepetido);
        else
            Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // The form stays in its state with the typed values, and focus goes to the level.
    if (r == Resultado::SinSuperAdmin) {
        mensaje(SinSuperAdmin);
        ui->TipoAcceso->setFocus();
        return;
    }
    volverANavegar();
    mensaje("Grabación Exitosa.");
    ui->Salir->setFocus();
}

// Modify and delete

std::optional<TMantOperadores::Operador> TMantOperadores::elegir(const QString &titulo,
                                                                 const char *sinOperadores) {
    // Checks first that any operator exists, so the search form opens only when it has something
    // to offer.
    bool hay = false;
    try {
        hay = MainDataModule->Leer(
            [](bd::Transaccion &t) { return DatosOperadores::HayOperadores(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return std::nullopt;
    }
    if (!hay) {
        mensaje(sinOperadores);
        return std::nullopt;
    }
    TituloBusqueda = titulo;
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Operadores;
    s.titulo = TituloBusqueda;
    s.pendiente = &BusquedaPendiente;
    s.codigo = &CodigoBuscado;
    // The search gets pointers to this flag and to CodigoBuscado. CodigoBuscado is read only when
    // the flag comes back false.
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    std::optional<Operador> f;
    if (!BusquedaPendiente) {
        try {
            f = MainDataModule->Leer(
                [&](bd::Transaccion &t) { return DatosOperadores::Leer(t, CodigoBuscado); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
            return std::nullopt;
        }
    }
    // Covers both a closed search and a code with no stored operator.
    if (!f) {
        mensaje("Ningún Usuario Elegido.");
        return std::nullopt;
    }
    return f;
}

bool TMantOperadores::tocaSuperAdmin(const Operador &o) {
    // A level-2 operator could otherwise set a SuperAdmin's password and log in as one.
    if (o.privilegio >= SuperAdmin && nivelAutoriza_ < SuperAdmin) {
        Dialogos::Mensaje(QStringLiteral("No puede modificar un Usuario SuperAdmin."));
        return false;
    }
    return true;
}

void TMantOperadores::ModificarClick() {
    if (ModoCambioClave || estado_ != Estado::Navegando)
        return;
    auto o = elegir(QStringLiteral("Modificar - Busqueda Usuario"),
                    "No existen Usuarios Ingresados en la Base.");
    if (!o || !tocaSuperAdmin(*o))
        return;
    // The login and RUT become read-only. The stored RUT and password count as valid, so a save
    // without a new password keeps the old one.
    original_ = *o;
    estado_ = Estado::Modificando;
    olvidarClave();
    mostrarCampos(true);
    mostrarOperador(original_);
    ui->Usuario->setReadOnly(true);
    ui->BoxRut->setReadOnly(true);
    RutValido = true;
    ClaveConfirmada = true;
    ClaveCambiada = false;
    ui->Nombre->setFocus();
}

void TMantOperadores::EliminarClick() {
    if (ModoCambioClave || estado_ != Estado::Navegando)
        return;
    auto o = elegir(QStringLiteral("Eliminar - Busqueda Usuario"),
                    "No existen Operadores ingresados a la Base.");
    if (!o || !tocaSuperAdmin(*o))
        return;
    // The chosen operator is shown before the question. Every path after this returns to
    // navigation.
    mostrarCampos(true);
    mostrarOperador(*o);
    if (!pregunta("Desea Borrar el Usuario?")) {
        mensaje("Usuario se mantiene en la Base.");
        volverANavegar();
        return;
    }
    bool borrado = false;
    try {
        borrado = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosOperadores::Eliminar(t, *o) == DatosOperadores::Resultado::Grabado;
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        volverANavegar();
        return;
    }
    // Any result other than Grabado is reported with the SuperAdmin message.
    mensaje(borrado ? "Usuario Eliminado de la Base." : SinSuperAdmin);
    volverANavegar();
}

// Cancel and close

void TMantOperadores::CancelarClick() {
    // Change-password mode has no cancel, and the screen is left by closing it.
    if (ModoCambioClave)
        return;
    switch (estado_) {
    case Estado::IngresandoLogin:
    case Estado::Insertando:
        if (pregunta(AbandonarIngreso)) {
            volverANavegar();
            ui->Terminar->setFocus();
        }
        break;
    // Declining keeps the edit open, with focus back on the name.
    case Estado::Modificando:
        if (pregunta("Desea abandonar la Modificación?")) {
            volverANavegar();
            ui->Terminar->setFocus();
        } else {
            ui->Nombre->setFocus();
        }
        break;
    case Estado::Navegando: break;
    }
}

void TMantOperadores::closeEvent(QCloseEvent *e) {
    // The questions are skipped for a close that follows a saved password and in change-password
    // mode. Declining ignores the event and keeps the screen open.
    if (!cierreSilencioso_ && !ModoCambioClave) {
        if (estado_ == Estado::IngresandoLogin && !pregunta(AbandonarIngreso)) {
            e->ignore();
            return;
        }
        if ((estado_ == Estado::Insertando || estado_ == Estado::Modificando) &&
            !pregunta("Desea terminar la operación actual?")) {
            e->ignore();
            return;
        }
    }
    // Reset here so that a later close asks again.
    cierreSilencioso_ = false;
    // Nothing half-typed survives the screen, least of all a first password entry.
    volverANavegar();
    TPantalla::closeEvent(e);
}
