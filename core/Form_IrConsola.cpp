/*
 * A single dialog, created on first use, that guards the hand-over to the security console. OK
 * resolves the console program, checks that it is a file, and starts it detached in the data root.
 * This program is ended only when that start succeeds, through TerminarPrograma when a hook is
 * set, or else by leaving the event loop with code 0. Cancel only rejects the dialog.
 */
#include "core/Form_IrConsola.h"

#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"

#include "ui_TForm_IrConsola.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

TForm_IrConsola *Form_IrConsola = nullptr;

TForm_IrConsola::TForm_IrConsola(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_IrConsola) {
    ui->setupUi(this);
    prepararTeclado(ui->Cancelar);
    connect(ui->OK, &QPushButton::clicked, this, &TForm_IrConsola::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TForm_IrConsola::CancelarClick);
    ui->Cancelar->setFocus();
}

TForm_IrConsola::~TForm_IrConsola() { delete ui; }

// Kept in the global for later calls; it is created without a parent.
TForm_IrConsola *TForm_IrConsola::Instancia() {
    if (!Form_IrConsola)
        Form_IrConsola = new TForm_IrConsola;
    return Form_IrConsola;
}

QString TForm_IrConsola::ProgramaConsola() {
    QString nombre = ArchivoIni(Rutas::ConfigIni())
                         .leer(QStringLiteral("Instalacion"), QStringLiteral("Consola"))
                         .trimmed();
    // Only a file of the install folder itself: a setting never points elsewhere.
    nombre = QFileInfo(nombre).fileName();
    // An unset key falls back to the default name, and so does a value naming only a folder:
    // "sub/" gives an empty file name.
    if (nombre.isEmpty())
        nombre = QStringLiteral("ConsolaSeguridad");
    return Rutas::En(Rutas::Raiz(), nombre);
}

void TForm_IrConsola::OKClick() {
    const QString programa = ProgramaConsola();
    // Started without a shell; when it cannot start, this program keeps running.
    if (!QFileInfo(programa).isFile() ||
        !QProcess::startDetached(programa, {QStringLiteral("1")}, Rutas::Raiz())) {
        Dialogos::Mensaje(QStringLiteral("Verifique que exista el programa [") + programa +
                          QStringLiteral("]"));
        return;
    }
    // Reached only when the console started; a failed start leaves this program running, with the
    // message shown.
    if (TerminarPrograma)
        TerminarPrograma();
    else
        QCoreApplication::exit(0);
}

void TForm_IrConsola::CancelarClick() { reject(); }
