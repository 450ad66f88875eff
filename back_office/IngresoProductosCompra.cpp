/*
 * The regular and quick forms of the purchase line-entry screen. Enter in each box validates it
 * and moves focus along a fixed path: code, quantity, value, pack, discount, margin, sale price,
 * destination and to-sala, with the quick form skipping pack and discount. The product found
 * (prod_), the costing result (costeo_, costeado_), the line quantity (cantidad_), the business
 * stock and the previewed average are shared by these steps; they are reset by Limpiar_Boxs and
 * again when a new code is read. Grabar builds a DatosCompra::Linea from the boxes and a fresh
 * costing and hands it to the virtual guardarLinea, then reloads the grid through the virtual
 * RefrescaVisor.
 */
#include "back_office/IngresoProductosCompra.h"

#include "back_office/ReglasProducto.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/ValidadorNumero.h"

#include "ui_TIngresoProductosCompra.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>

namespace {
const char *const CantidadInvalida = "Debe ingresar una cantidad mayor a 0.";
const char *const ValorInvalido = "Debe ingresar un valor mayor a 0.";
const char *const MargenVacio = "Debe ingresar el margen a ganar.";
const char *const MargenInvalido = "El margen debe ser mayor que 0%.";
const char *const PrecioInvalido = "Precio de Venta debe ser mayor o igual a 0.";

// Text forms for the boxes: dos uses the "0.00" mask, cero uses no decimals, and corto gives the
// shortest text that reads back as the same double, which suits PVentaAux because it is parsed
// again when the line is saved.
QString dos(double v) {
    return Redondeo::Mascara(v, u"0.00");
}
QString cero(double v) {
    return Redondeo::Formato(v, 0);
}
QString corto(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
std::optional<double> decimal(const QString &t) {
    return Numero::Leer(t, Numero::Clase::Decimal);
}
// Unreadable text, zero and negatives all come back empty, so every caller treats a quantity of 0
// as missing. decimal, by contrast, accepts zero.
std::optional<double> cantidad(const QString &t) {
    auto v = Numero::Leer(t, Numero::Clase::Cantidad);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}
} // namespace

// The public constructor always gives the regular entry; the quick form is reached only through
// the protected constructor.
TIngresoProductosCompra::TIngresoProductosCompra(QWidget *parent)
    : TIngresoProductosCompra(false, parent) {}

TIngresoProductosCompra::TIngresoProductosCompra(bool rapida, QWidget *parent)
    : TPantalla(parent), ui(new Ui::TIngresoProductosCompra), lineas_(new ModeloTabla(this)),
      rapida_(rapida), busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Cantidad, ui->UxPack, ui->ASala, ui->Valor, ui->Margen, ui->PrecioVenta,
                       ui->DescuentoTotal, ui->Descuento});
    prepararTeclado(ui->Abortar);
    Marco::Aplicar(this);
    ui->GDet->setModel(lineas_);
    ui->PVentaAux->hide();
    // The filters give the keypad "+" search on the code box, Enter on the destination combo and
    // on the quick form's grid, and the focus-out handling of Valor and Totalizar in eventFilter.
    ui->IngresoCodigo->installEventFilter(this);
    ui->Traspaso->installEventFilter(this);
    ui->GDet->installEventFilter(this);
    ui->Totalizar->installEventFilter(this);
    ui->Valor->installEventFilter(this);

    AlEnter(ui->IngresoCodigo, [this] { IngresoCodigoReturn(); });
    AlEnter(ui->Cantidad, [this] { CantidadReturn(); });
    AlEnter(ui->Valor, [this] { ValorReturn(); });
    AlEnter(ui->UxPack, [this] { UxPackReturn(); });
    AlEnter(ui->Descuento, [this] { DescuentoReturn(); });
    AlEnter(ui->Margen, [this] { MargenReturn(); });
    AlEnter(ui->PrecioVenta, [this] { PrecioVentaReturn(); });
    AlEnter(ui->ASala, [this] { ASalaReturn(); });
    connect(ui->OtroProducto, &QPushButton::clicked, this,
            &TIngresoProductosCompra::OtroProductoClick);
    connect(ui->Totalizar, &QPushButton::clicked, this, &TIngresoProductosCompra::TotalizarClick);
    connect(ui->Abortar, &QPushButton::clicked, this, &TIngresoProductosCompra::AbortarClick);
    // Leaving BodSala clears and disables the to-sala box, so a quantity typed for an earlier
    // choice is not saved as the line's aSala. Only TraspasoReturn enables it again.
    connect(ui->Traspaso, &QComboBox::currentIndexChanged, this, [this] {
        if (ui->Traspaso->currentIndex() != int(ReglasCompra::Destino::BodSala)) {
            ui->ASala->clear();
            ui->ASala->setEnabled(false);
        }
    });
    // Every line of the regular entry is saved by "Otro Producto" or "TOTALIZAR".
    ui->Grabar->hide();
    ui->Ayuda->hide();
    ui->Terminar->hide();
}

