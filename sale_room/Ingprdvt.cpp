/*
 * A product-entry dialog for up to three parallel sales, one panel each, where each Ventana groups
 * a panel's widgets, its grid model and the flags that decide what the next Enter in the code box
 * does (ProductoMostrado, EsperaCantidad, LineaPendiente). IngCodigoKeyDown classifies each entry
 * and leads to loading a sale note, reading a scale label, showing a product, taking a quantity or
 * asking to create an unknown product. RegistrarProductos writes the line in hand through
 * DatosVenta::RegistrarLinea into that sale's figures in *Totales and patches that one grid row.
 * Totalizar registers the last line, computes the taxable and exempt parts and accepts, while
 * Abortar rejects; done passes through FormCloseQuery first. One instance is kept in
 * IngresoProductoVenta and reused, and AbrirTIngresoProductoVenta copies the caller's
 * TratoOperacion in and out and points Totales at the caller's figures only while the dialog is
 * shown.
 */
#include "sale_room/Ingprdvt.h"
#include "sale_room/NotasVenta.h"

#include "ui_TIngresoProductoVenta.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/CeldaTexto.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "sale_room/Enlaces.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace ReglasVenta;

// The single reused dialog: AbrirTIngresoProductoVenta creates it on first use, and the destructor
// clears it only when it points at that instance.
TIngresoProductoVenta *IngresoProductoVenta = nullptr;

namespace {
// Without this setting FormKeyDown returns at once, so F2, F5, F12 and the page keys do nothing.
bool tresVentas() {
    return Ajustes::Actual().equipo.TresVentas;
}
// True on either kind of sale-note station; there TotalizarMas works only on sale 1 and the page
// keys never switch sales.
bool terminalONotaVenta() {
    return Ajustes::Actual().equipo.TerminalNotaVenta || Ajustes::Actual().equipo.CajaNotaVenta;
}
double numeroCaja(const QString &s) {
    return s.trimmed().toDouble();
}
// Registering any of these codes on sale 1 sets Salida.musicaEspecial; on sales 2 and 3 they are
// ordinary codes.
const QSet<QString> codigosMusica = {"5301", "5311", "5321", "5331", "5341",
                                     "5351", "5361", "5371", "5381", "5391"};
} // namespace

TIngresoProductoVenta::TIngresoProductoVenta(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TIngresoProductoVenta) {
    ui->setupUi(this);
    prepararTeclado(ui->Abortar);
    // Fonts, colours, logo, posters, links and web panel of the shop; cosmetic only.
    Marco::Aplicar(this);
    setWindowTitle(Ajustes::Actual().equipo.TituloVentana.isEmpty()
                       ? windowTitle()
                       : Ajustes::Actual().equipo.TituloVentana);

    // Sale n lives in v_[n - 1]; arma stores n in the slot so later code can go from a Ventana
    // back to its sale number.
    auto arma = [&](int n) -> Ventana & {
        Ventana &v = v_[n - 1];
        v.n = n;
        return v;
    };
    {
        // The three blocks differ only in which designer widgets they bind, and each sale's OK
        // button has its own name.
        Ventana &v = arma(1);
        v.Panel = ui->Panel1;
        v.Caption = ui->Label6;
        v.IngCodigo = ui->IngCodigo;
        v.Etiqueta = ui->Etiqueta;
        v.DespCodigo = ui->DespCodigo;
        v.Descripcion = ui->Descripcion;
        v.Medida = ui->Medida;
        v.Precio = ui->Precio;
        v.Cantidad = ui->Cantidad;
        v.SubTotal = ui->SubTotal;
        v.Total = ui->Total;
        v.Saldo = ui->Saldo1;
        v.LblCantidad = ui->LblCantidad1;
        v.lblBoleta = ui->lblBoleta;
        v.Vendedor = ui->Vendedor1;
        v.CheckImprimir = ui->CheckImprimir;
        v.CheckBoleta = ui->CheckBoleta;
        v.Totalizar = ui->Totalizar;
        v.Abortar = ui->Abortar;
        v.OK = ui->OK;
        v.Grilla = ui->DBGrid1;
    }
    {
        Ventana &v = arma(2);
        v.Panel = ui->Panel2;
        v.Caption = ui->Label17;
        v.IngCodigo = ui->IngCodigo2;
        v.Etiqueta = ui->Etiqueta2;
        v.DespCodigo = ui->DespCodigo2;
        v.Descripcion = ui->Descripcion2;
        v.Medida = ui->Medida2;
        v.Precio = ui->Precio2;
        v.Cantidad = ui->Cantidad2;
        v.SubTotal = ui->SubTotal2;
        v.Total = ui->Total2;
        v.Saldo = ui->Saldo2;
        v.LblCantidad = ui->LblCantidad2;
        v.lblBoleta = ui->lblBoleta2;
        v.Vendedor = ui->Vendedor2;
        v.CheckImprimir = ui->CheckImprimir2;
        v.CheckBoleta = ui->CheckBoleta2;
        v.Totalizar = ui->Totalizar2;
        v.Abortar = ui->Abortar2;
        v.OK = ui->BitBtn1;
        v.Grilla = ui->DBGrid3;
    }
    {
        Ventana &v = arma(3);
        v.Panel = ui->Panel3;
        v.Caption = ui->Label26;
        v.IngCodigo = ui->IngCodigo3;
        v.Etiqueta = ui->Etiqueta3;
        v.DespCodigo = ui->DespCodigo3;
        v.Descripcion = ui->Descripcion3;
        v.Medida = ui->Medida3;
        v.Precio = ui->Precio3;
        v.Cantidad = ui->Cantidad3;
        v.SubTotal = ui->SubTotal3;
        v.Total = ui->Total3;
        v.Saldo = ui->Saldo3;
        v.LblCantidad = ui->LblCantidad3;
        v.lblBoleta = ui->lblBoleta3;
        v.Vendedor = ui->Vendedor3;
        v.CheckImprimir = ui->CheckImprimir3;
        v.CheckBoleta = ui->CheckBoleta3;
        v.Totalizar = ui->Totalizar3;
        v.Abortar = ui->Abortar3;
        v.OK = ui->BitBtn4;
        v.Grilla = ui->DBGrid2;
    }

    for (Ventana &v : v_) {
        v.Caption->setStyleSheet("color: red;");
        v.LblCantidad->setStyleSheet("color: red;");
        // Each sale gets its own model, owned by the dialog, so the three grids never share rows.
        v.Modelo = new ModeloTabla(this);
        v.Grilla->setModel(v.Modelo);
        v.Grilla->verticalHeader()->hide();
        // One line per cell, as the till's grid shows it, drawn from layouts kept per text:
        // the grid repaints its rows on every scan.
        v.Grilla->setWordWrap(false);
        v.Grilla->setItemDelegate(new CeldaTexto(v.Grilla));
        // The Saldo label blinks by flipping its visibility every second while this timer runs;
        // mostrarProducto keeps it running only when stock is below its minimum.
        v.Timer = new QTimer(this);
        v.Timer->setInterval(1000);
        QLabel *saldo = v.Saldo;
        connect(v.Timer, &QTimer::timeout, this,
                [saldo] { saldo->setVisible(!saldo->isVisible()); });
        v.Timer->start();
        Ventana *pv = &v;
        // Each connection captures the address of its own Ventana, so one handler serves all three
        // sales.
        connect(v.Totalizar, &QPushButton::clicked, this, [this, pv] { TotalizarClick(*pv); });
        connect(v.Abortar, &QPushButton::clicked, this, [this, pv] { AbortarClick(*pv); });
        connect(v.CheckImprimir, &QCheckBox::clicked, this,
                [this](bool c) { CheckImprimirClick(c); });
        // Ticking the receipt box hands focus straight back to the code box of the sale being
        // shown.
        connect(v.CheckBoleta, &QCheckBox::clicked, this,
                [this] { activa().IngCodigo->setFocus(); });
    }
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Timer4Timer stops this timer before acting, so each start gives at most one automatic
    // sale-note dialog.
    Timer4 = new QTimer(this);
    Timer4->setInterval(1000);
    connect(Timer4, &QTimer::timeout, this, &TIngresoProductoVenta::Timer4Timer);
    v_[0].EsperaCantidad = false;
    v_[0].LineaPendiente = false;
    // With the close button removed, the dialog ends through Totalizar, Abortar or Escape, and
    // each of those goes through done and FormCloseQuery.
    BloqueaCierre();
}

