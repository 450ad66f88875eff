/*
 * A product grid with two modes: when modo_ is 1, Enter toggles the product's state between Activo
 * and Inactivo; otherwise Enter opens the price screen TModPrecio on it. Rows come page by page
 * from PaginasPorClave through ModeloTabla. After each change the grid is reopened on the product
 * (abrirEn), reading back enough earlier rows to fill the grid above it. The code field jumps to a
 * product and keypad + opens the general search. volviendoDePrecio_ keeps showEvent from reopening
 * the grid at its top while returning from the price screen.
 */
#include "back_office/EstMargen.h"

#include "back_office/BuscaProducto.h"
#include "back_office/DatosMargenes.h"
#include "back_office/ModPrecio.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"

#include "ui_TEstMargen.h"

#include <QHeaderView>
#include <QKeyEvent>

using namespace DatosMargenes;

namespace EstMargen {
// Activo becomes Inactivo; any other value, empty included, becomes Activo.
QString EstadoSiguiente(const QString &estado) {
    return QString::fromLatin1(estado == QLatin1String(Activo) ? Inactivo : Activo);
}
} // namespace EstMargen

TEstMargen::TEstMargen(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TEstMargen), modelo_(new ModeloTabla(this)),
      busqueda_(new TBusquedaGral(this)), precio_(new TModPrecio(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    ui->Grilla->setModel(modelo_);
    SeguirFilas(ui->Grilla, modelo_);
    ui->Grilla->verticalHeader()->hide();
    ui->Grilla->installEventFilter(this);
    ui->Codigo->installEventFilter(this);
    AlEnter(ui->Codigo, [this] { CodigoReturn(); });
    // The model is emptied before the screen closes.
    connect(ui->Terminar, &QPushButton::clicked, this, [this] {
        cerrarTabla();
        close();
    });
    connect(ui->Ayuda, &QPushButton::clicked, this,
            [this] { Marco::AyudaClick(this, modo_ == 1 ? 48 : 47); });
}

TEstMargen::~TEstMargen() {
    delete ui;
}

void TEstMargen::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    setWindowTitle(Ajustes::Actual().equipo.TituloVentana +
                   (modo_ == 1 ? QStringLiteral(" - Modificación de Estado de Productos")
                               : QStringLiteral(" - Modificación de Margen de Productos")));
    ui->Titulo->setText(modo_ == 1 ? QStringLiteral("ACTIVA/DESACTIVA")
                                   : QStringLiteral("Modificación de Márgenes de Productos"));
    ui->Grilla->setFixedHeight(modo_ == 1 ? 293 : 520);
    // Back from the price screen the grid reopens on its product instead.
    if (!volviendoDePrecio_)
        abrirTabla();
    ui->Codigo->clear();
    ui->Codigo->setFocus();
}

// The table

