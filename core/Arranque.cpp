#include "core/Arranque.h"

#include "core/APICaja.h"
#include "core/Actualizador.h"
#include "core/Ajustes.h"
#include "core/CausaBase.h"
#include "core/Claves.h"
#include "core/ConexionBD.h"
#include "core/DatosArranque.h"
#include "core/Esquema.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/MDataModule.h"
#include "core/Ppal.h"
#include "core/Rutas.h"
#include "core/Terminal.h"
#include "core/Varios.h"
#include "platform/Archivos.h"
#include "platform/Dialogos.h"
#include "platform/Disco.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <ibase.h>
#include <optional>
#include <cstring>
#include <utility>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Arranque {

namespace {
// Start-up check for scripts: every dialog is written to stdout and answered "No".
class RespondedorSalida : public Dialogos::Respondedor {
public:
    void mensaje(const QString &texto, Dialogos::Tipo) override { escribir("mensaje", texto); }
    bool pregunta(const QString &texto) override {
        escribir("pregunta", texto);
        return false;
    }
    std::optional<QString> entrada(const QString &, const QString &etiqueta, const QString &,
                                   bool) override {
        escribir("entrada", etiqueta);
        return std::nullopt;
    }

private:
    static void escribir(const char *tipo, const QString &texto) {
        std::fprintf(stdout, "%s: %s\n", tipo, texto.toUtf8().constData());
        std::fflush(stdout);
    }
};
} // namespace

Copia TomarUnaCopia(QString *error) {
    static int fd = -1;
    if (fd >= 0)
        return Copia::Tomada;
    const QString camino = Rutas::ArchivoUnaCopia();
    int f = ::open(QFile::encodeName(camino).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (f < 0) {
        if (error)
            *error = QStringLiteral("No se pudo crear el archivo de bloqueo %1 (%2): sin él no se "
                                    "puede asegurar que corra una sola copia del programa.")
                         .arg(camino, QString::fromLocal8Bit(std::strerror(errno)));
        return Copia::SinArchivo;
    }
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return Copia::OtraCorre;
    }
    fd = f; // held until the process ends
    return Copia::Tomada;
}

void CopiarImagenes(const QStringList &nombres) {
    for (const QString &n : nombres) {
        QString dat = Rutas::En(Rutas::Utilitarios(), n + ".Dat");
        if (!QFileInfo::exists(dat))
            continue;
        archivos::copiarSiDistinto(dat, Rutas::En(Rutas::Utilitarios(), n + ".bmp"));
    }
}

namespace {

// Files some live process holds open: the engine of another tool on this data root (a
// --crear-base, isql) keeps its trace file open, and removing it breaks every later attachment.
QSet<QString> abiertosPorProcesos() {
    QSet<QString> r;
    const QStringList procesos = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : procesos) {
        if (pid.toInt() <= 0)
            continue;
        const QString carpeta = "/proc/" + pid + "/fd";
        const QStringList fds = QDir(carpeta).entryList(QDir::AllEntries | QDir::System |
                                                        QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            char destino[4096];
            const QByteArray enlace = QFile::encodeName(carpeta + "/" + fd);
            const ssize_t n = ::readlink(enlace.constData(), destino, sizeof destino - 1);
            if (n > 0)
                r.insert(QFile::decodeName(QByteArray(destino, int(n))));
        }
    }
    return r;
}

// The embedded engine leaves one trace file per process in its lock folder and never removes
// those of killed processes; a file a live process holds open is still in use.
void limpiarTrazas() {
    QDir lock(Rutas::CarpetaBloqueos());
    // Filtered by hand: a name filter would bring in the regular-expression engine.
    QStringList trazas;
    for (const QString &f : lock.entryList(QDir::Files | QDir::Hidden))
        if (f.startsWith(QLatin1String("fb_trace_")))
            trazas << f;
    if (trazas.isEmpty())
        return;
    const QSet<QString> abiertos = abiertosPorProcesos();
    for (const QString &f : trazas)
        if (!abiertos.contains(QFileInfo(lock.filePath(f)).canonicalFilePath()) &&
            !abiertos.contains(lock.absoluteFilePath(f)))
            lock.remove(f);
}

