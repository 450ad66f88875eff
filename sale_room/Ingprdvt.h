#pragma once
// TIngresoProductoVenta: the item entry of a sale, with three parallel sales per cash box,
// each a window over its own scratch table (TMPVENTA, TMPVENT2, TMPVENT3).

#include "core/Pantalla.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/TotalesVenta.h"

#include <QString>
#include <array>
#include <optional>

namespace Ui {
class TIngresoProductoVenta;
}
class QLineEdit;
class QLabel;
class QFrame;
class QCheckBox;
class QPushButton;
class QTableView;
class QTimer;
class ModeloTabla;


// What the operation screen hands the sale entry when it shows it, and reads back when the
// entry closes.
struct TratoOperacion {
    int ventaActiva = 1;  // sale being worked on, 1..3
    int ventaElegida = 0; // sale to open next, 0 = not chosen
    bool boletaPorImprimir = false; // "&Imprimir Boleta" of the sale at TOTALIZAR
    bool notaVentaAutomatica = false;
    QString boleta;              // the receipt number box
    bool ventaPendiente = false; // Timer2: "VENTA PENDIENTE...!" blinks
};

class TIngresoProductoVenta : public TPantalla {
    Q_OBJECT
public:
    explicit TIngresoProductoVenta(QWidget *parent = nullptr);
    ~TIngresoProductoVenta() override;

    struct Ventana {
        int n = 1;
        QFrame *Panel = nullptr;
        QLabel *Caption = nullptr;
        QLineEdit *IngCodigo = nullptr;
        QLabel *Etiqueta = nullptr;
        QLineEdit *DespCodigo = nullptr, *Descripcion = nullptr, *Medida = nullptr,
                  *Precio = nullptr, *Cantidad = nullptr, *SubTotal = nullptr, *Total = nullptr;
        QLabel *Saldo = nullptr, *LblCantidad = nullptr, *lblBoleta = nullptr;
        QLineEdit *Vendedor = nullptr;
        QCheckBox *CheckImprimir = nullptr, *CheckBoleta = nullptr;
        QPushButton *Totalizar = nullptr, *Abortar = nullptr, *OK = nullptr;
        QTableView *Grilla = nullptr;
        ModeloTabla *Modelo = nullptr;
        QTimer *Timer = nullptr; // blinks the stock label

        bool EsperaCantidad = false;
        bool LineaPendiente = false;
        bool ProductoMostrado = false;
        QString CodigoActual;
        double CantidadLinea = 0;
        double SubtotalLinea = 0;
        double TotalLinea = 0;
        bool BusquedaPendiente = false;
        QString CodigoBuscado;
        bool ProductoCreado = false;
        // The product in hand: its unit price (surcharged when it applies) and stock row.
        double PrecioUnitario = 0;
        bool HayStock = false;
    };

    Ventana &ventana(int n) { return v_[n - 1]; }
    Ventana &activa() { return ventana(Operacion.ventaActiva); }

    // Handlers, in the order a cashier meets them.
    void IngCodigoKeyDown(Ventana &v);  // Enter in the code box
    void IngCodigoBusqueda(Ventana &v); // '+' of the numeric pad in the code box
    void VendedorKeyDown(Ventana &v);
    void TotalizarClick(Ventana &v);
    void TotalizarMas(Ventana &v);
    void AbortarClick(Ventana &v);
    void CheckImprimirClick(bool marcado);
    void FormKeyDown(int tecla, bool &atendida);
    void Timer4Timer();

    bool Valida_Cantidad(Ventana &v, bool sobreescribe);
    void RegistrarProductos(Ventana &v);
    void CalculaAfectoexento(Ventana &v);
    void Limpiar_Boxs(Ventana &v);
    void MuestraTotalGeneral();
    // True when the ticket's note is already in the sale in hand.
    bool NotaYaCargada(const QString &codigo) const;
    // The sale-note dialog loaded a note into sale 1: its grid and the "Total General" panel.
    void MostrarNotaCargada(double subtotal);
    void BloqueaCierre();

    QTimer *Timer4 = nullptr;
    // How the showing in course ends; the way in resets it.
    SalidaIngreso Salida;
    // The operation screen's state while it shows the entry (and as the last showing left it).
    TratoOperacion Operacion;
    // The totals the lines are added to: the operation screen's while it shows the entry.
    TotalesVentas *Totales = &totalesPropios_;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

public:
    void done(int r) override;

private:
    bool FormCloseQuery();
    void FormActivate();
    void mostrarVentana(int n);
    void mostrarProducto(Ventana &v, const DatosVenta::Producto &p);
    void ingresoCantidad(Ventana &v, const QString &s);
    void etiquetaBalanza(Ventana &v, const QString &s);
    void productoDesconocido(Ventana &v, const QString &s);
    void cotizar(Ventana &v);
    void ponerPrompt(Ventana &v, const QString &prompt);
    // Reloads the grids of the three sales, or of one.
    void refrescar();
    void refrescar(Ventana &v);
    void vestirGrilla(Ventana &v); // titles, decimals and the line count over its rows
    // Sale v's grid after one of its rows was written, without reading the table again.
    void ponerEnGrilla(Ventana &v, ReglasVenta::Fusion hecho, const LineaVenta &f);
    void mostrarCantidad(Ventana &v);
    void seleccionar(QLineEdit *e);
    bool esperaPeso(Ventana &v);

    Ui::TIngresoProductoVenta *ui;
    std::array<Ventana, 3> v_;
    TotalesVentas totalesPropios_{};
};

extern TIngresoProductoVenta *IngresoProductoVenta;

// The operation screen's way in: chooses the sale (`trato.ventaElegida`, else the first sale
// with lines of this cash box, else sale 1), resets the unit flags and shows the entry modally,
// its lines added to `totales`. Returns whether the sale `trato.ventaActiva` goes on and how;
// `trato` holds what the entry left of the operation screen's state.
SalidaIngreso AbrirTIngresoProductoVenta(TotalesVentas &totales, TratoOperacion &trato);
