/*
 * Runs the event screen of a sale. On each show it either clears the name box for a new event
 * (mode 1) or reloads the open events into the list (mode 2). Enter on either box, or OK, takes
 * the step. A named or chosen event sets EventoElegido, and the caller then reads
 * NombreEventoNuevo or CodigoEvento. abiertos_ keeps the vector LlenarListaEventos returned, so
 * list position i is abiertos_[i].
 */
#include "sale_room/SelectEven.h"

#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"

#include "ui_TSelectEven.h"

#include <QKeyEvent>

// Items are added in the vector's order, so combo index i is element i of the result. A database
// error leaves both empty and nothing selected.
std::vector<DatosEventos::Evento> LlenarListaEventos(QComboBox *lista) {
    std::vector<DatosEventos::Evento> r;
    lista->clear();
    try {
        r = DatosEventos::Abiertos(*MainDataModule);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    for (const auto &ev : r)
        lista->addItem(ev.nombre);
    lista->setCurrentIndex(r.empty() ? -1 : 0);
    return r;
}

TSelectEven::TSelectEven(QWidget *parent) : TPantalla(parent), ui(new Ui::TSelectEven) {
    ui->setupUi(this);
    prepararTeclado(ui->Cancelar);
    Marco::Vestir(this);
    ui->NEvento->installEventFilter(this);
    ui->ListaEventos->installEventFilter(this);
    connect(ui->OK, &QPushButton::clicked, this, &TSelectEven::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TSelectEven::CancelarClick);
}

TSelectEven::~TSelectEven() {
    delete ui;
}

void TSelectEven::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

void TSelectEven::FormActivate() {
    // Cleared on each show so a name from an earlier showing never reaches the caller.
    NombreEventoNuevo.clear();
    if (ModoEvento == 1) {
        ui->ListaEventos->hide();
        ui->NEvento->show();
        ui->NEvento->clear();
        ui->NEvento->setFocus();
        return;
    }
    // The list is read again on every show, so events opened or closed since the last showing are
    // reflected.
    abiertos_ = LlenarListaEventos(ui->ListaEventos);
    ui->NEvento->hide();
    ui->ListaEventos->show();
    ui->ListaEventos->setFocus();
}

bool TSelectEven::pasoNombre() {
    // The name is cut to DatosEventos::LargoNombre before the blank and duplicate checks, so the
    // duplicate check runs on the same text that is kept in NombreEventoNuevo.
    const QString nombre = ui->NEvento->text().left(DatosEventos::LargoNombre);
    if (nombre.trimmed().isEmpty()) // an event needs a name to be found again
        return false;
    bool usado = false;
    try {
        // A database error refuses the name, the same as a duplicate, after the error is shown.
        usado = DatosEventos::NombreUsado(*MainDataModule, nombre);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    if (usado) {
        Dialogos::Mensaje(QStringLiteral("Evento ya ingresado. Por favor ingrese otro nombre de "
                                         "Evento o elija uno ya ingresado."));
        ui->NEvento->setFocus();
        return false;
    }
    NombreEventoNuevo = nombre;
    Dialogos::Mensaje(QString::fromUtf8("Evento Agregado a la lista de Eventos. Todos los "
                                        "productos de la Venta serán agregados a este Evento."));
    EventoElegido = true;
    return true;
}

void TSelectEven::NEventoEnter() {
    if (pasoNombre())
        accept();
}

void TSelectEven::ListaEventosEnter() {
    const int i = ui->ListaEventos->currentIndex();
    // An empty list has index -1, so Enter or OK there sets nothing.
    if (i < 0 || i >= int(abiertos_.size()))
        return; // no open event
    CodigoEvento = abiertos_[size_t(i)].codigo;
    Dialogos::Mensaje(QString::fromUtf8(
        "Todos los productos de la Venta serán agregados al Evento seleccionado."));
    EventoElegido = true;
    accept();
}

void TSelectEven::OKClick() {
    // In the list mode OK takes the event selected.
    if (ModoEvento == 1)
        pasoNombre();
    else
        ListaEventosEnter();
    // ListaEventosEnter accepts on its own; after pasoNombre the accept comes here. A refused name
    // or an empty list leaves EventoElegido unchanged, and when it is false the dialog is rejected
    // rather than waiting for another try.
    if (EventoElegido)
        accept();
    else
        reject();
}

void TSelectEven::CancelarClick() {
    reject();
}

bool TSelectEven::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == ui->NEvento)
                NEventoEnter();
            else if (o == ui->ListaEventos)
                ListaEventosEnter();
            // Return and Enter are consumed on both watched boxes, so only their step runs; other
            // keys go on to TPantalla.
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}