TIngresoProductosCompra::~TIngresoProductosCompra() {
    delete ui;
}

QString TIngresoProductosCompra::caja() const {
    return Ajustes::Actual().caja.NombreCaja;
}

// ---- Showing

void TIngresoProductosCompra::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Cleared at every showing, so a silent close from an earlier session does not suppress
    // closeEvent's question.
    cierreSilencioso_ = false;
    // The quick form starts a new document at every showing. The regular entry resets only on the
    // first showing after a close, because closeEvent clears LineaIniciada.
    if (rapida_)
        abrirDocumento();
    else if (LineaIniciada)
        return;
    LineaIniciada = true;
    TotalizadoCompra = false;
    Limpiar_Boxs();
    RefrescaVisor();
    ui->IngresoCodigo->setFocus();
}

void TIngresoProductosCompra::Limpiar_Boxs() {
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    ui->Traspaso->setCurrentIndex(int(ReglasCompra::Destino::Sala));
    ui->ASala->clear();
    ui->ASala->setEnabled(false);
    // costear treats an empty box or "0" as no total discount, so the quick form never applies
    // one.
    ui->DescuentoTotal->setText(rapida_ ? QStringLiteral("0") : DescuentoDocumento);
    LineaExistente = false;
    prod_.reset();
    costeado_ = false;
    cantidad_ = 0;
    costeo_ = {};
    promedio_ = 0;
    stockNegocio_ = 0;
}

// Loads this box's work rows into the grid. On a database error the message is shown and the
// titles and decimals are still set; columns 2 and 3 are quantity and cost.
void TIngresoProductosCompra::RefrescaVisor() {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            lineas_->cargar(t, QString::fromLatin1(DatosCompra::SqlLineasIngreso), {caja()});
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    lineas_->fijarTitulos({"Cod.", "Descripcion", "Cant.", "Costo"});
    lineas_->fijarDecimales(2, 2);
    lineas_->fijarDecimales(3, 2);
}

void TIngresoProductosCompra::equivocado(QLineEdit *e, const char *mensaje) {
    Dialogos::Error(QString::fromUtf8(mensaje));
    e->selectAll();
    e->setFocus();
}

// ---- Code

