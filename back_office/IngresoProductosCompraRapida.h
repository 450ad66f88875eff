#pragma once
// TIngresoProductosCompraRapida: a purchase without a supplier document. Only products,
// quantities, gross costs, margins, prices and destinations are entered; "GRABAR" files the
// whole purchase under the pseudo-supplier "19" through the same filing as the purchase screen.
// The line entry's discount, net cost, tax, average and pack boxes are hidden.

#include "back_office/IngresoProductosCompra.h"

class TIngresoProductosCompraRapida : public TIngresoProductosCompra {
    Q_OBJECT
public:
    explicit TIngresoProductosCompraRapida(QWidget *parent = nullptr);

    bool CompraGrabada = false;
    int NumeroDocumento = 0; // the last document filed here

    void GrabarClick();
    bool RegistrarCompraRapida();
    void BorrarIngresosRapida();

protected:
    void abrirDocumento() override;
    void closeEvent(QCloseEvent *e) override;
};
