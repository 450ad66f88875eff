/*
 * Assigns lambdas to the hooks that menus and screens of other folders call, so each hook reaches
 * the real screen behind it. InstalarPantallas fills the menu entries, the fiscal-printer
 * parameters, the operation screen's links (instalarOperacion), the sale entry's Ganchos and the
 * report options search. Ejecutar runs it before the start-up. The operation screen is made on
 * first use by opr and shared through the global OprVenta, while several other screens are kept in
 * function statics for the whole run. After the start-up returns, Ejecutar clears OprVenta and
 * destroys the operation screen it owns.
 */
#include "app/Pantallas.h"

#include "core/Arranque.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <memory>

#include "back_office/Compra.h"
#include "back_office/IngresoProductosCompraRapida.h"
#include "back_office/Mantprod.h"
#include "back_office/MenuMantencion.h"
#include "back_office/Mnbodega.h"
#include "back_office/ModPrecio.h"
#include "core/BusquedaGral.h"
#include "core/Pendientes.h"
#include "fiscal/MenuBoletas.h"
#include "fiscal/FormCorre.h"
#include "platform/Pantallas.h"
#include "platform/Sonido.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"
#include "reports/MenuInformes.h"
#include "core/Form_Parametros.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "fiscal/FiscalPrinter.h"
#include "fiscal/frmCargaLogo.h"
#include "core/Marco.h"
#include "sale_room/AjusteCaja.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/CambiaBoleta.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/CancelaProratas.h"
#include "sale_room/Enlaces.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"
#include "sale_room/Recibos.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/MantGuias.h"
#include "sale_room/Merma.h"
#include "sale_room/NotaVenta.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/EligePromo.h"
#include "sale_room/Sonidos.h"
#include "sale_room/UltimoVuelto.h"
#include "sale_room/VentasAnuladas.h"

