/*
 * Lists sale notes in a paged grid, filtered by number, state and date range, and lets a user with
 * the privilege annul pending notes, print a report of the filter or open one note's lines. The
 * filter boxes form a chain walked with Enter through eventFilter; each step checks its box, often
 * re-queries, and then moves focus on. filtro turns the boxes into a NotasVenta::Filtro, which
 * consultar hands to a PaginasPorClave model that reads further pages as the grid scrolls.
 * TForm_DetalleNotaVenta is the modal dialog that shows one note's lines.
 */
#include "sale_room/MantGuias.h"

#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TForm_DetalleNotaVenta.h"
#include "ui_TMantGuias.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {
const char *const FechaIncorrecta =
    "Fecha incorrecta. Ingrese nuevamente en formato dd/mm/aaaa (día/mes/año) .";
// These are the indexes of the Periodo combo as PeriodoEnter reads them; the first index takes the
// default branch.
enum { UltimosTresMeses, MesActual, OtroPeriodo };

QString fecha(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Each row may have its own length, and the first cell is selected only when there is a row.
void llenar(QTableWidget *g, const QVector<QStringList> &textos) {
    g->setRowCount(int(textos.size()));
    for (int i = 0; i < int(textos.size()); ++i)
        for (int c = 0; c < textos[i].size(); ++c)
            g->setItem(i, c, new QTableWidgetItem(textos[i][c]));
    if (!textos.isEmpty())
        g->setCurrentCell(0, 0);
}
} // namespace

TMantGuias::TMantGuias(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMantGuias), modelo_(new ModeloTabla(this)) {
    ui->setupUi(this);
    // The number box set up just below accepts digits only.
    prepararTeclado(ui->Terminar);
    ::Numero::Validar({ui->Opcion}, ::Numero::Teclas::Cifras);
    // Each cell is formatted only when the grid shows it.
    modelo_->fijarTitulos({QStringLiteral("Numero"), QStringLiteral("Nota de Venta"),
                           QStringLiteral("SubTotal"), QStringLiteral("Descuento"),
                           QStringLiteral("Total"), QStringLiteral("Estado"),
                           QStringLiteral("Fecha")});
    // Columns 2 to 4 hold money and show two decimals. Column 5 holds a state code, shown as the
    // text NotasVenta::DescEstado gives.
    for (int c : {2, 3, 4})
        modelo_->fijarDecimales(c, 2);
    modelo_->fijarTexto(5, [](const QVariant &v) { return NotasVenta::DescEstado(v.toInt()); });
    ui->Grilla->setModel(modelo_);
    SeguirFilas(ui->Grilla, modelo_);
    ui->Grilla->horizontalHeader()->setStretchLastSection(true);
    // Key presses in these widgets reach eventFilter, which drives the Enter chain.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Listar, ui->Opcion, ui->Estado,
                                                        ui->Periodo, ui->DesdeFecha,
                                                        ui->HastaFecha, ui->Grilla})
        w->installEventFilter(this);
    connect(ui->Anular, &QPushButton::clicked, this, &TMantGuias::AnularClick);
    connect(ui->AnulaTodas, &QPushButton::clicked, this, &TMantGuias::AnulaTodasClick);
    connect(ui->Imprimir, &QPushButton::clicked, this, &TMantGuias::ImprimirClick);
    connect(ui->Detalle, &QPushButton::clicked, this, &TMantGuias::DetalleClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
}

TMantGuias::~TMantGuias() { delete ui; }

void TMantGuias::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Only a show the program asks for resets the screen; a show from the window system, such as
    // restoring the window, leaves the filters as they were.
    if (!e->spontaneous())
        Inicializa();
}

void TMantGuias::fechasEditables(bool si) {
    for (QLineEdit *e : {ui->DesdeFecha, ui->HastaFecha}) {
        e->setReadOnly(!si);
        e->setStyleSheet(si ? QString() : QStringLiteral("background-color: aqua;"));
    }
}

