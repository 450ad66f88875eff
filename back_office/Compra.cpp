/*
 * Screen for one purchase or one return to a supplier, chosen by ModoCompra. Enter moves through
 * the header, checking each field: document type, tax basis, discount, invoice number and RUT,
 * which must match or create a supplier. The lines are entered in TIngresoProductosCompra and
 * stored per till (caja()) in the database, and totals are read back from there. A non-null
 * MarcaHoraCompra marks a document in progress. GrabarClick files the document, prints it and
 * closes, and closeEvent clears the marker so that the next showing starts afresh.
 */
#include "back_office/Compra.h"

#include "back_office/DatosCompra.h"
#include "back_office/IngresoProductosCompra.h"
#include "back_office/MantProveedores.h"
#include "back_office/ReglasProducto.h"
#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ModeloTabla.h"
#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"
#include "reports/Informes.h"

#include "ui_TOperacionCompra.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {
// imprimir picks one of these two layouts by mode.
const char *const ReporteCompra = "ComprobanteCompra.rpt";
const char *const ReporteDevolucion = "ComprobanteDevolucion.rpt";
} // namespace

TOperacionCompra::TOperacionCompra(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TOperacionCompra), lineas_(new ModeloTabla(this)),
      ingreso_(new TIngresoProductosCompra(this)), proveedores_(new TMantProveedores(this)),
      busqueda_(new TBusquedaGral(this)) {
    ui->setupUi(this);
    ::Numero::Validar({ui->Descuento, ui->NroFactura});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // The untouched title is kept so that each showing appends its mode suffix to the base, not to
    // the previous suffix.
    tituloBase_ = windowTitle();
    ui->GDet->setModel(lineas_);
    // The filter handles keypad "+" on Rut, Enter on the two combos, and Enter or Tab on the line
    // grid.
    for (QObject *o : {static_cast<QObject *>(ui->TipoDoc), static_cast<QObject *>(ui->ConSinIVA),
                       static_cast<QObject *>(ui->Rut), static_cast<QObject *>(ui->GDet)})
        o->installEventFilter(this);
    AlEnter(ui->Descuento, [this] { DescuentoReturn(); });
    AlEnter(ui->NroFactura, [this] { NroFacturaReturn(); });
    AlEnter(ui->Rut, [this] { RutReturn(); });
    // A supplier found or created is forgotten as soon as its RUT is edited.
    connect(ui->Rut, &QLineEdit::textEdited, this, [this] {
        ProveedorValidado = false;
        ui->RazonSocial->clear();
    });
    connect(ui->IngresarProd, &QPushButton::clicked, this, &TOperacionCompra::IngresarProdClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TOperacionCompra::GrabarClick);
    connect(ui->Imprimir, &QPushButton::clicked, this, &TOperacionCompra::ImprimirClick);
    connect(ui->BuscaProve, &QPushButton::clicked, this, &TOperacionCompra::BuscaProveClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 31); });
    connect(ui->Terminar, &QPushButton::clicked, this, [this] { close(); });
}

TOperacionCompra::~TOperacionCompra() {
    delete ui;
}

// Lines and totals are keyed by the current till's name, read from the settings on every call.
QString TOperacionCompra::caja() const {
    return Ajustes::Actual().caja.NombreCaja;
}

// ---- Starting a document

void TOperacionCompra::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Shown again after the line entry or the supplier screen: the document goes on.
    if (!MarcaHoraCompra.isNull())
        return;
    cierreSilencioso_ = false;
    CompraGrabada = false;
    // The pending lines are prepared before MarcaHoraCompra is stamped. The stamp stops later
    // showings from repeating this setup until closeEvent clears it.
    NuevaCompra();
    ProveedorValidado = false;
    ProveedorNoIngresado = false;
    MarcaHoraCompra = Reloj::Ahora();
    Limpiar();
    const QString &base = tituloBase_;
    ui->Titulo->setText(ModoCompra ? QStringLiteral("Operación de Compra")
                                   : QStringLiteral("Devolución a Proveedor"));
    setWindowTitle(base + (ModoCompra ? QStringLiteral(" - Compra")
                                      : QStringLiteral(" - Devolución a Proveedor")));
    ingreso_->setWindowTitle(base + (ModoCompra ? QStringLiteral(" - Ingreso Productos Compra")
                                                : QStringLiteral(" - Ingreso Productos Devolución")));
    ui->TipoDoc->setFocus();
}

// A database error is reported, and the number "0" and the line refresh still follow.
void TOperacionCompra::NuevaCompra() {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) { DatosCompra::NuevaCompra(t, caja()); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    ui->NroDocumento->setText(QStringLiteral("0"));
    RefrescaLineas();
}

