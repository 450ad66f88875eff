/*
 * Runs the stock analysis and shows its result. TFormPar checks the period, the days of cover and
 * the family field by field, then copies them as text into its TFrm_Super. TFrm_Super::Analizar
 * parses them and runs AnalisisStock::Analizar in one write transaction. That function computes
 * each product's figures with Calcular and writes them in blocks. On success the grid is reloaded
 * from DatosAnalisis::SqlAnalisis, and the result screen replaces the dialog. The dates are
 * rewritten as "mm/dd/yyyy" along the way, and ImprimeAnalisis hands those rewritten strings to
 * the report.
 */
#include "back_office/AnalisisStock.h"

#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/Varios.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TFormPar.h"
#include "ui_TFrm_Super.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace AnalisisStock {

// Scales x so that the n-th decimal becomes the units digit, lets Redondeo::Pesos round there and
// scales back. For example, n = 2 turns 3.14159 into 314.159 before rounding.
double RedondearAnalisis(int n, double x) {
    const double escala = std::pow(10.0, n);
    return Redondeo::Pesos(x * escala) / escala;
}

// Example: negocio 100, costo 5, vendido 50, devuelto 5, 15 days with movement, a 30-day period
// and 10 days of cover give venta 45, vtaProm 3 and diasInv 33.33. They also give vtaPerdida 45,
// capitalIn (33.33 − 30) × 3 × 5 = 49.95, stockMin 30 and stockMax 45.
Cifras Calcular(double negocio, double costo, const Movimiento &m, int diasPeriodo,
                int diasCobertura) {
    Cifras c;
    c.saldo = Redondeo::Pesos(negocio);
    const double cost = Redondeo::Pesos(costo);
    c.venta = Redondeo::Pesos(m.vendido) - Redondeo::Pesos(m.devuelto);
    c.diasStock = m.diasConMovimiento;
    c.diasSinStock = diasPeriodo - m.diasConMovimiento;
    c.vtaProm = c.diasStock != 0 ? RedondearAnalisis(2, c.venta / c.diasStock) : 0;
    c.diasInv = c.vtaProm != 0 ? RedondearAnalisis(2, c.saldo / c.vtaProm) : 0;
    c.vtaPerdida = RedondearAnalisis(2, c.vtaProm * c.diasSinStock);
    // Gives a negative value when the stock lasts under 30 days; the loop below turns that into 0.
    c.capitalIn = RedondearAnalisis(2, (c.diasInv - 30) * c.vtaProm * cost);
    c.stockMin = RedondearAnalisis(2, diasCobertura * c.vtaProm);
    c.stockMax = RedondearAnalisis(2, c.vtaProm * 15);
    // Only these five figures are floored at 0. saldo, venta and vtaProm keep their sign, so
    // returns that exceed sales leave vtaProm negative.
    for (double *x : {&c.diasInv, &c.vtaPerdida, &c.capitalIn, &c.stockMin, &c.stockMax})
        if (*x < 0)
            *x = 0;
    return c;
}

// Products and movements are read before Vaciar empties the table. With no products the table is
// left empty and 0 is returned.
int Analizar(bd::Transaccion &t, const Parametros &p, const std::function<void(int, int)> &avance) {
    const bool todas = p.familia == QLatin1String("TODAS");
    const QVector<DatosAnalisis::Producto> productos =
        DatosAnalisis::Productos(t, todas ? std::nullopt : std::optional<QString>(p.familia));
    const QHash<QString, Movimiento> movimientos = DatosAnalisis::Movimientos(t, p.desde, p.hasta);
    // The range counts both ends, so desde equal to hasta is a 1-day period.
    const int diasPeriodo = int(p.desde.daysTo(p.hasta)) + 1;
    DatosAnalisis::Vaciar(t);
    int hechos = 0;
    QVector<DatosAnalisis::Renglon> bloque;
    bloque.reserve(DatosAnalisis::RenglonesPorSentencia);
    for (const DatosAnalisis::Producto &f : productos) {
        // A product missing from the movements hash gets a default-constructed Movimiento from
        // QHash::value.
        bloque.push_back({f, Calcular(f.negocio, f.costo, movimientos.value(f.codigo),
                                      diasPeriodo, p.dias)});
        // Writes the block when it is full or when it holds the last product. Example: 250
        // products and blocks of 100 are written at 100, 200 and 250, and avance is told after
        // each write.
        if (bloque.size() < DatosAnalisis::RenglonesPorSentencia &&
            hechos + bloque.size() < productos.size())
            continue;
        DatosAnalisis::Grabar(t, bloque);
        hechos += int(bloque.size());
        bloque.clear();
        if (avance)
            avance(hechos, int(productos.size()));
    }
    return hechos;
}

