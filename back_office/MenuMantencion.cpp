/*
 * Builds the back-office maintenance menu, where each button first checks the operator's access
 * and then opens its screen with the menu hidden behind it. `acceso` turns a button name into a
 * check through `NivelRequerido`: a level, or the operator's own password for -1. The product
 * screen is built with the menu; the other screens are built on first use and then reused.
 * `ModoCambioClave` is set before an opening so the opened screen reads the right mode.
 * Shift+Ctrl+F10 writes off crew debts through `CancelaDeudas`, and Shift+Ctrl+F11 deletes history
 * up to a date picked in the report-options dialog.
 */
#include "back_office/MenuMantencion.h"

#include "core/Marco.h"

#include "back_office/DatosClientes.h"
#include "back_office/EstMargen.h"
#include "back_office/Limpieza.h"
#include "back_office/MantClientes.h"
#include "back_office/MantImpuestos.h"
#include "back_office/MantPromocion.h"
#include "back_office/MantProveedores.h"
#include "back_office/Mantprod.h"
#include "core/Form_Parametros.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/MantOperadores.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"

#include "ui_TMenuMantencion.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>

namespace MenuMantencion {

// Button names missing from the table give 0. "CambioClave" gives -1, which `acceso` takes as a
// password check instead of a level; "Usuarios", for example, gives 2.
int NivelRequerido(const QString &boton) {
    static const QHash<QString, int> niveles = {
        {"Productos", 1},    {"Clientes", 1},  {"Proveedores", 1},  {"Usuarios", 2},
        {"CambioClave", -1}, {"Impuestos", 1}, {"Familias", 1},     {"Estado", 1},
        {"Margen", 1},       {"Promocion", 1}, {"BtnParametros", 1}};
    return niveles.value(boton, 0);
}

// The debtor list is read in one transaction, and then each customer is written off in a
// transaction of its own. Customers handled before a failure therefore stay written off. An error
// while reading the list is not caught here and reaches the caller.
ResultadoReset CancelaDeudas(const QDateTime &ahora) {
    ResultadoReset r;
    const QStringList deudores = MainDataModule->Guardar(DatosClientes::Deudores);
    for (const QString &rut : deudores) {
        try {
            // A customer is counted only when `CancelaDeuda` reports true for them.
            if (MainDataModule->Guardar(
                    [&](bd::Transaccion &t) { return DatosClientes::CancelaDeuda(t, rut, ahora); }))
                ++r.clientes;
        } catch (const bd::Error &e) {
            r.completo = false;
            r.error = MensajeErrorBase(e);
            // The customers after the failing one are left untouched, and `r.clientes` holds the
            // count done so far.
            break;
        }
    }
    return r;
}

} // namespace MenuMantencion

TMenuMantencion::TMenuMantencion(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMenuMantencion), productos_(new TMantProductos(this)) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    // Fonts, colours, logo, posters, links and web panel of the shop; cosmetic only.
    Marco::Aplicar(this);
    connect(ui->Productos, &QPushButton::clicked, this, &TMenuMantencion::ProductosClick);
    connect(ui->Clientes, &QPushButton::clicked, this, &TMenuMantencion::ClientesClick);
    connect(ui->Proveedores, &QPushButton::clicked, this, &TMenuMantencion::ProveedoresClick);
    // An existing `TMantPromocion` child is looked up first, so repeated clicks reuse one screen.
    // `ModoReceta` is reset on every opening because that object keeps its state between openings.
    // The menu closes once the modal screen returns.
    connect(ui->Promocion, &QPushButton::clicked, this, [this] {
        if (!acceso(QStringLiteral("Promocion")))
            return;
        auto *promociones = findChild<TMantPromocion *>();
        if (!promociones)
            promociones = new TMantPromocion(this);
        promociones->ModoReceta = false;
        // Shown over the menu, which closes with it.
        Pantallas::MostrarModal(promociones);
        close();
    });
    connect(ui->Impuestos, &QPushButton::clicked, this, [this] { ImpuestosClick(2); });
    connect(ui->Familias, &QPushButton::clicked, this, [this] { ImpuestosClick(1); });
    connect(ui->Usuarios, &QPushButton::clicked, this, [this] { OperadoresClick(false); });
    connect(ui->CambioClave, &QPushButton::clicked, this, [this] { OperadoresClick(true); });
    connect(ui->Estado, &QPushButton::clicked, this, [this] { MargenClick(1); });
    connect(ui->Margen, &QPushButton::clicked, this, [this] { MargenClick(2); });
    connect(ui->BtnParametros, &QPushButton::clicked, this, [this] {
        if (acceso(QStringLiteral("BtnParametros")))
            MostrarTForm_Parametros(this);
    });
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 4); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    // Progress label for the clean-up, hidden until `etiqueta` shows it.
    LblEtiqueta = new QLabel(
        QStringLiteral("Por favor espere mientras el Sistemas revisa consistencia de datos..."),
        this);
    LblEtiqueta->setObjectName(QStringLiteral("LblEtiqueta"));
    // Placed from the dialog size after `setupUi`: a 24-pixel strip 20 pixels in from each side
    // and 40 up from the bottom. It is not moved if the dialog is resized later.
    LblEtiqueta->setGeometry(20, height() - 40, width() - 40, 24);
    LblEtiqueta->hide();
}

