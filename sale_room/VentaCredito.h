#pragma once
// TVentaCredito: the credit dialog of the operation screen. The cashier names the customer;
// the dialog checks the credit kind, state and limits, takes who carries the goods away and,
// for a part-cash sale, the part on credit. It writes nothing: OK leaves the credit's values,
// which the sale's save records in its own transaction.

#include "core/Pantalla.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/GrabarOperacion.h"

#include <optional>

namespace Ui {
class TVentaCredito;
}

class TVentaCredito : public TPantalla {
    Q_OBJECT
public:
    explicit TVentaCredito(QWidget *parent = nullptr);
    ~TVentaCredito() override;

    // Set by the operation screen before showing.
    int TipoCreditoVenta = 0;   // a TipoCreditoVenta: receipt (also a table account), passbook,
                                // part cash
    QString TipoLlamada;        // "ME" for a table account
    QString TotalVenta;         // the operation's total
    QString DescuentoVenta;     // the operation's discount text
    int VentaActiva = 1;
    // The operation screen's "Tipo:" position: a sale or a credit return.
    ReglasOperacion::ItemTipo ItemOperacion = ReglasOperacion::ItemTipo::Venta;
    int IndiceTipoCredito = 0;  // index of the credit kind list
    int IndicePago = 2;         // index of the payment kind list (a TipoPago)
    void Titulos(const QString &caption, const QString &encabezado);

    // After the dialog: the credit was accepted, its values and the cash part.
    bool DialogoAceptado = false;
    std::optional<CreditoVenta> Credito;
    double MontoContado = 0;

    void CodigoDeudorEnter();
    void RepresEnter();
    void ParteCreditEnter();
    void OKClick();
    void Limpiar();
    void ImprimeDetalleCredito();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormActivate();
    bool FormCloseQuery();
    void BuscarCliente();
    void cerrarDirecto(bool aceptado);
    void limpiarGuardando();
    double total() const;
    bool devolucion() const { return ItemOperacion == ReglasOperacion::ItemTipo::DevCredito; }
    bool parteContado() const { return Es(TipoCreditoVenta, ::TipoCreditoVenta::ParteContado); }
    Ui::TVentaCredito *ui;
    bool CierreDirecto = false, ClienteValidado = false, CreditoListo = false;
    std::optional<DatosCredito::Ficha> cliente_;
    ReglasCredito::Deudas deudas_;
};
