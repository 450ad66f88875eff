/*
 * Shows the printers' receipt counters and the issued receipts, filtered by cash box, and lets one
 * receipt's number, date and amount be corrected. TFormCorre fills the box list and both tables
 * each time it is shown. Enter or a double click on a receipt row copies that row into a modal
 * TFormModBoleta through Cargar. The dialog checks each field as Enter moves on, and checks all of
 * them again on OK, then passes the old and new receipt to DatosCorrelativos::Corregir inside one
 * save. When it closes, TFormCorre reloads the tables and reselects the receipt by the number the
 * dialog leaves in BoletaFinal.
 */
#include "fiscal/FormCorre.h"

#include "core/APICaja.h"
#include "core/AlEnter.h"
#include "core/MDataModule.h"
#include "fiscal/Protegido.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TFormCorre.h"
#include "ui_TFormModBoleta.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace Correlativo {

std::optional<double> LeerNumero(const QString &texto) {
    const auto v = Numero::Leer(texto, Numero::Clase::Pesos);
    // Zero and negative values are refused here; anything else Numero::Leer accepts for pesos
    // passes.
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

std::optional<QDateTime> LeerFecha(const QString &texto, const QTime &hora) {
    // Splitting on runs of whitespace lets extra spaces between the date and the time through.
    const QStringList partes =
        texto.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Only a date, or a date and a time, are accepted; a third part refuses the whole text.
    if (partes.isEmpty() || partes.size() > 2)
        return std::nullopt;
    const auto dia = Informes::LeerFecha(partes[0]);
    if (!dia)
        return std::nullopt;
    if (partes.size() == 1)
        return QDateTime(*dia, hora.isValid() ? hora : QTime(0, 0));
    const auto h = Informes::LeerHora(partes[1]);
    if (!h)
        return std::nullopt;
    return QDateTime(*dia, *h);
}

std::optional<double> LeerMonto(const QString &texto) {
    // Unlike LeerNumero, zero is not refused here.
    return Numero::Leer(texto, Numero::Clase::Pesos);
}

QString TextoFecha(const QDateTime &fecha) {
    return fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString Mensaje(Resultado r) {
    // Every refusing result maps to its own message; Cambiada falls through to the success text.
    switch (r) {
    case Resultado::SinFila:
        return QString::fromUtf8(SinBoleta);
    case Resultado::Repetida:
        return QString::fromUtf8(BoletaRepetida);
    case Resultado::NumeroUsado:
        return QString::fromUtf8(NumeroUsado);
    case Resultado::SobreContador:
        return QString::fromUtf8(NumeroSobreContador);
    case Resultado::Cambiada:
        break;
    }
    return QString::fromUtf8(Cambiados);
}

QStringList NombresCajas() {
    QStringList nombres;
    // Null entries are skipped, and a repeated name keeps only its first place.
    for (const auto &c : APICaja::ObtenerListaCajas())
        if (c && !nombres.contains(c->Nombre))
            nombres << c->Nombre;
    return nombres;
}

} // namespace Correlativo

namespace {

// A refused correction carries its result out of the save, which rolls it back.
struct Rechazo {
    Correlativo::Resultado r;
};

} // namespace

using namespace Correlativo;

TFormModBoleta::TFormModBoleta(QWidget *parent) : TPantalla(parent), ui(new Ui::TFormModBoleta) {
    ui->setupUi(this);
    ::Numero::Validar({ui->EdtNumero, ui->EdtMonto});
    prepararTeclado(ui->Cancelar);
    Marco::CambiaFont(this);
    setFixedSize(size());
    // Enter walks number, then date, then amount, then OK, and each step moves on only if its
    // field reads.
    AlEnter(ui->EdtNumero, [this] { EdtNumeroEnter(); });
    AlEnter(ui->EdtFecha, [this] { EdtFechaEnter(); });
    AlEnter(ui->EdtMonto, [this] { EdtMontoEnter(); });
    connect(ui->OK, &QPushButton::clicked, this, [this] { Protegido([this] { OKClick(); }); });
    connect(ui->Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormModBoleta::~TFormModBoleta() {
    delete ui;
}

void TFormModBoleta::Cargar(const Boleta &b) {
    // BoletaFinal starts equal to the old number, so a cancel or a refused correction reports the
    // receipt unchanged to the caller.
    BoletaAnterior = BoletaFinal = b.numero;
    FechaAnterior = b.fecha;
    MontoAnterior = b.monto;
    CajaAnterior = b.caja;
    ui->EdtNumero->setText(QString::number(b.numero, 'f', 0));
    ui->EdtFecha->setText(TextoFecha(b.fecha));
    ui->EdtMonto->setText(QString::number(b.monto, 'f', 0));
    ui->EdtNumero->setFocus();
    ui->EdtNumero->selectAll();
}

namespace {
bool refusar(QLineEdit *e, const char *mensaje) {
    Dialogos::Mensaje(QString::fromUtf8(mensaje));
    e->setFocus();
    e->selectAll();
    return false;
}
} // namespace

bool TFormModBoleta::numero(std::optional<double> &v) {
    v = LeerNumero(ui->EdtNumero->text());
    // refusar always returns false, so this is true when the text reads and otherwise shows the
    // message, refocuses the field and gives false.
    return v || refusar(ui->EdtNumero, NumeroMal);
}

bool TFormModBoleta::fecha(std::optional<QDateTime> &v) {
    // The old receipt's time is passed so a date typed without a time keeps the hour the receipt
    // already had.
    v = LeerFecha(ui->EdtFecha->text(), FechaAnterior.time());
    return v || refusar(ui->EdtFecha, FechaMal);
}

bool TFormModBoleta::monto(std::optional<double> &v) {
    v = LeerMonto(ui->EdtMonto->text());
    return v || refusar(ui->EdtMonto, MontoMal);
}

void TFormModBoleta::EdtNumeroEnter() {
    std::optional<double> v;
    if (!numero(v))
        return;
    ui->EdtFecha->setFocus();
    ui->EdtFecha->selectAll();
}

void TFormModBoleta::EdtFechaEnter() {
    std::optional<QDateTime> v;
    if (!fecha(v))
        return;
    ui->EdtMonto->setFocus();
    ui->EdtMonto->selectAll();
}

void TFormModBoleta::EdtMontoEnter() {
    std::optional<double> v;
    if (monto(v))
        ui->OK->setFocus();
}

void TFormModBoleta::OKClick() {
    std::optional<double> n, m;
    std::optional<QDateTime> f;
    // Short-circuits at the first bad field, so only that field's message shows and takes the
    // focus.
    if (!numero(n) || !fecha(f) || !monto(m))
        return;
    const Boleta antes{BoletaAnterior, FechaAnterior, MontoAnterior, CajaAnterior};
    // The cash box cannot be edited: the corrected receipt always keeps the old one's box.
    const Boleta despues{*n, *f, *m, CajaAnterior};
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            const Resultado r = DatosCorrelativos::Corregir(t, antes, despues);
            if (r != Resultado::Cambiada)
                throw Rechazo{r};
        });
    } catch (const Rechazo &x) {
        Dialogos::Mensaje(Mensaje(x.r));
        // These two results can be mended by another number, so the dialog stays open on the
        // number box; a missing or repeated receipt closes it as rejected.
        if (x.r == Resultado::NumeroUsado || x.r == Resultado::SobreContador) {
            ui->EdtNumero->setFocus();
            ui->EdtNumero->selectAll();
        } else {
            reject();
        }
        return;
    }
    // Set only after a committed change, so ubicar searches for the new number.
    BoletaFinal = *n;
    Dialogos::Mensaje(QString::fromUtf8(Cambiados));
    accept();
}

