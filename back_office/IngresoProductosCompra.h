#pragma once
// TIngresoProductosCompra: the lines of the purchase or return being entered, one product at a
// time, into this cash box's work rows: costing by class and discounts, margin and sale price,
// stock, last purchase cost and the average the document will leave, and where the goods go.
// TIngresoProductosCompraRapida (IngresoProductosCompraRapida.h) is the same screen in its
// quick-purchase form.

#include "back_office/DatosCompra.h"
#include "back_office/DatosProducto.h"
#include "core/Pantalla.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Ui {
class TIngresoProductosCompra;
}
class QComboBox;
class QLineEdit;
class ModeloTabla;
class TBusquedaGral;

class TIngresoProductosCompra : public TPantalla {
    Q_OBJECT
public:
    explicit TIngresoProductosCompra(QWidget *parent = nullptr);
    ~TIngresoProductosCompra() override;

    // Set by the purchase screen before showing.
    bool ModoCompra = true;
    bool ConImpuestos = true;     // ConSinIVA "Con Impto.": typed values include the taxes
    QString DescuentoDocumento;   // the document's "% Descuento:" text
    QDateTime FechaCompra;        // the document's date
    QDateTime MarcaHoraCompra;    // the document's start
    // Out: "Abortar" was confirmed (the purchase screen deletes the lines).
    bool IngresoAbortado = false;
    bool TotalizadoCompra = false;

    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    void OtroProductoClick();
    void TotalizarClick();
    void AbortarClick();

protected:
    // `rapida`: the quick purchase's form of the screen.
    TIngresoProductosCompra(bool rapida, QWidget *parent);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    // Shared with the quick purchase.
    void Limpiar_Boxs();
    virtual void RefrescaVisor();
    // A complete line in the boxes: saves it, true when saved.
    bool Grabar();
    // Saves one line: the regular entry commits it to this box's work rows at once.
    virtual bool guardarLinea(const DatosCompra::Linea &l);
    // The quantity of this document's line of the product, when there is one.
    virtual std::optional<double> cantidadIngresada(const QString &codigo);
    // The line in progress at the end of the entry: a missing quantity, value or margin asks
    // whether to go on (Yes: its box, No: the screen closes without it); else it is saved.
    bool GrabarUltimaLinea();
    // Run at every showing of the quick purchase: starts its document.
    virtual void abrirDocumento() {}
    QString caja() const;

    Ui::TIngresoProductosCompra *ui;
    ModeloTabla *lineas_;
    bool rapida_ = false;
    bool LineaIniciada = false;
    bool LineaExistente = false;
    bool cierreSilencioso_ = false;

private:
    void IngresoCodigoReturn();
    void CantidadReturn();
    void ValorReturn();
    void ValorSalida();
    void UxPackReturn();
    void DescuentoReturn();
    void MargenReturn();
    void PrecioVentaReturn();
    void TraspasoReturn();
    void ASalaReturn();
    void buscar();
    std::optional<double> cantidadTecleada(bool avisar);
    // The costing step; false (with its message) when a discount is not a number.
    bool costear(bool avisar);
    void vistaPrevia();
    void equivocado(QLineEdit *e, const char *mensaje);

    TBusquedaGral *busqueda_;
    std::optional<DatosProducto::Producto> prod_;
    double stockNegocio_ = 0;
    double cantidad_ = 0;
    ReglasCompra::Costeo costeo_;
    bool costeado_ = false;
    double promedio_ = 0;
};
