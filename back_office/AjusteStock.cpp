/*
 * Implements the stock adjustment screen and its counts dialog. TAjusteStock loads the stock list
 * into a grid. Enter on a row reads the product's stock and catalogue prices in one read
 * transaction, fills TIngresoAjuStock, and shows it read-only unless the level given by Autorizar
 * reaches NivelAjuste. On OK the dialog validates the counts and prices and keeps them in conteo_
 * and precios_. The screen then writes them with RegistrarAjuste in one save transaction, together
 * with the prices first shown, and reloads the grid on the same product. The granted level is
 * dropped when the screen closes.
 */
#include "back_office/AjusteStock.h"

#include "back_office/BuscaProducto.h"
#include "back_office/DatosProducto.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"

#include "ui_TAjusteStock.h"
#include "ui_TIngresoAjuStock.h"

#include <QKeyEvent>

namespace AjusteStock {

bool PuedeAjustar(int nivelAutoriza) {
    return nivelAutoriza >= NivelAjuste;
}

// The quantity is rounded first and then formatted to two decimals. If that text reads back equal
// to q, the third decimal adds nothing and two are shown.
QString TextoCantidad(double x) {
    const double q = Redondeo::Cantidad(x);
    // Two decimals when they hold the whole quantity, else three.
    const bool dos = Redondeo::Formato(q, 2).toDouble() == q;
    return Redondeo::Mascara(q, dos ? u"0.00" : u"0.000");
}

} // namespace AjusteStock

using namespace AjusteStock;

namespace {
const char *const MsgCantidad = "Debe Ingresar una cantidad Válida";
const char *const MsgCosto = "Debe ingresar un valor de Costo mayor o igual a 0.";
const char *const MsgMargen = "Margen debe ser mayor que 0%.";
const char *const MsgPrecio = "Precio de Venta debe ser mayor o igual a 0.";
} // namespace

TIngresoAjuStock::TIngresoAjuStock(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TIngresoAjuStock) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    prepararTeclado(ui->Cancelar);
    Marco::Vestir(this);
    // Counts and the margin read with the comma or the point: none is dropped as typed.
    ::Numero::Validar({ui->RealSala, ui->RealBodega, ui->MkMargen}, ::Numero::Teclas::Cifras);
    ::Numero::Validar({ui->MkCosto, ui->MkPrecio});
    // Enter checks each box and moves on: floor, then warehouse, then OK. From cost it goes to
    // margin, from margin to price, and from price to OK.
    AlEnter(ui->RealSala, [this] { RealSalaEnter(); });
    AlEnter(ui->RealBodega, [this] { RealBodegaEnter(); });
    AlEnter(ui->MkCosto, [this] { CostoMargenEnter(ui->MkMargen); });
    AlEnter(ui->MkMargen, [this] { CostoMargenEnter(ui->MkPrecio); });
    AlEnter(ui->MkPrecio, [this] { MkPrecioEnter(); });
    connect(ui->OK, &QPushButton::clicked, this, &TIngresoAjuStock::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TIngresoAjuStock::CancelarClick);
}

TIngresoAjuStock::~TIngresoAjuStock() {
    delete ui;
}

// Also empties the kept result and the prices flag, so the next product does not inherit this
// one's figures. Both differences restart at 0.
void TIngresoAjuStock::Limpia() {
    for (QLineEdit *e : {ui->Sala, ui->RealSala, ui->Bodega, ui->RealBodega, ui->MkCosto,
                         ui->MkMargen, ui->MkPrecio})
        e->clear();
    ui->AjusteSala->setText(QStringLiteral("0"));
    ui->AjusteBodega->setText(QStringLiteral("0"));
    ui->Producto->clear();
    conteo_ = {};
    precios_.reset();
    conPrecios_ = false;
}