TIngresoProductoVenta::~TIngresoProductoVenta() {
    if (IngresoProductoVenta == this)
        IngresoProductoVenta = nullptr;
    delete ui;
}

void TIngresoProductoVenta::BloqueaCierre() {
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
}

// ---- Showing ----

void TIngresoProductoVenta::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Whether the grids show is read again on each showing, so a changed setting takes effect
    // without rebuilding the dialog.
    for (Ventana &v : v_)
        v.Grilla->setVisible(Ajustes::Actual().tienda.VisorProductos);
    // Shows the sale AbrirTIngresoProductoVenta picked, then reloads all three grids before
    // FormActivate resets the boxes.
    mostrarVentana(Operacion.ventaActiva);
    refrescar();
    FormActivate();
}

void TIngresoProductoVenta::FormActivate() {
    for (Ventana &v : v_)
        v.lblBoleta->setText("Nro " + Operacion.boleta);
    // The three boxes follow the stored setting both ways: "N" prints no receipt.
    for (Ventana &v : v_)
        v.CheckImprimir->setChecked(Ajustes::Actual().equipo.ImprimeBoleta);
    for (Ventana &v : v_) {
        v.Saldo->setVisible(Ajustes::Actual().tienda.VisorSaldos);
        v.Saldo->clear();
    }
    // The state of sale 1's print box decides for all three sales, which the loop above has just
    // made equal. With printing on, the receipt box is forced on and locked. With printing off it
    // is unlocked and is ticked only when GrabaBoleta is set, otherwise it keeps its previous
    // state.
    for (Ventana &v : v_) {
        if (v_[0].CheckImprimir->isChecked()) {
            v.CheckBoleta->setChecked(true);
            v.CheckBoleta->setEnabled(false);
        } else {
            v.CheckBoleta->setEnabled(true);
            if (Ajustes::Actual().equipo.GrabaBoleta)
                v.CheckBoleta->setChecked(true);
        }
    }
    Ventana &v = activa();
    // A configured default product is put in the code box selected, so pressing Enter looks it up
    // and typing replaces it.
    if (!Ajustes::Actual().equipo.ProductoDefecto.isEmpty()) {
        v.IngCodigo->setText(Ajustes::Actual().equipo.ProductoDefecto);
        v.IngCodigo->setFocus();
        v.IngCodigo->selectAll();
    } else {
        v.IngCodigo->setFocus();
    }
    // The automatic sale-note timer runs only while Operacion.notaVentaAutomatica holds; F12
    // toggles the same flag.
    Operacion.notaVentaAutomatica ? Timer4->start() : Timer4->stop();
    // The overall-total panel stays hidden until MuestraTotalGeneral or MostrarNotaCargada shows
    // it.
    ui->pan_Total->hide();
}

void TIngresoProductoVenta::mostrarVentana(int n) {
    for (Ventana &v : v_)
        v.Panel->setVisible(v.n == n);
    // FormCloseQuery reads this value to tell the active sale from the others.
    Operacion.ventaActiva = n;
    ventana(n).IngCodigo->setFocus();
}

void TIngresoProductoVenta::refrescar() {
    // One read returns the rows of all three sales, with filas[n - 1] belonging to sale n; each
    // list is moved into its model.
    auto filas = MainDataModule->Leer(DatosVenta::Grillas);
    for (Ventana &v : v_) {
        v.Modelo->poner({"CODIDBASICO", "DESCRIPCION", "CANTIDAD", "TOTAL"},
                        std::move(filas[v.n - 1]));
        vestirGrilla(v);
    }
}

