/*
 * Drives the screen that moves stock from the warehouse to the sales floor. A code is typed or
 * found by search and looked up, and its stock is read. The quantity is checked against what is
 * left in the warehouse and against the floor maximum, then saved through DatosBodega::Mover. This
 * cash box's list of moves is reloaded after each save and on every show. It is emptied on the
 * first show after MarcarApertura and in reject. codigo_, medida_, the stock figures and movido_
 * carry the chosen product between IngresoCodigoEnter, CantidadEnter and OtroProductoClick.
 */
#include "back_office/SalidaBodega.h"

#include "back_office/BuscaProducto.h"
#include "back_office/DatosBodega.h"
#include "back_office/DatosProducto.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/Pendientes.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TSalidaBodega.h"

#include <QKeyEvent>

#include <cmath>

namespace SalidaBodega {

std::optional<double> Cantidad(const QString &texto, const QString &medida) {
    const auto q = Numero::Leer(texto, Numero::Clase::Cantidad);
    // Zero, negative and unreadable texts are all refused.
    if (!q || *q <= 0)
        return std::nullopt;
    // For Unidad any fraction such as 2.5 is refused; for other measures 2.5 passes.
    if (medida == QLatin1String("Unidad") && *q != std::floor(*q))
        return std::nullopt;
    return q;
}

QString Corto(double x) {
    QString t = QString::number(Redondeo::Cantidad(x), 'f', 3);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // Example: 1.250 becomes 1.25 and 3.000 becomes 3. A small negative printed as -0.000 would be
    // left as -0, so it is shown as 0.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

} // namespace SalidaBodega

using namespace SalidaBodega;

TSalidaBodega::TSalidaBodega(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TSalidaBodega), lista_(new ModeloTabla(this)),
      busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Cantidad});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    ui->DBGrilla->setModel(lista_);
    ui->DBGrilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->DBGrilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Both filters send keys to eventFilter: keypad plus on the code box opens the search, and Tab
    // or Enter on the grid moves focus to the buttons.
    ui->DBGrilla->installEventFilter(this);
    ui->IngresoCodigo->installEventFilter(this);
    AlEnter(ui->IngresoCodigo, [this] { IngresoCodigoEnter(); });
    AlEnter(ui->Cantidad, [this] { CantidadEnter(); });
    connect(ui->OtroProducto, &QPushButton::clicked, this, &TSalidaBodega::OtroProductoClick);
    // QDialog turns the close of a visible dialog into reject, so Terminar also goes through the
    // end-of-work question.
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 32); });
}

TSalidaBodega::~TSalidaBodega() {
    delete ui;
}

void TSalidaBodega::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Only the first show after MarcarApertura empties the list; later shows keep the moves
    // already made.
    if (apertura_) {
        vaciar();
        apertura_ = false;
    }
    cargarLista();
    // With no code typed, focus goes to the code box; otherwise it goes to OtroProducto.
    if (ui->IngresoCodigo->text().isEmpty())
        ui->IngresoCodigo->setFocus();
    else
        ui->OtroProducto->setFocus();
}

