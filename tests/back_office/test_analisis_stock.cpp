/*
 * Checks the stock analysis at three levels: the half-to-even rounding and the per-product figures
 * as pure functions, Analizar writing GESTIONSTOCK through a database fixture, and the keyboard
 * dialog that gathers its dates, days and family. The Analisis fixture inserts TRXSTOCK movements,
 * runs Analizar inside a Guardar transaction and reads the result table back keyed by product
 * code. The last test seeds enough products to fill several insert statements and uses Calcular's
 * own output as the expected value for every stored column.
 */
#include "back_office/AnalisisStock.h"
#include "back_office/Mnbodega.h"
#include "tests/back_office/Teclado.h"
#include "tests/back_office/TiendaBodega.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include <gtest/gtest.h>

using namespace teclado;
using namespace AnalisisStock;

// RedondearAnalisis(n, x) rounds to n decimals with exact halves going to the even digit, whatever
// the sign: 2.5 gives 2 and 3.5 gives 4, 0.125 gives 0.12 while 0.375 gives 0.38, and -0.125 gives
// -0.12.
TEST(AnalisisReglas, RedondeaMitadesAlPar) {
    struct {
        int n;
        double x, esperado;
    } casos[] = {{2, 0.125, 0.12},   {2, 0.375, 0.38},   {0, 2.5, 2},   {0, 3.5, 4},
                 {2, -0.125, -0.12}, {2, 1.0 / 3, 0.33}, {1, 0.25, 0.2}};
    for (auto c : casos)
        EXPECT_DOUBLE_EQ(RedondearAnalisis(c.n, c.x), c.esperado) << c.x;
}

// Each case gives the shop stock, unit cost, a Movimiento of units sold, units returned and days
// with movement, and the period's days. The expected figures follow the order venta, diasStock,
// diasSinStock, vtaProm, diasInv, vtaPerdida, capitalIn, saldo, stockMin, stockMax. In the third
// case vtaProm is 20/10 = 2 and diasInv is 60/2 = 30.
TEST(AnalisisReglas, CifrasPorProducto) {
    struct Caso {
        const char *nombre;
        double negocio, costo;
        Movimiento m;
        int diasPeriodo;
        Cifras esperadas;
    } casos[] = {
        {"un día sin movimiento", 5, 100, {0, 0, 0}, 1, {0, 0, 1, 0, 0, 0, 0, 5, 0, 0}},
        {"sin movimiento", 5, 100, {0, 0, 0}, 90, {0, 0, 90, 0, 0, 0, 0, 5, 0, 0}},
        {"20 en 10 días con 60", 60, 100, {20, 0, 10}, 10, {20, 10, 0, 2, 30, 0, 0, 60, 20, 30}},
        // 12 days with movement over 30: 18 days lost at 1.5, 45 days of stock, 15 beyond
        // 30 at cost 200.
        {"capital inmóvil",
         67.5,
         200,
         {18.4, 0, 12},
         30,
         {18, 12, 18, 1.5, 45.33, 27, 4599, 68, 15, 22.5}},
        // The figures are clamped after all are computed: the days of stock computed as -10
        // still enter the capital.
        {"más devoluciones que ventas",
         10,
         100,
         {2, 5, 3},
         10,
         {-3, 3, 7, -1, 0, 0, 4000, 10, 0, 0}},
    };
    // In the capital case the sale 18.4 rounds to 18 and the stock 67.5 to 68, so vtaProm is 18/12
    // = 1.5 and diasInv is 68/1.5, rounded to 45.33. The capital comes from the rounded figure,
    // (45.33 − 30) × 1.5 × 200 = 4599, not 4600. With returns above sales, vtaProm is −3/3 = −1
    // and the unclamped −10 days give (−10 − 30) × −1 × 100 = 4000.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The last argument, 10, scales the stock limits: stockMin is vtaProm times it and
        // stockMax is 1.5 times stockMin, so the capital case gives 15 and 22.5 although its
        // period is 30 days.
        const Cifras r = Calcular(c.negocio, c.costo, c.m, c.diasPeriodo, 10);
        const Cifras &e = c.esperadas;
        EXPECT_DOUBLE_EQ(r.venta, e.venta);
        EXPECT_DOUBLE_EQ(r.diasStock, e.diasStock);
        EXPECT_DOUBLE_EQ(r.diasSinStock, e.diasSinStock);
        EXPECT_DOUBLE_EQ(r.vtaProm, e.vtaProm);
        EXPECT_DOUBLE_EQ(r.diasInv, e.diasInv);
        EXPECT_DOUBLE_EQ(r.vtaPerdida, e.vtaPerdida);
        EXPECT_DOUBLE_EQ(r.capitalIn, e.capitalIn);
        EXPECT_DOUBLE_EQ(r.saldo, e.saldo);
        EXPECT_DOUBLE_EQ(r.stockMin, e.stockMin);
        EXPECT_DOUBLE_EQ(r.stockMax, e.stockMax);
    }
}

