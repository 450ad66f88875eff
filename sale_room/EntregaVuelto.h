#pragma once
// The change dialog: document kind, payment form, part on credit, cash rounding to tens,
// money and change. Two layouts: with payment forms (MediosDePago) and without.

#include "core/Pantalla.h"
#include "sale_room/Puntos.h"
#include "sale_room/ReglasOperacion.h"

#include <optional>

namespace Ui {
class TEntregaVuelto;
}

class TEntregaVuelto : public TPantalla {
    Q_OBJECT
public:
    explicit TEntregaVuelto(QWidget *parent = nullptr);
    ~TEntregaVuelto() override;

    // Filled by the caller before showing.
    void Preparar(double afecto, double exento, double total);
    // The cashier left without paying.
    bool VentaCancelada = false;

    // What the OK step leaves for the save (the cash-journal lines are written with the sale).
    QString TipoDocumento, DetallePago, FormaPago, DocumentoPago;
    ReglasOperacion::ResultadoPago Resultado;
    // Points confirmed with '+' in Dinero; written by the sale's save, dropped when the
    // cashier leaves unpaid.
    std::optional<Puntos::Cambio> PuntosPendientes;
    // Last-operation figures as shown.
    struct Ultimo {
        int formaPago = -1;
        QString afecto, exento, total, documento, dinero, vuelto;
    } UltimoPago;

    void RedondeaTotal(bool partePagada);
    void OKClick();

signals:
    // The cash drawer is to open (2 seconds later).
    void GavetaPedida();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void done(int r) override;

private:
    void FormaPagoChange();
    void FormaPagoEnter();
    void CreditoEnter();
    // The card part typed, or nothing (refused with its message).
    std::optional<double> leerCredito();
    // Whether the cash fields belong to that card part.
    bool parteEfectivoAlDia(double credito) const;
    void DineroEnter();
    void DocumentoEnter();
    void mostrarEfectivo(bool si);
    void mostrarCredito(bool si);
    bool efectivo() const;
    Ui::TEntregaVuelto *ui;
};
