/*
 * Tests the report layer. ValorTodos and FechaHora are checked as plain helpers. Full reports are
 * rendered to a PDF in a temporary folder and read back as text with TextoPdf. The Informes_
 * fixture pins the clock to 14/12/2026 10:00 before every test and releases it in TearDown, so
 * printed dates and period limits do not depend on the real date; it also seeds products through
 * Semilla. Error paths install a scripted dialog responder that expects each warning, and check
 * that no override cursor is left behind. MovCaja writes rows straight into the cash journal and
 * reads the 33 figures CifrasMovCaja returns for one box and one day.
 */
#include "reports/Informes.h"

#include "core/Rutas.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/DialogoInforme.h"
#include "tests/reports/TextoPdf.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Informes;
using V = Informe::Valor;

// Only the exact upper-case word, the empty string and a single space become the "-4000" marker.
// Two spaces and lower case pass through unchanged, so the mapping is neither trimmed nor
// case-insensitive.
TEST(ValorTodos, TodasVacioOBlancoSon4000) {
    struct {
        const char *texto, *esperado;
    } casos[] = {{"TODAS", "-4000"}, {"", "-4000"},      {" ", "-4000"},
                 {"  ", "  "},       {"todas", "todas"}, {"LACTEOS", "LACTEOS"}};
    // The input text is streamed into the failure message so a failing case names itself.
    for (const auto &c : casos)
        EXPECT_EQ(ValorTodos(c.texto), c.esperado) << c.texto;
}

TEST(FechasInforme, FechaConHora) {
    // The clock is pinned before parsing. The two-digit year "26" is expected to give the same
    // date as "2026".
    Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    EXPECT_EQ(FechaHora("14/12/26", "23:59"), QDateTime(QDate(2026, 12, 14), QTime(23, 59)));
    EXPECT_EQ(FechaHora("14/12/26", "23:59"), FechaHora("14/12/2026", "23:59"));
    // A single-digit day is accepted, and an empty hour yields midnight.
    EXPECT_EQ(FechaHora("1/02/2026", ""), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // 31 February yields an invalid QDateTime rather than a date rolled into March.
    EXPECT_FALSE(FechaHora("31/02/2026", "10:00").isValid());
    // Clears the pinned clock, because this test has no fixture TearDown to do it.
    Reloj::fijar({});
}

// Fixture for report tests on a fresh database. The dir and dm members come from BaseFresca; each
// report writes to one PDF path inside dir.
class Informes_ : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // The pinned moment is the date that "Fecha:" lines and period checks below expect.
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        pdf = dir->path() + "/salida.pdf";
    }
    void TearDown() override {
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // Destination that sends a report to the fixture's PDF instead of the preview.
    Destino aPdf() const { return {Informe::Salida::Pdf, 1, pdf}; }
    void producto(const char *cod, const char *fam, const char *desc, const char *estado,
                  double actual, double minimo, double maximo, double costo) {
        // Function-local static: the product number keeps counting across every test in the run,
        // not from 1 per test, so each seeded product gets a distinct number.
        static int n = 1;
        // Seeds one product with its business-level stock minimum, maximum and current quantity
        // inside a single saved transaction.
        dm->Guardar([&](bd::Transaccion &t) {
            Semilla::Sembrar(t,
                             Semilla::Producto{.codigo = cod,
                                               .descripcion = desc,
                                               .costo = costo,
                                               .numero = n++,
                                               .estado = estado,
                                               .familia = fam,
                                               .stock = Semilla::Stock{.minNegocio = minimo,
                                                                       .maxNegocio = maximo,
                                                                       .actualNegocio = actual}});
        });
    }
    QString pdf;
};

