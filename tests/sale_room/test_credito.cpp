/*
 * Tests the credit side of sales and the payment of customer debt, on a test shop with one credit
 * customer. The Credito fixture seeds that customer and builds a 2400 sale with its credit
 * details; each test saves it through TOprVenta::GrabarConAvisos and checks debt totals, passbook
 * lines, the debt log and the cash journal. CreditoFiscal adds an emulated fiscal printer to check
 * that a refused credit prints nothing, and that the debt limit is read again under a lock when
 * two tills charge one customer, with a helper that probes that lock at every dialog. PagoDeuda
 * calls DatosCredito::Pagar directly and drives the payment screen by keys.
 */
#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/CancelaCredCli.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/Opventa.h"
#include "sale_room/ReglasCredito.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"
#include "tests/support/Semillas.h"

#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <thread>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The failure message the save shows when the database refuses it.
const char *const ProblemasConLaBase = "Problemas con la Base. Contacte su Distribuidor.";
} // namespace

using namespace ReglasCredito;

// ---- the credit with the sale --------------------------------------------------------------

class Credito : public TiendaOperacion {
protected:
    // SonarGrabar is made a no-op for the tests; the customer is credit type 2, state 2, with
    // 50000 as both maximums.
    void SetUp() override {
        TiendaOperacion::SetUp();
        EnlacesOperacion::SonarGrabar = [] {};
        cliente("11111111-1", 2, 2, 50000, 50000);
        T().commit();
    }
    void cliente(const QString &rut, int tipo, int estado, double maxB, double maxL,
                 double deudaB = 0, double deudaL = 0) {
        T().asegurarActiva();
        // The bar code is "BB" plus the first four characters of the RUT, "BB1111", which the
        // keyboard payment tests type.
        Semilla::Sembrar(T(), Semilla::Cliente{.rut = rut,
                                               .codInterno = "C" + rut.left(4),
                                               .codBarra = "BB" + rut.left(4),
                                               .nombre = "Juan",
                                               .fono = "555",
                                               .direccion = "Calle 1",
                                               .tipoCredito = tipo,
                                               .estadoCredito = estado,
                                               .deudaMaxBoleta = maxB,
                                               .deudaMaxLibreta = maxL,
                                               .priFechPago = 5,
                                               .segFechPago = 0,
                                               .deuda = Semilla::Deuda{deudaB, deudaL}});
    }
    // Two units of 0001 (1000) and one of 0002 (400) in sale 1: 2400.
    DatosOperacion venta(int tipo, int tipoCreditoVenta, const CreditoVenta &c) {
        // 0001 is taxable and 0002 exempt, hence 2000 taxable out of 2400; the lines are committed
        // so the save reads them.
        linea(1, "0001", 2, 1000);
        linea(1, "0002", 1, 400);
        T().commit();
        DatosOperacion d;
        d.tipo = tipo;
        d.venta = 1;
        d.subtotal = d.total = 2400;
        d.vendedor = 7;
        d.afectoOperacion = 2000;
        d.tipoDocumento = "BOLETA";
        d.tipoCreditoAux = tipoCreditoVenta;
        d.formaPago = "CREDITO";
        d.credito = c;
        return d;
    }
    static CreditoVenta credito(int tipo, int tipoCredito, int tipoPago, double parte = 0) {
        CreditoVenta c;
        c.rut = "11111111-1";
        c.caja = 1;
        c.total = 2400;
        c.repres = "Pedro";
        c.tipo = tipo;
        c.tipoCredito = tipoCredito;
        c.tipoPago = tipoPago;
        c.parte = parte;
        return c;
    }
    // Assumes the customer's totals row exists; it returns the ticket debt and the passbook debt
    // in that order.
    bd::Fila deuda() {
        T().asegurarActiva();
        return *T().primera(
            "select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = '11111111-1'");
    }
    GrabarOperacion g;
};