// Restores the defaults: first combo entries, an empty number box that stays locked until Listar
// is entered, and the last 90 days with both date boxes locked.
void TMantGuias::Inicializa() {
    ui->Listar->setCurrentIndex(0);
    ui->Estado->setCurrentIndex(0);
    ui->Periodo->setCurrentIndex(0);
    ui->Opcion->clear();
    const QDate hoy = Reloj::Hoy();
    ui->DesdeFecha->setText(fecha(hoy.addDays(-90)));
    ui->HastaFecha->setText(fecha(hoy));
    ui->Opcion->setReadOnly(true);
    ui->Opcion->setStyleSheet(QStringLiteral("background-color: aqua;"));
    fechasEditables(false);
    ui->Listar->setFocus();
}

// The filter on the screen; a wrong number or date is reported (when asked) and gives nothing.
std::optional<NotasVenta::Filtro> TMantGuias::filtro(bool avisar) {
    NotasVenta::Filtro f;
    // An empty box adds no number to the filter. A number that does not parse, or text longer than
    // 10 characters, fails and leaves focus in the box.
    if (!ui->Opcion->text().trimmed().isEmpty()) {
        f.numero = NotasVenta::Numero(ui->Opcion->text().trimmed());
        if (!f.numero || ui->Opcion->text().trimmed().size() > 10) {
            if (avisar)
                Dialogos::Mensaje(QString::fromUtf8(NotasVenta::NumeroIncorrecto));
            ui->Opcion->selectAll();
            ui->Opcion->setFocus();
            return std::nullopt;
        }
    }
    // The dates, and with them the state, enter the filter only when both date boxes have text;
    // otherwise the filter has neither range nor state.
    if (!ui->DesdeFecha->text().trimmed().isEmpty() && !ui->HastaFecha->text().trimmed().isEmpty()) {
        const auto d = Informes::LeerFecha(ui->DesdeFecha->text());
        const auto h = Informes::LeerFecha(ui->HastaFecha->text());
        // Focus goes to the box that failed: Hasta when Desde parsed, otherwise Desde.
        if (!d || !h) {
            if (avisar)
                Dialogos::Mensaje(QString::fromUtf8(FechaIncorrecta));
            (d ? ui->HastaFecha : ui->DesdeFecha)->setFocus();
            return std::nullopt;
        }
        f.desde = NotasVenta::InicioDia(*d);
        f.hasta = NotasVenta::FinDia(*h);
        f.estado = ui->Estado->currentIndex();
    }
    return f;
}

