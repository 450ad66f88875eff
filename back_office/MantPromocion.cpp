/*
 * Maintains promotions, each a code, a name and product lines. In recipe mode (ModoReceta) it
 * maintains instead the ingredient lines of a recipe whose code and description are already in the
 * fields. lineas_ holds the lines shown in the grid that grilla() picks, and FiltraDetalle or
 * FiltraReceta refill it from the database. While nuevaSinGrabar() holds, lines live only in
 * memory until GrabarClick writes header and lines together. Otherwise each line change goes to
 * the database at once through guardar and is reloaded. A new code must be confirmed with Enter
 * (codigoConfirmado_) before the name and product button appear, and eventFilter enforces this.
 */
#include "back_office/MantPromocion.h"

#include "back_office/MenuMantencion.h"
#include "back_office/ProdPromo.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"

#include "ui_TMantPromocion.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {
const char *const FaltaCodigo = "Debe ingresar un código de promoción";
const char *const FaltaNombre = "Debe ingresar el nombre de la promoción";
const char *const FaltanProductos = "Debe ingresar productos";
const char *const CodigoTomado = "Identificación de Promoción ya ingresada. Ingrese Otra.";

QString dos(double x) { return Redondeo::Mascara(x, u"0.00"); }
} // namespace

TMantPromocion::TMantPromocion(QWidget *parent) : TPantalla(parent), ui(new Ui::TMantPromocion) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    // Letters, digits and ".-/_": a space or a quote never reaches the code.
    ui->IngCodigo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromUtf8("[A-Za-zñÑ0-9./_-]*")), this));
    Marco::Aplicar(this);
    for (QTableWidget *g : {ui->GridProductos, ui->GridReceta})
        g->horizontalHeader()->setStretchLastSection(true);
    // The filter routes Enter, Delete and focus loss on these four widgets to the handlers in
    // eventFilter.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->IngCodigo, ui->Nombre,
                                                        ui->GridProductos, ui->GridReceta})
        w->installEventFilter(this);
    connect(ui->Nuevo, &QPushButton::clicked, this, &TMantPromocion::NuevoClick);
    connect(ui->Modificar, &QPushButton::clicked, this, &TMantPromocion::ModificarClick);
    connect(ui->Eliminar, &QPushButton::clicked, this, &TMantPromocion::EliminarClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TMantPromocion::CancelarClick);
    connect(ui->Grabar, &QPushButton::clicked, this, &TMantPromocion::GrabarClick);
    connect(ui->btnProductos, &QPushButton::clicked, this, &TMantPromocion::btnProductosClick);
    connect(ui->btnModificar, &QPushButton::clicked, this, &TMantPromocion::btnModificarClick);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] {
        // The help topic follows MenuMantencion::ModoCambioClave.
        Marco::AyudaClick(this, MenuMantencion::ModoCambioClave ? 45 : 44);
    });
    // The screen starts with the code hidden and empty, so nothing is in progress until Nuevo,
    // Modificar or Eliminar.
    ui->IngCodigo->clear();
    ocultarCodigo();
}

TMantPromocion::~TMantPromocion() { delete ui; }

QLineEdit *TMantPromocion::IngCodigo() const { return ui->IngCodigo; }
QLineEdit *TMantPromocion::Nombre() const { return ui->Nombre; }
QTableWidget *TMantPromocion::grilla() const {
    // Both grids share lineas_; only the grid for the current mode is visible and filled.
    return ModoReceta ? ui->GridReceta : ui->GridProductos;
}

// Runs a write and commits; a database refusal is reported and nothing is kept.
template <typename F> bool TMantPromocion::guardar(F &&trabajo) {
    try {
        MainDataModule->Guardar(std::forward<F>(trabajo));
        return true;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return false;
    }
}

// ---- showing -------------------------------------------------------------------------------

void TMantPromocion::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Only a show requested by the program reruns FormShow. A spontaneous show from the window
    // system, such as restoring a minimized window, keeps the screen as it was.
    if (!e->spontaneous())
        FormShow();
}