void TIngresoProductosCompra::IngresoCodigoReturn() {
    // The product, its last purchase and its stock are read in one transaction. An empty code
    // skips the lookup and ends in the not-found message.
    const QString codigo = ui->IngresoCodigo->text().trimmed();
    std::optional<DatosProducto::Producto> p;
    std::optional<DatosCompra::UltimaCompra> ultima;
    std::optional<DatosCompra::Stock> stock;
    std::optional<double> ingresada;
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            p = codigo.isEmpty() ? std::nullopt : DatosProducto::BuscarPorCodigo(t, codigo);
            if (!p)
                return;
            ultima = DatosCompra::UltimaCompraDe(t, p->codigo);
            stock = DatosCompra::StockDe(t, p->codigo);
        });
        // The existing-line quantity is read after that transaction, through the virtual
        // cantidadIngresada, so the quick form answers from its lines held in memory.
        if (p)
            ingresada = cantidadIngresada(p->codigo);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (!p) {
        equivocado(ui->IngresoCodigo, "Producto no Ingresado en la Base");
        return;
    }
    // Working values start again with every product.
    prod_ = p;
    costeado_ = false;
    cantidad_ = 0;
    LineaExistente = false;
    ui->IngresoCodigo->setText(p->codigo);
    ui->Edt_Prov->clear();
    ui->CostoBrutoUnt->setText(dos(0));
    if (ultima) {
        ui->CostoBrutoUnt->setText(rapida_ ? cero(ultima->costoBruto) : dos(ultima->costoBruto));
        ui->Edt_Prov->setText(ultima->proveedor);
    }
    ui->Descripcion->setText(p->descripcion);
    ui->PrecioActual->setText(rapida_ ? cero(p->precioVenta) : dos(p->precioVenta));
    ui->Margen->setText(dos(p->margen));
    // The regular entry without taxes shows the net cost, since typed values are then net;
    // otherwise the cost with taxes is shown.
    ui->Valor->setText(dos(!rapida_ && !ConImpuestos ? p->costoNeto : p->costo));
    stockNegocio_ = stock ? stock->negocio : 0;
    ui->Ed_sala->setText(dos(stock ? stock->sala : 0));
    // The bodega figure is business stock minus sala. For example, negocio 10 and sala 4 show 4.00
    // and 6.00.
    ui->Ed_bodega->setText(dos(stock ? stock->negocio - stock->sala : 0));
    // The quick form costs at once and without messages, so the preview values are filled before
    // any Enter.
    if (rapida_)
        costear(false);
    if (ingresada) {
        LineaExistente = true;
        const QString pregunta = QStringLiteral("Producto \" ") + p->descripcion +
                                 QStringLiteral("\" tiene ingresado: ") + corto(*ingresada) +
                                 QStringLiteral(". Desea agregar cantidad o modificar "
                                                "datos(precio, descuento) de ingreso?");
        // Answering No drops the product and returns to the code box. Yes keeps LineaExistente set
        // and continues to the quantity.
        if (!Dialogos::Pregunta(pregunta)) {
            Limpiar_Boxs();
            ui->IngresoCodigo->setFocus();
            return;
        }
    }
    ui->Cantidad->setFocus();
}

void TIngresoProductosCompra::buscar() {
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Productos;
    s.titulo = QStringLiteral("Ingreso Productos Compra - Busqueda Producto");
    s.pendiente = &BusquedaPendiente;
    s.codigo = &CodigoBuscado;
    // The search is taken to clear BusquedaPendiente and fill CodigoBuscado when a product is
    // chosen. If the flag is still true afterwards, nothing was chosen and the code box is
    // emptied.
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    if (BusquedaPendiente) {
        ui->IngresoCodigo->clear();
        ui->IngresoCodigo->setFocus();
        return;
    }
    ui->IngresoCodigo->setText(CodigoBuscado);
    ui->IngresoCodigo->setFocus();
    IngresoCodigoReturn();
}

// ---- Quantity, value, pack

std::optional<double> TIngresoProductosCompra::cantidadTecleada(bool avisar) {
    // An empty quantity becomes 1 before it is read, so Enter on a blank box accepts one unit.
    if (ui->Cantidad->text().trimmed().isEmpty())
        ui->Cantidad->setText(QStringLiteral("1"));
    auto q = cantidad(ui->Cantidad->text());
    if (!q && avisar)
        equivocado(ui->Cantidad, CantidadInvalida);
    return q;
}

void TIngresoProductosCompra::CantidadReturn() {
    if (!cantidadTecleada(true))
        return;
    ui->Valor->setFocus();
    ui->Valor->selectAll();
}

void TIngresoProductosCompra::ValorReturn() {
    // An empty value becomes 0, which decimal accepts.
    if (ui->Valor->text().trimmed().isEmpty())
        ui->Valor->setText(QStringLiteral("0"));
    if (!decimal(ui->Valor->text())) {
        equivocado(ui->Valor, ValorInvalido);
        return;
    }
    ValorSalida();
    // The quick form has no pack or discount boxes, so it costs here and goes straight to the
    // margin.
    if (rapida_) {
        costear(false);
        ui->Margen->setFocus();
        ui->Margen->selectAll();
    } else {
        ui->UxPack->setFocus();
    }
}

