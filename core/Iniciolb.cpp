/*
 * Runs the start screen, which loads the shop's settings, leads into the first login and offers a
 * backup on close. FormCreate empties temporary sale 1 of this register, then loads the VARIOS
 * rows through ActualizaVarios and the [Imagen] keys of Config.Ini through LeerConfiguracion, all
 * into Ajustes::Actual(). OKClick makes sure an operator exists, shows IngresoClave in first-login
 * mode and opens the main menu when the login passes. Every close goes through FormClose, and a
 * false answer keeps the window open.
 */
#include "core/Iniciolb.h"
#include "core/Sesion.h"

#include "core/Actualizador.h"
#include "core/Ajustes.h"
#include "core/DatosOperadores.h"
#include "core/DatosTemporales.h"
#include "core/Ingclave.h"
#include "core/MDataModule.h"
#include "core/Marco.h"
#include "core/Ppal.h"
#include "core/PrimerOperador.h"
#include "core/Respaldo.h"
#include "core/Rut.h"
#include "core/Rutas.h"
#include "core/Salida.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Imagenes.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"

#include "ui_TInicio.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>

#include <optional>

TInicio *Inicio = nullptr;

TInicio::TInicio(QWidget *parent) : TPantalla(parent), ui(new Ui::TInicio) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    prepararTeclado(ui->Cancelar);
    menuImagen = new QMenu(this);
    CambiarImagen1 = menuImagen->addAction(QStringLiteral("Cambiar Imagen"));
    AutoAjustar1 = menuImagen->addAction(QStringLiteral("Ajustar Imagen"));
    AutoAjustar1->setCheckable(true);
    connect(ui->Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { menuImagen->popup(ui->Image1->mapToGlobal(p)); });
    connect(CambiarImagen1, &QAction::triggered, this, &TInicio::CambiarImagen1Click);
    connect(AutoAjustar1, &QAction::triggered, this, &TInicio::AutoAjustar1Click);
    connect(ui->OK, &QPushButton::clicked, this, &TInicio::OKClick);
    connect(ui->Cancelar, &QPushButton::clicked, this, &TInicio::CancelarClick);
    Marco::RecolorearBotones(this);
}

TInicio::~TInicio() { delete ui; }

void TInicio::FormCreate() {
    try {
        MainDataModule->Guardar([](bd::Transaccion &t) {
            DatosTemporales::Vaciar(t, 1, Ajustes::Actual().caja.NombreCaja);
        });
        // A conversion error from ActualizaVarios is shown here and the load goes on. One from
        // LeerConfiguracion, or any database error, skips the remaining steps, including the font.
        try {
            ActualizaVarios();
        } catch (const ErrorConversion &e) {
            // Every other setting is loaded: the start goes on with them.
            Dialogos::Error(e.mensaje());
        }
        LeerConfiguracion();
        Marco::CambiaFont(this);
    } catch (const ErrorConversion &e) {
        Dialogos::Error(e.mensaje());
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    }
}

namespace {
bool existeFuente(const QString &nombre) {
    return !nombre.isEmpty() && QFileInfo(Rutas::En(Rutas::Utilitarios(), nombre)).isFile();
}
} // namespace

void TInicio::ActualizaVarios() {
    QVector<FilaVarios> filas;
    QStringList archivosFuente;
    QString impresora;
    bool hayImpresora = false;
    // The register's printer value is kept apart from the other reads. An absent row leaves
    // ImpresoraCorrelativo as it was, while a present one replaces it, even when empty.
    MainDataModule->Leer([&](bd::Transaccion &t) {
        filas = Varios::Filas(t);
        archivosFuente = Varios::ArchivosFuente(t);
        if (auto v = Varios::DeCaja(t, ItemCaja::Impresora, Ajustes::Actual().caja.NombreCaja)) {
            hayImpresora = true;
            impresora = v->toString();
        }
    });
    // A bad setting text is reported after the rest of the load is done.
    std::optional<ErrorConversion> error;
    // The error is held so the fonts and the printer are still set. It is rethrown at the end for
    // FormCreate to report.
    try {
        Varios::Aplicar(filas, existeFuente);
    } catch (const ErrorConversion &e) {
        error = e;
    }
    // Font files are available to the program while it runs; failures are ignored.
    QuitarFuentes();
    for (const QString &a : archivosFuente) {
        if (!existeFuente(a))
            continue;
        int id = QFontDatabase::addApplicationFont(Rutas::En(Rutas::Utilitarios(), a));
        if (id >= 0)
            fuentesRegistradas_ << id;
    }
    if (hayImpresora)
        Ajustes::Actual().caja.ImpresoraCorrelativo = impresora;
    if (error)
        throw *error;
}