void TMantPromocion::FormShow() {
    cerrando_ = false;
    codigoConfirmado_ = false;
    lineas_.clear();
    const bool receta = ModoReceta;
    for (QPushButton *b : {ui->Nuevo, ui->Modificar, ui->Eliminar, ui->Cancelar, ui->Grabar})
        b->setEnabled(!receta);
    ui->LblHint->setVisible(!receta);
    ui->GridProductos->setVisible(!receta);
    ui->GridReceta->setVisible(receta);
    ui->btnModificar->setVisible(receta);
    // In recipe mode the code and description are read-only and taken as already confirmed, and
    // the editing buttons are disabled.
    if (receta) {
        ui->Titulo->setText(QString::fromUtf8("Mantención Receta"));
        ui->LblCodigo->setText(QString::fromUtf8("Código de Receta:"));
        ui->LblNombre->setText(QString::fromUtf8("Descripción:"));
        for (QLineEdit *e : {ui->IngCodigo, ui->Nombre}) {
            e->setVisible(true);
            e->setReadOnly(true);
        }
        ui->btnProductos->setVisible(true);
        codigoConfirmado_ = true;
        // This uses the code already placed in IngCodigo before the show. This path skips
        // ocultarCodigo, which would clear that code.
        FiltraReceta(ui->IngCodigo->text());
        ui->btnProductos->setFocus();
        return;
    }
    ModoPromocion.clear();
    ui->Titulo->setText(QString::fromUtf8("Mantención Promociones"));
    ui->LblCodigo->setText(QString::fromUtf8("Código de Promoción:"));
    ui->LblNombre->setText(QString::fromUtf8("Nombre de la Promoción:"));
    ui->IngCodigo->clear();
    ui->Nombre->clear();
    ocultarCodigo();
    cerrarLineas();
    ui->Nuevo->setFocus();
}

// Both fields are cleared, hidden and made editable again, and the confirmation is dropped, so the
// next Nuevo starts from an empty code.
void TMantPromocion::ocultarCodigo() {
    for (QLineEdit *e : {ui->IngCodigo, ui->Nombre}) {
        e->clear();
        e->setVisible(false);
        e->setReadOnly(false);
    }
    ui->btnProductos->setVisible(false);
    codigoConfirmado_ = false;
}

// ---- lines ---------------------------------------------------------------------------------

void TMantPromocion::FiltraDetalle(const QString &codigo) {
    try {
        lineas_ = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosPromocion::Detalle(t, codigo); });
    } catch (const bd::Error &e) {
        // On a read error lineas_ is emptied, so the grid never shows lines of an earlier code.
        lineas_.clear();
        Dialogos::Error(MensajeFalla(e));
    }
    mostrarLineas();
}

void TMantPromocion::FiltraReceta(const QString &codigo) {
    try {
        lineas_ = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosPromocion::Receta(t, codigo); });
    } catch (const bd::Error &e) {
        lineas_.clear();
        Dialogos::Error(MensajeFalla(e));
    }
    // CostoReceta is recomputed from the lines just read, even when the read failed and the list
    // is empty.
    CostoReceta = DatosPromocion::Costo(lineas_);
    mostrarLineas();
}

void TMantPromocion::BorraDetalleHuerfano(const QString &codigo) {
    guardar([&](bd::Transaccion &t) { DatosPromocion::BorraDetalleHuerfano(t, codigo); });
}