namespace {

// The operation screen, made when the sale room first opens it; it lives until the run ends.
std::unique_ptr<TOprVenta> operacionCreada;

// Makes the screen only when OprVenta is still null. If OprVenta was set elsewhere, that screen is
// used and operacionCreada stays empty, which Ejecutar checks before clearing OprVenta.
TOprVenta &opr() {
    if (!OprVenta) {
        operacionCreada = std::make_unique<TOprVenta>();
        OprVenta = operacionCreada.get();
    }
    return *OprVenta;
}

TMantProductos *productos() {
    static TMantProductos *m = nullptr;
    // One maintenance screen, made on first use and reused by both crearProducto and
    // revisarProducto.
    if (!m)
        m = new TMantProductos;
    return m;
}

// One product search for the sale entry and the report options, under the caller's caption.
bool buscarProducto(TipoBusqueda tipo, const QString &titulo, QString &codigo) {
    TBusquedaGral b;
    bool pendiente = true;
    QString elegido;
    SolicitudBusqueda s;
    s.tipo = tipo;
    s.titulo = titulo;
    s.pendiente = &pendiente;
    s.codigo = &elegido;
    b.Buscar(s);
    // The search reports through pendiente and elegido. If pendiente is still true after Buscar,
    // the operator left without choosing, and codigo is left as the caller passed it.
    if (pendiente)
        return false;
    codigo = elegido;
    return true;
}

// The saved operation as the receipt printing reads it from the operation screen.
Recibos::OperacionGrabada operacion() {
    // A snapshot of the operation screen's state at the moment of printing, copied field by field.
    Recibos::OperacionGrabada op;
    const TOprVenta &o = opr();
    op.venta = o.VentaActiva;
    op.boletaGrabada = o.BoletaGrabada;
    op.notaGrabada = o.NotaGrabada;
    op.tipoDocumento = o.TipoDocumento;
    op.vendedor = o.VendedorVenta;
    // The total is parsed back from the screen's displayed text, not from a stored number.
    op.total = o.TextoTotal().toDouble();
    op.totalPagar = o.TotalPagar;
    // The afecto and exento figures come from the totals row of the active sale only; the
    // operation's afecto comes from AfectoOperacion.
    const int i = EstadoVenta::Indice(o.VentaActiva);
    op.afectoVenta = o.Totales()[i].afecto;
    op.exentoVenta = o.Totales()[i].exento;
    op.afectoOperacion = o.AfectoOperacion.toDouble();
    op.descuento = o.TextoDescuento();
    op.detallePago = o.DetallePago;
    op.numeroNota = o.NumeroNota;
    op.ajusteRedondeo = o.AjusteRedondeo;
    op.parteCredito = o.ParteCredito;
    op.pagoEfectivo = o.PagoEfectivo;
    op.formaPago = o.FormaPago;
    op.documentoPago = o.DocumentoPago;
    return op;
}

// The sale-note dialog, from the operation screen (0) or by itself from the sale entry (-1).
void dialogoNotaVenta(int desdeIngreso) {
    // Any nonzero desdeIngreso with an open sale entry makes the entry the dialog's parent.
    // Otherwise the operation screen is the parent.
    QWidget *padre = desdeIngreso && IngresoProductoVenta ? static_cast<QWidget *>(IngresoProductoVenta)
                                                          : &opr();
    TForm_NotaVenta f(opr().ListaTicket, opr().OperacionNota, padre);
    f.DesdeIngreso = desdeIngreso;
    const bool cargada = Pantallas::MostrarModal(&f) == QDialog::Accepted;
    // Turning automatic notes off takes effect even when the dialog is cancelled. It is copied to
    // the sale entry's Operacion so both screens agree.
    if (f.AutomaticaApagada) {
        opr().NotaVentaAutomatica = false;
        if (IngresoProductoVenta)
            IngresoProductoVenta->Operacion.notaVentaAutomatica = false;
    }
    if (!cargada)
        return;
    // desdeIngreso != 0 tells the operation screen whether the note came from the sale entry (-1)
    // or from itself (0).
    opr().NotaDeVentaCargada(f.OperacionNota, f.NumeroNota, f.Subtotal, f.Descuento,
                                 desdeIngreso != 0);
    if (desdeIngreso && IngresoProductoVenta)
        IngresoProductoVenta->MostrarNotaCargada(f.Subtotal);
}

void instalarOperacion() {
    namespace E = EnlacesOperacion;
    E::MostrarIngresoProductoVenta = [](int venta, TotalesVentas &totales) {
        // Starts from the sale entry's previous Operacion when there is one, so its other fields
        // carry over. The sale, receipt number and automatic-note flag are then overwritten from
        // the operation screen.
        TratoOperacion trato = IngresoProductoVenta ? IngresoProductoVenta->Operacion
                                                    : TratoOperacion{};
        trato.ventaElegida = venta;
        trato.boleta = opr().TextoBoleta();
        trato.notaVentaAutomatica = opr().NotaVentaAutomatica;
        const SalidaIngreso salida = AbrirTIngresoProductoVenta(totales, trato);
        // Page keys may have moved to another sale; TOTALIZAR names the one to go on with.
        opr().VentaActiva = trato.ventaActiva;
        opr().VentaElegida = trato.ventaElegida;
        opr().NotaVentaAutomatica = trato.notaVentaAutomatica;
        opr().MarcarVentaPendiente(trato.ventaPendiente);
        return salida;
    };
    E::SubtotalVisible = [](int venta) {
        // With no sale entry open, no subtotal counts as visible.
        return IngresoProductoVenta &&
               !IngresoProductoVenta->ventana(venta).SubTotal->text().isEmpty();
    };
    E::VendedorVenta = [](int venta) {
        return IngresoProductoVenta ? IngresoProductoVenta->ventana(venta).Vendedor->text()
                                    : QStringLiteral("1");
    };
    E::ImprimirBoletaMarcada = [] {
        return IngresoProductoVenta && IngresoProductoVenta->Operacion.boletaPorImprimir;
    };
    // A text printer returns whatever ImprimeBoletaTexto answers. Every other mode reports
    // database and standard errors here and answers true even after one.
    E::ImprimirPendiente = [](ModoImpresion tipoImpresora) {
        const Recibos::OperacionGrabada op = operacion();
        if (tipoImpresora == ModoImpresion::Texto)
            return Recibos::ImprimeBoletaTexto(op);
        try {
            Recibos::ImprimirSegunModo(op);
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
        } catch (const std::exception &e) {
            Dialogos::Error(QString::fromUtf8(e.what()));
        }
        return true;
    };
    E::ImprimirTicketNota = [](double total, int boleta, int nota, int venta) {
        try {
            Recibos::ImprimeTicketNota(total, QString::number(boleta), venta,
                                       QString::number(nota), opr().VendedorVenta);
        } catch (const bd::Error &e) {
            Dialogos::Error(MensajeErrorBase(e));
        } catch (const std::exception &e) {
            Dialogos::Error(QString::fromUtf8(e.what()));
        }
    };
    E::RegistrarVentaAnulada = [](int venta) {
        VentasAnuladas::RegistraVentaAnulada(venta, Sesion::Actual().UsuarioActual);
    };
    E::SonarAborto = [] { Sonidos::SonidoAbortar(); };
    E::SonarGrabar = [] { Sonidos::SonidoGrabar(); };
    E::SonarCotizacion = [] { Sonidos::SonidoCotizar(); };
    E::SonarMusicaEspecial = [] {
        Sonidos::TocarMusicaEspecial();
        return true;
    };
    E::AbrirGaveta = [] { Recibos::AbreGaveta(); };
    E::MostrarAyuda = [](int codigo) { Marco::AyudaClick(&opr(), codigo); };
    E::MostrarUltimoVuelto = [] { TForm_UltimoVuelto::Mostrar(opr().UltimaGrabada, &opr()); };
    E::MostrarNotaVenta = [] { dialogoNotaVenta(0); };
    E::AceptarNotaVenta = [] { return TForm_AceptaNV::Preguntar(&opr()); };
    E::CambiarBoleta = [](QString &boleta) { TForm_CambiaBoleta::Mostrar(boleta, &opr()); };
    // Assigned directly, so MostrarTMerma's signature must fit the hook's.
    E::MostrarMerma = MostrarTMerma;
    E::MostrarPromociones = [] {
        TFrm_EligePromo f(opr().VentaActiva, &opr());
        Pantallas::MostrarModal(&f);
        // A zero discount means no promotion was taken, and the sale is left as it was.
        if (f.DescuentoPromocionRonda != 0)
            opr().PromocionEnVenta(f.DescuentoPromocionRonda, f.TotalConPromocion);
    };
    AbrirTOprVenta = [](QDialog *llamador) { Marco::MostrarOcultando(llamador, &opr()); };
}

} // namespace

