#include "back_office/MenuMantencion.h"

#include "core/Marco.h"

#include "back_office/MantClientes.h"
#include "back_office/MantImpuestos.h"
#include "back_office/MantProveedores.h"
#include "back_office/Mantprod.h"
#include "core/Iniciolb.h"
#include "core/MantOperadores.h"
#include "core/MDataModule.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"

#include "ui_TMenuMantencion.h"

#include <QKeyEvent>

namespace MenuMantencion {

int NivelRequerido(const QString &boton) {
    static const QHash<QString, int> niveles = {
        {"Productos", 1},    {"Clientes", 1},  {"Proveedores", 1},  {"Usuarios", 2},
        {"CambioClave", -1}, {"Impuestos", 1}, {"Familias", 1},     {"Estado", 1},
        {"Margen", 1},       {"Promocion", 1}, {"BtnParametros", 1}};
    return niveles.value(boton, 0);
}

ResultadoReset CancelaDeudas(const QDateTime &ahora) {
    ResultadoReset r;
    QDate hoy = ahora.date();
    QDateTime fecha(hoy, QTime(0, 0));
    QDateTime manana(hoy.addDays(1), QTime(0, 0));
    QVector<bd::Fila> deudores = MainDataModule->Guardar(
        [](bd::Transaccion &t) { return t.consultar("select RUT from TOTDEUDA order by RUT"); });
    for (const bd::Fila &d : deudores) {
        QString rut = d[0].toString();
        try {
            bool registrado = MainDataModule->Guardar([&](bd::Transaccion &t) {
                auto f = t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ?",
                                   {rut});
                if (!f)
                    return false;
                double b = (*f)[0].toDouble();
                double p = 0;
                if ((*f)[1].toDouble() > 0) {
                    // Instalments dated after today stay owed.
                    p = t.escalar("select coalesce(sum(SUBTOTAL), 0) from TRXDDLIB where RUT = ? "
                                  "and FECHA < ?",
                                  {rut, manana})
                            .toDouble();
                    t.ejecutar("delete from TRXDDLIB where RUT = ? and FECHA < ?", {rut, manana});
                }
                if (p + b <= 0)
                    return false;
                t.ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, "
                           "MONTO, FECHA, HORA, NROOPERVTA) values "
                           "(next value for GEN_OPDEUDA, ?, 0, 1, ?, ?, ?, 0)",
                           {rut, p + b, fecha, ahora});
                t.ejecutar("update TOTDEUDA set DEUDABOLETA = 0, DEUDALIBRETA = DEUDALIBRETA - ? "
                           "where RUT = ?",
                           {p, rut});
                return true;
            });
            if (registrado)
                ++r.clientes;
        } catch (const bd::Error &) {
            r.completo = false;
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
    for (QPushButton *b : {ui->Estado, ui->Margen, ui->Promocion, ui->BtnParametros}) {
        QString nombre = b->objectName();
        connect(b, &QPushButton::clicked, this, [this, nombre] { noDisponible(nombre); });
    }
    connect(ui->Impuestos, &QPushButton::clicked, this, [this] { ImpuestosClick(2); });
    connect(ui->Familias, &QPushButton::clicked, this, [this] { ImpuestosClick(1); });
    connect(ui->Usuarios, &QPushButton::clicked, this, [this] { OperadoresClick(false); });
    connect(ui->CambioClave, &QPushButton::clicked, this, [this] { OperadoresClick(true); });
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 4); });
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TMenuMantencion::~TMenuMantencion() {
    delete ui;
}

void TMenuMantencion::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setEnabled(true);
    ui->Productos->setFocus();
}

void TMenuMantencion::closeEvent(QCloseEvent *e) {
    ui->Productos->setFocus();
    TPantalla::closeEvent(e);
}

bool TMenuMantencion::acceso(const QString &boton) {
    bool autorizado = false;
    int nivel = MenuMantencion::NivelRequerido(boton);
    if (nivel < 0)
        Inicio->Verifica_Persona(autorizado);
    else
        Inicio->Verifica_Privilegios(nivel, autorizado);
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
    productos_->CargaFamilias();
    abrir(productos_);
}

void TMenuMantencion::ClientesClick() {
    if (!acceso(QStringLiteral("Clientes")))
        return;
    if (!clientes_)
        clientes_ = new TMantClientes(this);
    abrir(clientes_);
}

void TMenuMantencion::ImpuestosClick(int modo) {
    if (!acceso(modo == 2 ? QStringLiteral("Impuestos") : QStringLiteral("Familias")))
        return;
    MenuMantencion::ModoCambioClave = false;
    MenuMantencion::ModoImpuestos = modo;
    if (!impuestos_)
        impuestos_ = new TMantImpuestos(this);
    impuestos_->CargaCombo();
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
    operadores_->Preparar(cambioClave, Iniciolb::PrivilegioAutoriza);
    abrir(operadores_);
}

void TMenuMantencion::ProveedoresClick() {
    if (!acceso(QStringLiteral("Proveedores")))
        return;
    if (!proveedores_)
        proveedores_ = new TMantProveedores(this);
    abrir(proveedores_);
}

void TMenuMantencion::noDisponible(const QString &boton) {
    using namespace MenuMantencion;
    if (!acceso(boton))
        return;
    if (boton == QLatin1String("Estado") || boton == QLatin1String("Margen")) {
        ModoCambioClave = false;
        ModoMargen = boton == QLatin1String("Estado") ? 1 : 2;
    } else if (boton == QLatin1String("Promocion"))
        ModoRecetaPromocion = false;
    Dialogos::Mensaje(QString::fromUtf8(OpcionNoDisponible));
}

void TMenuMantencion::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F10 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                                       (Qt::ShiftModifier | Qt::ControlModifier)) {
        CancelaDeudaTripulantes();
        return;
    }
    TPantalla::keyPressEvent(e);
}

void TMenuMantencion::CancelaDeudaTripulantes() {
    bool autorizado = false;
    Inicio->Verifica_Privilegios(1, autorizado);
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
    try {
        r = MenuMantencion::CancelaDeudas(Reloj::Ahora());
    } catch (const bd::Error &) {
        r.completo = false;
    }
    if (!r.completo) {
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
        return;
    }
    Dialogos::Mensaje(QStringLiteral("Deuda de Tripulantes Actualizadas a 0."));
}

void MostrarTMenuMantencion(QDialog *llamador) {
    static TMenuMantencion *menu = nullptr;
    if (!menu)
        menu = new TMenuMantencion;
    Marco::MostrarOcultando(llamador, menu);
}