// Writes stock movement rows around the 1 to 14 December period. The period's edge rows decide
// whether both limit days are read whole.
TEST_F(Informes_, StockEnPdf) {
    dm->Guardar([&](bd::Transaccion &t) {
        // FECHA holds the day at midnight and HORA the full moment, as the lambda below builds
        // them.
        const char *sql = "insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, "
                          "CANTIDAD, STOCKINI, STOCKFIN) values (?, ?, ?, '0001', ?, ?, ?)";
        auto fila = [&](QDate d, QTime h, int tipo, double c, double ini, double fin) {
            t.ejecutar(sql, {QDateTime(d, QTime(0, 0)), QDateTime(d, h), tipo, c, ini, fin});
        };
        fila(QDate(2026, 12, 1), QTime(9, 0), 8, 12.5, 10, 22.5);
        fila(QDate(2026, 12, 2), QTime(11, 30), 0, 3.25, 22.5, 19.25);
        fila(QDate(2026, 11, 30), QTime(8, 0), 0, 777, 0, 0); // outside the period
        fila(QDate(2026, 12, 15), QTime(0, 0), 0, 778, 0, 0); // the day after
        fila(QDate(2026, 12, 14), QTime(23, 59, 59), 0, 4.5, 19.25, 14.75); // its last moment
    });
    // The summary figures are passed in ready-made, not computed from the rows. The Compras,
    // Ventas and Stock final lines reflect these values.
    MovimientosStock m;
    m.inicial = 10;
    m.compras = 12.5;
    m.ventas = 3.25;
    m.final = 19.25;
    ASSERT_TRUE(InformeStock("0001", "Arroz grado 1 de grano largo", QDate(2026, 12, 1),
                             QDate(2026, 12, 14), m, aPdf()));
    const QString t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Movimientos de Stock")) << t.toStdString();
    // The description is cut to its first 20 characters: "Arroz grado 1 de gra" is exactly 20.
    EXPECT_TRUE(t.contains("Producto: 0001 Arroz grado 1 de gra")) << t.toStdString();
    EXPECT_FALSE(t.contains("Arroz grado 1 de gran")); // first 20 characters only
    EXPECT_TRUE(t.contains("Período: 01/12/2026 al 14/12/2026"));
    EXPECT_TRUE(t.contains("01/12/2026")) << t.toStdString();
    // Quantities print with a decimal comma and three decimals, so 12.5 appears as "12,500".
    EXPECT_TRUE(t.contains("12,500"));
    EXPECT_TRUE(t.contains("19,250"));
    // 777 and 778 belong to the rows on 30 November and 15 December, so neither may appear.
    EXPECT_FALSE(t.contains("777"));
    EXPECT_FALSE(t.contains("778"));
    // 14,750 is the final stock of the row at 23:59:59 on the last day, so the whole last day is
    // read.
    EXPECT_TRUE(t.contains("14,750")) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("Compras:\\s+12,500")));
    EXPECT_TRUE(t.contains(QRegularExpression("Ventas:\\s+3,250")));
    EXPECT_TRUE(t.contains(QRegularExpression("Stock final:\\s+19,250")));
    EXPECT_TRUE(t.contains("Página 1 de 1"));
}

// A purchase suggestion report. Only active products below their minimum are listed, each costed
// at (maximum − current) × cost.
TEST_F(Informes_, ComprasTodasUsaFormulaYNoSeArrastra) {
    producto("0001", "ABARROTES", "Arroz", "ACTIVO", 2, 5, 20, 100);
    producto("0002", "LACTEOS", "Leche", "ACTIVO", 1, 3, 10, 50);
    producto("0003", "LACTEOS", "Yogur", "ACTIVO", 9, 3, 10, 50);     // above minimum
    producto("0004", "ABARROTES", "Fideos", "INACTIVO", 0, 5, 9, 10); // inactive
    // "TODAS" goes through ValorTodos, but the heading must still show the word, never the marker.
    ASSERT_TRUE(InformeCompras(false, "TODAS", aPdf()));
    QString t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Familia: TODAS")) << t.toStdString(); // passed as "-4000"
    EXPECT_FALSE(t.contains("-4000"));
    EXPECT_TRUE(t.contains("Arroz"));
    EXPECT_TRUE(t.contains("Leche"));
    EXPECT_FALSE(t.contains("Yogur"));
    EXPECT_FALSE(t.contains("Fideos"));
    // 18 * 100 + 9 * 50
    EXPECT_TRUE(t.contains(QRegularExpression("Total\\s+2250")));

    // Runs again with a single family into the same PDF path. Only LACTEOS products below minimum
    // may appear, so the earlier all-families choice must not carry over into this run.
    ASSERT_TRUE(InformeCompras(false, "LACTEOS", aPdf()));
    t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Familia: LACTEOS"));
    EXPECT_TRUE(t.contains("Leche"));
    EXPECT_FALSE(t.contains("Arroz"));
    EXPECT_FALSE(t.contains("Yogur"));
}

