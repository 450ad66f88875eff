/*
 * Runs the till's operation screen for one of three held sales at a time. It takes the sale from
 * the seller code and receipt number through product entry, a review of the grid, type and
 * discount, payment, and the save. The event filter catches each Enter and sends it to the handler
 * of the focused field, so control moves from CodVendedor to Boleta, Grilla, ComboTipo, Descuento,
 * ComboPago and ComboTipoCredito. The amounts shown are mirrored in cifras_ and in the per-sale
 * totalesVenta_, and each path that saves a movement or a payment first checks them against the
 * lines' own sums. A successful save, an annulment or a registered event ends in
 * Prepara_Nueva_Operacion. It clears the sale and queues the next product entry, which waits until
 * no handler marked by RutaOperacion is still running.
 */
#include "sale_room/Opventa.h"

#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Sesion.h"
#include "fiscal/DatosCorrelativos.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"
#include "sale_room/DatosEventos.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/LineasVenta.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Promociones.h"
#include "sale_room/Puntaje.h"
#include "sale_room/SelectEven.h"
#include "sale_room/VentaCredito.h"

#include "ui_TOprVenta.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

TOprVenta *OprVenta = nullptr;

QString TOprVenta::TextoBoleta() const { return ui->Boleta->text(); }
void TOprVenta::FijarBoleta(const QString &texto) { ui->Boleta->setText(texto); }
QString TOprVenta::TextoDescuento() const { return ui->Descuento->text(); }
QString TOprVenta::TextoTotal() const { return ui->Total->text(); }

namespace {
// The type combo is filled in this order and itemTipo casts its index straight to ItemTipo, so
// each name's position is its ItemTipo value.
const char *const TiposOperacion[] = {"Venta",        "Merma",       "Dev.Contado",
                                      "Donación",     "Dueño",       "Envase Entra",
                                      "Envase Sale",  "Dev. Crédito"};
using ReglasOperacion::ItemTipo;
// Positions of the "Crédito:" list.
enum { CreditoBoleta, CreditoLibreta, CreditoEvento };

const QString AnuladoTexto = QStringLiteral("Ingreso de Productos Anulado.");
const QString SinProductos = QStringLiteral("No hay productos ingresados para realizar la venta.");

// A header that disagrees with its lines is never saved.
const QString TotalConError =
    QStringLiteral("EXISTE UN ERROR EN EL TOTAL DE LA VENTA, POR FAVOR SUMAR MANUALMENTE LOS "
                   "VALORES DE LA PANTALLA OPERACION TIPO VENTA...");
// Amounts are shown without decimals.
QString pesos(double x) { return Redondeo::Formato(x, 0); }

// The types that take a payment: a sale and the returnable containers.
bool Pagada(int tipo) {
    using T = TipoOperacion;
    return Es(tipo, T::VentaContado, T::VentaCredito, T::EnvaseEntra, T::EnvaseSale);
}
} // namespace

// Marks a handler as running, so the next entry queued by a reset waits until the whole
// path (messages, sounds) has finished.
struct RutaOperacion {
    // The counter drops in the destructor, so a handler that returns early or throws still
    // releases the screen.
    explicit RutaOperacion(TOprVenta *p) : p_(p) { ++p_->ocupado_; }
    ~RutaOperacion() { --p_->ocupado_; }
    TOprVenta *p_;
};

TOprVenta::TOprVenta(QWidget *parent) : TPantalla(parent), ui(new Ui::TOprVenta) {
    ui->setupUi(this);
    ::Numero::Validar({ui->CodVendedor, ui->Boleta, ui->Descuento});
    prepararTeclado(ui->Terminar);
    // Fonts, colours, logo, posters, links and web panel of the shop; cosmetic only.
    Marco::Aplicar(this);
    // While a sale is pending, Label10 blinks every 500 ms. FormCloseQuery refuses to close the
    // screen while this timer runs.
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, [this] { ui->Label10->setVisible(!ui->Label10->isVisible()); });
    // A single 2-second delay before the cash drawer opens. Both the change dialog's request and
    // F10 start it, and starting it again restarts the delay.
    Timer3 = new QTimer(this);
    Timer3->setInterval(2000);
    Timer3->setSingleShot(true);
    connect(Timer3, &QTimer::timeout, this, [] { EnlacesOperacion::AbrirGaveta(); });
    EntregaVuelto = new TEntregaVuelto(this);
    connect(EntregaVuelto, &TEntregaVuelto::GavetaPedida, Timer3, qOverload<>(&QTimer::start));
    VentaCredito = new TVentaCredito(this);
    SelectEven = new TSelectEven(this);

    ui->Label10->setStyleSheet(QStringLiteral("color: red;"));
    ui->Label10->hide();
    // -1 means nothing has been saved on this screen yet. In that state FormShow and the reset
    // fetch the next receipt number.
    UltimoTipoOperacion = -1;
    VentaElegida = 0;
    BoletaPorImprimir = false;
    ui->Grilla->setEnabled(false);
    for (const char *t : TiposOperacion)
        ui->ComboTipo->addItem(QString::fromUtf8(t));
    ui->ComboPago->setCurrentIndex(Guardado(TipoPago::Contado));
    ui->ComboTipoCredito->setCurrentIndex(0);
    ui->ComboTipoCredito->setEnabled(false);
    PantallaPreparada = false;

    // Every one of these widgets is filtered, so FormKeyDown's function keys work whichever of
    // them has focus.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->CodVendedor, ui->Boleta, ui->Grilla, ui->ComboTipo, ui->Descuento, ui->ComboPago,
             ui->ComboTipoCredito, ui->Anular, ui->Terminar, ui->Ayuda})
        w->installEventFilter(this);
    connect(ui->Anular, &QPushButton::clicked, this, &TOprVenta::AnularClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TOprVenta::TerminarClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, &TOprVenta::AyudaClick);
}

TOprVenta::~TOprVenta() { delete ui; }

// ---- opening -------------------------------------------------------------------------------

void TOprVenta::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // A spontaneous show, such as the window being restored by the system, does not reset the
    // sale.
    if (e->spontaneous())
        return;
    FormShow();
    FormActivate();
}

void TOprVenta::borrarTemporales() {
    // One commit for the three sales' rows.
    MainDataModule->Guardar([](bd::Transaccion &t) {
        // The temporary lines of sales 1, 2 and 3 are all cleared in one call.
        for (int v = 1; v <= 3; ++v)
            LineasVenta::Borrar(t, v);
    });
}

void TOprVenta::FormShow() {
    borrarTemporales();
    ui->Descuento->setReadOnly(false);
    PromocionAplicada = false;
    DescuentoPromocion = 0;
    MainDataModule->Guardar(
        [](bd::Transaccion &t) { Promociones::Olvidar(t, Ajustes::Actual().caja.NombreCaja); });
    EntregaVuelto->UltimoPago = {};
    UltimaGrabada = {};
    AfectoOperacion = QStringLiteral("0");
    if (UltimoTipoOperacion == -1)
        ui->Boleta->setText(SiguienteBoleta());
}

