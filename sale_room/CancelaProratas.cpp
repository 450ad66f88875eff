/*
 * Screen that settles a pro-rata event. The consumption of a chosen open event is summed, the crew
 * that shares it is edited, and the total is invoiced to that crew. FormActivate fills the event
 * list while no event is loaded. ListaEventosEnter loads the consumption through cargarConsumo and
 * the crew through recontar. The add and remove buttons change the crew through DatosEventos.
 * GuardarClick calls Facturar and reloads the figures when another cash box changed the event.
 * EventoConProductos guards each step after the list and, together with consTripAbierta_, decides
 * whether closing asks for confirmation.
 */
#include "sale_room/CancelaProratas.h"

#include "core/BusquedaGral.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Redondeo.h"
#include "sale_room/DatosEventos.h"
#include "sale_room/ReglasEventos.h"
#include "sale_room/SelectEven.h"

#include "ui_TCancelaProratas.h"

#include <QCloseEvent>
#include <QKeyEvent>

// The default customer picker, replaceable because it is a static std::function. It returns false
// and leaves rut unchanged when nothing is chosen.
std::function<bool(QString &, QString &)> TCancelaProratas::BuscarCliente = [](QString &rut,
                                                                               QString &nombre) {
    const auto elegido =
        ElegirCliente(QString::fromUtf8("Cancelación Crédito Prorata - Búsqueda Cliente"), &nombre);
    if (elegido)
        rut = *elegido;
    return elegido.has_value();
};