// Each stock figure is shown twice: as the system count (Sala, Bodega) and as the starting real
// count, so an untouched box means no difference. Without prices, the price boxes stay empty and
// OK does not read them.
void TIngresoAjuStock::Llenar(const QString &descripcion, double sala, double bodega,
                              const std::optional<DatosBodega::Precios> &precios, bool porUnidad) {
    porUnidad_ = porUnidad;
    ui->Sala->setText(TextoCantidad(sala));
    ui->RealSala->setText(TextoCantidad(sala));
    ui->Bodega->setText(TextoCantidad(bodega));
    ui->RealBodega->setText(TextoCantidad(bodega));
    ui->Producto->setText(descripcion);
    conPrecios_ = precios.has_value();
    if (precios) {
        ui->MkCosto->setText(Redondeo::Mascara(precios->costo, u"0.00"));
        ui->MkMargen->setText(Redondeo::Mascara(precios->margen, u"0.00"));
        ui->MkPrecio->setText(Redondeo::Mascara(precios->precio, u"0.00"));
    }
}

void TIngresoAjuStock::SoloLectura(bool si) {
    // Also makes OK accept without reading anything (see OKClick).
    soloLectura_ = si;
    for (QLineEdit *e : {ui->RealSala, ui->RealBodega, ui->MkCosto, ui->MkMargen, ui->MkPrecio})
        e->setReadOnly(si);
}

void TIngresoAjuStock::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Opens on the floor count, fully selected, so typing replaces it.
    ui->RealSala->selectAll();
    ui->RealSala->setFocus();
}

bool TIngresoAjuStock::leerConteo(QLineEdit *real, QLineEdit *actual, QLineEdit *ajuste,
                                  double &valor) {
    // Only the system figure is read with ConNegativo. The difference is real minus system: for
    // example, system 5 and counted 3 gives -2. A by-unit product's floor difference is rounded to
    // two decimals; other differences go through TextoCantidad.
    const auto r = ::Numero::Leer(real->text(), ::Numero::Clase::Cantidad);
    const auto a =
        ::Numero::Leer(actual->text(), ::Numero::Clase::Cantidad, ::Numero::Signo::ConNegativo);
    if (!r || !a) {
        Dialogos::Mensaje(QString::fromUtf8(MsgCantidad));
        real->setFocus();
        real->selectAll();
        return false;
    }
    valor = *r;
    ajuste->setText(porUnidad_ && ajuste == ui->AjusteSala
                        ? Redondeo::Mascara(Redondeo::Formato(*r - *a, 2).toDouble(), u"0.00")
                        : TextoCantidad(*r - *a));
    return true;
}

void TIngresoAjuStock::RealSalaEnter() {
    double v = 0;
    if (leerConteo(ui->RealSala, ui->Sala, ui->AjusteSala, v))
        ui->RealBodega->setFocus();
}

void TIngresoAjuStock::RealBodegaEnter() {
    double v = 0;
    if (leerConteo(ui->RealBodega, ui->Bodega, ui->AjusteBodega, v))
        ui->OK->setFocus();
}

// One handler serves Enter on cost (focus then goes to margin) and on margin (focus then goes to
// price). An empty margin only moves focus there, with no message. The price comes from
// PrecioRedondeado of the cost and margin.
void TIngresoAjuStock::CostoMargenEnter(QWidget *siguiente) {
    const auto costo = ReglasProducto::Monto(ui->MkCosto->text());
    if (!costo) {
        Dialogos::Mensaje(QString::fromUtf8(MsgCosto));
        ui->MkCosto->setFocus();
        return;
    }
    if (ui->MkMargen->text().trimmed().isEmpty()) {
        ui->MkMargen->setFocus();
        return;
    }
    const auto margen = ReglasProducto::Monto(ui->MkMargen->text());
    if (!margen) {
        Dialogos::Mensaje(QString::fromUtf8(MsgMargen));
        ui->MkMargen->setFocus();
        return;
    }
    ui->MkPrecio->setText(
        Redondeo::Mascara(ReglasProducto::PrecioRedondeado(*costo, *margen), u"0.00"));
    siguiente->setFocus();
}

void TIngresoAjuStock::MkPrecioEnter() {
    // An empty price leaves focus where it is.
    if (ui->MkPrecio->text().trimmed().isEmpty())
        return;
    const auto precio = ReglasProducto::Monto(ui->MkPrecio->text());
    if (!precio) {
        Dialogos::Mensaje(QString::fromUtf8(MsgPrecio));
        ui->MkPrecio->setFocus();
        return;
    }
    const auto costo = ReglasProducto::Monto(ui->MkCosto->text());
    // An unreadable cost leaves the margin as it was.
    if (costo) {
        // A zero cost gives the capped margin.
        if (const auto m = ReglasProducto::MargenDesdePrecio(*costo, *precio))
            ui->MkMargen->setText(Redondeo::Mascara(*m, u"0.00"));
    }
    ui->OK->setFocus();
}

