/*
 * The main menu, plus the creation and deletion of every menu window held in a global pointer. Its
 * buttons open the sale room and the warehouse, maintenance and reports menus, with warehouse and
 * reports needing privilege level 1. Function keys open the two level menus, the console and the
 * folder screen. LeerGlifos reads the button pictures once, and CargarGlifos puts them on the
 * buttons when the main menu is first created. So LeerGlifos has to run before CrearMenuPrincipal
 * for the icons to appear.
 */
#include "core/Ppal.h"

#include "core/Ajustes.h"
#include "core/Ayuda.h"
#include "core/Form_IrConsola.h"
#include "core/Frm_Acerca.h"
#include "core/Frm_Directorio.h"
#include "core/Marco.h"
#include "core/MenuSeguridad.h"
#include "core/NivelGestion.h"
#include "core/NivelOperaciones.h"
#include "core/Pendientes.h"
#include "core/Rutas.h"
#include "core/SalaVenta.h"
#include "core/Sesion.h"
#include "platform/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Imagenes.h"
#include "platform/Pantallas.h"

#include "ui_TPrincipal.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

TPrincipal *Principal = nullptr;

// `ok` starts false, so a check that never sets it counts as refused.
bool Concedido(int nivel) {
    bool ok = false;
    Sesion::Actual().Verifica_Privilegios(nivel, ok);
    return ok;
}

TPrincipal::TPrincipal(QWidget *parent) : TPantalla(parent), ui(new Ui::TPrincipal) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    connect(ui->SalaVentas, &QPushButton::clicked, this, &TPrincipal::SalaVentasClick);
    connect(ui->bBodega, &QPushButton::clicked, this, &TPrincipal::bBodegaClick);
    connect(ui->bMantencion, &QPushButton::clicked, this, &TPrincipal::bMantencionClick);
    connect(ui->Informes, &QPushButton::clicked, this, &TPrincipal::InformesClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, &TPrincipal::AyudaClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &TPrincipal::TerminarClick);
    FormCreate();
}

TPrincipal::~TPrincipal() { delete ui; }

void TPrincipal::FormCreate() {
    Marco::Aplicar(this);
    ui->SalaVentas->setFocus();
}

namespace {
// The glyph pictures as read at start-up, ico1..ico4 (empty where there was none).
QList<QByteArray> glifos;
} // namespace

// Each of ico1..ico4 is copied from its .Dat file to a .bmp beside it and read from there. A
// missing .Dat or an unreadable .bmp still adds an empty entry, so positions stay paired with the
// buttons.
void LeerGlifos() {
    glifos.clear();
    for (int i = 1; i <= 4; ++i) {
        const QString nombre = QStringLiteral("ico%1").arg(i);
        const QString dat = Rutas::En(Rutas::Utilitarios(), nombre + ".Dat");
        QByteArray bytes;
        if (QFileInfo::exists(dat)) {
            const QString bmp = Rutas::En(Rutas::Utilitarios(), nombre + ".bmp");
            archivos::copiarSiDistinto(dat, bmp);
            QFile f(bmp);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        glifos << bytes;
    }
}

void TPrincipal::CargarGlifos() {
    QPushButton *botones[] = {ui->SalaVentas, ui->bBodega, ui->bMantencion, ui->Informes};
    // Pictures go to buttons by position: 0 Sala Ventas, 1 Bodega, 2 Mantención, 3 Informes. With
    // fewer than four entries the later buttons get none. An empty or undecodable picture leaves
    // its button's icon unchanged.
    for (int i = 0; i < 4 && i < glifos.size(); ++i) {
        QPixmap p;
        if (!glifos[i].isEmpty() && imagenes::cargar(p, glifos[i]))
            botones[i]->setIcon(QIcon(p));
    }
}

void TPrincipal::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    // Only a showing after a confirmed close moves the focus back to the first button. Other
    // showings keep the focus where it was.
    if (volverAlInicio_) {
        volverAlInicio_ = false;
        ui->SalaVentas->setFocus();
    }
    // The title is rebuilt on each showing, so changed settings appear the next time the menu is
    // shown.
    FormActivate();
}

void TPrincipal::FormActivate() {
    setWindowTitle(Ajustes::Actual().equipo.TituloVentana + QStringLiteral(" - Nombre PC: ") +
                   Ajustes::Actual().caja.NombrePC + QStringLiteral(" - Nombre Caja: ") +
                   Ajustes::Actual().caja.NombreCaja + QStringLiteral(" - Impresora: ") +
                   Ajustes::Actual().caja.ImpresoraCorrelativo);
}

