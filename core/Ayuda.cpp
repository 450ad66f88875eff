/*
 * Builds the help map dialog. MarcasAyuda turns a screen code into the names of the labels to
 * highlight, and TAyuda, created once through Instancia, repaints its labels on every show: first
 * all white, then yellow for the current screen and navy for the menus on its path. Code 1 marks
 * only the main menu label "Ppal".
 */
#include "core/Ayuda.h"

#include "core/Dondesto.h"
#include "core/Frm_Acerca.h"
#include "platform/Pantallas.h"

#include "ui_TAyuda.h"

#include <QLabel>

TAyuda *Ayuda = nullptr;

namespace {
struct Ubicacion {
    int codigo;
    const char *etiqueta;
    const char *padre; // the sub-menu on the way, or nullptr
};

// Each screen code with its label and the sub-menu above it; for example, 22 marks Ppal and
// SalaVentas as the path and ModificacionPrecio as current. Codes not listed here (and not 1) give
// an empty map.
const Ubicacion mapa[] = {
    {2, "SalaVentas", nullptr},
    {3, "Bodega", nullptr},
    {4, "Mantencion", nullptr},
    {5, "Informes", nullptr},
    {21, "Ventas", "SalaVentas"},
    {22, "ModificacionPrecio", "SalaVentas"},
    {23, "CancelacionCliente", "SalaVentas"},
    {24, "AjusteCaja", "SalaVentas"},
    {31, "Compras", "Bodega"},
    {32, "Salidas", "Bodega"},
    {33, "AjusteStock", "Bodega"},
    {41, "Productos", "Mantencion"},
    {42, "Proveedores", "Mantencion"},
    {43, "Clientes", "Mantencion"},
    {44, "Operadores", "Mantencion"},
    {45, "CambioClave", "Mantencion"},
    {46, "Impuestos", "Mantencion"},
    {47, "Margenes", "Mantencion"},
    {48, "Activa", "Mantencion"},
    {49, "Familias", "Mantencion"},
};
} // namespace

QMap<QString, MarcaAyuda> MarcasAyuda(int codigo) {
    QMap<QString, MarcaAyuda> r;
    if (codigo == 1) {
        r.insert(QStringLiteral("Ppal"), MarcaAyuda::Actual);
        return r;
    }
    // The loop does not stop at the first match, so every entry carrying the code adds its marks.
    for (const Ubicacion &u : mapa) {
        if (u.codigo != codigo)
            continue;
        r.insert(QStringLiteral("Ppal"), MarcaAyuda::Camino);
        if (u.padre)
            r.insert(QLatin1String(u.padre), MarcaAyuda::Camino);
        r.insert(QLatin1String(u.etiqueta), MarcaAyuda::Actual);
    }
    return r;
}

TAyuda::TAyuda(QWidget *parent) : TPantalla(parent), ui(new Ui::TAyuda) {
    ui->setupUi(this);
    prepararTeclado(ui->Salir);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128)); // teal
    setPalette(p);
    setAutoFillBackground(true);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Acerca, &QPushButton::clicked, this, &TAyuda::AcercaClick);
}

TAyuda::~TAyuda() { delete ui; }

TAyuda *TAyuda::Instancia() {
    if (!Ayuda)
        Ayuda = new TAyuda;
    return Ayuda;
}

void TAyuda::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormActivate();
}

void TAyuda::FormActivate() {
    auto pintar = [](QLabel *l, const QColor &c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };
    // The map lives on between shows, so every label is reset to white first; without this, the
    // marks from an earlier calling screen would stay.
    for (QLabel *l : findChildren<QLabel *>()) {
        l->setAutoFillBackground(false);
        pintar(l, Qt::white);
    }
    const auto marcas = MarcasAyuda(Dondesto::PantallaActual);
    for (auto it = marcas.begin(); it != marcas.end(); ++it)
        if (auto *l = findChild<QLabel *>(it.key()))
            pintar(l, it.value() == MarcaAyuda::Actual ? QColor(Qt::yellow) : QColor(0, 0, 128));
    ui->Salir->setFocus();
}

QColor TAyuda::ColorEtiqueta(const QString &nombre) const {
    auto *l = findChild<QLabel *>(nombre);
    // An invalid QColor when no label has that name.
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

void TAyuda::AcercaClick() { Pantallas::MostrarModal(TFrm_Acerca::Instancia()); }