void TIngresoProductoVenta::refrescar(Ventana &v) {
    MainDataModule->Leer([&](bd::Transaccion &t) {
        // The single-sale reload runs the grid's own query with this cash box's name as its
        // parameter.
        v.Modelo->cargar(t, DatosVenta::SqlGrilla(v.n), {Ajustes::Actual().caja.NombreCaja});
    });
    vestirGrilla(v);
}

void TIngresoProductoVenta::vestirGrilla(Ventana &v) {
    v.Modelo->fijarTitulos({"Cod.", "Desc.", "Cant.", "TOTAL"});
    // Quantity keeps three decimals, as the "0.000" mask in the boxes does, and TOTAL none.
    v.Modelo->fijarDecimales(2, 3);
    v.Modelo->fijarDecimales(3, 0);
    mostrarCantidad(v);
}

void TIngresoProductoVenta::ponerEnGrilla(Ventana &v, Fusion hecho, const LineaVenta &f) {
    // The grid's columns, as its query names them; the code as its CHAR(4) column gives it.
    static const auto nombres = std::make_shared<const QStringList>(
        QStringList{"CODIDBASICO", "DESCRIPCION", "CANTIDAD", "TOTAL"});
    // The code is padded to four characters the way its CHAR(4) column returns it, e.g. "12"
    // becomes "12  ", so a patched row looks like one read from the base.
    const QString codigo = f.codigo.leftJustified(4);
    const QVector<bd::Fila> &filas = v.Modelo->filas();
    // Rows in code order: the first at or after this code.
    const auto it = std::find_if(filas.begin(), filas.end(), [&](const bd::Fila &x) {
        return x[0].toString().trimmed() >= f.codigo;
    });
    const int r = int(it - filas.begin());
    const bool esta = it != filas.end() && (*it)[0].toString().trimmed() == f.codigo;
    // Only that row changes: the grid is told so, and keeps the rest as it was drawn.
    if (hecho == Fusion::Borrar) {
        if (esta)
            v.Modelo->quitarFila(r);
    } else {
        // Any other outcome writes the line as RegistrarLinea stored it, replacing the row for
        // this code or inserting it at its place in the order.
        bd::Fila nueva(nombres, {codigo, f.descripcion, f.cantidad, f.total});
        if (esta)
            v.Modelo->cambiarFila(r, std::move(nueva));
        else
            v.Modelo->insertarFila(r, std::move(nueva));
    }
    mostrarCantidad(v);
}

void TIngresoProductoVenta::mostrarCantidad(Ventana &v) {
    int filas = v.Modelo->rowCount();
    // The count label is hidden on an empty grid instead of showing zero products.
    v.LblCantidad->setVisible(filas > 0);
    if (filas > 0)
        v.LblCantidad->setText(QString::number(filas) + "  Productos en esta Venta");
}

void TIngresoProductoVenta::MuestraTotalGeneral() {
    // Sale 1's grid holds every row of its scratch table with its TOTAL (the grid's fourth
    // column, read by position: this runs on every scan, over every line).
    double total = 0;
    for (const bd::Fila &f : v_[0].Modelo->filas())
        total += f[3].toDouble();
    // The sum is shown rounded to whole units, as the other totals on this screen are.
    ui->Edt_Total->setText(Redondeo::Formato(total, 0));
    ui->pan_Total->show();
}

void TIngresoProductoVenta::seleccionar(QLineEdit *e) {
    e->setFocus();
    e->selectAll();
}

void TIngresoProductoVenta::ponerPrompt(Ventana &v, const QString &prompt) {
    v.Etiqueta->setText(prompt);
    // Black marks the product prompt; the quantity and value prompts are shown in blue so the
    // cashier sees the box is waiting for a number.
    v.Etiqueta->setStyleSheet(prompt == PromptProducto ? "color: black;" : "color: blue;");
}

void TIngresoProductoVenta::Limpiar_Boxs(Ventana &v) {
    for (QLineEdit *e : {v.IngCodigo, v.Cantidad, v.Descripcion, v.DespCodigo, v.Precio, v.Medida,
                         v.SubTotal, v.Total})
        Vaciar(e);
}

// ---- The code box ----