TMenuMantencion::~TMenuMantencion() {
    delete ui;
}

void TMenuMantencion::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Every push button is enabled again on each showing, whatever state an earlier showing left
    // them in.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(true);
    ui->Productos->setFocus();
}

void TMenuMantencion::closeEvent(QCloseEvent *e) {
    ui->Productos->setFocus();
    TPantalla::closeEvent(e);
}

// The verdict comes back through the out parameter and stays false unless the check sets it. For
// example, "CambioClave" maps to -1 and goes to `Verifica_Persona`, while "Usuarios" asks
// `Verifica_Privilegios` for level 2.
bool TMenuMantencion::acceso(const QString &boton) {
    bool autorizado = false;
    int nivel = MenuMantencion::NivelRequerido(boton);
    if (nivel < 0)
        Sesion::Actual().Verifica_Persona(autorizado);
    else
        Sesion::Actual().Verifica_Privilegios(nivel, autorizado);
    return autorizado;
}

void TMenuMantencion::abrir(QDialog *pantalla) {
    // The frame hides only the window: QDialog::hide() would end the menu's own modal loop.
    Marco::MostrarOcultando(this, pantalla);
}

void TMenuMantencion::ProductosClick() {
    if (!acceso(QStringLiteral("Productos")))
        return;
    // Opened from the menu, the screen starts idle whatever the sale entry left behind.
    Mantprod::NuevoDesdeVenta = false;
    Mantprod::CodigoNuevoProducto.clear();
    // The families are reloaded on every opening, not once at construction.
    productos_->CargaFamilias();
    abrir(productos_);
}

void TMenuMantencion::ClientesClick() {
    if (!acceso(QStringLiteral("Clientes")))
        return;
    // Built on first use; later clicks reopen the same object.
    if (!clientes_)
        clientes_ = new TMantClientes(this);
    abrir(clientes_);
}

void TMenuMantencion::ImpuestosClick(int modo) {
    if (!acceso(modo == 2 ? QStringLiteral("Impuestos") : QStringLiteral("Familias")))
        return;
    // Cleared here because `OperadoresClick(true)` leaves the shared flag set, and it would
    // otherwise carry over to this screen.
    MenuMantencion::ModoCambioClave = false;
    if (!impuestos_)
        impuestos_ = new TMantImpuestos(this);
    impuestos_->CargaCombo(modo);
    abrir(impuestos_);
}

void TMenuMantencion::OperadoresClick(bool cambioClave) {
    if (!acceso(cambioClave ? QStringLiteral("CambioClave") : QStringLiteral("Usuarios")))
        return;
    MenuMantencion::ModoCambioClave = cambioClave;
    if (!operadores_)
        operadores_ = new TMantOperadores(this);
    // The level list follows whoever passed the check: the logged-in operator or the one who
    // authorised the opening.
    operadores_->Preparar(cambioClave, Sesion::Actual().PrivilegioAutoriza);
    abrir(operadores_);
}