void TOprVenta::FormActivate() {
    // On a sale-note terminal, activation leaves the lines alone. FormShow has already cleared
    // them when the screen opened.
    if (!Ajustes::Actual().equipo.TerminalNotaVenta)
        borrarTemporales();
    ui->ComboTipo->clear();
    // A note terminal offers only "Nota de Venta", and the payment kind cannot be chosen there.
    if (Ajustes::Actual().equipo.TerminalNotaVenta) {
        ui->ComboTipo->addItem(QStringLiteral("Nota de Venta"));
        ui->ComboPago->setEnabled(false);
    } else {
        for (const char *t : TiposOperacion)
            ui->ComboTipo->addItem(QString::fromUtf8(t));
        ui->ComboPago->setEnabled(true);
    }
    tipoConfirmado_ = ItemTipo::Venta;
    VentaActiva = 1;
    // The reset runs once per opening. Closing clears PantallaPreparada so that the next
    // activation runs it again.
    if (!PantallaPreparada)
        Prepara_Nueva_Operacion();
}

// ---- plain helpers -------------------------------------------------------------------------

bool TOprVenta::ValidaEntero(const QString &texto) {
    return Numero::Leer(texto, Numero::Clase::Decimal).has_value();
}

double TOprVenta::numero(const QString &t) const {
    // Unreadable text counts as 0, and negative amounts are accepted.
    return Numero::LeerOCero(t, Numero::Clase::Decimal, Numero::Signo::ConNegativo).value_or(0);
}

int TOprVenta::VentaConLineas() {
    // The row counts are read at most once, and only when some sale shows no subtotal. For
    // example, if sale 1 has no subtotal and no rows and sale 2 shows a subtotal, the result is 2.
    // When none of the three qualifies the result is 0, and BoletaEnter then uses sale 1.
    std::optional<std::array<int, 3>> filas; // read once, when a sale shows no subtotal
    for (int v = 1; v <= 3; ++v) {
        if (EnlacesOperacion::SubtotalVisible(v))
            return v;
        if (!filas)
            filas = MainDataModule->Leer(DatosVenta::ContarFilasVentas);
        if ((*filas)[v - 1] > 0)
            return v;
    }
    return 0;
}

QString TOprVenta::SiguienteBoleta() {
    const std::optional<double> c = MainDataModule->Leer([](bd::Transaccion &t) {
        return DatosCorrelativos::Contador(t, Ajustes::Actual().caja.ImpresoraCorrelativo);
    });
    // If there is no counter the result is an empty receipt number. Otherwise it is the counter
    // plus one with no decimals, e.g. 1041 gives "1042".
    if (!c)
        return {};
    return pesos(*c + 1);
}

bool TOprVenta::verificaPrivilegios(int nivel) {
    bool autorizado = false;
    // The session reports the answer through its out parameter, which starts as false here.
    Sesion::Actual().Verifica_Privilegios(nivel, autorizado);
    return autorizado;
}

void TOprVenta::MarcarVentaPendiente(bool pendiente) {
    if (pendiente) {
        Timer2->start();
        return;
    }
    // Stopping also hides the label, so it never stays lit halfway through a blink.
    Timer2->stop();
    ui->Label10->hide();
}

void TOprVenta::refrescarGrilla() {
    mostrarLineas(
        MainDataModule->Leer([&](bd::Transaccion &t) { return LineasVenta::Leer(t, VentaActiva); }));
}

void TOprVenta::mostrarLineas(const LineasDeVenta &lineas) {
    // Existing rows and cells are reused. Items are created only for cells that do not have one
    // yet, across the five columns.
    ui->Grilla->setRowCount(int(lineas.size()));
    for (int i = 0; i < int(lineas.size()); ++i) {
        const auto &l = lineas[i];
        const QString textos[] = {l.descripcion, pesos(l.precio),
                                  Redondeo::Mascara(l.cantidad, u"0.000"), pesos(l.descuento),
                                  pesos(l.total)};
        for (int c = 0; c < 5; ++c) {
            auto *item = ui->Grilla->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                ui->Grilla->setItem(i, c, item);
            }
            item->setText(textos[c]);
        }
    }
}

void TOprVenta::mostrarSubtotal(const QString &texto) {
    ui->Subtotal->setText(texto);
    // cifras_ mirrors the boxes as numbers. hay is true only while a subtotal is shown, and the
    // discount and payment steps take it to mean that products were entered.
    cifras_.subtotal = numero(texto);
    cifras_.hay = !texto.isEmpty();
}

void TOprVenta::mostrarDescuento(const QString &texto) {
    ui->Descuento->setText(texto);
    cifras_.descuento = numero(texto);
}

void TOprVenta::mostrarTotal(const QString &texto) {
    ui->Total->setText(texto);
    cifras_.total = numero(texto);
}

void TOprVenta::limpiarMontos() {
    ui->Subtotal->clear();
    ui->Descuento->clear();
    ui->Total->clear();
    // Clearing the figures also sets hay to false, so the next discount or payment step reports
    // that there are no products.
    cifras_ = {};
}

ItemTipo TOprVenta::itemTipo() const {
    return ItemTipo(ui->ComboTipo->currentIndex());
}

std::optional<TipoOperacion> TOprVenta::tipoContado() const {
    const ItemTipo i = itemTipo();
    // Only a type that passed VerTipo is paid: one chosen without Enter is not.
    if (i == ItemTipo::Venta)
        return TipoOperacion::VentaContado;
    if (i != tipoConfirmado_)
        return std::nullopt;
    if (i == ItemTipo::EnvaseEntra || i == ItemTipo::EnvaseSale)
        return ReglasOperacion::TipoDelItem(i);
    // A confirmed type other than the two containers is not paid through the change dialog.
    return std::nullopt;
}

void TOprVenta::PromocionEnVenta(double descuento, double totalConPromocion) {
    DescuentoPromocion += descuento;
    // The discount already on the lines (typed, earlier promotions) stays in the box with this
    // promotion's: the header's discount is the subtotal less what the lines add up to.
    mostrarDescuento(pesos(cifras_.subtotal - totalConPromocion));
    mostrarTotal(pesos(totalConPromocion));
    PromocionAplicada = true;
    // The discount box stays read-only until the reset, so the promotion's discount cannot be
    // typed over.
    ui->Descuento->setReadOnly(true);
    refrescarGrilla();
}

void TOprVenta::NotaDeVentaCargada(const QString &operacion, const QString &numeroNota,
                                   double subtotal, double descuento, bool desdeIngreso) {
    // A note the dialog loaded before stays one of the sale's notes, so it is marked too.
    if (!OperacionNota.isEmpty() && OperacionNota != operacion && !ListaTicket.contains(OperacionNota))
        ListaTicket << OperacionNota;
    VentaActiva = 1;
    VentaEnCurso = true;
    OperacionNota = operacion;
    if (!numeroNota.isEmpty())
        NumeroNota = numeroNota;
    mostrarSubtotal(Redondeo::Mascara(subtotal, u"0.00"));
    mostrarDescuento(pesos(descuento));
    // A note that carries a discount fixes the box, so the cashier cannot change the note's
    // discount.
    ui->Descuento->setReadOnly(descuento != 0);
    DescuentoAplicado = descuento > 0;
    // When called from the sale entry, only the subtotal and discount are set here. The total and
    // the grid are left to that path.
    if (desdeIngreso)
        return;
    mostrarTotal(Redondeo::Mascara(subtotal - descuento, u"0.00"));
    refrescarGrilla();
    ui->Grilla->setEnabled(true);
    ui->Grilla->setFocus();
}

// ---- the reset -----------------------------------------------------------------------------