void TIngresoProductoVenta::IngCodigoKeyDown(Ventana &v) {
    const QString s = v.IngCodigo->text().trimmed();
    try {
        // Clasificar uses the text, the sale number and the station and scale-prefix settings.
        // Sale notes, an empty Enter and scale labels are handled here and return, and only a
        // plain code goes on to the product lookup.
        switch (Clasificar(s, v.n, Ajustes::Actual().equipo.CajaNotaVenta,
                           Ajustes::Actual().equipo.TerminalNotaVenta,
                           Ajustes::Actual().tienda.PrefijoBalanza)) {
        case ClaseEntrada::NotaVenta:
            // A note must have a valid number and must not be loaded already; both refusals leave
            // the sale as it was.
            if (!NotasVenta::Numero(s)) {
                Dialogos::Mensaje(QString::fromUtf8(NotasVenta::NumeroIncorrecto));
            } else if (NotaYaCargada(s)) {
                Dialogos::Mensaje(QString::fromUtf8(NotasVenta::YaCargada));
            } else {
                // A product shown and not yet registered goes in before the note's lines.
                if (v.LineaPendiente)
                    RegistrarProductos(v);
                // The note's lines go straight into the sale, so no product stays in hand and no
                // quantity is awaited afterwards.
                v.LineaPendiente = false;
                v.EsperaCantidad = false;
                // Loading a note can change any sale's rows, so all grids are reloaded and then
                // the overall total is shown.
                Enlaces::CargarNotaVenta(s);
                refrescar();
                MuestraTotalGeneral();
            }
            Vaciar(v.IngCodigo);
            v.IngCodigo->setFocus();
            return;
        case ClaseEntrada::Vacia:
            // The weighed check comes first, so a weighed product still without its quantity is
            // never registered by an empty Enter. Otherwise a pending line is registered and focus
            // moves to Totalizar.
            if (EsPesable(v.Medida->text()) && v.EsperaCantidad) {
                Dialogos::Mensaje(Ajustes::Actual().equipo.VentasPorValor
                                      ? "Debe ingresar Valor."
                                      : "Debe ingresar cantidad.");
                v.IngCodigo->setFocus();
            } else if (v.LineaPendiente) {
                RegistrarProductos(v);
                v.LineaPendiente = false;
                v.Totalizar->setFocus();
            } else if (v.EsperaCantidad) {
                Dialogos::Mensaje("Debe ingresar cantidad.");
            } else {
                v.Totalizar->setFocus();
            }
            return;
        case ClaseEntrada::EtiquetaBalanza:
            etiquetaBalanza(v, s);
            return;
        case ClaseEntrada::Codigo:
            break;
        }
        // The lookup runs even when the text is a quantity; Decidir weighs whether the code exists
        // against the awaited input.
        auto p = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosVenta::BuscaProducto(t, s); });
        // Decidir gets the prompt, the flags, the measure and the sales-by-value setting, and may
        // change esperaCantidad, which is copied back to the sale.
        EstadoEntrada e{v.Etiqueta->text(), v.EsperaCantidad, v.LineaPendiente, v.Medida->text(),
                        Ajustes::Actual().equipo.VentasPorValor};
        Accion a = Decidir(s, p.has_value(), e);
        v.EsperaCantidad = e.esperaCantidad;
        switch (a) {
        case Accion::MostrarProducto:
            // The previous line is registered before the new product overwrites the boxes that
            // hold its amounts.
            if (v.LineaPendiente) {
                RegistrarProductos(v);
                v.LineaPendiente = false; // registered once, even when the next is refused
            }
            mostrarProducto(v, *p);
            return;
        case Accion::Cantidad:
            ingresoCantidad(v, s);
            return;
        case Accion::Cotizar:
            cotizar(v);
            return;
        case Accion::Desconocido:
            productoDesconocido(v, s);
            return;
        // Every other decision only shows its message and selects the code box, so nothing in hand
        // changes.
        default:
            Dialogos::Mensaje(MensajeDe(a));
            seleccionar(v.IngCodigo);
            return;
        }
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        seleccionar(v.IngCodigo);
    }
}

// BusquedaPendiente remains true unless the search dialog returns a code; in that case all three
// sales receive it and the pending mark is cleared. A cancelled search empties the box, and a
// found code is fed in as if it were typed and followed by Enter.
void TIngresoProductoVenta::IngCodigoBusqueda(Ventana &v) {
    v.BusquedaPendiente = true;
    QString codigo;
    if (Enlaces::BuscarProducto(codigo)) {
        // The dialog hands the chosen code to the three windows.
        for (Ventana &w : v_) {
            w.CodigoBuscado = codigo;
            w.BusquedaPendiente = false;
        }
    }
    if (v.BusquedaPendiente) {
        v.BusquedaPendiente = false;
        Vaciar(v.IngCodigo);
        return;
    }
    v.IngCodigo->setText(v.CodigoBuscado);
    IngCodigoKeyDown(v);
}

// A price check drops whatever is shown without registering it; Total is not in the cleared list,
// so the sale's running total stays on screen.
void TIngresoProductoVenta::cotizar(Ventana &v) {
    Enlaces::ReproducirSonido(Rutas::En(Rutas::Sonidos(), "Cotizar.wav"));
    v.ProductoMostrado = v.EsperaCantidad = v.LineaPendiente = false;
    ponerPrompt(v, PromptProducto);
    for (QLineEdit *e :
         {v.IngCodigo, v.Cantidad, v.Descripcion, v.DespCodigo, v.Precio, v.Medida, v.SubTotal})
        Vaciar(e);
    v.IngCodigo->setFocus();
}

void TIngresoProductoVenta::etiquetaBalanza(Ventana &v, const QString &s) {
    const char *noValido =
        "Se esta reconociendo un código de barras de balanza, pero el producto no es válido...";
    // The label is decoded according to the scale mode into a product code and either a weight or
    // an amount, and a label that cannot be decoded is refused before anything else happens.
    auto e = DecodificaEtiqueta(s, Ajustes::Actual().tienda.ModoBalanza);
    if (!e) {
        Dialogos::Mensaje(noValido);
        seleccionar(v.IngCodigo);
        return;
    }
    // The earlier line is registered before the product checks, so it stays in the sale even when
    // this label is refused.
    if (v.LineaPendiente) {
        RegistrarProductos(v);
        v.LineaPendiente = false; // registered once, even when the label is refused
    }
    auto p = MainDataModule->Leer(
        [&](bd::Transaccion &t) { return DatosVenta::ProductoPorCodigo(t, e->codigo); });
    if (!p) {
        Dialogos::Mensaje(noValido);
        seleccionar(v.IngCodigo);
        return;
    }
    if (p->medida.trimmed() != "Kilo") {
        Dialogos::Mensaje("El producto consultado no pertenece a la medida KILO...");
        seleccionar(v.IngCodigo);
        return;
    }
    // A label by amount needs a price to divide by, so a zero price is refused here.
    if (e->porValor && p->precio == 0) {
        Dialogos::Mensaje(MensajePrecioCero);
        seleccionar(v.IngCodigo);
        return;
    }
    v.DespCodigo->setText(p->codigo);
    v.Descripcion->setText(p->descripcion);
    v.Precio->setText(QString::number(p->precio));
    v.Medida->setText("Kilo");
    // By amount the quantity is the amount over the list price, rounded: 1500 at 3000 gives 0.5,
    // shown as "0.500", with the subtotal and total both 1500.
    if (e->porValor) {
        v.CantidadLinea = Redondeo::Cantidad(e->monto / p->precio);
        v.Cantidad->setText(Redondeo::Mascara(v.CantidadLinea, u"0.000"));
        v.SubTotal->setText(Redondeo::Mascara(e->monto, u"0.00"));
        v.SubtotalLinea = v.TotalLinea = e->monto;
    } else {
        v.Cantidad->setText(e->textoPeso);
        v.CantidadLinea = e->peso;
        // By weight the amount is weight times price rounded to pesos: 0.750 kilo at 2000 gives
        // 1500.
        v.SubtotalLinea = v.TotalLinea = Redondeo::Pesos(e->peso * p->precio);
        v.SubTotal->setText(QString::number(v.SubtotalLinea));
    }
    v.PrecioUnitario = p->precio;
    // The night surcharge only raises PrecioUnitario; the amounts above were already worked out
    // from the list price.
    if (AplicaRecargo(Reloj::Ahora().time(), Ajustes::Actual().tienda.InicioRecargo,
                      Ajustes::Actual().tienda.FinRecargo, p->familia,
                      Ajustes::Actual().tienda.FamiliasRecargo))
        v.PrecioUnitario += Ajustes::Actual().tienda.RecargoNocturno;
    v.HayStock = p->stock.has_value();
    v.Total->setText(v.SubTotal->text());
    v.CodigoActual = p->codigo;
    v.ProductoMostrado = true;
    Vaciar(v.IngCodigo);
    // The line is left pending and is registered by the next code, an empty Enter or Totalizar.
    v.LineaPendiente = true;
}

