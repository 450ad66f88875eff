/*
 * Carries out the security menu's actions: backups of the shop database through Respaldo, staged
 * copies of the Paradox file lists between the Paradox folder and the utilitarios folders,
 * starting the re-index utility, and restores through two child screens. TMenuSeguridad is one
 * lazily created instance that owns a TFormAnte and a TForm_Pendrive, each shown over it by
 * Marco::MostrarOcultando. An action that may change data on disk sets DebeReiniciar, and closing
 * the menu then calls TerminarAhora, which tells the cashier and ends the run. A finished restore
 * or new database ends the run at once, and so does a failure that leaves the connection closed.
 */
#include "core/MenuSeguridad.h"

#include "core/CausaBase.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Respaldo.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"

#include "ui_TFormAnte.h"
#include "ui_TForm_Pendrive.h"
#include "ui_TMenuSeguridad.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QStorageInfo>

namespace MenuSeguridad {

// A fixed list, in the order CopiarArchivos checks and copies it; respaldarClick and maestrosClick
// use the same list in opposite directions.
QStringList ArchivosMaestros() {
    return {"Maesdeur.db",  "MAESDEUR.FAM", "Maesdeur.PX",  "MAESDEUR.TV",  "Maesdeur.XG0",
            "Maesdeur.XG1", "Maesdeur.YG0", "Maesdeur.YG1", "Maesprdt.db",  "Maesprdt.PX",
            "MAESPRDT.VAL", "Maesprdt.XG0", "Maesprdt.XG1", "Maesprdt.XG2", "Maesprdt.YG0",
            "Maesprdt.YG1", "Maesprdt.YG2", "Maesprov.db",  "Maesprov.PX",  "MAESTCJ.DB",
            "Maestock.db",  "Maestock.PX",  "NuevoPrd.DB",  "NuevoPrd.PX",  "NuevoPrd.XG0",
            "NuevoPrd.YG0", "Totdeuda.db",  "Totdeuda.PX",  "USUARIOS.DB",  "USUARIOS.FAM",
            "USUARIOS.PX",  "USUARIOS.TV",  "VARIOS.DB",    "VARIOS.FAM",   "VARIOS.TV"};
}

// AjStockClick copies this list from the temporales folder into the Paradox folder.
QStringList ArchivosTemporales() {
    return {"TMPVENTA.DB", "TMPVENT2.DB", "TMPVENT3.DB", "TMPVENTA4.DB", "TMPVENTA.PX",
            "TMPVENT2.PX", "TMPVENT3.PX", "Ranking.PX",  "Ranking.DB",   "Rankfam.PX",
            "Rankfam.DB",  "Cuadroht.PX", "Cuadroht.DB", "Cuadro.PX",    "Cuadro.DB"};
}

// Both folders sit under Rutas::Utilitarios(); CopiarArchivos creates the destination with mkpath,
// so a first backup needs no folder made beforehand.
QString CarpetaMaestros() {
    return Rutas::En(Rutas::Utilitarios(), "maestros");
}
QString CarpetaTemporales() {
    return Rutas::En(Rutas::Utilitarios(), "temporales");
}

// Works in three passes. The check pass touches nothing, so a missing file leaves destino as it
// was. The copy pass writes each file as its name plus ".copia", and a failed copy removes every
// ".copia" name in the list. Names that were never written are simply not there to remove. The
// rename pass then puts each copy over its live name. Example: with the 35 masters and the 10th
// copy failing, all ".copia" names are removed and no live file in destino has changed.
std::optional<QString> CopiarArchivos(const QStringList &nombres, const QString &origen,
                                      const QString &destino) {
    for (const QString &n : nombres)
        if (!QFileInfo(Rutas::En(origen, n)).isFile())
            return "falta archivo " + n + ", no puede realizar la copia";
    const QString sufijo = QStringLiteral(".copia");
    auto limpiar = [&] {
        for (const QString &n : nombres)
            QFile::remove(Rutas::En(destino, n) + sufijo);
    };
    // mkpath also returns true for a folder that already exists, so only a folder that cannot be
    // made stops here, before any copy.
    if (!QDir().mkpath(destino))
        return QStringLiteral("No se pudo crear la carpeta %1.").arg(destino);
    for (const QString &n : nombres)
        if (!archivos::copiar(Rutas::En(origen, n), Rutas::En(destino, n) + sufijo)) {
            limpiar();
            return QStringLiteral("No se pudo copiar %1.").arg(Rutas::En(origen, n));
        }
    // A failed rename also removes the ".copia" files of this list that are still waiting.
    for (const QString &n : nombres) {
        const QByteArray de = QFile::encodeName(Rutas::En(destino, n) + sufijo);
        const QByteArray a = QFile::encodeName(Rutas::En(destino, n));
        // This is the C library rename on the byte paths from QFile::encodeName. QFile::rename
        // does not overwrite an existing file, while POSIX rename replaces the target in one step.
        if (::rename(de.constData(), a.constData()) != 0) {
            limpiar();
            return QStringLiteral("No se pudo reemplazar %1.").arg(Rutas::En(destino, n));
        }
    }
    return std::nullopt;
}

} // namespace MenuSeguridad