void TMantPromocion::mostrarLineas() {
    // Every row is rebuilt from lineas_. Recipe rows show product, description, quantity, net cost
    // and costoIngre(). Promotion rows show price and promotional price in the last two columns
    // instead. setRowCount drops rows beyond the new size, and setItem replaces the items of the
    // rows that remain.
    QTableWidget *g = grilla();
    g->setRowCount(int(lineas_.size()));
    for (int i = 0; i < int(lineas_.size()); ++i) {
        const DatosPromocion::Linea &l = lineas_[i];
        const QStringList textos =
            ModoReceta ? QStringList{l.producto, l.descripcion, dos(l.cantidad), dos(l.costoNeto),
                                     dos(l.costoIngre())}
                       : QStringList{l.producto, l.descripcion, dos(l.cantidad), dos(l.precio),
                                     dos(l.precioPromo)};
        for (int c = 0; c < textos.size(); ++c)
            g->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
    // The first row is selected so that Enter or Delete on the grid has a current row.
    if (!lineas_.isEmpty())
        g->setCurrentCell(0, 0);
}

void TMantPromocion::cerrarLineas() {
    lineas_.clear();
    ui->GridProductos->setRowCount(0);
    ui->GridReceta->setRowCount(0);
}

bool TMantPromocion::TieneLinea(const QString &producto) const {
    for (const DatosPromocion::Linea &l : lineas_)
        if (l.producto == producto.trimmed())
            return true;
    return false;
}

// Returns the message to show, or nothing when the database write failed. For a recipe or a saved
// promotion, the write reports whether an existing line was changed, and the lines are reloaded
// afterwards.
std::optional<QString> TMantPromocion::AceptarLinea(const DatosPromocion::Linea &l) {
    const QString codigo = ui->IngCodigo->text();
    if (ModoReceta) {
        bool cambiada = false;
        if (!guardar([&](bd::Transaccion &t) {
                cambiada = DatosPromocion::GuardarLineaReceta(t, codigo, l);
            }))
            return std::nullopt;
        FiltraReceta(codigo);
        return QString::fromUtf8(cambiada ? "Producto de la receta modificado"
                                          : "Producto agregado a la receta");
    }
    if (nuevaSinGrabar()) {
        // Kept on the screen: "&Grabar" writes the header and its lines together.
        for (DatosPromocion::Linea &x : lineas_)
            if (x.producto == l.producto) {
                x = l;
                mostrarLineas();
                return QString::fromUtf8("Producto de la promoción modificado");
            }
        lineas_ << l;
        std::sort(lineas_.begin(), lineas_.end(),
                  [](const auto &a, const auto &b) { return a.producto < b.producto; });
        mostrarLineas();
        return QString::fromUtf8("Producto agregado a la promoción");
    }
    bool cambiada = false;
    if (!guardar([&](bd::Transaccion &t) { cambiada = DatosPromocion::GuardarLinea(t, codigo, l); }))
        return std::nullopt;
    FiltraDetalle(codigo);
    return QString::fromUtf8(cambiada ? "Producto de la promoción modificado"
                                      : "Producto agregado a la promoción");
}

// ---- new, modify, delete -------------------------------------------------------------------

void TMantPromocion::NuevoClick() {
    // Only an editable code field is shown. Nombre and the product button stay hidden until
    // IngCodigoEnter accepts the code.
    cerrarLineas();
    ui->IngCodigo->clear();
    ui->Nombre->clear();
    ui->Nombre->setVisible(false);
    ui->btnProductos->setVisible(false);
    ui->btnModificar->setVisible(false);
    codigoConfirmado_ = false;
    ui->IngCodigo->setReadOnly(false);
    ui->IngCodigo->setVisible(true);
    ui->IngCodigo->setFocus();
    ModoPromocion = QStringLiteral("G");
}

void TMantPromocion::IngCodigoEnter() {
    // A read-only code belongs to a modify or a recipe and needs no confirmation. An empty code, a
    // code already in the database or a read error each leave the code unconfirmed.
    if (ui->IngCodigo->isReadOnly())
        return;
    const QString codigo = ui->IngCodigo->text();
    if (codigo.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe ingresar un código de promoción. Escriba "
                                            "cualquier expresión de letras y números"));
        return;
    }
    bool existe = false;
    try {
        existe = MainDataModule->Leer(
            [&](bd::Transaccion &t) { return DatosPromocion::Existe(t, codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    if (existe) {
        Dialogos::Mensaje(QString::fromUtf8(CodigoTomado));
        ui->IngCodigo->selectAll();
        return;
    }
    Dialogos::Mensaje(QString::fromUtf8("Identificación de Promoción Aceptada."));
    codigoConfirmado_ = true;
    ui->btnProductos->setVisible(true);
    ui->Nombre->setVisible(true);
    ui->Nombre->setFocus();
    lineas_.clear(); // a new code starts with no lines: older leftovers are not its own
    mostrarLineas();
}

// The search dialog over the saved promotions; the messages say why nothing was chosen.
bool TMantPromocion::elegirPromocion(const char *sinPromociones, const char *sinEleccion) {
    // The database is asked first whether any promotion exists, so the search dialog never opens
    // over an empty table.
    bool hay = false;
    try {
        hay = MainDataModule->Leer(
            [](bd::Transaccion &t) { return DatosPromocion::HayPromociones(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return false;
    }
    if (!hay) {
        Dialogos::Mensaje(QString::fromUtf8(sinPromociones));
        return false;
    }
    TBusquedaGral b(this);
    bool pendiente = true;
    QString codigo, nombre;
    SolicitudBusqueda s;
    s.tipo = TipoBusqueda::Promociones;
    s.titulo = QStringLiteral("Mantenedor Promociones - Busqueda Promociones");
    s.pendiente = &pendiente;
    s.codigo = &codigo;
    s.nombre = &nombre;
    b.Buscar(s);
    // pendiente still true after Buscar means nothing was chosen.
    if (pendiente) {
        Dialogos::Mensaje(QString::fromUtf8(sinEleccion));
        return false;
    }
    // The code is trimmed before it goes into IngCodigo, because later reads and writes take the
    // field's text.
    ui->IngCodigo->setText(codigo.trimmed());
    ui->Nombre->setText(nombre);
    return true;
}

void TMantPromocion::ModificarClick() {
    if (!elegirPromocion("No existen Promociones Ingresadas en la Base.",
                         "Ninguna Promoción elegida."))
        return;
    // After a choice the code counts as confirmed and is locked read-only, so Enter on it does
    // nothing. Grabar will then change only the name.
    ModoPromocion = QStringLiteral("M");
    codigoConfirmado_ = true;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->IngCodigo, ui->Nombre, ui->btnModificar,
                                                        ui->btnProductos})
        w->setVisible(true);
    FiltraDetalle(ui->IngCodigo->text());
    ui->IngCodigo->setReadOnly(true);
    ui->Nombre->setFocus();
}

void TMantPromocion::EliminarClick() {
    if (!elegirPromocion("No existen Promociones ingresadas a la Base.",
                         "Ninguna Promoción Elegida."))
        return;
    ui->IngCodigo->setVisible(true);
    ui->Nombre->setVisible(true);
    const QString codigo = ui->IngCodigo->text();
    // The lines are loaded before the question so the user sees what would be deleted. Whatever
    // the answer or outcome, the screen then returns to the idle state.
    FiltraDetalle(codigo);
    if (Dialogos::Pregunta(QString::fromUtf8("Desea Borrar la Promoción?"))) {
        if (guardar([&](bd::Transaccion &t) { DatosPromocion::Eliminar(t, codigo); }))
            Dialogos::Mensaje(QString::fromUtf8("Promoción Eliminada de la Base."));
    } else {
        Dialogos::Mensaje(QString::fromUtf8("Promoción se mantiene en la Base."));
    }
    ModoPromocion.clear();
    ocultarCodigo();
    cerrarLineas();
}

void TMantPromocion::CancelarClick() {
    // Answering no leaves everything as it was. Answering yes discards any lines held only in
    // memory, runs BorraDetalleHuerfano for the current code and hides the entry.
    if (!Dialogos::Pregunta(QString::fromUtf8("Desea abandonar el Ingreso?")))
        return;
    ModoPromocion.clear();
    BorraDetalleHuerfano(ui->IngCodigo->text());
    ocultarCodigo();
    ui->btnModificar->setVisible(false);
    cerrarLineas();
    ui->Terminar->setFocus();
}

// ---- saving --------------------------------------------------------------------------------

void TMantPromocion::GrabarClick() {
    // In recipe mode each line is written as it is accepted, so Grabar does nothing there or while
    // no code field is visible. The checks then run in order: code, at least one line, name.
    if (ModoReceta || !ui->IngCodigo->isVisible())
        return;
    const QString codigo = ui->IngCodigo->text(), nombre = ui->Nombre->text();
    if (codigo.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe ingresar el Código de Promoción."));
        ui->IngCodigo->setFocus();
        return;
    }
    if (lineas_.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe ingresar a lo menos 1 producto"));
        ui->btnProductos->setFocus();
        return;
    }
    if (nombre.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8("Debe Ingresar el nombre de promoción."));
        ui->Nombre->setFocus();
        return;
    }
    bool tomado = false;
    const bool nueva = nuevaSinGrabar();
    // For a new promotion, GrabarNueva writes the header and lines together and returns false when
    // the code is already taken. For a saved promotion only the name changes. tomado is cleared at
    // the start of the work, so only this run sets it.
    if (!guardar([&](bd::Transaccion &t) {
            tomado = false;
            if (nueva)
                tomado = !DatosPromocion::GrabarNueva(t, codigo, nombre, lineas_);
            else
                DatosPromocion::CambiarNombre(t, codigo, nombre);
        }))
        return;
    if (tomado) {
        // Another till saved this code meanwhile: the lines stay here for another code.
        Dialogos::Mensaje(QString::fromUtf8(CodigoTomado));
        codigoConfirmado_ = false;
        ui->IngCodigo->setReadOnly(false);
        ui->IngCodigo->selectAll();
        ui->IngCodigo->setFocus();
        return;
    }
    // After a successful save the mode, lines and code are cleared and the screen returns to idle.
    ModoPromocion.clear();
    cerrarLineas();
    ui->btnModificar->setVisible(false);
    ocultarCodigo();
    Dialogos::Mensaje(QString::fromUtf8("Grabación Exitosa."));
    ui->Salir->setFocus();
}

// ---- line buttons and grid -----------------------------------------------------------------

void TMantPromocion::btnProductosClick() {
    // A line can be added only when both the code and the name are filled.
    if (ui->IngCodigo->text().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8(FaltaCodigo));
        ui->IngCodigo->setFocus();
        return;
    }
    if (ui->Nombre->text().isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8(FaltaNombre));
        ui->IngCodigo->setFocus();
        return;
    }
    abrirLinea(nullptr);
}

void TMantPromocion::abrirLinea(const DatosPromocion::Linea *existente) {
    // BusquedaProducto is true only while the modal line dialog is open. The dialog lives in the
    // inner block, so it is destroyed before the flag is cleared and focus moves on. existente is
    // null for a new line and points to a row copy for an edit.
    BusquedaProducto = true;
    {
        TForm_ProdPromo f(this, existente, this);
        Pantallas::MostrarModal(&f);
    }
    BusquedaProducto = false;
    (ModoReceta ? ui->Salir : ui->Grabar)->setFocus();
}

void TMantPromocion::btnModificarClick() {
    // Focus moves into the grid, where Enter edits the current line and Delete removes it.
    if (!lineas_.isEmpty()) {
        grilla()->setFocus();
        return;
    }
    Dialogos::Mensaje(QString::fromUtf8(FaltanProductos));
    ui->btnProductos->setFocus();
}

// Delete removes the current line. For a recipe or a saved promotion it is deleted in the database
// and the lines are reloaded. For an unsaved new promotion it is removed only from lineas_. Any
// other key opens the line dialog on a copy of the row.
void TMantPromocion::grillaTecla(int tecla) {
    if (lineas_.isEmpty()) {
        Dialogos::Mensaje(QString::fromUtf8(FaltanProductos));
        ui->btnProductos->setFocus();
        return;
    }
    if (!ModoReceta) {
        if (ui->IngCodigo->text().isEmpty()) {
            Dialogos::Mensaje(QString::fromUtf8(FaltaCodigo));
            ui->IngCodigo->setFocus();
            return;
        }
        if (ui->Nombre->text().isEmpty()) {
            Dialogos::Mensaje(QString::fromUtf8(FaltaNombre));
            ui->Nombre->setFocus();
            return;
        }
    }
    const int fila = grilla()->currentRow();
    if (fila < 0 || fila >= lineas_.size())
        return;
    // l is a copy, so it stays valid while lineas_ is reloaded or changed during the delete or the
    // line dialog.
    const DatosPromocion::Linea l = lineas_[fila];
    const QString codigo = ui->IngCodigo->text();
    if (tecla == Qt::Key_Delete) {
        if (ModoReceta) {
            if (guardar([&](bd::Transaccion &t) {
                    DatosPromocion::BorrarLineaReceta(t, codigo, l.producto);
                }))
                FiltraReceta(codigo);
        } else if (nuevaSinGrabar()) {
            lineas_.remove(fila);
            mostrarLineas();
        } else if (guardar([&](bd::Transaccion &t) {
                       DatosPromocion::BorrarLinea(t, codigo, l.producto);
                   })) {
            FiltraDetalle(codigo);
        }
        grilla()->setFocus();
        return;
    }
    abrirLinea(&l);
}

// ---- closing -------------------------------------------------------------------------------

bool TMantPromocion::FormCloseQuery() {
    // Leaving needs a yes to the SALIR question, after which recipe mode closes at once.
    if (!Dialogos::PreguntaNo(QStringLiteral("SALIR"),
                              QString::fromUtf8("¿Desea salir de Promociones?")))
        return false;
    if (ModoReceta)
        return true;
    const QString codigo = ui->IngCodigo->text();
    // A promotion that exists in the database with no detail lines blocks the close until a
    // product is added. A read error here leaves sinLineas false and lets the close go ahead.
    BorraDetalleHuerfano(codigo);
    if (!codigo.isEmpty()) {
        bool sinLineas = false;
        try {
            sinLineas = MainDataModule->Leer([&](bd::Transaccion &t) {
                return DatosPromocion::Existe(t, codigo) && DatosPromocion::Detalle(t, codigo).isEmpty();
            });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeFalla(e));
        }
        if (sinLineas) {
            Dialogos::Mensaje(QString::fromUtf8("La promoción debe tener a lo menos 1 producto"));
            ui->btnProductos->setVisible(true);
            ui->btnProductos->setFocus();
            return false;
        }
    }
    ModoPromocion.clear();
    return true;
}