TEST_F(Credito, CadaFormaDeCreditoSeGrabaConLaVenta) {
    struct {
        const char *nombre;
        int tipoVenta, kind; // operation type saved, TipoCreditoVenta
        CreditoVenta c;
        double montoContado, boleta, libreta;
        int lineasLibreta;
        double caja; // the journal's sum: the cash received
    } casos[] = {
        {"Boleta", 1, 0, credito(0, 0, 2), 0, 2400, 0, 0, 0},
        {"Libreta", 1, 1, credito(0, 1, 2), 0, 0, 2400, 2, 0},
        {"Mesa", 1, 0, credito(0, 1, 0), 0, 2400, 0, 0, 0},
        {"Ctdo/Crdto", 1, 2, credito(0, 1, 3, 1000), 1400, 1000, 0, 0, 1400},
        {"Dev. Boleta", 25, 0, credito(7, 0, 1), 0, -2400, 0, 0, 0},
        {"Dev. Libreta", 25, 1, credito(7, 1, 1), 0, 0, -2400, 2, 0},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nombre);
        T().asegurarActiva();
        // Every case starts from empty debt tables, a zero journal and zero box totals, so each
        // case's sums are its own.
        for (const char *t : {"TRXDDLIB", "TRXDDBOL", "OPDEUDA", "TRXCAJA", "TMPVENTA"})
            T().ejecutar(QString("delete from %1").arg(t));
        T().ejecutar("update TOTDEUDA set DEUDABOLETA = 0, DEUDALIBRETA = 0");
        T().ejecutar("update MAESTCJ set TOTALCAJA = 0");
        DatosOperacion d = venta(k.tipoVenta, k.kind, k.c);
        d.montoContado = k.montoContado;
        // A part-cash sale is saved with cash as its form of payment.
        if (k.kind == 2)
            d.formaPago = "EFECTIVO";
        RespondedorGuion r;
        ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
        T().asegurarActiva();
        const int oper = T().escalar("select max(NROOPERACION) from TOTOPERC").toInt();
        EXPECT_EQ(T().escalar("select TIPOOPERACION from TOTOPERC where NROOPERACION = ?", {oper})
                      .toInt(),
                  k.tipoVenta);
        EXPECT_EQ(deuda()[0].toDouble(), k.boleta);
        EXPECT_EQ(deuda()[1].toDouble(), k.libreta);
        // The passbook lines name the sale; a return's lines are negative.
        EXPECT_EQ(T().escalar("select count(*) from TRXDDLIB where NROOPERVTA = ?", {oper}).toInt(),
                  k.lineasLibreta);
        EXPECT_EQ(T().escalar("select coalesce(sum(SUBTOTAL), 0) from TRXDDLIB").toDouble(),
                  k.libreta);
        auto log = T().primera("select MONTO, NROOPERVTA, REPRESENTANTE, TIPOCREDITO from OPDEUDA");
        ASSERT_TRUE(log);
        EXPECT_EQ((*log)[0].toDouble(), k.boleta + k.libreta);
        EXPECT_EQ((*log)[1].toInt(), oper);
        EXPECT_EQ((*log)[2].toString(), "Pedro");
        EXPECT_EQ(sumaCaja(), k.caja);
        EXPECT_EQ(T().escalar("select coalesce(sum(TOTAL), 0) from TRXCAJA where CAUSA = "
                              "'EFECTIVO'").toDouble(),
                  k.caja);
        // Recomputing keeps what the credit booked (a negative passbook counts as none).
        T().procedimiento("RECALCULADEUDA", {{"RUT", "11111111-1"}});
        EXPECT_EQ(deuda()[1].toDouble(), std::max(0.0, k.libreta));
        T().commit();
    }
}

TEST_F(Credito, UnaVentaRechazadaNoDejaDeuda) {
    // The sale's procedure refuses a line whose product is not in the catalogue.
    DatosOperacion d = venta(1, 1, credito(0, 1, 2));
    T().asegurarActiva();
    // Removing 0002 from the catalogue makes the sale's procedure refuse its line, as the comment
    // above says.
    T().ejecutar("delete from MAESPRDT where CODIDBASICO = '0002'");
    T().commit();
    {
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::ErrorBase);
    }
    // Nothing of the refused sale remains: no debt, no passbook lines, no log row, no operation.
    EXPECT_EQ(deuda()[1].toDouble(), 0);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB"), 0);
    EXPECT_EQ(contar("select count(*) from OPDEUDA"), 0);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    // A credit the database refuses takes the sale with it.
    T().asegurarActiva();
    // 0002 is restored so the sale itself would pass; then the customer's totals row is removed,
    // so the credit part is refused instead.
    Semilla::Sembrar(
        T(), Semilla::Producto{
                 .codigo = "0002", .descripcion = "Huevos", .impuesto = 2, .precioVenta = 400});
    T().ejecutar("delete from TOTDEUDA");
    T().commit();
    {
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::ErrorBase);
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB"), 0);
}

// ---- the limit again at the save -----------------------------------------------------------