using namespace MenuSeguridad;

namespace {

// The one menu behind Instancia(). The destructor clears it, so a deleted menu is built again at
// the next call.
TMenuSeguridad *menuSeguridad = nullptr;

void terminado() {
    Dialogos::Mensaje(QString::fromUtf8(ProcesoTerminado));
}

// Each action reads it once and passes that same stamp down, so the stamp written and the stamp
// used by the backup agree.
QString selloAhora() {
    return Respaldo::Sello(Reloj::Ahora());
}

// Going on without a backup of the live database is never the default answer.
bool confirmarSinRespaldo(const QString &pregunta) {
    // Given to Respaldo::InstalarNueva and Respaldo::Recuperar as the callback that takes a
    // question and returns the cashier's answer.
    return Dialogos::PreguntaNo(QStringLiteral("ATENCION"), pregunta);
}

// The Paradox copies: question, then the staged copy of the whole list.
void copiaParadox(TMenuSeguridad *m, const QString &pregunta, const QStringList &nombres,
                  const QString &origen, const QString &destino) {
    // DebeReiniciar is set as soon as the cashier agrees, so even a copy that fails makes the
    // menu's close end the run.
    if (!Dialogos::PreguntaNo(QStringLiteral("Advertencia"), pregunta))
        return;
    m->DebeReiniciar = true;
    // CopiarArchivos returns a message only on failure; std::nullopt means every file was renamed
    // into place.
    if (auto error = CopiarArchivos(nombres, origen, destino)) {
        Dialogos::Mensaje(*error);
        return;
    }
    terminado();
}

} // namespace

TMenuSeguridad::TMenuSeguridad(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TMenuSeguridad), ante_(nullptr), pendrive_(nullptr) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    Marco::RecolorearBotones(this);
    // Both child screens are made once, with the menu as their parent, so they live as long as the
    // menu and are reused at each opening.
    ante_ = new TFormAnte(this);
    pendrive_ = new TForm_Pendrive(this);
    connect(ui->Compras, &QPushButton::clicked, this, &TMenuSeguridad::ComprasClick);
    connect(ui->respaldar, &QPushButton::clicked, this, &TMenuSeguridad::respaldarClick);
    connect(ui->Salidas, &QPushButton::clicked, this, &TMenuSeguridad::SalidasClick);
    connect(ui->AjStock, &QPushButton::clicked, this, &TMenuSeguridad::AjStockClick);
    connect(ui->Limpieza, &QPushButton::clicked, this, &TMenuSeguridad::LimpiezaClick);
    connect(ui->maestros, &QPushButton::clicked, this, &TMenuSeguridad::maestrosClick);
    connect(ui->RecRes, &QPushButton::clicked, this, &TMenuSeguridad::RecResClick);
    connect(ui->Pend, &QPushButton::clicked, this, &TMenuSeguridad::PendClick);
    connect(ui->instalar, &QPushButton::clicked, this, &TMenuSeguridad::instalarClick);
    connect(ui->Ayuda, &QPushButton::clicked, this, [this] { Marco::AyudaClick(this, 3); });
    // Terminar closes rather than rejects, so closeEvent runs and a pending DebeReiniciar ends the
    // run.
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::close);
    // Compras is the default button, and showEvent also gives it the focus each time the menu
    // appears.
    ui->Compras->setDefault(true);
}

