/*
 * Lets the operator choose the number of the next receipt on this cash box's printer.
 * FijarSiguiente checks the typed text and, outside fiscal mode, asks DatosCorrelativos to move
 * the counter. The dialog runs this inside one MainDataModule transaction. When the number is
 * refused as already issued, it reads the last issued number in that same transaction for the
 * message. Mostrar shows the dialog modally and copies the trimmed number back to the caller only
 * after a saved change.
 */
#include "sale_room/CambiaBoleta.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "fiscal/DatosCorrelativos.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/ValidadorNumero.h"
#include "sale_room/BoletasFiscales.h"

#include "ui_TForm_CambiaBoleta.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace CambiaBoleta {

double Ultima(bd::Transaccion &t, const QString &impresora) {
    return DatosCorrelativos::Ultima(t, impresora);
}

Resultado FijarSiguiente(bd::Transaccion &t, const QString &texto, const QString &impresora) {
    const QString s = texto.trimmed();
    // Digits only: "+5", "-5" and "12a" are no receipt number.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // Numero::Leer is only reached for text made entirely of digits. If it still returns nothing,
    // the result is Invalido.
    const auto n = digitos.match(s).hasMatch() ? Numero::Leer(s, Numero::Clase::Pesos)
                                               : std::optional<double>();
    if (!n)
        return Resultado::Invalido;
    // Text is checked before fiscal mode, so bad input in fiscal mode reports Invalido rather than
    // Fiscal.
    if (BoletasFiscales::ModoFiscal())
        return Resultado::Fiscal;
    return DatosCorrelativos::FijarSiguiente(t, impresora, *n) ? Resultado::Cambiado
                                                               : Resultado::YaEmitida;
}

} // namespace CambiaBoleta

TForm_CambiaBoleta::TForm_CambiaBoleta(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_CambiaBoleta) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    ::Numero::Validar({ui->Boleta}, ::Numero::Teclas::Cifras);
    ui->Boleta->installEventFilter(this);
    connect(ui->btnCambia, &QPushButton::clicked, this, &TForm_CambiaBoleta::btnCambiaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
    ui->Boleta->setFocus();
}

TForm_CambiaBoleta::~TForm_CambiaBoleta() { delete ui; }

QString TForm_CambiaBoleta::Boleta() const { return ui->Boleta->text(); }
void TForm_CambiaBoleta::FijarBoleta(const QString &texto) {
    ui->Boleta->setText(texto);
    ui->Boleta->selectAll();
}

// Empty input is caught here, before any transaction. Any other bad text is only detected inside
// FijarSiguiente.
void TForm_CambiaBoleta::btnCambiaClick() {
    if (ui->Boleta->text().trimmed().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Ingrese un número de Boleta"));
        ui->Boleta->setFocus();
        return;
    }
    using CambiaBoleta::Resultado;
    Resultado r = Resultado::Invalido;
    double ultima = 0;
    try {
        r = MainDataModule->Guardar([&](bd::Transaccion &t) {
            const Resultado x = CambiaBoleta::FijarSiguiente(
                t, ui->Boleta->text(), Ajustes::Actual().caja.ImpresoraCorrelativo);
            // The last number is read in the same transaction that refused the request, so the
            // message shows the value the request was compared with.
            if (x == Resultado::YaEmitida)
                ultima = CambiaBoleta::Ultima(t, Ajustes::Actual().caja.ImpresoraCorrelativo);
            return x;
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    switch (r) {
    case Resultado::Invalido:
        Dialogos::Mensaje(QString::fromUtf8("Ingrese un número de Boleta"));
        ui->Boleta->selectAll();
        ui->Boleta->setFocus();
        return;
    case Resultado::YaEmitida:
        Dialogos::Mensaje(QString::fromUtf8("Esa boleta ya fue emitida en esta impresora. Ingrese "
                                            "un número mayor que %1.")
                              .arg(QString::number(ultima, 'f', 0)));
        ui->Boleta->selectAll();
        ui->Boleta->setFocus();
        return;
    case Resultado::Fiscal:
        Dialogos::Mensaje(QString::fromUtf8("Con impresora fiscal el número de boleta lo asigna la "
                                            "impresora."));
        // Closing as rejected leaves Cambiado false, so Mostrar keeps the caller's number
        // unchanged.
        reject();
        return;
    case Resultado::Cambiado:
        break;
    }
    Cambiado = true;
    // The field is trimmed before accept so that Boleta() returns the number as it was saved. For
    // example, " 1200 " becomes "1200".
    ui->Boleta->setText(ui->Boleta->text().trimmed());
    Dialogos::Mensaje(QString::fromUtf8("Correlativo de boleta cambiado"));
    accept();
}

bool TForm_CambiaBoleta::eventFilter(QObject *o, QEvent *e) {
    // Enter or Return in the number field is consumed here. Every other key and widget goes on to
    // TPantalla.
    if (o == ui->Boleta && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // The number is the default action: Enter in the box accepts it.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            btnCambiaClick();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

void TForm_CambiaBoleta::Mostrar(QString &boleta, QWidget *parent) {
    // The dialog lives on the stack and is freed when Mostrar returns, after the number has been
    // copied.
    TForm_CambiaBoleta f(parent);
    f.FijarBoleta(boleta);
    Pantallas::MostrarModal(&f);
    if (f.Cambiado)
        boleta = f.Boleta();
}