// A shop whose fiscal printer prints the receipts, so a refused credit can be seen to print none.
class CreditoFiscal : public Credito {
protected:
    void SetUp() override {
        Credito::SetUp();
        fiscal();
    }
    void TearDown() override {
        // Clears the notice handler and the export folder, so the next test does not inherit the
        // fiscal setup.
        FiscalPrinter::fijarAvisoAnulada({});
        Ajustes::Actual().equipo.DirExportacion.clear();
        Credito::TearDown();
    }
    void fiscal() {
        Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
        Ajustes::Actual().tienda.ModoBoletaFiscal = true;
        Ajustes::Actual().equipo.ImprimeBoleta = true;
        Ajustes::Actual().equipo.GrabaBoleta = true;
        T().asegurarActiva();
        // Receipt numbering restarts at 0 and the export folder sits inside the test's temporary
        // folder before the fiscal receipts are installed.
        T().ejecutar("update CORRELATIVO set CORRELATIVO = 0");
        T().commit();
        Ajustes::Actual().equipo.DirExportacion = Rutas::En(dir->path(), "exportar");
        ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion));
        BoletasFiscales::Instalar();
    }
    void limites(double maxB, double maxL, double deudaB, double deudaL) {
        T().asegurarActiva();
        // Sets limits and debts on every row; the fixture seeds one customer.
        T().ejecutar("update MAESDEUR set DEUDAMAXBOLETA = ?, DEUDAMAXLIBRETA = ?", {maxB, maxL});
        T().ejecutar("update TOTDEUDA set DEUDABOLETA = ?, DEUDALIBRETA = ?", {deudaB, deudaL});
        T().commit();
    }
    static CreditoVenta conKind(CreditoVenta c, int kind) {
        c.tipoCreditoVenta = kind;
        return c;
    }
};

// The dialog accepted the customer; meanwhile the debt rose. The save reads it again under
// the row's lock and refuses with the dialog's own message, printing and saving nothing.
TEST_F(CreditoFiscal, ElLimiteSeRevisaAlGrabar) {
    const QString Sobregiro2001 = QStringLiteral("Cliente se sobregira en  $ 2001 .");
    struct {
        const char *nombre;
        int tipoVenta;
        CreditoVenta c;
        double maxB, maxL, deudaB, deudaL;
        QString mensaje; // empty: saved
    } casos[] = {
        {"Boleta al límite", 1, conKind(credito(0, 0, 2), 0), 1000, 0, 600, 0, ""},
        {"Boleta sobre el límite", 1, conKind(credito(0, 0, 2), 0), 1000, 0, 601, 0, Sobregiro2001},
        {"Boleta ya endeudado", 1, conKind(credito(0, 0, 2), 0), 1000, 0, 1000, 0,
         QString::fromUtf8("Crédito Boleta no permitido.Cliente ya se encuentra endeudado sobre "
                           "el Máximo permitido.")},
        {"Libreta", 1, conKind(credito(0, 1, 2), 1), 0, 1000, 0, 601,
         QString::fromUtf8("Crédito Libreta no permitido.Cliente se pasaría del Máximo "
                           "permitido.")},
        {"Ctdo/Crdto: la parte", 1, conKind(credito(0, 1, 3, 2002), 2), 500, 0, 499, 0,
         Sobregiro2001},
        {"Ctdo/Crdto al límite", 1, conKind(credito(0, 1, 3, 2001), 2), 500, 0, 499, 0, ""},
        {"Devolución sin límite", 25, conKind(credito(7, 0, 1), 0), 1000, 0, 5000, 0, ""},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nombre);
        T().asegurarActiva();
        for (const char *t : {"TRXDDLIB", "OPDEUDA", "TMPVENTA", "TOTOPERC"})
            T().ejecutar(QString("delete from %1").arg(t));
        T().commit();
        limites(k.maxB, k.maxL, k.deudaB, k.deudaL);
        // The emulator's last receipt number before the save, to show a refused credit printed
        // nothing.
        const int impresas = memoriaFiscal()["ultimaBoleta"].toInt();
        DatosOperacion d = venta(k.tipoVenta, k.c.tipoCreditoVenta, k.c);
        d.afectoVenta = 2000;
        if (k.c.tipoCreditoVenta == 2) {
            d.formaPago = "EFECTIVO";
            // The cash part is what the credit part leaves of 2400.
            d.montoContado = 2400 - k.c.parte;
        }
        RespondedorGuion r;
        if (!k.mensaje.isEmpty())
            r.espera(k.mensaje);
        const ResultadoGrabacion res = TOprVenta::GrabarConAvisos(g, d);
        if (k.mensaje.isEmpty()) {
            EXPECT_EQ(res.estado, ResultadoGrabacion::Grabada);
            EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
            continue;
        }
        EXPECT_EQ(res.estado, ResultadoGrabacion::CreditoRechazado);
        EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), impresas) << "no receipt printed";
        // A refused save prints no receipt, writes no operation or log row, keeps both scratch
        // lines for the cashier, and leaves both debts where they were.
        EXPECT_EQ(g.BoletaImpresa(), 0);
        EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
        EXPECT_EQ(contar("select count(*) from OPDEUDA"), 0);
        EXPECT_EQ(contar("select count(*) from TMPVENTA"), 2) << "the sale stays in hand";
        EXPECT_EQ(deuda()[0].toDouble(), k.deudaB);
        EXPECT_EQ(deuda()[1].toDouble(), k.deudaL);
    }
}

