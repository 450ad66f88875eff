/*
 * The quick-purchase form reuses the entry screen with rapida_ set. It relabels the boxes, hides
 * the discount, pack, costing and average widgets and Totalizar, and shows Grabar, Ayuda and
 * Terminar instead. Lines are kept in memory in lineasDocumento_ rather than written. The grid and
 * the existing-quantity check write them into a transaction that is always rolled back, and GRABAR
 * files the whole document through ArchivarCompra. Each showing opens a new document. Closing
 * without filing deletes this box's work rows.
 */
#include "back_office/IngresoProductosCompraRapida.h"

#include "back_office/Compra.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Reloj.h"

#include "ui_TIngresoProductosCompra.h"

#include <QCloseEvent>

TIngresoProductosCompraRapida::TIngresoProductosCompraRapida(QWidget *parent)
    : TIngresoProductosCompra(true, parent) {
    ui->Titulo->setText(QStringLiteral("Compra Rápida"));
    setWindowTitle(windowTitle() + QStringLiteral(" - Compra Rápida"));
    ui->LabelValor->setText(QStringLiteral("Costo Bruto:"));
    ui->LabelPrecioActual->setText(QStringLiteral("P.Actual:"));
    ui->LabelTraspaso->setText(QStringLiteral("Trasp.a:"));
    ui->LabelPrecioVenta->setText(QStringLiteral("P. Venta:"));
    ui->LabelCostoBrutoUnt->setText(QStringLiteral("Ult. Costo Br.:"));
    ui->LabelEd_bodega->setText(QStringLiteral("Bod:"));
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Descuento, ui->LabelDescuento, ui->DescuentoTotal, ui->LabelDescuentoTotal,
             ui->CostoNeto, ui->LabelCostoNeto, ui->Impuesto, ui->LabelImpuesto,
             ui->CostoUnitario, ui->LabelCostoUnitario, ui->Total, ui->LabelTotal,
             ui->PrecioProm, ui->LabelPrecioProm, ui->Precio_Prom, ui->LabelPrecio_Prom,
             ui->UxPack, ui->LabelUxPack, ui->GrupoPrecio, ui->Totalizar})
        w->hide();
    ui->Grabar->show();
    ui->Ayuda->show();
    ui->Terminar->show();
    connect(ui->Grabar, &QPushButton::clicked, this, &TIngresoProductosCompraRapida::GrabarClick);
    connect(ui->Terminar, &QPushButton::clicked, this, [this] { close(); });
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 31); });
}

namespace {
// The document's lines as the filing will write them, read in a transaction that is then
// rolled back: nothing reaches the database before "GRABAR".
template <typename F>
void conLineas(const QString &caja, const QVector<DatosCompra::Linea> &lineas, F &&leer) {
    // The transaction is rolled back on both paths. Exceptions are rethrown after the rollback, so
    // callers' bd::Error handlers still see them.
    bd::Transaccion t(MainDataModule->TendaroDB);
    t.iniciar();
    try {
        DatosCompra::EscribirLineas(t, caja, lineas);
        leer(t);
    } catch (...) {
        t.rollback();
        throw;
    }
    t.rollback();
}
} // namespace

