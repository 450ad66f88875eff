#pragma once
// TSelectEven: when a sale is charged to an event, names a new event (mode 1) or chooses one
// of the open events (mode 2). A new event is created with the sale's consumption.

#include "core/Pantalla.h"
#include "sale_room/DatosEventos.h"

class QComboBox;

// Fills an event list of either event screen with the open events, the first selected; the
// events listed (none after a database error, which is shown).
std::vector<DatosEventos::Evento> LlenarListaEventos(QComboBox *lista);

namespace Ui {
class TSelectEven;
}

class TSelectEven : public TPantalla {
    Q_OBJECT
public:
    explicit TSelectEven(QWidget *parent = nullptr);
    ~TSelectEven() override;

    int ModoEvento = 2;         // 1: a new event; 2: an open one
    bool EventoElegido = false; // set when an event was named or chosen
    int CodigoEvento = 0;       // the event chosen (mode 2)
    QString NombreEventoNuevo;  // the name of the new event (mode 1)

    void FormActivate();
    void NEventoEnter();
    void ListaEventosEnter();
    void OKClick();
    void CancelarClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The name step; true when the name was taken.
    bool pasoNombre();
    Ui::TSelectEven *ui;
    std::vector<DatosEventos::Evento> abiertos_;
};
