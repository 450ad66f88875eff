/*
 * A Qt screen that adds, modifies and deletes catalogue products. Nuevo, Modificar and Eliminar
 * set ModoProducto and show a code box. Enter in that box either accepts a new basic code or loads
 * an existing product, which sets fila_ to Insertando or Editando, returns ModoProducto to
 * Inactivo and shows the field panel. From there Enter walks the fields in a fixed order, with
 * cost, margin and price recomputing one another; Stock opens the stock dialog, and Grabar checks
 * the fields with ReglasProducto before writing them inside a MainDataModule->Guardar transaction.
 * When the Mantprod globals ask for it, the screen opens straight into a new or an existing
 * product, and closes by itself after a save or an abandoned entry.
 */
#include "back_office/Mantprod.h"
#include "back_office/MantPromocion.h"

#include "back_office/IngresoStock.h"
#include "back_office/Limpieza.h"
#include "back_office/ReglasProducto.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/Marco.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Texto.h"
#include "platform/ValidadorNumero.h"

#include "ui_TMantProductos.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>

using DatosProducto::Producto;
namespace R = ReglasProducto;

namespace {
// Shown by recordar when a code box is left with Tab before its value was confirmed with Enter.
const char *const Recuerde = "Recuerde presionar ENTER para confirmar cada dato";
using ReglasProducto::CostoInvalido;
using ReglasProducto::MargenInvalido;
// Used both when a typed basic code already exists and when the insert at save time fails on a
// duplicate key.
const char *const CodigoRepetido =
    "Código de Identificación Básico ya ingresado. Ingrese Nuevamente.";
constexpr int LargoSinCorte = 1000;

// Formats an amount with the "0.00" mask. It is used for display and also to compare a typed
// margin with a computed one at save time.
QString dinero(double v) {
    return Redondeo::Mascara(v, u"0.00");
}

void aviso(const char *texto) {
    Dialogos::Error(QString::fromUtf8(texto));
}
} // namespace

// setupUi must run first, because everything after it reaches widgets through ui. The three code
// boxes get this object as event filter for Shift, keypad-plus and focus-out handling. The five
// combos get it so that Enter moves focus instead of acting on the combo.
TMantProductos::TMantProductos(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMantProductos), stock_(new TIngresoStock(this)),
      busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Costo, ui->Margen, ui->PrecioVenta});
    prepararTeclado(ui->Terminar);
    // Fonts, colours, logo, posters, links and web panel of the shop; cosmetic only.
    Marco::Aplicar(this);
    for (QObject *o : {static_cast<QObject *>(ui->IngCodBox), static_cast<QObject *>(ui->CodBarra),
                       static_cast<QObject *>(ui->CodIDAmpliado)})
        o->installEventFilter(this);
    for (QComboBox *c :
         {ui->ComboEstado, ui->Familia, ui->Impuesto, ui->ComboTipoActivo, ui->ComboMedida})
        c->installEventFilter(this);

    // AlEnter ties the Enter key of each edit to its handler. Enter in Descripcion only moves
    // focus on, because the field order continues into the combos.
    AlEnter(ui->IngCodBox, [this] { IngCodBoxReturn(); });
    AlEnter(ui->CodBarra, [this] { CodBarraReturn(); });
    AlEnter(ui->CodIDAmpliado, [this] { CodIDAmpliadoReturn(); });
    AlEnter(ui->Descripcion, [this] { ui->ComboTipoActivo->setFocus(); });
    AlEnter(ui->Costo, [this] { CostoReturn(); });
    AlEnter(ui->Margen, [this] { MargenReturn(); });
    AlEnter(ui->PrecioVenta, [this] { PrecioVentaReturn(); });
    // Any change to a code box, whether typed or set by code, withdraws its Enter confirmation, so
    // the reminder on leaving applies again.
    connect(ui->IngCodBox, &QLineEdit::textChanged, this, [this] { confCodigo_ = false; });
    connect(ui->CodBarra, &QLineEdit::textChanged, this, [this] { confBarra_ = false; });
    connect(ui->CodIDAmpliado, &QLineEdit::textChanged, this, [this] { confAmpliado_ = false; });
    // textEdited fires only on user edits, not on setText. Loading a product or writing a computed
    // amount therefore never counts as typed, and montoReturn recomputes only after the operator
    // changed the value.
    connect(ui->Costo, &QLineEdit::textEdited, this, [this] { costoTecleado_ = true; });
    connect(ui->Margen, &QLineEdit::textEdited, this, [this] {
        margenTecleado_ = true;
        // A typed margin replaces the exact computed one, so the save takes the text as it stands.
        margenCalculado_.reset();
    });
    // The recipe button follows the asset type, and is visible only for the two types esReceta
    // accepts.
    connect(ui->ComboTipoActivo, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { ui->BtnReceta->setVisible(esReceta(t)); });

    connect(ui->Nuevo, &QPushButton::clicked, this, &TMantProductos::NuevoClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantProductos::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantProductos::EliminarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantProductos::GrabarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantProductos::CancelarClick);
    connect(ui->Stock, &QPushButton::clicked, this, &TMantProductos::StockClick);
    connect(ui->BtnReceta, &QPushButton::clicked, this, &TMantProductos::BtnRecetaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TMantProductos::TerminarClick);
    // Salir and Terminar both end in close(), so both go through the confirmation in closeEvent.
    connect(ui->Salir, &QPushButton::clicked, this, &TMantProductos::TerminarClick);
    connect(ui->BtnBuscar, &QPushButton::clicked, this, &TMantProductos::BuscarClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 41); });
    // Hidden label, shown only while the Shift+Ctrl+F11 review below runs.
    LblEtiqueta = new QLabel(QStringLiteral("Chequeando..."), this);
    LblEtiqueta->setObjectName(QStringLiteral("LblEtiqueta"));
    LblEtiqueta->hide();
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F11), this),
            &QShortcut::activated, this, &TMantProductos::BitBtn1Click);

    // A paste longer than the column is kept whole, so the save can say what does not fit
    // instead of cutting it silently.
    for (QLineEdit *e : {ui->CodBarra, ui->CodIDAmpliado, ui->Descripcion})
        e->setMaxLength(LargoSinCorte);
    // The screen starts idle, with neither the code box nor the field panel visible.
    ocultarCodigo();
    mostrarCampos(false);
}