// Leaving the value proposes the sale price at the product's margin (rounded to whole
// percent in the regular entry).
void TIngresoProductosCompra::ValorSalida() {
    auto v = decimal(ui->Valor->text());
    if (!v || !prod_)
        return;
    // For example, a value of 1000 at a margin of 30 proposes 1300 in PVentaAux.
    const double margen = rapida_ ? prod_->margen : Redondeo::Entero(prod_->margen);
    ui->PVentaAux->setText(corto(*v * (1 + margen / 100)));
}

void TIngresoProductosCompra::UxPackReturn() {
    // The quantity is revalidated first, because Enter may have skipped the quantity box.
    auto q = cantidadTecleada(true);
    if (!q)
        return;
    // An empty pack becomes 1 and focus stays in the box; the next Enter goes on.
    if (ui->UxPack->text().trimmed().isEmpty()) {
        ui->UxPack->setText(QStringLiteral("1"));
        return;
    }
    auto pack = cantidad(ui->UxPack->text());
    if (!pack) {
        equivocado(ui->UxPack, CantidadInvalida);
        return;
    }
    // For example, 3 packs of 12 give cantidad_ 36.
    cantidad_ = Redondeo::Cantidad(*pack * *q);
    ui->Descuento->setFocus();
    ui->Descuento->selectAll();
}

// ---- Costing

bool TIngresoProductosCompra::costear(bool avisar) {
    if (!prod_)
        return false;
    double d = 0;
    // The line discount is read only in the regular entry. It is parsed with sign allowed so that
    // a negative value gets its own message instead of the non-numeric one.
    if (!rapida_) {
        if (ui->Descuento->text().trimmed().isEmpty())
            ui->Descuento->setText(QStringLiteral("0"));
        auto dl = Numero::Leer(ui->Descuento->text(), Numero::Clase::Decimal,
                               Numero::Signo::ConNegativo);
        if (!dl) {
            if (avisar)
                equivocado(ui->Descuento,
                           "Error de Ingreso. Sólo se aceptan valores numéricos.");
            return false;
        }
        if (*dl < 0) {
            if (avisar)
                equivocado(ui->Descuento, "Error de Ingreso. Sólo se aceptan valores positivos.");
            return false;
        }
        d = *dl;
    }
    double D = 0;
    const QString total = ui->DescuentoTotal->text().trimmed();
    if (!total.isEmpty() && total != QLatin1String("0")) {
        auto dt = decimal(total);
        if (!dt) {
            if (avisar)
                Dialogos::Error(QStringLiteral("Valor de Descuento Total Erroneo."));
            return false;
        }
        D = *dt;
    }
    const double valor = decimal(ui->Valor->text()).value_or(0);
    // The quantity is read again: the boxes may have been left without their Enter.
    auto q = cantidad(ui->Cantidad->text());
    auto pack = cantidad(ui->UxPack->text());
    // For example, a quantity of 3 with a pack of 12 gives 36 in the regular entry and 3 in the
    // quick form, which ignores the pack. Unreadable boxes count as 1.
    cantidad_ = Redondeo::Cantidad(q.value_or(1) * (rapida_ ? 1 : pack.value_or(1)));
    // Costs the typed value with the line and total discounts and the product's tax class. Values
    // are taken as tax-inclusive in the quick form always, and otherwise when ConImpuestos is set.
    costeo_ = ReglasCompra::CostearLinea(valor, d, D, prod_->impuesto, rapida_ || ConImpuestos,
                                         ReglasProducto::TasasActuales());
    costeado_ = true;
    ui->CostoNeto->setText(dos(costeo_.neto));
    ui->Impuesto->setText(dos(costeo_.impuesto));
    ui->CostoUnitario->setText(dos(costeo_.bruto));
    // For example, a unit gross cost of 1500 times a cantidad_ of 36 shows 54000.00.
    ui->Total->setText(dos(costeo_.bruto * cantidad_));
    if (!rapida_)
        ui->PVentaAux->setText(corto((1 + prod_->margen / 100) * costeo_.bruto));
    vistaPrevia();
    return true;
}

