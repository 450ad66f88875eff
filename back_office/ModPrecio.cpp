/*
 * Edits the cost, margin and price of one product and can set its stock limits through the stock
 * dialog. A product is opened from a typed code, the keypad + search, the search button, a code
 * handed over by the caller, or the grid code. A changed cost or margin gives a new price, and a
 * typed price gives the margin back. `prod_` marks the open product, and `costo_`, `margen_` and
 * `precio_` hold the working values. The `*Cambiado_` flags mark fields typed but not yet
 * confirmed with Enter; the save first runs them through Enter's steps. `soltar` resets all of
 * this state, and `DesdeGrilla` makes the screen close after a save or cancel.
 */
#include "back_office/ModPrecio.h"

#include "back_office/BuscaProducto.h"
#include "back_office/IngresoStock.h"
#include "back_office/ReglasProducto.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TModPrecio.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
const char *const CostoInvalido = "Debe ingresar un valor de Costo mayor o igual a 0.";
const char *const MargenInvalido = "Margen debe ser mayor que 0%.";
const char *const PrecioInvalido = "Debe ingresar un Precio de Venta válido.";

void error(const char *t) { Dialogos::Error(QString::fromUtf8(t)); }
} // namespace

namespace ModPrecio {

// A `nullopt` result is how `aplicarPrecio` refuses a price.
std::optional<double> PrecioValido(const QString &texto) {
    return Numero::Leer(texto, Numero::Clase::Pesos);
}

} // namespace ModPrecio

TModPrecio::TModPrecio(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TModPrecio), busqueda_(new TBusquedaGral(this)),
      stock_(new TIngresoStock(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Costo, ui->Margen, ui->Precio});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    AlEnter(ui->Codigo, [this] { CodigoReturn(); });
    AlEnter(ui->Costo, [this] { CostoReturn(); });
    AlEnter(ui->Margen, [this] { MargenReturn(); });
    AlEnter(ui->Precio, [this] { PrecioReturn(); });
    // The filter catches the keypad + in the code box, which opens the product search.
    ui->Codigo->installEventFilter(this);
    // `textEdited` fires only for typing, not for `setText`, so values filled in by
    // `abrirProducto` or derived by the calculations never set these flags.
    connect(ui->Costo, &QLineEdit::textEdited, this, [this] { costoCambiado_ = true; });
    connect(ui->Margen, &QLineEdit::textEdited, this, [this] { margenCambiado_ = true; });
    connect(ui->Precio, &QLineEdit::textEdited, this, [this] { precioCambiado_ = true; });
    connect(ui->Buscar, &QPushButton::clicked, this, &TModPrecio::BuscarClick);
    connect(ui->Stock, &QPushButton::clicked, this, &TModPrecio::StockClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TModPrecio::GrabarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TModPrecio::CancelarClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 22); });
    mostrarCampos(false);
}

TModPrecio::~TModPrecio() {
    delete ui;
}

void TModPrecio::PonerCodigo(const QString &codigo) {
    ui->Codigo->setText(codigo);
}

void TModPrecio::mostrarCampos(bool ver) {
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->descripcion, ui->Costo, ui->Margen, ui->Precio, ui->LabelDescripcion,
             ui->LabelCosto, ui->LabelMargen, ui->LabelPrecio})
        w->setVisible(ver);
}

void TModPrecio::seleccionar(QLineEdit *e) {
    e->setFocus();
    e->selectAll();
}

void TModPrecio::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    cierreSilencioso_ = false;
    soltar();
    if (!CodigoPrevio)
        ui->Codigo->clear();
    ui->Codigo->setFocus();
    // A grid code takes precedence over a code from `PonerCodigo`. Either one is opened at once
    // through `CodigoReturn`.
    if (DesdeGrilla) {
        ui->Codigo->setText(CodigoGrilla);
        CodigoReturn();
    } else if (CodigoPrevio) {
        CodigoReturn();
    }
}

// The product

