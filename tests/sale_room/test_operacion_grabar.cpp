/*
 * Tests saving a till operation with GrabarOperacion, mostly through TOprVenta::GrabarConAvisos,
 * where scripted responders stand in for the cashier's answers to notices and questions. The
 * Grabar fixture builds on TiendaOperacion's database helpers (linea, contar, stock, sumaCaja,
 * T()) and counts save sounds through the EnlacesOperacion::SonarGrabar hook. GrabarFiscal adds
 * fiscal-printer settings, a counter reset to 0 and an export folder whose VentasAnuladas.txt log
 * it reads back. Most tests fill the scratch lines, run one or more saves and compare the rows in
 * TOTOPERC, BOLETAS, TRXCAJA, stock and CORRELATIVO with the printer's memory. Looping tests clear
 * TMPVENTA and commit between cases, so each save sees only its own lines.
 */
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/EmuladorFiscal.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Opventa.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Espera.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <thread>

namespace {

// Notice expected when a save ends in a database error; tests compare both the shown notice and
// r.aviso with this exact text.
const char *const ProblemasConLaBase = "Problemas con la Base. Contacte su Distribuidor.";

// Asked when the fiscal receipt could not be printed: yes stores the sale without a receipt
// (boletaFiscal -1), no leaves it unsaved.
const QString PreguntaFiscal = QString::fromUtf8(
    "La Impresora Fiscal  tiene un problema y NO pudo imprimir la BOLETA. Por favor revise su "
    "impresora antes de realizar una nueva venta. ¿ Desea grabar internamente esta venta en su "
    "computador ?");
// Asked when the printer cannot be reached; in these tests it comes before PreguntaFiscal whenever
// the printer is set not to respond.
const QString NoAccesible =
    QStringLiteral("Impresora NO ACCESIBLE, revise la impresora, desea continuar?");

// `afectoVenta` is the taxable part the sale entry summed; 0 has the save read the lines.
DatosOperacion venta(int tipo, double total, double afecto, int v = 1, double afectoVenta = 0) {
    // Builds a BOLETA sale by seller 7 whose subtotal equals its total, so it has no discount
    // unless the caller adds one; e.g. venta(0, 2400, 2000, 1, 2000) is a 2400 sale with 2000
    // taxable, both on the operation and as summed by the entry.
    DatosOperacion d;
    d.afectoVenta = afectoVenta;
    d.tipo = tipo;
    d.venta = v;
    // Subtotal and total share one value; tests that need a discount overwrite them afterwards, as
    // ventaNueva does with subtotal 2000, descuento 100 and total 1900.
    d.subtotal = d.total = total;
    d.vendedor = 7;
    d.afectoOperacion = afecto;
    d.tipoDocumento = "BOLETA";
    return d;
}

} // namespace

// One GrabarOperacion g serves every save in a test, so what it keeps between saves (such as
// BoletaImpresa) carries over unless Olvidar is called.
class Grabar : public TiendaOperacion {
protected:
    void SetUp() override {
        TiendaOperacion::SetUp();
        sonidos = 0;
        // Swaps the save-sound hook for a counter so tests can check the save plays nothing;
        // TearDown installs an empty hook so no lambda capturing this outlives the fixture.
        EnlacesOperacion::SonarGrabar = [this] { ++sonidos; };
    }
    void TearDown() override {
        EnlacesOperacion::SonarGrabar = [] {};
        TiendaOperacion::TearDown();
    }
    int sonidos = 0;
    GrabarOperacion g;
};

TEST_F(Grabar, CadaCasoDeUnaOperacion) {
    // Each case gives the operation type, the printer mode, any extra till lines such as a
    // rounding, the expected operConBol and print flag, and the expected change in the till sum
    // and in the stock of 0001.
    struct Caso {
        const char *nombre;
        int tipo;
        ModoImpresion modo;
        std::vector<ReglasOperacion::LineaCaja> lineasCaja;
        int conBol;
        bool imprime;
        double caja;
        double stock0001;
    } casos[] = {
        {"venta con boleta", 0, ModoImpresion::Texto, {}, 1, true, 2400, -2},
        {"venta redondeada", 0, ModoImpresion::Texto, {{"REDONDEO", -4}}, 1, true, 2396, -2},
        {"merma", 2, ModoImpresion::Texto, {}, 0, false, 0, -2},
        {"devolucion contado", 3, ModoImpresion::Informe, {}, 0, false, -2400, 2},
    };
    // Worked values: the rounded sale puts 2400 - 4 = 2396 in the till, and the cash return takes
    // 2400 out while adding back the 2 units of 0001.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Ajustes::Actual().tienda.TipoImpresora = c.modo;
        // Two units of 0001 at 1000 plus one unit of 0002 at 400 make the 2400 total; the CAJA2
        // line belongs to another till and must stay untouched.
        linea(1, "0001", 2, 1000);
        linea(1, "0002", 1, 400);
        linea(1, "0001", 5, 1000, "CAJA2"); // another till's line
        DatosOperacion d = venta(c.tipo, 2400, 2000, 1, 2000);
        d.lineasCaja = c.lineasCaja;
        // Losses (2) and returns (3) carry an authorizer and a cause, checked below in
        // IDCLIENTEDEVOLUCION and CAUSA of the header row.
        if (c.tipo == 2 || c.tipo == 3) {
            d.idAux = "jefe";
            d.causaAux = "vencido";
        }
        // Deltas are measured instead of absolute values because earlier cases in the loop have
        // already moved the till and the stock.
        const double antes = sumaCaja(), stockAntes = stock("0001");
        // Counter before the save: a receipt save must leave it at contador + 1, and the other
        // types must not move it.
        const int contador = contar("select CORRELATIVO from CORRELATIVO");
        ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(r.operConBol, c.conBol);
        EXPECT_EQ(r.imprimirComprobante, c.imprime);
        // conBol doubles as the counter step: 1 for both receipt cases, 0 for the loss and the
        // return.
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), contador + c.conBol);
        if (c.conBol) {
            EXPECT_EQ(r.boleta, contador + 1);
        }
        EXPECT_DOUBLE_EQ(sumaCaja() - antes, c.caja);
        EXPECT_DOUBLE_EQ(stock("0001") - stockAntes, c.stock0001);
        // The newest header row, which is the one this case has just written.
        auto h = T().primera("select * from TOTOPERC order by NROOPERACION desc");
        EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), c.tipo);
        if (c.tipo == 2 || c.tipo == 3) {
            EXPECT_EQ((*h)["CAUSA"].toString(), "vencido");
            EXPECT_EQ((*h)["IDCLIENTEDEVOLUCION"].toString(), "jefe");
        }
        // Clears every scratch line, CAJA2's included, so the next case starts with only the three
        // lines it adds.
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
    // The save itself plays nothing: the screen plays the save sound once Grabar returns.
    EXPECT_EQ(sonidos, 0);
}