// The average cost the document will leave, with the rule the save uses.
void TIngresoProductosCompra::vistaPrevia() {
    // Only reached from costear after prod_ has been checked. It combines the product's current
    // cost and business stock with the new gross cost and quantity.
    promedio_ = ReglasCompra::Promediar(ModoCompra, prod_->costo, stockNegocio_, costeo_.bruto,
                                        cantidad_)
                    .valor;
    // An unreadable margin counts as 0, so Precio_Prom then equals the average.
    const double margen = decimal(ui->Margen->text()).value_or(0);
    ui->PrecioProm->setText(cero(promedio_));
    ui->Precio_Prom->setText(cero(promedio_ * (1 + margen / 100)));
}

void TIngresoProductosCompra::DescuentoReturn() {
    if (!costear(true))
        return;
    ui->Margen->setFocus();
    ui->Margen->selectAll();
}

// ---- Margin and price

void TIngresoProductosCompra::MargenReturn() {
    if (!prod_)
        return;
    if (ui->Margen->text().trimmed().isEmpty()) {
        equivocado(ui->Margen, MargenVacio);
        return;
    }
    auto m = decimal(ui->Margen->text());
    if (!m) {
        equivocado(ui->Margen, MargenInvalido);
        return;
    }
    // The margin step needs a costing. An earlier failed or skipped one is retried here with
    // messages.
    if (!costeado_ && !costear(true))
        return;
    const double valor = decimal(ui->Valor->text()).value_or(0);
    // The quick form prices from the typed cost; the regular entry prices from the gross unit
    // cost.
    const double bruto = rapida_ ? valor : costeo_.bruto;
    ui->PrecioVenta->setText(ui->PVentaAux->text());
    if (*m != 0) {
        // For example, a base of 1000 at a margin of 30 gives 1300. The quick form rounds it with
        // Redondeo::Pesos.
        const double precio = bruto * (1 + *m / 100);
        ui->PrecioVenta->setText(rapida_ ? corto(Redondeo::Pesos(precio)) : cero(precio));
        ui->PVentaAux->setText(corto(valor * (1 + *m / 100)));
        // Recomputes the costing so the average preview follows the new margin.
        costear(false);
    } else {
        // A zero margin makes the sale price equal to the cost.
        ui->PrecioVenta->setText(rapida_ ? ui->Valor->text() : cero(bruto));
    }
    ui->PrecioVenta->setFocus();
    ui->PrecioVenta->selectAll();
}

void TIngresoProductosCompra::PrecioVentaReturn() {
    if (!prod_)
        return;
    auto p = decimal(ui->PrecioVenta->text());
    if (!p) {
        equivocado(ui->PrecioVenta, PrecioInvalido);
        return;
    }
    if (!costeado_ && !costear(true))
        return;
    // The margin comes from the average shown (the typed cost in the quick purchase); with
    // none to divide by the margin stays as it is.
    const double base = rapida_ ? decimal(ui->Valor->text()).value_or(0) : promedio_;
    if (base > 0)
        ui->Margen->setText(dos((*p / base - 1) * 100));
    // MargenReturn recomputes the price from the rounded margin and moves focus. The typed price
    // is therefore written back and focus moved on afterwards.
    MargenReturn();
    ui->PrecioVenta->setText(rapida_ ? corto(*p) : cero(*p));
    ui->Traspaso->setFocus();
}

// ---- Destination

void TIngresoProductosCompra::TraspasoReturn() {
    // Without code, quantity and value, the line cannot be finished, so focus jumps to the
    // end-of-entry button.
    const bool completo = !ui->IngresoCodigo->text().isEmpty() &&
                          !ui->Cantidad->text().isEmpty() && !ui->Valor->text().isEmpty();
    if (!completo) {
        (rapida_ ? ui->Grabar : ui->Totalizar)->setFocus();
        return;
    }
    if (ui->Traspaso->currentIndex() == int(ReglasCompra::Destino::BodSala)) {
        ui->ASala->setEnabled(true);
        ui->ASala->setFocus();
        ui->ASala->selectAll();
        return;
    }
    ui->OtroProducto->setFocus();
}