// Two tills charge one customer at once (debt 1000, maximum 5000, sales of 6000). The second
// till's save waits on the customer's totals row while the first holds it, then reads the
// first's debt and is refused: the customer ends at 7000, not 13000.
TEST_F(CreditoFiscal, DosCajasNoPasanJuntasElLimite) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("limite");
    // This test needs a real server, so it replaces the fixture's data module with one on a new
    // database and seeds the shop and customer again.
    dm = std::make_unique<TMainDataModule>();
    MainDataModule = dm.get();
    dm->Parametros = p;
    dm->Abrir();
    Poblar();
    cliente("11111111-1", 2, 2, 5000, 0, 1000, 0);
    T().commit();
    fiscal();
    // A sale of 6000: two units of 0001 at 2800 and one of 0002.
    linea(1, "0001", 2, 2800);
    linea(1, "0002", 1, 400);
    T().commit();
    CreditoVenta c = conKind(credito(0, 0, 2), 0);
    c.total = 6000;
    DatosOperacion d;
    d.afectoVenta = 5600;
    d.tipo = 1;
    d.subtotal = d.total = 6000;
    d.afectoOperacion = 5600;
    d.tipoDocumento = "BOLETA";
    d.formaPago = "CREDITO";
    d.credito = c;

    // The first till's save, in its own connection: the same lock and the same credit.
    TMainDataModule primera;
    primera.Parametros = p;
    primera.Abrir();
    bd::Transaccion &t1 = primera.DefaultTrans;
    t1.asegurarActiva();
    // The first till's connection id lets the watcher tell the second save's statements from the
    // first's.
    const int conexionPrimera = t1.escalar("select CURRENT_CONNECTION from RDB$DATABASE").toInt();
    // The first till's check passes: 1000 + 6000 is 2000 over the 5000 maximum, the margin the
    // earlier test saved at.
    ASSERT_FALSE(DatosCredito::RevisarCredito(t1, "11111111-1", 0, 6000, 0, false));
    // The debt rises to 7000 without committing, so the first till holds the customer's row.
    t1.ejecutar("update TOTDEUDA set DEUDABOLETA = DEUDABOLETA + 6000 where RUT = '11111111-1'");

    // A watcher sees the second till's statement wait on the lock, then lets the first commit.
    std::atomic<bool> vistaEspera{false}, noEsperaChoca{false};
    std::string error;
    std::thread vigia([&] {
        try {
            TMainDataModule m;
            m.Parametros = p;
            m.Abrir();
            QElapsedTimer reloj;
            reloj.start();
            // Polls Firebird's monitoring table for an active statement on TOTDEUDA "with lock"
            // from a connection other than the watcher's and the first till's: that is the second
            // save, waiting.
            while (!vistaEspera && reloj.elapsed() < 10000) {
                m.DefaultTrans.rollback();
                m.DefaultTrans.asegurarActiva();
                vistaEspera =
                    m.DefaultTrans
                        .escalar("select count(*) from MON$STATEMENTS s where s.MON$STATE = 1 "
                                 "and s.MON$ATTACHMENT_ID not in (CURRENT_CONNECTION, ?) and "
                                 "s.MON$SQL_TEXT containing 'TOTDEUDA' and s.MON$SQL_TEXT "
                                 "containing 'with lock'",
                                 {conexionPrimera})
                        .toInt() > 0;
                m.DefaultTrans.rollback();
            }
            // A no-wait attempt meets the first till's lock too.
            bd::Transaccion nw(m.TendaroDB, bd::Transaccion::Opciones{false, false, 0});
            nw.asegurarActiva();
            try {
                nw.primera("select DEUDABOLETA from TOTDEUDA where RUT = '11111111-1' with lock");
            } catch (const bd::Error &e) {
                noEsperaChoca = e.esConflicto();
            }
            nw.rollback();
            // Only now does the first till commit, letting the waiting save go on; if the watcher
            // fails, the first till's work is rolled back.
            t1.commit();
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
            t1.rollback();
        }
    });
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Crédito Boleta no permitido.Cliente ya se encuentra endeudado "
                               "sobre el Máximo permitido."));
    // Runs on this thread and blocks on the row until the watcher commits the first till.
    const ResultadoGrabacion res = TOprVenta::GrabarConAvisos(g, d);
    vigia.join();
    ASSERT_EQ(error, "");
    EXPECT_TRUE(vistaEspera) << "the second save waited on the customer's row";
    EXPECT_TRUE(noEsperaChoca);
    EXPECT_EQ(res.estado, ResultadoGrabacion::CreditoRechazado);
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 0) << "no receipt printed";
    // The second save read 7000, already at or over 5000, and was refused; without the lock both
    // would have added 6000, giving 13000.
    EXPECT_EQ(deuda()[0].toDouble(), 7000);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 2);
    T().commit();
    primera.TendaroDB.cerrar();
}