// A 1000 sale with only 400 taxable is expected to give no receipt: operConBol 0, no BOLETAS row,
// and the counter reads 57 afterwards.
TEST_F(Grabar, BajoElMinimoNoHayBoleta) {
    linea(1, "0001", 1, 1000);
    ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, venta(0, 1000, 400));
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.operConBol, 0);
    EXPECT_FALSE(r.imprimirComprobante);
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 0);
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 57);
}

// A save that no receipt will read the lines of afterwards takes this till's scratch lines
// in its own commit; one whose receipt prints from them leaves them for the printing.
TEST_F(Grabar, LasLineasVanConLaVentaSiNingunaBoletaLasLee) {
    // quedan says whether this till's scratch line must survive the save for the receipt printing
    // to read; card payments keep it only in form (Informe) mode.
    struct Caso {
        const char *nombre;
        bool marcada; // "Imprimir" ticked in the sale entry
        ModoImpresion modo;
        const char *forma;
        double total;
        bool quedan;
    } casos[] = {
        {"boleta marcada", true, ModoImpresion::Texto, "EFECTIVO", 2000, true},
        {"sin marcar", false, ModoImpresion::Texto, "EFECTIVO", 2000, false},
        {"bajo el minimo", true, ModoImpresion::Texto, "EFECTIVO", 400, false},
        {"tarjeta en impresora de texto", true, ModoImpresion::Texto, "T. DEBITO", 2000, false},
        {"tarjeta en formulario", true, ModoImpresion::Informe, "T. DEBITO", 2000, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Ajustes::Actual().tienda.TipoImpresora = c.modo;
        // A single line of two units at half the total, so the lines add up to c.total (2000, or
        // 400 in the under-minimum case).
        linea(1, "0001", 2, c.total / 2);
        linea(1, "0001", 5, 1000, "CAJA2"); // another till's line
        // A promo row for this till's sale 1; every case expects it gone after the save, whether
        // or not the lines stay.
        T().ejecutar("insert into VENTAPROMO (CAJA, VENTA) values ('CAJA1', 1)");
        T().commit();
        DatosOperacion d = venta(0, c.total, c.total, 1, c.total);
        d.formaPago = c.forma;
        d.boletaMarcada = c.marcada;
        const ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        // lineasBorradas reports what the save did with the scratch lines, so it must be the
        // opposite of quedan.
        EXPECT_EQ(r.lineasBorradas, !c.quedan);
        EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA1'"), c.quedan ? 1 : 0);
        EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA2'"), 1);
        EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 0);
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
}

// A 5000 card sale where the change dialog also recorded 2997 cash and a 3 rounding; the drawer
// ends up with what was received.
TEST_F(Grabar, TarjetaYEfectivoSumanLoRecibido) {
    linea(1, "0001", 5, 1000);
    DatosOperacion d = venta(0, 5000, 5000);
    d.formaPago = "T. DEBITO";
    d.parteCredito = 2003;
    d.lineasCaja = {{"EFECTIVO", 2997}, {"REDONDEO", 3}}; // the change dialog's lines
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
    // 5003 = 2003 on the card + 2997 cash + 3 rounding, which is more than the 5000 sale total.
    EXPECT_DOUBLE_EQ(sumaCaja(), 5003);
    EXPECT_EQ(contar("select count(*) from TRXCAJA"), 3);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAUSA in ('EFECTIVO', "
                                 "'REDONDEO')").toDouble(), 3000) << "the cash the drawer kept";
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAUSA = 'T. DEBITO'")
                         .toDouble(), 2003) << "what the card took";
    // All three drawer rows belong to the operation just saved, the one with the highest
    // NROOPERACION.
    EXPECT_EQ(contar("select count(*) from TRXCAJA where NROOPERACION = (select max(NROOPERACION) "
                     "from TOTOPERC)"), 3);
    // The database's OBTENERSALDOCAJA for till 1 must agree with the row sum.
    EXPECT_DOUBLE_EQ(T().procedimiento("OBTENERSALDOCAJA", {{"CAJA", 1}})[0].toDouble(), 5003);
}