void TIngresoProductoVenta::productoDesconocido(Ventana &v, const QString &s) {
    const QString catalogo = DatosVenta::ArchivoCatalogo();
    // When an auxiliary catalogue is configured it is searched first. A read error is reported,
    // and a product not found there falls through to the question about creating it.
    if (!catalogo.isEmpty()) {
        QString error;
        auto registro = paradox::Buscar(catalogo, s, &error);
        if (!registro && !error.isEmpty())
            Dialogos::Error("No se pudo leer la Base de Datos Auxiliar.");
        // Declining the import also falls through to the question about creating the product.
        if (registro &&
            Dialogos::Pregunta("¡¡ Este producto no existe, pero fue encontrado  en la Base de "
                               "Datos Auxiliar !! ¿ Desea importarlo ?")) {
            // The pool code is claimed only now, after the cashier's Yes.
            if (!DatosVenta::ImportarProducto(*registro)) {
                Dialogos::Mensaje("No quedan códigos de producto disponibles.");
                seleccionar(v.IngCodigo);
                return;
            }
            // After an import or a creation the code is run through Enter again, so the product
            // that now exists is shown like any scanned one.
            v.ProductoCreado = Enlaces::RevisarProductoImportado(s);
            if (v.ProductoCreado) {
                v.ProductoCreado = false;
                v.IngCodigo->setText(s);
                IngCodigoKeyDown(v);
            } else {
                seleccionar(v.IngCodigo);
            }
            return;
        }
    }
    if (!Dialogos::Pregunta("¡¡ Este producto no existe  !! ¿ Desea crearlo ?")) {
        // Declining to create reloads the grids before selecting the code box again.
        refrescar();
        seleccionar(v.IngCodigo);
        return;
    }
    v.ProductoCreado = Enlaces::CrearProductoDesdeVenta(s);
    if (v.ProductoCreado) {
        v.ProductoCreado = false;
        v.IngCodigo->setText(s);
        IngCodigoKeyDown(v);
    } else {
        seleccionar(v.IngCodigo);
    }
}

// ---- Showing a product, quantities and registration ----

void TIngresoProductoVenta::mostrarProducto(Ventana &v, const DatosVenta::Producto &p) {
    v.CodigoActual = p.codigo;
    v.ProductoMostrado = true;
    v.Descripcion->setText(p.descripcion);
    v.DespCodigo->setText(p.codigo);
    v.Medida->setText(p.medida);
    double precio = p.precio;
    // The surcharge depends on the time and the product family; PrecioUnitario keeps the exact
    // price, while the box shows it rounded to whole units.
    if (AplicaRecargo(Reloj::Ahora().time(), Ajustes::Actual().tienda.InicioRecargo,
                      Ajustes::Actual().tienda.FinRecargo, p.familia,
                      Ajustes::Actual().tienda.FamiliasRecargo))
        precio += Ajustes::Actual().tienda.RecargoNocturno;
    v.PrecioUnitario = precio;
    v.Precio->setText(Redondeo::Formato(precio, 0));

    const auto &stock = p.stock;
    v.HayStock = stock.has_value();
    if (!stock) {
        // Without its stock row the product cannot be sold: nothing stays in hand.
        v.ProductoMostrado = false;
        Dialogos::Error("Existen Problemas con la base. Contacte su distribuidor.");
        return;
    }
    // Stock is compared as whole numbers. Below the minimum the balance is red, 24 pt and
    // blinking; otherwise it uses the configured colour at 18 pt, steady and visible.
    int actual = Redondeo::Entero(stock->actual), minimo = Redondeo::Entero(stock->minimo);
    if (Ajustes::Actual().tienda.VisorSaldos) {
        v.Saldo->setText("Saldo:" + QString::number(actual));
        QFont f = v.Saldo->font();
        if (actual < minimo) {
            v.Saldo->setStyleSheet("color: red;");
            f.setPointSize(24);
            v.Timer->start();
        } else {
            v.Saldo->setStyleSheet(Ajustes::Actual().tienda.ColorEtiquetas.isEmpty()
                                       ? QString()
                                       : "color: " + Ajustes::Actual().tienda.ColorEtiquetas + ";");
            f.setPointSize(18);
            v.Timer->stop();
            v.Saldo->setVisible(true);
        }
        v.Saldo->setFont(f);
    }
    // When exporting is on, a critical-stock file that cannot be written ends the showing.
    if (Ajustes::Actual().tienda.ExportaArchivos &&
        !DatosVenta::ArchivoCritico(p.codigo, actual, minimo)) {
        Dialogos::Error("No se pudo escribir el archivo AlertaStockCritico.txt.");
        // The showing ends here: neither this product nor the last line's amounts stay in hand.
        v.ProductoMostrado = v.LineaPendiente = v.EsperaCantidad = false;
        Limpiar_Boxs(v);
        ponerPrompt(v, PromptProducto);
        seleccionar(v.IngCodigo);
        return;
    }
    // A product that is not weighed gets quantity 1 and is validated at once. It is left pending
    // with a quantity still awaited, so the cashier may type a different quantity or move on. A
    // weighed product gets only the quantity or value prompt, and no line is pending until that is
    // entered.
    if (!EsPesable(p.medida)) {
        v.LineaPendiente = true;
        v.Cantidad->setText(Redondeo::Mascara(1, u"0.000"));
        v.EsperaCantidad = true;
        if (Valida_Cantidad(v, true)) {
            v.TotalLinea = v.SubtotalLinea;
            Vaciar(v.IngCodigo);
            v.IngCodigo->setFocus();
        }
    } else {
        v.EsperaCantidad = true;
        ponerPrompt(v, Ajustes::Actual().equipo.VentasPorValor ? PromptValor : PromptCantidad);
        Vaciar(v.Cantidad);
        Vaciar(v.SubTotal);
        Vaciar(v.IngCodigo);
        v.IngCodigo->setFocus();
    }
}