void TInicio::QuitarFuentes() {
    for (int id : fuentesRegistradas_)
        QFontDatabase::removeApplicationFont(id);
    fuentesRegistradas_.clear();
}

void TInicio::LeerConfiguracion() {
    Ajustes::Actual().equipo.ArchivoConfig = Rutas::ConfigIni();
    ArchivoIni ini(Ajustes::Actual().equipo.ArchivoConfig);
    auto leer = [&](const char *clave) { return ini.leer("Imagen", clave); };
    QString path = leer("Path");
    QString strech = leer("Strech");
    QString tres = leer("TresVtas"), pactual = leer("Pactual"), porce = leer("Porce");
    QString imp = leer("Imp"), graba = leer("GrabaBol"), valor = leer("Valor");
    Ajustes::Actual().equipo.TituloVentana = leer("Titulo");
    QString copias = leer("Copias2");
    Ajustes::Actual().equipo.RutaLogoBoleta = leer("ImagenBoleta");
    Ajustes::Actual().equipo.DirAuxiliar = leer("ValProd");
    Ajustes::Actual().equipo.DirExportacion = leer("DropBox");
    Ajustes::Actual().equipo.SegundaImpresora = leer("Impresora2");
    Ajustes::Actual().equipo.ProductoDefecto = leer("ProDefecto");
    // A missing Copias2 means one copy, and " 2 " gives 2. Text that is not a whole number throws:
    // the keys assigned above stay set, but the pictures and the flags below are not applied.
    if (copias.isEmpty()) {
        Ajustes::Actual().equipo.CopiasImpresora2 = 1;
    } else {
        bool ok = false;
        int n = copias.trimmed().toInt(&ok);
        if (!ok)
            throw ErrorConversion(QStringLiteral("'%1' no es un número entero válido").arg(copias));
        Ajustes::Actual().equipo.CopiasImpresora2 = n;
    }
    QString nota = leer("NotaVenta"), ingNota = leer("IngNotaVenta");
    // An empty ValProd takes the default folder in memory only; nothing is written back.
    if (Ajustes::Actual().equipo.DirAuxiliar.isEmpty())
        Ajustes::Actual().equipo.DirAuxiliar = Rutas::AuxiliarPorDefecto();
    // Stretching is the default: only an exact "N" turns it off.
    cargarImagenes(strech != "N", path);
    // Each flag is on only for an exact "S". An absent key, or any other text, leaves it off.
    Ajustes::Actual().equipo.TresVentas = tres == "S";
    Ajustes::Actual().equipo.DeudaPrecioActual = pactual == "S";
    Ajustes::Actual().equipo.DescuentoPorcentaje = porce == "S";
    Ajustes::Actual().equipo.ImprimeBoleta = imp == "S";
    Ajustes::Actual().equipo.GrabaBoleta = graba == "S";
    Ajustes::Actual().equipo.VentasPorValor = valor == "S";
    Ajustes::Actual().equipo.TerminalNotaVenta = nota == "S";
    Ajustes::Actual().equipo.CajaNotaVenta = ingNota == "S";
}

void TInicio::cargarImagenes(bool estirar, const QString &camino) {
    // Pictures are cosmetic: a missing or broken file leaves the picture empty.
    ui->Image1->setScaledContents(estirar);
    AutoAjustar1->setChecked(estirar);
    QPixmap p;
    if (!camino.isEmpty() && imagenes::cargar(p, camino))
        ui->Image1->setPixmap(p);
    QPixmap i;
    if (imagenes::cargar(i, Rutas::En(Rutas::Utilitarios(), "Ini1.bmp")))
        ui->Image3->setPixmap(i);
}

// A picture that fails to load is still saved as Path, so the next start tries it again and leaves
// the picture empty.
void TInicio::CambiarImagen1Click() {
    QString archivo = QFileDialog::getOpenFileName(this, QString(), Rutas::CarpetaImagenes(),
                                                   QStringLiteral("BMP (*.bmp)"));
    if (archivo.isEmpty())
        return;
    QPixmap p;
    if (imagenes::cargar(p, archivo))
        ui->Image1->setPixmap(p);
    ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "Path", archivo);
}

