#pragma once
// TCancelaProratas: an open event's consumption is billed and split evenly among its crew,
// each member's share going on the member's passbook. The bill is one transaction.

#include "core/Pantalla.h"
#include "sale_room/DatosEventos.h"

#include <functional>

namespace Ui {
class TCancelaProratas;
}
class ModeloTabla;

class TCancelaProratas : public TPantalla {
    Q_OBJECT
public:
    explicit TCancelaProratas(QWidget *parent = nullptr);
    ~TCancelaProratas() override;

    int CodigoEventoProrrata = 0;
    bool HayEventosPendientes = false;
    bool EventoConProductos = false;
    int OperacionProrrata = 0;

    // The customer search of the crew buttons: true with the chosen RUT and name.
    static std::function<bool(QString &rut, QString &nombre)> BuscarCliente;

    void FormActivate();
    void ListaEventosEnter();
    void AgregaTripClick();
    void EliminaTripClick();
    void GuardarClick();
    void Limpiar();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool FormCloseQuery();
    // Consumption and total of the chosen event, read again.
    bool cargarConsumo();
    // Crew grid, TRIPULANTES and INDIVIDUAL, read again.
    void recontar();
    // The crew buttons: the customer chosen joins or leaves the crew.
    void cambiarTripulacion(bool agregar);
    Ui::TCancelaProratas *ui;
    ModeloTabla *ConsProd, *ConsTrip;
    bool consTripAbierta_ = false;
    QString nombreEvento_;
    double total_ = 0;
    std::vector<DatosEventos::Evento> abiertos_;
};

// The screen the sale-room menu opens (created once).
void MostrarTCancelaProratas(QDialog *llamador);