// Config.Ini holds the connection password: only its owner reads it, also when it was
// written by hand.
void protegerIni() {
    const QString ini = Rutas::ConfigIni();
    if (QFileInfo(ini).isFile())
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void prepararProceso(const ArchivoIni &ini) {
    // Every embedded attachment keeps its lock files in the data root.
    bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
    limpiarTrazas();
    protegerIni();
    QString nombre = ini.leer("Equipo", "NombrePC");
    if (!nombre.isEmpty())
        Equipo::fijarNombre(nombre);
}

bd::ParametrosConexion parametrosIni(const ArchivoIni &ini) {
    return ParametrosDesde(ini.leer("ConexionDB", "Servidor"), ini.leer("ConexionDB", "Camino"),
                           ini.leer("ConexionDB", "Usuario"),
                           Claves::Transformar(ini.leer("ConexionDB", "Clave")));
}

bool embebida(const bd::ParametrosConexion &p) {
    return !p.baseDatos.contains(':');
}

// The engine dies on a full disk (its lock files are mapped): room is checked before every
// attachment.
QString problemaEspacio(const bd::ParametrosConexion &p) {
    QString r = ProblemaEspacio(Rutas::CarpetaBloqueos());
    if (r.isEmpty() && embebida(p))
        r = ProblemaEspacio(QFileInfo(p.baseDatos).absolutePath());
    return r;
}

QString problemaArchivo(const bd::ParametrosConexion &p) {
    return embebida(p) ? ProblemaArchivoBase(p.baseDatos) : QString();
}

// The first start records where its database is: a later start that does not find it shows
// the connection form instead of making an empty one. Read afresh: the connection form may
// have written the file since.
void anotarConexion(const bd::ParametrosConexion &p) {
    ArchivoIni ini(Rutas::ConfigIni());
    if (!ini.legible() || ini.tieneSeccion("ConexionDB"))
        return;
    ini.escribir("ConexionDB",
                 {{"Servidor", ""}, {"Camino", p.baseDatos}, {"Usuario", ""}, {"Clave", ""}});
}

} // namespace

qint64 fijarEspacioMinimo(qint64 bytes) {
    return disco::fijarMinimo(bytes);
}

QString ProblemaEspacio(const QString &carpeta) {
    return disco::Problema(carpeta, QStringLiteral("Libere espacio antes de iniciar el programa."));
}

