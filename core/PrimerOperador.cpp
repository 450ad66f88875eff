/*
 * Lets the first operator of an empty shop choose a login and a password, then hashes the password
 * and stores both in a database transaction. The constructor makes Return move from the user box
 * to the first password box, then to the second, then call OKClick. OKClick checks the fields in
 * order and accepts the dialog once the store attempt ends without a database error.
 */
#include "core/PrimerOperador.h"

#include "core/Claves.h"
#include "core/DatosOperadores.h"
#include "core/MDataModule.h"
#include "core/MantOperadores.h"
#include "platform/Dialogos.h"

#include "ui_TPrimerOperador.h"

TPrimerOperador::TPrimerOperador(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TPrimerOperador) {
    ui->setupUi(this);
    prepararTeclado(ui->Cancelar);
    connect(ui->User, &QLineEdit::returnPressed, this, [this] { ui->Password->setFocus(); });
    connect(ui->Password, &QLineEdit::returnPressed, this, [this] { ui->Password2->setFocus(); });
    connect(ui->Password2, &QLineEdit::returnPressed, this, &TPrimerOperador::OKClick);
    connect(ui->OK, &QPushButton::clicked, this, &TPrimerOperador::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TPrimerOperador::~TPrimerOperador() { delete ui; }

// Asks DatosOperadores inside a Guardar transaction whether any operator is stored.
bool TPrimerOperador::HayOperadores() {
    try {
        return MainDataModule->Guardar(
            [](bd::Transaccion &t) { return DatosOperadores::HayOperadores(t); });
    } catch (const bd::Error &) {
        return true; // the login dialog then reports the trouble
    }
}

void TPrimerOperador::OKClick() {
    const QString usuario = ui->User->text().trimmed();
    if (usuario.isEmpty()) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un Usuario para entrar al Sistema."));
        ui->User->setFocus();
        return;
    }
    // The same rule as the operators screen: the shop's SuperAdmin is no exception.
    if (ui->Password->text().size() < MantOperadores::LargoMinimoClave) {
        Dialogos::Mensaje(
            QString::fromUtf8("Largo mínimo de la clave es 3 caracteres. Ingrese nuevamente."));
        // The confirmation is cleared and the first password is selected, so typing over it starts
        // both again.
        ui->Password2->clear();
        ui->Password->selectAll();
        ui->Password->setFocus();
        return;
    }
    if (ui->Password->text() != ui->Password2->text()) {
        Dialogos::Mensaje(QStringLiteral("Las claves no coinciden."));
        ui->Password->clear();
        ui->Password2->clear();
        ui->Password->setFocus();
        return;
    }
    QString hash = Claves::Hash(ui->Password->text());
    // An empty hash means Claves::Hash failed; it is reported as a database problem and nothing is
    // stored.
    if (hash.isEmpty()) {
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
        return;
    }
    try {
        // Only while the table is still empty: another till may have been first.
        const bool agregado = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosOperadores::AgregarPrimero(t, usuario, hash);
        });
        // False means some operator was already stored; the message is shown and the dialog is
        // still accepted below.
        if (!agregado)
            Dialogos::Mensaje(QStringLiteral("Ya existe un operador registrado en el Sistema."));
    } catch (const bd::Error &e) {
        // The dialog stays open on a database error, so the operator can try again.
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    accept();
}