// A report file that does not exist must show one warning, return false and leave no override
// cursor set.
TEST_F(Informes_, InformeFaltanteSeAvisaYDevuelveElCursor) {
    RespondedorGuion r;
    r.espera("No se encuentra el informe NoExiste.rpt.");
    // The responder is a local, so it is uninstalled at the end before it goes out of scope.
    Dialogos::instalar(&r);
    EXPECT_FALSE(EjecutarInforme("NoExiste.rpt", {}, {}, aPdf()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Dialogos::instalar(nullptr);
}

// Three run errors, one per call below, in call order. The mis-cased "compneg.RPT" still finds the
// report, since its failure is about the selection and not a missing file.
TEST_F(Informes_, ErroresDeLaEjecucionSeAvisan) {
    RespondedorGuion r;
    r.espera("El informe compneg.RPT no tiene la selección pedida.");
    r.espera("El informe CompNeg.rpt declara 1 parámetros y recibió 2.");
    r.espera("El parámetro 0 (Familia) del informe CompNeg.rpt no es del tipo declarado.");
    Dialogos::instalar(&r);
    EXPECT_FALSE(
        EjecutarInforme("compneg.RPT", {V::Texto("-4000")}, "{MAESPRDT.ESTADO} = 1", aPdf()));
    // Two values for a report that declares one parameter.
    EXPECT_FALSE(EjecutarInforme("CompNeg.rpt", {V::Texto("A"), V::Texto("B")}, {}, aPdf()));
    // A number where the Familia parameter is declared as text.
    EXPECT_FALSE(EjecutarInforme("CompNeg.rpt", {V::Numero(1)}, {}, aPdf()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // None of the failed runs may leave a PDF behind.
    EXPECT_FALSE(QFile::exists(pdf));
    Dialogos::instalar(nullptr);
}

// Without a destination, InformeSimple opens a print preview. A queued screen script inspects that
// preview and rejects it, so the test does not block waiting for a user.
TEST_F(Informes_, VistaPreviaMaximizadaConGuardarPdf) {
    dm->Guardar([&](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Proveedor{.rut = "76123456K",
                                               .nombre = "Distribuidora Sur",
                                               .direccion = "Los Olmos 12",
                                               .fono = "555"});
    });
    TDatosInforme opciones;
    // The options dialog is shown so the script can check that the report hides it before the
    // preview appears.
    opciones.show();
    bool visto = false;
    // The script receives the next dialog that opens. Its ASSERTs return only from the lambda,
    // which is why the test checks HasFatalFailure afterwards.
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *v = qobject_cast<QPrintPreviewDialog *>(d);
        ASSERT_NE(v, nullptr);
        visto = true;
        EXPECT_TRUE(v->windowState() & Qt::WindowMaximized);
        EXPECT_NE(v->findChild<QAction *>("GuardarPdf"), nullptr);
        // The options dialog is closed before the report shows.
        EXPECT_FALSE(opciones.isVisible());
        // The preview is the user's: no hourglass over it.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Rejecting closes the preview. InformeSimple is still expected to return true.
        v->reject();
    });
    EXPECT_TRUE(InformeSimple("InfProv.rpt"));
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_TRUE(visto);
    // Zero pending scripts proves the preview really opened and consumed the queued script.
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}

TEST_F(Informes_, ProveedoresEnPdf) {
    dm->Guardar([&](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Proveedor{.rut = "76123456K",
                                               .nombre = "Distribuidora Sur",
                                               .direccion = "Los Olmos 12",
                                               .fono = "555",
                                               .contacto = "Ana"});
    });
    // The lower-case file name must find the same report as "InfProv.rpt".
    ASSERT_TRUE(InformeSimple("infprov.rpt", aPdf()));
    const QString t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Listado de Proveedores"));
    // Rut, name and address must sit on one line in this column order.
    EXPECT_TRUE(t.contains(QRegularExpression("76123456K\\s+Distribuidora Sur\\s+Los Olmos 12")))
        << t.toStdString();
    // The printed date comes from the clock pinned in SetUp.
    EXPECT_TRUE(t.contains("Fecha: 14/12/2026"));
}