void TPrincipal::SalaVentasClick() {
    // With points active and a zero factor, the operator is sent to fix the setting and the sale
    // room does not open.
    if (Ajustes::Actual().tienda.PuntosActivos && Ajustes::Actual().tienda.FactorPuntos == 0) {
        Dialogos::Mensaje(QStringLiteral(
            "Verifique que variable Puntos tenga un valor mayor a 0 desde opcion Mantención - "
            "Impuestos y boletas."));
        return;
    }
    Marco::MostrarOcultando(this, TSalaVenta::Instancia());
}

void TPrincipal::bBodegaClick() {
    if (Concedido(1))
        AbrirTMenuBodega(this);
}

void TPrincipal::bMantencionClick() { AbrirTMenuMantencion(this); }

void TPrincipal::InformesClick() {
    if (Concedido(1))
        AbrirTMenuInformes(this);
}

void TPrincipal::AyudaClick() { Marco::AyudaClick(this, 1); }

void TPrincipal::TerminarClick() { close(); }

bool TPrincipal::FormKeyDown(int tecla) {
    switch (tecla) {
    case Qt::Key_F5:
        Marco::MostrarOcultando(this, TNivelOperaciones::Instancia());
        return true;
    case Qt::Key_F6:
        Marco::MostrarOcultando(this, TNivelGestion::Instancia());
        return true;
    case Qt::Key_F8:
        // Unlike Concedido, this check writes its result into the session's Autorizado flag, which
        // then decides whether the console opens.
        Sesion::Actual().Verifica_Privilegios(3, Sesion::Actual().Autorizado);
        if (Sesion::Actual().Autorizado)
            Pantallas::MostrarModal(TForm_IrConsola::Instancia());
        return true;
    case Qt::Key_F10:
        if (Concedido(3)) {
            // The folder screen is a local dialog with folder type "P", destroyed when it returns.
            TFrm_Directorio directorio;
            directorio.TipoCarpeta = QStringLiteral("P");
            Pantallas::MostrarModal(&directorio);
        }
        return true;
    default:
        return false;
    }
}

void TPrincipal::keyPressEvent(QKeyEvent *e) {
    // Masking keeps only Shift and Control, so Ctrl+Shift+F9 matches even with other modifiers
    // also held.
    if (e->key() == Qt::Key_F9 && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                                      (Qt::ShiftModifier | Qt::ControlModifier)) {
        AbrirTMenuSeguridad(this);
        return;
    }
    // Keys that FormKeyDown does not take go on to TPantalla, which handles Esc and Enter.
    if (!FormKeyDown(e->key()))
        TPantalla::keyPressEvent(e);
}

void TPrincipal::closeEvent(QCloseEvent *e) {
    if (!Dialogos::Pregunta(QStringLiteral("Desea salir del Sistema?"))) {
        // Ignoring the event keeps the window open.
        e->ignore();
        return;
    }
    // The next showing starts on "  Sala de Ventas ".
    volverAlInicio_ = true;
    TPantalla::closeEvent(e);
}

void CrearMenuPrincipal() {
    // Repeated calls keep the existing menu, so glyphs are applied only once.
    if (Principal)
        return;
    Principal = new TPrincipal;
    Principal->CargarGlifos();
}

void CrearMenus() {
    CrearMenuPrincipal();
    TSalaVenta::Instancia();
    TNivelOperaciones::Instancia();
    TNivelGestion::Instancia();
    TAyuda::Instancia();
    TFrm_Acerca::Instancia();
    TForm_IrConsola::Instancia();
}

namespace {
// The pointer is nulled so that the Instancia functions create a fresh window and a second release
// does nothing.
template <typename T> void liberar(T *&p) {
    delete p;
    p = nullptr;
}
} // namespace

void LiberarMenus() {
    liberar(Principal);
    liberar(SalaVenta);
    liberar(NivelOperaciones);
    liberar(NivelGestion);
    liberar(Ayuda);
    liberar(Frm_Acerca);
    liberar(Form_IrConsola);
}

void AbrirMenuPrincipal() {
    // Creating on demand lets this work even when CrearMenus has not run.
    CrearMenuPrincipal();
    Pantallas::MostrarModal(Principal);
}