void TOprVenta::Prepara_Nueva_Operacion() {
    // Marks the reset as running, so the entry it queues at the end waits until the reset's
    // messages and printing are done.
    RutaOperacion ruta(this);
    if (AfectoOperacion.isEmpty())
        AfectoOperacion = QStringLiteral("0");
    if (UltimoTipoOperacion == -1)
        ui->Boleta->setText(SiguienteBoleta());

    if (ImpresionPendiente) {
        // The previous save's receipt prints only when the link reports it as marked and both
        // flags are set. All three flags are cleared whether or not it printed.
        if (EnlacesOperacion::ImprimirBoletaMarcada() && BoletaPorImprimir && ImprimirComprobante) {
            // The printing reports its own failure, once.
            EnlacesOperacion::ImprimirPendiente(Ajustes::Actual().tienda.TipoImpresora);
        }
        BoletaPorImprimir = false;
        ImprimirComprobante = false;
        ImpresionPendiente = false;
    }

    // For example, with a MinimoBoleta of 1000, a last cash or credit sale with a taxable part of
    // 1500 takes a new receipt number, but one of 800 keeps the current number.
    if (numero(AfectoOperacion) >= Ajustes::Actual().tienda.MinimoBoleta &&
        Es(UltimoTipoOperacion, TipoOperacion::VentaContado, TipoOperacion::VentaCredito))
        ui->Boleta->setText(SiguienteBoleta());

    ImprimirComprobante = false;
    limpiarMontos();
    ui->ComboTipo->setCurrentIndex(Guardado(ItemTipo::Venta));
    tipoConfirmado_ = ItemTipo::Venta;
    ui->ComboPago->setEnabled(false);
    ui->ComboTipoCredito->setEnabled(false);
    ui->ComboPago->setCurrentIndex(Guardado(TipoPago::Contado));
    // The credit-kind combo goes back to its second entry, as it does when VerTipo opens it for a
    // credit return.
    ui->ComboTipoCredito->setCurrentIndex(1);
    PantallaPreparada = true;
    DescuentoPromocion = 0;
    PromocionAplicada = false;
    ui->Descuento->setReadOnly(false); // a promotion or a note's discount ends with its sale

    // exchange reads the flag and clears it in one step, so a save that already deleted the lines
    // skips the deletion for this reset only.
    if (!std::exchange(lineasBorradas_, false)) // a save may have taken them already
        MainDataModule->Guardar([&](bd::Transaccion &t) { LineasVenta::Borrar(t, VentaActiva); });
    const int i = EstadoVenta::Indice(VentaActiva);
    // Every figure of the sale goes, so a non-sale movement saved next cannot store the taxable
    // part of the sale before.
    totalesVenta_[i] = {};

    VentaElegida = 0;
    // With an empty list the row count becomes 0, and the grid matches the lines that were just
    // deleted.
    mostrarLineas({}); // its lines were just deleted
    MontoPago = 0;
    ui->Fecha->setText(Reloj::Hoy().toString(Reloj::FormatoFecha));
    VentaEnCurso = false;
    DescuentoAnterior = 0;
    TipoDocumento.clear();
    ui->CodVendedor->setFocus();
    NumeroNota.clear();
    DescuentoAplicado = false;
    GrabacionPermitida = true;
    ListaTicket.clear();
    lineasCaja_.clear();
    puntos_.reset();
    grabador_.Olvidar();
    // The product entry for the next sale is queued last, after every field above has been reset.
    encolarEntrada();
}

void TOprVenta::encolarEntrada() {
    // At most one entry is queued at a time.
    if (entradaEncolada_)
        return;
    entradaEncolada_ = true;
    // A zero-delay shot runs after the current event has returned. While some RutaOperacion is
    // alive, it clears the flag and tries again every 20 ms. Nothing runs if the screen has been
    // hidden in the meantime.
    QTimer::singleShot(0, this, [this] {
        // A message or sound of the path that asked for the reset may still be running in a
        // nested loop: wait for it.
        if (ocupado_ > 0) {
            entradaEncolada_ = false;
            QTimer::singleShot(20, this, [this] { encolarEntrada(); });
            return;
        }
        entradaEncolada_ = false;
        if (isVisible())
            BoletaEnter();
    });
}

// ---- seller code, receipt number and the sale entry -----------------------------------------

void TOprVenta::CodVendedorEnter() {
    // A valid seller code goes straight on to the product entry, without waiting for Enter on the
    // receipt box.
    if (ValidaEntero(ui->CodVendedor->text())) {
        ui->Boleta->selectAll();
        ui->Boleta->setFocus();
        BoletaEnter();
    } else {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un código de vendedor mayor o igual a 0."));
        ui->CodVendedor->selectAll();
        ui->CodVendedor->setFocus();
    }
}

void TOprVenta::cancelarIngreso() {
    // The sale is logged as annulled before its lines are deleted.
    EnlacesOperacion::RegistrarVentaAnulada(VentaActiva);
    MainDataModule->Guardar([&](bd::Transaccion &t) { LineasVenta::Borrar(t, VentaActiva); });
    VentaElegida = 0;
    limpiarMontos();
    Dialogos::Mensaje(AnuladoTexto);
    EnlacesOperacion::SonarAborto();
    ImprimirComprobante = false;
    ui->Boleta->setFocus();
}

