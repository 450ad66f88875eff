/*
 * Checks an operator name and password against the enabled operators in the database and records
 * the outcome in Sesion. One dialog serves two uses, told apart by ModoPrimerIngreso. On a first
 * login a pass sets the current user and privilege. Otherwise it sets the authorising user and
 * privilege and leaves the current ones as they are. The failure count restarts at each showing,
 * and the third failure rejects the dialog. Callers read the Sesion flags after the modal dialog
 * returns.
 */
#include "core/Ingclave.h"

#include "core/Claves.h"
#include "core/DatosOperadores.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Imagenes.h"

#include "ui_TIngresoClave.h"

#include <QFile>
#include <QScreen>


TIngresoClave *IngresoClave = nullptr;

TIngresoClave::TIngresoClave(QWidget *parent) : TPantalla(parent), ui(new Ui::TIngresoClave) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    prepararTeclado(ui->Cancelar);
    QFile imagen(Rutas::En(Rutas::Utilitarios(), "Ini2.bmp"));
    if (imagen.open(QIODevice::ReadOnly))
        imagen_ = imagen.readAll();
    // Making the dialog clears IngresoValido, so a login counts only once Validar sets it again.
    Sesion::Actual().IngresoValido = false;
    IntentosFallidos = 0;
    connect(ui->User, &QLineEdit::returnPressed, this, &TIngresoClave::UserReturn);
    connect(ui->Password, &QLineEdit::returnPressed, this, &TIngresoClave::Validar);
    connect(ui->OK, &QPushButton::clicked, this, &TIngresoClave::Validar);
    connect(ui->Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TIngresoClave::~TIngresoClave() { delete ui; }

// The login dialog keeps its own size.
void TIngresoClave::FormCreate() { Marco::Aplicar(this, false); }

void TIngresoClave::showEvent(QShowEvent *e) {
    if (!imagen_.isEmpty()) {
        QPixmap p;
        if (imagenes::cargar(p, imagen_))
            ui->Imagen->setPixmap(p);
        // Cleared whether or not decoding worked, so the decode is tried only once.
        imagen_.clear();
    }
    TPantalla::showEvent(e);
    // Centred at every showing: Qt centres a dialog only the first time it is shown.
    if (QScreen *pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
    ui->Password->clear();
    ui->User->setFocus();
    // Three failures close the dialog each time it is shown. A count kept for the whole run
    // would close it once, at the run's third failure, and then allow any number of tries.
    IntentosFallidos = 0;
    // In first-login mode each showing clears IngresoValido, so a pass from an earlier showing
    // cannot carry over.
    if (Sesion::Actual().ModoPrimerIngreso)
        Sesion::Actual().IngresoValido = false;
}

void TIngresoClave::PonerUsuario(const QString &usuario) { ui->User->setText(usuario); }

void TIngresoClave::UserReturn() {
    if (ui->User->text().isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un Usuario para entrar al Sistema."));
        return;
    }
    ui->Password->setFocus();
}

void TIngresoClave::intentoFallido() {
    // The test comes before the increment. Failures one and two leave the dialog open; the third,
    // with the count going from 2 to 3, rejects it.
    bool cerrar = IntentosFallidos == 2;
    ++IntentosFallidos;
    if (cerrar)
        reject();
}

void TIngresoClave::Validar() {
    const QString usuario = ui->User->text();
    if (usuario.isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un Usuario para entrar al Sistema."));
        ui->Password->clear();
        ui->User->setFocus();
        return;
    }
    std::optional<DatosOperadores::Acceso> fila;
    try {
        // The lookup runs inside MainDataModule->Guardar. A database error is reported but does
        // not count as a failed attempt.
        fila = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosOperadores::LeerHabilitado(t, usuario);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    if (!fila) {
        Dialogos::Mensaje(QStringLiteral("Usuario no registrado en el Sistema."));
        intentoFallido();
        // intentoFallido may already have rejected and hidden the dialog, so the fields are reset
        // only while it is still showing.
        if (isVisible()) {
            ui->Password->clear();
            ui->User->selectAll();
            ui->User->setFocus();
        }
        return;
    }
    // The typed password is compared with the stored hash. On a mismatch the name is kept and only
    // the password is cleared for the retry.
    if (!Claves::Verificar(ui->Password->text(), fila->hash)) {
        Dialogos::Mensaje(QStringLiteral("Password Inválido."));
        intentoFallido();
        if (isVisible()) {
            ui->Password->clear();
            ui->User->setFocus();
        }
        return;
    }
    int nivel = fila->privilegio;
    if (Sesion::Actual().ModoPrimerIngreso) {
        Sesion::Actual().ModoPrimerIngreso = false;
        Sesion::Actual().IngresoValido = true;
        Sesion::Actual().UsuarioActual = usuario;
        Sesion::Actual().PrivilegioActual = nivel;
    } else {
        Sesion::Actual().OtroUsuarioValidado = true;
        Sesion::Actual().UsuarioAutoriza = usuario;
        Sesion::Actual().PrivilegioAutoriza = nivel;
    }
    accept();
}