// Cash journal fixture: rows are inserted directly and the figures are read for 14 December only.
class MovCaja : public Informes_ {
protected:
    // FECHA is stored as the day at midnight and HORA as the full moment, the same split the stock
    // rows use.
    void fila(int caja, QDateTime cuando, int codigo, double total, const QString &causa,
              double ini, double fin) {
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, TOTAL, CAUSA, INICAJA, "
                       "FINCAJA, CAJA) values (?, ?, ?, ?, ?, ?, ?, ?)",
                       {QDateTime(cuando.date(), QTime(0, 0)), cuando, codigo, total, causa, ini,
                        fin, caja});
        });
    }
    // Opens its own transaction on the database and asks for 14/12/2026 00:00 to 23:59 of one box.
    // A box with no rows in the period yields an empty optional.
    std::optional<CifrasCaja> cifras(int caja) {
        bd::Transaccion t(dm->TendaroDB);
        t.iniciar();
        return CifrasMovCaja(t, QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                             QDateTime(QDate(2026, 12, 14), QTime(23, 59)), caja);
    }
};

TEST_F(MovCaja, SoloUnaVentaEnEfectivo) {
    fila(1, QDateTime(QDate(2026, 12, 14), QTime(9, 0)), 0, 1000, "EFECTIVO", 500, 1500);
    const auto c = cifras(1);
    ASSERT_TRUE(c);
    // With one cash sale of 1000 on an opening of 500, positions 0 and 1 hold the balances 500 and
    // 1500. Positions 2, 3 and 25 hold 1000, and every other checked position holds zero.
    // Positions 20 to 24 are left unchecked here.
    for (int i = 0; i < 33; ++i) {
        double esperado = 0;
        if (i == 0)
            esperado = 500;
        else if (i == 1)
            esperado = 1500;
        else if (i == 2 || i == 3 || i == 25)
            esperado = 1000;
        if (i < 20 || i > 24) {
            EXPECT_EQ((*c)[i], esperado) << "posición " << i;
        }
    }
}

// Each cash-journal code and cause feeds its own positions. For example, position 2 is 2204 = 1000
// (code 0) + 500 (code 1) + 300 + 4 (code 10) + 400 (code 15). Position 6 is 350 = 200 + 50 + 30
// (code −1) + 70 (code 25).
TEST_F(MovCaja, CifrasPorCodigoYCausa) {
    const QDate d(2026, 12, 14);
    fila(1, QDateTime(d, QTime(8, 0)), 0, 1000, "EFECTIVO", 100, 1100);
    fila(1, QDateTime(d, QTime(8, 5)), 1, 500, "FIADO", 1100, 1100);
    fila(1, QDateTime(d, QTime(8, 10)), -1, 200, "Custodia", 1100, 900);
    fila(1, QDateTime(d, QTime(8, 15)), 10, 300, "Custodia", 900, 1200);
    // The cause carries a trailing space, yet the expected 50 at position 12 shows it still
    // matches.
    fila(1, QDateTime(d, QTime(8, 20)), -1, 50, "Extravío ", 1200, 1150);
    fila(1, QDateTime(d, QTime(8, 25)), 15, 400, "T. DEBITO", 1150, 1550);
    fila(1, QDateTime(d, QTime(8, 30)), 10, 4, "REDONDEO", 1550, 1554);
    fila(1, QDateTime(d, QTime(8, 35)), 25, 70, "EFECTIVO", 1554, 1484);
    fila(1, QDateTime(d, QTime(8, 40)), 2, 999, "EFECTIVO", 1484, 1484); // in no figure
    fila(1, QDateTime(d, QTime(8, 45)), -1, 30, "Rara", 1484, 1454);     // only in 6
    // Midnight of the next day falls outside the period, so this 5000 and its balance 6454 must
    // not count. Position 1 stays 1454.
    fila(1, QDateTime(d.addDays(1), QTime(0, 0)), 0, 5000, "EFECTIVO", 1454, 6454);
    // A row of box 2 at the same moment must not leak into box 1's figures.
    fila(2, QDateTime(d, QTime(9, 0)), 0, 7000, "EFECTIVO", 0, 7000); // another box
    const auto c = cifras(1);
    ASSERT_TRUE(c);
    struct {
        int pos;
        double valor;
    } esperado[] = {{0, 100},  {1, 1454},  {2, 2204}, {3, 1000}, {4, 400},  {5, 0},
                    {6, 350},  {7, 0},     {9, 0},    {12, 50},  {15, 0},   {16, 300},
                    {19, 200}, {25, 1000}, {26, 400}, {31, 4},   {32, 500}, {30, 0}};
    // Each expected pair is checked by position, and the position is named on failure.
    for (const auto &e : esperado)
        EXPECT_EQ((*c)[e.pos], e.valor) << "posición " << e.pos;
    // Box 3 has no rows at all, so no figures are returned.
    EXPECT_FALSE(cifras(3));
}