void TOprVenta::BoletaEnter() {
    RutaOperacion ruta(this);
    // Once a promotion has been applied, the sale is not reopened. Keypad plus blocks that path as
    // well.
    if (PromocionAplicada)
        return;
    // A sale that is already chosen, e.g. one set by keypad plus, keeps its number. Otherwise the
    // first sale with lines is chosen, or sale 1 if none has lines.
    if (VentaElegida == 0) {
        VentaElegida = VentaConLineas();
        if (VentaElegida == 0)
            VentaElegida = 1;
    }
    if (!ValidaEntero(ui->CodVendedor->text())) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un código de vendedor mayor o igual a 0."));
        ui->CodVendedor->selectAll();
        ui->CodVendedor->setFocus();
        return;
    }
    if (!ValidaEntero(ui->Boleta->text())) {
        Dialogos::Mensaje(QStringLiteral("Debe ingresar un número de boleta mayor o igual a 0."));
        ui->Boleta->selectAll();
        ui->Boleta->setFocus();
        return;
    }
    // The chosen sale becomes the active one only after both codes have passed, so a refused Enter
    // leaves the previous active sale as it was.
    VentaActiva = VentaElegida;
    FechaOperacion = Reloj::Hoy().toString(Reloj::FormatoFecha);
    HoraOperacion = Reloj::Ahora().time().toString(QStringLiteral("HH:mm:ss"));
    const SalidaIngreso salida =
        EnlacesOperacion::MostrarIngresoProductoVenta(VentaActiva, totalesVenta_);

    // An abandoned entry annuls the sale and deletes its lines.
    if (!salida.continua) {
        cancelarIngreso();
        return;
    }
    VentaEnCurso = true;
    const int i = EstadoVenta::Indice(VentaActiva);
    // One read of the lines gives the totals and the grid.
    const auto lineas =
        MainDataModule->Leer([&](bd::Transaccion &t) { return LineasVenta::Leer(t, VentaActiva); });
    // The totals, subtotal and discount come from the lines as they were just read, into this
    // sale's totalesVenta_ slot.
    LineasVenta::Sumar(lineas, totalesVenta_[i].total, totalesVenta_[i].subtotal,
                       totalesVenta_[i].descuento);
    // A loaded note's discount is the note's, however the note came (ticket or dialog): shown,
    // never typed over, checked against the till's maximum or spread again.
    if (totalesVenta_[i].descuento != 0 &&
        !NotasVenta::DeLaVenta(ListaTicket, OperacionNota).isEmpty()) {
        DescuentoAnterior = 0;
        DescuentoAplicado = true;
        ui->Descuento->setReadOnly(true);
    }
    mostrarSubtotal(pesos(totalesVenta_[i].subtotal));
    mostrarTotal(pesos(totalesVenta_[i].total));
    // DescuentoAnterior is the discount the cashier had confirmed before reopening with keypad
    // plus. It is shown again and spread over the new lines.
    mostrarDescuento(pesos(DescuentoAnterior > 0 ? DescuentoAnterior : totalesVenta_[i].descuento));
    if (DescuentoAnterior > 0)
        RepartirDescuento(); // writes the spread and shows the lines as written
    else
        mostrarLineas(lineas);

    // Review is needed when the entry asks for it or when stock falls short. In that case the grid
    // opens at the first row's fourth column.
    bool revisar = salida.revisarLineas;
    VerificaStock(VentaActiva);
    if (FaltaStock) {
        Dialogos::Mensaje(QStringLiteral("Venta de producto ") + ProductoSinStock +
                          QStringLiteral(" exede disponible en Stock en ") +
                          QString::number(CantidadFaltante) +
                          QStringLiteral(" Unidades/Kilos. Favor ajustar"));
        revisar = true;
    }
    if (revisar) {
        ui->Grilla->setEnabled(true);
        if (ui->Grilla->rowCount() > 0)
            ui->Grilla->setCurrentCell(0, 3);
        ui->Grilla->setFocus();
        return;
    }

    // Quick path: straight to the change dialog as a cash sale, once the header agrees with the
    // lines (as just read, unless a spread rewrote them).
    const bool cuadra = DescuentoAnterior > 0
                            ? totalCuadra()
                            : cuadraCon(totalesVenta_[i].total, totalesVenta_[i].subtotal);
    if (!cuadra) {
        totalNoCuadra();
        return;
    }
    DescuentoOperacion = cifras_.descuento;
    // A note terminal skips the change dialog and saves the sale as a note.
    if (!Ajustes::Actual().equipo.TerminalNotaVenta) {
        // For example, a taxable part of 10000 with a discount of 1200 gives "8800". A discount
        // larger than the taxable part gives "0".
        const double afecto = totalesVenta_[i].afecto - DescuentoOperacion;
        AfectoOperacion = afecto < 0 ? QStringLiteral("0") : pesos(afecto);
        // Cancelling the change dialog keeps the lines, reopens the grid, plays the quote sound
        // and logs the sale as annulled.
        if (!mostrarVuelto(totalesVenta_[i].afecto, totalesVenta_[i].exento,
                           cifras_.total)) {
            ui->Grilla->setEnabled(true);
            ui->Grilla->setFocus();
            EnlacesOperacion::SonarCotizacion();
            EnlacesOperacion::RegistrarVentaAnulada(VentaActiva);
            return;
        }
    }
    const bool musica = salida.musicaEspecial;
    // The tune only for a sale that was stored.
    const TipoOperacion tipo = Ajustes::Actual().equipo.TerminalNotaVenta
                                   ? TipoOperacion::NotaVenta
                                   : TipoOperacion::VentaContado;
    // The special music plays only if the save returns true.
    if (GrabarOperacion(tipo, VentaActiva) && musica)
        EnlacesOperacion::SonarMusicaEspecial();
}

bool TOprVenta::mostrarVuelto(double afecto, double exento, double total) {
    EntregaVuelto->Preparar(afecto, exento, total);
    // Both are cleared before the dialog is shown, so a part-credit amount or a cancellation from
    // an earlier sale cannot carry over.
    ParteCredito = 0;
    EntregaVuelto->VentaCancelada = false;
    Pantallas::MostrarModal(EntregaVuelto);
    if (EntregaVuelto->VentaCancelada)
        return false;
    tomarPago();
    return true;
}

void TOprVenta::tomarPago() {
    const TEntregaVuelto &v = *EntregaVuelto;
    TipoDocumento = v.TipoDocumento;
    DetallePago = v.DetallePago;
    FormaPago = v.FormaPago;
    DocumentoPago = v.DocumentoPago;
    MontoPago = v.Resultado.montoPago;
    TotalPagar = v.Resultado.totalPagar;
    PagoEfectivo = v.Resultado.pagoEfectivo;
    ParteCredito = v.Resultado.parteCredito;
    AjusteRedondeo = v.Resultado.ajusteRedondeo;
    lineasCaja_ = v.Resultado.lineasCaja;
    puntos_ = v.PuntosPendientes;
    // The taxable amount is replaced only when the dialog recorded one for this payment.
    if (!v.UltimoPago.afecto.isEmpty())
        AfectoOperacion = v.UltimoPago.afecto;
}

// ---- review: grid, type, discount ----------------------------------------------------------

void TOprVenta::VerificaStock(int venta) {
    const auto f = MainDataModule->Leer(
        [&](bd::Transaccion &t) { return LineasVenta::VerificaStock(t, venta); });
    // The product and the shortfall are updated only when stock is short. Callers read them only
    // when FaltaStock is set.
    FaltaStock = f.falta;
    if (f.falta) {
        ProductoSinStock = f.producto;
        CantidadFaltante = f.cantidad;
    }
}

void TOprVenta::GrillaEnter() {
    VerificaStock(VentaActiva);
    if (FaltaStock) {
        Dialogos::Mensaje(QStringLiteral("Venta de producto ") + ProductoSinStock +
                          QStringLiteral(" excede disponible en Stock en ") +
                          QString::number(CantidadFaltante) +
                          QStringLiteral(" Unidades/Kilos. Favor ajustar"));
        ui->Grilla->setFocus();
        return;
    }
    ui->ComboTipo->setFocus();
}

void TOprVenta::VerTipo() {
    RutaOperacion ruta(this);
    // On a note terminal the type step only moves on to the discount.
    if (Ajustes::Actual().equipo.TerminalNotaVenta) {
        ui->ComboPago->setEnabled(false);
        enfocarDescuento();
        return;
    }
    const ItemTipo tipo = itemTipo();
    // Both returns need privilege level 1. When it is refused, the type goes back to Venta.
    if ((tipo == ItemTipo::DevContado || tipo == ItemTipo::DevCredito) && !verificaPrivilegios(1)) {
        Dialogos::Mensaje(QStringLiteral("No tiene privilegios para esta operación"));
        ui->ComboTipo->setCurrentIndex(Guardado(ItemTipo::Venta));
        ui->ComboTipo->setFocus();
        return;
    }
    // A credit return continues in the credit-kind combo, where ComboTipoCreditoEnter checks the
    // totals before anything is saved.
    if (tipo == ItemTipo::DevCredito) {
        ui->ComboPago->setCurrentIndex(Guardado(TipoPago::Contado));
        ui->ComboPago->setEnabled(true);
        ui->ComboTipoCredito->setEnabled(true);
        ui->ComboTipoCredito->setCurrentIndex(1);
        ui->ComboTipoCredito->setFocus();
        return;
    }
    if (tipo == ItemTipo::Merma || tipo == ItemTipo::DevContado || tipo == ItemTipo::Donacion ||
        tipo == ItemTipo::Dueno) {
        // These movements are saved from here without a payment step, so the header must agree
        // with the lines first.
        if (!totalCuadra()) {
            totalNoCuadra();
            return;
        }
        DialogoAceptado = false;
        // A cash return has already passed level 1 above. The other movements need level 2, and
        // without it no dialog is shown and nothing is saved.
        if (tipo == ItemTipo::DevContado || verificaPrivilegios(2))
            DialogoAceptado =
                EnlacesOperacion::MostrarMerma(ui->ComboTipo->currentText(), IdAux, CausaAux);
        if (!DialogoAceptado) {
            ui->ComboTipo->setFocus();
            return;
        }
        // A save that fails returns quietly, because GrabarConAvisos has already shown the reason.
        if (!GrabarOperacion(ReglasOperacion::TipoDelItem(tipo), VentaActiva))
            return;
        // GrabarOperacion has already reset the screen, so these steps only clear the amounts
        // again and put the type back to Venta.
        Dialogos::Mensaje(QString::fromUtf8("Operación Exitosa."));
        ImprimirComprobante = false;
        limpiarMontos();
        ui->ComboTipo->setCurrentIndex(Guardado(ItemTipo::Venta));
        ui->CodVendedor->setFocus();
        return;
    }
    // Venta and the container types reach this point and become the confirmed type that
    // tipoContado goes by.
    tipoConfirmado_ = tipo;
    ui->ComboPago->setEnabled(true);
    enfocarDescuento();
}

