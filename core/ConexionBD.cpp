/*
 * Reads, tests and stores the database connection kept in the [ConexionDB] section of Config.Ini,
 * and runs the form where the operator types it. Stored values pass through Claves::Transformar on
 * the way in and out, so a record in memory holds the clear password. A save first copies a
 * damaged file aside, then writes all four keys at once. The form's Aceptar stores values only
 * after they have connected, then closes TendaroDB and leaves the new parameters in
 * MainDataModule.
 */
#include "core/ConexionBD.h"

#include "core/CausaBase.h"
#include "core/Claves.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"

#include "ui_TfrmConexionBD.h"

#include <QFile>
#include <QFileInfo>

namespace {
bd::ParametrosConexion parametros(const DatosConexion &d) {
    return ParametrosDesde(d.Servidor, d.Camino, d.Usuario, d.Clave);
}

// The damaged file is kept beside, byte for byte, before the first rewrite; an earlier copy
// is never replaced. A file of nothing but zero bytes is then started afresh.
bool guardarConfigDanada() {
    // Returns false, and so blocks the save, when the path is a folder or the file cannot be read.
    const QString ini = Rutas::ConfigIni();
    QFile f(ini);
    if (QFileInfo(ini).isDir() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray datos = f.readAll();
    f.close();
    QString copia = Rutas::CopiaConfigIni();
    // The first free name wins: the copy name itself, then the same name with ".1", ".2" and so
    // on, so each damaged file gets its own copy.
    for (int i = 1; QFileInfo::exists(copia); ++i)
        copia = Rutas::CopiaConfigIni() + '.' + QString::number(i);
    if (!archivos::escribirAtomico(copia, datos, 0600))
        return false;
    // An empty file counts too, since it has no bytes that are not zero. Removing it lets the
    // following write build the file anew instead of keeping the unreadable bytes.
    if (datos.count('\0') == datos.size())
        return QFile::remove(ini);
    return true;
}
} // namespace

bool ConfigDanada() {
    ArchivoIni ini(Rutas::ConfigIni());
    // A missing file is a first start, not damage.
    if (!QFileInfo::exists(ini.camino()))
        return false;
    // The first start and the connection form write every key: a section naming neither a
    // database path nor a server has lost them.
    return !ini.legible() || !ini.tieneSeccion("ConexionDB") ||
           (!ini.tieneClave("ConexionDB", "Camino") &&
            ini.leer("ConexionDB", "Servidor").isEmpty());
}

QString MensajeConfigDanada(bool conPantalla) {
    return QStringLiteral("Los datos de conexión de %1 están dañados: el archivo no se puede "
                          "leer o no tiene la sección [ConexionDB]. No se creó ni se modificó "
                          "nada%2")
        .arg(Rutas::ConfigIni(),
             conPantalla ? QStringLiteral("; configure la conexión en la siguiente pantalla.")
                         : QStringLiteral("; corríjalo o configure la conexión en el programa."));
}

DatosConexion LeerConexionIni(bool &ilegible, bool avisado) {
    ArchivoIni ini(Rutas::ConfigIni());
    ilegible = !ini.legible();
    if (ilegible) {
        if (!avisado)
            Dialogos::Error(QStringLiteral("Ocurrio un Error obteniendo los datos de conexion a "
                                           "la BD. Por favor Verifiquelo"));
        return {};
    }
    // Only the password is stored transformed, and Transformar turns it back into clear text here.
    return {ini.leer("ConexionDB", "Servidor"), ini.leer("ConexionDB", "Camino"),
            ini.leer("ConexionDB", "Usuario"),
            Claves::Transformar(ini.leer("ConexionDB", "Clave"))};
}

bool ConectarCon(const DatosConexion &d) {
    bd::ParametrosConexion p = parametros(d);
    // Without a colon the path names an embedded database, which must already exist on disk.
    if (!p.baseDatos.contains(':') && !QFileInfo::exists(p.baseDatos))
        return false;
    bd::Conexion &db = MainDataModule->TendaroDB;
    if (db.abierta()) {
        // Another connection is in use: only tested, TendaroDB is pointed at it.
        if (!bd::Conexion::probar(p))
            return false;
        // After a successful test the open connection is closed, and only the new parameters are
        // recorded below.
        db.cerrar();
    } else {
        try {
            // A failure while opening is reported only as false; its cause is dropped.
            db.abrir(p);
        } catch (const bd::Error &) {
            return false;
        }
    }
    MainDataModule->Parametros = p;
    return true;
}

TfrmConexionBD::TfrmConexionBD(QWidget *parent, bool ilegibleAvisado)
    : TPantalla(parent), ui(new Ui::TfrmConexionBD), ilegible_(ilegibleAvisado) {
    ui->setupUi(this);
    prepararTeclado(ui->btnCancelar);
    connect(ui->btnProbar, &QPushButton::clicked, this, &TfrmConexionBD::btnProbarClick);
    connect(ui->btnAceptar, &QPushButton::clicked, this, &TfrmConexionBD::btnAceptarClick);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &TfrmConexionBD::btnCancelarClick);
    for (QLineEdit *e : {ui->EditServidor, ui->EditCamino, ui->EditUsuario, ui->EditClave})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    DatosConexion d = LeerDatosConexion();
    ui->EditServidor->setText(d.Servidor);
    ui->EditCamino->setText(d.Camino);
    ui->EditUsuario->setText(d.Usuario);
    // The password box stays empty: a stored or default password is never shown.
}