// With filtrada false every note is listed. With filtrada true, a filter that fails ends the query
// after filtro has shown its message.
void TMantGuias::consultar(bool filtrada) {
    std::optional<NotasVenta::Filtro> f;
    if (filtrada) {
        f = filtro(true);
        if (!f)
            return;
    }
    // The first page and the total; the grid reads on as it scrolls.
    double total = 0;
    try {
        auto notas =
            std::make_unique<PaginasPorClave>(MainDataModule->TendaroDB, NotasVenta::Lista(f));
        // The total must be read before the model takes ownership of the list.
        total = notas->agregado().toDouble();
        modelo_->abrir(std::move(notas));
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    if (modelo_->rowCount() > 0)
        ui->Grilla->setCurrentIndex(modelo_->index(0, 0));
    ui->Total->setText(Redondeo::Mascara(total, u"#,##0.00"));
}

// Returns -1 when there is no current row or it lies beyond the model's rows.
int TMantGuias::filaActual() const {
    const int f = ui->Grilla->currentIndex().row();
    return f >= 0 && f < modelo_->rowCount() ? f : -1;
}

// Starts a fresh, unfiltered listing with the number box open for typing.
void TMantGuias::ListarEnter() {
    Inicializa();
    ui->Opcion->setReadOnly(false);
    ui->Opcion->setStyleSheet(QString());
    ui->Opcion->setFocus();
    consultar(false);
}

// consultar has already shown any error, so filtro is asked again silently, only to decide whether
// focus may move on.
void TMantGuias::OpcionEnter() {
    if (!ui->Opcion->text().trimmed().isEmpty()) {
        consultar(true);
        if (!filtro(false))
            return;
    }
    ui->Estado->setFocus();
}

void TMantGuias::EstadoEnter() {
    consultar(true);
    if (filtro(false))
        ui->Periodo->setFocus();
}

// Each period rewrites both dates: the current month runs from day 1 to today, and the other two
// run from 90 days back. Only OtroPeriodo unlocks the boxes. No query runs until HastaFecha.
void TMantGuias::PeriodoEnter() {
    const QDate hoy = Reloj::Hoy();
    switch (ui->Periodo->currentIndex()) {
    case MesActual:
        fechasEditables(false);
        ui->DesdeFecha->setText(fecha(QDate(hoy.year(), hoy.month(), 1)));
        ui->HastaFecha->setText(fecha(hoy));
        break;
    case OtroPeriodo:
        fechasEditables(true);
        ui->DesdeFecha->setText(fecha(hoy.addDays(-90)));
        ui->HastaFecha->setText(fecha(hoy));
        break;
    default:
        fechasEditables(false);
        ui->DesdeFecha->setText(fecha(hoy.addDays(-90)));
        ui->HastaFecha->setText(fecha(hoy));
        break;
    }
    ui->DesdeFecha->setFocus();
}

// Only the format is checked here; the range is applied when HastaFecha is entered.
void TMantGuias::DesdeFechaEnter() {
    if (!Informes::LeerFecha(ui->DesdeFecha->text())) {
        Dialogos::Mensaje(QString::fromUtf8(FechaIncorrecta));
        ui->DesdeFecha->setFocus();
        return;
    }
    ui->HastaFecha->setFocus();
}

void TMantGuias::HastaFechaEnter() {
    if (!Informes::LeerFecha(ui->HastaFecha->text())) {
        Dialogos::Mensaje(QString::fromUtf8(FechaIncorrecta));
        ui->HastaFecha->setFocus();
        return;
    }
    consultar(true);
    ui->Grilla->setFocus();
}

bool TMantGuias::verificaPrivilegios() {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    return autorizado;
}

// Requires the privilege, the state filter at its first entry, and a current row whose state
// column is 0. Column 0 holds the note number.
void TMantGuias::AnularClick() {
    if (!verificaPrivilegios())
        return;
    const int f = filaActual();
    if (ui->Estado->currentIndex() != 0 || f < 0 || modelo_->fila(f)[5].toInt() != 0) {
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::SoloPendientes));
        return;
    }
    const int nro = modelo_->fila(f)[0].toInt();
    if (!Dialogos::Pregunta(QString::fromUtf8("¿Seguro de anular la Nota de Venta ") +
                            QString::number(nro) + QStringLiteral(" ?")))
        return;
    bool anulada = false;
    try {
        anulada = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return NotasVenta::Anular(t, nro); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    // Charged or annulled at another till since the list was read.
    if (!anulada)
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::SoloPendientes));
    // The list is re-read either way, so the row shows its new state.
    consultar(true);
}

