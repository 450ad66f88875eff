/*
 * Settings screen for the till and the shop. Clicked switches take effect at once: some write S or
 * N to the [Imagen] section of the config file, some write a value to the database through Varios,
 * and each then updates Ajustes::Actual(). The text fields are gathered only on close.
 * ReglasParametros checks them, one transaction through DatosParametros commits them, and only
 * then are they copied into Ajustes. FormShow refills every control from Ajustes on each show,
 * with llenando_ set so that filling the fields writes nothing back. Key chords send commands to
 * the fiscal printer and toggle shop modes.
 */
#include "core/Form_Parametros.h"

#include "core/Ajustes.h"
#include "core/AlEnter.h"
#include "core/Claves.h"
#include "core/DatosParametros.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/ReglasParametros.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Numero.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/ValidadorNumero.h"

#include "ui_TForm_Parametros.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>

namespace {
// The computer's own config file when its settings name one, otherwise the default path; it is
// looked up on every write, so a change to that setting applies at once.
QString archivoConfig() {
    return Ajustes::Actual().equipo.ArchivoConfig.isEmpty()
               ? Rutas::ConfigIni()
               : Ajustes::Actual().equipo.ArchivoConfig;
}
// Every click-stored switch and the second printer's fields land in the [Imagen] section, under
// the key given.
void escribirImagen(const char *clave, const QString &valor) {
    ArchivoIni(archivoConfig()).escribir(QStringLiteral("Imagen"), QString::fromLatin1(clave), valor);
}
// Switches are stored as the letters S and N.
QString sn(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }
void mensaje(const char *t) { Dialogos::Mensaje(QString::fromUtf8(t)); }
} // namespace

namespace Form_Parametros {
QString ErrorPuerto(const QString &puerto, bool modoFiscal) {
    return ReglasParametros::ErrorPuerto(puerto, modoFiscal);
}
} // namespace Form_Parametros