QString FechaInforme(const QDate &d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace AnalisisStock

using namespace AnalisisStock;

namespace {
// Shown by fechaEnter and OKClick when a date does not parse.
const char *const MsgFecha = "Formato de Fecha incorrecto. Debe ser fecha válida en formato "
                             "dd/mm/aa (día/mes/año).";
// Shown by salida when the operator leaves a field that was edited but not confirmed with Enter.
const char *const MsgRecuerde = "Recuerde presionar ENTER para confirmar cada dato";
} // namespace

TFrm_Super::TFrm_Super(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFrm_Super), modelo_(new ModeloTabla(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    ui->Grilla->setModel(modelo_);
    ui->Grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->Grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The filter sends Enter on the grid to the Terminar button.
    ui->Grilla->installEventFilter(this);
    connect(ui->Imprimir, &QPushButton::clicked, this, &TFrm_Super::ImprimeAnalisis);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TFrm_Super::~TFrm_Super() {
    delete ui;
}

// FechaIni and FechaFin must still hold the dates as the operator typed them: they are parsed here
// and then overwritten in report format.
bool TFrm_Super::Analizar(const std::function<void(int, int)> &avance) {
    const auto desde = Informes::LeerFecha(FechaIni);
    const auto hasta = Informes::LeerFecha(FechaFin);
    if (!desde || !hasta)
        return false;
    ui->Titulo->setText(QStringLiteral("Análisis de Stock Desde ") + FechaIni +
                        QStringLiteral(" Hasta ") + FechaFin);
    FechaIni = FechaInforme(*desde);
    FechaFin = FechaInforme(*hasta);
    Parametros p;
    p.desde = *desde;
    p.hasta = *hasta;
    // Dias holds what OKClick wrote with QString::number; text that toInt cannot read gives 0 days
    // of cover.
    p.dias = Dias.toInt();
    p.familia = Familia;
    try {
        // All or nothing: a failure keeps the last analysis.
        MainDataModule->Guardar([&](bd::Transaccion &t) { AnalisisStock::Analizar(t, p, avance); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        // On failure the table keeps the previous analysis and the grid is not reloaded.
        return false;
    }
    mostrar();
    return true;
}

void TFrm_Super::mostrar() {
    try {
        // On a read error the message is shown, but the titles and decimals are still applied to
        // whatever the model holds.
        MainDataModule->Leer([this](bd::Transaccion &t) {
            modelo_->cargar(t, DatosAnalisis::SqlAnalisis);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    modelo_->fijarTitulos({QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                           QStringLiteral("SALDO"), QStringLiteral("VENTA"),
                           QStringLiteral("Vta Prom x Día"), QStringLiteral("Aprovisionamiento"),
                           QStringLiteral("Pérdida de Ventas"), QStringLiteral("Capital Inmóvil"),
                           QStringLiteral("Stock Mínimo"), QStringLiteral("Stock Máximo")});
    // Columns 2 to 9 are the eight numeric figures that follow the code and the description.
    for (int c = 2; c < 10; ++c)
        modelo_->fijarDecimales(c, 2);
    ui->Grilla->setFocus();
}

void TFrm_Super::ImprimeAnalisis() {
    using V = Informe::Valor;
    // The parameters go in the order dates, days, family; after Analizar the dates are in
    // "mm/dd/yyyy".
    Informes::EjecutarInforme(
        QStringLiteral("AnalisisStock.rpt"),
        {V::Texto(FechaIni), V::Texto(FechaFin), V::Texto(Dias), V::Texto(Familia)});
}

bool TFrm_Super::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->Grilla && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Enter on the grid is consumed and moves focus to Terminar.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            ui->Terminar->setFocus();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------

TFormPar::TFormPar(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFormPar), super_(new TFrm_Super(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Dias});
    prepararTeclado(ui->Cancelar);
    Marco::Vestir(this);
    ui->Barra->hide();
    // textEdited fires only on the operator's typing, not on setText. An edited field must
    // therefore be confirmed with Enter again before salida lets it go quietly.
    for (QLineEdit *e : {ui->FechDe, ui->FechHa, ui->Dias}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, e] { confirmada_[e] = false; });
    }
    ui->Familia->installEventFilter(this);
    connect(ui->OK, &QPushButton::clicked, this, &TFormPar::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormPar::~TFormPar() {
    delete ui;
}

// "TODAS" is always first, and Analizar compares against that exact text to mean every family. A
// database error leaves it as the only choice.
void TFormPar::CargaFamilias() {
    ui->Familia->clear();
    ui->Familia->addItem(QStringLiteral("TODAS"));
    try {
        ui->Familia->addItems(
            MainDataModule->Leer([](bd::Transaccion &t) { return Varios::Familias(t); }));
    } catch (const bd::Error &) {
        // The list keeps "TODAS".
    }
    ui->Familia->setCurrentIndex(0);
}

// Every showing resets the form: the period runs from 90 days before today to today, the days of
// cover are 10, and the confirmation and Shift flags are cleared.
void TFormPar::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    CargaFamilias();
    const QDate hoy = Reloj::Hoy();
    ui->FechDe->setText(hoy.addDays(-90).toString(QStringLiteral("dd/MM/yyyy")));
    ui->FechHa->setText(hoy.toString(QStringLiteral("dd/MM/yyyy")));
    ui->Dias->setText(QStringLiteral("10"));
    confirmada_.clear();
    atras_.clear();
    ui->Barra->hide();
    ui->FechDe->selectAll();
    ui->FechDe->setFocus();
}

// A date that does not parse keeps the focus with a message. A valid one marks the field as
// confirmed, moves on, and selects the next field's text when it is a line edit.
void TFormPar::fechaEnter(QLineEdit *e, QWidget *siguiente) {
    if (!Informes::LeerFecha(e->text())) {
        Dialogos::Mensaje(QString::fromUtf8(MsgFecha));
        e->setFocus();
        return;
    }
    confirmada_[e] = true;
    siguiente->setFocus();
    if (auto *l = qobject_cast<QLineEdit *>(siguiente))
        l->selectAll();
}

bool TFormPar::diasValidos() {
    const auto d = Numero::Leer(ui->Dias->text(), Numero::Clase::Pesos);
    // Only a value that cannot be read, or one above 10, is rejected; 10 itself passes.
    const char *m = !d ? "Valor incorrecto" : *d > 10 ? "No puede exceder de 10 dias" : nullptr;
    if (!m)
        return true;
    Dialogos::Mensaje(QString::fromUtf8(m));
    ui->Dias->setFocus();
    return false;
}

// Nothing is checked while the analysis runs, while the dialog is hidden, or when the focus went
// to Cancelar, so cancelling is never held up.
void TFormPar::salida(QWidget *w) {
    if (ocupado_ || !isVisible() || focusWidget() == ui->Cancelar)
        return;
    if (atras_.value(w, false)) {
        // Shift alone just before: moving back skips the check once.
        atras_[w] = false;
        return;
    }
    // Dias is checked on every exit, confirmed or not. The check runs after the focus change
    // completes, and its conditions are tested again at that point.
    if (w == ui->Dias) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !ocupado_ && focusWidget() != ui->Cancelar)
                diasValidos();
        });
        return;
    }
    // A field confirmed with Enter and not edited since is left without a reminder.
    if (confirmada_.value(w, false))
        return;
    // Deferred to the event loop, so the message and the return of focus happen after the current
    // focus change. The guards are tested again when it runs.
    QTimer::singleShot(0, this, [this, w] {
        if (!isVisible() || ocupado_ || focusWidget() == ui->Cancelar)
            return;
        Dialogos::Mensaje(QString::fromUtf8(MsgRecuerde));
        w->setFocus();
    });
}

bool TFormPar::eventFilter(QObject *o, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(o);
    // While the analysis runs, every key press and release on the filtered fields is dropped.
    if (ocupado_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease))
        return true;
    if (w && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Shift marks the field; any later key other than Tab or Backtab clears the mark.
        // Shift+Tab therefore reaches salida with the mark set and skips the check.
        if (k->key() == Qt::Key_Shift) {
            atras_[w] = true;
        } else {
            if (k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Tab)
                atras_[w] = false;
            // Enter moves through the fields in order: FechDe, FechHa, Dias, Familia, then OK. It
            // is always consumed, as the AlEnter header explains.
            if (enter) {
                if (w == ui->FechDe)
                    fechaEnter(ui->FechDe, ui->FechHa);
                else if (w == ui->FechHa)
                    fechaEnter(ui->FechHa, ui->Dias);
                else if (w == ui->Dias) {
                    if (diasValidos())
                        ui->Familia->setFocus();
                } else if (w == ui->Familia)
                    ui->OK->setFocus();
                return true;
            }
        }
    } else if (w && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Focus moves made by setFocus() carry another reason, so the code's own focus changes
        // never trigger salida.
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason)
            salida(w);
    }
    return TPantalla::eventFilter(o, e);
}

