// The books agree: one shop history, made through the program's own save paths, then every
// report run through its button and options dialog; each figure read from the rendered report
// against the same figure from SQL, and the reports against each other.

#include "back_office/DatosBodega.h"
#include "back_office/DatosCompra.h"
#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Pantallas.h"
#include "reports/DialogoInforme.h"
#include "reports/MenuInformes.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/DatosEventos.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/LineasVenta.h"
#include "sale_room/Opventa.h"
#include "sale_room/Promociones.h"
#include "tests/reports/TextoPdf.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// RUT shared by the seeded customer, his credit sales and debt payments, and the event crew
// member.
const QString Rut = QStringLiteral("11111111-1");

// The shop of the operation tests, with a day of its history: sales (cash with rounding, card
// plus cash, by cheque, a typed discount, a night surcharge, a weighed product, one below the
// receipt minimum), receipt, passbook and part-cash credit, credit returns, a debt payment of
// each kind, a cash return, shrinkage, owner's use, containers in and out, money in and out, a
// purchase with a discount, a return to the supplier, a quick purchase, stock counted up and
// down, a move from the warehouse to the floor, a sale note and the sale that charges it, a
// promotion, an event's consumption and its bill, and a receipt of the fiscal printer after
// one it voided.
class HistoriaTienda : public TiendaOperacion {
protected:
    // Global settings are changed here (IVA, later the printer mode), and TearDown puts them back
    // because Ajustes::Actual() outlives the test.
    void SetUp() override {
        TiendaOperacion::SetUp();
        Ajustes::Actual().tienda.IVA = 0.19;
        // Product 0003 gets a gross price of 1990 and a net price of 1990 / 1.19, so IVA splits
        // agree with the 0.19 set above.
        T().ejecutar("update MAESPRDT set PRECIOVENTA = 1990, PRECIONETO = 1990 / 1.19 "
                     "where CODIDBASICO = '0003'");
        // Container product 0004, with stock on the business and floor levels, for the
        // containers-in and containers-out operations.
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = "0004",
                                                .descripcion = "Envase",
                                                .medida = "Unidad",
                                                .impuesto = 2,
                                                .costo = 150,
                                                .precioVenta = 250,
                                                .costoNeto = 150,
                                                .precioNeto = 250,
                                                .stock = Semilla::Stock{.minNegocio = 0,
                                                                        .maxNegocio = 0,
                                                                        .minSala = 0,
                                                                        .maxSala = 0,
                                                                        .actualNegocio = 10,
                                                                        .actualSala = 10,
                                                                        .actualBod = 0}});
        T().commit();
        // Today is read from the database, not the local clock. The saves below stamp database
        // time, and the report periods must match those dates.
        hoy = T().escalar("select current_date from rdb$database").toDate();
        T().commit();
        // The whole history is written before the dialogs and the menu exist. Those are created
        // afterwards, just for running the reports.
        Historia();
        opciones = std::make_unique<TDatosInforme>();
        menu = std::make_unique<TMenuInformes>();
        pdf = dir->path() + "/libros.pdf";
        // Every menu report goes to the one PDF path instead of a preview.
        menu->Destino = {Informe::Salida::Pdf, 1, pdf};
        // The member responder answers dialogs raised while the reports run.
        Dialogos::instalar(&r);
    }
    // Undoes SetUp in reverse: the dialog hook and the fiscal printer hooks are cleared and the
    // changed settings restored. The widgets are destroyed before the base fixture shuts down.
    void TearDown() override {
        Dialogos::instalar(nullptr);
        FiscalPrinter::fijarAvisoAnulada({});
        FiscalPrinter::fijarFabrica({});
        Ajustes::Actual().tienda.ModoBoletaFiscal = false;
        Ajustes::Actual().equipo.DirExportacion.clear();
        menu.reset();
        opciones.reset();
        Ajustes::Actual().tienda.IVA = 0;
        TiendaOperacion::TearDown();
    }

    // A sale line: quantity, unit price, stored subtotal and an optional discount that defaults to
    // zero.
    struct Linea {
        const char *cod;
        double cant, precio, subtotal, descuento = 0;
    };
    // One operation through the operation screen's save, from scratch lines of sale 1.
    void operacion(int tipo, std::initializer_list<Linea> lineas, const QString &forma = "EFECTIVO",
                   std::vector<ReglasOperacion::LineaCaja> caja = {}, double parteCredito = 0,
                   std::function<void(DatosOperacion &)> ajustar = {}) {
        DatosOperacion d;
        d.tipo = tipo;
        d.venta = 1;
        for (const Linea &l : lineas) {
            const QString desc =
                T().escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = ?", {l.cod})
                    .toString();
            // Lines are written into sale 1's scratch table with TOTAL = subtotal − discount,
            // which is how the operation screen leaves them before saving.
            T().ejecutar(
                QString("insert into %1 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                        "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, ?, ?, ?, ?, ?, ?, "
                        "'CAJA1')")
                    .arg(LineasVenta::TablaVenta(1)),
                {l.cod, desc, l.precio, l.cant, l.subtotal, l.descuento, l.subtotal - l.descuento});
            // The header totals are the sum of the lines. Subtotal 3000 with discount 300 gives
            // total 2700.
            d.subtotal += l.subtotal;
            d.descuento += l.descuento;
        }
        // Committed before the save so the lines are in the database when GrabarOperacion reads
        // them.
        T().commit();
        d.total = d.subtotal - d.descuento;
        d.vendedor = 7;
        d.afectoOperacion = d.total;
        d.tipoDocumento = "BOLETA";
        d.formaPago = forma;
        d.parteCredito = parteCredito;
        d.lineasCaja = std::move(caja);
        // Types 2 to 5 carry an authorising user and a cause. This covers the shrinkage, cash
        // return and owner's use in Historia.
        if (tipo >= 2 && tipo <= 5) {
            d.idAux = "jefe";
            d.causaAux = "vencido";
        }
        // Runs after the defaults, so a caller can overwrite any field, including totals, credit
        // data or the ticket list.
        if (ajustar)
            ajustar(d);
        GrabarOperacion g;
        // With anulaBoleta set, a first save runs while the printer fails closing the payment and
        // must come back NoGrabada. The failure is then cleared for the real save.
        if (anulaBoleta) {
            // The printer fails closing the receipt, which it voids; the cashier keeps nothing
            // and saves again.
            fallasFiscales("error cerrarpago 1\n");
            const ResultadoGrabacion::Estado e = TOprVenta::GrabarConAvisos(g, d).estado;
            fallasFiscales("");
            ASSERT_EQ(e, ResultadoGrabacion::NoGrabada);
        }
        // Every operation must end up saved. The scratch table is then emptied so the next
        // operation starts from its own lines only.
        ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
    // A cash adjustment as the cash adjustment screen files it, now.
    void ajuste(int codigo, double monto, const char *causa) {
        // Time is read from the database so the adjustment falls on the same day as hoy.
        const QDateTime ahora =
            T().escalar("select current_timestamp from rdb$database").toDateTime();
        T().commit();
        ASSERT_TRUE(APICaja::RegistraAjusteCaja(ahora.date(), ahora, codigo, monto, "jefe", causa,
                                                "ana", Ajustes::Actual().caja.NumeroCaja));
    }
    // A purchase (or a return to the supplier) of the purchase screen, filed today; a quick
    // purchase brings its lines with the document.
    void compra(bool esCompra, const char *cod, double cantidad, double costoBruto,
                bool rapida = false, double descuento = 0) {
        // A purchase is dated at midnight of hoy and timed at the database's current moment, the
        // same FECHA/HORA split the reports filter on.
        const QDateTime fecha(hoy, QTime(0, 0));
        const QDateTime hora =
            T().escalar("select current_timestamp from rdb$database").toDateTime();
        T().commit();
        DatosCompra::Linea linea;
        dm->Guardar([&](bd::Transaccion &t) {
            DatosCompra::NuevaCompra(t, "CAJA1");
            DatosCompra::Linea l;
            l.codigo = cod;
            l.fecha = fecha;
            l.hora = hora;
            l.cantidad = cantidad;
            l.destino = ReglasCompra::Destino::Sala;
            l.margen = 20;
            l.costoBruto = costoBruto;
            // Costs and prices follow IVA 0.19 and a 20 % margin. A gross cost of 595 gives net
            // 500, price 714 and net price 600.
            l.costoNeto = costoBruto / 1.19;
            l.precioVenta = costoBruto * 1.2;
            l.precioNeto = l.costoNeto * 1.2;
            l.descuento = descuento;
            // A quick purchase keeps its line in memory and sends it with the document. Other
            // purchases save the line into the pending purchase first.
            if (rapida)
                linea = l;
            else
                DatosCompra::GrabarLinea(t, "CAJA1", l);
            // Makes sure the quick-purchase supplier exists before the document is registered with
            // its RUT.
            if (rapida)
                DatosCompra::AseguraProveedorRapido(t);
        });
        DatosCompra::Documento d;
        d.rapida = rapida;
        if (rapida)
            d.lineas << linea;
        d.caja = "CAJA1";
        d.fecha = fecha;
        d.hora = hora;
        d.tipoDoc = 2;
        d.rut = rapida ? QString(DatosCompra::RutCompraRapida) : QStringLiteral("76543210K");
        d.descuento = descuento;
        // Distinct document numbers keep the purchase and the return to the supplier from sharing
        // one.
        d.nroFactura = esCompra ? 77 : 78;
        d.compra = esCompra;
        ReglasCompra::Tasas tasas;
        tasas.iva = 0.19;
        // The document is registered in its own saved transaction, dated with hoy.
        dm->Guardar([&](bd::Transaccion &t) { DatosCompra::Registrar(t, d, tasas, hoy); });
    }

    // A sale on the customer's credit: receipt (0), passbook (1) or part cash (2, `contado`);
    // `devolucion` returns goods of a receipt (0) or passbook (1) credit.
    void credito(int clase, std::initializer_list<Linea> lineas, double contado = 0,
                 bool devolucion = false) {
        // Part cash (clase 2) is paid as "EFECTIVO". The other classes go as "CREDITO", and a
        // return is operation type 25.
        operacion(devolucion ? 25 : 1, lineas, clase == 2 ? "EFECTIVO" : "CREDITO", {}, 0,
                  [&](DatosOperacion &d) {
                      CreditoVenta c;
                      c.rut = Rut;
                      c.caja = Ajustes::Actual().caja.NumeroCaja;
                      c.total = d.total;
                      c.repres = "Pedro";
                      c.tipo = devolucion ? 7 : 0;
                      c.tipoCredito = clase == 0 ? 0 : 1;
                      // Payment kind: 1 for a return, 3 for part cash, 2 otherwise.
                      c.tipoPago = devolucion ? 1 : clase == 2 ? 3 : 2;
                      // Only part cash leaves a credit part: 1800 total with 600 cash gives 1200.
                      c.parte = clase == 2 ? d.total - contado : 0;
                      c.tipoCreditoVenta = clase;
                      d.tipoCreditoAux = clase;
                      d.montoContado = contado;
                      d.credito = c;
                  });
    }
    // A debt payment of the given kind by the seeded customer at this box. It must succeed.
    void pago(ReglasCredito::TipoDeuda tipo, double monto) {
        DatosCredito::Pago p;
        p.rut = Rut;
        p.tipo = tipo;
        p.monto = monto;
        p.usuario = "ana";
        p.caja = Ajustes::Actual().caja.NumeroCaja;
        ASSERT_TRUE(DatosCredito::Pagar(p).hecho);
    }

    // The customer is seeded with debt limits of 50000 for receipt and passbook credit, so every
    // credit sale below is accepted.
    void Historia() {
        Semilla::Sembrar(T(), Semilla::Cliente{.rut = Rut,
                                               .codInterno = "C111",
                                               .codBarra = "BB111",
                                               .nombre = "Juan",
                                               .fono = "555",
                                               .direccion = "Calle 1",
                                               .tipoCredito = 2,
                                               .estadoCredito = 2,
                                               .deudaMaxBoleta = 50000,
                                               .deudaMaxLibreta = 50000,
                                               .priFechPago = 5,
                                               .segFechPago = 0,
                                               .deuda = Semilla::Deuda{}});
        T().commit();
        // An opening deposit of 10000 in cash, filed before any sale of the day.
        ajuste(10, 10000, "Sencillo");
        // A weighed product, 0,750 kg at 1990: 1492 as stored and receipted, paid 1490.
        operacion(0, {{"0003", 0.75, 1990, 1492}}, "EFECTIVO", {{"REDONDEO", -2}});
        // Card plus cash.
        operacion(0, {{"0001", 3, 1000, 3000}}, "T. DEBITO", {{"EFECTIVO", 2000}}, 1000);
        // A night surcharge of 100 a unit.
        operacion(0, {{"0001", 2, 1100, 2200}});
        // A typed discount of 300.
        operacion(0, {{"0001", 3, 1000, 3000, 300}});
        // Below the receipt minimum.
        operacion(0, {{"0002", 1, 400, 400}});
        // The 1000 paid back here is one of the three cash outflows the books test expects.
        operacion(3, {{"0001", 1, 1000, 1000}}); // cash return
        operacion(2, {{"0002", 2, 400, 800}});   // shrinkage
        operacion(6, {{"0004", 2, 250, 500}});   // containers in: money out
        operacion(7, {{"0004", 1, 250, 250}});   // containers out: money in
        credito(0, {{"0001", 2, 1000, 2000}});   // receipt credit
        credito(1, {{"0002", 1, 400, 400}});     // passbook credit
        credito(2, {{"0001", 1, 1000, 1000}, {"0002", 2, 400, 800}}, 600); // part cash
        credito(0, {{"0001", 1, 1000, 1000}}, 0, true);                    // receipt credit return
        credito(1, {{"0002", 1, 400, 400}}, 0, true);                      // passbook credit return
        operacion(0, {{"0003", 1, 1990, 1990}}, "CHEQUE");
        operacion(5, {{"0002", 1, 400, 400}}); // owner's use
        pago(ReglasCredito::TipoDeuda::Boleta, 500);
        credito(1, {{"0002", 3, 400, 1200}});
        pago(ReglasCredito::TipoDeuda::Libreta, 400);
        pago(ReglasCredito::TipoDeuda::BolLib, 300);
        ajuste(-1, 5000, "Retiro");
        // A purchase of 10 at 595 with a discount of 5, then a return of 2 units to the supplier.
        compra(true, "0001", 10, 595, false, 5);
        compra(false, "0001", 2, 595);
        compra(true, "0002", 4, 300, true); // quick purchase
        // Stock counted up and down.
        dm->Guardar([&](bd::Transaccion &t) {
            const QDateTime ahora =
                t.escalar("select current_timestamp from rdb$database").toDateTime();
            ReglasProducto::Tasas tasas;
            tasas.iva = 0.19;
            DatosBodega::RegistrarAjuste(t, "0003", {12, 3}, std::nullopt, "jefe", tasas, ahora);
            DatosBodega::RegistrarAjuste(t, "0004", {7, 0}, std::nullopt, "jefe", tasas, ahora);
        });
        // Goods moved from the warehouse to the floor (the move's list emptied, as its screen
        // leaves it).
        dm->Guardar([&](bd::Transaccion &t) {
            DatosBodega::Mover(t, "0003", 2, false, Ajustes::Actual().caja.NumeroCaja);
            // Emptied by box name, while the move itself takes the box number.
            DatosBodega::VaciarLista(t, Ajustes::Actual().caja.NombreCaja);
        });
        // A sale note, then the sale that charges it.
        operacion(16, {{"0002", 2, 400, 800}});
        // The sale note's number is read back as the highest type 16 operation, so the charging
        // sale can list it.
        const QString nota =
            T().escalar("select max(NROOPERACION) from TOTOPERC where TIPOOPERACION = 16")
                .toString();
        T().commit();
        operacion(0, {{"0002", 2, 400, 800}}, "EFECTIVO", {}, 0,
                  [&](DatosOperacion &d) { d.listaTicket = {nota}; });
        // A promotion of two units at 750 on a sale of three, applied as "&Aceptar" does.
        T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P2', 'Dos leches')");
        T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                     "CANTIDAD) values ('P2', '0001', 0, 750, 2)");
        T().commit();
        // The promotion is applied inside the save's adjustment. Its discount is added, and the
        // total becomes the promotion's total.
        operacion(0, {{"0001", 3, 1000, 3000}}, "EFECTIVO", {}, 0, [&](DatosOperacion &d) {
            const Promociones::Ronda r = dm->Guardar(
                [&](bd::Transaccion &t) { return Promociones::AplicarRonda(t, "P2", 1); });
            // Exactly one application is expected for three units against a two-unit promotion.
            ASSERT_EQ(r.aplicaciones, 1);
            d.descuento += r.descuento;
            d.total = d.afectoOperacion = r.totalConPromocion;
        });
        evento();
        fiscal();
    }
    // An event's consumption, then its bill on the crew's passbook.
    void evento() {
        // Lines of sale 1 that the event consumption then takes up.
        linea(1, "0001", 2, 1000);
        linea(1, "0002", 1, 400);
        DatosEventos::Consumo c;
        c.nuevo = "Once";
        c.caja = "CAJA1";
        c.vendedor = 7;
        const DatosEventos::ResultadoConsumo rc = DatosEventos::RegistrarConsumo(*dm, c);
        ASSERT_EQ(rc.estado, DatosEventos::ResultadoConsumo::Registrado);
        // The crew member row links the customer's RUT to the event so the bill can be charged to
        // him.
        T().ejecutar("insert into TRIPEVE (CODEVENTO, RUT, NOMBRE) values (?, ?, 'Juan')",
                     {rc.codigo, Rut});
        T().commit();
        DatosEventos::Factura f;
        f.codigo = rc.codigo;
        f.nombre = "Once";
        // The bill is for the total the consumption recorded.
        f.total = DatosEventos::TotalConsumo(*dm, rc.codigo);
        f.ruts = {Rut};
        f.usuario = "ana";
        ASSERT_EQ(DatosEventos::Facturar(*dm, f).estado, DatosEventos::ResultadoFactura::Facturada);
    }
    // A sale whose receipt the fiscal printer prints and numbers.
    void fiscal() {
        // The printer mode is saved and restored after the sale. The other fiscal settings are
        // reset in TearDown.
        const ModoImpresion tipo = Ajustes::Actual().tienda.TipoImpresora;
        Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
        Ajustes::Actual().tienda.ModoBoletaFiscal = true;
        Ajustes::Actual().equipo.ImprimeBoleta = true;
        Ajustes::Actual().equipo.GrabaBoleta = true;
        // The export folder receives VentasAnuladas.txt, which is checked below.
        Ajustes::Actual().equipo.DirExportacion = Rutas::En(dir->path(), "exportar");
        ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion));
        // The correlative is reset to 0 before the fiscal printer is installed.
        T().ejecutar("update CORRELATIVO set CORRELATIVO = 0");
        T().commit();
        BoletasFiscales::Instalar();
        {
            // Scoped to this block so its answers apply only to the fiscal sale's prompts.
            RespondedorLibre cajero;
            cajero.responde(QString::fromUtf8("¿ Desea grabar internamente esta venta"), false)
                .responde("Impresora NO ACCESIBLE", true)
                .responde("Desea Iniciar la Jornada Fiscal?", false);
            // This one sale goes through the failing save first, then the real save.
            anulaBoleta = true;
            operacion(0, {{"0001", 2, 1000, 2000}});
            anulaBoleta = false;
        }
        Ajustes::Actual().tienda.TipoImpresora = tipo;
        Ajustes::Actual().tienda.ModoBoletaFiscal = false;
        // The last receipt number from the printer's memory must be positive and have exactly one
        // BOLETAS row.
        const int numero = memoriaFiscal()["ultimaBoleta"].toInt();
        ASSERT_GT(numero, 0) << "the printer printed the receipt";
        ASSERT_EQ(contar("select count(*) from BOLETAS where BOLETA = ?", {numero}), 1);
        // The void receipt before it is logged, with no receipt row.
        ASSERT_EQ(contar("select count(*) from BOLETAS where BOLETA = ?", {numero - 1}), 0);
        // The voided receipt, numbered one less, is recorded in the export folder's log.
        QFile log(QDir(Ajustes::Actual().equipo.DirExportacion).filePath("VentasAnuladas.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QString::fromUtf8(log.readAll())
                        .contains(QString::fromUtf8("BOLETA FISCAL N° %1 ").arg(numero - 1)));
    }

    // The next options dialog is confirmed with today's dates, after `llenar`.
    void confirmar(std::function<void(TDatosInforme &)> llenar = {}) {
        // Dates are typed as d/MM/yyyy, and the hours cover the whole day.
        const QString d = hoy.toString("d/MM/yyyy");
        // Queued before the button is pressed. It fills the next options dialog, applies any extra
        // choices, then clicks OK.
        Pantallas::encolarGuion([=, this](QDialog *) {
            opciones->FechDe->setText(d);
            opciones->FechHa->setText(d);
            opciones->HoDe->setText("00:00");
            opciones->HoHa->setText("23:59");
            if (llenar)
                llenar(*opciones);
            opciones->OK->click();
        });
    }
    // The text of the report a menu button renders.
    QString informe(const char *boton, std::function<void(TDatosInforme &)> llenar = {}) {
        // Removes the old PDF so an unrendered report returns empty text instead of the previous
        // report.
        QFile::remove(pdf);
        confirmar(llenar);
        // A missing button returns empty text, which the books test rejects.
        auto *b = menu->findChild<QPushButton *>(boton);
        if (!b)
            return {};
        menu->show();
        b->setFocus();
        // The report is started by Return on the focused button, as a user would.
        QTest::keyClick(b, Qt::Key_Return);
        return QFile::exists(pdf) ? TextoPdf(pdf) : QString();
    }
    // Turns a decimal comma into a point before converting: "2,5" gives 2.5.
    static double numero(const QString &s) { return QString(s).replace(',', '.').toDouble(); }
    // The figures of the last line the report captions "Total".
    static QVector<double> totales(const QString &texto) {
        // Each line that starts with "Total " replaces the result, so only the last such line
        // counts. "Total 1490 -300 2,5" gives {1490, −300, 2.5}.
        QVector<double> r;
        for (const QString &l : texto.split('\n'))
            if (l.trimmed().startsWith(QLatin1String("Total "))) {
                r.clear();
                // Matches signed integers and comma decimals. Thousands separators would split one
                // figure into several.
                static const QRegularExpression cifra(QStringLiteral("-?\\d+(,\\d+)?"));
                for (auto it = cifra.globalMatch(l); it.hasNext();)
                    r << numero(it.next().captured());
            }
        return r;
    }
    static double figura(const QString &texto, const QString &rotulo) {
        // First integer after the label. If the label is missing, NaN is returned, so EXPECT_NEAR
        // fails instead of comparing with zero.
        const auto m = QRegularExpression(rotulo + QStringLiteral("\\s+(-?\\d+)\\b")).match(texto);
        return m.hasMatch() ? m.captured(1).toDouble() : qQNaN();
    }
    double sql(const QString &consulta) {
        // The two placeholders of any query here are bound to midnight of hoy and of the next day.
        const double v = T().escalar(consulta, {QDateTime(hoy, QTime(0, 0)),
                                                QDateTime(hoy.addDays(1), QTime(0, 0))})
                             .toDouble();
        T().commit();
        return v;
    }

    // Today as the database sees it. Both the history and the report periods use it.
    QDate hoy;
    // Makes the next operation go through the failing fiscal save first.
    bool anulaBoleta = false;
    // Answers the dialogs of the report runs. It is installed in SetUp and removed in TearDown.
    RespondedorGuion r;
    std::unique_ptr<TDatosInforme> opciones;
    std::unique_ptr<TMenuInformes> menu;
    QString pdf;
};