TForm_Parametros::TForm_Parametros(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TForm_Parametros) {
    ui->setupUi(this);
    // The copies keep their two digits and no letter; a comma gets the field's message.
    Numero::Validar({ui->EdtCopias2}, Numero::Teclas::Cifras);
    Numero::Validar({ui->DesMax, ui->EdDescuento, ui->EdtTicket, ui->EdtLargo});
    prepararTeclado(ui->Terminar);
    Marco::Aplicar(this);
    // The form sees its key chords before any control does.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Enter in each single-line field moves focus to Terminar. The logo path and the printer's
    // header and footer texts are left out, so Enter there is handled as usual.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e != ui->RutaImagen && e != ui->Edt_Cabecera && e != ui->Edt_Pie)
            AlEnter(e, [this] { ui->Terminar->setFocus(); });

    // These four switches are stored per computer, in the config file under the given key, and
    // mirrored in the equipo settings.
    imagen(ui->ChBTresVentas, "TresVtas", [](bool b) { Ajustes::Actual().equipo.TresVentas = b; });
    imagen(ui->ChBDeuda, "Pactual", [](bool b) { Ajustes::Actual().equipo.DeudaPrecioActual = b; });
    imagen(ui->CheVtas, "Valor", [](bool b) { Ajustes::Actual().equipo.VentasPorValor = b; });
    imagen(ui->descMax, "Porce", [](bool b) { Ajustes::Actual().equipo.DescuentoPorcentaje = b; });
    // These three change only the shop settings in memory on click. They reach the database with
    // the other fields in guardar, which reads the boxes again.
    connect(ui->SinBodega, &QCheckBox::clicked, this,
            [](bool b) { Ajustes::Actual().tienda.TraspasoSinBodega = b; });
    connect(ui->Ch_Medio, &QCheckBox::clicked, this,
            [](bool b) { Ajustes::Actual().tienda.MediosDePago = b; });
    connect(ui->Ch_TipoVenta, &QCheckBox::clicked, this,
            [](bool b) { Ajustes::Actual().tienda.TipoDeVenta = b; });
    // The two viewer switches are written to the database at once; a failed write puts the box
    // back.
    variosAlClic(ui->Check_Visor, TipoVarios::VisorProductos,
                 &Ajustes::Actual().tienda.VisorProductos);
    variosAlClic(ui->Check_VisorSaldos, TipoVarios::VisorSaldos,
                 &Ajustes::Actual().tienda.VisorSaldos);
    // Both sale-note boxes go through notaVenta, which refuses to have both checked.
    connect(ui->CheckCaja, &QCheckBox::clicked, this, [this] {
        notaVenta(ui->CheckCaja, ui->CheckTerminal, "IngNotaVenta",
                  "No puede tener la opción Terminal Nota de Venta activada...");
    });
    connect(ui->CheckTerminal, &QCheckBox::clicked, this, [this] {
        notaVenta(ui->CheckTerminal, ui->CheckCaja, "NotaVenta",
                  "No puede tener la opción Caja Nota de Venta activada...");
    });
    // Only a typed change counts. The setText in FormShow does not emit textEdited, so the
    // placeholder shown there is never taken for a new code.
    connect(ui->EdBarra, &QLineEdit::textEdited, this, [this] { barraEditada_ = true; });
    // An emptied discount field becomes 0 before the rules read it on close.
    connect(ui->EdDescuento, &QLineEdit::editingFinished, this, [this] {
        if (ui->EdDescuento->text().trimmed().isEmpty())
            ui->EdDescuento->setText(QStringLiteral("0"));
    });
    connect(ui->EdtImpresora2, &QLineEdit::editingFinished, this, [this] {
        // The second printer is stored at once, per computer, rather than on close; llenando_
        // keeps the fill in FormShow from writing it back.
        if (llenando_)
            return;
        Ajustes::Actual().equipo.SegundaImpresora = ui->EdtImpresora2->text();
        escribirImagen("Impresora2", Ajustes::Actual().equipo.SegundaImpresora);
    });
    connect(ui->EdtCopias2, &QLineEdit::editingFinished, this, [this] {
        if (llenando_)
            return;
        // An empty field means one copy: "" becomes "1" before it is read.
        if (ui->EdtCopias2->text().isEmpty())
            ui->EdtCopias2->setText(QStringLiteral("1"));
        const auto copias = Numero::Leer(ui->EdtCopias2->text(), Numero::Clase::Pesos);
        // A refused text keeps the copies in force, shown again.
        if (!copias) {
            mensaje("Debe ingresar un valor válido para Copias.");
            ui->EdtCopias2->setText(QString::number(Ajustes::Actual().equipo.CopiasImpresora2));
            return;
        }
        // Memory and the config file change only after a valid read.
        Ajustes::Actual().equipo.CopiasImpresora2 = int(*copias);
        escribirImagen("Copias2", QString::number(Ajustes::Actual().equipo.CopiasImpresora2));
    });
    connect(ui->BuscaDir, &QPushButton::clicked, this, &TForm_Parametros::BuscaDirClick);
    connect(ui->GrabaDir, &QPushButton::clicked, this, &TForm_Parametros::GrabaDirClick);
    connect(ui->GrabaCab, &QPushButton::clicked, this, &TForm_Parametros::GrabaCabClick);
    connect(ui->BorraCab, &QPushButton::clicked, this, &TForm_Parametros::BorraCabClick);
    connect(ui->GrabaPie, &QPushButton::clicked, this, &TForm_Parametros::GrabaPieClick);
    connect(ui->BorraPie, &QPushButton::clicked, this, &TForm_Parametros::BorraPieClick);
    // Terminar only closes; the save happens in closeEvent, which can refuse the close.
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
}

TForm_Parametros::~TForm_Parametros() {
    delete ui;
}

// Click-stored switches

void TForm_Parametros::imagen(QCheckBox *c, const char *clave,
                              const std::function<void(bool)> &fijar) {
    // The box, the key and the setter are captured by value, so the key must be a string that
    // outlives the connection, as the literals passed here do. The file is written before memory.
    connect(c, &QCheckBox::clicked, this, [c, clave, fijar] {
        escribirImagen(clave, sn(c->isChecked()));
        fijar(c->isChecked());
    });
}