TMenuSeguridad::~TMenuSeguridad() {
    // Only the registered instance clears the pointer; a menu built directly with the constructor
    // leaves it untouched.
    if (menuSeguridad == this)
        menuSeguridad = nullptr;
    delete ui;
}

TMenuSeguridad *TMenuSeguridad::Instancia() {
    // Made without a parent, so the instance stays until something deletes it, and it keeps its
    // DebeReiniciar between showings.
    if (!menuSeguridad)
        menuSeguridad = new TMenuSeguridad;
    return menuSeguridad;
}

void TMenuSeguridad::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    ui->Compras->setFocus();
}

void TMenuSeguridad::closeEvent(QCloseEvent *e) {
    // The base close runs first; then any action that set DebeReiniciar ends the run instead of
    // returning to the caller.
    TPantalla::closeEvent(e);
    if (DebeReiniciar)
        TerminarAhora();
}

void TMenuSeguridad::TerminarAhora() {
    Dialogos::Mensaje(QString::fromUtf8(DebeReiniciarTexto));
    // Cleared before ending, so a later closeEvent does not call this again. TerminarPrograma,
    // when set, replaces the plain exit with code 0.
    DebeReiniciar = false;
    if (TerminarPrograma)
        TerminarPrograma();
    else
        QCoreApplication::exit(0);
}

void TMenuSeguridad::ComprasClick() {
    if (!Dialogos::Pregunta(QStringLiteral("¿Desea hacer un respaldo de la Base de datos?")))
        return;
    const QString sello = selloAhora();
    // The stamp file goes into the live database folder before the backup. If it cannot be
    // written, nothing else happens and DebeReiniciar keeps its value.
    if (!Respaldo::EscribirSello(Rutas::CarpetaBaseFb(), sello)) {
        Dialogos::Error(QStringLiteral("No se pudo escribir el archivo %1.")
                            .arg(Respaldo::ArchivoSello(Rutas::CarpetaBaseFb())));
        return;
    }
    // Set before the backup itself, so a failed backup still ends the run when the menu closes.
    DebeReiniciar = true;
    QString error;
    bool lleno = false;
    if (!Respaldo::Hacer(MainDataModule->TendaroDB.parametros(), sello, &error, &lleno)) {
        // The detail text is added only when Respaldo::Hacer reports lleno; any other failure
        // shows MensajeFalla alone.
        Dialogos::Error(QString::fromUtf8(Respaldo::MensajeFalla) +
                        (lleno ? "\n" + error : QString()));
        return;
    }
    terminado();
}

void TMenuSeguridad::respaldarClick() {
    copiaParadox(this,
                 QStringLiteral("A continuación se respaldaran las tablas Maestras. ¿Desea "
                                "continuar?"),
                 ArchivosMaestros(), Rutas::CarpetaParadox(), CarpetaMaestros());
}

// The reverse of respaldarClick: the saved masters in the maestros folder overwrite the live
// Paradox files.
void TMenuSeguridad::maestrosClick() {
    copiaParadox(this,
                 QStringLiteral("A continuación se reemplazarán las tablas Maestras. ¿Desea "
                                "continuar?"),
                 ArchivosMaestros(), CarpetaMaestros(), Rutas::CarpetaParadox());
}