// Half-open day filter with two placeholders, for appending to queries passed to sql.
const char *const Periodo = " FECHA >= ? and FECHA < ? ";

TEST_F(HistoriaTienda, LosLibrosCuadran) {
    // The cash report needs this box picked in its combo. The other reports take only the dates.
    auto caja = [](TDatosInforme &d) {
        d.ComboCaja->setCurrentIndex(d.ComboCaja->findText(Ajustes::Actual().caja.NombreCaja));
    };
    const QString movCaja = informe("Caja", caja);
    const QString brutas = informe("VentasBrutas");
    const QString ranking = informe("InfRanking");
    const QString familia = informe("BbtRankFam");
    const QString cuadro = informe("CuadroMercaderia");
    const QString utilPeriodo = informe("UtilPeriodo");
    const QString utilProducto = informe("UtilProducto");
    const QString comprasTot = informe("ComprasTot");
    const QString listComp = informe("ListComp");
    const QString deudores = informe("Deudores");
    // A report that did not render gives empty text and stops the test here.
    for (const QString *t : {&movCaja, &brutas, &ranking, &familia, &cuadro, &utilPeriodo,
                             &utilProducto, &comprasTot, &listComp, &deudores})
        ASSERT_FALSE(t->isEmpty());

    const double ventas = sql(QString("select sum(TOTAL) from TOTOPERC where TIPOOPERACION in "
                                      "(0, 1, 27, 28) and") +
                              Periodo);
    // Cash returns (type 3) and credit returns (type 25).
    const double devoluciones = sql(
        QString("select sum(TOTAL) from TOTOPERC where TIPOOPERACION in (3, 25) and") + Periodo);
    const double saldoCaja = APICaja::ObtenerSaldoCaja(Ajustes::Actual().caja.NumeroCaja);
    // Rows with ESCOMPRA = 0 are added and the rest are subtracted by absolute value, whatever
    // sign they are stored with.
    const double compras =
        sql(QString("select sum(TOTAL) from COMPRAS where ESCOMPRA = 0 and") + Periodo) -
        sql(QString("select sum(abs(TOTAL)) from COMPRAS where ESCOMPRA <> 0 "
                    "and") +
            Periodo);
    const QString lineasCompra =
        QString("select sum(L.CANTIDAD * L.COSTONETO) from COMPRAS C join PRODCOMP L on "
                "L.NRODOCUMENTO = C.NRODOC where C.ESCOMPRA %1 and C.FECHA >= ? and C.FECHA < ?");
    // Same split at line level: quantity × net cost of each document's lines.
    const double comprasLineas = sql(lineasCompra.arg("= 0")) - sql(lineasCompra.arg("<> 0"));

    const QVector<double> tBrutas = totales(brutas), tRanking = totales(ranking),
                          tFamilia = totales(familia), tCuadro = totales(cuadro),
                          tUtil = totales(utilPeriodo), tUtilPr = totales(utilProducto),
                          tCompras = totales(comprasTot), tListComp = totales(listComp),
                          tDeudores = totales(deudores);
    // Each report's "Total" line must carry the expected number of figures. The indexes used in
    // the table below rely on these counts.
    ASSERT_EQ(tDeudores.size(), 1) << deudores.toStdString();
    const double deudas =
        T().escalar("select sum(DEUDABOLETA + DEUDALIBRETA) from TOTDEUDA").toDouble();
    T().commit();
    ASSERT_EQ(tBrutas.size(), 1) << brutas.toStdString();
    ASSERT_EQ(tRanking.size(), 1) << ranking.toStdString();
    ASSERT_EQ(tFamilia.size(), 5) << familia.toStdString();
    ASSERT_EQ(tCuadro.size(), 5) << cuadro.toStdString();
    ASSERT_EQ(tUtil.size(), 3) << utilPeriodo.toStdString();
    ASSERT_EQ(tUtilPr.size(), 3) << utilProducto.toStdString();
    ASSERT_EQ(tCompras.size(), 1) << comprasTot.toStdString();
    ASSERT_EQ(tListComp.size(), 1) << listComp.toStdString();

    // Read from the cash report by label. A missing label gives NaN and fails the first check.
    const double apertura = figura(movCaja, "Saldo inicial"),
                 cierre = figura(movCaja, "Saldo final");
    const double ingresos = figura(movCaja, "INGRESOS"), egresos = figura(movCaja, "EGRESOS");
    // Each entry pairs a figure from a report with its expected figure from SQL or from another
    // report, checked within 0.5.
    const struct {
        const char *invariante;
        double informe, esperado;
    } libros[] = {
        {"caja: apertura + ingresos - egresos = cierre", apertura + ingresos - egresos, cierre},
        {"caja: cierre = saldo de la caja", cierre, saldoCaja},
        {"caja: egresos = retiro + devolucion + envases", egresos, 5000 + 1000 + 500},
        {"Varios Deudores = TOTDEUDA", tDeudores[0], deudas},
        {"Ventas Brutas = ventas de TOTOPERC", tBrutas[0], ventas},
        {"Ventas por Familia contado + credito = ventas", tFamilia[0] + tFamilia[1], ventas},
        {"Ventas por Familia neto = ventas - devoluciones", tFamilia[4], ventas - devoluciones},
        {"Ranking = ventas - devoluciones", tRanking[0], ventas - devoluciones},
        {"Utilidades por Periodo venta = Cuadro venta", tUtil[0], tCuadro[1]},
        {"Utilidades por Periodo costo = Cuadro costo", tUtil[1], tCuadro[2]},
        {"Utilidades por Periodo utilidad = Cuadro venta - costo", tUtil[2],
         tCuadro[1] - tCuadro[2]},
        {"Utilidades por Producto venta = Cuadro venta", tUtilPr[0], tCuadro[1]},
        {"Utilidades por Producto costo = Cuadro costo", tUtilPr[1], tCuadro[2]},
        {"Utilidades por Producto utilidad = Cuadro venta - costo", tUtilPr[2],
         tCuadro[1] - tCuadro[2]},
        {"Compras Totalizadas = compras - devoluciones de COMPRAS", tCompras[0], compras},
        {"Listado Compras = lineas compradas - devueltas", tListComp[0], comprasLineas},
    };
    for (const auto &l : libros)
        EXPECT_NEAR(l.informe, l.esperado, 0.5) << l.invariante;

    // Each product's closing stock in the goods table is its stock.
    for (const bd::Fila &f :
         T().consultar("select CODIDBASICO, ACTUALNEGOCIO from MAESTOCK order by 1")) {
        const QString cod = f[0].toString().trimmed();
        // The product code, one word, then five figures. The fifth is compared with the product's
        // ACTUALNEGOCIO stock.
        const auto m =
            QRegularExpression("\\n\\s*" + cod +
                               "\\s+\\S+\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)")
                .match(cuadro);
        ASSERT_TRUE(m.hasMatch()) << cod.toStdString() << cuadro.toStdString();
        // Closing stock is compared to the thousandth, enough for the weighed quantities.
        EXPECT_NEAR(numero(m.captured(5)), f[1].toDouble(), 0.0005) << cod.toStdString();
    }
    T().commit();
}

} // namespace