void TIngresoProductoVenta::ingresoCantidad(Ventana &v, const QString &s) {
    const double valor = s.toDouble();
    const QString prompt = v.Etiqueta->text();
    // The row this code already has in this sale, if any, lets ChequeaNegativo weigh a negative
    // entry against the quantity and price already registered.
    auto fila = MainDataModule->Leer([&](bd::Transaccion &t) {
        return DatosVenta::Fila(t, v.n, v.DespCodigo->text().trimmed());
    });
    QString error =
        ChequeaNegativo(valor, prompt, fila ? std::optional(fila->cantidad) : std::nullopt,
                        fila ? std::optional(fila->precio) : std::nullopt);
    if (!error.isEmpty()) {
        Dialogos::Mensaje(error);
        Vaciar(v.IngCodigo);
        return;
    }
    // The shown quantity is kept, so it can be put back when the entry is refused.
    const QString anterior = v.Cantidad->text();
    v.Cantidad->setText(s);
    // A quantity typed while one was awaited replaces it; without that wait, sobreescribe is
    // false.
    if (Valida_Cantidad(v, !v.EsperaCantidad)) {
        // Unless selling by value, the box shows the text as typed instead of the formatted
        // quantity ValidaCantidad returned.
        if (!Ajustes::Actual().equipo.VentasPorValor)
            v.Cantidad->setText(s);
        v.TotalLinea = v.SubtotalLinea;
        ponerPrompt(v, PromptProducto);
        v.EsperaCantidad = v.LineaPendiente = false;
        // A typed quantity closes the line: it is registered right away and the prompt goes back
        // to product.
        RegistrarProductos(v);
        Vaciar(v.IngCodigo);
        v.IngCodigo->setFocus();
    } else {
        v.Cantidad->setText(anterior);
        seleccionar(v.IngCodigo);
    }
}

bool TIngresoProductoVenta::Valida_Cantidad(Ventana &v, bool sobreescribe) {
    // The price is read back from its box, which shows it rounded; the unrounded PrecioUnitario
    // and the stock flag go in beside it.
    EntradaCantidad e{v.Cantidad->text(),
                      sobreescribe,
                      Ajustes::Actual().equipo.VentasPorValor,
                      v.Medida->text(),
                      numeroCaja(v.Precio->text()),
                      v.PrecioUnitario,
                      v.HayStock};
    ResultadoCantidad r = ValidaCantidad(e);
    // CantidadLinea is taken even when refused, while the subtotal and the boxes change only when
    // accepted.
    v.CantidadLinea = r.cantidadLinea;
    if (!r.aceptada) {
        Dialogos::Mensaje(r.mensaje);
        return false;
    }
    v.SubtotalLinea = r.subtotalLinea;
    v.Cantidad->setText(r.textoCantidad);
    v.SubTotal->setText(Redondeo::Formato(v.SubtotalLinea, 0));
    return true;
}

void TIngresoProductoVenta::RegistrarProductos(Ventana &v) {
    v.ProductoMostrado = false;
    if (v.n == 1 && codigosMusica.contains(v.CodigoActual))
        Salida.musicaEspecial = true;
    Linea l{v.CodigoActual,  v.Descripcion->text(), numeroCaja(v.Precio->text()),
            v.CantidadLinea, v.SubtotalLinea,       v.TotalLinea};
    LineaVenta escrita;
    // These are the caller's figures for this sale, reached through the Totales pointer
    // AbrirTIngresoProductoVenta set for this showing.
    CifrasVenta &cifras = (*Totales)[v.n - 1];
    // RegistrarLinea reports what happened to the sale's row for this code and fills escrita with
    // the row as it was stored.
    const Fusion hecho = DatosVenta::RegistrarLinea(v.n, l, cifras, &escrita);
    // A refused line clears the boxes and leaves the total and the grid as they were.
    if (hecho == Fusion::Rechazar) {
        Dialogos::Mensaje(MensajeSoloPositivas);
        Limpiar_Boxs(v);
    } else {
        v.Total->setText(Redondeo::Formato(cifras.total, 0));
        // Only this row changed, and it is known as written.
        ponerEnGrilla(v, hecho, escrita);
    }
    // The overall-total panel follows sale 1 only.
    if (v.n == 1)
        MuestraTotalGeneral();
}

void TIngresoProductoVenta::CalculaAfectoexento(Ventana &v) {
    // The taxable and exempt parts of this sale are worked out into its figures from the lines
    // registered so far.
    DatosVenta::CalculaAfectoexento(v.n, (*Totales)[v.n - 1]);
}