TfrmConexionBD::~TfrmConexionBD() {
    delete ui;
}

void TfrmConexionBD::PonerServidor(const QString &s) {
    ui->EditServidor->setText(s);
}

DatosConexion TfrmConexionBD::tipeados() const {
    return {ui->EditServidor->text(), ui->EditCamino->text(), ui->EditUsuario->text(),
            ui->EditClave->text()};
}

bool TfrmConexionBD::ProbarConexion(QString *causa) {
    bd::ParametrosConexion p = parametros(tipeados());
    // An embedded path that does not exist would be a new empty file: not a working database.
    if (!p.baseDatos.contains(':') && !QFileInfo::exists(p.baseDatos)) {
        if (causa)
            *causa = QStringLiteral("No se encuentra la base de datos %1.").arg(p.baseDatos);
        return false;
    }
    // Starts with no message; probar fills it with the cause when the test fails.
    bd::Error e{QString()};
    if (bd::Conexion::probar(p, &e))
        return true;
    if (causa)
        *causa = CausaBase::DeConexion(e, p);
    return false;
}

bool TfrmConexionBD::ConectarDesdeIni() {
    const DatosConexion d = LeerDatosConexion();
    // The read comes first and refreshes ilegible_, so an unreadable file ends here without trying
    // to connect.
    return !ilegible_ && ConectarCon(d);
}

DatosConexion TfrmConexionBD::LeerDatosConexion() {
    // ilegible_ serves both as the flag to set and as "already told". After one unreadable read
    // the next one stays silent, and a readable one clears the flag.
    return LeerConexionIni(ilegible_, ilegible_);
}

bool GuardarConexionIni(const DatosConexion &d) {
    // On a damaged file the backup must succeed before anything is written. If it fails, the file
    // is left as it was and false is returned.
    bool ok = !ConfigDanada() || guardarConfigDanada();
    ArchivoIni ini(Rutas::ConfigIni());
    // The four keys in one replacement of the file: never half of a connection.
    return ok && ini.escribir("ConexionDB", {{"Servidor", d.Servidor},
                                             {"Camino", d.Camino},
                                             {"Usuario", d.Usuario},
                                             {"Clave", d.Clave}});
}

bool TfrmConexionBD::GrabarDatosConexion(const DatosConexion &d) {
    const bool ok = GuardarConexionIni(d);
    if (!ok)
        Dialogos::Error(QStringLiteral(
            "Ocurrio un Error escriebiendo los datos de conexion a la BD. Por favor verifique que "
            "tiene acceso de escritura en la carpeta de la applicacion"));
    return ok;
}

void TfrmConexionBD::btnProbarClick() {
    QString causa;
    if (ProbarConexion(&causa))
        Dialogos::Mensaje(QStringLiteral("Conexión realizada exitosamente."));
    else
        Dialogos::Mensaje(QStringLiteral("No se pudó establecer conexión.\n") + causa);
}

void TfrmConexionBD::btnAceptarClick() {
    // Only settings that connect are stored: the operator is told why these are not.
    QString causa;
    if (!ProbarConexion(&causa)) {
        Dialogos::Mensaje(QStringLiteral("No se pudó establecer conexión.\n") + causa +
                          QStringLiteral("\nNo se guardó nada: sólo se confirman datos con los "
                                         "que la conexión funciona. Una base de datos nueva del "
                                         "servidor se crea con morvanta --crear-base."));
        return;
    }
    DatosConexion d = tipeados();
    // The stored password must come back unchanged through the transform.
    if (!Claves::EnAlfabeto(d.Clave)) {
        Dialogos::Mensaje(
            QStringLiteral("La clave sólo puede contener letras sin acentos y dígitos."));
        ui->EditClave->setFocus();
        return;
    }
    // The parameters are built from the clear password before it is transformed for storage.
    bd::ParametrosConexion p = parametros(d);
    d.Clave = Claves::Transformar(d.Clave);
    if (!GrabarDatosConexion(d))
        return;
    // Closing drops any connection made with the old values before the new parameters are recorded
    // in MainDataModule.
    MainDataModule->TendaroDB.cerrar();
    MainDataModule->Parametros = p;
    Dialogos::Mensaje(QStringLiteral("Los resultados fueron guardados correctamente."));
    accept();
}

void TfrmConexionBD::btnCancelarClick() {
    reject();
}