namespace Programa {

void InstalarPantallas() {
    AbrirTMenuMantencion = [](QDialog *llamador) { MostrarTMenuMantencion(llamador); };
    AbrirTMantGuias = [](QDialog *llamador) {
        TMantGuias g(llamador);
        Pantallas::MostrarModal(&g);
    };
    AbrirTMenuBodega = [](QDialog *llamador) { MostrarTMenuBodega(llamador); };
    AbrirTCancelaCredCli = [](QDialog *llamador) { MostrarTCancelaCredCli(llamador); };
    AbrirTAjusteCaja = [](QDialog *llamador) { MostrarTAjusteCaja(llamador); };
    AbrirTCancelaProratas = [](QDialog *llamador) { MostrarTCancelaProratas(llamador); };
    AbrirTMenuInformes = [](QDialog *llamador) { MostrarTMenuInformes(llamador); };
    AbrirTModPrecio = [](QDialog *llamador, const QString &codigo) {
        MostrarTModPrecio(llamador, codigo);
    };
    // Given positionally: the port, header and footer entries come from FiscalPrinter. The logo
    // entry is built here and shows TfrmCargaLogo modally with no parent.
    Form_Parametros::Fiscal = {FiscalPrinter::PuertoFiscal, FiscalPrinter::GrabarCabecera,
                               FiscalPrinter::GrabarPie,
                               [](int puerto, const QString &ruta) {
                                   TfrmCargaLogo carga(nullptr, puerto, ruta);
                                   Pantallas::MostrarModal(&carga);
                               },
                               FiscalPrinter::AjustarHora};
    AbrirTFormMenuBoletas = [](QDialog *llamador) { MostrarTFormMenuBoletas(llamador); };
    AbrirTFormCorre = [](QDialog *llamador) {
        TFormCorre corre(llamador);
        Pantallas::MostrarModal(&corre);
    };
    AbrirTOperacionCompra = [](QDialog *llamador, bool modoCompra) {
        // One purchase screen serves both modes. ModoCompra is set on every opening before
        // showing, because the same object is reused.
        static TOperacionCompra *compra = nullptr;
        if (!compra)
            compra = new TOperacionCompra;
        compra->ModoCompra = modoCompra;
        Marco::MostrarOcultando(llamador, compra);
    };
    AbrirTIngresoProductosCompraRapida = [](QDialog *llamador) {
        // Made on first use and kept for the rest of the run.
        static TIngresoProductosCompraRapida *rapida = nullptr;
        if (!rapida)
            rapida = new TIngresoProductosCompraRapida;
        Marco::MostrarOcultando(llamador, rapida);
    };
    instalarOperacion();
    BoletasFiscales::Instalar();

    Enlaces::Ganchos g;
    g.buscarProducto = [](QString &codigo) {
        return buscarProducto(TipoBusqueda::ProductosVenta,
                              QStringLiteral("Ingreso Productos Venta - Busqueda Producto"), codigo);
    };
    // The code passed in is ignored. NuevoDesdeVenta is set only while the screen is open, so a
    // later opening from the menu does not see it. ProductoCreado is cleared first, and whatever
    // the screen leaves in it is what the sale entry gets back.
    g.crearProducto = [](const QString &) {
        Mantprod::NuevoDesdeVenta = true;
        Mantprod::ProductoCreado = false;
        Pantallas::MostrarModal(productos());
        Mantprod::NuevoDesdeVenta = false;
        return Mantprod::ProductoCreado;
    };
    // Same screen, preloaded through CodigoNuevoProducto with the code to review. The code is
    // emptied once the dialog closes.
    g.revisarProducto = [](const QString &codigo) {
        Mantprod::CodigoNuevoProducto = codigo;
        Mantprod::ProductoCreado = false;
        Pantallas::MostrarModal(productos());
        Mantprod::CodigoNuevoProducto.clear();
        return Mantprod::ProductoCreado;
    };
    g.cargarNotaVenta = [](const QString &codigo) {
        NotasVenta::CargarTicket(codigo, opr().ListaTicket);
    };
    g.dialogoNotaVenta = [] { dialogoNotaVenta(-1); };
    g.notasCargadas = [] {
        return NotasVenta::DeLaVenta(opr().ListaTicket, opr().OperacionNota);
    };
    g.cambiaBoleta = [] {
        // The sale entry shows the operation screen's number; both keep the new one.
        QString boleta = opr().TextoBoleta();
        TForm_CambiaBoleta::Mostrar(boleta, IngresoProductoVenta);
        opr().FijarBoleta(boleta);
        if (IngresoProductoVenta)
            IngresoProductoVenta->Operacion.boleta = boleta;
    };
    g.cancelaCredCli = [] { MostrarTCancelaCredCli(nullptr); }; // the sale entry hides itself
    g.reproducirSonido = [](const QString &archivo) {
        // The shared player is closed before the new file is opened; if abrir fails, nothing
        // plays.
        Sonido::Reproductor &r = Sonido::Actual();
        r.cerrar();
        if (r.abrir(archivo))
            r.reproducir();
    };
    Enlaces::instalar(g);

    TDatosInforme::AbrirBusqueda = [](TDatosInforme &d) {
        // A cancelled search leaves the report options as they were.
        QString codigo;
        if (buscarProducto(TipoBusqueda::Productos,
                           QStringLiteral("Datos Informe - Busqueda Producto"), codigo)) {
            d.ElegirProducto(codigo);
        }
    };
}

int Ejecutar(QApplication &app, const QStringList &argumentos) {
    InstalarPantallas();
    // The report options dialog, made when a report first asks for it; it lives until the run
    // ends.
    std::unique_ptr<TDatosInforme> datosInforme;
    // Crear captures the local datosInforme by reference, so the hook is only usable while this
    // function runs.
    TDatosInforme::Crear = [&] { datosInforme = std::make_unique<TDatosInforme>(); };
    // Declared after datosInforme, so it is destroyed first and the hook is cleared before the
    // dialog goes. This also happens when Arranque::Ejecutar throws.
    struct Olvidar {
        ~Olvidar() { TDatosInforme::Crear = nullptr; }
    } olvidar;
    const int r = Arranque::Ejecutar(app, argumentos, [] {
        // A receipt printed just before the program was stopped, or left open on the printer.
        BoletasFiscales::Conciliar();
    });
    // OprVenta is cleared only when it points at the screen owned here, so a screen set elsewhere
    // is left alone. The owned screen is then destroyed before returning.
    if (OprVenta == operacionCreada.get())
        OprVenta = nullptr;
    operacionCreada.reset();
    return r;
}

} // namespace Programa