// ---- Seller, totalization, abort ----

void TIngresoProductoVenta::VendedorKeyDown(Ventana &v) {
    // A valid seller code sends the cashier back to the code box; otherwise the seller box is
    // selected for retyping.
    if (ValidaEntero(v.Vendedor->text())) {
        seleccionar(v.IngCodigo);
    } else {
        Dialogos::Mensaje("Debe ingresar un código de vendedor mayor o igual a 0.");
        seleccionar(v.Vendedor);
    }
}

bool TIngresoProductoVenta::esperaPeso(Ventana &v) {
    // A weighed product shown and still without its quantity or amount.
    if (!(v.ProductoMostrado && v.EsperaCantidad && EsPesable(v.Medida->text())))
        return false;
    Dialogos::Mensaje(Ajustes::Actual().equipo.VentasPorValor ? "Debe ingresar Valor."
                                                              : "Debe ingresar cantidad.");
    v.IngCodigo->setFocus();
    return true;
}

void TIngresoProductoVenta::TotalizarClick(Ventana &v) {
    // The seller must be filled in and be an integer before anything else is checked.
    if (v.Vendedor->text().trimmed().isEmpty()) {
        Dialogos::Mensaje("Debe ingresar un código de vendedor");
        v.Vendedor->setFocus();
        return;
    }
    if (!ValidaEntero(v.Vendedor->text())) {
        Dialogos::Mensaje("El código del vendedor no es válido.");
        v.Vendedor->setFocus();
        return;
    }
    if (esperaPeso(v))
        return;
    try {
        int filas = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosVenta::ContarFilas(t, v.n); });
        // A product on screen counts: TOTALIZAR registers the line in hand, so a sale of one
        // scanned product is not refused with "enter a product" while that product is shown.
        if (filas == 0 && !v.ProductoMostrado) {
            Dialogos::Mensaje("Debe ingresar un producto para poder Totalizar.");
            v.Abortar->setFocus();
            return;
        }
        // Registering the shown line has to come before the taxable and exempt split, so that
        // split includes it.
        if (v.ProductoMostrado)
            RegistrarProductos(v);
        CalculaAfectoexento(v);
        Limpiar_Boxs(v);
        // The chosen sale goes back to the caller through Operacion; accept then runs
        // FormCloseQuery through done.
        Operacion.ventaElegida = v.n;
        accept();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

// Keypad plus on Totalizar skips the seller and empty-sale checks of TotalizarClick and leaves
// ventaElegida as it was, clearing Salida.revisarLineas instead.
void TIngresoProductoVenta::TotalizarMas(Ventana &v) {
    if (v.n != 1 && terminalONotaVenta())
        return;
    if (esperaPeso(v))
        return;
    try {
        Salida.revisarLineas = false;
        if (v.ProductoMostrado)
            RegistrarProductos(v);
        CalculaAfectoexento(v);
        Limpiar_Boxs(v);
        accept();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TIngresoProductoVenta::AbortarClick(Ventana &v) {
    if (!Dialogos::Pregunta("Desea abortar el ingreso de productos?"))
        return;
    ponerPrompt(v, PromptProducto);
    Vaciar(v.SubTotal);
    // With continua cleared, FormCloseQuery asks none of its questions after the cashier has
    // already agreed to abort.
    Salida.continua = false;
    reject();
}

// All three sales follow one print box. Ticking it forces and locks the receipt box and sets
// GrabaBoleta; unticking leaves GrabaBoleta and the receipt tick as they were but unlocks the box.
void TIngresoProductoVenta::CheckImprimirClick(bool marcado) {
    for (Ventana &v : v_) {
        v.CheckImprimir->setChecked(marcado);
        if (marcado)
            v.CheckBoleta->setChecked(true);
        v.CheckBoleta->setEnabled(!marcado);
    }
    Ajustes::Actual().equipo.ImprimeBoleta = marcado;
    if (marcado)
        Ajustes::Actual().equipo.GrabaBoleta = true;
    // The choice is stored as S or N in the configuration file, so it outlasts this session.
    ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "Imp", marcado ? "S" : "N");
    activa().IngCodigo->setFocus();
}

// ---- Keys ----

void TIngresoProductoVenta::FormKeyDown(int tecla, bool &atendida) {
    atendida = false;
    if (!tresVentas())
        return;
    switch (tecla) {
    // The credit-cancel screen runs with this dialog hidden, and the dialog is shown again when
    // that screen returns.
    case Qt::Key_F5:
        atendida = true;
        hide();
        Enlaces::AbrirCancelaCredCli();
        show();
        return;
    case Qt::Key_F12:
        atendida = true;
        Operacion.notaVentaAutomatica = !Operacion.notaVentaAutomatica;
        Operacion.notaVentaAutomatica ? Timer4->start() : Timer4->stop();
        return;
    case Qt::Key_F2: {
        atendida = true;
        bool autorizado = false;
        // The receipt number can be changed only with privilege 1, but the labels are refreshed in
        // either case.
        Sesion::Actual().Verifica_Privilegios(1, autorizado);
        if (autorizado)
            Enlaces::AbrirCambiaBoleta();
        for (Ventana &v : v_)
            v.lblBoleta->setText("Nro:" + Operacion.boleta);
        return;
    }
    default:
        break;
    }
    // Sale-note stations stay on one sale. Elsewhere the page keys move between sales 1 and 3
    // without wrapping: PageDown on sale 3 does nothing.
    if (terminalONotaVenta())
        return;
    int n = Operacion.ventaActiva;
    if (tecla == Qt::Key_PageDown && n < 3) {
        atendida = true;
        mostrarVentana(n + 1);
    } else if (tecla == Qt::Key_PageUp && n > 1) {
        atendida = true;
        mostrarVentana(n - 1);
    }
}

void TIngresoProductoVenta::Timer4Timer() {
    // The timer is stopped first, so it fires once; the note dialog opens only on a cash box that
    // takes notes and is not a note terminal.
    Timer4->stop();
    if (Ajustes::Actual().equipo.CajaNotaVenta && !Ajustes::Actual().equipo.TerminalNotaVenta)
        Enlaces::DialogoNotaVenta();
}

bool TIngresoProductoVenta::NotaYaCargada(const QString &codigo) const {
    // A note counts as loaded when its code is among the notes the link layer reports as already
    // loaded.
    return NotasVenta::Cargada(codigo, Enlaces::NotasCargadas(), QString());
}

void TIngresoProductoVenta::MostrarNotaCargada(double subtotal) {
    refrescar();
    // The panel shows the subtotal passed in rather than the grid sum MuestraTotalGeneral works
    // out.
    ui->Edt_Total->setText(Redondeo::Formato(subtotal, 0));
    ui->pan_Total->show();
}

bool TIngresoProductoVenta::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    for (Ventana &v : v_) {
        // Enter is taken here, so that the focus it moves never presses a button as well.
        if (enter && o == v.IngCodigo) {
            IngCodigoKeyDown(v);
            return true;
        }
        if (enter && o == v.Vendedor) {
            VendedorKeyDown(v);
            return true;
        }
        // Keypad plus in a code box opens the product search for that sale.
        if (o == v.IngCodigo && k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            IngCodigoBusqueda(v);
            return true;
        }
        if (o == v.Totalizar) {
            if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
                TotalizarMas(v);
                return true;
            }
            if (k->key() == Qt::Key_I && (k->modifiers() & Qt::ControlModifier)) {
                // click() toggles the box and runs CheckImprimirClick with its new state, and
                // focus then goes back to Totalizar.
                v.CheckImprimir->click();
                v.Totalizar->setFocus();
                return true;
            }
        }
    }
    // These keys are consumed in any child even when FormKeyDown does not handle them, so they
    // never reach the widget.
    switch (k->key()) {
    case Qt::Key_F2:
    case Qt::Key_F5:
    case Qt::Key_F12:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        bool atendida = false;
        FormKeyDown(k->key(), atendida);
        return true;
    }
    default:
        return TPantalla::eventFilter(o, e);
    }
}