TEST_F(Grabar, NotasCobradasSoloSiPendientes) {
    // Three sale notes (type 16) are saved from sale slot 2; each one's r.boleta is then used as
    // its NROOPERACION.
    int notas[3];
    for (int &n : notas) {
        linea(2, "0001", 1, 1000);
        DatosOperacion d = venta(16, 1000, 1000, 2);
        ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        n = r.boleta;
        // Slot 2 keeps its scratch lines in TMPVENT2, which is cleared before the next note.
        T().ejecutar("delete from TMPVENT2");
        T().commit();
    }
    // Three notes of one unit each leave 0001 at 10.
    EXPECT_DOUBLE_EQ(stock("0001"), 10) << "a sale note moves no stock";
    // TIPODOC 2 on the third note plays a note annulled elsewhere after it was loaded into the
    // sale.
    T().ejecutar("update TOTOPERC set TIPODOC = 2 where NROOPERACION = ?", {notas[2]});
    T().commit();
    linea(1, "0001", 3, 1000);
    DatosOperacion d = venta(0, 3000, 3000);
    d.listaTicket = {QString::number(notas[0]), QString::number(notas[1]),
                     QString::number(notas[2])};
    {
        // One of them annulled since it was loaded: the whole sale is refused, nothing marked.
        RespondedorGuion r;
        r.espera(QString::fromUtf8("NOTA DE VENTA NO ESTA DISPONIBLE O YA FUE PROCESADA\nPOR FAVOR "
                                   "GENERAR UNA NUEVA NOTA DE VENTA"));
        // A single note that is no longer pending refuses the whole sale.
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::NoGrabada);
    }
    // After the refusal no stock has moved and the two pending notes still read TIPODOC 0.
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contar("select TIPODOC from TOTOPERC where NROOPERACION = ?", {notas[i]}),
                  i < 2 ? 0 : 2);
    // Dropping the annulled note lets the same sale save: its 3 units take 0001 from 10 to 7, the
    // two notes turn to TIPODOC 1 and the third keeps 2.
    d.listaTicket.removeLast();
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
    EXPECT_DOUBLE_EQ(stock("0001"), 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contar("select TIPODOC from TOTOPERC where NROOPERACION = ?", {notas[i]}),
                  i < 2 ? 1 : 2);
}

TEST_F(Grabar, ErrorDeLaBaseNoDejaRastro) {
    linea(1, "0001", 1, 1000);
    // A promo row that a successful save would clear; it must survive the failed one.
    T().ejecutar("insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA) values ('0001', 1, 1, 'CAJA1')");
    // With CORRELATIVO empty, this receipt save ends in ErrorBase.
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    DatosOperacion d = venta(0, 1000, 1000);
    d.lineasCaja = {{"REDONDEO", -4}};
    {
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::ErrorBase);
    }
    // None of the tables a save writes keeps any row from the failed attempt.
    for (const char *tabla : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXCAJA", "BOLETAS"})
        EXPECT_EQ(contar(QString("select count(*) from %1").arg(tabla)), 0) << tabla;
    EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 1);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 1) << "the operation stays to retry";
    EXPECT_EQ(sonidos, 0);
}

// A shop whose fiscal printer prints the receipts: its counter stands where the new printer
// stands, and the cancelled-sales log goes to an export folder.
class GrabarFiscal : public Grabar {
protected:
    // Fiscal mode with receipt printing and recording on, the counter set to 0 to match a printer
    // with no receipts yet, and the export folder created for the cancelled-sales log.
    void SetUp() override {
        Grabar::SetUp();
        Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
        Ajustes::Actual().tienda.ModoBoletaFiscal = true;
        Ajustes::Actual().equipo.ImprimeBoleta = true;
        Ajustes::Actual().equipo.GrabaBoleta = true;
        T().ejecutar("update CORRELATIVO set CORRELATIVO = 0");
        T().commit();
        Ajustes::Actual().equipo.DirExportacion = Rutas::En(dir->path(), "exportar");
        ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion));
        BoletasFiscales::Instalar();
    }
    void TearDown() override {
        // Resets the printer's annulled notice and its factory, so a printer swapped in by one
        // test (MuereTras) does not reach the next.
        FiscalPrinter::fijarAvisoAnulada({});
        FiscalPrinter::fijarFabrica({});
        Ajustes::Actual().equipo.DirExportacion.clear();
        Grabar::TearDown();
    }
    // Reads the cancelled-sales log, or gives an empty string if it was never written.
    QString registro() const {
        QFile f(QDir(Ajustes::Actual().equipo.DirExportacion).filePath("VentasAnuladas.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A fresh sale of two units of 0001 with 100 off.
    DatosOperacion ventaNueva() {
        // Clears the scratch lines first so repeated calls always give exactly these lines: 2 x
        // 1000 = 2000 subtotal, 100 off, 1900 total, all taxable.
        T().ejecutar("delete from TMPVENTA");
        T().commit();
        linea(1, "0001", 2, 1000);
        DatosOperacion d = venta(0, 1900, 1900, 1, 2000);
        d.subtotal = 2000;
        d.descuento = 100;
        return d;
    }
};

TEST_F(GrabarFiscal, ImprimeYGuardaElNumeroFiscal) {
    linea(1, "0001", 2, 1000);
    linea(1, "0002", 1, 400);
    // 1.5 units at 2000 make 3000, so the lines add up to 2000 + 400 + 3000 = 5400, which
    // r.montoPago is expected to carry.
    linea(1, "0003", 1.5, 2000);
    DatosOperacion d = venta(0, 5400, 5000, 1, 5000);
    d.formaPago = "O. COMPRA";
    ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    // The first receipt on a printer at 0 is number 1; it becomes the operation's receipt number,
    // the printer's last receipt and the counter.
    EXPECT_EQ(r.boletaFiscal, 1);
    EXPECT_EQ(r.boleta, 1) << "the fiscal number is the receipt number";
    EXPECT_EQ(r.montoPago, 2000 + 400 + 3000);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 1);
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 1);
    EXPECT_EQ(contar("select count(*) from BOLETAS where BOLETA = 1"), 1);
}

