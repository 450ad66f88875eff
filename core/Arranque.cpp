#include "core/Arranque.h"

#include "core/APICaja.h"
#include "core/Actualizador.h"
#include "core/Claves.h"
#include "core/ConexionBD.h"
#include "core/Definic.h"
#include "core/Esquema.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/MDataModule.h"
#include "core/Ppal.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Definic;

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

bool TomarUnaCopia() {
    static int fd = -1;
    if (fd >= 0)
        return true;
    int f = ::open(QFile::encodeName(Rutas::ArchivoUnaCopia()).constData(), O_RDWR | O_CREAT,
                   0600);
    if (f < 0)
        return true; // without a lock file the program still runs
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return false;
    }
    fd = f; // held until the process ends
    return true;
}

void CopiarImagenes(const QStringList &nombres) {
    for (const QString &n : nombres) {
        QString dat = Rutas::En(Rutas::Utilitarios(), n + ".Dat");
        if (!QFileInfo::exists(dat))
            continue;
        QString bmp = Rutas::En(Rutas::Utilitarios(), n + ".bmp");
        QFile::remove(bmp);
        QFile::copy(dat, bmp);
    }
}

namespace {

void prepararProceso() {
    // Every embedded attachment keeps its lock files in the data root.
    bd::fijarCarpetaBloqueos(Rutas::CarpetaBloqueos());
    QString nombre = ArchivoIni(Rutas::ConfigIni()).leer("Equipo", "NombrePC").trimmed();
    if (!nombre.isEmpty())
        Equipo::fijarNombre(nombre);
}

bd::ParametrosConexion parametrosIni() {
    ArchivoIni ini(Rutas::ConfigIni());
    return ParametrosDesde(ini.leer("ConexionDB", "Servidor"), ini.leer("ConexionDB", "Camino"),
                           ini.leer("ConexionDB", "Usuario"),
                           Claves::Transformar(ini.leer("ConexionDB", "Clave")));
}

} // namespace

int CrearBase() {
    QString error;
    if (!Rutas::CrearRaiz(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    prepararProceso();
    bd::ParametrosConexion p = parametrosIni();
    try {
        if (Esquema::Existe(p)) {
            std::fprintf(stderr, "La base de datos %s ya existe; no se modifica.\n",
                         qPrintable(p.baseDatos));
            return 0;
        }
        Esquema::CrearBase(p);
    } catch (const bd::Error &e) {
        std::fprintf(stderr, "No se pudo crear la base de datos %s: %s\n", qPrintable(p.baseDatos),
                     qPrintable(e.mensaje()));
        return 1;
    }
    std::fprintf(stderr, "Base de datos creada: %s\n", qPrintable(p.baseDatos));
    return 0;
}

void VincularCaja() {
    APICaja::LeeNombrePC();
    APICaja::CargaCajaDelPC();
    if (NombreCaja.isEmpty()) {
        QString nombre = APICaja::RegistraCaja(NombrePC.toUpper());
        Dialogos::Mensaje(QStringLiteral("Su PC se ha asociado a la caja ") + nombre);
        APICaja::CargaCajaDelPC();
    }
}

void AsegurarCorrelativos() {
    MainDataModule->Guardar([](bd::Transaccion &t) {
        if (t.escalar("select count(*) from CORRELATIVO where IMPRESORA = ?", {"IMPRESORA1"})
                .toInt() == 0)
            t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (?, ?)",
                       {1.0, "IMPRESORA1"});
        auto fila = t.primera("select VALORTEXTO from VARIOSCORRE where ITEM = ? and CAJA = ?",
                              {1, NombreCaja});
        if (!fila)
            t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA, DESCRIPCION) "
                       "values (?, ?, ?, ?)",
                       {1, "IMPRESORA1", NombreCaja,
                        "Indica la impresora que usara como correlativo"});
        else if ((*fila)[0].isNull())
            t.ejecutar("update VARIOSCORRE set VALORTEXTO = ? where ITEM = ? and CAJA = ?",
                       {"IMPRESORA1", 1, NombreCaja});
    });
}

int Ejecutar(QApplication &app, const QStringList &argumentos,
             const std::function<void()> &crearPantallas) {
    if (argumentos.contains("--crear-base"))
        return CrearBase();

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
    if (!TomarUnaCopia())
        return 0;
    prepararProceso();
    bd::instalarManejoSenales();

    // 1. stale Paradox network control file
    QFile::remove(Rutas::PdoxUsrsNet());
    // 2. updater
    Actualizador::InstalarNuevaCopia();
    Actualizador::Iniciar();
    // 3. branding pictures
    CopiarImagenes({"Log1", "Log2", "Log3", "Log4", "Ini1", "Ini2"});

    // 4. data module; a new shop's embedded database is created on first start
    TMainDataModule dm;
    MainDataModule = &dm;
    bd::ParametrosConexion inicial = parametrosIni();
    try {
        if (!inicial.baseDatos.contains(':') && !QFileInfo::exists(inicial.baseDatos))
            Esquema::CrearBase(inicial);
        dm.Parametros = inicial;
    } catch (const bd::Error &e) {
        Dialogos::Error(e.mensaje());
        Actualizador::Detener();
        return 1;
    }

    // 5. the stored connection, or the connection form when it fails
    {
        TfrmConexionBD conexion;
        if (!conexion.ConectarDesdeIni()) {
            Dialogos::Mensaje(
                QStringLiteral("No se puede establecer conexion. Por favor configure los "
                               "parametros en la siguiente Pantalla."));
            APICaja::LeeNombrePC();
            conexion.PonerServidor(NombrePC);
            Pantallas::MostrarModal(&conexion);
        }
    }

    // 6-8. open, bind this computer to its cash box, receipt-counter rows
    try {
        dm.Abrir();
        bd::instalarManejoSenales();
        VincularCaja();
        AsegurarCorrelativos();
    } catch (const bd::Error &e) {
        Dialogos::Error(e.mensaje());
        Actualizador::Detener();
        return 1;
    }

    // 9-11. start form and the long-lived screens
    TIngresoClave ingreso;
    IngresoClave = &ingreso;
    TInicio inicio;
    Inicio = &inicio;
    inicio.FormCreate();
    // 10-11. main menu with its glyphs, the other menus, then the login dialog's frame
    CrearMenus();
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