void TOperacionCompra::Limpiar() {
    ui->TipoDoc->setCurrentIndex(0);
    ui->ConSinIVA->setCurrentIndex(0);
    ui->Fecha->setText(Reloj::Hoy().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLineEdit *e : {ui->Subtotal, ui->Impuesto, ui->TotalBruto})
        e->setText(QStringLiteral("0"));
    for (QLineEdit *e : {ui->Descuento, ui->Rut, ui->RazonSocial, ui->NroFactura})
        e->clear();
    ProveedorValidado = false;
    ui->TipoDoc->setFocus();
}

void TOperacionCompra::RefrescaLineas() {
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            lineas_->cargar(t, QString::fromLatin1(DatosCompra::SqlLineasCompra), {caja()});
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    lineas_->fijarTitulos({"Cod.", "Descripción", "Cant.", "Costo", "Precio"});
    for (int c : {2, 3, 4})
        lineas_->fijarDecimales(c, 2);
    // The tax basis and the document discount were used to cost the lines entered.
    hayLineas_ = lineas_->rowCount() > 0;
    // Once any line exists, the tax basis and the discount are frozen. An empty grid frees them
    // again.
    ui->ConSinIVA->setEnabled(!hayLineas_);
    ui->Descuento->setReadOnly(hayLineas_);
}