// A receipt the printer printed is recorded whatever the till's "Registrar Boleta" choice or
// the minimum receipt says: its row, its number on the sale and the counter; comparing the
// printer with the counter then finds nothing to report.
TEST_F(GrabarFiscal, LaBoletaImpresaSiempreSeRegistra) {
    struct {
        const char *nombre;
        bool graba;
        double minimo;
    } casos[] = {
        {"Registrar Boleta apagado", false, 500},
        {"bajo el minimo", true, 5000},
    };
    // Neither Registrar Boleta off nor a 5000 minimum above the 1900 sale keeps a printed receipt
    // from being recorded.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        RespondedorGuion nada; // nothing is shown or asked
        Ajustes::Actual().equipo.GrabaBoleta = c.graba;
        Ajustes::Actual().tienda.MinimoBoleta = c.minimo;
        const ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, ventaNueva());
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        // The printer's last printed number drives every check that follows.
        const int n = memoriaFiscal()["ultimaBoleta"].toInt();
        ASSERT_GT(n, 0);
        EXPECT_EQ(r.boletaFiscal, n);
        EXPECT_EQ(r.boleta, n);
        EXPECT_EQ(contar("select NRODOC from TOTOPERC order by NROOPERACION desc rows 1"), n);
        EXPECT_EQ(contar("select count(*) from BOLETAS where BOLETA = ? and MONTO = 1900", {n}), 1);
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), n);
        // Reconciling afterwards leaves the counter unchanged and logs nothing, because the
        // printed receipt already has its saved sale.
        BoletasFiscales::Conciliar();
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), n);
        EXPECT_FALSE(registro().contains("BOLETA FISCAL")) << registro().toStdString();
    }
}

// 1001 off a 2000 subtotal is just over half, so the save is refused: the printer's last receipt
// stays 0 and no header row is written.
TEST_F(GrabarFiscal, DescuentoSobreLaMitadSeRechaza) {
    linea(1, "0001", 2, 1000);
    DatosOperacion d = venta(0, 2000, 2000, 1, 2000);
    d.descuento = 1001;
    d.total = 999;
    {
        RespondedorGuion r;
        r.espera(QString::fromUtf8("Para Boletas Fiscales el descuento no puede exceder el 50% del "
                                   "Subtotal. Por favor modifique precio y/o descuentos."));
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Rechazada);
    }
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 0);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}

TEST_F(GrabarFiscal, ImpresoraCaida) {
    linea(1, "0001", 2, 1000);
    // Makes the printer stop responding for the saves that follow.
    fallasFiscales("noresponde\n");
    {
        RespondedorGuion r;
        // The cashier declines to go on with the unreachable printer and then declines to save
        // without a receipt, so nothing is stored.
        r.pregunta(NoAccesible, false).pregunta(PreguntaFiscal, false);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(0, 2000, 2000, 1, 2000)).estado,
                  ResultadoGrabacion::NoGrabada);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    // Olvidar resets what g kept from the refused attempt before the second try.
    g.Olvidar();
    {
        RespondedorGuion r;
        // This time saving without the receipt is accepted: the sale is stored with boletaFiscal
        // -1.
        r.pregunta(NoAccesible, false).pregunta(PreguntaFiscal, true);
        ResultadoGrabacion res = TOprVenta::GrabarConAvisos(g, venta(0, 2000, 2000, 1, 2000));
        EXPECT_EQ(res.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(res.boletaFiscal, -1);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
}

// The save itself shows and asks nothing: its stop comes back with its text and kind, and the
// retry without the fiscal receipt is asked of the caller. The printer's own question is its own.
TEST_F(GrabarFiscal, LaGrabacionNoMuestraNiPreguntaNada) {
    linea(1, "0001", 2, 1000);
    // The cashier script only answers the printer's own unreachable question; the save's question
    // goes to preguntar, which records it and answers no.
    RespondedorGuion cajero;
    QStringList preguntas;
    const GrabarOperacion::Pregunta preguntar = [&](const QString &texto) {
        preguntas << texto;
        return false;
    };

    DatosOperacion d = venta(0, 2000, 2000, 1, 2000);
    d.descuento = 1001;
    d.total = 999;
    // Called directly instead of through GrabarConAvisos, so the refusal comes back in r.aviso
    // rather than being shown.
    ResultadoGrabacion r = g.Grabar(d, preguntar);
    EXPECT_EQ(r.estado, ResultadoGrabacion::Rechazada);
    EXPECT_EQ(r.aviso, QString::fromUtf8("Para Boletas Fiscales el descuento no puede exceder el "
                                         "50% del Subtotal. Por favor modifique precio y/o "
                                         "descuentos."));
    // A refusal is not an error; only the database failure below sets error.
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(preguntas.isEmpty());

    fallasFiscales("noresponde\n");
    cajero.pregunta(NoAccesible, false);
    // With the printer down, the save asks exactly PreguntaFiscal through preguntar and, on its
    // no, returns NoGrabada with no notice.
    r = g.Grabar(venta(0, 2000, 2000, 1, 2000), preguntar);
    EXPECT_EQ(r.estado, ResultadoGrabacion::NoGrabada);
    EXPECT_TRUE(r.aviso.isEmpty());
    EXPECT_EQ(preguntas, QStringList{PreguntaFiscal});
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);

    fallasFiscales("");
    // Removing the counter row gives a database failure whose notice comes back in r.aviso with
    // error set.
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    r = g.Grabar(venta(0, 2000, 2000, 1, 2000), preguntar);
    EXPECT_EQ(r.estado, ResultadoGrabacion::ErrorBase);
    EXPECT_EQ(r.aviso, QString::fromUtf8(ProblemasConLaBase));
    EXPECT_TRUE(r.error);
    // Still one question recorded: the database failure asked nothing.
    EXPECT_EQ(preguntas.size(), 1);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}