void TMantPromocion::closeEvent(QCloseEvent *e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // cerrando_ is set so that the focus loss during closing does not trigger the Enter reminder
    // in eventFilter.
    cerrando_ = true;
    TPantalla::closeEvent(e);
}

bool TMantPromocion::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::FocusOut && o == ui->IngCodigo) {
        // Leaving a new code without confirming it with Enter.
        const auto razon = static_cast<QFocusEvent *>(e)->reason();
        // The reminder is given only for a visible, editable, unconfirmed code outside recipe
        // mode. It fires only when focus leaves by Tab, Backtab or mouse, because focus moving to
        // the message box carries another reason and does not repeat it.
        if (!cerrando_ && ui->IngCodigo->isVisible() && !ui->IngCodigo->isReadOnly() &&
            !codigoConfirmado_ && !ModoReceta &&
            (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason ||
             razon == Qt::MouseFocusReason)) {
            Dialogos::Mensaje(QStringLiteral("Presione Enter para avanzar"));
            // Focus is restored on the next event-loop pass, once the current focus change has
            // finished, because setting it inside the FocusOut handler would be overridden by that
            // change.
            QTimer::singleShot(0, ui->IngCodigo, [this] { ui->IngCodigo->setFocus(); });
        }
        // The focus event is still passed on, so the widget gets its normal focus-out handling.
        return TPantalla::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress)
        return TPantalla::eventFilter(o, e);
    const int k = static_cast<QKeyEvent *>(e)->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // Returning true consumes the key, so the dialog does not also act on Enter.
    if (o == ui->IngCodigo && enter) {
        IngCodigoEnter();
        return true;
    }
    if (o == ui->Nombre && enter) {
        // The product button is hidden until the code is confirmed, so before that Enter on Nombre
        // moves nowhere.
        if (ui->btnProductos->isVisible())
            ui->btnProductos->setFocus();
        return true;
    }
    if ((o == ui->GridProductos || o == ui->GridReceta) && (enter || k == Qt::Key_Delete)) {
        // Both Enter keys reach grillaTecla as Key_Return, which it treats as an edit.
        grillaTecla(k == Qt::Key_Delete ? Qt::Key_Delete : Qt::Key_Return);
        return true;
    }
    return TPantalla::eventFilter(o, e);
}
