#include "core/Definic.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/GrabarOperacion.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"

#include <thread>

namespace {

const QString PreguntaFiscal = QString::fromUtf8(
    "La Impresora Fiscal  tiene un problema y NO pudo imprimir la BOLETA. Por favor revise su "
    "impresora antes de realizar una nueva venta. ¿ Desea grabar internamente esta venta en su "
    "computador ?");
const QString NoAccesible =
    QStringLiteral("Impresora NO ACCESIBLE, revise la impresora, desea continuar?");

DatosOperacion venta(int tipo, double total, double afecto, int v = 1) {
    DatosOperacion d;
    d.tipo = tipo;
    d.venta = v;
    d.subtotal = d.total = total;
    d.vendedor = 7;
    d.afectoOperacion = afecto;
    d.tipoDocumento = "BOLETA";
    return d;
}

} // namespace

class Grabar : public TiendaOperacion {
protected:
    void SetUp() override {
        TiendaOperacion::SetUp();
        sonidos = 0;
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
    struct Caso {
        const char *nombre;
        int tipo;
        const char *modo;
        std::vector<ReglasOperacion::LineaCaja> lineasCaja;
        int conBol;
        bool imprime;
        double caja;
        double stock0001;
    } casos[] = {
        {"venta con boleta", 0, "1", {}, 1, true, 2400, -2},
        {"venta redondeada", 0, "1", {{"REDONDEO", -4}}, 1, true, 2396, -2},
        {"merma", 2, "1", {}, 0, false, 0, -2},
        {"devolucion contado", 3, "0", {}, 0, false, -2400, 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Definic::TipoImpresora = c.modo;
        linea(1, "0001", 2, 1000);
        linea(1, "0002", 1, 400);
        linea(1, "0001", 5, 1000, "CAJA2"); // another till's line
        EstadoVenta::AfectoVenta[0] = 2000;
        DatosOperacion d = venta(c.tipo, 2400, 2000);
        d.lineasCaja = c.lineasCaja;
        if (c.tipo == 2 || c.tipo == 3) {
            d.idAux = "jefe";
            d.causaAux = "vencido";
        }
        const double antes = sumaCaja(), stockAntes = stock("0001");
        const int contador = contar("select CORRELATIVO from CORRELATIVO");
        ResultadoGrabacion r = g.Grabar(d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(r.operConBol, c.conBol);
        EXPECT_EQ(r.imprimirComprobante, c.imprime);
        EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), contador + c.conBol);
        if (c.conBol) {
            EXPECT_EQ(r.boleta, contador + 1);
        }
        EXPECT_DOUBLE_EQ(sumaCaja() - antes, c.caja);
        EXPECT_DOUBLE_EQ(stock("0001") - stockAntes, c.stock0001);
        auto h = T().primera("select * from TOTOPERC order by NROOPERACION desc");
        EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), c.tipo);
        if (c.tipo == 2 || c.tipo == 3) {
            EXPECT_EQ((*h)["CAUSA"].toString(), "vencido");
            EXPECT_EQ((*h)["IDCLIENTEDEVOLUCION"].toString(), "jefe");
        }
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
    EXPECT_EQ(sonidos, 4);
}

TEST_F(Grabar, BajoElMinimoNoHayBoleta) {
    linea(1, "0001", 1, 1000);
    ResultadoGrabacion r = g.Grabar(venta(0, 1000, 400));
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.operConBol, 0);
    EXPECT_FALSE(r.imprimirComprobante);
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 0);
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 57);
}

TEST_F(Grabar, TarjetaYEfectivoSumanLoRecibido) {
    linea(1, "0001", 5, 1000);
    DatosOperacion d = venta(0, 5000, 5000);
    d.formaPago = "T. DEBITO";
    d.parteCredito = 2003;
    d.lineasCaja = {{"EFECTIVO", 2997}, {"REDONDEO", 3}}; // the change dialog's lines
    ASSERT_EQ(g.Grabar(d).estado, ResultadoGrabacion::Grabada);
    EXPECT_DOUBLE_EQ(sumaCaja(), 5003);
    EXPECT_EQ(contar("select count(*) from TRXCAJA"), 3);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAUSA in ('EFECTIVO', "
                                 "'REDONDEO')").toDouble(), 3000) << "the cash the drawer kept";
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAUSA = 'T. DEBITO'")
                         .toDouble(), 2003) << "what the card took";
    EXPECT_EQ(contar("select count(*) from TRXCAJA where NROOPERACION = (select max(NROOPERACION) "
                     "from TOTOPERC)"), 3);
    EXPECT_DOUBLE_EQ(T().procedimiento("OBTENERSALDOCAJA", {{"CAJA", 1}})[0].toDouble(), 5003);
}