// With ImprimeBoleta off the sale is stored without the printer: boletaFiscal -1 and the printer's
// last receipt stays 0.
TEST_F(GrabarFiscal, SinImprimirBoletaVaMenosUno) {
    Ajustes::Actual().equipo.ImprimeBoleta = false;
    linea(1, "0001", 2, 1000);
    ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, venta(0, 2000, 2000, 1, 2000));
    EXPECT_EQ(r.boletaFiscal, -1);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 0);
}

// Another till holds the counter row: the save waits, meets the conflict and is retried
// with the receipt already printed; a refused save retried by the cashier prints nothing new.
TEST_F(GrabarFiscal, ReintentoSinSegundaBoleta) {
    // Every attempt at the counter row is counted: a sequence keeps what a rolled-back
    // attempt added.
    T().ejecutar("create sequence INTENTOS_CORRELATIVO");
    T().commit();
    // The trigger bumps the sequence on every update attempt on CORRELATIVO; a sequence is used
    // because its increments survive a rollback, so a conflicting attempt still counts.
    T().ejecutar("create trigger CUENTA_INTENTOS for CORRELATIVO before update as "
                 "declare n bigint; begin n = gen_id(INTENTOS_CORRELATIVO, 1); end");
    T().commit();
    // Id of the till's connection, which the watcher thread uses to tell when the save is blocked.
    const qint64 idCaja = Espera::idConexion(dm->TendaroDB);
    linea(1, "0001", 2, 1000);
    // A second connection updates IMPRESORA1's counter row in its own transaction and holds it
    // uncommitted.
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    bd::Transaccion ot(otra);
    ot.ejecutar("update CORRELATIVO set CORRELATIVO = CORRELATIVO where IMPRESORA = 'IMPRESORA1'");
    bool espero = false;
    // The thread commits only after it sees the till's connection waiting on the row
    // (Espera::bloqueada with REGISTRAVENTA), so the save cannot finish before the other till lets
    // go.
    std::thread suelta([&] {
        espero = Espera::bloqueada(dm->Parametros, idCaja, "REGISTRAVENTA");
        ot.commit();
    });
    ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, venta(0, 2000, 2000, 1, 2000));
    suelta.join();
    EXPECT_TRUE(espero) << "the save was never seen waiting on the counter row";
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    // The other till's update is counted too: ours met the conflict once and went again.
    EXPECT_EQ(T().escalar("select gen_id(INTENTOS_CORRELATIVO, 0) from rdb$database").toInt(), 3);
    T().commit();
    // Despite the retry only receipt 1 was printed, and only one header row was stored.
    EXPECT_EQ(r.boleta, 1);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 1);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);

    T().ejecutar("delete from TMPVENTA");
    // Removing the counter row again makes the next save fail after the printer has printed
    // receipt 2.
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    linea(1, "0001", 1, 1000);
    {
        RespondedorGuion m;
        m.espera(ProblemasConLaBase);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(0, 1000, 1000, 1, 1000)).estado,
                  ResultadoGrabacion::ErrorBase);
    }
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 2);
    // With the row back, the retried sale is saved with the receipt 2 that g kept, and no third
    // receipt is printed.
    T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
    T().commit();
    r = TOprVenta::GrabarConAvisos(g, venta(0, 1000, 1000, 1, 1000));
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.boleta, 2);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 2) << "no second receipt";
    // Two receipt rows: 1 and 2.
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 2);
}

namespace {

// The program ends (is killed) right after the control answered `tras`.
struct Muerte {};
// Printer emulator that throws Muerte right after the named step has run, so the printer already
// shows that step's effect when the program stops, as if it had been killed there.
class MuereTras : public EmuladorFiscal {
public:
    MuereTras(const QString &carpeta, QString tras)
        : EmuladorFiscal(carpeta), tras_(std::move(tras)) {}
    int abrirboleta(int16_t t, int16_t u) override {
        return morir("abrirboleta", EmuladorFiscal::abrirboleta(t, u));
    }
    int agregaritem(const QString &d, int32_t c, int32_t m, int32_t p) override {
        return morir("agregaritem", EmuladorFiscal::agregaritem(d, c, m, p));
    }
    int agregarpago(int16_t c, int32_t m) override {
        return morir("agregarpago", EmuladorFiscal::agregarpago(c, m));
    }
    int cerrarpago(int16_t c) override {
        return morir("cerrarpago", EmuladorFiscal::cerrarpago(c));
    }
    int cerrarboleta() override { return morir("cerrarboleta", EmuladorFiscal::cerrarboleta()); }

private:
    // Compares only after the base call has run, so a throw happens after the printer has taken
    // the step.
    int morir(const char *op, int r) {
        if (tras_ == QLatin1String(op))
            throw Muerte{};
        return r;
    }
    QString tras_;
};

// The receipt numbers named in what the cashier was shown ("N° 5", "N° 5, 6").
QSet<int> numerosMostrados(const QStringList &textos) {
    // Collects every number after "N° ", comma lists included; e.g. "N° 2, 3" gives {2, 3}.
    QSet<int> r;
    static const QRegularExpression re(QString::fromUtf8("N° (\\d+(?:, \\d+)*)"));
    for (const QString &t : textos)
        for (const auto &m : re.globalMatch(t))
            for (const QString &n : m.captured(1).split(", "))
                r.insert(n.toInt());
    return r;
}

} // namespace