void TIngresoProductoVenta::keyPressEvent(QKeyEvent *e) {
    // Escape goes through the active sale's Abortar button, so the cashier is still asked before
    // leaving.
    if (e->key() == Qt::Key_Escape) {
        activa().Abortar->click();
        return;
    }
    TPantalla::keyPressEvent(e);
}

// ---- Closing ----

bool TIngresoProductoVenta::FormCloseQuery() {
    const int n = Operacion.ventaActiva;
    int activas = 0, otras = 0;
    // The rows of all three sales are counted; ventaPendiente tells the caller whether a sale
    // other than the active one still holds lines.
    const auto filas = MainDataModule->Leer(DatosVenta::ContarFilasVentas);
    for (int i = 1; i <= 3; ++i)
        (i == n ? activas : otras) += filas[i - 1];
    Operacion.ventaPendiente = otras > 0;
    Ventana &v = activa();
    Operacion.boletaPorImprimir = v.CheckImprimir->isChecked();
    // A close with nothing entered, or with a product shown and not registered, asks first unless
    // Abortar already cleared continua. Answering Yes to the empty case also clears continua.
    if (activas == 0 && Salida.continua) {
        if (!Dialogos::Pregunta(
                "Desea terminar el ingreso de productos sin haber ingresado ninguno?"))
            return false;
        Salida.continua = false;
    } else if (v.ProductoMostrado && Salida.continua) {
        if (!Dialogos::Pregunta("Desea terminar el ingreso de productos?"))
            return false;
    }
    // After a close is allowed, nothing stays in hand for the next showing of this reused dialog.
    v.LineaPendiente = v.EsperaCantidad = v.ProductoMostrado = false;
    Limpiar_Boxs(v);
    v.IngCodigo->setFocus();
    return true;
}

void TIngresoProductoVenta::done(int r) {
    bool cerrar = true;
    try {
        // A database error in the close checks is reported and the dialog still closes, because
        // cerrar starts out true.
        cerrar = FormCloseQuery();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    if (!cerrar)
        return;
    Timer4->stop();
    TPantalla::done(r);
}

// ---- The operation screen's way in ----

SalidaIngreso AbrirTIngresoProductoVenta(TotalesVentas &totales, TratoOperacion &trato) {
    if (!IngresoProductoVenta)
        IngresoProductoVenta = new TIngresoProductoVenta;
    int venta = trato.ventaElegida;
    // When no sale was chosen, the first sale with a shown subtotal or stored rows is used: rows
    // {0, 2, 1} with empty boxes give sale 2, and no rows anywhere give sale 1.
    if (venta == 0) {
        venta = 1;
        const auto filas = MainDataModule->Leer(DatosVenta::ContarFilasVentas);
        for (int i = 1; i <= 3; ++i) {
            if (!IngresoProductoVenta->ventana(i).SubTotal->text().isEmpty() || filas[i - 1] > 0) {
                venta = i;
                break;
            }
        }
    }
    trato.ventaActiva = venta;
    // The caller's state is copied in and Salida is reset, so nothing from an earlier showing
    // leaks into this one.
    IngresoProductoVenta->Operacion = trato;
    IngresoProductoVenta->Salida = {};
    // The entry lives on after this showing: it never keeps the caller's figures, even when
    // the showing throws.
    const auto volver =
        qScopeGuard([antes = std::exchange(IngresoProductoVenta->Totales, &totales)] {
            if (IngresoProductoVenta)
                IngresoProductoVenta->Totales = antes;
        });
    Pantallas::MostrarModal(IngresoProductoVenta);
    // The possibly changed TratoOperacion goes back to the caller, and Salida tells it how the
    // entry ended.
    trato = IngresoProductoVenta->Operacion;
    return IngresoProductoVenta->Salida;
}