namespace {
// Fixture whose helpers share MainDataModule: movimiento writes one TRXSTOCK row, analizar runs
// Analizar in its own Guardar transaction and returns its count, and gestion reads back what that
// run left in GESTIONSTOCK.
class Analisis : public TiendaBodega {
protected:
    // FECHA carries the day at midnight and HORA 11:00 of the same day; the starting and ending
    // stock columns are written as zero.
    void movimiento(const QString &cod, QDate dia, int tipo, double cantidad) {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            t.ejecutar(
                "insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                "STOCKINI, STOCKFIN) values (?, ?, ?, ?, ?, 0, 0)",
                {QDateTime(dia, QTime(0, 0)), QDateTime(dia, QTime(11, 0)), tipo, cod, cantidad});
        });
    }
    // Columns by index: 0 code, 1 VENTA, 2 DIASSTOCK, 3 DIASSINSTOCK, 4 VTAPROM, 5 DIASINV, 6
    // SALDO; a repeated code would replace the earlier row in the map.
    QMap<QString, bd::Fila> gestion() {
        QMap<QString, bd::Fila> r;
        for (const bd::Fila &f : consultar("select CODIGO, VENTA, DIASSTOCK, DIASSINSTOCK, "
                                           "VTAPROM, DIASINV, SALDO from GESTIONSTOCK"))
            r.insert(f[0].toString(), f);
        return r;
    }
    int analizar(const QString &familia, QDate desde, QDate hasta) {
        Parametros p;
        p.desde = desde;
        p.hasta = hasta;
        p.familia = familia;
        return MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return AnalisisStock::Analizar(t, p); });
    }
};
} // namespace

TEST_F(Analisis, DiasConMovimientoYFamilias) {
    producto("0001", "Arroz", 60, 60, 0, "Unidad", 1000, 600, "ABARROTES");
    producto("0002", "Leche", 7, 7, 0, "Unidad", 900, 500, "LACTEOS");
    MainDataModule->Guardar([](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Producto{.codigo = "0003",
                                              .descripcion = "Sin stock",
                                              .familia = "ABARROTES"});
    });
    // Types 0 and 1 add to the sale and type 3 subtracts from it; type 8 leaves 0001's sale at 20
    // and, falling on a day that already has a sale, adds no day. For 0002 the sale is 1 − 4 = −3
    // over 2 days, so vtaProm is −1.5 and diasInv is clamped to 0.
    const QDate d0(2026, 12, 1);
    for (int i = 0; i < 10; ++i)
        movimiento("0001", d0.addDays(i), 0, 2); // 20 sold over 10 days
    movimiento("0001", d0.addDays(3), 8, 50);    // same day: counted once
    movimiento("0001", d0.addDays(20), 0, 99);   // outside the period
    movimiento("0002", d0, 1, 1);
    movimiento("0002", d0.addDays(1), 3, 4); // returns above sales
    // The period runs from d0 through d0 + 9 inclusive, ten days, so 0001 has no day without
    // movement.
    EXPECT_EQ(analizar("TODAS", d0, d0.addDays(9)), 2);
    auto g = gestion();
    ASSERT_EQ(g.size(), 2); // the product without a stock row is skipped
    EXPECT_EQ(g["0001"][1].toDouble(), 20);
    EXPECT_EQ(g["0001"][2].toDouble(), 10);
    EXPECT_EQ(g["0001"][3].toDouble(), 0);
    EXPECT_EQ(g["0001"][4].toDouble(), 2);
    EXPECT_EQ(g["0001"][5].toDouble(), 30);
    EXPECT_EQ(g["0002"][1].toDouble(), -3);
    EXPECT_EQ(g["0002"][2].toDouble(), 2);
    EXPECT_EQ(g["0002"][4].toDouble(), -1.5);
    EXPECT_EQ(g["0002"][5].toDouble(), 0);
    // One family; the last analysis is replaced.
    EXPECT_EQ(analizar("LACTEOS", d0, d0), 1);
    g = gestion();
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g["0002"][2].toDouble(), 1);
    EXPECT_EQ(g["0002"][3].toDouble(), 0);
    // A family with no products writes nothing and still clears the rows the previous run left.
    EXPECT_EQ(analizar("BEBIDAS", d0, d0), 0);
    EXPECT_TRUE(gestion().isEmpty());
}