void TIngresoAjuStock::OKClick() {
    // A read-only opening accepts without reading, so conteo_ and precios_ keep what Limpia set.
    if (soloLectura_) {
        Cancelado = false;
        accept();
        return;
    }
    double sala = 0, bodega = 0;
    // Both counts are checked again, because OK can be clicked without Enter in each box.
    if (!leerConteo(ui->RealSala, ui->Sala, ui->AjusteSala, sala) ||
        !leerConteo(ui->RealBodega, ui->Bodega, ui->AjusteBodega, bodega))
        return;
    std::optional<DatosBodega::Precios> precios;
    if (conPrecios_) {
        const auto costo = ReglasProducto::Monto(ui->MkCosto->text());
        const auto margen = ReglasProducto::Monto(ui->MkMargen->text());
        const auto precio = ReglasProducto::Monto(ui->MkPrecio->text());
        if (!costo || !margen || !precio) {
            // Names and focuses the first bad box, in the order cost, margin, price. Nothing is
            // stored until every box passes.
            QLineEdit *malo = !costo ? ui->MkCosto : !margen ? ui->MkMargen : ui->MkPrecio;
            Dialogos::Mensaje(QString::fromUtf8(!costo    ? MsgCosto
                                                : !margen ? MsgMargen
                                                          : MsgPrecio));
            malo->setFocus();
            return;
        }
        precios = DatosBodega::Precios{*costo, *margen, *precio};
    }
    conteo_ = {sala, bodega};
    precios_ = precios;
    Cancelado = false;
    accept();
}

void TIngresoAjuStock::CancelarClick() {
    Cancelado = true;
    reject();
}

// ---------------------------------------------------------------------------------------

TAjusteStock::TAjusteStock(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TAjusteStock), modelo_(new ModeloTabla(this)),
      dialogo_(new TIngresoAjuStock(this)), busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // The grid only selects whole rows and cannot be edited. Key presses on the grid and on the
    // code box go through eventFilter.
    ui->grilla->setModel(modelo_);
    ui->grilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->grilla->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->grilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->grilla->setTabKeyNavigation(false);
    ui->grilla->installEventFilter(this);
    ui->CodIng->installEventFilter(this);
    AlEnter(ui->CodIng, [this] { CodIngEnter(); });
    connect(ui->Terminar, &QPushButton::clicked, this, &TAjusteStock::TerminarClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 33); });
}

TAjusteStock::~TAjusteStock() {
    delete ui;
}

void TAjusteStock::Autorizar(int nivel, const QString &responsable) {
    nivel_ = nivel;
    responsable_ = responsable;
}

void TAjusteStock::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Reloads on every showing, so each opening sees current stock. It starts on the first row
    // with the code box empty and focused.
    cargar();
    if (modelo_->rowCount() > 0)
        ui->grilla->selectRow(0);
    ui->CodIng->clear();
    ui->CodIng->setFocus();
}

void TAjusteStock::closeEvent(QCloseEvent *e) {
    // An authorisation serves one opening only.
    nivel_ = Sesion::SinNivel;
    responsable_.clear();
    TPantalla::closeEvent(e);
}

