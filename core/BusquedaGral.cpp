/*
 * A modal search dialog. Buscar stores a SolicitudBusqueda, shows the dialog and returns whether a
 * row was chosen. On show, FormActivate picks the list for the request's type and loads it through
 * mostrar, which sets the columns, opens the query into Modelo and sizes the columns;
 * PalabraKeyDown reloads it by word for clients and products. Eleccion reads a key and name from
 * the current row according to lista_ and writes them through the request's pointers. FormClose
 * empties the model and resets lista_ on every way out, and ElegirCliente wraps the whole path for
 * clients.
 */
#include "core/BusquedaGral.h"

#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"

#include "ui_TBusquedaGral.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>

using DatosBusqueda::Consulta;

namespace {
// Cells measured by their text's width alone: the columns fit the rows in view without each
// being laid out the way the style draws it, which a word search would wait for.
class MedidaTexto : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Width is the text's advance plus the focus-frame margin plus one on each side; height is the
    // font height with the same margins.
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override {
        const QStyle *estilo = o.widget ? o.widget->style() : QApplication::style();
        const int margen =
            estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        return {o.fontMetrics.horizontalAdvance(i.data(Qt::DisplayRole).toString()) + 2 * margen,
                o.fontMetrics.height() + 2 * margen};
    }
};
} // namespace

// The rows of the list, read-only, with the columns the list shows; the rows come from the
// database as the grid scrolls.
class TBusquedaGral::Modelo : public ModeloTabla {
public:
    using ModeloTabla::ModeloTabla;
    // mostrar calls this before abrir, so the column set matches the query that follows.
    void fijarColumnas(QVector<Columna> columnas) { columnas_ = std::move(columnas); }
    void vaciar() {
        columnas_.clear();
        poner({}, {});
    }
    const QVector<Columna> &columnas() const { return columnas_; }
    int columnCount(const QModelIndex &p = {}) const override {
        return p.isValid() ? 0 : columnas_.size();
    }
    // Past the loaded rows, or for any role but display, this gives nothing. The column's campo
    // picks the field; pesos columns are formatted with no decimals, the rest shown as text.
    QVariant data(const QModelIndex &i, int rol) const override {
        if (rol != Qt::DisplayRole || !i.isValid() || i.row() >= rowCount())
            return {};
        const Columna &c = columnas_.at(i.column());
        const QVariant &v = fila(i.row())[c.campo];
        return c.pesos ? Redondeo::Formato(v.toDouble(), 0) : v.toString();
    }
    // Titles only for the horizontal header and only within the column range.
    QVariant headerData(int s, Qt::Orientation o, int rol) const override {
        if (rol == Qt::DisplayRole && o == Qt::Horizontal && s < columnas_.size())
            return columnas_.at(s).titulo;
        return {};
    }

private:
    QVector<Columna> columnas_;
};

TBusquedaGral::TBusquedaGral(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TBusquedaGral), modelo_(new Modelo(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Cancelar);
    ui->GridProductos->setModel(modelo_);
    ui->GridProductos->verticalHeader()->hide();
    // Columns fit the rows in view, not every row read so far.
    ui->GridProductos->horizontalHeader()->setResizeContentsPrecision(0);
    ui->GridProductos->setItemDelegate(new MedidaTexto(ui->GridProductos));
    // The filter sends Return, Tab and letter keys on the grid to eventFilter before the view
    // handles them.
    ui->GridProductos->installEventFilter(this);
    ui->Etiqueta->hide();
    Marco::Vestir(this);
    connect(ui->Palabra, &QLineEdit::returnPressed, this, &TBusquedaGral::PalabraKeyDown);
    connect(ui->Opcion, &QPushButton::clicked, this, &TBusquedaGral::PalabraKeyDown);
    connect(ui->Elegir, &QPushButton::clicked, this, &TBusquedaGral::Eleccion);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TBusquedaGral::CancelarClick);
    connect(ui->GridProductos, &QAbstractItemView::doubleClicked, this, &TBusquedaGral::Eleccion);
}

TBusquedaGral::~TBusquedaGral() {
    delete ui;
}

// elegido_ and elegida_ are reset so an earlier choice cannot leak into this call; elegido_ ends
// true only if Eleccion ran while the dialog was shown.
bool TBusquedaGral::Buscar(const SolicitudBusqueda &s) {
    s_ = s;
    elegido_ = false;
    elegida_ = {};
    Pantallas::MostrarModal(this);
    return elegido_;
}