void TMenuSeguridad::AjStockClick() {
    copiaParadox(this,
                 QStringLiteral("A continuación se reemplazarán las tablas temporales. ¿Desea "
                                "continuar?"),
                 ArchivosTemporales(), CarpetaTemporales(), Rutas::CarpetaParadox());
}

void TMenuSeguridad::LimpiezaClick() {
    // The transaction tables live in the shop database: there is nothing to copy.
    Dialogos::PreguntaNo(QStringLiteral("Advertencia"),
                         QStringLiteral("A continuación se reemplazarán las tablas "
                                        "transaccionales. ¿Desea continuar?"));
}

void TMenuSeguridad::SalidasClick() {
    QString nombre =
        QFileInfo(ArchivoIni(Rutas::ConfigIni())
                      .leer(QStringLiteral("Instalacion"), QStringLiteral("Utilitario"))
                      .trimmed())
            .fileName();
    if (nombre.isEmpty())
        nombre = QStringLiteral("Utilitario.exe");
    // Both the program and TUTIL32.DLL must be beside the executable; the first one missing is
    // named, and nothing starts.
    for (const QString &f : {nombre, QStringLiteral("TUTIL32.DLL")})
        if (!QFileInfo(Rutas::En(Rutas::Raiz(), f)).isFile()) {
            Dialogos::Mensaje("Verifique que exista el archivo [" + f +
                              "] junto al ejecutable. No puede realizar la reindexación");
            return;
        }
    DebeReiniciar = true;
    const QString programa = Rutas::En(Rutas::Raiz(), nombre);
    // Started detached, with the root as its working folder, and not awaited, so the menu stays
    // open while the utility runs.
    if (IniciarPrograma)
        IniciarPrograma(programa);
    else
        QProcess::startDetached(programa, {}, Rutas::Raiz());
}

void TMenuSeguridad::RecResClick() {
    Marco::MostrarOcultando(this, ante_);
}

void TMenuSeguridad::PendClick() {
    Marco::MostrarOcultando(this, pendrive_);
}

void TMenuSeguridad::instalarClick() {
    if (!Dialogos::PreguntaNo(QStringLiteral("Advertencia"),
                              QStringLiteral("A continuación se restaurará la base de datos "
                                             "completamente, se perderá toda la informacion. "
                                             "¿Desea continuar?")))
        return;
    // Set once the cashier agrees. A database error that leaves the connection open returns to the
    // menu with this flag still set, so closing the menu ends the run.
    DebeReiniciar = true;
    try {
        Respaldo::InstalarNueva(*MainDataModule, selloAhora(), confirmarSinRespaldo);
    } catch (const bd::Error &e) {
        // CausaBase::Texto turns the error into the message, with ProblemasBase as the general
        // text. The run ends at once only when TendaroDB is left closed.
        Dialogos::Error(CausaBase::Texto(e, MainDataModule->Parametros,
                                         QString::fromUtf8(Dialogos::ProblemasBase)));
        if (!MainDataModule->TendaroDB.abierta())
            TerminarAhora();
        return;
    }
    // A new database always ends the run, after the done message.
    terminado();
    TerminarAhora();
}

// ---- TFormAnte

TFormAnte::TFormAnte(TMenuSeguridad *menu) : TPantalla(menu), ui(new Ui::TFormAnte), menu_(menu) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    connect(ui->Vigente, &QPushButton::clicked, this, &TFormAnte::VigenteClick);
    connect(ui->Ultima, &QPushButton::clicked, this, &TFormAnte::UltimaClick);
    connect(ui->Penultima, &QPushButton::clicked, this, &TFormAnte::PenultimaClick);
    // Terminar rejects, which ends this screen's modal loop so the menu is shown again.
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormAnte::~TFormAnte() {
    delete ui;
}