// The rows of one sale share a timestamp: the balances come from the first and the last row
// written, not from whichever the sort puts first.
TEST_F(MovCaja, SaldosDeFilasDelMismoMomento) {
    // All four rows share one timestamp. Position 0 must be 200, the first row's opening, and
    // position 1 must be 1753, the last row's closing. Position 2 is 1000 + 3 + 500 + 50 = 1553.
    const QDateTime m(QDate(2026, 12, 14), QTime(10, 0));
    fila(1, m, 0, 1000, "EFECTIVO", 200, 1200);
    fila(1, m, 0, 3, "REDONDEO", 1200, 1203);
    fila(1, m, 0, 500, "T. DEBITO", 1203, 1703);
    fila(1, m, 10, 50, "Sencillo", 1703, 1753);
    const auto c = cifras(1);
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)[0], 200);
    EXPECT_EQ((*c)[1], 1753);
    EXPECT_EQ((*c)[2], 1553);
}

// A one-day report reads that day only: years of movements before it and the days after it
// change none of its figures.
TEST_F(MovCaja, HistoriaFueraDelPeriodoNoCambiaLasCifras) {
    // Rows at 00:00 and 23:59 of the day itself are inside the period. The figures are taken first
    // with only these three rows.
    const QDate d(2026, 12, 14);
    fila(1, QDateTime(d, QTime(0, 0)), 0, 1000, "EFECTIVO", 100, 1100);
    fila(1, QDateTime(d, QTime(12, 30)), -1, 300, "Retiro", 1100, 800);
    fila(1, QDateTime(d, QTime(23, 59)), 15, 40, "CHEQUE", 800, 840);
    const auto solo = cifras(1);
    ASSERT_TRUE(solo);
    // 23:59:59 of the day before is the nearest row that must stay out of the period.
    fila(1, QDateTime(d.addDays(-1), QTime(23, 59, 59)), 0, 7, "EFECTIVO", 93, 100);
    fila(1, QDateTime(d.addYears(-2), QTime(10, 0)), 0, 9000, "EFECTIVO", 0, 9000);
    fila(1, QDateTime(d.addDays(1), QTime(0, 0)), 0, 11, "EFECTIVO", 840, 851);
    fila(1, QDateTime(d.addDays(30), QTime(9, 0)), -1, 13, "Retiro", 851, 838);
    fila(2, QDateTime(d, QTime(12, 0)), 0, 17, "EFECTIVO", 0, 17);
    // Rows before, after and in another box are added, and all 33 figures must be unchanged.
    const auto conHistoria = cifras(1);
    ASSERT_TRUE(conHistoria);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ((*conHistoria)[i], (*solo)[i]) << "posición " << i;
    EXPECT_EQ((*solo)[0], 100);
    EXPECT_EQ((*solo)[1], 840);
    // 1040 is the code 0 sale of 1000 plus the code 15 cheque of 40. The −1 withdrawal of 300 goes
    // to position 6 instead.
    EXPECT_EQ((*solo)[2], 1040);
    EXPECT_EQ((*solo)[6], 300);
    EXPECT_EQ((*solo)[28], 40);
}