void TBusquedaGral::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

// Closing the window empties the list just as Elegir and Cancelar do.
void TBusquedaGral::closeEvent(QCloseEvent *e) {
    FormClose();
    TPantalla::closeEvent(e);
}

void TBusquedaGral::FormClose() {
    ui->Etiqueta->hide();
    modelo_->vaciar();
    // With lista_ at Ninguna, an Eleccion on a leftover state reads no key from the row.
    lista_ = Lista::Ninguna;
}

template <typename F> void TBusquedaGral::mostrar(Lista l, QVector<Columna> columnas, F &&abrir) {
    lista_ = l;
    // Runs from showEvent and key handlers: a database error is shown, the list stays empty
    // and the dialog stays usable (Cancelar closes it).
    fallaBase_ = false;
    try {
        modelo_->fijarColumnas(columnas);
        abrir();
    } catch (const bd::Error &e) {
        fallaBase_ = true;
        modelo_->vaciar();
        Dialogos::Error(MensajeFalla(e));
    }
    // The design widths are the least; a longer title or text widens its column.
    QFontMetrics fm(ui->GridProductos->font());
    QVector<int> minimos;
    for (const Columna &c : columnas)
        minimos << fm.averageCharWidth() * c.ancho + 8;
    Marco::AjustarColumnas(ui->GridProductos, minimos);
    // Row 0 is selected so that Elegir, pressed without moving, takes the first row.
    if (modelo_->rowCount() > 0)
        ui->GridProductos->selectRow(0);
}

void TBusquedaGral::mostrar(Lista l, const Consulta &c, QVector<Columna> columnas) {
    mostrar(l, std::move(columnas),
            [&] { modelo_->abrir(MainDataModule->TendaroDB, c.sql, c.params); });
}

// The full product list: description and price.
QVector<TBusquedaGral::Columna> TBusquedaGral::columnasProductos() const {
    // In the sale search the description column is 35 characters wide; otherwise 50. The price
    // column is formatted as pesos.
    return {{"DESCRIPCION", "DESCRIPCION", s_.tipo == TipoBusqueda::ProductosVenta ? 35 : 50},
            {"PRECIOVENTA", "PRECIO", 10, true}};
}

void TBusquedaGral::VerBuscar() {
    ui->titulo->show();
    ui->Palabra->show();
    ui->Opcion->show();
    // With the search row shown, the grid starts at y 64 with height 321, so it ends at 385, the
    // same bottom as when the search row is hidden.
    ui->PanelGrid->setGeometry(0, 64, width(), 321);
}

void TBusquedaGral::NoVerBuscar() {
    ui->titulo->hide();
    ui->Palabra->hide();
    ui->Opcion->hide();
    ui->PanelGrid->setGeometry(0, 0, width(), 385);
}

// When limpiaResultado is set, the caller's code field is cleared before the list appears. The
// search row is hidden first and shown again only for clients and products.
void TBusquedaGral::FormActivate() {
    if (s_.limpiaResultado && s_.codigo)
        s_.codigo->clear();
    NoVerBuscar();
    ui->Palabra->clear();
    ui->Etiqueta->setVisible(s_.conEtiqueta);
    setWindowTitle(s_.titulo);
    switch (s_.tipo) {
    case TipoBusqueda::Clientes:
        VerBuscar();
        mostrar(Lista::ConsClientes, DatosBusqueda::Clientes(),
                {{"CODINTDEUDOR", "COD. INTERNO", 12}, {"NOMBRE", "NOMBRE", 35}});
        break;
    case TipoBusqueda::Productos:
    case TipoBusqueda::ProductosVenta:
        VerBuscar();
        // With codigosLibres the list shows codes to pick for a new product instead of existing
        // products.
        if (s_.codigosLibres)
            mostrar(Lista::NuevoProd, DatosBusqueda::Codigos(),
                    {{"CODIDBASICO", "CODIDBASICO", 6}, {"DESCRIPCION", "DESCRIPCION", 40}});
        else
            mostrar(Lista::Productos, DatosBusqueda::Productos(), columnasProductos());
        break;
    case TipoBusqueda::Operadores:
        mostrar(Lista::Users, DatosBusqueda::Operadores(),
                {{"USUARIO", "USUARIO", 15}, {"NOMBRE", "NOMBRE", 35}});
        break;
    case TipoBusqueda::Proveedores:
        mostrar(Lista::ConsProvee, DatosBusqueda::Proveedores(),
                {{"RUT", "RUT", 12}, {"NOMBRE", "NOMBRE", 40}});
        break;
    case TipoBusqueda::Promociones:
        mostrar(Lista::Promocion, DatosBusqueda::Promociones(),
                {{"CODIGO", "CODIGO", 10}, {"NOMBRE", "NOMBRE", 40}});
        break;
    }
    if (ui->Palabra->isVisible())
        ui->Palabra->setFocus();
    else
        ui->GridProductos->setFocus();
}

