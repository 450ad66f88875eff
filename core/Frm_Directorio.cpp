/*
 * Lets the operator move through the mounted volumes and their subfolders, then stores the chosen
 * folder in Config.Ini and in the running settings. FormShow fills the drive list and opens the
 * export folder when TipoCarpeta is "C", and the auxiliary folder otherwise. Abrir is the one
 * place that changes carpeta_, and it refreshes the path, drive and subfolder list from it.
 * AceptarClick writes carpeta_ under [Imagen] and only then copies it into Ajustes.
 */
#include "core/Frm_Directorio.h"

#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"

#include "ui_TFrm_Directorio.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

TFrm_Directorio::TFrm_Directorio(QWidget *parent)
    : TPantalla(parent), ui(new Ui::TFrm_Directorio) {
    ui->setupUi(this);
    prepararTeclado(ui->Salir);
    connect(ui->Directorios, &QListWidget::activated, this,
            &TFrm_Directorio::DirectoriosActivated);
    connect(ui->Unidades, &QComboBox::activated, this, &TFrm_Directorio::UnidadesActivated);
    connect(ui->Aceptar, &QPushButton::clicked, this, &TFrm_Directorio::AceptarClick);
    connect(ui->Salir, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_Directorio::~TFrm_Directorio() { delete ui; }

void TFrm_Directorio::showEvent(QShowEvent *e) {
    TPantalla::showEvent(e);
    FormShow();
}

void TFrm_Directorio::FormShow() {
    ui->Unidades->clear();
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            ui->Unidades->addItem(v.rootPath());
    Abrir(TipoCarpeta == QLatin1String("C") ? Ajustes::Actual().equipo.DirExportacion
                                            : Ajustes::Actual().equipo.DirAuxiliar);
    ui->Directorios->setFocus();
}

void TFrm_Directorio::Abrir(const QString &carpeta) {
    // A folder that is gone opens its nearest existing parent, or the data root.
    QDir d(carpeta.isEmpty() ? Rutas::Raiz() : carpeta);
    // A failed cdUp leaves d unchanged, so the break keeps the loop from repeating. Whatever is
    // still missing afterwards falls back to the data root.
    while (!d.exists() && !d.isRoot())
        if (!d.cdUp())
            break;
    if (!d.exists())
        d = QDir(Rutas::Raiz());
    carpeta_ = d.absolutePath();
    ui->Ruta->setText(carpeta_);
    // Selects the drive entry that matches the folder's volume root. When no entry matches, the
    // combo keeps its current choice.
    ui->Unidades->setCurrentText(QStorageInfo(carpeta_).rootPath());
    ui->Directorios->clear();
    // ".." is offered everywhere except at a volume root. Row 0 is selected so that activating the
    // list acts at once.
    if (!d.isRoot())
        ui->Directorios->addItem(QStringLiteral(".."));
    ui->Directorios->addItems(d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    ui->Directorios->setCurrentRow(0);
}

void TFrm_Directorio::DirectoriosActivated() {
    QListWidgetItem *i = ui->Directorios->currentItem();
    if (!i)
        return;
    QDir d(carpeta_);
    // If cd or cdUp fails, d stays at carpeta_, so Abrir just refreshes the same folder.
    if (i->text() == QLatin1String(".."))
        d.cdUp();
    else
        d.cd(i->text());
    Abrir(d.absolutePath());
}

void TFrm_Directorio::UnidadesActivated(int i) { Abrir(ui->Unidades->itemText(i)); }

// "P" saves ValProd, and any other kind saves DropBox. The file is written first: a failed write
// shows the error and leaves the running setting untouched. Accepting does not close the dialog.
void TFrm_Directorio::AceptarClick() {
    const bool producto = TipoCarpeta == QLatin1String("P");
    const QString clave = producto ? QStringLiteral("ValProd") : QStringLiteral("DropBox");
    if (!ArchivoIni(Rutas::ConfigIni()).escribir(QStringLiteral("Imagen"), clave, carpeta_)) {
        Dialogos::Error(QStringLiteral("No se pudo grabar la carpeta en ") + Rutas::ConfigIni());
        return;
    }
    (producto ? Ajustes::Actual().equipo.DirAuxiliar : Ajustes::Actual().equipo.DirExportacion) =
        carpeta_;
}