// Every fault the printer can be given and a program killed at each step of the receipt, with
// the cashier refusing and accepting to save without it: afterwards the printer takes the next
// receipt, no receipt number is held twice or ahead of the printer, the counter follows the
// printer, and every receipt the printer printed is either a saved sale or in the
// cancelled-sales log (a void or unsaved one also shown to the cashier).
TEST_F(GrabarFiscal, FallasYMuertesNoRepitenNumeroNiBloquean) {
    // falla is written to the fault file the printer emulator reads; muereTras instead installs
    // MuereTras so the program dies after that step.
    struct Caso {
        const char *falla;     // a line of fallas.txt
        const char *muereTras; // or the control operation after which the program dies
    };
    const Caso casos[] = {
        {"noresponde", nullptr},
        {"zpendiente", nullptr},
        {"sinpapel", nullptr},
        {"memorialena", nullptr},
        {"error consultarestado 1", nullptr},
        {"error abrirboleta 1", nullptr},
        {"error agregaritem 1", nullptr},
        {"error agregardevolucion 1", nullptr},
        {"error agregardescuento 1", nullptr},
        {"error agregarpago 1", nullptr},
        {"error cerrarpago 1", nullptr},
        {"error cerrarboleta 1", nullptr},
        {"respuesta abrirboleta 13 1", nullptr},
        {"respuesta agregaritem 57 1", nullptr},
        {"respuesta agregardevolucion 62 1", nullptr},
        {"respuesta agregardescuento 62 1", nullptr},
        {"respuesta agregarpago 61 1", nullptr},
        {"respuesta cerrarpago 61 1", nullptr},
        {"respuesta cerrarboleta 14 1", nullptr},
        {nullptr, "abrirboleta"},
        {nullptr, "agregaritem"},
        {nullptr, "agregarpago"},
        {nullptr, "cerrarpago"},
        {nullptr, "cerrarboleta"},
    };
    QStringList mostrado;
    // Held by pointer so that a killed-program case can replace it with a fresh GrabarOperacion,
    // as a restart would.
    auto g = std::make_unique<GrabarOperacion>();
    for (const Caso &c : casos) {
        // Each fault runs once with the cashier refusing and once accepting the save without a
        // receipt.
        for (const bool graba : {false, true}) {
            if (c.muereTras && graba)
                continue; // no question is asked of a killed program
            SCOPED_TRACE(std::string(c.falla ? c.falla : c.muereTras) +
                         (graba ? " / Si" : " / No"));
            // Answers in any order: the case's yes or no to the fiscal question, yes to continue
            // at the unreachable printer, and no to starting the fiscal day.
            RespondedorLibre cajero;
            cajero.responde(PreguntaFiscal, graba)
                .responde(NoAccesible, true)
                .responde("Desea Iniciar la Jornada Fiscal?", false);
            const int operaciones = contar("select count(*) from TOTOPERC");
            DatosOperacion d = ventaNueva();
            if (c.muereTras) {
                const QString tras = c.muereTras;
                // Only the dying save gets a MuereTras; the factory is cleared right after the
                // throw so the saves that follow get a normal printer.
                FiscalPrinter::fijarFabrica(
                    [tras] { return std::make_unique<MuereTras>(Rutas::CarpetaFiscal(), tras); });
                EXPECT_THROW(TOprVenta::GrabarConAvisos(*g, d), Muerte);
                FiscalPrinter::fijarFabrica({});
                // The next start: a new program, this till's scratch rows emptied.
                g = std::make_unique<GrabarOperacion>();
                T().ejecutar("delete from TMPVENTA");
                T().commit();
                // Reconciles as the next start does: no sale was stored, and exactly one receipt
                // number was shown to the cashier.
                BoletasFiscales::Conciliar();
                EXPECT_EQ(contar("select count(*) from TOTOPERC"), operaciones);
                EXPECT_EQ(numerosMostrados(cajero.vistos).size(), 1);
            } else {
                // The fault is active only for this save and is cleared before the follow-up sale.
                fallasFiscales(QString::fromLatin1(c.falla) + "\n");
                ResultadoGrabacion r = TOprVenta::GrabarConAvisos(*g, d);
                fallasFiscales("");
                // Every fault leads to the fiscal question exactly once.
                EXPECT_EQ(cajero.veces(PreguntaFiscal), 1);
                if (graba) {
                    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
                    EXPECT_EQ(r.boletaFiscal, -1);
                    EXPECT_EQ(r.boleta, 0) << "a sale without its receipt takes no number";
                } else {
                    EXPECT_EQ(r.estado, ResultadoGrabacion::NoGrabada);
                    EXPECT_EQ(contar("select count(*) from TOTOPERC"), operaciones);
                    // After a no, retrying the same sale with the fault gone saves it under the
                    // printer's last receipt number.
                    r = TOprVenta::GrabarConAvisos(*g, d); // the cashier tries again
                    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
                    EXPECT_EQ(r.boleta, memoriaFiscal()["ultimaBoleta"].toInt());
                }
            }
            // The printer is not blocked: the next sale gets the next receipt.
            const ResultadoGrabacion siguiente = TOprVenta::GrabarConAvisos(*g, ventaNueva());
            ASSERT_EQ(siguiente.estado, ResultadoGrabacion::Grabada);
            const QJsonObject m = memoriaFiscal();
            const int ultima = m["ultimaBoleta"].toInt();
            EXPECT_EQ(siguiente.boleta, ultima);
            EXPECT_TRUE(m["documento"].isNull());
            EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), ultima);
            EXPECT_EQ(contar("select count(*) from (select BOLETA from BOLETAS group by BOLETA "
                             "having count(*) > 1)"),
                      0);
            EXPECT_EQ(
                contar("select count(*) from BOLETAS where BOLETA > ? or BOLETA < 1", {ultima}), 0);
            // Kept across cases because the check below walks the printer's whole journal,
            // receipts from earlier cases included.
            mostrado << cajero.vistos;
            const QString log = registro();
            const QSet<int> avisados = numerosMostrados(mostrado);
            // Each receipt in the printer's journal must be exactly one of a BOLETAS row or a log
            // line, and a logged one must have been shown.
            for (const QJsonValue &v : m["diario"].toArray()) {
                const int n = v.toObject()["numero"].toInt();
                const int grabada = contar("select count(*) from BOLETAS where BOLETA = ?", {n});
                // The trailing space keeps "N° 1 " from matching "N° 10".
                const int anotada = log.count(QString::fromUtf8("BOLETA FISCAL N° %1 ").arg(n));
                EXPECT_EQ(grabada + anotada, 1) << "receipt " << n;
                if (anotada) {
                    EXPECT_TRUE(avisados.contains(n)) << "receipt " << n;
                }
            }
        }
    }
}