void TBusquedaGral::PalabraKeyDown() {
    // The word is cut to Busqueda::LargoMaximoPalabra characters before it reaches the query.
    const QString palabra = ui->Palabra->text().left(Busqueda::LargoMaximoPalabra);
    if (s_.tipo == TipoBusqueda::Clientes) {
        mostrar(Lista::ConsCli2, DatosBusqueda::ClientesPorPalabra(palabra),
                {{"CODINTDEUDOR", "COD. INTERNO", 12}, {"NOMBRE", "NOMBRE", 35}});
        if (fallaBase_)
            return; // already said; an empty list is no "nothing found"
        if (modelo_->rowCount() == 0) {
            Dialogos::Mensaje(QStringLiteral(
                "Ningún Producto con la Palabra Buscada en Nombre. Ingrese Nuevamente."));
            ui->Palabra->selectAll();
            ui->Palabra->setFocus();
        } else {
            ui->GridProductos->setFocus();
        }
        return;
    }
    // Other types have no search row; the word is ignored.
    if (s_.tipo != TipoBusqueda::Productos && s_.tipo != TipoBusqueda::ProductosVenta)
        return;
    // An empty word reloads the full list. With free codes, rows are fetched one by one through
    // traerHasta until the first whose description equals DatosBusqueda::Disponible, which is
    // selected.
    if (palabra.isEmpty()) {
        if (s_.codigosLibres) {
            mostrar(Lista::NuevoProd, DatosBusqueda::CodigosPorDescripcion(),
                    {{"CODIDBASICO", "CODIDBASICO", 6}, {"DESCRIPCION", "DESCRIPCION", 40}});
            for (int i = 0; modelo_->traerHasta(i); ++i)
                if (modelo_->fila(i)["DESCRIPCION"].toString() ==
                    QLatin1String(DatosBusqueda::Disponible)) {
                    ui->GridProductos->selectRow(i);
                    break;
                }
        } else {
            mostrar(Lista::Productos, DatosBusqueda::Productos(), columnasProductos());
        }
        ui->GridProductos->setFocus();
        return;
    }
    // Word results add the code column; the description is wider (40) when choosing free codes.
    QVector<Columna> c = {{"CODIDBASICO", "CODIDBASICO", 6},
                          {"DESCRIPCION", "DESCRIPCION", s_.codigosLibres ? 40 : 30},
                          {"PRECIOVENTA", "PRECIO", 10, true}};
    mostrar(Lista::ConsProd, std::move(c), [&] {
        modelo_->abrir(DatosBusqueda::ProductosPorPalabra(MainDataModule->TendaroDB, palabra));
    });
    if (fallaBase_)
        return;
    if (modelo_->rowCount() == 0) {
        Dialogos::Mensaje(QStringLiteral(
            "Ningún Producto con la Palabra Buscada en Descripción. Ingrese Nuevamente."));
        ui->Palabra->selectAll();
        ui->Palabra->setFocus();
        return;
    }
    ui->GridProductos->setFocus();
}

// With no current index, the first row is used if any exists; -1 means the list is empty.
int TBusquedaGral::filaActual() const {
    QModelIndex i = ui->GridProductos->currentIndex();
    return i.isValid() ? i.row() : (modelo_->rowCount() > 0 ? 0 : -1);
}

