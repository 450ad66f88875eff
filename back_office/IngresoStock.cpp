/*
 * Runs the stock-limits dialog for one product. Each time it is shown, it fills the four limit
 * boxes, either from the product's stored limits (read in one transaction when ModoStock is 1 or
 * DesdePrecios is set) or from the limits the opener passed in, which win when any is given. Enter
 * in a box checks its quantity and moves focus down the chain to OK. OK checks all four again,
 * copies the trimmed texts back into the Limite fields and clears StockPendiente, for the opener
 * to read after the dialog ends. cierreSilencioso_ decides whether closeEvent asks the operator
 * before closing.
 */
#include "back_office/IngresoStock.h"

#include "back_office/DatosLimitesStock.h"
#include "back_office/ReglasProducto.h"
#include "core/AlEnter.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TIngresoStock.h"

#include <QCloseEvent>
#include <QTimer>

namespace {
// Message for a box that ReglasProducto::Cantidad rejects; both the Enter check and the OK check
// show it.
const char *const CantidadInvalida = "Debe ingresar una cantidad mayor a 0.";

// Turns a stored limit into box text: an absent limit gives an empty box, and 'g' with 15 digits
// shows whole values without decimals, e.g. 12.0 as "12".
QString texto(const std::optional<double> &v) {
    return v ? QString::number(*v, 'g', 15) : QString();
}
} // namespace

TIngresoStock::TIngresoStock(QWidget *parent) : TPantalla(parent), ui(new Ui::TIngresoStock) {
    ui->setupUi(this);
    ::Numero::Validar({ui->MinSalaBodega, ui->MaxSalaBodega, ui->MinSala, ui->MaxSala});
    prepararTeclado(ui->Abortar);
    Marco::Vestir(this);
    // Enter moves MinSalaBodega → MaxSalaBodega → MinSala → MaxSala → OK, and it advances only
    // when the current box holds a valid quantity.
    AlEnter(ui->MinSalaBodega, [this] { limiteReturn(ui->MinSalaBodega, ui->MaxSalaBodega); });
    AlEnter(ui->MaxSalaBodega, [this] { limiteReturn(ui->MaxSalaBodega, ui->MinSala); });
    AlEnter(ui->MinSala, [this] { limiteReturn(ui->MinSala, ui->MaxSala); });
    AlEnter(ui->MaxSala, [this] { limiteReturn(ui->MaxSala, ui->OK); });
    connect(ui->OK, &QPushButton::clicked, this, &TIngresoStock::OKClick);
    connect(ui->Abortar, &QPushButton::clicked, this, &TIngresoStock::AbortarClick);
}

TIngresoStock::~TIngresoStock() {
    delete ui;
}

// The boxes are refilled on every show, so a dialog shown again for another product starts from
// that product's values.
void TIngresoStock::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    abrir();
}

void TIngresoStock::abrir() {
    // Reset on each opening, so that an ordinary close asks the confirmation question again.
    cierreSilencioso_ = false;
    SinFilaStock = false;
    ui->Descripcion->setText(DescripcionProducto);
    QLineEdit *edits[] = {ui->MinSalaBodega, ui->MaxSalaBodega, ui->MinSala, ui->MaxSala};
    QString pendientes[] = {LimiteMinNegocio, LimiteMaxNegocio, LimiteMinSala, LimiteMaxSala};
    // True when the opener passed any limit at all; then all four pending texts are used together,
    // the empty ones included.
    bool hayPendientes = false;
    for (const QString &p : pendientes)
        hayPendientes = hayPendientes || !p.isEmpty();
    for (QLineEdit *e : edits)
        e->clear();
    // A product opened for the first time shows its stored limits; limits already confirmed
    // for the product in hand show again as they were typed.
    if (ModoStock == 1 || DesdePrecios) {
        std::optional<DatosProducto::Limites> f;
        // A database error is reported here and leaves f empty, so it ends in the same close path
        // as a missing stock row.
        try {
            f = MainDataModule->Guardar(
                [&](bd::Transaccion &t) { return DatosLimitesStock::Leer(t, Codigo); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeFalla(e));
        }
        // No stock row, or a failed read: SinFilaStock tells the opener, and the dialog closes
        // without the question. The reject is queued on a zero timer so it runs after showEvent
        // has returned.
        if (!f) {
            SinFilaStock = true;
            Dialogos::Error(DesdePrecios ? QStringLiteral("Problemas con base de Stock.")
                                         : QStringLiteral("Error de Ingreso de Producto."));
            cierreSilencioso_ = true;
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        // f is read by index in the same order as the edits array, so box i shows limit i.
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(hayPendientes ? pendientes[i] : texto((*f)[i]));
    } else if (hayPendientes) {
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(pendientes[i]);
    }
    ui->MinSalaBodega->setFocus();
    ui->MinSalaBodega->selectAll();
}

// On failure, shows the message and puts the cursor back in the box with its text selected, ready
// to retype.
bool TIngresoStock::limiteValido(QLineEdit *e) {
    if (ReglasProducto::Cantidad(e->text()))
        return true;
    Dialogos::Error(QString::fromUtf8(CantidadInvalida));
    e->setFocus();
    e->selectAll();
    return false;
}

void TIngresoStock::limiteReturn(QLineEdit *e, QWidget *siguiente) {
    if (limiteValido(e))
        siguiente->setFocus();
}

// Checks the boxes top to bottom and stops at the first problem. An empty box gets its own named
// message; otherwise the quantity check runs again.
void TIngresoStock::OKClick() {
    struct {
        QLineEdit *e;
        const char *falta;
    } limites[] = {
        {ui->MinSalaBodega, "Debe Ingresar el Stock Mínimo en Sala y Bodega juntos"},
        {ui->MaxSalaBodega, "Debe Ingresar el Stock Máximo en Sala y Bodega juntos"},
        {ui->MinSala, "Debe Ingresar el Stock Mínimo en Sala de Ventas"},
        {ui->MaxSala, "Debe Ingresar el Stock Máximo en Sala de Ventas"},
    };
    for (auto &l : limites) {
        bool ok = true;
        if (l.e->text().trimmed().isEmpty()) {
            Dialogos::Error(QString::fromUtf8(l.falta));
            l.e->setFocus();
            ok = false;
        } else if (!limiteValido(l.e)) {
            ok = false; // a value changed after its Enter is checked again here
        }
        // cierreSilencioso_ is still false here, so close() asks whether to end the stock entry,
        // and answering no keeps the dialog open with focus on the failing box.
        if (!ok) {
            close();
            return;
        }
    }
    // The Limite fields are overwritten only after all four pass, so an aborted or failed dialog
    // leaves the opener's values as they were.
    LimiteMinNegocio = ui->MinSalaBodega->text().trimmed();
    LimiteMaxNegocio = ui->MaxSalaBodega->text().trimmed();
    LimiteMinSala = ui->MinSala->text().trimmed();
    LimiteMaxSala = ui->MaxSala->text().trimmed();
    StockPendiente = false;
    // Marks the close as confirmed, so closeEvent does not ask.
    cierreSilencioso_ = true;
    accept();
}

void TIngresoStock::AbortarClick() {
    cierreSilencioso_ = true;
    reject();
}

// A close asks first unless it is already marked silent. A yes marks it too, so a repeated close
// event does not ask again.
void TIngresoStock::closeEvent(QCloseEvent *e) {
    if (cierreSilencioso_ ||
        Dialogos::Pregunta(QStringLiteral("Desea terminar el ingreso de Stock?"))) {
        cierreSilencioso_ = true;
        TPantalla::closeEvent(e);
        return;
    }
    e->ignore();
}