QString ProblemaArchivoBase(const QString &archivo) {
    QFileInfo fi(archivo);
    if (!fi.exists())
        return {};
    if (fi.isDir())
        return QStringLiteral("En lugar del archivo de la base de datos %1 hay una carpeta: "
                              "no se puede abrir.")
            .arg(archivo);
    if (fi.size() == 0)
        return QStringLiteral("El archivo de la base de datos %1 está vacío: no es una base "
                              "de datos.")
            .arg(archivo);
    const QByteArray nombre = QFile::encodeName(archivo);
    if (::access(nombre.constData(), R_OK | W_OK) != 0 ||
        !(fi.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("El archivo de la base de datos %1 es de sólo lectura o no se "
                              "puede leer: el programa necesita leerlo y escribirlo.")
            .arg(archivo);
    // The header page: page type 1, a page size the engine knows, a Firebird on-disk version.
    QFile f(archivo);
    QByteArray cab;
    if (f.open(QIODevice::ReadOnly))
        cab = f.read(20);
    auto palabra = [&](int i) {
        return static_cast<unsigned>(static_cast<unsigned char>(cab[i])) |
               static_cast<unsigned>(static_cast<unsigned char>(cab[i + 1])) << 8;
    };
    const bool valida = cab.size() == 20 && cab[0] == 1 &&
                        QList<unsigned>{4096, 8192, 16384, 32768}.contains(palabra(16)) &&
                        (palabra(18) & 0x8000) != 0;
    if (!valida || fi.size() < palabra(16))
        return QStringLiteral("El archivo %1 no es una base de datos o está dañado.").arg(archivo);
    return {};
}

namespace {

void decir(const QString &texto) {
    std::fprintf(stderr, "%s\n", qPrintable(texto));
}

// The data root, this copy's lock and Config.Ini, as both command-line steps need them. A
// damaged Config.Ini is refused when its connection is to be used; one that gets a new
// connection is kept beside first, as the connection form keeps it.
bool prepararTerminal(bool usaIni) {
    QString error;
    if (!Rutas::CrearRaiz(&error)) {
        decir(error);
        return false;
    }
    switch (TomarUnaCopia(&error)) {
    case Copia::Tomada:
        break;
    case Copia::OtraCorre:
        decir(QStringLiteral("El programa está abierto con esta carpeta de datos; ciérrelo "
                             "antes de crear la base de datos o escribir su conexión."));
        return false;
    case Copia::SinArchivo:
        decir(error);
        return false;
    }
    ArchivoIni ini(Rutas::ConfigIni());
    prepararProceso(ini);
    if (usaIni && ConfigDanada()) {
        decir(MensajeConfigDanada(false));
        return false;
    }
    return true;
}

QString valorDe(const QStringList &argumentos, const QString &opcion) {
    const int i = argumentos.indexOf(opcion);
    return i >= 0 && i + 1 < argumentos.size() ? argumentos.at(i + 1) : QString();
}

bool conDatos(const QStringList &argumentos) {
    return argumentos.contains(QStringLiteral("--servidor")) ||
           argumentos.contains(QStringLiteral("--camino")) ||
           argumentos.contains(QStringLiteral("--usuario"));
}

// The connection the options name; a server's password is asked on the terminal (never an
// argument: every user of the computer can read a process's arguments).
std::optional<DatosConexion> datosDeOpciones(const QStringList &argumentos) {
    DatosConexion d{valorDe(argumentos, QStringLiteral("--servidor")).trimmed(),
                    valorDe(argumentos, QStringLiteral("--camino")).trimmed(),
                    valorDe(argumentos, QStringLiteral("--usuario")).trimmed(), QString()};
    if (d.Servidor.isEmpty())
        return d; // embedded: the file's permissions guard it
    if (d.Camino.isEmpty() || d.Usuario.isEmpty()) {
        decir(QStringLiteral("Para un servidor indique --servidor, --camino y --usuario."));
        return std::nullopt;
    }
    const auto clave = Terminal::LeerClave(
        QStringLiteral("Clave del usuario %1 en el servidor %2: ").arg(d.Usuario, d.Servidor));
    if (!clave || clave->isEmpty()) {
        decir(QStringLiteral("No se indicó la clave: no se hizo nada."));
        return std::nullopt;
    }
    // Config.Ini keeps it through the transform, which keeps only these characters.
    if (!Claves::EnAlfabeto(*clave)) {
        decir(QStringLiteral("La clave sólo puede contener letras sin acentos y dígitos."));
        return std::nullopt;
    }
    d.Clave = *clave;
    return d;
}

bool guardarConexion(DatosConexion d) {
    d.Clave = Claves::Transformar(d.Clave);
    if (!GuardarConexionIni(d)) {
        decir(QStringLiteral("No se pudo escribir %1.").arg(Rutas::ConfigIni()));
        return false;
    }
    protegerIni();
    decir(QStringLiteral("Conexión guardada en %1.").arg(Rutas::ConfigIni()));
    return true;
}

// A server says only that it could not open the file (no system error number comes back):
// it is made there; a file the server may not write refuses its creation in turn.
bool faltaBase(const bd::Error &e) {
    return e.codigos().contains(isc_io_error) && e.codigos().contains(isc_io_open_err) &&
           (e.errorSistema() == ENOENT || e.errorSistema() == 0);
}

} // namespace

int CrearBase(const QStringList &argumentos) {
    if (!prepararTerminal(!conDatos(argumentos)))
        return 1;
    std::optional<DatosConexion> datos;
    bd::ParametrosConexion p;
    if (conDatos(argumentos)) {
        datos = datosDeOpciones(argumentos);
        if (!datos)
            return 1;
        p = ParametrosDesde(datos->Servidor, datos->Camino, datos->Usuario, datos->Clave);
    } else {
        p = parametrosIni(ArchivoIni(Rutas::ConfigIni()));
    }
    QString problema = problemaEspacio(p);
    if (problema.isEmpty())
        problema = problemaArchivo(p);
    if (!problema.isEmpty()) {
        decir(problema);
        return 1;
    }
    try {
        bool existe = embebida(p) && QFileInfo::exists(p.baseDatos);
        if (!embebida(p)) {
            // Only a database the server does not have is made; any other refusal is told.
            bd::Error e{QString()};
            existe = bd::Conexion::probar(p, &e);
            if (!existe && !faltaBase(e)) {
                decir(QStringLiteral("No se pudo crear o actualizar la base de datos %1: %2%3")
                          .arg(p.baseDatos, CausaBase::DeConexion(e, p),
                               CausaBase::NotaCodigos(e)));
                return 1;
            }
        }
        if (existe) {
            // An existing database is brought up to this program's schema, never rebuilt.
            bd::Conexion c;
            c.abrir(p);
            int pasos = Esquema::Actualizar(c);
            decir(QStringLiteral("La base de datos %1 ya existe; %2 (versión %3 del esquema).")
                      .arg(p.baseDatos,
                           pasos > 0 ? QStringLiteral("se actualizó")
                                     : QStringLiteral("no se modifica"))
                      .arg(Esquema::VersionBase(c)));
        } else {
            Esquema::CrearBase(p);
            if (embebida(p) && !datos)
                anotarConexion(p);
            decir(QStringLiteral("Base de datos creada: %1").arg(p.baseDatos));
        }
    } catch (const bd::Error &e) {
        decir(QStringLiteral("No se pudo crear o actualizar la base de datos %1: %2%3")
                  .arg(p.baseDatos,
                       CausaBase::Texto(e, p, QString::fromUtf8(Dialogos::ProblemasBase)),
                       CausaBase::NotaCodigos(e)));
        return 1;
    }
    return datos && !guardarConexion(*datos) ? 1 : 0;
}

int EscribirConexion(const QStringList &argumentos) {
    if (!prepararTerminal(false))
        return 1;
    const std::optional<DatosConexion> datos = datosDeOpciones(argumentos);
    if (!datos)
        return 1;
    const bd::ParametrosConexion p =
        ParametrosDesde(datos->Servidor, datos->Camino, datos->Usuario, datos->Clave);
    if (embebida(p) && !QFileInfo::exists(p.baseDatos)) {
        decir(QStringLiteral("No se encuentra la base de datos %1.").arg(p.baseDatos));
        return 1;
    }
    bd::Error e{QString()};
    if (!bd::Conexion::probar(p, &e)) {
        decir(QStringLiteral("No se pudó establecer conexión.\n") + CausaBase::DeConexion(e, p) +
              CausaBase::NotaCodigos(e) +
              QStringLiteral("\nNo se modificó %1.").arg(Rutas::ConfigIni()));
        return 1;
    }
    return guardarConexion(*datos) ? 0 : 1;
}

bool EsDeTerminal(const QStringList &argumentos) {
    return argumentos.contains(QStringLiteral("--crear-base")) ||
           argumentos.contains(QStringLiteral("--conexion"));
}

int DeTerminal(const QStringList &argumentos) {
    // The terminal is the user's screen: the engine's English log lines stay off it (each
    // refusal is told in Spanish with the engine's codes).
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &m) {
        if (tipo == QtFatalMsg || !m.startsWith(QLatin1String("Error del motor")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    if (argumentos.contains(QStringLiteral("--crear-base")))
        return CrearBase(argumentos);
    return EscribirConexion(argumentos);
}

namespace {
// A computer that takes a name another one already uses would share its cash box: one sale in
// progress, one balance, one receipt counter. Each till marks its attachment with its box
// (a session variable the engine's monitoring tables show), in turns on the box's row, and a
// till whose box another attachment holds does not start.
void ReservarCaja() {
    MainDataModule->Guardar([](bd::Transaccion &t) {
        t.primera("select CAJA_ID from CAJAS where CAJA_ID = ? with lock",
                  {Ajustes::Actual().caja.NumeroCaja});
        if (t.primera("select first 1 1 from MON$CONTEXT_VARIABLES V "
                      "where V.MON$VARIABLE_NAME = 'MORVANTA_CAJA' and V.MON$VARIABLE_VALUE = ? "
                      "and V.MON$ATTACHMENT_ID <> current_connection",
                      {Ajustes::Actual().caja.NombreCaja}))
            throw bd::Error::Rechazo(
                QStringLiteral("La caja %1 está abierta en otro computador con el mismo nombre "
                               "(%2). Dé a cada computador su propio nombre en Config.Ini, "
                               "[Equipo] NombrePC, y vuelva a abrir el programa.")
                    .arg(Ajustes::Actual().caja.NombreCaja,
                         Ajustes::Actual().caja.NombrePC.toUpper()));
        t.primera("select rdb$set_context('USER_SESSION', 'MORVANTA_CAJA', ?) from rdb$database",
                  {Ajustes::Actual().caja.NombreCaja});
    });
}
} // namespace

void VincularCaja() {
    APICaja::LeeNombrePC();
    // The cash-box procedures take the name as it is stored in CAJAS.
    if (Ajustes::Actual().caja.NombrePC.size() > LargoNombrePC)
        throw bd::Error(QStringLiteral("El nombre de este computador (\"%1...\", %2 caracteres) "
                                       "supera los %3 que admite la base de datos: acórtelo en "
                                       "Config.Ini [Equipo] NombrePC.")
                            .arg(Ajustes::Actual().caja.NombrePC.left(20))
                            .arg(Ajustes::Actual().caja.NombrePC.size())
                            .arg(LargoNombrePC));
    APICaja::CargaCajaDelPC();
    if (Ajustes::Actual().caja.NombreCaja.isEmpty()) {
        QString nombre = APICaja::RegistraCaja(Ajustes::Actual().caja.NombrePC.toUpper());
        Dialogos::Mensaje(QStringLiteral("Su PC se ha asociado a la caja ") + nombre);
        APICaja::CargaCajaDelPC();
    }
    // Only a server is shared by several computers.
    if (!embebida(MainDataModule->Parametros))
        ReservarCaja();
}

void AsegurarCorrelativos() {
    const QString primera = QStringLiteral("IMPRESORA1");
    // Nearly always there: looked for by a read, written only when one is missing.
    const bool falta = MainDataModule->Leer([&](bd::Transaccion &t) {
        if (!DatosArranque::HayContador(t, primera))
            return true;
        const auto impresora =
            Varios::DeCaja(t, ItemCaja::Impresora, Ajustes::Actual().caja.NombreCaja);
        return !impresora || impresora->isNull();
    });
    if (!falta)
        return;
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        DatosArranque::CrearContador(t, primera);
        Varios::AsegurarImpresoraDeCaja(
            t, Ajustes::Actual().caja.NombreCaja, primera,
            QStringLiteral("Indica la impresora que usara como correlativo"));
    });
}

int Ejecutar(QApplication &app, const QStringList &argumentos,
             const std::function<void()> &crearPantallas) {
    if (EsDeTerminal(argumentos))
        return DeTerminal(argumentos);

    static RespondedorSalida salida;
    const bool prueba = qEnvironmentVariableIsSet("MORVANTA_PRUEBA_ARRANQUE");
    if (prueba)
        Dialogos::instalar(&salida);

    QString error;
    if (!Rutas::CrearRaiz(&error)) {
        Dialogos::Error(error);
        return 1;
    }
    // A second copy on this computer ends here, silently.
    switch (TomarUnaCopia(&error)) {
    case Copia::Tomada:
        break;
    case Copia::OtraCorre:
        return 0;
    case Copia::SinArchivo:
        Dialogos::Error(error);
        return 1;
    }
    ArchivoIni ini(Rutas::ConfigIni());
    prepararProceso(ini);
    bd::instalarManejoSenales();

    // 1. stale Paradox network control file
    QFile::remove(Rutas::PdoxUsrsNet());
    // 2. updater
    Actualizador::InstalarNuevaCopia();
    Actualizador::Iniciar();
    // 3. branding pictures
    CopiarImagenes({"Log1", "Log2", "Log3", "Log4", "Ini1", "Ini2"});

    auto terminar = [](const QString &texto) {
        Dialogos::Error(texto);
        Actualizador::Detener();
        return 1;
    };

    // 4. data module. Only the very first start (Config.Ini names no database yet) creates
    // the embedded database; a later start that misses it shows the connection form.
    TMainDataModule dm;
    MainDataModule = &dm;
    bd::ParametrosConexion inicial = parametrosIni(ini);
    QString problema = problemaEspacio(inicial);
    if (!problema.isEmpty())
        return terminar(problema);
    // A Config.Ini that is there but names no connection is damaged, not new: its values are
    // not used and nothing is created or written until the operator confirms new ones.
    const bool danada = ConfigDanada();
    const bool primera = !QFileInfo::exists(ini.camino());
    if (embebida(inicial) && primera && !QFileInfo::exists(inicial.baseDatos)) {
        try {
            Esquema::CrearBase(inicial);
        } catch (const bd::Error &e) {
            return terminar(CausaBase::Texto(
                e, inicial,
                QStringLiteral("No se pudo crear la base de datos %1.").arg(inicial.baseDatos)));
        }
    }
    dm.Parametros = inicial;
    // A file that is not a usable database is named before the connection form is shown.
    problema = danada ? MensajeConfigDanada() : problemaArchivo(inicial);

    // 5. the stored connection, kept open when it works; the connection form, made only then,
    // when it fails. The stored values are read first, as the form reads them: a Config.Ini
    // that cannot be read is told before anything else, and only once.
    {
        bool ilegible = false;
        const DatosConexion guardada = LeerConexionIni(ilegible);
        if (!problema.isEmpty())
            Dialogos::Error(problema);
        if (!problema.isEmpty() || ilegible || !ConectarCon(guardada)) {
            Dialogos::Mensaje(
                QStringLiteral("No se puede establecer conexion. Por favor configure los "
                               "parametros en la siguiente Pantalla."));
            TfrmConexionBD conexion(nullptr, ilegible);
            APICaja::LeeNombrePC();
            conexion.PonerServidor(Ajustes::Actual().caja.NombrePC);
            if (prueba)
                Pantallas::encolarGuion([](QDialog *d) { // left open: rejected
                    std::fprintf(stdout, "ventana: %s\n", d->metaObject()->className());
                    std::fflush(stdout);
                });
            const bool confirmada = Pantallas::MostrarModal(&conexion) == QDialog::Accepted;
            if (danada && !confirmada) {
                Actualizador::Detener();
                return 1;
            }
        }
    }

    // 6-8. open, upgrade the schema before anything else uses it, bind this computer to its
    // cash box, receipt-counter rows
    try {
        if (!dm.TendaroDB.abierta()) {
            problema = problemaEspacio(dm.Parametros);
            if (problema.isEmpty())
                problema = problemaArchivo(dm.Parametros);
            if (problema.isEmpty() && embebida(dm.Parametros) &&
                !QFileInfo::exists(dm.Parametros.baseDatos))
                problema = QStringLiteral("No se encuentra la base de datos %1.")
                               .arg(dm.Parametros.baseDatos);
            if (!problema.isEmpty())
                return terminar(problema);
            try {
                dm.TendaroDB.abrir(dm.Parametros);
            } catch (const bd::Error &e) {
                return terminar(CausaBase::DeConexion(e, dm.Parametros));
            }
        }
        bd::instalarManejoSenales();
        Esquema::Actualizar(dm.TendaroDB);
        // From the first start that found its database on, Config.Ini names it.
        if (embebida(dm.Parametros) && dm.Parametros.baseDatos == inicial.baseDatos)
            anotarConexion(dm.Parametros);
        dm.DefaultTrans.iniciar();
        VincularCaja();
        AsegurarCorrelativos();
    } catch (const bd::Error &e) {
        return terminar(
            CausaBase::Texto(e, dm.Parametros, QString::fromUtf8(Dialogos::ProblemasBase)));
    }

    // 9-11. start form and the long-lived screens
    TIngresoClave ingreso;
    IngresoClave = &ingreso;
    TInicio inicio;
    Inicio = &inicio;
    inicio.FormCreate();
    // 10-11. the main menu's glyphs (the menus are made when first shown), then the login
    // dialog's frame
    LeerGlifos();
    ingreso.FormCreate();
    if (crearPantallas)
        crearPantallas();

    // 12. temporary pictures
    for (const char *n : {"Ini1.bmp", "Ini2.bmp", "ico1.bmp", "ico2.bmp", "ico3.bmp", "ico4.bmp"})
        QFile::remove(Rutas::En(Rutas::Utilitarios(), n));

    // 13. message loop; closing the start form ends the program
    QObject::connect(&inicio, &TInicio::Cerrada, &app, &QApplication::quit);
    inicio.show();
    if (prueba)
        QTimer::singleShot(0, &app, [&] {
            std::fprintf(stdout, "ventana: %s\n", inicio.metaObject()->className());
            std::fflush(stdout);
            inicio.close();
        });
    int r = app.exec();
    inicio.QuitarFuentes();
    Actualizador::Detener();
    LiberarMenus();
    IngresoClave = nullptr;
    Inicio = nullptr;
    MainDataModule = nullptr;
    return r;
}

} // namespace Arranque