void TOperacionCompra::mostrarTotales() {
    ReglasCompra::Totales t;
    try {
        // On a database error the message is shown and the default-constructed totals are
        // displayed, rounded to whole units.
        t = MainDataModule->Guardar([&](bd::Transaccion &tr) {
            return DatosCompra::TotalesDe(tr, caja(), ReglasProducto::TasasActuales());
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    ui->Subtotal->setText(Redondeo::Formato(t.subtotal, 0));
    ui->Impuesto->setText(Redondeo::Formato(t.impuesto, 0));
    ui->TotalBruto->setText(Redondeo::Formato(t.bruto, 0));
}

// ---- Header

void TOperacionCompra::comboReturn(QObject *o) {
    // From the document type, Enter goes to the tax basis, or straight to the discount when the
    // tax basis is frozen. From the tax basis it goes to the discount.
    if (o == ui->TipoDoc) {
        ui->ConSinIVA->isEnabled() ? ui->ConSinIVA->setFocus() : ui->Descuento->setFocus();
        if (!ui->ConSinIVA->isEnabled())
            ui->Descuento->selectAll();
    } else {
        ui->Descuento->setFocus();
        ui->Descuento->selectAll();
    }
}

bool TOperacionCompra::descuentoValido() {
    if (ui->Descuento->text().trimmed().isEmpty())
        ui->Descuento->setText(QStringLiteral("0"));
    auto d = Numero::Leer(ui->Descuento->text(), Numero::Clase::Decimal);
    if (d && *d < 100)
        return true;
    Dialogos::Error(QStringLiteral("Debe ingresar un valor mayor a 0 y menor que 100."));
    ui->Descuento->setFocus();
    ui->Descuento->selectAll();
    return false;
}

void TOperacionCompra::DescuentoReturn() {
    if (descuentoValido())
        ui->NroFactura->setFocus();
}

// The invoice number is required and must parse as a whole amount.
bool TOperacionCompra::nroFacturaValido() {
    if (ui->NroFactura->text().trimmed().isEmpty()) {
        Dialogos::Error(QStringLiteral("Debe ingresar un valor en Número de Factura."));
        ui->NroFactura->setFocus();
        return false;
    }
    if (!Numero::Leer(ui->NroFactura->text(), Numero::Clase::Pesos)) {
        Dialogos::Error(QStringLiteral("Debe ingresar un valor numérico en Número de Factura."));
        ui->NroFactura->setFocus();
        ui->NroFactura->selectAll();
        return false;
    }
    return true;
}

void TOperacionCompra::NroFacturaReturn() {
    if (nroFacturaValido())
        ui->Rut->setFocus();
}

// A registered RUT loads its supplier. An unknown one offers to create it through
// TMantProveedores. ProveedorNoIngresado stays true only while that creation is pending or after
// it is declined. Either success ends with ProveedorValidado set and the focus on IngresarProd.
void TOperacionCompra::RutReturn() {
    const QString rut = ui->Rut->text().trimmed();
    if (rut.isEmpty()) {
        Dialogos::Error(QStringLiteral("Debe ingresar el Rut del Proveedor."));
        ui->Rut->setFocus();
        return;
    }
    std::optional<DatosCompra::Proveedor> p;
    try {
        // RutRegistrado gives the stored form of the RUT, and the supplier is read with that form,
        // not with the typed text.
        p = MainDataModule->Guardar([&](bd::Transaccion &t) {
            std::optional<DatosCompra::Proveedor> r;
            if (auto guardado = DatosCompra::RutRegistrado(t, rut))
                r = DatosCompra::LeerProveedor(t, *guardado);
            return r;
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    if (p) {
        // The document files the RUT as the supplier is stored.
        ui->Rut->setText(p->rut);
        ui->RazonSocial->setText(p->razon);
        ProveedorValidado = true;
        ui->IngresarProd->setFocus();
        return;
    }
    if (!Dialogos::Pregunta(QStringLiteral("Proveedor no Ingresado. Desea Ingresar?"))) {
        ui->Rut->setFocus();
        ui->Rut->selectAll();
        return;
    }
    ProveedorNoIngresado = true;
    // On success the RUT and business name the supplier screen saved replace the typed text.
    const bool creado = proveedores_->Nuevo_Desde_Compra(this, rut);
    if (!creado) {
        Dialogos::Mensaje(QStringLiteral("No se ingreso el Proveedor."));
        ui->Rut->setFocus();
        ui->Rut->selectAll();
        return;
    }
    ProveedorNoIngresado = false;
    ui->Rut->setText(proveedores_->RutGrabado);
    ui->RazonSocial->setText(proveedores_->RazonGrabada);
    ProveedorValidado = true;
    ui->IngresarProd->setFocus();
}

void TOperacionCompra::BuscaProveClick() {
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Proveedores;
    s.titulo = QStringLiteral("Operación Compra - Busqueda Proveedor");
    QString elegido;
    s.pendiente = &BusquedaPendiente;
    s.codigo = &elegido;
    BusquedaPendiente = true;
    busqueda_->Buscar(s);
    // The search clears BusquedaPendiente only when a supplier was chosen. If it is still set, the
    // RUT is emptied and the supplier is no longer valid.
    if (BusquedaPendiente) {
        ui->Rut->clear();
        ProveedorValidado = false;
        Dialogos::Mensaje(QStringLiteral("Ningún Proveedor Elegido."));
        ui->Rut->setFocus();
        return;
    }
    ui->Rut->setText(elegido);
    // A chosen code goes through the same check as a typed RUT.
    RutReturn();
}

bool TOperacionCompra::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Only the keypad "+" opens the search, so the main-keyboard "+" still types.
        if (o == ui->Rut && k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
            BuscaProveClick();
            return true;
        }
        // Enter on either combo is consumed and handled by comboReturn.
        if ((o == ui->TipoDoc || o == ui->ConSinIVA) && enter) {
            comboReturn(o);
            return true;
        }
        // Enter or Tab on the line grid returns the focus to IngresarProd.
        if (o == ui->GDet && (enter || k->key() == Qt::Key_Tab)) {
            ui->IngresarProd->setFocus();
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

// ---- Lines

void TOperacionCompra::IngresarProdClick() {
    ingreso_->IngresoAbortado = false;
    ingreso_->ModoCompra = ModoCompra;
    ingreso_->ConImpuestos = ui->ConSinIVA->currentIndex() == 0;
    ingreso_->DescuentoDocumento = ui->Descuento->text();
    ingreso_->FechaCompra = QDateTime(Reloj::Hoy(), QTime(0, 0));
    if (auto f = QDate::fromString(ui->Fecha->text(), QStringLiteral("dd/MM/yyyy")); f.isValid())
        ingreso_->FechaCompra = QDateTime(f, QTime(0, 0));
    ingreso_->MarcaHoraCompra = MarcaHoraCompra;
    Marco::MostrarOcultando(this, ingreso_);
    RefrescaLineas();
    // An aborted line entry deletes this till's lines and resets the header.
    if (ingreso_->IngresoAbortado) {
        Borrar_Ingresos();
        Limpiar();
        return;
    }
    mostrarTotales();
    ui->Grabar->setFocus();
}

// The totals are zeroed without reading them back, since the lines were just deleted.
void TOperacionCompra::Borrar_Ingresos() {
    try {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { DatosCompra::BorrarIngresos(t, caja()); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    RefrescaLineas();
    for (QLineEdit *e : {ui->Subtotal, ui->Impuesto, ui->TotalBruto})
        e->setText(QStringLiteral("0"));
}

// ---- Saving

std::optional<int> ArchivarCompra(const DatosCompra::Documento &d) {
    DatosCompra::Filado r;
    try {
        r = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosCompra::Registrar(t, d, ReglasProducto::TasasActuales(), Reloj::Hoy());
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return std::nullopt;
    }
    for (const QString &m : r.omitidas)
        Dialogos::Error(m);
    return r.numero;
}

// Checks run in screen order, and the focus goes to the first field that fails.
void TOperacionCompra::GrabarClick() {
    if (ui->TipoDoc->currentIndex() < 0) {
        Dialogos::Error(QStringLiteral("Debe ingresar el Tipo de Documento."));
        ui->TipoDoc->setFocus();
        return;
    }
    if (ui->ConSinIVA->currentIndex() < 0) {
        Dialogos::Error(QStringLiteral("Debe decir si los productos vienen con IVA."));
        ui->ConSinIVA->setFocus();
        return;
    }
    if (ui->Descuento->text().trimmed().isEmpty()) {
        Dialogos::Error(QStringLiteral("Debe Ingresar el Descuento (0 = Ninguno)"));
        ui->Descuento->setFocus();
        return;
    }
    if (!descuentoValido())
        return;
    if (ui->Rut->text().trimmed().isEmpty() || !ProveedorValidado) {
        Dialogos::Error(QStringLiteral("Debe ingresar el Rut del Proveedor"));
        ui->Rut->setFocus();
        return;
    }
    // A total of "0" means no lines were costed.
    if (ui->TotalBruto->text().isEmpty() || ui->TotalBruto->text() == QLatin1String("0")) {
        Dialogos::Error(QStringLiteral("Debe ingresar los Productos de la Factura"));
        ui->IngresarProd->setFocus();
        return;
    }
    // The invoice number is checked only when one was typed; an empty one is filed as 0.
    if (!ui->NroFactura->text().trimmed().isEmpty() && !nroFacturaValido())
        return;
    if (!Grabar_Documento())
        return;
    Dialogos::Mensaje(ModoCompra ? QStringLiteral("Operación de Ingreso de Compra Exitosa.")
                                 : QStringLiteral("Devolución a Proveedores registrada."));
    imprimir(NumeroDocumentoCompra, RutComprobante, ModoCompra);
    // CompraGrabada lets closeEvent skip both the question and the deletion of the lines.
    CompraGrabada = true;
    cierreSilencioso_ = true;
    close();
}

// Grabar_Compra and Grabar_Devolucion: one transaction files the header and applies every
// line; a failure leaves nothing filed and the lines in place for another try.
bool TOperacionCompra::Grabar_Documento() {
    DatosCompra::Documento d;
    d.caja = caja();
    d.fecha = QDateTime(Reloj::Hoy(), QTime(0, 0));
    if (auto f = QDate::fromString(ui->Fecha->text(), QStringLiteral("dd/MM/yyyy")); f.isValid())
        d.fecha = QDateTime(f, QTime(0, 0));
    d.hora = MarcaHoraCompra;
    d.tipoDoc = ui->TipoDoc->currentIndex();
    d.iva = ui->ConSinIVA->currentIndex();
    d.rut = ui->Rut->text().trimmed();
    // Values that do not parse are filed as 0; earlier checks in GrabarClick have already rejected
    // a bad discount.
    d.descuento = Numero::Leer(ui->Descuento->text(), Numero::Clase::Decimal).value_or(0);
    d.nroFactura = int(Numero::Leer(ui->NroFactura->text(), Numero::Clase::Pesos).value_or(0));
    d.compra = ModoCompra;
    RutComprobante = d.rut;
    auto numero = ArchivarCompra(d);
    if (!numero)
        return false;
    NumeroDocumentoCompra = *numero;
    return true;
}

void TOperacionCompra::imprimir(int numero, const QString &rut, bool compra) {
    Informes::ImprimeComprobante(numero, rut,
                                 QString::fromLatin1(compra ? ReporteCompra : ReporteDevolucion));
}

// A cancelled prompt and text that is not a number both give the same error.
void TOperacionCompra::ImprimirClick() {
    auto texto = Dialogos::Entrada(QStringLiteral("RE-IMPRIME DOCUMENTO"),
                                   QStringLiteral("INGRESE EL NUMERO DE DOCUMENTO "));
    auto numero = texto ? Numero::Leer(*texto, Numero::Clase::Pesos) : std::nullopt;
    if (!numero) {
        Dialogos::Error(QStringLiteral("El valor ingresado no es válido"));
        return;
    }
    std::optional<DatosCompra::Archivado> doc;
    try {
        doc = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return DatosCompra::LeerDocumento(t, int(*numero));
        });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    // A number with no filed document is reported and nothing is printed.
    if (!doc) {
        Dialogos::Error(QStringLiteral("No se encontró el documento"));
        return;
    }
    // The layout is the one of this screen's mode, whatever the document filed.
    imprimir(int(*numero), doc->rut, ModoCompra);
}

// ---- Closing

void TOperacionCompra::closeEvent(QCloseEvent *e) {
    // Only a document with a RUT typed asks for confirmation. Refusing keeps the screen open, and
    // accepting deletes the pending lines.
    if (!CompraGrabada && !ui->Rut->text().isEmpty()) {
        if (!Dialogos::Pregunta(QStringLiteral("Desea terminar el Ingreso de la Compra?"))) {
            e->ignore();
            return;
        }
        Borrar_Ingresos();
    }
    CompraGrabada = false;
    Limpiar();
    // Clearing the marker makes the next showEvent start a new document.
    MarcaHoraCompra = {};
    TPantalla::closeEvent(e);
}