TMantProductos::~TMantProductos() {
    delete ui;
}

// Shows "Chequeando...", runs the Limpieza review, and then, in one transaction, rereads whether
// the table holds products and calls LiberarCodigos. repaint() is called so the label changes
// right away, because this work keeps the event loop busy. Any std::exception is swallowed, so the
// label is hidden again either way.
void TMantProductos::BitBtn1Click() {
    LblEtiqueta->show();
    LblEtiqueta->repaint();
    try {
        Limpieza::RevisaDatosProductos();
        MainDataModule->Guardar([this](bd::Transaccion &t) {
            // The review may have added products: what the screen knows of the table is read
            // again. A product being typed stays as typed.
            tablaVacia_ = !DatosProducto::HayProductos(t);
            Limpieza::LiberarCodigos(t);
        });
    } catch (const std::exception &) {
        // What was committed stays; the rest was rolled back.
    }
    LblEtiqueta->hide();
    LblEtiqueta->repaint();
}

// ---- Opening

void TMantProductos::CargaFamilias() {
    // On a database error the error is shown and the list stays empty. The combo is still cleared
    // and left with nothing selected.
    QStringList familias;
    try {
        familias =
            MainDataModule->Guardar([](bd::Transaccion &t) { return Varios::Familias(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
    }
    // Families are listed alphabetically, and index -1 means no family is preselected.
    familias.sort();
    ui->Familia->clear();
    ui->Familia->addItems(familias);
    ui->Familia->setCurrentIndex(-1);
}

// Fills the three selectable asset types. A stored type outside that list is appended so it can
// still be shown and saved back. For example, a stored "Elaborado" is added as a fourth item and
// selected. An empty value leaves nothing selected.
void TMantProductos::ponerTiposActivo(const QString &guardado) {
    ui->ComboTipoActivo->clear();
    ui->ComboTipoActivo->addItems(
        {QStringLiteral("Mercadería"), QStringLiteral("Insumos"), QStringLiteral("Fijo")});
    // A made product keeps its stored type, which the list does not offer.
    if (!guardado.isEmpty() && ui->ComboTipoActivo->findText(guardado) < 0)
        ui->ComboTipoActivo->addItem(guardado);
    ui->ComboTipoActivo->setCurrentIndex(
        guardado.isEmpty() ? -1 : ui->ComboTipoActivo->findText(guardado));
}

// Every show starts from idle. desdeVenta_ is computed before NuevoDesdeVenta is cleared, so a
// screen opened for a new product from a sale still knows it after the flag is consumed. A preset
// code is typed into the code box and handled exactly as if the operator pressed Enter in
// Modificar mode. The global is then overwritten with the stored code only if the product was
// found.
void TMantProductos::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    resetear();
    confCodigo_ = confBarra_ = confAmpliado_ = false;
    cierreSilencioso_ = false;
    cerrando_ = false;
    ponerTiposActivo();
    desdeVenta_ = Mantprod::NuevoDesdeVenta || !Mantprod::CodigoNuevoProducto.isEmpty();
    if (Mantprod::NuevoDesdeVenta) {
        Mantprod::NuevoDesdeVenta = false;
        NuevoClick();
    } else if (!Mantprod::CodigoNuevoProducto.isEmpty()) {
        ModificarClick();
        ui->IngCodBox->setText(Mantprod::CodigoNuevoProducto);
        IngCodBoxReturn();
        if (fila_ == Fila::Editando)
            Mantprod::CodigoNuevoProducto = prod_.codigo;
    } else {
        ui->Nuevo->setFocus();
    }
}

// Hiding the panel also hides the recipe button, whatever the asset type shown.
void TMantProductos::mostrarCampos(bool ver) {
    ui->PanelCampos->setVisible(ver);
    if (!ver)
        ui->BtnReceta->hide();
}

// With NoFocus, Tab cannot land on the search button while no code is being asked for.
void TMantProductos::ocultarCodigo() {
    ui->IngCodBox->clear();
    ui->IngCodBox->hide();
    ui->LabelIngCod->hide();
    ui->BtnBuscar->setFocusPolicy(Qt::NoFocus);
}

void TMantProductos::limpiarLimites() {
    LimiteMinNegocio.clear();
    LimiteMaxNegocio.clear();
    LimiteMinSala.clear();
    LimiteMaxSala.clear();
}

// Returns to idle: no mode, no product in hand, stock not entered and no limits. Field texts are
// left as they are, because mostrarProducto overwrites them all on the next load.
void TMantProductos::resetear() {
    ModoProducto = Inactivo;
    fila_ = Fila::Ninguna;
    StockIngresado = false;
    limpiarLimites();
    ocultarCodigo();
    mostrarCampos(false);
}

// Neither value is among the types ponerTiposActivo offers, so only a stored product type can show
// the recipe button.
bool TMantProductos::esReceta(const QString &tipo) const {
    return tipo == QLatin1String("Elaborado") || tipo == QLatin1String("Preparado");
}

// Puts a product into the panel. Amounts appear only when editing, or when showing a product that
// is about to be deleted; a new product starts with blank amounts. The exact stored margin is kept
// in margenCalculado_, so saving without touching the two-decimal text in the box keeps the full
// value.
void TMantProductos::mostrarProducto(const Producto &p) {
    ui->CodIDBasico->setText(p.codigo);
    ui->CodBarra->setText(p.codBarra);
    ui->CodIDAmpliado->setText(p.codAmpliado);
    ui->Descripcion->setText(p.descripcion);
    ui->ComboMedida->setCurrentIndex(ui->ComboMedida->findText(p.medida));
    // Only tax indexes 0 through 8 are selected. Any other stored value leaves the combo empty.
    ui->Impuesto->setCurrentIndex(p.impuesto >= 0 && p.impuesto <= 8 ? p.impuesto : -1);
    ui->ComboEstado->setCurrentIndex(ui->ComboEstado->findText(p.estado));
    // A stored family missing from the loaded list is appended so it can be selected.
    if (!p.familia.isEmpty() && ui->Familia->findText(p.familia) < 0)
        ui->Familia->addItem(p.familia);
    ui->Familia->setCurrentIndex(ui->Familia->findText(p.familia));
    ponerTiposActivo(p.tipoActivo);
    bool conMontos = fila_ == Fila::Editando || ModoProducto == Eliminando;
    ui->Costo->setText(conMontos ? dinero(p.costo) : QString());
    ui->Margen->setText(conMontos ? dinero(p.margen) : QString());
    ui->PrecioVenta->setText(conMontos ? dinero(p.precioVenta) : QString());
    costoTecleado_ = margenTecleado_ = false;
    margenCalculado_.reset();
    if (conMontos)
        margenCalculado_ = p.margen;
    ui->LabelCodIDBasico->show();
    ui->CodIDBasico->show();
    mostrarCampos(true);
    ui->BtnReceta->setVisible(esReceta(p.tipoActivo));
}

// ---- Nuevo, Modificar, Eliminar

void TMantProductos::NuevoClick() {
    // Ignored while any entry, modification or deletion is in progress. tablaVacia_ is refreshed
    // here so IngCodBasico can skip the existence query when the table holds no products. On a
    // read failure the mode goes back to Inactivo.
    if (ModoProducto != Inactivo || fila_ != Fila::Ninguna)
        return;
    // Families are loaded here only when the screen was opened from a sale.
    if (desdeVenta_)
        CargaFamilias();
    ModoProducto = PidiendoCodigo;
    ui->BtnBuscar->setFocusPolicy(Qt::StrongFocus);
    StockIngresado = false;
    limpiarLimites();
    try {
        tablaVacia_ = !MainDataModule->Guardar(
            [](bd::Transaccion &t) { return DatosProducto::HayProductos(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        ModoProducto = Inactivo;
        return;
    }
    if (tablaVacia_)
        Dialogos::Mensaje(QStringLiteral("Nada en la base"));
    mostrarCampos(false);
    ui->LabelIngCod->show();
    ui->IngCodBox->clear();
    ui->IngCodBox->show();
    confCodigo_ = false;
    ui->IngCodBox->setFocus();
}

void TMantProductos::ModificarClick() {
    pedirCodigoExistente(Modificando, "No existen Productos ingresados en la Base.");
}

void TMantProductos::EliminarClick() {
    pedirCodigoExistente(Eliminando, "No existen Productos ingresados a la Base.");
}

// Modify and delete both start by asking the code of a product already in the catalogue.
void TMantProductos::pedirCodigoExistente(int modo, const char *sinProductos) {
    if (ModoProducto != Inactivo || fila_ != Fila::Ninguna)
        return;
    confCodigo_ = confBarra_ = confAmpliado_ = false;
    saltoCodigo_ = saltoBarra_ = saltoAmpliado_ = false;
    limpiarLimites();
    bool hay = false;
    try {
        hay = MainDataModule->Guardar(
            [](bd::Transaccion &t) { return DatosProducto::HayProductos(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    if (!hay) {
        Dialogos::Mensaje(QString::fromUtf8(sinProductos));
        return;
    }
    ModoProducto = modo;
    ui->BtnBuscar->setFocusPolicy(Qt::StrongFocus);
    ui->LabelIngCod->show();
    ui->IngCodBox->clear();
    ui->IngCodBox->show();
    ui->IngCodBox->setFocus();
}

// ---- The code box

void TMantProductos::IngCodBoxReturn() {
    confCodigo_ = true;
    if (ModoProducto == PidiendoCodigo)
        IngCodBasico();
    else if (ModoProducto == Modificando || ModoProducto == Eliminando)
        BuscaProducto();
}

// Checks a new basic code in three steps: not empty, then the format accepted by
// CodigoBasicoValido, then (unless the table is empty) not already in use. Each failure keeps
// focus in the box. On success all three codes of the new product start equal to the basic code.
// For example, "0157" also fills the barcode and extended code with "0157", and the barcode text
// is selected so typing replaces it.
void TMantProductos::IngCodBasico() {
    QString codigo = ui->IngCodBox->text();
    if (codigo.isEmpty()) {
        Dialogos::Error(QStringLiteral("Debe Ingresar un Codigo de Identificación Basico"));
        ui->IngCodBox->setFocus();
        return;
    }
    if (!R::CodigoBasicoValido(codigo)) {
        Dialogos::Error(QStringLiteral(
            "Código Básico DEBE ser de 4 dígitos. Desde 0001 a 9999, siempre debe poseer 4 "
            "dígitos. Por ejemplo para ingresar un producto con código 157, Ud. debe ingresar "
            "0157 . Por favor vuelva a ingresar."));
        ui->IngCodBox->selectAll();
        ui->IngCodBox->setFocus();
        return;
    }
    if (!tablaVacia_) {
        bool existe = false;
        try {
            existe = MainDataModule->Guardar(
                [&](bd::Transaccion &t) { return DatosProducto::ExisteCodigo(t, codigo); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeFalla(e));
            return;
        }
        if (existe) {
            aviso(CodigoRepetido);
            ui->IngCodBox->selectAll();
            ui->IngCodBox->setFocus();
            return;
        }
    }
    Dialogos::Mensaje(QStringLiteral("Código de Identificación Básico aceptado"));
    prod_ = Producto();
    prod_.codigo = prod_.codBarra = prod_.codAmpliado = codigo;
    prod_.impuesto = R::ImpuestoIVA;
    fila_ = Fila::Insertando;
    // Code phase over: from here the product in hand is tracked by fila_ alone.
    ModoProducto = Inactivo;
    saltoCodigo_ = true; // the box goes away: no reminder for it
    ocultarCodigo();
    mostrarProducto(prod_);
    // mostrarProducto selected values taken from a blank product. These combos are cleared again
    // so the operator must choose, and tax is set back to the IVA default.
    ui->ComboEstado->setCurrentIndex(-1);
    ui->Familia->setCurrentIndex(-1);
    ui->ComboMedida->setCurrentIndex(-1);
    ui->Impuesto->setCurrentIndex(R::ImpuestoIVA);
    confBarra_ = confAmpliado_ = false;
    ui->CodBarra->setFocus();
    ui->CodBarra->selectAll();
}

// Looks up the typed code for Modificar or Eliminar, and an empty result means no such product. A
// database error leaves the box as it is.
void TMantProductos::BuscaProducto() {
    QString texto = ui->IngCodBox->text();
    std::optional<Producto> p;
    try {
        p = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosProducto::BuscarPorCodigo(t, texto); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    if (!p) {
        Dialogos::Error(QStringLiteral("Producto No Ingresado."));
        // A 4-character code that no product uses goes back to the pool.
        if (texto.size() == 4)
            DejaDispNuevoProd(texto);
        ui->IngCodBox->selectAll();
        ui->IngCodBox->setFocus();
        return;
    }
    saltoCodigo_ = true;
    if (ModoProducto == Modificando) {
        // prod_ keeps the stored product unchanged. GrabarClick later passes it as the previous
        // state of the row.
        prod_ = *p;
        ocultarCodigo();
        // An existing product counts as stock entered from the start. A new one only gets this
        // flag after the stock dialog completes.
        StockIngresado = true;
        fila_ = Fila::Editando;
        ModoProducto = Inactivo;
        mostrarProducto(prod_);
        confBarra_ = confAmpliado_ = false;
        ui->CodBarra->setFocus();
        return;
    }
    EliminarProd(*p);
}

// Deletes only after confirmation. Eliminar refuses with ConSaldo, or succeeds and reports through
// sinStock whether a stock row was missing. ModoProducto is still Eliminando while the product is
// shown, so its amounts are visible. Whatever the answer or outcome, the screen ends idle.
void TMantProductos::EliminarProd(const Producto &p) {
    ocultarCodigo();
    mostrarProducto(p);
    if (!Dialogos::Pregunta(QStringLiteral("Desea Eliminar el Producto?"))) {
        Dialogos::Mensaje(QStringLiteral("Producto se mantiene en la Base."));
    } else {
        bool sinStock = false;
        try {
            auto r = MainDataModule->Guardar([&](bd::Transaccion &t) {
                return DatosProducto::Eliminar(t, p.codigo, &sinStock);
            });
            if (r == DatosProducto::ResultadoEliminar::ConSaldo) {
                Dialogos::Error(QStringLiteral("Existe Saldo, no puede eliminar."));
            } else {
                if (sinStock)
                    Dialogos::Mensaje(QStringLiteral("No había registro Stock"));
                Dialogos::Mensaje(QStringLiteral("Producto Eliminado de la Base."));
            }
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
        }
    }
    resetear();
    ui->Nuevo->setFocus();
}

void TMantProductos::VerificaNuevoProd(const QString &codigo, const QString &descripcion) {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosProducto::RenombrarNuevo(t, codigo, descripcion);
        });
    } catch (const bd::Error &) {
    }
}

// Failures are ignored, so a missed lookup still only reports that the product is not there.
void TMantProductos::DejaDispNuevoProd(const QString &codigo) {
    try {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { DatosProducto::DejaDisponible(t, codigo); });
    } catch (const bd::Error &) {
    }
}

// ---- Search

void TMantProductos::BuscarClick() {
    if (ui->IngCodBox->isVisible())
        buscar(false);
}

// Opens the product search with a title chosen by mode, and returns at once in any other mode.
// Free codes are offered only when entering a new product. The label option is used only for
// keypad plus in an empty code box for a new product. The search reports through the two pointers:
// BusquedaPendiente is set true first and read right after the call. If it came back false, the
// chosen code is put in the box and handled as an Enter.
void TMantProductos::buscar(bool desdeTecla) {
    switch (ModoProducto) {
    case PidiendoCodigo:
        TituloBusqueda = QStringLiteral("Ingresar - Mostrar Productos y Código");
        break;
    case Modificando:
        TituloBusqueda = QStringLiteral("Modificar - Busqueda Prod");
        break;
    case Eliminando:
        TituloBusqueda = QStringLiteral("Eliminar - Busqueda Producto");
        break;
    default:
        return;
    }
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Productos;
    s.titulo = TituloBusqueda;
    s.codigosLibres = ModoProducto == PidiendoCodigo;
    s.conEtiqueta = desdeTecla && ModoProducto == PidiendoCodigo && ui->IngCodBox->text().isEmpty();
    s.limpiaResultado = true;
    s.pendiente = &BusquedaPendiente;
    s.codigo = &CodigoBuscado;
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    if (!BusquedaPendiente) {
        ui->IngCodBox->setText(CodigoBuscado);
        ui->IngCodBox->setFocus();
        IngCodBoxReturn();
        return;
    }
    // From the key, an unfinished search leaves the code box open and empty for another try.
    if (desdeTecla) {
        ui->IngCodBox->clear();
        return;
    }
    // From the button, an unfinished search ends the whole flow. saltoCodigo_ keeps the hidden box
    // from giving a reminder.
    bool eliminando = ModoProducto == Eliminando;
    saltoCodigo_ = true;
    ocultarCodigo();
    ModoProducto = Inactivo;
    Dialogos::Mensaje(eliminando ? QStringLiteral("Ningún Producto Elegido.")
                                 : QStringLiteral("Ningún Producto Elegido"));
}

// ---- Codes of the product in hand

bool TMantProductos::codBarraRepetido() {
    QString barra = ui->CodBarra->text();
    bool otro = false;
    try {
        otro = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return DatosProducto::BarraDeOtro(t, barra, prod_.codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return true;
    }
    if (otro) {
        Dialogos::Error(QStringLiteral("Código de Barra ya ingresado. Verifique producto."));
        ui->CodBarra->selectAll();
        ui->CodBarra->setFocus();
    }
    return otro;
}

// Same rule as codBarraRepetido, applied to the extended code.
bool TMantProductos::codAmpliadoRepetido() {
    QString ampliado = ui->CodIDAmpliado->text();
    bool otro = false;
    try {
        otro = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosProducto::AmpliadoDeOtro(t, ampliado, prod_.codigo);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return true;
    }
    if (otro) {
        Dialogos::Error(
            QStringLiteral("Código de Identificación Ampliado ya ingresado. Verifique producto."));
        ui->CodIDAmpliado->selectAll();
        ui->CodIDAmpliado->setFocus();
    }
    return otro;
}

// Focus moves to the extended code only when the barcode is free. Otherwise codBarraRepetido has
// already put focus back here.
void TMantProductos::CodBarraReturn() {
    confBarra_ = true;
    if (!codBarraRepetido())
        ui->CodIDAmpliado->setFocus();
}

void TMantProductos::CodIDAmpliadoReturn() {
    confAmpliado_ = true;
    if (!codAmpliadoRepetido())
        ui->ComboEstado->setFocus();
}

void TMantProductos::recordar(QLineEdit *e) {
    Dialogos::Mensaje(QString::fromUtf8(Recuerde));
    e->setFocus();
}

// Enter moves through the fields in this order: Estado, Familia, Impuesto, Descripcion; then Enter
// in Descripcion goes to TipoActivo, then Medida, then Costo. After Costo the chain continues with
// Margen, PrecioVenta and Stock, driven by montoReturn.
void TMantProductos::comboReturn(QComboBox *c) {
    if (c == ui->ComboEstado)
        ui->Familia->setFocus();
    else if (c == ui->Familia)
        ui->Impuesto->setFocus();
    else if (c == ui->Impuesto)
        ui->Descripcion->setFocus();
    else if (c == ui->ComboTipoActivo)
        ui->ComboMedida->setFocus();
    else if (c == ui->ComboMedida)
        ui->Costo->setFocus();
}

// A Shift press marks that code box as skipped, so a Shift+Tab back out of it gives no reminder.
// Keypad plus in the code box opens the search and is consumed, so no "+" is typed. Enter on any
// filtered combo is consumed and only moves focus.
bool TMantProductos::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Shift) {
            if (o == ui->IngCodBox)
                saltoCodigo_ = true;
            else if (o == ui->CodBarra)
                saltoBarra_ = true;
            else if (o == ui->CodIDAmpliado)
                saltoAmpliado_ = true;
        } else if (o == ui->IngCodBox && k->key() == Qt::Key_Plus &&
                   (k->modifiers() & Qt::KeypadModifier)) {
            buscar(true);
            return true;
        } else if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                   qobject_cast<QComboBox *>(o)) {
            comboReturn(static_cast<QComboBox *>(o));
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && !cerrando_) {
        // Leaving a code box by keyboard without Enter reminds the operator once.
        auto razon = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to a mouse click or set by code never gives a reminder, and neither does
        // anything during a close, which is what cerrando_ tracks.
        if (razon != Qt::TabFocusReason && razon != Qt::BacktabFocusReason)
            return TPantalla::eventFilter(o, e);
        if (o == ui->IngCodBox && ui->IngCodBox->isVisible()) {
            // A skip flag is spent on the first focus-out after it is set.
            bool avisar = !confCodigo_ && !saltoCodigo_;
            saltoCodigo_ = false;
            if (avisar)
                recordar(ui->IngCodBox);
        } else if (o == ui->CodBarra && fila_ != Fila::Ninguna) {
            bool avisar = !confBarra_ && !saltoBarra_;
            saltoBarra_ = false;
            // On each Tab out, the barcode is checked for duplicates whether or not it was
            // confirmed. The reminder is shown only when the code is free, because a duplicate
            // already produced its own error.
            if (!codBarraRepetido() && avisar)
                recordar(ui->CodBarra);
        } else if (o == ui->CodIDAmpliado && fila_ != Fila::Ninguna) {
            bool avisar = !confAmpliado_ && !saltoAmpliado_;
            saltoAmpliado_ = false;
            if (!codAmpliadoRepetido() && avisar)
                recordar(ui->CodIDAmpliado);
        }
    }
    return TPantalla::eventFilter(o, e);
}

// ---- Cost, margin, price

// Cost, margin and price share one routine: each Enter reads the texts of Costo and Margen as
// they stand, so the three always agree on what a valid amount is.
void TMantProductos::CostoReturn() {
    montoReturn(ui->Costo);
}

void TMantProductos::MargenReturn() {
    montoReturn(ui->Margen);
}

void TMantProductos::PrecioVentaReturn() {
    montoReturn(ui->PrecioVenta);
}

// Parses the field with R::Monto. On failure the message is CostoInvalido for Costo and
// MargenInvalido for any other field, and the text is selected for retyping.
std::optional<double> TMantProductos::montoValido(QLineEdit *campo) {
    if (auto v = R::Monto(campo->text()))
        return v;
    aviso(campo == ui->Costo ? CostoInvalido : MargenInvalido);
    campo->setFocus();
    campo->selectAll();
    return std::nullopt;
}

// Enter in PrecioVenta with text derives the margin from cost and price. The exact value goes to
// margenCalculado_, the box shows two decimals, and the margin stops counting as typed. Focus
// moves to Stock even when no margin could be derived.
void TMantProductos::montoReturn(QLineEdit *campo) {
    if (campo == ui->PrecioVenta) {
        // Margin from price.
        if (campo->text().isEmpty())
            return;
        if (auto m = R::MargenDesdePrecio(R::Numero(ui->Costo->text()),
                                          R::Numero(campo->text()))) {
            margenCalculado_ = *m;
            ui->Margen->setText(dinero(*m));
            margenTecleado_ = false;
        }
        ui->Stock->setFocus();
        return;
    }
    // Price from cost and margin: Enter in Costo writes it unrounded, Enter in Margen rounded.
    const bool desdeCosto = campo == ui->Costo;
    QLineEdit *siguiente = desdeCosto ? ui->Margen : ui->PrecioVenta;
    // A value not typed since the last load or computation does not recompute the price: Enter
    // just moves on.
    if (!(desdeCosto ? costoTecleado_ : margenTecleado_)) {
        siguiente->setFocus();
        return;
    }
    QLineEdit *otro = desdeCosto ? ui->Margen : ui->Costo;
    auto propio = montoValido(campo);
    if (!propio)
        return;
    // A cost entered before any margin exists moves to Margen without pricing.
    if (desdeCosto && otro->text().isEmpty()) {
        siguiente->setFocus();
        return;
    }
    auto ajeno = montoValido(otro);
    if (!ajeno)
        return;
    const double costo = desdeCosto ? *propio : *ajeno;
    const double margen = desdeCosto ? *ajeno : *propio;
    // From Margen, the rounded price is written with no decimals, so a result of 1234.6 shows as
    // "1235". From Costo, the text comes from PrecioDesdeMargen.
    ui->PrecioVenta->setText(desdeCosto
                                 ? R::PrecioDesdeMargen(costo, margen)
                                 : QString::number(R::PrecioRedondeado(costo, margen), 'f', 0));
    siguiente->setFocus();
    if (!desdeCosto)
        siguiente->selectAll();
}

// ---- Stock and recipe

void TMantProductos::StockClick() {
    if (fila_ == Fila::Ninguna)
        return;
    bool nuevo = fila_ == Fila::Insertando;
    ModoStock = nuevo ? 0 : 1;
    StockPendiente = true;
    stock_->ModoStock = ModoStock;
    stock_->StockPendiente = true;
    stock_->DesdePrecios = false;
    stock_->Codigo = prod_.codigo;
    stock_->DescripcionProducto = ui->Descripcion->text();
    stock_->LimiteMinNegocio = LimiteMinNegocio;
    stock_->LimiteMaxNegocio = LimiteMaxNegocio;
    stock_->LimiteMinSala = LimiteMinSala;
    stock_->LimiteMaxSala = LimiteMaxSala;
    Pantallas::MostrarModal(stock_);
    if (stock_->SinFilaStock) {
        // The product being modified has no stock row: the dialog said so, nothing is entered.
        StockIngresado = false;
        return;
    }
    StockPendiente = stock_->StockPendiente;
    if (!StockPendiente) {
        LimiteMinNegocio = stock_->LimiteMinNegocio;
        LimiteMaxNegocio = stock_->LimiteMaxNegocio;
        LimiteMinSala = stock_->LimiteMinSala;
        LimiteMaxSala = stock_->LimiteMaxSala;
    }
    if (nuevo && StockPendiente) {
        StockIngresado = false;
        Dialogos::Mensaje(QStringLiteral("No se ingresaron los Totales de Stock."));
        return;
    }
    StockIngresado = true;
    if (ui->BtnReceta->isVisible())
        ui->BtnReceta->setFocus();
    else
        ui->Grabar->setFocus();
}

// Opens the promotion screen in recipe mode for this code and description. The recipe cost and the
// current price are then turned into cost and margin. When CostoYMargen succeeds, the typed flags
// are cleared so a later Enter in Costo or Margen does not reprice over the derived values. The
// dialog lives on the stack until this method returns.
void TMantProductos::BtnRecetaClick() {
    TMantPromocion receta(this);
    receta.IngCodigo()->setText(ui->CodIDBasico->text());
    receta.Nombre()->setText(ui->Descripcion->text());
    receta.ModoReceta = true;
    Pantallas::MostrarModal(&receta);
    double costo = 0, margen = 0;
    if (DatosPromocion::CostoYMargen(receta.CostoReceta, R::Numero(ui->PrecioVenta->text()), costo,
                                     margen)) {
        ui->Costo->setText(dinero(costo));
        margenCalculado_ = margen;
        ui->Margen->setText(dinero(margen));
        costoTecleado_ = margenTecleado_ = false;
    }
    ui->Grabar->setFocus();
}

// ---- Save

void TMantProductos::GrabarClick() {
    if (fila_ == Fila::Ninguna)
        return;
    R::Ficha f;
    f.codBarra = ui->CodBarra->text();
    f.codAmpliado = ui->CodIDAmpliado->text();
    f.descripcion = ui->Descripcion->text();
    f.medida = ui->ComboMedida->currentIndex();
    f.tipoActivo = ui->ComboTipoActivo->currentIndex();
    f.impuesto = ui->Impuesto->currentIndex();
    f.familia = ui->Familia->currentIndex();
    f.costo = ui->Costo->text();
    f.margen = ui->Margen->text();
    f.precioVenta = ui->PrecioVenta->text();
    f.stockIngresado = StockIngresado;
    if (const auto falla = R::Revisar(f)) {
        Dialogos::Error(falla->mensaje);
        auto campo = [this](R::Campo c) -> QWidget * {
            switch (c) {
            case R::Campo::CodBarra:
                return ui->CodBarra;
            case R::Campo::CodAmpliado:
                return ui->CodIDAmpliado;
            case R::Campo::Descripcion:
                return ui->Descripcion;
            case R::Campo::Medida:
                return ui->ComboMedida;
            case R::Campo::TipoActivo:
                return ui->ComboTipoActivo;
            case R::Campo::Impuesto:
                return ui->Impuesto;
            case R::Campo::Costo:
                return ui->Costo;
            case R::Campo::Margen:
                return ui->Margen;
            case R::Campo::Familia:
                return ui->Familia;
            case R::Campo::PrecioVenta:
                return ui->PrecioVenta;
            case R::Campo::Stock:
                return ui->Stock;
            }
            return ui->CodBarra;
        };
        campo(falla->campo)->setFocus();
        return;
    }

    // Starting from prod_ keeps the basic code, and when editing also keeps the stored fields this
    // screen does not show.
    Producto p = prod_;
    p.codBarra = ui->CodBarra->text();
    p.codAmpliado = ui->CodIDAmpliado->text();
    p.descripcion = ui->Descripcion->text();
    p.medida = ui->ComboMedida->currentText();
    p.tipoActivo = ui->ComboTipoActivo->currentText();
    p.estado = ui->ComboEstado->currentText();
    p.familia = ui->Familia->currentText();
    p.impuesto = ui->Impuesto->currentIndex();
    p.costo = *R::Monto(ui->Costo->text());
    p.precioVenta = *R::Monto(ui->PrecioVenta->text());
    // The exact computed margin is kept only while its two-decimal text still matches the box. For
    // example, 33.3333 is shown as "33.33"; if the box still reads "33.33" the save stores
    // 33.3333, but a typed 35 gives "35.00" and is stored as 35.
    double margenTexto = *R::MontoConSigno(ui->Margen->text());
    p.margen = margenCalculado_ && dinero(*margenCalculado_) == dinero(margenTexto)
                   ? *margenCalculado_
                   : margenTexto;
    // Net cost and net price are derived from the tax index, the amounts and the current rates.
    auto netos = R::Calcula_CostoNeto(p.impuesto, p.costo, p.precioVenta, R::TasasActuales());
    p.costoNeto = netos.costoNeto;
    p.precioNeto = netos.precioNeto;
    DatosProducto::Limites limites = {R::Cantidad(LimiteMinNegocio), R::Cantidad(LimiteMaxNegocio),
                                      R::Cantidad(LimiteMinSala), R::Cantidad(LimiteMaxSala)};
    bool nuevo = fila_ == Fila::Insertando;
    bool grabado = false;
    try {
        // Grabar receives the stored product as the previous row only when editing. The
        // transaction's result is whether the code exists after the write; false is reported as
        // "No hubo Grabación".
        grabado = MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosProducto::Grabar(t, p, nuevo, limites, nuevo ? nullptr : &prod_);
            return DatosProducto::ExisteCodigo(t, p.codigo);
        });
    } catch (const DatosProducto::CodigoDeOtro &e) {
        // Checked again inside the save: the box may have been left by the mouse, unchecked.
        if (e.cual == DatosProducto::CodigoDeOtro::Barra)
            codBarraRepetido();
        else
            codAmpliadoRepetido();
        return;
    } catch (const bd::Error &e) {
        // Only an insert turns a duplicate key into the repeated basic code message; other
        // database errors are shown as they are.
        if (nuevo && e.esClaveDuplicada())
            aviso(CodigoRepetido);
        else
            Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!grabado) {
        Dialogos::Error(QStringLiteral("No hubo Grabación"));
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Grabación Exitosa"));
    resetear();
    ui->Nuevo->setFocus();
    // From a sale, the code is handed back through the Mantprod globals and the screen closes
    // without asking.
    if (desdeVenta_) {
        Mantprod::ProductoCreado = true;
        Mantprod::CodigoNuevoProducto = p.codigo;
        cierreSilencioso_ = true;
        close();
    }
}

// ---- Abandon and close

void TMantProductos::abandonar() {
    saltoCodigo_ = saltoBarra_ = saltoAmpliado_ = true;
    resetear();
}

// The question depends on the phase, and an idle screen ignores Cancelar. If the operator
// declines, focus returns to the barcode when the panel is up, otherwise to the code box.
// Abandoning a new product that was started from a sale also closes the screen without a second
// question.
void TMantProductos::CancelarClick() {
    QString pregunta;
    bool nuevo = ModoProducto == PidiendoCodigo || fila_ == Fila::Insertando;
    if (nuevo)
        pregunta = QStringLiteral("Desea abandonar el Ingreso?");
    else if (fila_ == Fila::Editando || ModoProducto == Modificando)
        pregunta = QStringLiteral("Desea abandonar la Modificación?");
    else if (ModoProducto == Eliminando)
        pregunta = QStringLiteral("Desea abandonar la Eliminación?");
    else
        return;
    if (!Dialogos::Pregunta(pregunta)) {
        if (ui->CodBarra->isVisible())
            ui->CodBarra->setFocus();
        else
            ui->IngCodBox->setFocus();
        return;
    }
    abandonar();
    ui->Terminar->setFocus();
    if (nuevo && desdeVenta_) {
        cierreSilencioso_ = true;
        close();
    }
}

// true lets the close go ahead. An idle screen, or a close that was already decided, never asks.
bool TMantProductos::preguntarCierre() {
    if (cierreSilencioso_)
        return true;
    QString pregunta;
    if (ModoProducto == PidiendoCodigo || fila_ == Fila::Insertando)
        pregunta = QStringLiteral("Desea abandonar el Ingreso del Nuevo Producto?");
    else if (fila_ == Fila::Editando || ModoProducto == Modificando)
        pregunta = QStringLiteral("Desea abandonar la Modificación?");
    else if (ModoProducto == Eliminando)
        pregunta = QStringLiteral("Desea abandonar la Eliminación?");
    else
        return true;
    return Dialogos::Pregunta(pregunta);
}

void TMantProductos::TerminarClick() {
    close();
}

// A refused close is ignored and the screen stays as it was. cerrando_ is set before abandonar, so
// focus-outs caused by hiding the boxes give no reminders. showEvent clears it again on the next
// opening.
void TMantProductos::closeEvent(QCloseEvent *e) {
    if (!preguntarCierre()) {
        e->ignore();
        return;
    }
    cerrando_ = true;
    abandonar();
    desdeVenta_ = false;
    TPantalla::closeEvent(e);
}