namespace {

// Answers every dialog by its rules; at each one, before answering, another till updates the
// customer's totals row without waiting, and each attempt that met a lock is kept.
class OtraCajaEnCadaDialogo : public RespondedorLibre {
public:
    explicit OtraCajaEnCadaDialogo(bd::Conexion &otra) : otra_(otra) {}
    // Both dialog kinds probe the lock before answering, since either could appear while the save
    // is running.
    void mensaje(const QString &texto, Dialogos::Tipo tipo) override {
        intentar(texto);
        RespondedorLibre::mensaje(texto, tipo);
    }
    bool pregunta(const QString &texto) override {
        intentar(texto);
        return RespondedorLibre::pregunta(texto);
    }
    QStringList bloqueadas; // the dialogs during which the row was held
    int intentos = 0;

private:
    void intentar(const QString &texto) {
        ++intentos;
        // Options as the other test's no-wait transaction; a lock held by the save makes the
        // update fail at once instead of waiting.
        bd::Transaccion nw(otra_, bd::Transaccion::Opciones{false, false, 0});
        try {
            nw.asegurarActiva();
            // A no-op update that still needs the customer's totals row.
            nw.ejecutar("update TOTDEUDA set AUXDDLIB = AUXDDLIB where RUT = '11111111-1'");
            nw.commit();
        } catch (const bd::Error &e) {
            nw.rollback();
            // Keeps the dialog's text with the database's message, for the failure report.
            bloqueadas << texto + " (" + e.mensaje() + ")";
        }
    }
    bd::Conexion &otra_;
};

} // namespace

// The fiscal printer's messages and questions come while a credit sale is being saved: none
// is shown while the save holds the customer's totals row, so another till's credit sale or
// payment for that customer is never held up by a question left open at this till.
TEST_F(CreditoFiscal, LaImpresoraNoPreguntaConLaFilaTomada) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("pregunta");
    dm = std::make_unique<TMainDataModule>();
    MainDataModule = dm.get();
    dm->Parametros = p;
    dm->Abrir();
    Poblar();
    cliente("11111111-1", 2, 2, 50000, 0);
    T().commit();
    fiscal();
    bd::Conexion otra;
    otra.abrir(p);
    const QString PreguntaFiscal = QString::fromUtf8(
        "La Impresora Fiscal  tiene un problema y NO pudo imprimir la BOLETA. Por favor revise su "
        "impresora antes de realizar una nueva venta. ¿ Desea grabar internamente esta venta en "
        "su computador ?");
    struct {
        const char *falla;
        QString dialogo; // the printer's own, seen on the way
        bool conBoleta;  // the receipt printed in the end
    } casos[] = {
        {"noresponde", "Impresora NO ACCESIBLE, revise la impresora, desea continuar?", false},
        {"zpendiente", "Desea Iniciar la Jornada Fiscal?", true},
        // Refused in the middle: the receipt left open is closed void and the cashier told.
        {"respuesta agregaritem 57 1", "RESP_PRECIO_MAYOR_MAX", false},
    };
    // Each case adds 2400 to the ticket debt, so the expected debt carries from case to case.
    double deudaAntes = deuda()[0].toDouble();
    for (const auto &k : casos) {
        SCOPED_TRACE(k.falla);
        T().asegurarActiva();
        T().ejecutar("delete from TMPVENTA");
        T().commit();
        DatosOperacion d = venta(1, 0, conKind(credito(0, 0, 2), 0));
        d.afectoVenta = 2000;
        // The fault is set just before the save and cleared right after it, so the next case
        // starts with a working printer.
        fallasFiscales(QString::fromLatin1(k.falla) + "\n");
        const int impresas = memoriaFiscal()["ultimaBoleta"].toInt();
        OtraCajaEnCadaDialogo cajero(otra);
        // The printer and save questions are all answered yes, so each sale goes on to be saved.
        cajero.responde("desea continuar?", true)
            .responde("Desea Iniciar la Jornada Fiscal?", true)
            .responde(PreguntaFiscal, true);
        const ResultadoGrabacion r = TOprVenta::GrabarConAvisos(g, d);
        fallasFiscales("");
        EXPECT_EQ(cajero.veces(k.dialogo), 1) << cajero.vistos.join(" | ").toStdString();
        EXPECT_GE(cajero.intentos, 1);
        // Any entry means a dialog was shown while the save held the customer's row.
        EXPECT_TRUE(cajero.bloqueadas.isEmpty())
            << "the save held the customer's row during: "
            << cajero.bloqueadas.join(" | ").toStdString();
        ASSERT_EQ(r.estado, ResultadoGrabacion::Grabada);
        EXPECT_EQ(cajero.veces(PreguntaFiscal), k.conBoleta ? 0 : 1);
        const int ultima = memoriaFiscal()["ultimaBoleta"].toInt();
        // Without a receipt the save reports -1 and the operation's document number is 0; with one
        // it is the printer's new last number, one above the count before.
        EXPECT_EQ(r.boletaFiscal, k.conBoleta ? ultima : -1);
        if (k.conBoleta) {
            EXPECT_EQ(ultima, impresas + 1);
        }
        EXPECT_EQ(contar("select NRODOC from TOTOPERC order by NROOPERACION desc rows 1"),
                  k.conBoleta ? ultima : 0);
        // The credit went with the sale, once.
        EXPECT_DOUBLE_EQ(deuda()[0].toDouble(), deudaAntes + 2400);
        deudaAntes += 2400;
        T().commit();
    }
    otra.cerrar();
}