void TFormAnte::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    using G = Respaldo::Generacion;
    // The three generations in one table; each row gives a button, its Respaldo::Generacion and
    // the caption it starts from.
    const struct {
        QPushButton *boton;
        G g;
        const char *nombre;
    } botones[] = {{ui->Vigente, G::Vigente, "Vigente"},
                   {ui->Ultima, G::Ultima, "Ultima"},
                   {ui->Penultima, G::Penultima, "Penultima"}};
    // Captions are rebuilt at every showing, so a backup made since the last opening shows its new
    // stamp. A generation with no stamp shows its bare name. Example: a stamp S for Ultima gives
    // the caption "Ultima (S)".
    for (const auto &b : botones) {
        const auto sello = Respaldo::LeerSello(b.g);
        b.boton->setText(sello ? QStringLiteral("%1 (%2)").arg(b.nombre, *sello)
                               : QString::fromUtf8(b.nombre));
    }
    ui->Vigente->setFocus();
}

void TFormAnte::VigenteClick() {
    // Restoring the current generation asks twice, the second time warning that the live database
    // will be lost; Ultima and Penultima ask once.
    if (!Dialogos::Pregunta(
            QStringLiteral("¿Desea hacer una restauración con el respaldo vigente?")) ||
        !Dialogos::PreguntaNo(QStringLiteral("ATENCION"),
                              QStringLiteral("ATENCION: Se perderá la base de datos actual. "
                                             "¿Desea continuar?")))
        return;
    // recuperar casts 0, 1 and 2 straight to Respaldo::Generacion, so these numbers must stay
    // equal to the enum values of Vigente, Ultima and Penultima.
    recuperar(0);
}

void TFormAnte::UltimaClick() {
    if (Dialogos::Pregunta(QStringLiteral("¿Desea hacer una restauración con el ultimo respaldo?")))
        recuperar(1);
}

void TFormAnte::PenultimaClick() {
    if (Dialogos::Pregunta(
            QStringLiteral("¿Desea hacer una restauración con el penultimo respaldo?")))
        recuperar(2);
}

namespace {
// A restore ends the run once the data module's connection is closed; a refused backup
// changes nothing and the menu goes on.
void recuperarDesde(TMenuSeguridad *menu, const QString &archivo) {
    try {
        // The restore gets a stamp taken at this moment, not when the screen opened. The error
        // handling is the same as in instalarClick: the run ends at once only if TendaroDB was
        // left closed.
        Respaldo::Recuperar(*MainDataModule, archivo, selloAhora(), confirmarSinRespaldo);
    } catch (const bd::Error &e) {
        Dialogos::Error(CausaBase::Texto(e, MainDataModule->Parametros,
                                         QString::fromUtf8(Dialogos::ProblemasBase)));
        if (!MainDataModule->TendaroDB.abierta())
            menu->TerminarAhora();
        return;
    }
    terminado();
    menu->TerminarAhora();
}
} // namespace

void TFormAnte::recuperar(int generacion) {
    const Respaldo::Generacion g = static_cast<Respaldo::Generacion>(generacion);
    // The backup file is looked up inside the folder Respaldo gives for the generation. A missing
    // file is reported with its full path, and the database is not touched.
    const QString archivo = Respaldo::ArchivoRespaldo(Respaldo::Carpeta(g));
    if (!QFileInfo(archivo).isFile()) {
        Dialogos::Mensaje(QStringLiteral("No existe el respaldo %1.").arg(archivo));
        return;
    }
    recuperarDesde(menu_, archivo);
}

// ---- TForm_Pendrive