void TIngresoProductosCompra::ASalaReturn() {
    // An unreadable to-sala becomes 0, and the line is left with nothing to sala.
    auto a = Numero::Leer(ui->ASala->text(), Numero::Clase::Cantidad);
    if (!a) {
        ui->ASala->setText(QStringLiteral("0"));
        ui->OtroProducto->setFocus();
        return;
    }
    auto q = cantidad(ui->Cantidad->text());
    auto pack = cantidad(ui->UxPack->text());
    const double total = q.value_or(0) * (rapida_ ? 1 : pack.value_or(1));
    // The limit is quantity times pack. For example, 2 packs of 6 allow up to 12, and 13 is
    // refused.
    if (*a > Redondeo::Cantidad(total)) {
        equivocado(ui->ASala,
                   "A Sala sólo puede ir una cantidad menor que la cantidad Total ingresada");
        return;
    }
    ui->OtroProducto->setFocus();
}

// ---- Saving a line

bool TIngresoProductosCompra::GrabarUltimaLinea() {
    struct {
        QLineEdit *e;
        const char *pregunta;
    } datos[] = {
        {ui->Cantidad, "Debe ingresar la cantidad del Producto. Desea continuar el ingreso?"},
        {ui->Valor, "Debe ingresar el valor del Producto. Desea continuar el ingreso?"},
        {ui->Margen,
         "Debe ingresar el Margen de ganancia del Producto. Desea continuar el ingreso?"}};
    // Only emptiness is checked here, box by box in this order; Grabar does the value checks. Both
    // answers return false, so the caller stops.
    for (auto &d : datos)
        if (d.e->text().isEmpty()) {
            if (Dialogos::Pregunta(QString::fromUtf8(d.pregunta))) {
                d.e->setFocus();
            } else {
                // The line in progress is left out.
                cierreSilencioso_ = true;
                close();
            }
            return false;
        }
    return Grabar();
}

// The checks run in order and stop at the first failing box, focusing it.
bool TIngresoProductosCompra::Grabar() {
    if (!prod_) {
        equivocado(ui->IngresoCodigo, "Producto no Ingresado en la Base");
        return false;
    }
    if (!cantidad(ui->Cantidad->text())) {
        equivocado(ui->Cantidad, CantidadInvalida);
        return false;
    }
    if (!decimal(ui->Valor->text())) {
        equivocado(ui->Valor, ValorInvalido);
        return false;
    }
    auto m = decimal(ui->Margen->text());
    if (!m) {
        equivocado(ui->Margen, MargenInvalido);
        return false;
    }
    // Costs again from the current boxes, since they may have changed after the last Enter.
    if (!costear(true))
        return false;
    auto precio = decimal(ui->PrecioVenta->text());
    if (!precio)
        precio = Redondeo::Pesos(costeo_.bruto * (1 + *m / 100));
    // The combo's index is taken as the Destino value, so the combo's item order must follow that
    // enumeration.
    const auto destino = ReglasCompra::Destino(ui->Traspaso->currentIndex());
    DatosCompra::Linea l;
    l.codigo = prod_->codigo;
    l.fecha = FechaCompra;
    l.hora = MarcaHoraCompra;
    l.cantidad = cantidad_;
    l.pventaAux = decimal(ui->PVentaAux->text()).value_or(0);
    l.destino = destino;
    l.aSala = Numero::Leer(ui->ASala->text(), Numero::Clase::Cantidad).value_or(0);
    // The quick form has no line discount, so it saves 0.
    l.descuento = rapida_ ? 0 : decimal(ui->Descuento->text()).value_or(0);
    l.margen = *m;
    l.precioVenta = *precio;
    l.costoBruto = costeo_.bruto;
    const auto netos = ReglasProducto::Calcula_CostoNeto(prod_->impuesto, costeo_.bruto, *precio,
                                                         ReglasProducto::TasasActuales());
    l.costoNeto = netos.costoNeto;
    l.precioNeto = netos.precioNeto;
    // The virtual step: the regular entry writes the line to the database, the quick form keeps it
    // in memory. On failure the boxes stay as typed.
    if (!guardarLinea(l))
        return false;
    RefrescaVisor();
    return true;
}