// ---- debt payment --------------------------------------------------------------------------

class PagoDeuda : public Credito {
protected:
    void libreta(const char *codigo, double cantidad, double subtotal) {
        T().asegurarActiva();
        // A passbook line dated the day before the fixed clock, with price = owed / quantity.
        T().ejecutar("insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, "
                     "PRECIO, SUBTOTAL) values ('11111111-1', ?, ?, 1, ?, ?, ?, ?)",
                     {QDateTime(QDate(2026, 3, 1), QTime()), QDateTime(QDate(2026, 3, 1), QTime(8, 0)),
                      codigo, cantidad, subtotal / cantidad, subtotal});
    }
    void deudas(double b, double l) {
        T().asegurarActiva();
        T().ejecutar("update TOTDEUDA set DEUDABOLETA = ?, DEUDALIBRETA = ?", {b, l});
        T().commit();
    }
    DatosCredito::ResultadoPago pagar(TipoDeuda tipo, double monto, bool precioActual = false) {
        DatosCredito::Pago p;
        p.rut = "11111111-1";
        p.tipo = tipo;
        p.monto = monto;
        p.precioActual = precioActual;
        p.usuario = "ana";
        p.caja = 1;
        return DatosCredito::Pagar(p);
    }
};

TEST_F(PagoDeuda, CasosDelPago) {
    struct {
        const char *nombre;
        double b, l;
        std::vector<std::tuple<const char *, double, double>> lineas; // code, quantity, owed
        bool precioActual;
        TipoDeuda tipo;
        double monto;
        double nuevaB, nuevaL;
        int codigo;
    } casos[] = {
        {"libreta en parte", 0, 10000, {{"0001", 10, 10000}}, false, TipoDeuda::Libreta, 4000,
         6000, 0, 16},
        {"boleta y libreta", 3000, 2000, {{"0001", 2, 2000}}, false, TipoDeuda::BolLib, 4000, 1000,
         0, 15},
        {"boleta", 3000, 0, {}, false, TipoDeuda::Boleta, 1000, 2000, 0, 15},
        // Today 0001 costs 1000; the gone product 0009 and the event share stay at what was owed.
        {"precio actual", 0, 3100, {{"0001", 2, 1800}, {"0009", 1, 700}, {"8010", 1, 600}}, true,
         TipoDeuda::Libreta, 3300, 0, 0, 16},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        T().asegurarActiva();
        for (const char *t : {"TRXDDLIB", "OPDEUDA", "TRXCAJA"})
            T().ejecutar(QString("delete from %1").arg(t));
        T().ejecutar("update MAESTCJ set TOTALCAJA = 0");
        for (const auto &[cod, cant, sub] : c.lineas)
            libreta(cod, cant, sub);
        deudas(c.b, c.l);
        const auto r = pagar(c.tipo, c.monto, c.precioActual);
        ASSERT_TRUE(r.hecho) << r.rechazo.toStdString();
        EXPECT_EQ(deuda()[0].toDouble(), c.nuevaB);
        EXPECT_EQ(deuda()[1].toDouble(), c.nuevaL);
        EXPECT_EQ(contar("select count(*) from TRXDDLIB"), 0);
        // The journal took the money received under the kind's code, by the logged-in operator.
        auto caja = T().primera("select CODOPERACION, TOTAL, USUARIO, INICAJA, FINCAJA from TRXCAJA");
        ASSERT_TRUE(caja);
        EXPECT_EQ((*caja)[0].toInt(), c.codigo);
        EXPECT_EQ((*caja)[1].toDouble(), c.monto);
        EXPECT_EQ((*caja)[2].toString(), "ana");
        // The journal row's closing minus opening balance is the amount paid.
        EXPECT_EQ((*caja)[4].toDouble() - (*caja)[3].toDouble(), c.monto);
        EXPECT_EQ(sumaCaja(), c.monto);
        auto log = T().primera("select MONTO, TIPOOPERACION, TIPOCREDITO from OPDEUDA");
        ASSERT_TRUE(log);
        EXPECT_EQ((*log)[0].toDouble(), c.monto);
        EXPECT_EQ((*log)[1].toInt(), 1);
        T().commit();
    }
}