// A receipt printed for a sale whose save then failed: the sale cannot change until it is
// saved with that receipt; saved as another kind or abandoned, the receipt is logged with its
// number and amount, and the counter moves past it once.
TEST_F(GrabarFiscal, BoletaImpresaSinGrabar) {
    struct Caso {
        const char *fin;
        std::function<ResultadoGrabacion::Estado(DatosOperacion &)> terminar;
        bool anotada;
    };
    // Three endings for a receipt printed without its sale: the same sale retried, the sale
    // abandoned with Olvidar, or the sale saved as a loss.
    const QList<Caso> casos{
        {"grabada al reintentar", [&](DatosOperacion &d) { return TOprVenta::GrabarConAvisos(g, d).estado; }, false},
        {"anulada",
         [&](DatosOperacion &) {
             g.Olvidar();
             return ResultadoGrabacion::Grabada;
         },
         true},
        {"grabada como merma",
         [&](DatosOperacion &d) {
             d.tipo = 2;
             d.idAux = "jefe";
             d.causaAux = "vencido";
             return TOprVenta::GrabarConAvisos(g, d).estado;
         },
         true},
    };
    int numero = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fin);
        DatosOperacion d = ventaNueva();
        // Removing this till's VARIOSCORRE row makes the save fail once the receipt is already
        // printed.
        T().ejecutar("delete from VARIOSCORRE where CAJA = 'CAJA1'"); // the save will fail
        T().commit();
        {
            RespondedorGuion r;
            r.espera(ProblemasConLaBase);
            EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::ErrorBase);
        }
        // g holds the printed number; numero runs 1, 2, 3 across the cases because the printer and
        // counter carry on.
        EXPECT_EQ(g.BoletaImpresa(), ++numero);
        // Putting the row back lets the ending save succeed.
        T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', "
                     "'CAJA1')");
        T().commit();
        {
            // A changed total (200 off, 1800) is refused while the 1900 receipt stands, and the
            // notice names that receipt's number and amount.
            DatosOperacion otra = d;
            otra.descuento = 200;
            otra.total = 1800;
            RespondedorGuion r;
            r.espera(QString::fromUtf8("La boleta fiscal N° %1 ya se imprimió por $1900 y la venta "
                                       "no puede cambiar. Grábela con ese total o anúlela.")
                         .arg(numero));
            EXPECT_EQ(TOprVenta::GrabarConAvisos(g, otra).estado, ResultadoGrabacion::NoGrabada);
        }
        // Every ending leaves g holding no receipt, and the printer printed this number only once.
        ASSERT_EQ(c.terminar(d), ResultadoGrabacion::Grabada);
        EXPECT_EQ(g.BoletaImpresa(), 0);
        EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), numero) << "printed once";
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), numero);
        // Only the retry records a BOLETAS row; abandoned or saved as another kind, the receipt is
        // logged once with its number and 1900 instead.
        EXPECT_EQ(contar("select count(*) from BOLETAS where BOLETA = ?", {numero}),
                  c.anotada ? 0 : 1);
        const QString linea =
            QString::fromUtf8("\tBOLETA FISCAL N° %1 IMPRESA SIN VENTA\t1900\t1\t1900\tana")
                .arg(numero);
        EXPECT_EQ(registro().count(linea), c.anotada ? 1 : 0) << registro().toStdString();
    }
    // Nothing is logged twice when the printer is compared with the counter again.
    const QString antes = registro();
    // Reconciling again must leave the log byte for byte the same.
    BoletasFiscales::Conciliar();
    EXPECT_EQ(registro(), antes);
}