bool TIngresoProductosCompra::guardarLinea(const DatosCompra::Linea &l) {
    try {
        // Each line is its own transaction. A database error is reported and returns false.
        MainDataModule->Guardar([&](bd::Transaccion &t) { DatosCompra::GrabarLinea(t, caja(), l); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    return true;
}

std::optional<double> TIngresoProductosCompra::cantidadIngresada(const QString &codigo) {
    // Database errors are not caught here; IngresoCodigoReturn handles bd::Error around this call.
    return MainDataModule->Leer(
        [&](bd::Transaccion &t) { return DatosCompra::CantidadIngresada(t, caja(), codigo); });
}

void TIngresoProductosCompra::OtroProductoClick() {
    struct {
        QLineEdit *e;
        const char *mensaje;
    } checks[] = {{ui->IngresoCodigo, "Debe ingresar el Código del Producto."},
                  {ui->Cantidad, "Debe ingresar la cantidad del Producto."},
                  {ui->Valor, "Debe ingresar el valor del Producto"},
                  {ui->Margen, "Debe ingresar el Margen de ganancia del Producto"}};
    for (auto &c : checks)
        if (c.e->text().isEmpty()) {
            equivocado(c.e, c.mensaje);
            return;
        }
    // The line is saved before the boxes are cleared for the next product. A failed save keeps
    // them.
    if (!Grabar())
        return;
    Limpiar_Boxs();
    ui->IngresoCodigo->setFocus();
}

void TIngresoProductosCompra::TotalizarClick() {
    if (ui->IngresoCodigo->text().isEmpty()) {
        if (Dialogos::Pregunta(QStringLiteral("Desea terminar el ingreso de productos y "
                                              "Totalizar los productos de la Compra?"))) {
            // Set before close so that closeEvent does not ask again.
            TotalizadoCompra = true;
            close();
        } else {
            ui->IngresoCodigo->setFocus();
        }
        return;
    }
    // Otherwise the line in progress must be saved first. A refusal or failure keeps the screen
    // open, unless GrabarUltimaLinea has already closed it silently.
    if (!GrabarUltimaLinea())
        return;
    TotalizadoCompra = true;
    close();
}

void TIngresoProductosCompra::AbortarClick() {
    // If closeEvent's question is refused, the flag is set back to false.
    IngresoAbortado = true;
    close();
}

bool TIngresoProductosCompra::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // The keypad "+" in the code box opens the product search instead of typing the character.
        if (o == ui->IngresoCodigo && k->key() == Qt::Key_Plus &&
            (k->modifiers() & Qt::KeypadModifier)) {
            buscar();
            return true;
        }
        // Enter on the combo is consumed and runs the destination step.
        if (o == ui->Traspaso && enter) {
            TraspasoReturn();
            return true;
        }
        if (o == ui->GDet && enter && rapida_) {
            ui->OtroProducto->setFocus();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (o == ui->Valor)
            ValorSalida();
        else if (o == ui->Totalizar && ui->IngresoCodigo->text().isEmpty() && isVisible() &&
                 !cierreSilencioso_ && static_cast<QFocusEvent *>(e)->reason() ==
                                           Qt::TabFocusReason)
            ui->IngresoCodigo->setFocus();
    }
    return TPantalla::eventFilter(o, e);
}

void TIngresoProductosCompra::closeEvent(QCloseEvent *e) {
    // Closing asks for confirmation unless the close is silent or the entry was totalized. A
    // refusal cancels the close and clears IngresoAbortado.
    if (!cierreSilencioso_ && !TotalizadoCompra &&
        !Dialogos::Pregunta(
            QStringLiteral("Desea Terminar el Ingreso de Productos de la Compra?"))) {
        IngresoAbortado = false;
        e->ignore();
        return;
    }
    TotalizadoCompra = false;
    // Clearing LineaIniciada makes the next showing start with empty boxes.
    LineaIniciada = false;
    Limpiar_Boxs();
    TPantalla::closeEvent(e);
}