void TOprVenta::enfocarDescuento() {
    // The discount shown is the lines' own: what the cashier types replaces it.
    ui->Descuento->setFocus();
    ui->Descuento->selectAll();
}

void TOprVenta::RepartirDescuento() {
    // The discount and subtotal are taken from the boxes before the transaction. The lines are
    // then read, spread and written back within it.
    const double d = cifras_.descuento, s = cifras_.subtotal;
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        auto lineas = LineasVenta::Leer(t, VentaActiva);
        ReglasOperacion::RepartirDescuento(lineas, d, s, Ajustes::Actual().equipo.CajaNotaVenta);
        LineasVenta::EscribirDescuentos(t, VentaActiva, lineas);
    });
    refrescarGrilla();
}

void TOprVenta::DescuentoEnter() {
    RutaOperacion ruta(this);
    const QString texto = ui->Descuento->text().trimmed();
    // A permission code: compared with its stored hash, never kept in the field.
    if (texto.size() > 7) {
        if (!Claves::Verificar(texto, Ajustes::Actual().tienda.PermisoDescuento)) {
            // A code that fails is replaced with 0, so the code text does not stay in the box.
            mostrarDescuento(QStringLiteral("0"));
            Dialogos::Mensaje(QString::fromUtf8("Permiso para Descuento Inválido."));
            return;
        }
        const double s = cifras_.subtotal;
        const double d =
            ReglasOperacion::DescuentoPermiso(s, Ajustes::Actual().tienda.PorcDescuentoPermiso);
        mostrarDescuento(pesos(d));
        mostrarTotal(pesos(s - d));
        RepartirDescuento();
        ui->ComboPago->setEnabled(true);
        ui->ComboPago->setFocus();
        return;
    }
    if (!PromocionAplicada) {
        // A read-only discount (a note or promotion discount) cannot be changed, so Enter goes
        // straight to the payment kind.
        if (ui->Descuento->isReadOnly()) {
            ui->ComboPago->setFocus();
            return;
        }
        // Whole pesos, or a percentage with decimals when the shop works with percentages.
        const bool porcentaje = Ajustes::Actual().equipo.DescuentoPorcentaje;
        // Unreadable text becomes -1, so it takes the same message as a negative amount.
        const double n =
            Numero::Leer(texto, porcentaje ? Numero::Clase::Decimal : Numero::Clase::Pesos)
                .value_or(-1);
        if (n < 0) {
            Dialogos::Mensaje(QStringLiteral("Monto de Descuento Incorrecto. Ingrese Nuevamente."));
            ui->Descuento->selectAll();
            return;
        }
        if (!cifras_.hay) {
            Dialogos::Mensaje(SinProductos);
            ui->CodVendedor->setFocus();
            return;
        }
        // The discount the lines already carry, confirmed as shown, changes nothing: it is
        // neither checked against the maximum nor spread again.
        const bool enLineas = n == cifras_.descuento && Redondeo::Pesos(cifras_.subtotal - n) ==
                                                            Redondeo::Pesos(cifras_.total);
        // A new positive discount is checked against the shop's maximum and against the taxable
        // subtotal computed from the lines just read.
        if (n > 0 && !enLineas) {
            const double s = cifras_.subtotal;
            const auto lineas = MainDataModule->Leer(
                [&](bd::Transaccion &t) { return LineasVenta::Leer(t, VentaActiva); });
            const auto r = ReglasOperacion::EvaluarDescuento(
                n, s, ReglasOperacion::SubtotalAfecto(lineas, s), porcentaje,
                Ajustes::Actual().tienda.DescuentoMaximo);
            switch (r.resultado) {
            case ReglasOperacion::Descuento::Incorrecto:
                Dialogos::Mensaje(QStringLiteral("Monto de Descuento Incorrecto. Ingrese Nuevamente."));
                ui->Descuento->selectAll();
                return;
            case ReglasOperacion::Descuento::SobreMaximo:
                Dialogos::Mensaje(QString::fromUtf8("El Descuento no puede Exceder el Máximo permitido."));
                mostrarDescuento(QStringLiteral("0"));
                ui->Descuento->selectAll();
                return;
            case ReglasOperacion::Descuento::SobreAfecto:
                Dialogos::Mensaje(QString::fromUtf8("El Descuento no puede Exceder el Subtotal afecto de la venta."));
                mostrarDescuento(QStringLiteral("0"));
                ui->Descuento->selectAll();
                return;
            case ReglasOperacion::Descuento::Aceptado:
                break;
            }
            mostrarDescuento(pesos(r.monto));
            mostrarTotal(pesos(s - r.monto));
            DescuentoAplicado = true;
            RepartirDescuento();
        } else if (!enLineas && (DescuentoAplicado || cifras_.total != cifras_.subtotal)) {
            // Back to 0: the lines lose the spread, so they add up to what is saved.
            mostrarDescuento(QStringLiteral("0"));
            mostrarTotal(ui->Subtotal->text());
            DescuentoAplicado = false;
            RepartirDescuento();
        }
    }
    // The discount the cashier confirmed, as the box now shows it.
    cifras_.descuento = numero(ui->Descuento->text());
    // On a note terminal, the discount step is followed by the totals check and the print
    // question. Then the note is saved, or the grid is reopened if the answer is no.
    if (Ajustes::Actual().equipo.TerminalNotaVenta) {
        if (!totalCuadra())
            totalNoCuadra();
        else if (EnlacesOperacion::AceptarNotaVenta())
            GrabarOperacion(TipoOperacion::NotaVenta, VentaActiva);
        else
            ui->Grilla->setFocus();
        return;
    }
    ui->ComboPago->setEnabled(true);
    ui->ComboPago->setFocus();
}

// ---- payment -------------------------------------------------------------------------------

bool TOprVenta::totalCuadra() {
    // The lines are summed from the database, independent of the totals kept in totalesVenta_.
    double total = 0, subtotal = 0, descuento = 0;
    MainDataModule->Leer([&](bd::Transaccion &t) {
        LineasVenta::Sumar(t, VentaActiva, total, subtotal, descuento);
    });
    return cuadraCon(total, subtotal);
}

bool TOprVenta::cuadraCon(double total, double subtotal) const {
    const double s = cifras_.subtotal, d = cifras_.descuento,
                 tt = cifras_.total;
    using Redondeo::Pesos;
    // For example, a subtotal of 10000, a discount of 500 and a total of 9500 agree with lines
    // that add up to 9500 on a subtotal of 10000. Each figure is compared after Redondeo::Pesos.
    return Pesos(s - d) == Pesos(tt) && Pesos(tt) == Pesos(total) && Pesos(s) == Pesos(subtotal);
}