void TMenuMantencion::MargenClick(int modo) {
    if (!acceso(modo == 1 ? QStringLiteral("Estado") : QStringLiteral("Margen")))
        return;
    MenuMantencion::ModoCambioClave = false;
    if (!margen_)
        margen_ = new TEstMargen(this);
    margen_->Preparar(modo);
    abrir(margen_);
}

void TMenuMantencion::ProveedoresClick() {
    if (!acceso(QStringLiteral("Proveedores")))
        return;
    if (!proveedores_)
        proveedores_ = new TMantProveedores(this);
    abrir(proveedores_);
}

void TMenuMantencion::keyPressEvent(QKeyEvent *e) {
    // The mask requires both Shift and Ctrl to be held. An extra modifier such as Alt still
    // matches, since only those two bits are compared.
    if (e->key() == Qt::Key_F10 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                                       (Qt::ShiftModifier | Qt::ControlModifier)) {
        CancelaDeudaTripulantes();
        return;
    }
    if (e->key() == Qt::Key_F11 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                                       (Qt::ShiftModifier | Qt::ControlModifier)) {
        LimpiaBasesClick();
        return;
    }
    TPantalla::keyPressEvent(e);
}

void TMenuMantencion::CancelaDeudaTripulantes() {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(1, autorizado);
    if (!autorizado)
        return;
    // No is the default: Enter alone must not write off every customer's debt.
    if (!Dialogos::PreguntaNo(
            QStringLiteral("ADVERTENCIA"),
            QStringLiteral(
                "ADVERTENCIA:\nA continuación cancelará las deudas de todos los tripulantes hasta "
                "el día de hoy. Con este procedimiento no se borrarán las cuotas futuras. Desea "
                "continuar?")))
        return;
    MenuMantencion::ResultadoReset r;
    // `CancelaDeudas` lets an error from reading the debtor list escape, so that error is caught
    // here and reported the same way.
    try {
        r = MenuMantencion::CancelaDeudas(Reloj::Ahora());
    } catch (const bd::Error &e) {
        r.completo = false;
        r.error = MensajeErrorBase(e);
    }
    if (!r.completo) {
        // An empty error text falls back to the generic database-problem message.
        Dialogos::Error(r.error.isEmpty() ? QString::fromUtf8(Dialogos::ProblemasBase) : r.error);
        return;
    }
    // The success message is shown even when no customer owed anything and `r.clientes` is 0.
    Dialogos::Mensaje(QStringLiteral("Deuda de Tripulantes Actualizadas a 0."));
}