// The payment's cash row and log row are dated by the database, whatever this till's clock says.
TEST_F(PagoDeuda, ElPagoTomaLaHoraDeLaBase) {
    deudas(5000, 0);
    T().asegurarActiva();
    const QDateTime base = AhoraBase(T());
    T().commit();
    // The till's clock runs an hour ahead of the database's, so the rows' two-minute check shows
    // whose time was used.
    Reloj::fijar(base.addSecs(3600));
    ASSERT_TRUE(pagar(TipoDeuda::Boleta, 1000).hecho);
    T().asegurarActiva();
    for (const char *tabla : {"TRXCAJA", "OPDEUDA"}) {
        auto f = T().primera(QString("select FECHA, HORA from %1").arg(tabla));
        ASSERT_TRUE(f) << tabla;
        EXPECT_EQ((*f)[0].toDateTime().date(), base.date()) << tabla;
        EXPECT_LT(std::abs(base.secsTo((*f)[1].toDateTime())), 120) << tabla;
    }
    T().commit();
}

TEST_F(PagoDeuda, NumerosDelRegistroDesdeElGenerador) {
    deudas(5000, 0);
    ASSERT_TRUE(pagar(TipoDeuda::Boleta, 1000).hecho);
    ASSERT_TRUE(pagar(TipoDeuda::Boleta, 1000).hecho);
    // Rows deleted from the log never make a number repeat.
    T().asegurarActiva();
    // Deleting the lowest log number leaves one row; the next payment still takes a new number
    // above 2 instead of reusing one.
    T().ejecutar("delete from OPDEUDA where NROOPERDEUDA = (select min(NROOPERDEUDA) from OPDEUDA)");
    T().commit();
    ASSERT_TRUE(pagar(TipoDeuda::Boleta, 1000).hecho);
    EXPECT_EQ(contar("select count(distinct NROOPERDEUDA) from OPDEUDA"), 2);
    EXPECT_EQ(contar("select count(*) from OPDEUDA where NROOPERDEUDA = (select max(NROOPERDEUDA) "
                     "from OPDEUDA) and NROOPERDEUDA > 2"),
              1);
    // Three payments of 1000 from 5000.
    EXPECT_EQ(deuda()[0].toDouble(), 2000);
}

TEST_F(PagoDeuda, ElMontoSeRevisaContraLaDeudaDeLaBase) {
    deudas(1000, 0);
    // The screen showed 3000; another payment left 1000 meanwhile.
    const auto r = pagar(TipoDeuda::Boleta, 3000);
    EXPECT_FALSE(r.hecho);
    EXPECT_EQ(r.rechazo, "Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Boleta.");
    EXPECT_EQ(r.boleta, 1000);
    EXPECT_EQ(contar("select count(*) from TRXCAJA"), 0);
    EXPECT_EQ(contar("select count(*) from OPDEUDA"), 0);
}