void TOprVenta::totalNoCuadra() {
    Dialogos::Error(TotalConError);
    ui->Grilla->setEnabled(true);
    ui->Grilla->setFocus();
}

void TOprVenta::ComboPagoEnter() {
    RutaOperacion ruta(this);
    const int i = EstadoVenta::Indice(VentaActiva);
    // The taxable amount is set before the checks, so even a refused Enter leaves it updated.
    AfectoOperacion = pesos(totalesVenta_[i].afecto - cifras_.descuento);
    if (!cifras_.hay) {
        Dialogos::Mensaje(SinProductos);
        ui->CodVendedor->setFocus();
        return;
    }
    if (!totalCuadra()) {
        totalNoCuadra();
        return;
    }
    const TipoPago pago = TipoPago(ui->ComboPago->currentIndex());
    // The table and part-cash kinds both go through the credit dialog. Only the table kind passes
    // "ME" as the call.
    if (pago == TipoPago::Mesa || pago == TipoPago::ContadoCredito) {
        if (itemTipo() == ItemTipo::DevCredito) {
            Dialogos::Mensaje(QString::fromUtf8("Una Dev. Crédito no puede pagarse al Contado."));
            ui->ComboPago->setFocus();
            return;
        }
        const bool mesa = pago == TipoPago::Mesa;
        TipoCreditoVenta =
            Guardado(mesa ? ::TipoCreditoVenta::Boleta : ::TipoCreditoVenta::ParteContado);
        if (!mostrarCredito(mesa ? windowTitle() + QStringLiteral(" - Mesa")
                                 : QString::fromUtf8("Venta a Crédito"),
                            mesa ? QStringLiteral("Mesas") : QString::fromUtf8("Venta a Crédito"),
                            mesa ? QStringLiteral("ME") : QString())) {
            ui->ComboPago->setFocus();
            return;
        }
        // This runs after mostrarCredito has set "CREDITO". A part-cash sale is therefore recorded
        // with the cash form.
        if (!mesa)
            FormaPago = QStringLiteral("EFECTIVO");
        grabarCredito(TipoOperacion::VentaCredito);
        return;
    }
    // For a credit sale, the taxable amount is worked out with two decimals here, and the save
    // happens later from the credit-kind combo.
    if (pago == TipoPago::Credito) {
        const double afecto = recalcularPartes();
        AfectoOperacion = Redondeo::Formato(afecto, 2);
        AfectoPago = afecto;
        TotalPago = cifras_.total;
        ui->ComboTipoCredito->setEnabled(true);
        ui->ComboTipoCredito->setFocus();
        return;
    }
    if (itemTipo() == ItemTipo::DevCredito) {
        Dialogos::Mensaje(QString::fromUtf8("Una Dev. Crédito no puede pagarse al Contado."));
        ui->ComboPago->setFocus();
        return;
    }
    const std::optional<TipoOperacion> tipo = tipoContado();
    if (!tipo) {
        // When tipoContado gives nothing, Enter on the type is needed before a cash payment.
        ui->ComboTipo->setFocus(); // Enter there confirms the type
        return;
    }
    DescuentoOperacion = cifras_.descuento;
    // The taxable and exempt parts are refreshed from the lines before they are read on the next
    // line.
    recalcularPartes();
    const double afecto = totalesVenta_[i].afecto, exento = totalesVenta_[i].exento;
    const double total = cifras_.total;
    AfectoOperacion = afecto < 0 ? QStringLiteral("0") : pesos(afecto);
    // The change dialog gets total minus exempt as the taxable part. For example, a total of 9500
    // with 2000 exempt gives 7500.
    if (!mostrarVuelto(total - exento, exento, total)) {
        ui->Grilla->setEnabled(true);
        ui->Grilla->setFocus();
        EnlacesOperacion::SonarCotizacion();
        EnlacesOperacion::RegistrarVentaAnulada(VentaActiva);
        return;
    }
    AfectoPago = total - exento;
    TotalPago = total;
    GrabarOperacion(*tipo, VentaActiva);
}

void TOprVenta::ComboTipoCreditoEnter() {
    RutaOperacion ruta(this);
    const bool devolucion = itemTipo() == ItemTipo::DevCredito;
    // Charging to an event is not allowed for a return. For a sale it goes to the event picker,
    // not the credit dialog.
    if (ui->ComboTipoCredito->currentIndex() == CreditoEvento) {
        VentaCredito->TipoLlamada.clear();
        if (devolucion) {
            Dialogos::Mensaje(QString::fromUtf8("Sólo se permiten devoluciones de Ventas al "
                                                "Contado, o a Crédito Libreta o Boleta."));
            ui->ComboTipoCredito->setFocus();
            return;
        }
        cargarAEvento();
        return;
    }
    // A credit return comes here from the type, not through the payment kind's guard.
    if (devolucion && !totalCuadra()) {
        totalNoCuadra();
        return;
    }
    TipoCreditoVenta = ui->ComboTipoCredito->currentIndex();
    const QString encabezado = devolucion ? QString::fromUtf8("Devolución Crédito")
                                          : QString::fromUtf8("Venta a Crédito");
    if (!mostrarCredito(encabezado, encabezado, QString())) {
        refrescarGrilla();
        ui->ComboPago->setFocus();
        return;
    }
    if (devolucion) {
        grabarCredito(TipoOperacion::DevolucionCredito);
        return;
    }
    DescuentoOperacion = cifras_.descuento;
    AfectoOperacion = pesos(totalesVenta_[EstadoVenta::Indice(VentaActiva)].afecto);
    grabarCredito(TipoOperacion::VentaCredito);
}

bool TOprVenta::mostrarCredito(const QString &caption, const QString &encabezado,
                               const QString &llamada) {
    // The result fields are cleared before the dialog is shown, so a credit from an earlier
    // attempt cannot be saved by mistake.
    DialogoAceptado = false;
    Credito.reset();
    MontoContado = 0;
    TVentaCredito &v = *VentaCredito;
    v.TipoCreditoVenta = TipoCreditoVenta;
    v.TipoLlamada = llamada;
    v.TotalVenta = ui->Total->text();
    v.DescuentoVenta = ui->Descuento->text();
    v.VentaActiva = VentaActiva;
    v.ItemOperacion = itemTipo();
    v.IndiceTipoCredito = ui->ComboTipoCredito->currentIndex();
    v.IndicePago = ui->ComboPago->currentIndex();
    v.Titulos(caption, encabezado);
    Pantallas::MostrarModal(&v);
    // Acceptance counts only when the dialog also returned credit data.
    DialogoAceptado = v.DialogoAceptado && v.Credito.has_value();
    if (!DialogoAceptado)
        return false;
    Credito = v.Credito;
    MontoContado = v.MontoContado;
    FormaPago = QStringLiteral("CREDITO");
    return true;
}

void TOprVenta::grabarCredito(TipoOperacion tipo) {
    // The cash part of a part-cash sale is booked by the sale; no change-dialog lines go with it.
    lineasCaja_.clear();
    if (GrabarOperacion(tipo, VentaActiva))
        Dialogos::Mensaje(QString::fromUtf8("Operación Crédito Registrada OK."));
}

// ---- events ---------------------------------------------------------------------------------