TCancelaProratas::TCancelaProratas(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TCancelaProratas), ConsProd(new ModeloTabla(this)),
      ConsTrip(new ModeloTabla(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::Vestir(this);
    ui->GrillaProds->setModel(ConsProd);
    ui->DBGrid2->setModel(ConsTrip);
    ui->ListaEventos->installEventFilter(this);
    ui->DBGrid2->installEventFilter(this);
    connect(ui->AgregaTrip, &QPushButton::clicked, this, &TCancelaProratas::AgregaTripClick);
    connect(ui->EliminaTrip, &QPushButton::clicked, this, &TCancelaProratas::EliminaTripClick);
    connect(ui->Guardar, &QPushButton::clicked, this, &TCancelaProratas::GuardarClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TCancelaProratas::~TCancelaProratas() {
    delete ui;
}

void TCancelaProratas::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

void TCancelaProratas::FormActivate() {
    // Showing the screen again while an event is loaded keeps that event and its crew.
    if (EventoConProductos)
        return; // activation does not clear the screen
    ui->Panel1->show();
    ui->GrillaProds->hide();
    abiertos_ = LlenarListaEventos(ui->ListaEventos);
    HayEventosPendientes = !abiertos_.empty();
    ui->ListaEventos->show();
    ui->ListaEventos->setFocus();
    if (!HayEventosPendientes)
        Dialogos::Mensaje(QString::fromUtf8("No existes Créditos Prorrata Pendientes."));
}

bool TCancelaProratas::cargarConsumo() {
    MainDataModule->Leer([&](bd::Transaccion &t) {
        DatosEventos::CargarConsumo(t, *ConsProd, CodigoEventoProrrata);
    });
    total_ = 0;
    // What the till charged for each row: its subtotal less its discount.
    for (const bd::Fila &f : ConsProd->filas())
        total_ += f[QStringLiteral("SUBTOTAL")].toDouble() -
                  f[QStringLiteral("DESCUENTO")].toDouble();
    // The rows are summed first and rounded to pesos once. For example, rows 1000−100 and 550.4−0
    // give 1450.4 before rounding.
    total_ = Redondeo::Pesos(total_);
    // Returns false for an event with no consumption rows, and total_ is then 0.
    return !ConsProd->filas().isEmpty();
}

void TCancelaProratas::ListaEventosEnter() {
    const int i = ui->ListaEventos->currentIndex();
    // Enter does nothing when there are no open events or no valid selection.
    if (!HayEventosPendientes || i < 0 || i >= int(abiertos_.size()))
        return;
    CodigoEventoProrrata = abiertos_[size_t(i)].codigo;
    nombreEvento_ = abiertos_[size_t(i)].nombre;
    try {
        if (!cargarConsumo()) {
            Dialogos::Mensaje(QStringLiteral("Evento no registra Productos Pendientes."));
            // The product model is emptied so no rows from another event stay in it.
            ConsProd->poner({}, {});
            ui->ListaEventos->setFocus();
            return;
        }
        EventoConProductos = true;
        ui->Total->setText(Redondeo::Formato(total_, 0));
        ui->Panel1->hide();
        ui->GrillaProds->show();
        ui->GrillaProds->selectRow(0);
        // recontar runs inside the try so a failed crew read is reported. EventoConProductos is
        // already true at that point.
        recontar();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    ui->AgregaTrip->setFocus();
}

void TCancelaProratas::recontar() {
    MainDataModule->Leer([&](bd::Transaccion &t) {
        DatosEventos::CargarTripulacion(t, *ConsTrip, CodigoEventoProrrata);
    });
    consTripAbierta_ = true;
    const int k = int(ConsTrip->filas().size());
    ui->Tripulantes->setText(QString::number(k));
    // The individual share comes from Repartir with the current crew count, and that count can be
    // 0.
    ui->Individual->setText(Redondeo::Formato(ReglasEventos::Repartir(total_, k).individual, 0));
    // An empty crew shows the panel instead of the grid.
    ui->Panel2->setVisible(k == 0);
    ui->DBGrid2->setVisible(k > 0);
}

void TCancelaProratas::AgregaTripClick() {
    cambiarTripulacion(true);
}

void TCancelaProratas::EliminaTripClick() {
    cambiarTripulacion(false);
}

void TCancelaProratas::cambiarTripulacion(bool agregar) {
    if (!EventoConProductos)
        return;
    QString rut, nombre;
    if (!BuscarCliente(rut, nombre)) {
        Dialogos::Mensaje(QString::fromUtf8("Ningún Cliente Elegido."));
        return;
    }
    using C = DatosEventos::CambioTripulacion;
    try {
        const C c =
            agregar ? DatosEventos::AgregarTripulante(*MainDataModule, CodigoEventoProrrata, rut,
                                                      nombre)
                    : DatosEventos::EliminarTripulante(*MainDataModule, CodigoEventoProrrata, rut);
        // A successful add shows no message, while a removal is confirmed. recontar runs after
        // every result so the count and share follow the database.
        if (c == C::Repetido)
            Dialogos::Mensaje(QStringLiteral("Tripulante ya agregado al Evento."));
        else if (c == C::Ausente)
            Dialogos::Mensaje(QString::fromUtf8("Tripulante no está en lista del Evento."));
        else if (c == C::Facturado)
            Dialogos::Mensaje(QString::fromUtf8(
                "El Evento ya fue procesado en otra caja: sus tripulantes no cambian."));
        else if (!agregar)
            Dialogos::Mensaje(QStringLiteral("Tripulante Eliminado del Evento."));
        recontar();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TCancelaProratas::GuardarClick() {
    if (!EventoConProductos)
        return;
    DatosEventos::Factura f;
    f.codigo = CodigoEventoProrrata;
    f.nombre = nombreEvento_;
    f.total = total_;
    // The RUTs are taken from the loaded crew grid, so Facturar receives the list exactly as the
    // operator saw it.
    for (const bd::Fila &m : ConsTrip->filas())
        f.ruts.push_back(m[QStringLiteral("RUT")].toString());
    if (f.ruts.empty()) {
        Dialogos::Mensaje(QStringLiteral("No se han seleccionado Tripulantes"));
        return;
    }
    f.usuario = Sesion::Actual().UsuarioActual;
    DatosEventos::ResultadoFactura r;
    try {
        r = DatosEventos::Facturar(*MainDataModule, f);
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    switch (r.estado) {
    case DatosEventos::ResultadoFactura::Facturada:
        // The operation number is kept in OperacionProrrata before the screen is cleared.
        OperacionProrrata = r.operacion;
        Limpiar();
        Dialogos::Mensaje(QStringLiteral("Procesado Crédito Prorrata a Tripulantes"));
        close();
        return;
    case DatosEventos::ResultadoFactura::YaFacturada:
        Dialogos::Mensaje(QString::fromUtf8("El Evento ya fue procesado en otra caja."));
        // Goes back to the list of open events, which no longer includes this one if it was
        // processed.
        Limpiar();
        FormActivate();
        return;
    case DatosEventos::ResultadoFactura::Cambiada:
        Dialogos::Mensaje(QString::fromUtf8("El consumo o los tripulantes del Evento cambiaron "
                                            "en otra caja. Revise las cifras y procese "
                                            "nuevamente."));
        break;
    case DatosEventos::ResultadoFactura::SinTripulantes:
        Dialogos::Mensaje(QStringLiteral("No se han seleccionado Tripulantes"));
        break;
    }
    // Cambiada and SinTripulantes both end here: the total and crew are reloaded so the operator
    // can check them and save again.
    try {
        cargarConsumo();
        ui->Total->setText(Redondeo::Formato(total_, 0));
        recontar();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TCancelaProratas::Limpiar() {
    EventoConProductos = false;
    ConsProd->poner({}, {});
    ConsTrip->poner({}, {});
    consTripAbierta_ = false;
    ui->Total->clear();
    ui->Tripulantes->clear();
    ui->Individual->clear();
    ui->Panel1->show();
    ui->GrillaProds->hide();
    ui->Panel2->show();
    ui->DBGrid2->hide();
}

bool TCancelaProratas::FormCloseQuery() {
    // Nothing is loaded, so the screen closes without asking.
    if (!EventoConProductos && !consTripAbierta_)
        return true;
    if (!Dialogos::Pregunta(QStringLiteral("Desea terminar la Cancelación de Crédito Actual?")))
        return false;
    Limpiar();
    return true;
}

void TCancelaProratas::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
}

bool TCancelaProratas::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (o == ui->ListaEventos && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ListaEventosEnter();
            return true;
        }
        // Escape in the crew grid moves focus back to the add button instead of being passed on to
        // TPantalla.
        if (o == ui->DBGrid2 && k->key() == Qt::Key_Escape) {
            ui->AgregaTrip->setFocus();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

void MostrarTCancelaProratas(QDialog *llamador) {
    // Created on the first call and then reused. Limpiar and FormActivate decide what it shows
    // each time.
    static TCancelaProratas *pantalla = nullptr;
    if (!pantalla)
        pantalla = new TCancelaProratas;
    Marco::MostrarOcultando(llamador, pantalla);
}