// ajuste points into the shared settings and is set only after the commit.
void TForm_Parametros::variosAlClic(QCheckBox *c, TipoVarios tipo, bool *ajuste) {
    connect(c, &QCheckBox::clicked, this, [c, tipo, ajuste] {
        const bool b = c->isChecked();
        try {
            MainDataModule->Guardar(
                [&](bd::Transaccion &t) { Varios::FijarValor(t, tipo, b ? 1 : 0); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
            // setChecked does not emit clicked, so this undo writes nothing again.
            c->setChecked(!b);
            return;
        }
        *ajuste = b;
    });
}

void TForm_Parametros::notaVenta(QCheckBox *marcada, QCheckBox *otra, const char *clave,
                                 const char *aviso) {
    // A computer either takes sale notes at the till or makes them at a terminal, never both.
    if (marcada->isChecked() && otra->isChecked()) {
        // The box just checked is the one cleared, so the earlier choice wins: with Terminal on,
        // checking Caja shows the warning and stores Caja as N.
        mensaje(aviso);
        marcada->setChecked(false);
    }
    const bool b = marcada->isChecked();
    escribirImagen(clave, sn(b));
    // Both boxes share this handler, so the box itself tells which setting to change.
    if (marcada == ui->CheckCaja)
        Ajustes::Actual().equipo.CajaNotaVenta = b;
    else
        Ajustes::Actual().equipo.TerminalNotaVenta = b;
}

// Showing

void TForm_Parametros::showEvent(QShowEvent *e) {
    // Filled after the base class has handled the show, on every show, so edits left unsaved by a
    // previous visit are replaced.
    TPantalla::showEvent(e);
    FormShow();
}

void TForm_Parametros::FormShow() {
    llenando_ = true;
    // Everything is enabled first; the fiscal, sale-note and owner-only controls are then narrowed
    // down below.
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(true);
    // Logo, header and footer controls are usable only while ModoBoletaFiscal is on.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->Label2, ui->Label12, ui->Label13, ui->RutaImagen, ui->Edt_Cabecera, ui->Edt_Pie,
             ui->BuscaDir, ui->GrabaDir, ui->GrabaCab, ui->BorraCab, ui->GrabaPie, ui->BorraPie})
        w->setEnabled(Ajustes::Actual().tienda.ModoBoletaFiscal);
    ui->CheckTerminal->setEnabled(Ajustes::Actual().tienda.ModoNotaVenta);
    ui->CheckCaja->setEnabled(Ajustes::Actual().tienda.ModoNotaVenta);

    ui->ChBTresVentas->setChecked(Ajustes::Actual().equipo.TresVentas);
    ui->ChBDeuda->setChecked(Ajustes::Actual().equipo.DeudaPrecioActual);
    ui->descMax->setChecked(Ajustes::Actual().equipo.DescuentoPorcentaje);
    ui->CheVtas->setChecked(Ajustes::Actual().equipo.VentasPorValor);
    ui->SinBodega->setChecked(Ajustes::Actual().tienda.TraspasoSinBodega);
    ui->Ch_Medio->setChecked(Ajustes::Actual().tienda.MediosDePago);
    ui->Ch_TipoVenta->setChecked(Ajustes::Actual().tienda.TipoDeVenta);
    ui->Check_Visor->setChecked(Ajustes::Actual().tienda.VisorProductos);
    ui->Check_VisorSaldos->setChecked(Ajustes::Actual().tienda.VisorSaldos);
    ui->CheckCaja->setChecked(Ajustes::Actual().equipo.CajaNotaVenta);
    ui->CheckTerminal->setChecked(Ajustes::Actual().equipo.TerminalNotaVenta);
    ui->DesMax->setText(QString::number(Ajustes::Actual().tienda.DescuentoMaximo));
    ui->EdGaveta->setText(Ajustes::Actual().tienda.PuertoGaveta);
    // The stored code is a hash: the field only tells that there is one.
    ui->EdBarra->setText(Ajustes::Actual().tienda.PermisoDescuento.isEmpty()
                             ? QString()
                             : QString::fromLatin1(Form_Parametros::CodigoGuardado));
    // Reset after setText, so an edit from an earlier visit does not count.
    barraEditada_ = false;
    ui->EdDescuento->setText(QString::number(Ajustes::Actual().tienda.PorcDescuentoPermiso));
    // The printer type is shown as the enum's integer value. guardar maps 1 and 2 back to their
    // modes and any other accepted number to Informe.
    ui->EdtTicket->setText(
        QString::number(static_cast<int>(Ajustes::Actual().tienda.TipoImpresora)));
    ui->EdtPuerto->setText(Ajustes::Actual().tienda.PuertoImpresora);
    ui->EdtLargo->setText(QString::number(Ajustes::Actual().tienda.LargoBoleta));
    ui->EdtImpresora2->setText(Ajustes::Actual().equipo.SegundaImpresora);
    ui->EdtCopias2->setText(QString::number(Ajustes::Actual().equipo.CopiasImpresora2));
    ui->RutaImagen->setText(Ajustes::Actual().equipo.RutaLogoBoleta);
    // Header and footer start empty each time: they are sent to the printer, and no setting holds
    // them.
    ui->Edt_Cabecera->clear();
    ui->Edt_Pie->clear();
    // False when the read fails, so the box shows unchecked and guardar compares against that.
    saldoGuardado_ = false;
    try {
        saldoGuardado_ = MainDataModule->Leer(
            [](bd::Transaccion &t) { return DatosParametros::ValidarSaldo(t); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
    ui->Saldo->setChecked(saldoGuardado_);
    // Owner controls need privilege 2 or more; for others they stay shown but disabled.
    const bool dueno = Sesion::Actual().PrivilegioActual >= 2;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Saldo, ui->ChBDeuda, ui->descMax,
                                                       ui->SinBodega, ui->ChBTresVentas,
                                                       ui->DesMax, ui->CheVtas})
        w->setEnabled(dueno);
    llenando_ = false;
    ui->Terminar->setFocus();
}

// Logo, header and footer

int TForm_Parametros::puertoFiscal() const {
    // Derived from the stored printer port, which is the last saved value, not the text now in the
    // port field.
    return Form_Parametros::Fiscal.puerto(Ajustes::Actual().tienda.PuertoImpresora);
}

void TForm_Parametros::BuscaDirClick() {
    mensaje("Para una correcta visualización del Logo, este debe estar en un formato BitMap de 8 "
            "Bits, Monocromatico, puede utilizar herramientas como el MS Paint de Windows, al "
            "guardar como  el logo selecione esta configuracion");
    // A cancelled dialog returns an empty name and leaves the field as it was.
    QString archivo = QFileDialog::getOpenFileName(this, QString(), Rutas::CarpetaImagenes(),
                                                   QStringLiteral("BMP (*.bmp)"));
    if (!archivo.isEmpty())
        ui->RutaImagen->setText(archivo);
}

void TForm_Parametros::GrabaDirClick() {
    const QString ruta = ui->RutaImagen->text();
    if (ruta.isEmpty()) {
        mensaje("Debe ingresar un valor para ruta de imagen boleta.");
        return;
    }
    mensaje("Esta operación puede tardar unos minutos, no apague su computador hasta que este "
            "proceso haya finalado");
    // The path is stored in the config file and in memory before the logo is sent to the printer.
    escribirImagen("ImagenBoleta", ruta);
    Ajustes::Actual().equipo.RutaLogoBoleta = ruta;
    Form_Parametros::Fiscal.cargarLogo(puertoFiscal(), ruta);
}

void TForm_Parametros::GrabaCabClick() {
    if (ui->Edt_Cabecera->text().trimmed().isEmpty()) {
        mensaje("Debe ingresar un texto válido.");
        return;
    }
    // The text goes to the printer as typed, untrimmed; success is reported only when the call
    // returns true.
    if (Form_Parametros::Fiscal.grabarCabecera(puertoFiscal(), ui->Edt_Cabecera->text()))
        mensaje("El comentario de cabecera ha sido modificado exitosamente");
}

void TForm_Parametros::BorraCabClick() {
    if (!Dialogos::Pregunta(QStringLiteral("¿Seguro de eliminar comentario de la cabecera?")))
        return;
    // Clearing sends an empty text through the same call.
    if (Form_Parametros::Fiscal.grabarCabecera(puertoFiscal(), QString()))
        mensaje("El comentario de cabecera ha sido eliminado exitosamente");
}

void TForm_Parametros::GrabaPieClick() {
    if (ui->Edt_Pie->text().trimmed().isEmpty()) {
        mensaje("Debe ingresar un texto válido.");
        return;
    }
    if (Form_Parametros::Fiscal.grabarPie(puertoFiscal(), ui->Edt_Pie->text()))
        mensaje("El comentario de pie de página ha sido modificado exitosamente");
}

void TForm_Parametros::BorraPieClick() {
    if (!Dialogos::Pregunta(QStringLiteral("¿Seguro de eliminar comentario de pie de página?")))
        return;
    if (Form_Parametros::Fiscal.grabarPie(puertoFiscal(), QString()))
        mensaje("El comentario de pie de página ha sido eliminado exitosamente");
}

// Key chords

void TForm_Parametros::cambiaModo(TipoVarios tipo, bool *modo, const char *nombre) {
    // The new state is committed first; the flag in memory flips and the state is announced only
    // after that commit succeeds.
    const bool nuevo = !*modo;
    try {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { Varios::FijarValor(t, tipo, nuevo ? 1 : 0); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return;
    }
    *modo = nuevo;
    Dialogos::Mensaje(QString::fromUtf8(nombre) +
                      (nuevo ? QStringLiteral(" ACTIVADO") : QStringLiteral(" DESACTIVADO")));
}

bool TForm_Parametros::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Only these four modifiers are compared, so other modifier flags, such as the keypad's,
        // do not stop a chord from matching.
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
        // The printer's clock, beside its header and footer: this computer's time of day.
        if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && k->key() == Qt::Key_F9) {
            // Sends the seconds since midnight: 14:30:05 gives 52205. Outside fiscal mode the
            // chord is swallowed and does nothing.
            if (Ajustes::Actual().tienda.ModoBoletaFiscal &&
                Form_Parametros::Fiscal.ajustarHora(
                    puertoFiscal(), Reloj::Ahora().time().msecsSinceStartOfDay() / 1000))
                mensaje("La hora ha sido modificada exitosamente");
            // Returning true keeps the key from reaching the focused control.
            return true;
        }
        if (mods == (Qt::ShiftModifier | Qt::ControlModifier) &&
            (k->key() == Qt::Key_F7 || k->key() == Qt::Key_F8)) {
            // Ctrl+Shift+F7 toggles fiscal receipt mode and Ctrl+Shift+F8 sale-note mode; the
            // controls these modes enable are set again on the next show.
            if (k->key() == Qt::Key_F7)
                cambiaModo(TipoVarios::ModoBoletaFiscal, &Ajustes::Actual().tienda.ModoBoletaFiscal,
                           "Modo Boleta Fiscal");
            else
                cambiaModo(TipoVarios::ModoNotaVenta, &Ajustes::Actual().tienda.ModoNotaVenta,
                           "Modo Nota de Venta");
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

// Closing

bool TForm_Parametros::guardar() {
    using Numero::Clase;
    // An empty maximum discount becomes 0 in the field itself before the rules run.
    if (ui->DesMax->text().trimmed().isEmpty())
        ui->DesMax->setText(QStringLiteral("0"));
    ReglasParametros::Ficha f;
    f.descuentoMaximo = ui->DesMax->text();
    f.tipoImpresora = ui->EdtTicket->text();
    f.puerto = ui->EdtPuerto->text();
    f.largoBoleta = ui->EdtLargo->text();
    f.puertoGaveta = ui->EdGaveta->text();
    f.permisoDescuento = ui->EdBarra->text();
    f.porcDescuento = ui->EdDescuento->text();
    f.modoFiscal = Ajustes::Actual().tienda.ModoBoletaFiscal;
    // The rules report one failing field and its message; that field gets focus with its text
    // selected, and the close is refused.
    if (const auto falla = ReglasParametros::Revisar(f)) {
        using ReglasParametros::Campo;
        auto campo = [this](Campo c) -> QLineEdit * {
            switch (c) {
            case Campo::DescuentoMaximo:
                return ui->DesMax;
            case Campo::TipoImpresora:
                return ui->EdtTicket;
            case Campo::Puerto:
                return ui->EdtPuerto;
            case Campo::LargoBoleta:
                return ui->EdtLargo;
            case Campo::PuertoGaveta:
                return ui->EdGaveta;
            case Campo::Descuento:
                return ui->EdDescuento;
            }
            return ui->DesMax;
        };
        Dialogos::Mensaje(falla->mensaje);
        QLineEdit *e = campo(falla->campo);
        e->setFocus();
        e->selectAll();
        return false;
    }
    // Revisar has accepted these texts, which the dereferences below rely on.
    const auto desMax = Numero::Leer(f.descuentoMaximo, Clase::Decimal);
    const auto ticket = Numero::Leer(f.tipoImpresora, Clase::Pesos);
    const auto largo = Numero::Leer(f.largoBoleta, Clase::Pesos);
    const auto descuento = Numero::LeerOCero(f.porcDescuento, Clase::Decimal);
    const QString puerto = f.puerto.trimmed(), gaveta = f.puertoGaveta.trimmed();

    // An untouched placeholder keeps the stored code; an emptied field removes it.
    QString permiso = Ajustes::Actual().tienda.PermisoDescuento;
    if (barraEditada_) {
        // A typed code is stored only as its hash. An empty hash from a non-empty text means
        // hashing failed, and nothing is saved.
        permiso = ui->EdBarra->text().isEmpty() ? QString() : Claves::Hash(ui->EdBarra->text());
        if (!ui->EdBarra->text().isEmpty() && permiso.isEmpty()) {
            Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
            return false;
        }
    }
    // All the text fields and the three click-stored shop switches go in one transaction.
    DatosParametros::Parametros p;
    p.descuentoMaximo = *desMax;
    p.sinBodega = ui->SinBodega->isChecked();
    p.puertoGaveta = gaveta;
    p.mediosDePago = ui->Ch_Medio->isChecked();
    p.tipoDeVenta = ui->Ch_TipoVenta->isChecked();
    p.tipoImpresora = *ticket;
    p.puertoImpresora = puerto;
    p.largoBoleta = *largo;
    p.permisoDescuento = permiso;
    p.porcDescuentoPermiso = *descuento;
    try {
        MainDataModule->Guardar([&](bd::Transaccion &t) { DatosParametros::Grabar(t, p); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
        return false;
    }
    // The shared settings follow what was committed.
    Ajustes::Actual().tienda.DescuentoMaximo = Redondeo::Entero(*desMax);
    Ajustes::Actual().tienda.PermisoDescuento = permiso;
    Ajustes::Actual().tienda.PorcDescuentoPermiso = Redondeo::Entero(*descuento);
    Ajustes::Actual().tienda.PuertoImpresora = puerto;
    Ajustes::Actual().tienda.LargoBoleta = static_cast<int>(*largo);
    // 1 is Texto, 2 is Fiscal, and any other accepted number is Informe.
    Ajustes::Actual().tienda.TipoImpresora = *ticket == 1   ? ModoImpresion::Texto
                                             : *ticket == 2 ? ModoImpresion::Fiscal
                                                            : ModoImpresion::Informe;
    Ajustes::Actual().tienda.PuertoGaveta = gaveta;
    barraEditada_ = false;
    // The field goes back to the placeholder, so a later save without typing keeps the hash.
    ui->EdBarra->setText(permiso.isEmpty() ? QString()
                                           : QString::fromLatin1(Form_Parametros::CodigoGuardado));

    const bool saldo = ui->Saldo->isChecked();
    // Asked only of owners, and only when the box differs from what was read on show. Declining
    // keeps the stored value and still lets the screen close.
    if (Sesion::Actual().PrivilegioActual >= 2 && saldo != saldoGuardado_ &&
        Dialogos::Pregunta(QStringLiteral(
            "Desea grabar el cambio en la Validación de Saldo de Stock en la Venta?"))) {
        try {
            MainDataModule->Guardar(
                [&](bd::Transaccion &t) { DatosParametros::FijarValidarSaldo(t, saldo); });
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
            return false;
        }
        // The new value becomes the baseline for the next comparison.
        saldoGuardado_ = saldo;
        Ajustes::Actual().tienda.ValidarSaldo = saldo;
    }
    return true;
}

// A refused save ignores the close, so the screen stays open.
void TForm_Parametros::closeEvent(QCloseEvent *e) {
    if (!guardar()) {
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
}

void MostrarTForm_Parametros(QDialog *llamador) {
    // Over its caller, which stays shown.
    TForm_Parametros pantalla(llamador);
    // The dialog lives on the stack, so it is built and filled anew on each call and destroyed
    // once MostrarModal returns.
    Pantallas::MostrarModal(&pantalla);
}