void TOprVenta::cargarAEvento() {
    SelectEven->ModoEvento =
        Dialogos::Pregunta(QString::fromUtf8("¿Desea agregar un Nuevo Evento?")) ? 1 : 2;
    SelectEven->EventoElegido = false;
    Pantallas::MostrarModal(SelectEven);
    if (SelectEven->EventoElegido)
        RegistrarVenta(TipoOperacion::CreditoEvento);
}

bool TOprVenta::RegistrarVenta(TipoOperacion tipo) {
    RutaOperacion ruta(this);
    DatosEventos::Consumo c;
    if (SelectEven->ModoEvento == 1)
        c.nuevo = SelectEven->NombreEventoNuevo;
    else
        c.codigo = SelectEven->CodigoEvento;
    c.venta = VentaActiva;
    c.caja = Ajustes::Actual().caja.NombreCaja;
    // The seller is read from the sale entry's window, and unreadable text counts as 0.
    c.vendedor = Redondeo::Entero(
        Numero::Leer(EnlacesOperacion::VendedorVenta(VentaActiva), Numero::Clase::Decimal)
            .value_or(0));
    DatosEventos::ResultadoConsumo r;
    try {
        // A database error shows its message and returns false, and the sale stays in hand.
        r = DatosEventos::RegistrarConsumo(*MainDataModule, c);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    switch (r.estado) {
    case DatosEventos::ResultadoConsumo::FaltaProducto:
        Dialogos::Mensaje(
            QStringLiteral("Error en lectura Base Temporal. Contacte Distribuidor."));
        return false;
    case DatosEventos::ResultadoConsumo::NombreUsado:
        Dialogos::Mensaje(QStringLiteral("Evento ya ingresado. Por favor ingrese otro nombre de "
                                         "Evento o elija uno ya ingresado."));
        return false;
    case DatosEventos::ResultadoConsumo::Facturado:
        Dialogos::Mensaje(QString::fromUtf8("El Evento ya fue procesado en otra caja: elija "
                                            "otro Evento."));
        return false;
    case DatosEventos::ResultadoConsumo::Registrado:
        break;
    }
    CodigoEvento = r.codigo;
    ui->Descuento->setReadOnly(false);
    PromocionAplicada = false;
    ImprimirComprobante = false;
    // As after a save, the pending-print flags are set before the reset, so
    // Prepara_Nueva_Operacion can print the receipt if the link reports it as marked.
    ImpresionPendiente = true;
    MontoContado = 0;
    UltimoTipoOperacion = Guardado(tipo);
    BoletaPorImprimir = true;
    Prepara_Nueva_Operacion();
    return true;
}

// ---- saving --------------------------------------------------------------------------------

double TOprVenta::recalcularPartes() {
    // Recomputed from the active sale's lines and stored in its totalesVenta_ slot, replacing
    // figures from earlier steps.
    const PartesVenta p = ::GrabarOperacion::RecalculaAfectoExento(VentaActiva);
    const int i = EstadoVenta::Indice(VentaActiva);
    totalesVenta_[i].afecto = p.afecto;
    totalesVenta_[i].exento = p.exento;
    return p.afecto;
}

ResultadoGrabacion TOprVenta::GrabarConAvisos(::GrabarOperacion &g, const DatosOperacion &d) {
    // Dialogos::Pregunta is passed so the save can ask the cashier questions along the way. Its
    // notice is then shown as an error or as a message, according to r.error.
    ResultadoGrabacion r = g.Grabar(d, Dialogos::Pregunta);
    if (!r.aviso.isEmpty())
        r.error ? Dialogos::Error(r.aviso) : Dialogos::Mensaje(r.aviso);
    return r;
}

bool TOprVenta::GrabarOperacion(TipoOperacion tipo, int venta) {
    RutaOperacion ruta(this);
    using T = TipoOperacion;
    DatosOperacion d;
    d.tipo = Guardado(tipo);
    d.venta = venta;
    d.subtotal = cifras_.subtotal;
    d.descuento = cifras_.descuento;
    d.total = cifras_.total;
    // The seller typed in the sale's own window of the sale entry.
    d.vendedor = Redondeo::Entero(
        Numero::Leer(EnlacesOperacion::VendedorVenta(venta), Numero::Clase::Decimal).value_or(0));
    VendedorVenta = QString::number(d.vendedor);
    // The type is stored one above the combo index, e.g. index 1 is stored as 2.
    d.tipoCredito = ui->ComboTipoCredito->currentIndex() + 1;
    d.idAux = IdAux;
    d.causaAux = CausaAux;
    d.tipoCreditoAux = TipoCreditoVenta;
    d.montoContado = MontoContado;
    d.codEvento = CodigoEvento;
    d.documento = DocumentoPago;
    d.formaPago = FormaPago.isEmpty() ? QStringLiteral("EFECTIVO") : FormaPago;
    d.tipoDocumento = TipoDocumento;
    d.parteCredito = ParteCredito;
    d.afectoOperacion = numero(AfectoOperacion);
    d.afectoVenta = totalesVenta_[EstadoVenta::Indice(venta)].afecto;
    d.boletaMarcada = EnlacesOperacion::ImprimirBoletaMarcada();
    d.montoPago = MontoPago;
    // Only the paid types take the change dialog's cash lines.
    if (Pagada(d.tipo)) {
        d.lineasCaja = lineasCaja_;
    } else {
        // A movement without payment never carries the last sale's payment.
        d.formaPago = QStringLiteral("EFECTIVO");
        d.documento.clear();
        d.parteCredito = 0;
    }
    // The points go with this one save: a refused or failed save drops them.
    d.puntos = std::exchange(puntos_, std::nullopt);
    d.listaTicket = ListaTicket;
    d.operacionNota = OperacionNota;
    // Credit data is attached only to credit sales and credit returns, and only when the dialog
    // has returned some.
    if ((tipo == T::VentaCredito || tipo == T::DevolucionCredito) && Credito)
        d.credito = Credito;

    // A save that does not go through leaves the sale in hand as it was: a note's or a
    // promotion's discount stays read-only until the reset after a save.
    const ResultadoGrabacion r = GrabarConAvisos(grabador_, d);
    // MontoPago and the recomputed parts are taken from every result, before the outcome is looked
    // at.
    MontoPago = r.montoPago;
    if (r.partes) {
        const int i = EstadoVenta::Indice(venta);
        totalesVenta_[i].afecto = r.partes->afecto;
        totalesVenta_[i].exento = r.partes->exento;
    }
    switch (r.estado) {
    case ResultadoGrabacion::Rechazada:
        // A refused save also clears GrabacionPermitida.
        GrabacionPermitida = false;
        return false;
    case ResultadoGrabacion::NoGrabada:
        ui->Grilla->setFocus();
        return false;
    case ResultadoGrabacion::ErrorBase:
        return false;
    case ResultadoGrabacion::CreditoRechazado:
        // The sale stays in hand; the cashier may pay it another way.
        Credito.reset();
        MontoContado = 0;
        FormaPago = QStringLiteral("EFECTIVO");
        ui->ComboPago->setEnabled(true);
        ui->ComboPago->setFocus();
        return false;
    // A lost note drops the sale without printing, since the reset runs with ImpresionPendiente
    // cleared.
    case ResultadoGrabacion::NotaPerdida:
        ImpresionPendiente = false;
        Prepara_Nueva_Operacion();
        return false;
    case ResultadoGrabacion::Grabada:
        break;
    }
    // Committed: the save sound, which never holds the till.
    EnlacesOperacion::SonarGrabar();
    BoletaGrabada = QString::number(r.boleta);
    NotaGrabada = QString::number(r.nota);
    // A note number already set by a loaded note is kept. Otherwise the saved note's number fills
    // it.
    if (NumeroNota.isEmpty())
        NumeroNota = NotaGrabada;
    ImprimirComprobante = r.imprimirComprobante;
    ImpresionPendiente = true;
    // Tells the reset whether the save already deleted the lines, so it does not delete them a
    // second time.
    lineasBorradas_ = r.lineasBorradas;
    anotarUltimaOperacion(d);
    MontoContado = 0;
    Credito.reset();
    UltimoTipoOperacion = d.tipo;
    BoletaPorImprimir = r.boletaPorImprimir;
    lineasCaja_.clear();
    OperacionNota.clear();
    IdAux.clear();
    CausaAux.clear();
    // The reset runs last, after the printing flags and the last type are set, so it can print and
    // pick the next receipt number.
    Prepara_Nueva_Operacion();
    return true;
}

void TOprVenta::anotarUltimaOperacion(const DatosOperacion &d) {
    // Only paid or credit operations replace the record that F5 shows. Other movements keep the
    // previous one.
    if (!Pagada(d.tipo) && !d.credito)
        return;
    // Empty figures are recorded as "0".
    auto cifra = [](const QString &t) { return t.isEmpty() ? QStringLiteral("0") : t; };
    UltimaOperacion u;
    u.AfectoOperacion = cifra(AfectoOperacion);
    if (d.credito) {
        // On account: no form of the list took the money; the cash part, if any, is what
        // was handed over.
        const int i = EstadoVenta::Indice(d.venta);
        u.ExentoUltimo = pesos(totalesVenta_[i].exento);
        u.TotalUltimo = pesos(d.total);
        u.DineroUltimo = pesos(d.montoContado);
    } else {
        const auto &p = EntregaVuelto->UltimoPago;
        u.FormaPagoUltima = p.formaPago;
        u.ExentoUltimo = cifra(p.exento);
        u.TotalUltimo = cifra(p.total);
        u.DocumentoUltimo = p.documento;
        u.DineroUltimo = cifra(p.dinero);
        u.VueltoUltimo = cifra(p.vuelto);
    }
    UltimaGrabada = u;
}

// ---- cancel, close, help -------------------------------------------------------------------

void TOprVenta::AnularClick() {
    RutaOperacion ruta(this);
    if (!Dialogos::Pregunta(QString::fromUtf8("¿Desea Anular la operación en curso?")))
        return;
    Dialogos::Mensaje(AnuladoTexto);
    EnlacesOperacion::SonarAborto();
    EnlacesOperacion::RegistrarVentaAnulada(VentaActiva);
    ImprimirComprobante = false;
    Prepara_Nueva_Operacion();
}

bool TOprVenta::FormCloseQuery() {
    // While a sale is pending (Label10 blinking), the screen cannot be closed.
    if (Timer2->isActive())
        return false;
    if (!VentaEnCurso)
        return true;
    if (!Dialogos::Pregunta(QString::fromUtf8("Desea Abortar la operación?")))
        return false;
    EnlacesOperacion::SonarAborto();
    return true;
}

void TOprVenta::TerminarClick() {
    RutaOperacion ruta(this);
    if (!FormCloseQuery())
        return;
    // Clearing the flag makes the next activation run the reset again.
    PantallaPreparada = false;
    reject();
}

void TOprVenta::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    PantallaPreparada = false;
    TPantalla::closeEvent(e);
}