TEST_F(Grabar, NotasCobradasSoloSiPendientes) {
    int notas[3];
    for (int &n : notas) {
        linea(2, "0001", 1, 1000);
        DatosOperacion d = venta(16, 1000, 1000, 2);
        ResultadoGrabacion r = g.Grabar(d);
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        n = r.boleta;
        T().ejecutar("delete from TMPVENT2");
        T().commit();
    }
    EXPECT_DOUBLE_EQ(stock("0001"), 10) << "a sale note moves no stock";
    T().ejecutar("update TOTOPERC set TIPODOC = 2 where NROOPERACION = ?", {notas[2]});
    T().commit();
    linea(1, "0001", 3, 1000);
    DatosOperacion d = venta(0, 3000, 3000);
    d.listaTicket = {QString::number(notas[0]), QString::number(notas[1]),
                     QString::number(notas[2])};
    ASSERT_EQ(g.Grabar(d).estado, ResultadoGrabacion::Grabada);
    EXPECT_DOUBLE_EQ(stock("0001"), 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(contar("select TIPODOC from TOTOPERC where NROOPERACION = ?", {notas[i]}),
                  i < 2 ? 1 : 2);
}

TEST_F(Grabar, ErrorDeLaBaseNoDejaRastro) {
    linea(1, "0001", 1, 1000);
    T().ejecutar("insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA) values ('0001', 1, 1, 'CAJA1')");
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    DatosOperacion d = venta(0, 1234, 1234);
    d.lineasCaja = {{"REDONDEO", -4}};
    {
        RespondedorGuion r;
        r.espera(Dialogos::ProblemasBase);
        EXPECT_EQ(g.Grabar(d).estado, ResultadoGrabacion::ErrorBase);
    }
    for (const char *tabla : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXCAJA", "BOLETAS"})
        EXPECT_EQ(contar(QString("select count(*) from %1").arg(tabla)), 0) << tabla;
    EXPECT_EQ(contar("select count(*) from VENTAPROMO"), 1);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 1) << "the operation stays to retry";
    EXPECT_EQ(sonidos, 0);
}

class GrabarFiscal : public Grabar {
protected:
    void SetUp() override {
        Grabar::SetUp();
        Definic::TipoImpresora = "2";
        Definic::ModoBoletaFiscal = true;
        inicio->ImprimeBoleta = true;
        inicio->GrabaBoleta = true;
    }
};

TEST_F(GrabarFiscal, ImprimeYGuardaElNumeroFiscal) {
    linea(1, "0001", 2, 1000);
    linea(1, "0002", 1, 400);
    linea(1, "0003", 1.5, 2000);
    EstadoVenta::AfectoVenta[0] = 5000;
    DatosOperacion d = venta(0, 5400, 5000);
    d.formaPago = "O. COMPRA";
    ResultadoGrabacion r = g.Grabar(d);
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.boletaFiscal, 1);
    EXPECT_EQ(r.boleta, 1) << "the fiscal number is the receipt number";
    EXPECT_EQ(r.montoPago, 2000 + 400 + 3000);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 1);
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 1);
    EXPECT_EQ(contar("select count(*) from BOLETAS where BOLETA = 1"), 1);
}

TEST_F(GrabarFiscal, DescuentoSobreLaMitadSeRechaza) {
    linea(1, "0001", 2, 1000);
    EstadoVenta::AfectoVenta[0] = 2000;
    DatosOperacion d = venta(0, 2000, 2000);
    d.descuento = 1001;
    d.total = 999;
    {
        RespondedorGuion r;
        r.espera(QString::fromUtf8("Para Boletas Fiscales el descuento no puede exceder el 50% del "
                                   "Subtotal. Por favor modifique precio y/o descuentos."));
        EXPECT_EQ(g.Grabar(d).estado, ResultadoGrabacion::Rechazada);
    }
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 0);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}

TEST_F(GrabarFiscal, ImpresoraCaida) {
    linea(1, "0001", 2, 1000);
    EstadoVenta::AfectoVenta[0] = 2000;
    fallasFiscales("noresponde\n");
    {
        RespondedorGuion r;
        r.pregunta(NoAccesible, false).pregunta(PreguntaFiscal, false);
        EXPECT_EQ(g.Grabar(venta(0, 2000, 2000)).estado, ResultadoGrabacion::NoGrabada);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    g.Olvidar();
    {
        RespondedorGuion r;
        r.pregunta(NoAccesible, false).pregunta(PreguntaFiscal, true);
        ResultadoGrabacion res = g.Grabar(venta(0, 2000, 2000));
        EXPECT_EQ(res.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(res.boletaFiscal, -1);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
}

TEST_F(GrabarFiscal, SinImprimirBoletaVaMenosUno) {
    inicio->ImprimeBoleta = false;
    linea(1, "0001", 2, 1000);
    EstadoVenta::AfectoVenta[0] = 2000;
    ResultadoGrabacion r = g.Grabar(venta(0, 2000, 2000));
    EXPECT_EQ(r.boletaFiscal, -1);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 0);
}

// Another till holds the counter row: the save waits, meets the conflict and is retried
// with the receipt already printed; a refused save retried by the cashier prints nothing new.
TEST_F(GrabarFiscal, ReintentoSinSegundaBoleta) {
    linea(1, "0001", 2, 1000);
    EstadoVenta::AfectoVenta[0] = 2000;
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    bd::Transaccion ot(otra);
    ot.ejecutar("update CORRELATIVO set CORRELATIVO = CORRELATIVO where IMPRESORA = 'IMPRESORA1'");
    std::thread suelta([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ot.commit();
    });
    ResultadoGrabacion r = g.Grabar(venta(0, 2000, 2000));
    suelta.join();
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.boleta, 1);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 1);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);

    T().ejecutar("delete from TMPVENTA");
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    linea(1, "0001", 1, 1000);
    EstadoVenta::AfectoVenta[0] = 1000;
    {
        RespondedorGuion m;
        m.espera(Dialogos::ProblemasBase);
        EXPECT_EQ(g.Grabar(venta(0, 1000, 1000)).estado, ResultadoGrabacion::ErrorBase);
    }
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 2);
    T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
    T().commit();
    r = g.Grabar(venta(0, 1000, 1000));
    ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(r.boleta, 2);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 2) << "no second receipt";
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 2);
}