void TEstMargen::abrirTabla(const QString &posicion) {
    // With a position, the grid first tries to open on that product; when it is absent it falls
    // back to the first page. On a database error the message is shown and the columns are left as
    // they were.
    try {
        if (!posicion.isEmpty() && abrirEn(posicion))
            return;
        modelo_->abrir(
            std::make_unique<PaginasPorClave>(MainDataModule->TendaroDB, Grilla(modo_ == 1)));
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    mostrarColumnas();
    if (modelo_->rowCount() > 0)
        ui->Grilla->selectRow(0);
}

// The grid on the product: a page from it on and, before it, the rows the grid shows above
// it (it stands at the grid's foot), the rest as the user moves; false, with the grid as it
// was, when the product is not there.
bool TEstMargen::abrirEn(const QString &codigo) {
    auto desde =
        std::make_unique<PaginasPorClave>(MainDataModule->TendaroDB, Grilla(modo_ == 1), codigo);
    // The page starts at the first key from codigo on, so a different first key means no product
    // has exactly this code; the model is not touched then.
    if (desde->primeraClave().toString() != codigo)
        return false;
    modelo_->abrir(std::move(desde));
    // The grid's whole height in rows, one more for a row cut at its top.
    modelo_->traerAnteriores(
        ui->Grilla->height() / std::max(1, ui->Grilla->verticalHeader()->defaultSectionSize()) + 1);
    mostrarColumnas();
    // The scroll bar takes the new rows before the grid scrolls to the product: on its old
    // range the product's place would read as the end and bring the next page for nothing.
    ui->Grilla->doItemsLayout();
    return enFilasLeidas(codigo);
}

// Mode 1 hides cost, margin and price; mode 2 hides Estado. Widths are counted in digit widths
// plus 16 px: with 7 px digits the code column is 6 × 7 + 16 = 58.
void TEstMargen::mostrarColumnas() {
    modelo_->fijarTitulos(
        {"Código", "Descripción", "Costo Bruto", "Margen %", "Precio Venta", "Estado"});
    for (int c : {Costo, Margen, Precio})
        modelo_->fijarDecimales(c, 2);
    for (int c : {Costo, Margen, Precio})
        ui->Grilla->setColumnHidden(c, modo_ == 1);
    ui->Grilla->setColumnHidden(Estado, modo_ == 2);
    QFontMetrics fm(ui->Grilla->font());
    const int ancho = fm.horizontalAdvance(QLatin1Char('0'));
    ui->Grilla->setColumnWidth(Codigo, 6 * ancho + 16);
    ui->Grilla->setColumnWidth(Descripcion, (modo_ == 1 ? 30 : 15) * ancho + 16);
    for (int c : {Costo, Margen, Precio})
        ui->Grilla->setColumnWidth(c, 8 * ancho + 16);
}

void TEstMargen::cerrarTabla() {
    modelo_->poner({}, {});
}

// Linear scan of the rows read so far only; the match is selected and scrolled into view.
bool TEstMargen::enFilasLeidas(const QString &codigo) {
    for (int r = 0; r < modelo_->rowCount(); ++r)
        if (modelo_->fila(r)[Codigo].toString() == codigo) {
            ui->Grilla->selectRow(r);
            ui->Grilla->scrollTo(modelo_->index(r, Codigo));
            return true;
        }
    return false;
}

bool TEstMargen::posicionar(const QString &codigo) {
    // Among the rows read, or the grid opens again on the product instead of reading its way
    // there.
    if (enFilasLeidas(codigo))
        return true;
    try {
        return abrirEn(codigo);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
}

QString TEstMargen::CodigoActual() const {
    int r = ui->Grilla->currentIndex().row();
    // Empty when no row is current, which makes GrillaReturn do nothing.
    return r >= 0 && r < modelo_->rowCount() ? modelo_->fila(r)[Codigo].toString() : QString();
}

// Keys

void TEstMargen::CodigoReturn() {
    CodigoEnGrilla(ui->Codigo, ui->Grilla, [this](const QString &c) { return posicionar(c); });
}

bool TEstMargen::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Only the keypad plus opens the search; the main-keyboard plus reaches the field as text.
    if (o == ui->Codigo && k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
        SolicitudBusqueda s;
        s.tipo = TipoBusqueda::Productos;
        s.titulo = QStringLiteral("Busqueda de Producto");
        s.pendiente = &BusquedaPendiente;
        s.codigo = &CodigoBuscado;
        // The pick is used only when Buscar leaves BusquedaPendiente false with a non-empty
        // CodigoBuscado; otherwise the field is cleared.
        BusquedaPendiente = true;
        busqueda_->Buscar(s);
        if (!BusquedaPendiente && !CodigoBuscado.isEmpty()) {
            ui->Codigo->setText(CodigoBuscado);
            CodigoReturn();
        } else {
            ui->Codigo->clear();
        }
        return true;
    }
    if (o == ui->Grilla) {
        if (k->key() == Qt::Key_Escape) {
            ui->Codigo->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            GrillaReturn();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

void TEstMargen::GrillaReturn() {
    const QString codigo = CodigoActual();
    if (codigo.isEmpty())
        return;
    if (modo_ == 1)
        cambiarEstado(codigo);
    else
        cambiarPrecio(codigo);
}

// The grid reopens on the product even after an error, so it shows the row as stored.
void TEstMargen::cambiarEstado(const QString &codigo) {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) { CambiarEstado(t, codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    abrirTabla(codigo);
    ui->Grilla->setFocus();
}

// The grid is emptied while the price screen is up. volviendoDePrecio_ is set only while
// MostrarOcultando runs, so a showEvent in that span skips abrirTabla; afterwards the grid reopens
// on the remembered product.
void TEstMargen::cambiarPrecio(const QString &codigo) {
    CodigoRecordado = codigo;
    cerrarTabla();
    precio_->DesdeGrilla = true;
    precio_->CodigoGrilla = CodigoRecordado;
    volviendoDePrecio_ = true;
    Marco::MostrarOcultando(this, precio_);
    volviendoDePrecio_ = false;
    precio_->DesdeGrilla = false;
    abrirTabla(CodigoRecordado);
    ui->Grilla->setFocus();
}