void TOprVenta::AyudaClick() { EnlacesOperacion::MostrarAyuda(21); }

// ---- keys ----------------------------------------------------------------------------------

bool TOprVenta::FormKeyDown(QKeyEvent *k) {
    switch (k->key()) {
    case Qt::Key_F4:
        // Both the points setting and privilege level 1 are needed. The key is consumed either
        // way.
        if (Ajustes::Actual().tienda.PuntosActivos && verificaPrivilegios(1))
            TForm_Puntaje::Mostrar(0, false, this); // shows or redeems points, written on OK
        return true;
    case Qt::Key_F5:
        EnlacesOperacion::MostrarUltimoVuelto();
        return true;
    case Qt::Key_F10:
        // With no drawer port, F10 does nothing, but it is still consumed.
        if (!Ajustes::Actual().tienda.PuertoGaveta.isEmpty())
            Timer3->start();
        return true;
    case Qt::Key_F8:
        // F8 without Ctrl is passed on to the widget.
        if (!(k->modifiers() & Qt::ControlModifier))
            return false;
        [[fallthrough]];
    case Qt::Key_F12:
        // Only a cash box that takes notes, and is not a note terminal, opens the note dialog.
        // Anywhere else the key is swallowed.
        if (Ajustes::Actual().equipo.CajaNotaVenta && !Ajustes::Actual().equipo.TerminalNotaVenta)
            EnlacesOperacion::MostrarNotaVenta();
        return true;
    default:
        return false;
    }
}

bool TOprVenta::eventFilter(QObject *o, QEvent *e) {
    // Non-key events go straight to the base filter.
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // Function keys are checked first, so they act the same from every filtered widget.
    if (FormKeyDown(k))
        return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool masTeclado = k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier);
    // Enter is handled here and consumed, so it never also presses a button it focused.
    if (o == ui->CodVendedor && enter) {
        CodVendedorEnter();
        return true;
    }
    if (o == ui->Boleta) {
        // F2 on the receipt box lets a level-1 user change the receipt number. Without that level,
        // the key is still swallowed.
        if (k->key() == Qt::Key_F2) {
            if (verificaPrivilegios(1)) {
                QString boleta = ui->Boleta->text();
                EnlacesOperacion::CambiarBoleta(boleta);
                ui->Boleta->setText(boleta);
            }
            return true;
        }
        if (enter) {
            BoletaEnter();
            return true;
        }
    }
    if (o == ui->Grilla) {
        if (enter) {
            GrillaEnter();
            return true;
        }
        // Keypad plus reopens the product entry for the same sale and keeps the discount as it
        // was. It is blocked once a fiscal receipt has printed, or while a promotion or confirmed
        // discount applies.
        if (masTeclado) {
            if (const int boleta = grabador_.BoletaImpresa()) {
                // Its fiscal receipt is printed: the sale is saved as it is, or annulled.
                Dialogos::Mensaje(QString::fromUtf8("La boleta fiscal N° %1 ya se imprimió para "
                                                    "esta venta: no se pueden agregar ni cambiar "
                                                    "productos. Grábela o anúlela.")
                                      .arg(boleta));
            } else if (!PromocionAplicada && !DescuentoAplicado) {
                DescuentoAnterior = cifras_.descuento;
                VentaElegida = VentaActiva;
                BoletaEnter();
            }
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            // F2 on the grid opens promotions unless a note's discount is in place, i.e. a note
            // number is set and a discount applied.
            if (NumeroNota.isEmpty() || !DescuentoAplicado)
                EnlacesOperacion::MostrarPromociones();
            ui->Grilla->setFocus();
            return true;
        }
    }
    if (o == ui->ComboTipo && enter) {
        VerTipo();
        return true;
    }
    if (o == ui->Descuento && enter) {
        DescuentoEnter();
        return true;
    }
    if (o == ui->ComboPago && enter) {
        ComboPagoEnter();
        return true;
    }
    if (o == ui->ComboTipoCredito && enter) {
        ComboTipoCreditoEnter();
        return true;
    }
    return TPantalla::eventFilter(o, e);
}
