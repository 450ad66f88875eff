#pragma once
// The operation screen TOprVenta: one operation at a time for this cash box, from the seller
// code and the receipt number through the sale entry, type, discount, payment and saving,
// then the reset that starts the next entry.

#include "core/Pantalla.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/TotalesVenta.h"
#include "sale_room/UltimoVuelto.h"

#include <QStringList>

#include <optional>

namespace Ui {
class TOprVenta;
}
class QTimer;
class TEntregaVuelto;
class TVentaCredito;
class TSelectEven;

class TOprVenta : public TPantalla {
    Q_OBJECT
public:
    explicit TOprVenta(QWidget *parent = nullptr);
    ~TOprVenta() override;

    int VentaActiva = 1;
    int VentaElegida = 0;
    bool VentaEnCurso = false;
    bool PromocionAplicada = false;
    double DescuentoPromocion = 0;
    bool DescuentoAplicado = false;
    QString OperacionNota, NumeroNota;
    bool NotaVentaAutomatica = false;
    bool BoletaPorImprimir = false;
    QString AfectoOperacion;
    double DescuentoAnterior = 0;
    double DescuentoOperacion = 0;
    QString FechaOperacion, HoraOperacion;
    int UltimoTipoOperacion = -1;
    bool PantallaPreparada = false;
    bool GrabacionPermitida = true;
    bool ImprimirComprobante = false;
    bool ImpresionPendiente = false;
    bool DialogoAceptado = false;
    QStringList ListaTicket;

    // Payment fields (change dialog) and outputs of the save.
    QString FormaPago = QStringLiteral("EFECTIVO");
    QString TipoDocumento, DetallePago, DocumentoPago;
    int MontoPago = 0;
    double TotalPagar = 0, PagoEfectivo = 0, ParteCredito = 0, AjusteRedondeo = 0;
    double AfectoPago = 0, TotalPago = 0;
    double MontoContado = 0;
    int TipoCreditoVenta = 0;
    int CodigoEvento = 0;
    QString IdAux, CausaAux, VendedorVenta, BoletaGrabada, NotaGrabada;
    // Stock check of the sale in hand.
    bool FaltaStock = false;
    QString ProductoSinStock;
    double CantidadFaltante = 0;

    // Started and stopped by the sale-entry screen: blinks "VENTA PENDIENTE...!".
    QTimer *Timer2;
    // Blinks the label while another sale is pending; otherwise stops and hides it.
    void MarcarVentaPendiente(bool pendiente);
    // Drawer kick 2 seconds after it is started.
    QTimer *Timer3;
    TEntregaVuelto *EntregaVuelto;
    TVentaCredito *VentaCredito;
    TSelectEven *SelectEven;
    // The credit the credit dialog accepted for the operation in hand.
    std::optional<CreditoVenta> Credito;
    // The last paid operation this till saved, as F5 shows it.
    UltimaOperacion UltimaGrabada;

    // What the receipt printing and the sale entry read of the screen.
    QString TextoBoleta() const;
    void FijarBoleta(const QString &texto);
    QString TextoDescuento() const;
    QString TextoTotal() const;
    // The figures of the three sales (index 0..2 is sale 1..3).
    const TotalesVentas &Totales() const { return totalesVenta_; }

    // A promotion round granted `descuento`: the screen shows the promotions' whole discount
    // (read-only) and the sale's new total, and rereads the lines.
    void PromocionEnVenta(double descuento, double totalConPromocion);

    // The sale-note dialog loaded note `operacion` into sale 1 (subtotal and discount of the
    // sale's rows). From the sale entry the totals wait for TOTALIZAR.
    void NotaDeVentaCargada(const QString &operacion, const QString &numeroNota, double subtotal,
                            double descuento, bool desdeIngreso);

    static bool ValidaEntero(const QString &texto);
    int VentaConLineas();
    QString SiguienteBoleta();
    void Prepara_Nueva_Operacion();
    void VerTipo();
    void RepartirDescuento();
    void VerificaStock(int venta);
    // Saves the operation in hand; true when it was stored.
    bool GrabarOperacion(TipoOperacion tipo, int venta);
    // One save as the cashier sees it: the fiscal printer's question asked and what stopped
    // the save shown, as they come.
    static ResultadoGrabacion GrabarConAvisos(::GrabarOperacion &g, const DatosOperacion &d);
    // CreditoEvento: the lines of the sale in hand become the consumption of the event
    // chosen; true when they were recorded (then the next entry starts).
    bool RegistrarVenta(TipoOperacion tipo);

    void CodVendedorEnter();
    void BoletaEnter();
    void GrillaEnter();
    void DescuentoEnter();
    void ComboPagoEnter();
    void ComboTipoCreditoEnter();
    void AnularClick();
    void TerminarClick();
    void AyudaClick();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void anotarUltimaOperacion(const DatosOperacion &d);
    // The active sale's taxable and exempt parts read again from its lines; its taxable part.
    double recalcularPartes();
    // The header's subtotal, discount and total agree with the lines (read here, or their
    // sums as just read); every path that saves runs it first.
    bool totalCuadra();
    bool cuadraCon(double total, double subtotal) const;
    // The sale is not saved: the total's error, and the grid for the cashier.
    void totalNoCuadra();
    void enfocarDescuento();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    bool FormKeyDown(QKeyEvent *k);
    void refrescarGrilla();
    void mostrarLineas(const LineasDeVenta &lineas);
    // The sale's figures shown, each kept as its text reads (so a sum shown in whole pesos
    // is saved as shown).
    void mostrarSubtotal(const QString &texto);
    void mostrarDescuento(const QString &texto);
    void mostrarTotal(const QString &texto);
    void limpiarMontos();
    void borrarTemporales();
    void cancelarIngreso();
    bool mostrarVuelto(double afecto, double exento, double total);
    void tomarPago();
    // Shows the credit dialog; true when it accepted a credit.
    bool mostrarCredito(const QString &caption, const QString &encabezado, const QString &llamada);
    void grabarCredito(TipoOperacion tipo);
    void cargarAEvento();
    void encolarEntrada();
    bool verificaPrivilegios(int nivel);
    double numero(const QString &t) const;
    // The position chosen in the "Tipo:" list.
    ReglasOperacion::ItemTipo itemTipo() const;
    // Operation type of a cash payment (a cash sale, containers in or out); nothing when the
    // type shown was not confirmed.
    std::optional<TipoOperacion> tipoContado() const;

    Ui::TOprVenta *ui;
    ::GrabarOperacion grabador_;
    // The figures of the three sales, handed to the sale entry while it is shown.
    TotalesVentas totalesVenta_{};
    struct Cifras {
        bool hay = false; // a subtotal is shown
        double subtotal = 0, descuento = 0, total = 0;
    } cifras_;
    bool lineasBorradas_ = false; // the last save took the sale's scratch lines with it
    std::vector<ReglasOperacion::LineaCaja> lineasCaja_;
    std::optional<Puntos::Cambio> puntos_; // confirmed in the change dialog, for the next save
    // The position of the "Tipo:" list that last passed VerTipo.
    ReglasOperacion::ItemTipo tipoConfirmado_ = ReglasOperacion::ItemTipo::Venta;
    int ocupado_ = 0;        // handlers running: the queued entry waits for them
    bool entradaEncolada_ = false;
    friend struct RutaOperacion;
};

extern TOprVenta *OprVenta;