// Every showing starts a new document: this box's work rows go, the supplier "19" is made
// when missing.
void TIngresoProductosCompraRapida::abrirDocumento() {
    CompraGrabada = false;
    lineasDocumento_.clear();
    const QDateTime ahora = Reloj::Ahora();
    // The document's date is today at midnight; its time stamp is the current moment.
    FechaCompra = QDateTime(ahora.date(), QTime(0, 0));
    MarcaHoraCompra = ahora;
    ModoCompra = true;
    ConImpuestos = true;
    DescuentoDocumento = QStringLiteral("0");
    try {
        // Starting the document and ensuring the quick supplier share one transaction. An error is
        // shown and the screen stays open.
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            DatosCompra::NuevaCompra(t, caja());
            DatosCompra::AseguraProveedorRapido(t);
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

bool TIngresoProductosCompraRapida::guardarLinea(const DatosCompra::Linea &l) {
    // Always succeeds, so Grabar goes on to RefrescaVisor and the new line appears in the grid.
    lineasDocumento_ << l;
    return true;
}

std::optional<double> TIngresoProductosCompraRapida::cantidadIngresada(const QString &codigo) {
    std::optional<double> q;
    // With no lines, no transaction is opened and the answer is no quantity.
    if (!lineasDocumento_.isEmpty())
        conLineas(caja(), lineasDocumento_, [&](bd::Transaccion &t) {
            q = DatosCompra::CantidadIngresada(t, caja(), codigo);
        });
    return q;
}

void TIngresoProductosCompraRapida::RefrescaVisor() {
    try {
        conLineas(caja(), lineasDocumento_, [&](bd::Transaccion &t) {
            lineas_->cargar(t, QString::fromLatin1(DatosCompra::SqlLineasRapida), {caja()});
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    lineas_->fijarTitulos({"Cod.", "Descripción", "Cantidad", "Costo", "Precio Venta"});
    // Columns 3 and 4 are cost and sale price.
    for (int c : {3, 4})
        lineas_->fijarDecimales(c, 2);
}

void TIngresoProductosCompraRapida::GrabarClick() {
    // With no lines yet, or with a code typed, the line in progress is saved first. A No in
    // GrabarUltimaLinea closes the screen silently, and its work rows are deleted.
    if (lineasDocumento_.isEmpty() || !ui->IngresoCodigo->text().isEmpty()) {
        // A line in progress is needed (and is saved first).
        if (!GrabarUltimaLinea())
            return;
        // It is in the document now: pressed again after a failed filing, it is not added
        // twice.
        Limpiar_Boxs();
        ui->IngresoCodigo->setFocus();
    }
    // On failure the lines stay in memory, and pressing GRABAR again files them without re-adding
    // any.
    if (!RegistrarCompraRapida())
        return;
    Dialogos::Mensaje(QStringLiteral("Operación de Ingreso de Compra Rápida Exitosa."));
    // Set before close so that closeEvent neither asks nor deletes the work rows.
    CompraGrabada = true;
    close();
}

// The whole document in one transaction: its lines, the header, REGISTRACOMPRA and every
// line's effects. A failure leaves the database as it was and the lines on the screen.
bool TIngresoProductosCompraRapida::RegistrarCompraRapida() {
    DatosCompra::Documento d;
    d.caja = caja();
    d.fecha = FechaCompra;
    d.hora = MarcaHoraCompra;
    d.rut = QString::fromLatin1(DatosCompra::RutCompraRapida);
    d.compra = true;
    d.rapida = true;
    d.lineas = lineasDocumento_;
    // An empty result means the filing failed, and NumeroDocumento keeps its earlier value.
    auto numero = ArchivarCompra(d);
    if (!numero)
        return false;
    NumeroDocumento = *numero;
    return true;
}

void TIngresoProductosCompraRapida::BorrarIngresosRapida() {
    try {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { DatosCompra::BorrarIngresos(t, caja()); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TIngresoProductosCompraRapida::closeEvent(QCloseEvent *e) {
    // An unfiled close asks first and deletes this box's work rows on Yes. A silent close deletes
    // them without asking.
    if (!CompraGrabada && !cierreSilencioso_) {
        if (!Dialogos::Pregunta(
                QStringLiteral("Desea Terminar el Ingreso de Productos de la Compra?"))) {
            e->ignore();
            return;
        }
        BorrarIngresosRapida();
    } else if (!CompraGrabada) {
        BorrarIngresosRapida();
    }
    lineasDocumento_.clear();
    LineaIniciada = false;
    Limpiar_Boxs();
    // TPantalla's closeEvent is called directly, so the regular entry's question is not asked a
    // second time.
    TPantalla::closeEvent(e);
}