// Renders the figures of box 2 as a report and reads the labelled lines back from the PDF.
TEST_F(MovCaja, InformeEnPaginaDeRecibo) {
    fila(2, QDateTime(QDate(2026, 12, 14), QTime(9, 0)), 0, 1000, "EFECTIVO", 500, 1500);
    const auto c = cifras(2);
    ASSERT_TRUE(c);
    ASSERT_TRUE(InformeMovCaja(*c, QDate(2026, 12, 14), QDate(2026, 12, 14), QTime(0, 0),
                               QTime(23, 59), 2, "CAJA 2", aPdf()));
    const QString t = TextoPdf(pdf);
    // The box name and its number are printed together. fromUtf8 keeps the degree sign intact.
    EXPECT_TRUE(t.contains(QString::fromUtf8("Caja: CAJA 2 (N° 2)"))) << t.toStdString();
    EXPECT_TRUE(t.contains("Desde: 14/12/2026 00:00"));
    EXPECT_TRUE(t.contains(QRegularExpression("Saldo inicial\\s+500")));
    EXPECT_TRUE(t.contains(QRegularExpression("Efectivo\\s+1000")));
    EXPECT_TRUE(t.contains(QRegularExpression("Saldo final\\s+1500")));
}

// A day of sales with and without a receipt, by card, on credit, with a receipt issued again,
// a return and a sale of the next day: every sales report's total is the operations' total.
TEST_F(Informes_, LasVentasCuadranConLasOperaciones) {
    // Two products with stock 10 and no minimum or maximum, only so the sales lines have products
    // to point at.
    producto("0001", "BEBIDAS", "Bebida", "ACTIVO", 10, 0, 0, 100);
    producto("0002", "LACTEOS", "Queso", "ACTIVO", 10, 0, 0, 100);
    const QDate dia(2026, 12, 14);
    auto a = [&](int h, int m) { return QDateTime(dia, QTime(h, m)); };
    struct Linea {
        const char *codigo;
        double cantidad, precio, descuento, subtotal;
    };
    // Each entry is one operation: its sale lines, any receipts with their moments, and the cash
    // journal cause and moment when it has one.
    struct {
        int numero, tipo;
        QDate fecha;
        QVector<Linea> lineas;
        QVector<std::pair<int, QDateTime>> boletas;
        const char *causa; // cash journal row; nullptr: none
        QDateTime momento;
    } operaciones[] = {
        {1,
         0,
         dia,
         {{"0001", 2, 300, 0, 600}, {"0002", 1, 400, 0, 400}},
         {{501, a(10, 0)}},
         "EFECTIVO",
         a(10, 0)},
        // Below the receipt minimum: no receipt.
        {2,
         0,
         dia,
         {{"0001", 1, 300, 0, 300}, {"0002", 0.25, 400, 0, 100}},
         {},
         "EFECTIVO",
         a(11, 0)},
        {3, 0, dia, {{"0002", 3, 400, 50, 1200}}, {{502, a(12, 0)}}, "T. DEBITO", a(12, 0)},
        // On credit, charged with the night surcharge.
        {4, 1, dia, {{"0001", 2, 300, 0, 660}}, {{503, a(13, 0)}}, nullptr, {}},
        // The receipt was issued again.
        {5,
         0,
         dia,
         {{"0002", 1, 400, 0, 400}},
         {{504, a(14, 0)}, {505, a(14, 5)}},
         "EFECTIVO",
         a(14, 0)},
        {6, 3, dia, {{"0001", 1, 300, 0, 300}}, {}, "EFECTIVO", a(15, 0)},
        {7,
         0,
         dia.addDays(1),
         {{"0001", 3, 333, 0, 999}},
         {{506, QDateTime(dia.addDays(1), QTime(9, 0))}},
         "EFECTIVO",
         QDateTime(dia.addDays(1), QTime(9, 0))},
    };
    // Box 1 is named "CAJA 1", the name the receipts below carry and the InfDetVta case selects
    // by.
    dm->Guardar([&](bd::Transaccion &t) {
        t.ejecutar("update or insert into CAJAS (CAJA_ID, NOMBRE, NOMBREPC) values (1, 'CAJA 1', "
                   "'PC1') matching (CAJA_ID)");
        for (const auto &o : operaciones) {
            double total = 0;
            for (const Linea &l : o.lineas) {
                t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, "
                           "PRECIOVENTA, DESCUENTO, SUBTOTAL) values (?, ?, ?, ?, ?, ?)",
                           {o.numero, l.codigo, l.cantidad, l.precio, l.descuento, l.subtotal});
                // An operation's total is the sum of its line subtotals minus their discounts.
                // Operation 3 gives 1200 − 50 = 1150.
                total += l.subtotal - l.descuento;
            }
            t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, "
                       "TOTAL, FECHA) values (?, ?, ?, 0, ?, ?)",
                       {o.numero, o.tipo, total, total, QDateTime(o.fecha, QTime(0, 0))});
            // Operation 5 gets two receipt rows with the same amount, so a report that counted
            // receipts rows would count its 400 twice.
            for (const auto &[boleta, cuando] : o.boletas)
                t.ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values "
                           "(?, ?, ?, ?, 'CAJA 1')",
                           {boleta, cuando, total, o.numero});
            // Operation 4, on credit, has no cash journal row. The return (type 3) is journalled
            // as a negative amount.
            if (o.causa)
                t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                           "CAUSA, CAJA) values (?, ?, ?, ?, ?, ?, 1)",
                           {QDateTime(o.fecha, QTime(0, 0)), o.momento, o.tipo, o.numero,
                            o.tipo == 3 ? -total : total, o.causa});
        }
    });
    // Reference figure taken straight from TOTOPERC for the day, using the same type list as the
    // books test.
    const double ventas = dm->Leer([&](bd::Transaccion &t) {
        return t
            .escalar("select sum(TOTAL) from TOTOPERC where TIPOOPERACION in (0, 1, 27, 28) "
                     "and FECHA >= ? and FECHA < ?",
                     {QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))})
            .toDouble();
    });
    // 1000 + 400 + 1150 + 660 + 400 = 3610. The return (type 3) and the next day's 999 are left
    // out.
    ASSERT_EQ(ventas, 3610);
    // The upper limit is next midnight, so the whole of the 14th is inside the period.
    const V desde = V::FechaHora(a(0, 0)),
            hasta = V::FechaHora(QDateTime(dia.addDays(1), QTime(0, 0)));
    struct {
        const char *archivo;
        QVector<V> valores;
        double total;
    } casos[] = {
        {"DetalleVentas.rpt", {desde, hasta}, ventas},
        {"VtasFamiliaRes.rpt", {desde, hasta}, ventas},
        {"InfDetVta.rpt", {desde, hasta, V::Texto("CAJA 1")}, ventas},
        // Within hours, a sale without a receipt counts at its cash journal row's time.
        {"DetalleVentas.rpt", {V::FechaHora(a(10, 30)), V::FechaHora(a(11, 30))}, 400},
        {"VtasFamiliaRes.rpt", {V::FechaHora(a(11, 30)), V::FechaHora(a(13, 30))}, 1810},
    };
    for (const auto &c : casos) {
        // Removes the previous PDF so a failed run cannot pass by reading the last report's text.
        QFile::remove(pdf);
        ASSERT_TRUE(EjecutarInforme(c.archivo, c.valores, {}, aPdf())) << c.archivo;
        const QString t = TextoPdf(pdf);
        // Reads the first line made only of "Total" and a whole number. A total with decimals
        // would not match this pattern.
        const auto m = QRegularExpression("(?m)^\\s*Total\\s+(\\d+)\\s*$").match(t);
        ASSERT_TRUE(m.hasMatch()) << c.archivo << "\n" << t.toStdString();
        EXPECT_EQ(m.captured(1).toDouble(), c.total) << c.archivo << "\n" << t.toStdString();
    }
}
