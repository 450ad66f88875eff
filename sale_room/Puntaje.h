#pragma once
// The points dialog TForm_Puntaje: finds a customer by RUT (or through the search dialog),
// shows the accumulated points plus the sale's, lets points be redeemed and stores the new
// balance; a RUT not yet registered becomes a new customer with minimal data.

#include "core/Pantalla.h"
#include "sale_room/Puntos.h"

#include <optional>

namespace Ui {
class TForm_Puntaje;
}

class TForm_Puntaje : public TPantalla {
    Q_OBJECT
public:
    // `venta`: the points the sale in hand earns (0 from the operation screen). With
    // `diferido`, OK leaves the change in Pendiente for the sale's save instead of writing it.
    TForm_Puntaje(qint64 venta, bool diferido, QWidget *parent = nullptr);
    ~TForm_Puntaje() override;

    // Shows a new dialog modally; the change confirmed with `diferido`, nothing otherwise.
    static std::optional<Puntos::Cambio> Mostrar(qint64 venta, bool diferido, QWidget *parent);

    std::optional<Puntos::Cambio> Pendiente;

    void ConsultaCliente();
    void BtnOkClick();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void BuscarCliente();
    void mostrarCliente(const Puntos::Cliente &c);
    void olvidarCliente();
    // Leaving Descuento with a value needs level 1; false when refused.
    bool DescuentoExit();

    Ui::TForm_Puntaje *ui;
    const qint64 venta_;
    const bool diferido_;
    QString rut_;            // stored form of the customer looked up; empty before a lookup
    bool encontrado_ = false;
    QString descuentoAutorizado_; // the Descuento text the level check granted
};
