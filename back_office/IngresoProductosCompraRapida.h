#pragma once
// TIngresoProductosCompraRapida: a purchase without a supplier document. Only products,
// quantities, gross costs, margins, prices and destinations are entered; "GRABAR" files the
// whole purchase under the pseudo-supplier "19" through the same filing as the purchase screen.
// The line entry's discount, net cost, tax, average and pack boxes are hidden. The lines stay
// on the screen until "GRABAR", which saves them with the document in one transaction.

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
    void RefrescaVisor() override;
    bool guardarLinea(const DatosCompra::Linea &l) override;
    std::optional<double> cantidadIngresada(const QString &codigo) override;

private:
    // The lines saved so far, in their order; merged as the work rows merge them.
    QVector<DatosCompra::Linea> lineasDocumento_;
};