TForm_Pendrive::TForm_Pendrive(TMenuSeguridad *menu)
    : TPantalla(menu), ui(new Ui::TForm_Pendrive), menu_(menu) {
    ui->setupUi(this);
    prepararTeclado(ui->Terminar);
    connect(ui->CopiarA, &QPushButton::clicked, this, &TForm_Pendrive::CopiarAClick);
    connect(ui->CopiarDesde, &QPushButton::clicked, this, &TForm_Pendrive::CopiarDesdeClick);
    connect(ui->Terminar, &QPushButton::clicked, this, &QDialog::reject);
    // The combo is filtered so that Enter moves the focus to CopiarA instead of going on to the
    // combo or the dialog.
    ui->ComboU->installEventFilter(this);
    // Drives are listed once, when the screen is built; a drive plugged in later appears only
    // after CargarUnidades runs again.
    CargarUnidades();
}

TForm_Pendrive::~TForm_Pendrive() {
    delete ui;
}

void TForm_Pendrive::CargarUnidades() {
    QStringList raices;
    // Volumenes, when set, supplies the list. Otherwise the root paths of the mounts that are
    // valid, ready and writable become the combo's items, in the order Qt reports them.
    if (Volumenes)
        raices = Volumenes();
    else
        for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
            if (v.isValid() && v.isReady() && !v.isReadOnly())
                raices << v.rootPath();
    ui->ComboU->clear();
    ui->ComboU->addItems(raices);
}

bool TForm_Pendrive::eventFilter(QObject *o, QEvent *e) {
    if (o == ui->ComboU && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            ui->CopiarA->setFocus();
            // Returning true swallows the key; every other event goes on to TPantalla's own
            // filter.
            return true;
        }
    }
    return TPantalla::eventFilter(o, e);
}

QString TForm_Pendrive::carpetaElegida() const {
    const QString raiz = ui->ComboU->currentText();
    // Copies always go to, or come from, a Database folder at the chosen root. Example: the root
    // /media/usb gives /media/usb/Database. An empty combo gives an empty path, which both copy
    // buttons take as nothing to do.
    return raiz.isEmpty() ? QString() : QDir(raiz).filePath(QStringLiteral("Database"));
}

void TForm_Pendrive::CopiarAClick() {
    const QString destino = carpetaElegida();
    if (destino.isEmpty())
        return;
    if (!Dialogos::Pregunta("Se copiara la carpeta [" + Rutas::CarpetaBaseFb() + "] a [" + destino +
                            "] ¿Desea continuar?"))
        return;
    QString error;
    // Copies the live database out to the drive. This screen sets no DebeReiniciar for it, and the
    // detail text is always added to the failure message here.
    if (!Respaldo::CopiarA(MainDataModule->TendaroDB.parametros(), destino, selloAhora(), &error)) {
        Dialogos::Error(QString::fromUtf8(Respaldo::MensajeFalla) + "\n" + error);
        return;
    }
    terminado();
}

void TForm_Pendrive::CopiarDesdeClick() {
    const QString origen = carpetaElegida();
    if (origen.isEmpty())
        return;
    if (!Dialogos::PreguntaNo(QStringLiteral("Advertencia"),
                              QStringLiteral("Se sobreescribira la base de datos actual. ¿Desea "
                                             "continuar?")))
        return;
    // The backup file name Respaldo uses is looked for inside the drive's Database folder. The
    // restore then goes through recuperarDesde, like a generation restore, and ends the run on
    // success.
    const QString archivo = Respaldo::ArchivoRespaldo(origen);
    if (!QFileInfo(archivo).isFile()) {
        Dialogos::Mensaje(QStringLiteral("No existe el respaldo %1.").arg(archivo));
        return;
    }
    recuperarDesde(menu_, archivo);
}

void AbrirTMenuSeguridad(QDialog *llamador) {
    bool autorizado = false;
    // Verifica_Privilegios sets autorizado through its reference argument, with 3 as the level
    // asked. When it is refused, nothing is shown from here.
    Sesion::Actual().Verifica_Privilegios(3, autorizado);
    if (autorizado)
        Marco::MostrarOcultando(llamador, TMenuSeguridad::Instancia());
}