// Each connection sees its own analysis: two tills analysing at once never mix figures.
TEST_F(Analisis, CadaConexionTieneSuAnalisis) {
    producto("0001", "Arroz", 60, 60, 0);
    analizar("TODAS", QDate(2026, 12, 1), QDate(2026, 12, 14));
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    bd::Transaccion t(otra);
    t.iniciar();
    EXPECT_TRUE(t.consultar("select 1 from GESTIONSTOCK").isEmpty());
    EXPECT_EQ(gestion().size(), 1);
}

// Drives the menu's Dif button and the analysis parameter dialog by keys. Each queued script
// receives the next dialog shown, so a script for a dialog opened from inside another is queued
// just before the key that opens it. The four expected messages come in order: more than 10 days,
// a non-numeric value, an impossible date, and a date left unconfirmed.
TEST_F(Analisis, DialogoPorTeclas) {
    producto("0001", "Arroz", 60, 60, 0);
    entrar("super", 1);
    TMenuBodega menu;
    RespondedorGuion r;
    r.espera("No puede exceder de 10 dias");
    r.espera("Valor incorrecto");
    r.espera(
        "Formato de Fecha incorrecto. Debe ser fecha válida en formato dd/mm/aa (día/mes/año).");
    r.espera("Recuerde presionar ENTER para confirmar cada dato");
    QString titulo, fechaIni, fechaFin;
    int filas = -1;
    Pantallas::encolarGuion([&](QDialog *m) {
        Pantallas::encolarGuion([&](QDialog *p) {
            EXPECT_EQ(nombreFoco(p), "FechDe");
            EXPECT_EQ(hijo<QLineEdit>(p, "FechDe")->text(), "15/09/2026"); // 90 days back
            EXPECT_EQ(hijo<QLineEdit>(p, "Dias")->text(), "10");
            EXPECT_EQ(hijo<QComboBox>(p, "Familia")->currentText(), "TODAS");
            escribeEnter(p, "01/12/2026");
            escribeEnter(p, "14/12/2026");
            EXPECT_EQ(nombreFoco(p), "Dias");
            // 11 is refused with the 10-day limit message and the focus stays on Dias;
            // processEvents lets pending events run before the focus is checked.
            escribeEnter(p, "11");
            QApplication::processEvents();
            EXPECT_EQ(nombreFoco(p), "Dias");
            escribeEnter(p, "abc");
            QApplication::processEvents();
            EXPECT_EQ(nombreFoco(p), "Dias");
            escribeEnter(p, "10");
            EXPECT_EQ(nombreFoco(p), "Familia");
            // A date changed and left without Enter is not taken.
            hijo<QLineEdit>(p, "FechHa")->setFocus();
            escribeEnter(p, "31/02/2026");
            escribe(p, "14/12/26");
            tecla(p, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(nombreFoco(p), "FechHa");
            enter(p);
            Pantallas::encolarGuion([&](QDialog *s) {
                titulo = hijo<QLabel>(s, "Titulo")->text();
                filas = hijo<QTableView>(s, "Grilla")->model()->rowCount();
                EXPECT_EQ(nombreFoco(s), "Grilla");
                tecla(s, Qt::Key_Escape);
            });
            tecla(p, Qt::Key_Tab); // to the family
            enter(p);              // to OK
            // This Enter presses OK and opens the result screen, whose queued script reads it and
            // closes it with Escape; the confirmed dates are then read from the form the menu
            // keeps.
            enter(p);
            fechaIni = menu.FormPar()->Super()->FechaIni;
            fechaFin = menu.FormPar()->Super()->FechaFin;
        });
        hijo<QPushButton>(m, "Dif")->click();
        tecla(m, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    EXPECT_EQ(titulo, "Análisis de Stock Desde 01/12/2026 Hasta 14/12/2026");
    EXPECT_EQ(filas, 1);
    // The title shows the dates day first, while the stored FechaIni and FechaFin are month first.
    EXPECT_EQ(fechaIni, "12/01/2026");
    EXPECT_EQ(fechaFin, "12/14/2026");
}

// Every product's row is written with its own figures, however the rows fall into statements:
// exactly full ones, one row past them, several with a partial last one.
TEST_F(Analisis, CadaProductoConSusCifrasEnVariasSentencias) {
    const int porSentencia = DatosAnalisis::RenglonesPorSentencia;
    const QDate d0(2026, 12, 1);
    int hay = 0;
    // hay carries over between passes, so each pass seeds only the products beyond those already
    // there: the second pass adds one product and the third adds porSentencia + 2.
    for (const int n : {porSentencia, porSentencia + 1, 2 * porSentencia + 3}) {
        SCOPED_TRACE(n);
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            for (; hay < n; ++hay) {
                const int i = hay + 1;
                const QString cod = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
                // Quotes and accents travel as they are.
                const QString desc = QStringLiteral("Ñandú '%1'").arg(i);
                // Product i has cost 100 + i and shop stock i, sells i units on d0 and, when i is
                // odd, has one unit returned on d0 + 1, which is the Movimiento {i, 1, 2} or {i,
                // 0, 1} given to Calcular below.
                Semilla::Sembrar(t, Semilla::Producto{.codigo = cod,
                                                      .descripcion = desc,
                                                      .costo = 100 + i,
                                                      .familia = "ABARROTES",
                                                      .stock = existencias(desc, i, 0, 0)});
                t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, "
                           "CANTIDAD, STOCKINI, STOCKFIN) values (?, ?, 0, ?, ?, 0, 0)",
                           {QDateTime(d0, QTime(0, 0)), QDateTime(d0, QTime(9, 0)), cod, i});
                if (i % 2)
                    t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, "
                               "CANTIDAD, STOCKINI, STOCKFIN) values (?, ?, 3, ?, 1, 0, 0)",
                               {QDateTime(d0.addDays(1), QTime(0, 0)),
                                QDateTime(d0.addDays(1), QTime(9, 0)), cod});
            }
        });
        Parametros p;
        p.desde = d0;
        p.hasta = d0.addDays(9);
        QVector<int> avances;
        EXPECT_EQ(MainDataModule->Guardar([&](bd::Transaccion &t) {
                      // The progress callback must always report n as the total, with done counts
                      // that never decrease and end at n.
                      return AnalisisStock::Analizar(t, p, [&](int hechos, int total) {
                          EXPECT_EQ(total, n);
                          avances << hechos;
                      });
                  }),
                  n);
        ASSERT_FALSE(avances.isEmpty());
        EXPECT_EQ(avances.last(), n);
        EXPECT_TRUE(std::is_sorted(avances.begin(), avances.end()));
        const auto filas = consultar(
            "select CODIGO, DESCRIPCION, VENTA, DIASSTOCK, DIASSINSTOCK, VTAPROM, DIASINV, "
            "VTAPERDIDA, CAPITALIN, SALDO, STOCKMIN, STOCKMAX from GESTIONSTOCK order by CODIGO");
        ASSERT_EQ(filas.size(), n);
        for (int i = 1; i <= n; ++i) {
            const bd::Fila &f = filas[i - 1];
            SCOPED_TRACE(f[0].toString().toStdString());
            EXPECT_EQ(f[0].toString(), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(f[1].toString(), QStringLiteral("Ñandú '%1'").arg(i));
            const Cifras c = Calcular(i, 100 + i, {double(i), i % 2 ? 1.0 : 0.0, i % 2 ? 2 : 1},
                                      10, p.dias);
            const double esperadas[] = {c.venta,    c.diasStock, c.diasSinStock, c.vtaProm,
                                        c.diasInv,  c.vtaPerdida, c.capitalIn,  c.saldo,
                                        c.stockMin, c.stockMax};
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(f[2 + k].toDouble(), esperadas[k]) << "column " << 2 + k;
        }
    }
}