// In the NuevoProd list only a row marked Disponible yields its code; any other row gives an empty
// string. After a word search, LibreDesde looks for the code inside a Guardar transaction; a
// database error, or no free code (reported with the support phone from Config.Ini [Imagen]
// FonoSoporte), also gives an empty string.
QString TBusquedaGral::codigoLibre(const bd::Fila &fila) {
    if (lista_ == Lista::NuevoProd)
        return fila["DESCRIPCION"].toString() == QLatin1String(DatosBusqueda::Disponible)
                   ? fila["CODIDBASICO"].toString()
                   : QString();
    // Found by word: the first free code at or after the product found, in code order.
    const QString codigo = fila["CODIDBASICO"].toString();
    std::optional<QString> libre;
    try {
        libre = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosBusqueda::LibreDesde(t, codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return QString();
    }
    if (!libre) {
        QString fono = ArchivoIni(Rutas::ConfigIni()).leer("Imagen", "FonoSoporte");
        Dialogos::Error(QStringLiteral("Problemas con Base de Datos. Contacte al Fono: ") + fono +
                        QStringLiteral(" y reporte Error al ingresar nuevo producto."));
        return QString();
    }
    return *libre;
}

// A choice counts even with no row: elegido_ becomes true, pendiente is cleared and the caller's
// fields get empty strings.
void TBusquedaGral::Eleccion() {
    int fila = filaActual();
    bd::Fila f = fila >= 0 ? modelo_->fila(fila) : bd::Fila();
    QString clave, nombre;
    if (fila >= 0) {
        switch (lista_) {
        case Lista::ConsClientes:
        case Lista::ConsCli2:
        case Lista::ConsProvee:
            // Client and provider lists both give RUT as the key, though the client grid shows
            // CODINTDEUDOR.
            clave = f["RUT"].toString();
            nombre = f["NOMBRE"].toString();
            break;
        case Lista::Productos:
        case Lista::ConsProd:
        case Lista::NuevoProd:
            // With codigosLibres the key may be empty when codigoLibre finds no usable code.
            clave = s_.codigosLibres ? codigoLibre(f) : f["CODIDBASICO"].toString();
            nombre = f["DESCRIPCION"].toString();
            break;
        case Lista::Users:
            clave = f["USUARIO"].toString();
            nombre = f["NOMBRE"].toString();
            break;
        case Lista::Promocion:
            clave = f["CODIGO"].toString();
            nombre = f["NOMBRE"].toString();
            break;
        case Lista::Ninguna:
            break;
        }
    }
    elegida_ = f;
    elegido_ = true;
    if (s_.pendiente)
        *s_.pendiente = false;
    if (s_.codigo)
        *s_.codigo = clave;
    if (s_.nombre)
        *s_.nombre = nombre;
    FormClose();
    accept();
}

void TBusquedaGral::CancelarClick() {
    // While the grid has focus, Cancelar only moves focus back to the word field (or to Cancelar
    // itself); a second press closes the dialog.
    if (ui->GridProductos->hasFocus()) {
        if (ui->Palabra->isVisible())
            ui->Palabra->setFocus();
        else
            ui->Cancelar->setFocus();
        return;
    }
    FormClose();
    reject();
}

// False on an empty list, so the key goes on to the normal handler. The search starts at row 1 and
// fetches rows until the first description starting with the upper-case letter; with no match, row
// 0 is selected. The comparison is case-sensitive on the description.
bool TBusquedaGral::buscarPorLetra(QChar letra) {
    if (!modelo_->traerHasta(0))
        return false;
    int destino = 0;
    for (int i = 1; modelo_->traerHasta(i); ++i)
        if (modelo_->fila(i)["DESCRIPCION"].toString().startsWith(letra.toUpper())) {
            destino = i;
            break;
        }
    ui->GridProductos->selectRow(destino);
    return true;
}

bool TBusquedaGral::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->GridProductos && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        // Return, Enter and Tab only move focus to Elegir; the choice is made from there.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            ui->Elegir->setFocus();
            return true;
        case Qt::Key_Backtab:
            (ui->Palabra->isVisible() ? static_cast<QWidget *>(ui->Palabra) : ui->Elegir)
                ->setFocus();
            return true;
        default:
            break;
        }
        // The letter jump works only on the full product list, not on word results or code lists.
        bool listaCompleta =
            lista_ == Lista::Productos &&
            (s_.tipo == TipoBusqueda::Productos || s_.tipo == TipoBusqueda::ProductosVenta);
        if (listaCompleta && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return buscarPorLetra(QChar(u'A' + (k->key() - Qt::Key_A)));
    }
    return TPantalla::eventFilter(o, e);
}

// pendiente starts true and only Eleccion clears it, so a cancelled search returns nullopt. nombre
// may be null, since Eleccion writes it only when set.
std::optional<QString> ElegirCliente(const QString &titulo, QString *nombre, QWidget *parent) {
    TBusquedaGral b(parent);
    bool pendiente = true;
    QString rut;
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Clientes;
    s.titulo = titulo;
    s.pendiente = &pendiente;
    s.codigo = &rut;
    s.nombre = nombre;
    b.Buscar(s);
    if (pendiente)
        return std::nullopt;
    return rut;
}