void TMenuMantencion::LimpiaBasesClick() {
    bool autorizado = false;
    Sesion::Actual().Verifica_Privilegios(3, autorizado);
    // Needs level 3, and the clean-up stops unless `OpcionesInforme()` returns true.
    if (!autorizado || !OpcionesInforme())
        return;
    DatosInforme->Titulo->setText(QStringLiteral("Limpiar Base"));
    const bool continua = DatosInforme->Pedir(70).continua;
    // The combo index picks the scope: 0 transactions, 1 debts, 2 purchases, 3 everything. Any
    // other index, a cancelled dialog or an unreadable date cancels the whole clean-up.
    const int alcance = DatosInforme->ComboInf->currentIndex();
    const std::optional<QDate> corte = Informes::LeerFecha(DatosInforme->FechHa->text());
    if (!continua || !corte || alcance < 0 || alcance > 3) {
        Dialogos::Mensaje(QStringLiteral("Limpieza de Bases Anulada."));
        ui->Terminar->setFocus();
        return;
    }
    struct Alcance {
        const char *pregunta, *nombre;
        Limpieza::Conteos (*limpiar)(bd::Transaccion &, const QDate &);
    };
    // Indexed by scopes 0 to 2. Scope 3 never reaches this table because it is handled first.
    static const Alcance alcances[] = {
        {"A continuación borrará los registros históricos de Transacciones su negocio. Desea "
         "continuar?",
         "Transacciones", &Limpieza::Transacciones},
        {"A continuación borrará los registros históricos de Deudas su negocio. Desea continuar?",
         "Deudas", &Limpieza::Deudas},
        {"A continuación borrará los registros históricos de Compras su negocio. Desea continuar?",
         "Compras", &Limpieza::Compras}};
    try {
        if (alcance == 3) {
            // The full clean-up asks its own question, which covers all histories and products.
            limpiezaCompleta(*corte);
            return;
        }
        const Alcance &a = alcances[alcance];
        const QString nombre = QString::fromUtf8(a.nombre);
        if (!Dialogos::PreguntaNo(QStringLiteral("ADVERTENCIA"), QString::fromUtf8(a.pregunta))) {
            Dialogos::Mensaje("Limpieza de Historia de " + nombre + " Anulada.");
            return;
        }
        // The chosen history is deleted in a single transaction.
        MainDataModule->Guardar([&](bd::Transaccion &t) { a.limpiar(t, *corte); });
        Dialogos::Mensaje("Limpieza de Historia de " + nombre + " concluída.");
    } catch (const bd::Error &e) {
        // Also hides the label that `limpiezaCompleta` may have left shown when one of its steps
        // threw.
        LblEtiqueta->hide();
        Dialogos::Error(MensajeErrorBase(e));
    }
}

void TMenuMantencion::etiqueta(const QString &texto) {
    LblEtiqueta->setText(texto);
    LblEtiqueta->show();
    // `repaint()` draws the text at once, because the clean-up steps run without returning to the
    // event loop between them.
    LblEtiqueta->repaint();
}

// Each step commits on its own, so a failure partway keeps the steps already done. The error goes
// on to `LimpiaBasesClick`, which hides the label and reports it. Codes are released only after
// the product step has run, and `Recolectar` comes last.
void TMenuMantencion::limpiezaCompleta(const QDate &corte) {
    if (!Dialogos::PreguntaNo(
            QStringLiteral("ADVERTENCIA"),
            QStringLiteral("A continuación borrará los registros históricos Transacciones, Deudas, "
                           "Compras y productos sin movimientos de su negocio. Desea continuar?")))
        return;
    // Lets pending events, such as repainting after the question closes, run before the long work
    // starts.
    QCoreApplication::processEvents();
    etiqueta(QStringLiteral("Elimiando histórico de Transacciones..."));
    MainDataModule->Guardar([&](bd::Transaccion &t) { Limpieza::Transacciones(t, corte); });
    etiqueta(QStringLiteral("Elimiando histórico de Deudas..."));
    MainDataModule->Guardar([&](bd::Transaccion &t) { Limpieza::Deudas(t, corte); });
    etiqueta(QStringLiteral("Elimiando histórico de Compras..."));
    MainDataModule->Guardar([&](bd::Transaccion &t) { Limpieza::Compras(t, corte); });
    // Products with goods on hand are kept, whatever their movements.
    Limpieza::Productos(corte, [this](const QString &texto) {
        QCoreApplication::processEvents();
        etiqueta(texto);
    });
    MainDataModule->Guardar([](bd::Transaccion &t) { Limpieza::LiberarCodigos(t); });
    etiqueta(QStringLiteral("Por favor espere mientras el Sistemas revisa consistencia de datos..."));
    MainDataModule->Guardar([](bd::Transaccion &t) { Limpieza::Recolectar(t); });
    LblEtiqueta->hide();
    Dialogos::Mensaje(QStringLiteral("Limpieza de Historia y Productos Términado."));
}

void TMenuMantencion::RevisaDatosProductos() { Limpieza::RevisaDatosProductos(); }

// A single menu is built without a parent on the first call and is kept, together with its
// screens, for the rest of the program.
void MostrarTMenuMantencion(QDialog *llamador) {
    static TMenuMantencion *menu = nullptr;
    if (!menu)
        menu = new TMenuMantencion;
    Marco::MostrarOcultando(llamador, menu);
}