void TInicio::AutoAjustar1Click() {
    bool estirar = AutoAjustar1->isChecked();
    ui->Image1->setScaledContents(estirar);
    ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "Strech", estirar ? "S" : "N");
}

void TInicio::OKClick() {
    // The flag drops before the try, so sales 1 to 3 are emptied only at the first OK. Any
    // exception is reported as the program already running, and the screen closes.
    if (PrimeraEntrada) {
        PrimeraEntrada = false;
        try {
            for (int venta = 1; venta <= 3; ++venta)
                MainDataModule->Guardar([&](bd::Transaccion &t) {
                    DatosTemporales::Vaciar(t, venta, Ajustes::Actual().caja.NombreCaja);
                });
        } catch (...) {
            Dialogos::Error(QStringLiteral("Programa en Ejecución. Imposible Abrir."));
            close();
            return;
        }
    }
    // A new shop has no operator yet: its first SuperAdmin is created before the login.
    if (!TPrimerOperador::HayOperadores()) {
        TPrimerOperador primero(this);
        if (Pantallas::MostrarModal(&primero) != QDialog::Accepted)
            return;
    }
    // The start screen hides during the login. It shows again after AbrirMenuPrincipal returns,
    // while a failed or cancelled login closes it through FormClose.
    hide();
    Sesion::Actual().ModoPrimerIngreso = true;
    Pantallas::MostrarModal(IngresoClave);
    if (Sesion::Actual().IngresoValido) {
        AbrirMenuPrincipal();
        show();
    } else {
        close();
    }
}

void TInicio::CancelarClick() { close(); }

// Returns false to keep the program open. The updater is stopped before the question. If a stamp
// cannot be written, or an export fails while ExportaArchivos is on, the exit stops there. A
// failed backup is only reported, with its detail added when lleno is set. The connection
// parameters come from the open database, or else from the stored ones.
bool TInicio::FormClose() {
    Actualizador::Detener();
    if (Dialogos::Pregunta(QStringLiteral("¿Desea hacer un respaldo de las tablas?"))) {
        const QString sello = Respaldo::Sello(Reloj::Ahora());
        if (!Respaldo::EscribirSello(Rutas::CarpetaBaseFb(), sello)) {
            Dialogos::Error(QStringLiteral("No se pudo escribir el archivo %1.")
                                .arg(Respaldo::ArchivoSello(Rutas::CarpetaBaseFb())));
            return false;
        }
        const bd::ParametrosConexion p = MainDataModule->TendaroDB.abierta()
                                             ? MainDataModule->TendaroDB.parametros()
                                             : MainDataModule->Parametros;
        // A failed backup keeps the earlier generations and does not stop the exit.
        QString error;
        bool lleno = false;
        if (!Respaldo::Hacer(p, sello, &error, &lleno))
            Dialogos::Error(QString::fromUtf8(Respaldo::MensajeFalla) +
                            (lleno ? "\n" + error : QString()));
        if (Ajustes::Actual().tienda.ExportaArchivos) {
            QString error;
            if (Salida::ExportarSaldoVenta(Ajustes::Actual().equipo.DirExportacion, &error) ==
                Salida::Resultado::Error) {
                Dialogos::Error(error);
                return false;
            }
        }
    }
    // Reached only when the exit goes ahead: an early false return leaves the fonts and the Log
    // bitmaps in place.
    QuitarFuentes();
    for (const char *n : {"Log2.bmp", "Log3.bmp", "Log4.bmp"})
        QFile::remove(Rutas::En(Rutas::Utilitarios(), n));
    return true;
}

void TInicio::closeEvent(QCloseEvent *e) {
    bool terminar = true;
    try {
        // A std::exception from FormClose is shown and keeps the window open, just as a false
        // answer does. Cerrada is emitted only after the base close handling.
        terminar = FormClose();
    } catch (const std::exception &ex) {
        Dialogos::Error(QString::fromUtf8(ex.what()));
        terminar = false;
    }
    if (!terminar) {
        e->ignore();
        return;
    }
    TPantalla::closeEvent(e);
    emit Cerrada();
}

void TInicio::ValidaRut(long long cuerpo, QString &digito) {
    auto d = Rut::DigitoVerificador(cuerpo);
    // An empty digito means Rut::DigitoVerificador gave no digit for cuerpo.
    digito = d ? QString(*d) : QString();
}