TEST_F(PagoDeuda, UnaFallaDeCajaNoCambiaNada) {
    libreta("0001", 2, 2000);
    deudas(3000, 2000);
    T().asegurarActiva();
    T().ejecutar("create exception E_PRUEBA 'caja rota'");
    T().commit();
    T().asegurarActiva();
    // Every journal insert now fails, so the payment throws after touching the debts.
    T().ejecutar("create trigger TRXCAJA_ROTA for TRXCAJA before insert as begin exception "
                 "E_PRUEBA; end");
    T().commit();
    EXPECT_THROW(pagar(TipoDeuda::BolLib, 5000), bd::Error);
    // The debts, the passbook line and the log are as before: the payment's writes go together or
    // not at all.
    EXPECT_EQ(deuda()[0].toDouble(), 3000);
    EXPECT_EQ(deuda()[1].toDouble(), 2000);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB"), 1);
    EXPECT_EQ(contar("select count(*) from OPDEUDA"), 0);
    EXPECT_EQ(contar("select count(*) from TRXCAJA"), 0);
}

TEST_F(PagoDeuda, PagoDeLibretaPorTeclado) {
    libreta("0001", 3, 3000);
    deudas(0, 3000);
    TCancelaCredCli p;
    RespondedorGuion r;
    r.espera("Cliente no registrado.")
        .espera("Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Libreta.")
        .espera("Debe ingresar un monto mayor a 0 y menor o igual a la Deuda Libreta.");
    Pantallas::encolarGuion([](QDialog *d) {
        auto *codigo = d->findChild<QLineEdit *>("CodigoCliente");
        auto escribir = [](QWidget *e, const QString &t) {
            static_cast<QLineEdit *>(e)->selectAll();
            QTest::keyClicks(e, t);
            QTest::keyClick(e, Qt::Key_Return);
        };
        EXPECT_EQ(d->focusWidget(), codigo);
        // An unknown code gets "Cliente no registrado."; the bar code finds the customer and fills
        // the passbook debt.
        escribir(codigo, "nadie");
        escribir(codigo, "BB1111"); // the barcode
        EXPECT_EQ(d->findChild<QLineEdit *>("DeudaLibreta")->text(), "3000,00");
        auto *combo = d->findChild<QComboBox *>("ComboDeuda");
        EXPECT_EQ(d->focusWidget(), combo);
        EXPECT_EQ(combo->currentText(), "Libreta");
        QTest::keyClick(combo, Qt::Key_Return);
        auto *monto = d->findChild<QLineEdit *>("TotalPagar");
        EXPECT_EQ(monto->text(), "3000,00");
        // Text and an amount above the 3000 debt are both refused with the same message; 1000
        // leaves 2000.
        escribir(monto, "dos mil");
        escribir(monto, "3001");
        escribir(monto, "1000");
        EXPECT_EQ(d->findChild<QLineEdit *>("SaldoDeuda")->text(), "2000");
        EXPECT_EQ(d->focusWidget(), d->findChild<QPushButton *>("Pagar"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        // After paying, focus moves to Terminar and the customer fields are cleared.
        EXPECT_EQ(d->focusWidget(), d->findChild<QPushButton *>("Terminar"));
        EXPECT_TRUE(d->findChild<QLineEdit *>("Nombre")->text().isEmpty());
    });
    Pantallas::MostrarModal(&p);
    // The 2000 left of the passbook becomes ticket debt, as in the partial passbook case above.
    EXPECT_EQ(deuda()[0].toDouble(), 2000);
    EXPECT_EQ(deuda()[1].toDouble(), 0);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB"), 0);
    EXPECT_EQ(contar("select CODOPERACION from TRXCAJA"), 16);
    EXPECT_EQ(sumaCaja(), 1000);
}

TEST_F(PagoDeuda, LaDeudaMostradaSePagaTalCual) {
    libreta("0001", 3, 3000);
    deudas(0, 3000);
    TCancelaCredCli p;
    RespondedorGuion r;
    Pantallas::encolarGuion([](QDialog *d) {
        auto *codigo = d->findChild<QLineEdit *>("CodigoCliente");
        QTest::keyClicks(codigo, "BB1111");
        QTest::keyClick(codigo, Qt::Key_Return);
        QTest::keyClick(d->findChild<QComboBox *>("ComboDeuda"), Qt::Key_Return);
        auto *monto = d->findChild<QLineEdit *>("TotalPagar");
        EXPECT_EQ(monto->text(), "3000,00");
        // The field is left at "3000,00", decimal comma included, and Enter takes it as 3000.
        QTest::keyClick(monto, Qt::Key_Return); // the shown debt, with its decimal comma
        EXPECT_EQ(d->findChild<QLineEdit *>("SaldoDeuda")->text(), "0");
        QTest::keyClick(d->findChild<QPushButton *>("Pagar"), Qt::Key_Return);
    });
    Pantallas::MostrarModal(&p);
    EXPECT_EQ(deuda()[0].toDouble(), 0);
    EXPECT_EQ(sumaCaja(), 3000);
}