void TAjusteStock::cargar() {
    try {
        MainDataModule->Leer([this](bd::Transaccion &t) {
            modelo_->cargar(t, QString::fromLatin1(DatosBodega::SqlStock));
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    modelo_->fijarTitulos({QStringLiteral("Código"), QStringLiteral("Descripción"),
                           QStringLiteral("Sala"), QStringLiteral("Bodega")});
    // The floor and warehouse columns (2 and 3) show two decimals.
    modelo_->fijarDecimales(2, 2);
    modelo_->fijarDecimales(3, 2);
}

bool TAjusteStock::irA(const QString &codigo) {
    // Scans column 0 for an exact match. A miss returns false and leaves the selection unchanged.
    for (int r = 0; r < modelo_->rowCount(); ++r)
        if (modelo_->fila(r)[0].toString() == codigo) {
            ui->grilla->selectRow(r);
            ui->grilla->scrollTo(modelo_->index(r, 0));
            return true;
        }
    return false;
}

QString TAjusteStock::codigoActual() const {
    const QModelIndex i = ui->grilla->currentIndex();
    return i.isValid() ? modelo_->fila(i.row())[0].toString() : QString();
}

void TAjusteStock::CodIngEnter() {
    CodigoEnGrilla(ui->CodIng, ui->grilla, [this](const QString &c) { return irA(c); });
}

void TAjusteStock::buscar() {
    if (!BuscaProducto(*busqueda_,
                       QStringLiteral("Ajuste Autorizados de Stock - Busqueda Producto"),
                       BusquedaPendiente, CodigoBuscado)) {
        // A cancelled search empties the code box. A chosen code is put in the box and handled as
        // if Enter were pressed.
        ui->CodIng->clear();
        return;
    }
    ui->CodIng->setText(CodigoBuscado);
    CodIngEnter();
}

void TAjusteStock::Refrescar() {
    const QString codigo = codigoActual();
    cargar();
    // Keeps the same product selected after the reload, or falls back to the first row when it is
    // gone.
    if (!irA(codigo) && modelo_->rowCount() > 0)
        ui->grilla->selectRow(0);
}

void TAjusteStock::AjustarProducto() {
    const QString codigo = codigoActual();
    if (codigo.isEmpty())
        return;
    dialogo_->Cancelado = false;
    dialogo_->Limpia();
    QString descripcion;
    std::optional<DatosBodega::Precios> precios; // as shown: the save writes what changed
    try {
        // No stock row means nothing opens. The description comes from the catalogue when the
        // product is there, else from the stock row. By-unit means catalogued and not pesable; an
        // uncatalogued product is shown without prices.
        const bool hay = MainDataModule->Leer([&](bd::Transaccion &t) {
            const auto s = DatosBodega::LeerStock(t, codigo);
            if (!s)
                return false;
            const auto p = DatosProducto::Leer(t, codigo);
            descripcion = p ? p->descripcion : s->descripcion;
            if (p)
                precios = DatosBodega::Precios{p->costo, p->margen, p->precioVenta};
            dialogo_->Llenar(descripcion, s->sala, s->bodega, precios,
                             p && !ReglasProducto::EsPesable(p->medida));
            return true;
        });
        if (!hay)
            return;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // An operator below the level still sees the dialog read-only, and nothing is written even
    // though OK accepts.
    const bool autorizado = PuedeAjustar(nivel_);
    dialogo_->SoloLectura(!autorizado);
    if (Pantallas::MostrarModal(dialogo_) != QDialog::Accepted || dialogo_->Cancelado ||
        !autorizado)
        return;
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            // Writes the typed counts and prices alongside the prices first shown, the responsible
            // name kept by Autorizar, the current rates and the time.
            DatosBodega::RegistrarAjuste(t, codigo, dialogo_->Conteo(), dialogo_->Precios(),
                                         responsable_, ReglasProducto::TasasActuales(),
                                         Reloj::Ahora(), precios);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Realizado el Ajuste de Stock para ") + descripcion);
    // The grid is reloaded only after the message is closed.
    Refrescar();
    ui->grilla->setFocus();
}

void TAjusteStock::TerminarClick() {
    // From the grid, Terminar first goes back to the code box; from anywhere else it closes the
    // screen.
    if (ui->grilla->hasFocus()) {
        ui->CodIng->setFocus();
        return;
    }
    close();
}

bool TAjusteStock::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only the keypad plus searches; the plus on the main keyboard goes into the box as typed.
        if (o == ui->CodIng && k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            buscar();
            return true;
        }
        if (o == ui->grilla) {
            switch (k->key()) {
            case Qt::Key_F5:
                Refrescar();
                return true;
            case Qt::Key_Escape:
                ui->CodIng->setFocus();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                AjustarProducto();
                return true;
            default:
                break;
            }
        }
    }
    // Keys handled above are consumed; every other event goes on to TPantalla.
    return TPantalla::eventFilter(o, e);
}