void TFormPar::OKClick() {
    // Both dates and the days are checked again here, whether or not they were confirmed. The
    // focus goes to the first date that fails.
    const auto desde = Informes::LeerFecha(ui->FechDe->text());
    const auto hasta = Informes::LeerFecha(ui->FechHa->text());
    if (!desde || !hasta) {
        Dialogos::Mensaje(QString::fromUtf8(MsgFecha));
        (desde ? ui->FechHa : ui->FechDe)->setFocus();
        return;
    }
    if (!diasValidos())
        return;
    // The fields are rewritten in normalised "dd/MM/yyyy" before being copied, because TFrm_Super
    // parses these strings again.
    ui->FechDe->setText(desde->toString(QStringLiteral("dd/MM/yyyy")));
    ui->FechHa->setText(hasta->toString(QStringLiteral("dd/MM/yyyy")));
    super_->FechaIni = ui->FechDe->text();
    super_->FechaFin = ui->FechHa->text();
    super_->Dias =
        QString::number(Numero::Leer(ui->Dias->text(), Numero::Clase::Pesos).value_or(0));
    super_->Familia = ui->Familia->currentText();
    // The operator waits: keys are held back, the bar still paints.
    ocupado_ = true;
    ui->Barra->setValue(0);
    ui->Barra->show();
    const bool hecho = super_->Analizar([this](int hechos, int total) {
        ui->Barra->setMaximum(total);
        ui->Barra->setValue(hechos);
        // Repaints the bar while input events stay queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    ui->Barra->hide();
    ocupado_ = false;
    // A failed analysis leaves the dialog open with its values; the error has already been shown.
    if (!hecho)
        return;
    // The result screen replaces this dialog; closing it goes back to the menu.
    accept();
    Pantallas::MostrarModal(super_);
}