// Saved without a fiscal receipt, a sale takes no receipt number: the next printed receipt's
// number is held by no other sale (two sales were both saved as receipt 2).
TEST_F(GrabarFiscal, SinBoletaFiscalNoTomaNumero) {
    struct Caso {
        const char *como;
        std::function<void(DatosOperacion &)> preparar;
    };
    const QList<Caso> casos{
        {"impresora caida, Si", [&](DatosOperacion &) { fallasFiscales("noresponde\n"); }},
        {"sin imprimir boleta",
         [&](DatosOperacion &) { Ajustes::Actual().equipo.ImprimeBoleta = false; }},
        {"solo exento",
         [&](DatosOperacion &d) {
             T().ejecutar("delete from TMPVENTA");
             T().commit();
             // Only product 0002 with nothing taxable, so there is no fiscal receipt to print.
             linea(1, "0002", 1, 400);
             d.afectoVenta = 0;
             d.subtotal = d.total = 400;
             d.descuento = 0;
         }},
    };
    RespondedorLibre cajero;
    cajero.responde(NoAccesible, true).responde(PreguntaFiscal, true);
    // The first sale prints receipt 1.
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, ventaNueva()).boleta, 1);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.como);
        DatosOperacion d = ventaNueva();
        c.preparar(d);
        const ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(r.boletaFiscal, -1);
        EXPECT_EQ(r.boleta, 0);
        EXPECT_EQ(contar("select NRODOC from TOTOPERC order by NROOPERACION desc rows 1"), 0);
        // After every receiptless save the counter still reads 1.
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 1);
        // Restores the printer and receipt printing for the next case.
        fallasFiscales("");
        Ajustes::Actual().equipo.ImprimeBoleta = true;
    }
    // The next printed receipt is 2, held by exactly one BOLETAS row.
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, ventaNueva()).boleta, 2);
    EXPECT_EQ(contar("select count(*) from BOLETAS where BOLETA = 2"), 1);
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 2);
}

// At start the printer's last receipt is compared with the counter: receipts printed with no
// sale are logged and shown, and the counter follows the printer both ways.
TEST_F(GrabarFiscal, ConciliarAlArrancar) {
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, ventaNueva()).boleta, 1);
    // Two receipts printed by a program killed before each save.
    {
        RespondedorGuion r;
        // Prints two 500 receipts directly on the printer, outside any save, as a program killed
        // before saving would leave them.
        for (int i = 0; i < 2; ++i)
            ASSERT_GT(FiscalPrinter::EmitirBoletaFiscal(
                          1, {FiscalPrinter::LineaFiscal("X", 1, 500)}, 0, 0, 0, 500, 0, 0, 1, 1),
                      0);
    }
    {
        RespondedorGuion r;
        r.espera(QString::fromUtf8("La impresora fiscal imprimió boletas que no tienen venta "
                                   "grabada en esta caja: N° 2, 3. Quedan en el registro de ventas "
                                   "anuladas y el correlativo de boletas sigue a la impresora."));
        // Reconciling finds receipts 2 and 3 with no sale, logs them, shows them and moves the
        // counter to 3.
        BoletasFiscales::Conciliar();
    }
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 3);
    EXPECT_EQ(registro().count(QString::fromUtf8("IMPRESA SIN VENTA")), 2);
    EXPECT_TRUE(registro().contains(QString::fromUtf8("\tBOLETA FISCAL N° 3 IMPRESA SIN VENTA\t")));
    // A counter ahead of the printer (moved by hand) comes back to it, silently.
    T().ejecutar("update CORRELATIVO set CORRELATIVO = 40");
    T().commit();
    {
        RespondedorGuion r;
        BoletasFiscales::Conciliar();
    }
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 3);
    // Another mode, or a printer that does not answer, changes nothing.
    T().ejecutar("update CORRELATIVO set CORRELATIVO = 40");
    T().commit();
    // Neither a silent printer nor fiscal mode off lets reconciling move the counter from 40.
    fallasFiscales("noresponde\n");
    BoletasFiscales::Conciliar();
    fallasFiscales("");
    Ajustes::Actual().tienda.ModoBoletaFiscal = false;
    BoletasFiscales::Conciliar();
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 40);
}

// Another till holds this printer's receipt counter past the installation's wait: the cashier
// is told the database is busy, nothing is stored and the same sale saves once it is free.
TEST_F(Grabar, CorrelativoTomadoPorOtraCajaDiceOcupada) {
    linea(1, "0001", 1, 1000);
    T().commit();
    // Sets the till's lock wait to 1 before another data module takes the counter rows.
    dm->EsperaBloqueo = 1;
    TMainDataModule otra;
    otra.Parametros.baseDatos = Rutas::BaseDatos();
    otra.Abrir();
    otra.DefaultTrans.asegurarActiva();
    // Updates every counter row in the other module's open transaction and keeps them held.
    otra.DefaultTrans.ejecutar("update CORRELATIVO set CORRELATIVO = CORRELATIVO");
    const DatosOperacion d = venta(0, 1000, 1000);
    {
        RespondedorGuion r;
        r.espera(
            QString::fromUtf8("La base de datos está ocupada por otra caja. Intente nuevamente."));
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::ErrorBase);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 1) << "the sale stays in hand";
    // Rolling back releases the rows, after which the same sale saves.
    otra.DefaultTrans.rollback();
    otra.TendaroDB.cerrar();
    RespondedorGuion r;
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
}