void TSalidaBodega::vaciar() {
    try {
        MainDataModule->Guardar([](bd::Transaccion &t) {
            // Deletes this cash box's rows, chosen by NombreCaja, in one saved transaction. A
            // database error is shown and the screen carries on.
            DatosBodega::VaciarLista(t, Ajustes::Actual().caja.NombreCaja);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TSalidaBodega::cargarLista() {
    try {
        MainDataModule->Leer([this](bd::Transaccion &t) {
            lista_->cargar(t, QString::fromLatin1(DatosBodega::SqlLista),
                           {Ajustes::Actual().caja.NombreCaja});
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    lista_->fijarDecimales(1, 2);
    lista_->fijarDecimales(2, 0);
}

// Returns false on a database error, which is already shown, or when LeerStock finds nothing. The
// stock boxes and sala_, negocio_ and maxSala_ change only on success.
bool TSalidaBodega::leerStock() {
    std::optional<DatosBodega::Stock> s;
    try {
        s = MainDataModule->Leer(
            [this](bd::Transaccion &t) { return DatosBodega::LeerStock(t, codigo_); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    if (!s)
        return false;
    ui->StockBodega->setText(Redondeo::Mascara(s->bodega, u"0.00"));
    ui->StockSala->setText(Redondeo::Mascara(s->sala, u"0.00"));
    sala_ = s->sala;
    negocio_ = s->negocio;
    maxSala_ = s->maxSala;
    return true;
}

void TSalidaBodega::IngresoCodigoEnter() {
    const QString texto = ui->IngresoCodigo->text().trimmed();
    std::optional<DatosProducto::Producto> p;
    try {
        if (!texto.isEmpty())
            p = MainDataModule->Leer(
                [&](bd::Transaccion &t) { return DatosProducto::BuscarPorCodigo(t, texto); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // Reset on every lookup so a new code never inherits a finished move.
    movido_ = false;
    // An empty text skips the database and is reported like an unknown code. Clearing codigo_
    // makes CantidadEnter send focus back to the code box.
    if (!p) {
        codigo_.clear();
        Dialogos::Mensaje(QStringLiteral("Producto no Ingresado en la Base"));
        ui->IngresoCodigo->setFocus();
        ui->IngresoCodigo->selectAll();
        return;
    }
    codigo_ = p->codigo;
    medida_ = p->medida;
    ui->Descripcion->setText(p->descripcion);
    // Without stock figures, focus goes to OtroProducto instead of Cantidad.
    if (!leerStock()) {
        Dialogos::Mensaje(QStringLiteral("Problemas con la base de Stock."));
        ui->OtroProducto->setFocus();
        return;
    }
    ui->Cantidad->setFocus();
}

void TSalidaBodega::CantidadEnter() {
    if (codigo_.isEmpty()) {
        ui->IngresoCodigo->setFocus();
        return;
    }
    auto rehacer = [this] {
        ui->Cantidad->setFocus();
        ui->Cantidad->selectAll();
    };
    const auto q = Cantidad(ui->Cantidad->text(), medida_);
    if (!q) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar una cantidad válida mayor a 0."));
        rehacer();
        return;
    }
    // The warehouse holds the shop total less the floor. Example: negocio_ 50 and sala_ 45 leave
    // 5, so a request for 8 first asks with "En Bodega queda 5".
    const double bodega = negocio_ - sala_;
    if (bodega < *q && !Dialogos::Pregunta(QStringLiteral("En Bodega queda ") + Corto(bodega) +
                                           QStringLiteral(" del producto. Desea realizar la "
                                                          "operación?"))) {
        rehacer();
        return;
    }
    // Example: maxSala_ 60, sala_ 45 and quantity 20 pass the maximum by 5 and ask first.
    // Answering no to either question reselects the quantity for retyping.
    if (maxSala_ < sala_ + *q &&
        !Dialogos::Pregunta(QStringLiteral("El Stock Máximo de Sala de Venta es sobrepasado en ") +
                            Corto(sala_ + *q - maxSala_) +
                            QStringLiteral(". Desea ingresar a Sala de todas formas?"))) {
        rehacer();
        return;
    }
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // Reads TraspasoSinBodega and the cash box number from the current settings. movido_
            // is set only when the save returns without error.
            DatosBodega::Mover(t, codigo_, *q, Ajustes::Actual().tienda.TraspasoSinBodega,
                               Ajustes::Actual().caja.NumeroCaja);
        });
        movido_ = true;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    // Reloaded even after a failed save, so the list and the stock boxes show what the database
    // holds.
    cargarLista();
    leerStock();
    ui->OtroProducto->setFocus();
}

void TSalidaBodega::limpiarProducto() {
    for (QLineEdit *e :
         {ui->IngresoCodigo, ui->Descripcion, ui->Cantidad, ui->StockBodega, ui->StockSala})
        e->clear();
    codigo_.clear();
    medida_.clear();
    movido_ = false;
}

// The cases, in order: no code typed; a move done, which clears the product; a product found but
// not moved, which returns to the quantity; a code not found, which is selected for retyping.
void TSalidaBodega::OtroProductoClick() {
    if (ui->IngresoCodigo->text().isEmpty()) {
        ui->IngresoCodigo->setFocus();
    } else if (movido_) {
        limpiarProducto();
        ui->IngresoCodigo->setFocus();
    } else if (!codigo_.isEmpty()) {
        ui->Cantidad->setFocus();
    } else {
        ui->IngresoCodigo->setFocus();
        ui->IngresoCodigo->selectAll();
    }
}

void TSalidaBodega::buscar() {
    // A cancelled search clears the code box. On success the code in CodigoBuscado goes through
    // the same Enter path as a typed code.
    if (!BuscaProducto(*busqueda_, QStringLiteral("Salida Bodega - Busqueda Producto"),
                       BusquedaPendiente, CodigoBuscado)) {
        ui->IngresoCodigo->clear();
        return;
    }
    ui->IngresoCodigo->setText(CodigoBuscado);
    IngresoCodigoEnter();
}

void TSalidaBodega::reject() {
    // Asks only when a code is typed, and answering no keeps the screen open. Otherwise the
    // product and this cash box's rows are cleared before closing.
    if (!ui->IngresoCodigo->text().isEmpty() &&
        !Dialogos::Pregunta(QStringLiteral("Desea Terminar la Salida de Productos de Bodega?")))
        return;
    limpiarProducto();
    vaciar();
    cargarLista();
    ui->IngresoCodigo->setFocus();
    TPantalla::reject();
}

void TSalidaBodega::keyPressEvent(QKeyEvent *e) {
    // F5 opens the price screen with whatever the code box holds, even an empty text, and the base
    // class never sees the key.
    if (e->key() == Qt::Key_F5) {
        AbrirTModPrecio(this, ui->IngresoCodigo->text());
        return;
    }
    TPantalla::keyPressEvent(e);
}

bool TSalidaBodega::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only the keypad plus opens the search; the plus on the main keyboard is typed as usual.
        if (o == ui->IngresoCodigo && k->key() == Qt::Key_Plus &&
            (k->modifiers() & Qt::KeypadModifier)) {
            buscar();
            return true;
        }
        if (o == ui->DBGrilla) {
            // Shift+Tab may arrive as Backtab or as Tab with Shift, so both are caught.
            if (k->key() == Qt::Key_Backtab ||
                (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier))) {
                ui->OtroProducto->setFocus();
                return true;
            }
            // Enter and Tab leave the grid for Terminar instead of moving within it.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                k->key() == Qt::Key_Tab) {
                ui->Terminar->setFocus();
                return true;
            }
        }
    }
    return TPantalla::eventFilter(o, e);
}