void TModPrecio::soltar() {
    // `costo_`, `margen_` and `precio_` are not reset here; `abrirProducto` overwrites them before
    // they are used again.
    prod_.reset();
    codigoAbierto_.clear();
    limites_.reset();
    limMinNegocio_.clear();
    limMaxNegocio_.clear();
    limMinSala_.clear();
    limMaxSala_.clear();
    costoCambiado_ = margenCambiado_ = precioCambiado_ = false;
    mostrarCampos(false);
}

void TModPrecio::abrirProducto(const DatosProducto::Producto &p, const QString &codigo) {
    // Dropping first keeps the limits and flags of the previous product from carrying over to this
    // one.
    soltar();
    prod_ = p;
    codigoAbierto_ = codigo;
    // The working values start as the stored ones, so a save with no edits writes the same values
    // again.
    costo_ = p.costo;
    margen_ = p.margen;
    precio_ = p.precioVenta;
    ui->Codigo->setText(codigo);
    ui->descripcion->setText(p.descripcion);
    ui->Costo->setText(Redondeo::Mascara(p.costo, u"0.00"));
    // Cost and margin are shown with two decimals, the price with none.
    ui->Margen->setText(Redondeo::Mascara(p.margen, u"0.00"));
    ui->Precio->setText(Redondeo::Formato(p.precioVenta, 0));
    mostrarCampos(true);
    ui->Costo->setFocus();
}

bool TModPrecio::buscarYAbrir(const QString &texto) {
    std::optional<DatosProducto::Producto> p;
    // When `LeerProductoTecleado` returns false, the search ends without this screen's own
    // message.
    if (!LeerProductoTecleado(texto, p))
        return false;
    if (!p) {
        Dialogos::Error(QStringLiteral("Producto no ingresado en la base."));
        seleccionar(ui->Codigo);
        return false;
    }
    abrirProducto(*p, texto);
    return true;
}

void TModPrecio::CodigoReturn() {
    const QString texto = ui->Codigo->text().trimmed();
    // With no product open, a non-empty code is looked up. With a product open, the same code does
    // nothing, and a different one asks before the open product is dropped.
    if (!prod_) {
        if (!texto.isEmpty())
            buscarYAbrir(texto);
        return;
    }
    if (texto == codigoAbierto_)
        return;
    if (Dialogos::Pregunta(
            QStringLiteral("Desea Cancelar la Modificación de Precios del producto actual: ") +
            prod_->descripcion + QStringLiteral(" ?"))) {
        // The first product's prices and limits are dropped with it.
        soltar();
        if (!texto.isEmpty())
            buscarYAbrir(texto);
    } else {
        // Answering No puts the open product's code back in the box.
        ui->Codigo->setText(codigoAbierto_);
    }
    if (prod_)
        ui->Costo->setFocus();
}

std::optional<QString> TModPrecio::buscarEnLista() {
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Productos;
    s.titulo = QString::fromUtf8("Modificación de Precios - Busqueda Producto");
    s.pendiente = &BusquedaPendiente;
    s.codigo = &CodigoBuscado;
    // Raised before the search, so a choice counts only when the search screen has cleared the
    // flag and written a code.
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    if (BusquedaPendiente || CodigoBuscado.isEmpty())
        return std::nullopt;
    return CodigoBuscado;
}

bool TModPrecio::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->Codigo && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only the keypad + is caught; + on the main keyboard reaches the box as a normal key.
        // Returning true keeps the + out of the text, and a cancelled search empties the box.
        if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            if (auto c = buscarEnLista()) {
                ui->Codigo->setText(*c);
                CodigoReturn();
            } else {
                ui->Codigo->clear();
            }
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