// ---------------------------------------------------------------------------------------

TFormCorre::TFormCorre(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFormCorre), correlativos_(new ModeloTabla(this)),
      boletas_(new ModeloTabla(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::CambiaFont(this);
    ui->DBGrid1->setModel(correlativos_);
    ui->DBGrid2->setModel(boletas_);
    // Both grids are read-only and select whole single rows; Tab leaves the grid instead of moving
    // between cells.
    for (QTableView *g : {ui->DBGrid1, ui->DBGrid2}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setTabKeyNavigation(false);
    }
    // The filter lets Enter on the receipts grid open the correction, as a double click does.
    ui->DBGrid2->installEventFilter(this);
    connect(ui->DBGrid2, &QTableView::doubleClicked, this,
            [this] { Protegido([this] { ModificarBoleta(); }); });
    connect(ui->ComboCaja, &QComboBox::currentIndexChanged, this,
            [this](int i) { Protegido([this, i] { ComboCajaChange(i); }); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TFormCorre::~TFormCorre() {
    delete ui;
}

void TFormCorre::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Runs on every show, so the lists reflect corrections made since the last time.
    Protegido([this] {
        CargarInfoCaja();
        abrirTablas();
    });
}

void TFormCorre::CargarInfoCaja() {
    // Blocking signals keeps clear and addItems from calling ComboCajaChange and reloading the
    // receipts for each step.
    const QSignalBlocker sin(ui->ComboCaja);
    ui->ComboCaja->clear();
    ui->ComboCaja->addItems(NombresCajas());
    // No box chosen: every receipt shows.
    ui->ComboCaja->setCurrentIndex(-1);
}

void TFormCorre::abrirTablas() {
    // The counters are reloaded first, then the receipts through ComboCajaChange with whatever box
    // is chosen.
    DatosCorrelativos::AbrirContadores(*correlativos_, MainDataModule->TendaroDB);
    correlativos_->fijarDecimales(0, 0);
    ComboCajaChange(ui->ComboCaja->currentIndex());
}

void TFormCorre::ComboCajaChange(int indice) {
    DatosCorrelativos::AbrirBoletas(*boletas_, MainDataModule->TendaroDB,
                                    indice < 0 ? std::nullopt
                                               : std::optional(ui->ComboCaja->itemText(indice)));
    boletas_->fijarDecimales(0, 0);
    // Columns 0 and 2 are the receipt number and the amount, the same order ModificarBoleta reads.
    boletas_->fijarDecimales(2, 0);
    if (boletas_->rowCount() > 0)
        ui->DBGrid2->setCurrentIndex(boletas_->index(0, 0));
}

void TFormCorre::ModificarBoleta() {
    const int r = ui->DBGrid2->currentIndex().row();
    // Without a current row, or with one beyond the model, nothing opens.
    if (r < 0 || r >= boletas_->rowCount())
        return;
    const bd::Fila &f = boletas_->fila(r);
    // Columns are read as number, date, amount and box, the order Boleta takes them.
    const Boleta b{f[0].toDouble(), f[1].toDateTime(), f[2].toDouble(), f[3].toString()};
    TFormModBoleta d(this);
    d.Cargar(b);
    Pantallas::MostrarModal(&d);
    // Reloading moves the rows, so the receipt is found again by its final number and its box.
    abrirTablas();
    ubicar(d.BoletaFinal, b.caja);
}

void TFormCorre::ubicar(double boleta, const QString &caja) {
    // The loop goes on while traerHasta reports row r available, and ends when the rows run out
    // without a match.
    for (int r = 0; boletas_->traerHasta(r); ++r) {
        const bd::Fila &f = boletas_->fila(r);
        // The number is compared exactly as a double, together with the box name, since a number
        // repeats across boxes.
        if (f[0].toDouble() == boleta && f[3].toString() == caja) {
            ui->DBGrid2->setCurrentIndex(boletas_->index(r, 0));
            ui->DBGrid2->selectRow(r);
            return;
        }
    }
}

bool TFormCorre::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->DBGrid2 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Protegido([this] { ModificarBoleta(); });
            // Returning true keeps the grid from handling Enter itself.
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}