// Notes are annulled only when the model holds them with state 0, one by one inside a single
// Guardar call.
void TMantGuias::AnulaTodasClick() {
    if (!verificaPrivilegios())
        return;
    if (ui->Estado->currentIndex() != 0) {
        Dialogos::Mensaje(QString::fromUtf8(NotasVenta::SoloPendientes));
        return;
    }
    if (!Dialogos::Pregunta(QString::fromUtf8(
            "¿Seguro de anular TODAS las Notas de Venta que están en pantalla ?")))
        return;
    try {
        // Every note of the list, also those the grid has not read yet.
        modelo_->traerTodas();
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            for (const bd::Fila &r : modelo_->filas())
                if (r[5].toInt() == 0)
                    NotasVenta::Anular(t, r[0].toInt());
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    Inicializa();
}

// The four report values are the note number (-1 when the box is empty), the start and end of the
// date range, and the state index.
std::optional<QVector<QVariant>> TMantGuias::ParametrosInforme() const {
    const QString n = ui->Opcion->text().trimmed();
    const auto numero = n.isEmpty() ? std::optional<int>(-1) : NotasVenta::Numero(n);
    const auto d = Informes::LeerFecha(ui->DesdeFecha->text());
    const auto h = Informes::LeerFecha(ui->HastaFecha->text());
    if (!numero || !d || !h)
        return std::nullopt;
    return QVector<QVariant>{*numero, NotasVenta::InicioDia(*d), NotasVenta::FinDia(*h),
                             ui->Estado->currentIndex()};
}

// The message names the number when a typed number fails to parse, and otherwise the dates.
void TMantGuias::ImprimirClick() {
    const auto p = ParametrosInforme();
    if (!p) {
        const QString n = ui->Opcion->text().trimmed();
        Dialogos::Mensaje(QString::fromUtf8(!n.isEmpty() && !NotasVenta::Numero(n)
                                                ? NotasVenta::NumeroIncorrecto
                                                : FechaIncorrecta));
        return;
    }
    Informes::EjecutarInforme(QStringLiteral("NotasdeVentas.rpt"),
                              {Informe::Valor::Numero((*p)[0].toInt()),
                               Informe::Valor::FechaHora((*p)[1].toDateTime()),
                               Informe::Valor::FechaHora((*p)[2].toDateTime()),
                               Informe::Valor::Numero((*p)[3].toInt())});
}

// Does nothing without a current row.
void TMantGuias::DetalleClick() {
    const int f = filaActual();
    if (f < 0)
        return;
    TForm_DetalleNotaVenta d(this);
    d.Cargar(modelo_->fila(f)[0].toInt());
    Pantallas::MostrarModal(&d);
}

// Enter moves through Listar, number, state, period, the two dates, the grid and then Detalle.
// Escape in the grid goes back to Listar. Everything else goes to TPantalla.
bool TMantGuias::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    const int k = static_cast<QKeyEvent *>(e)->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (o == ui->Grilla && k == Qt::Key_Escape) {
        ui->Listar->setFocus();
        return true;
    }
    if (!enter)
        return TPantalla::eventFilter(o, e);
    if (o == ui->Listar)
        ListarEnter();
    else if (o == ui->Opcion)
        OpcionEnter();
    else if (o == ui->Estado)
        EstadoEnter();
    else if (o == ui->Periodo)
        PeriodoEnter();
    else if (o == ui->DesdeFecha)
        DesdeFechaEnter();
    else if (o == ui->HastaFecha)
        HastaFechaEnter();
    else if (o == ui->Grilla)
        ui->Detalle->setFocus();
    else
        return TPantalla::eventFilter(o, e);
    return true;
}

TForm_DetalleNotaVenta::TForm_DetalleNotaVenta(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_DetalleNotaVenta) {
    ui->setupUi(this);
    // CustomizeWindowHint with no title-bar hints removes the frame's buttons, so the dialog is
    // closed through Terminar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    prepararTeclado(ui->Terminar);
    ui->Grilla->horizontalHeader()->setStretchLastSection(true);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_DetalleNotaVenta::~TForm_DetalleNotaVenta() { delete ui; }

void TForm_DetalleNotaVenta::Cargar(int operacion) {
    QVector<bd::Fila> lineas;
    try {
        lineas = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return NotasVenta::Detalle(t, operacion); });
    } catch (const bd::Error &e) {
        // After a read error the grid is filled from an empty list and ends with no rows.
        Dialogos::Error(MensajeFalla(e));
    }
    QVector<QStringList> textos;
    // The quantity shows three decimals and the two money values show two.
    for (const bd::Fila &l : lineas)
        textos << QStringList{l[0].toString().trimmed(), l[1].toString(),
                              Redondeo::Mascara(l[2].toDouble(), u"0.000"),
                              Redondeo::Mascara(l[3].toDouble(), u"0.00"),
                              Redondeo::Mascara(l[4].toDouble(), u"0.00")};
    llenar(ui->Grilla, textos);
}