void TModPrecio::BuscarClick() {
    // Works only with no product open and an empty code box.
    if (prod_ || !ui->Codigo->text().isEmpty())
        return;
    auto c = buscarEnLista();
    if (!c) {
        Dialogos::Mensaje(QStringLiteral("Ningún Producto Elegido"));
        return;
    }
    std::optional<DatosProducto::Producto> p;
    try {
        p = MainDataModule->Leer([&](bd::Transaccion &t) { return DatosProducto::Leer(t, *c); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // A code the search returns but the read cannot find opens nothing and shows no message.
    if (p)
        abrirProducto(*p, p->codigo);
}

// Price and margin

bool TModPrecio::calcularPrecio(QWidget *siguiente) {
    // A negative cost is refused with a message. An empty margin only moves the focus to the
    // margin field, and a negative margin is refused.
    double costo = ReglasProducto::Numero(ui->Costo->text());
    if (costo < 0) {
        error(CostoInvalido);
        seleccionar(ui->Costo);
        return false;
    }
    if (ui->Margen->text().trimmed().isEmpty()) {
        ui->Margen->setFocus();
        return false;
    }
    double margen = ReglasProducto::Numero(ui->Margen->text());
    if (margen < 0) {
        error(MargenInvalido);
        seleccionar(ui->Margen);
        return false;
    }
    costo_ = costo;
    margen_ = margen;
    precio_ = ReglasProducto::PrecioRedondeado(costo, margen);
    ui->Precio->setText(Redondeo::Formato(precio_, 0));
    // All three flags are cleared because the shown price now follows from the shown cost and
    // margin.
    costoCambiado_ = margenCambiado_ = precioCambiado_ = false;
    siguiente->setFocus();
    return true;
}

void TModPrecio::CostoReturn() {
    // An unchanged cost just moves on to the margin, without recalculating.
    if (!costoCambiado_)
        ui->Margen->setFocus();
    else
        calcularPrecio(ui->Margen);
}

void TModPrecio::MargenReturn() {
    if (!margenCambiado_)
        ui->Precio->setFocus();
    else
        calcularPrecio(ui->Precio);
}

void TModPrecio::PrecioReturn() {
    // An empty price is ignored, so Enter on it does nothing.
    if (ui->Precio->text().trimmed().isEmpty())
        return;
    if (aplicarPrecio())
        ui->Grabar->setFocus();
}

bool TModPrecio::aplicarPrecio() {
    auto precio = ModPrecio::PrecioValido(ui->Precio->text());
    if (!precio) {
        error(PrecioInvalido);
        seleccionar(ui->Precio);
        return false;
    }
    precio_ = *precio;
    precioCambiado_ = false;
    double costo = ReglasProducto::Numero(ui->Costo->text());
    // The typed price is kept even when no margin is returned. In that case `costo_`, `margen_`
    // and the margin field keep their earlier values.
    if (auto m = ReglasProducto::MargenDesdePrecio(costo, *precio)) {
        costo_ = costo;
        costoCambiado_ = false;
        margen_ = *m;
        margenCambiado_ = false;
        ui->Margen->setText(Redondeo::Mascara(*m, u"0.00"));
    }
    return true;
}

// Fields typed without their Enter go through Enter's steps, in the fields' order: a cost or
// margin gives the price again, then a typed price gives the margin. A value Enter refuses
// stops the save with Enter's message.
bool TModPrecio::confirmarTecleado() {
    // Saved first because `calcularPrecio` clears `precioCambiado_` and overwrites the price text.
    // For example, with cost 100 and price 150 both typed without Enter, the price is first
    // recalculated from the margin. The typed 150 is then put back, and the margin is derived from
    // 100 and 150.
    const bool precioTecleado = precioCambiado_;
    const QString precio = ui->Precio->text();
    if (costoCambiado_ || margenCambiado_) {
        // Enter leaves an empty margin to be typed; a save cannot.
        const bool costoValido = ReglasProducto::Numero(ui->Costo->text()) >= 0;
        if (costoValido && ui->Margen->text().trimmed().isEmpty()) {
            error(MargenInvalido);
            seleccionar(ui->Margen);
            return false;
        }
        if (!calcularPrecio(ui->Grabar))
            return false;
    }
    if (precioTecleado) {
        ui->Precio->setText(precio);
        return aplicarPrecio();
    }
    return true;
}

// Stock limits

void TModPrecio::StockClick() {
    // Does nothing when no product is open or when the screen was opened from the grid.
    if (!prod_ || DesdeGrilla)
        return;
    stock_->DesdePrecios = true;
    stock_->ModoStock = 1;
    stock_->StockPendiente = true;
    stock_->Codigo = prod_->codigo;
    stock_->DescripcionProducto = prod_->descripcion;
    // The limits confirmed earlier for this product are passed back in, so reopening the dialog
    // shows them.
    stock_->LimiteMinNegocio = limMinNegocio_;
    stock_->LimiteMaxNegocio = limMaxNegocio_;
    stock_->LimiteMinSala = limMinSala_;
    stock_->LimiteMaxSala = limMaxSala_;
    Pantallas::MostrarModal(stock_);
    // Limits are kept only when the product has a stock row and the dialog cleared
    // `StockPendiente`.
    if (!stock_->SinFilaStock && !stock_->StockPendiente) {
        limMinNegocio_ = stock_->LimiteMinNegocio;
        limMaxNegocio_ = stock_->LimiteMaxNegocio;
        limMinSala_ = stock_->LimiteMinSala;
        limMaxSala_ = stock_->LimiteMaxSala;
        DatosProducto::Limites l;
        // The slots of `Limites` follow this order: shop minimum, shop maximum, room minimum, room
        // maximum.
        const QString textos[] = {limMinNegocio_, limMaxNegocio_, limMinSala_, limMaxSala_};
        for (int i = 0; i < 4; ++i)
            l[i] = ReglasProducto::Cantidad(textos[i]);
        limites_ = l;
    }
    ui->Grabar->setFocus();
}

// Save, cancel, close

void TModPrecio::GrabarClick() {
    if (!prod_) {
        Dialogos::Mensaje(QStringLiteral("Ningún producto elegido para realizar operación Grabar."));
        return;
    }
    // Values that were typed but not confirmed with Enter are applied first; any value Enter would
    // refuse stops the save.
    if (!confirmarTecleado())
        return;
    const double costo = costo_, margen = margen_, precio = precio_;
    bool grabado = false;
    try {
        grabado = MainDataModule->Guardar([&](bd::Transaccion &t) {
            // The stored values read at opening go in alongside the new ones. `limites_` stays
            // empty unless the stock dialog was confirmed for this product.
            return DatosProducto::GrabarPrecios(
                t, prod_->codigo, {prod_->costo, prod_->margen, prod_->precioVenta},
                {costo, margen, precio}, limites_);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!grabado) {
        Dialogos::Error(QStringLiteral("Producto no ingresado en la base."));
        return;
    }
    // Dropping the product before any later close means `closeEvent` does not ask again.
    soltar();
    Dialogos::Mensaje(QStringLiteral("Grabación Exitosa."));
    ui->Codigo->clear();
    ui->Codigo->setFocus();
    if (DesdeGrilla)
        cerrarSinPreguntar();
}

void TModPrecio::CancelarClick() {
    if (!prod_)
        return;
    if (!Dialogos::Pregunta(QStringLiteral("Desea Cancelar la Modificación de Precios?")))
        return;
    soltar();
    ui->Codigo->clear();
    ui->Codigo->setFocus();
    if (DesdeGrilla)
        cerrarSinPreguntar();
}

void TModPrecio::cerrarSinPreguntar() {
    // The flag makes `closeEvent` skip its question; `closeEvent` clears it again.
    cierreSilencioso_ = true;
    close();
}

void TModPrecio::closeEvent(QCloseEvent *e) {
    // The question is asked only when a product is open and the close was not requested silently.
    // Answering No keeps the screen open.
    if (!cierreSilencioso_ && prod_ &&
        !Dialogos::Pregunta(QStringLiteral("Desea abandonar la Modificación de Precios?"))) {
        e->ignore();
        return;
    }
    cierreSilencioso_ = false;
    soltar();
    // Cleared so a later showing without a caller's code starts with an empty box.
    CodigoPrevio = false;
    TPantalla::closeEvent(e);
}

void MostrarTModPrecio(QDialog *llamador, const QString &codigo) {
    static TModPrecio *pantalla = nullptr;
    if (!pantalla)
        pantalla = new TModPrecio;
    // A non-empty code is placed in the box here, and `showEvent` opens it. An empty code leaves
    // `CodigoPrevio` false, so the box is cleared on showing.
    pantalla->CodigoPrevio = !codigo.isEmpty();
    if (pantalla->CodigoPrevio)
        pantalla->PonerCodigo(codigo);
    Marco::MostrarOcultando(llamador, pantalla);
}
