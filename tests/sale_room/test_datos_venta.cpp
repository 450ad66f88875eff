/*
 * Tests the sale-room data layer against a fresh database. It covers product lookup, merging lines
 * into each sale's temporary table while keeping the running totals, the taxable and exempt split,
 * keeping cash boxes apart, and the critical-stock export file. The fixture seeds three products
 * and names the cash box CAJA1. Each test writes through RegistrarLinea or direct SQL, reads back
 * with Fila and ContarFilas, then rolls back T(). Rows tagged CAJA2 are planted to prove that
 * every CAJA1 operation ignores them; two server tests repeat lookup and isolation on a remote
 * engine and skip when none is available.
 */
#include "core/Ajustes.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/TotalesVenta.h"
#include "tests/sale_room/Catalogo.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>

using namespace ReglasVenta;

namespace {
class DatosVentaTest : public BaseFresca {
protected:
    // The cash box name is set before any line is registered because the tests expect rows to be
    // written and read under CAJA1. Product 0043's extended code equals LECHE's internal code
    // 0042, which sets up the precedence check in the lookup test.
    void SetUp() override {
        BaseFresca::SetUp();
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
        dm->Guardar([](bd::Transaccion &t) {
            AgregaProducto(t, "0042", "LECHE", 500, "Unidad", "7801", "", "", 0);
            AgregaProducto(t, "0043", "PAN", 990, "Kilo", "7802", "0042", "PAN", 2);
            AgregaProducto(t, "0100", "QUESO", 2000, "Unidad", "1234567", "12345");
        });
    }
    // Inserts straight into a sale's table, bypassing RegistrarLinea, a CAJA2 row with fixed
    // amounts of 100. This lets tests check that CAJA1 merges, counts, totals and deletes never
    // touch it.
    void otraCaja(int venta, const QString &codigo, double cantidad) {
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("INSERT INTO " + DatosVenta::Tabla(venta) +
                           " (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, DESCUENTO, "
                           "TOTAL, CAJA) VALUES (?, 'X', 100, ?, 100, 0, 100, 'CAJA2')",
                       {codigo, cantidad});
        });
    }
    // Subtotal and total are both cantidad times precio, with no discount. For example,
    // linea("0042", -2) gives -1000 for both.
    Linea linea(const QString &codigo, double cantidad, double precio = 500) {
        return {codigo, "LECHE", precio, cantidad, cantidad * precio, cantidad * precio};
    }
    // Indexed from zero while sales are numbered from one: totales[1] goes with sale 2.
    TotalesVentas totales{}; // the three sales' running totals
};
} // namespace

// Products that share a barcode and an extended code (the higher code stored first), and
// each lookup with the code it finds: the lowest code among those sharing one.
namespace {
// The higher code is stored first, so a lookup that returned the first matching row would give
// 0301 instead of the expected 0300.
void AgregaCompartidos(bd::Transaccion &t) {
    AgregaProducto(t, "0301", "FIDEO B", 700, "Unidad", "7809123", "777");
    AgregaProducto(t, "0300", "FIDEO A", 650, "Unidad", "7809123", "777", "", 0, std::nullopt);
}
// Shared by the fixture test and the server test, so both engines must meet the same expectations.
// The unknown barcode 7809124 must return nothing, and 0300 must carry no stock while 0301 has 10
// on hand with a minimum of 2.
void BuscaCompartidos(bd::Transaccion &t) {
    struct Caso {
        const char *texto, *codigo;
    } casos[] = {{"7809123", "0300"}, {"777", "0300"}, {"0301", "0301"}, {"7809124", ""}};
    for (const auto &c : casos) {
        auto p = DatosVenta::BuscaProducto(t, c.texto);
        EXPECT_EQ(p ? p->codigo : QString(), c.codigo) << c.texto;
    }
    auto a = DatosVenta::BuscaProducto(t, "7809123");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->descripcion, "FIDEO A");
    EXPECT_DOUBLE_EQ(a->precio, 650);
    EXPECT_FALSE(a->stock) << "its own row's stock, not the other product's";
    auto b = DatosVenta::BuscaProducto(t, "0301");
    ASSERT_TRUE(b && b->stock);
    EXPECT_DOUBLE_EQ(b->stock->actual, 10);
    EXPECT_DOUBLE_EQ(b->stock->minimo, 2);
}
} // namespace

// 7802 is 0043's barcode, 12345 is 0100's extended code, and 0099 matches nothing.
TEST_F(DatosVentaTest, BuscaPorCodigoInternoAmpliadoYBarra) {
    struct Caso {
        const char *texto, *codigo;
    } casos[] = {{"0042", "0042"},    {"7802", "0043"}, {"12345", "0100"},
                 {"1234567", "0100"}, {"0099", ""},     {"7801", "0042"}};
    for (const auto &c : casos) {
        auto p = DatosVenta::BuscaProducto(T(), c.texto);
        EXPECT_EQ(p ? p->codigo : QString(), c.codigo) << c.texto;
    }
    // 0043's extended code is 0042, but the internal code wins.
    EXPECT_EQ(DatosVenta::BuscaProducto(T(), "0042")->descripcion, "LECHE");
    // The shared products are added inside T() and discarded by the rollback, so other tests never
    // see them.
    AgregaCompartidos(T());
    BuscaCompartidos(T());
    T().rollback();
}

// A CAJA2 row for the same code already sits in sale 2, so the first CAJA1 registration must still
// insert.
TEST_F(DatosVentaTest, FusionEnLaTablaYTotales) {
    otraCaja(2, "0042", 7);
    using DatosVenta::RegistrarLinea;
    EXPECT_EQ(RegistrarLinea(2, linea("0042", 1), totales[1]), Fusion::Insertar);
    // The second call merges: quantity 1+1=2 and subtotal 500+500=1000.
    EXPECT_EQ(RegistrarLinea(2, linea("0042", 1), totales[1]), Fusion::Actualizar);
    auto f = DatosVenta::Fila(T(), 2, "0042");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->cantidad, 2);
    EXPECT_DOUBLE_EQ(f->subtotal, 1000);
    EXPECT_EQ(DatosVenta::ContarFilas(T(), 2), 1); // CAJA2's row is not counted
    EXPECT_DOUBLE_EQ(totales[1].total, 1000);
    EXPECT_DOUBLE_EQ(totales[1].subtotal, 1000);

    // A discount on the row stays through the next merge: TOTAL = SUBTOTAL - DESCUENTO.
    dm->Guardar([](bd::Transaccion &t) {
        t.ejecutar("UPDATE TMPVENT2 SET DESCUENTO = 100, TOTAL = 900 WHERE CAJA = 'CAJA1'");
    });
    // Traced: subtotal 1000+500=1500, total 900+500=1400, and the discount of 100 stays.
    RegistrarLinea(2, linea("0042", 1), totales[1]);
    f = DatosVenta::Fila(T(), 2, "0042");
    EXPECT_DOUBLE_EQ(f->descuento, 100);
    EXPECT_DOUBLE_EQ(f->subtotal, 1500);
    EXPECT_DOUBLE_EQ(f->total, 1400);
    // Also when units are taken off.
    RegistrarLinea(2, linea("0042", -1), totales[1]);
    f = DatosVenta::Fila(T(), 2, "0042");
    EXPECT_DOUBLE_EQ(f->descuento, 100);
    EXPECT_DOUBLE_EQ(f->total, 900);

    // Quantity falls from 2 to 0, so the row is deleted and the sale total returns to 0.
    EXPECT_EQ(RegistrarLinea(2, linea("0042", -2), totales[1]), Fusion::Borrar);
    EXPECT_FALSE(DatosVenta::Fila(T(), 2, "0042"));
    EXPECT_DOUBLE_EQ(totales[1].total, 0);
    // The other cash box's row is still there, untouched.
    EXPECT_DOUBLE_EQ(T().escalar("SELECT CANTIDAD FROM TMPVENT2 WHERE CAJA = 'CAJA2'").toDouble(),
                     7);
    T().rollback();
}

// Weighed units merged into a row: the stored sums are the program's own double sums, the
// quantity rounded to thousandths, and the written row comes back as stored.
TEST_F(DatosVentaTest, SumaDeUnidadesComoLaReglaDelPrograma) {
    // Each case registers antes and then merges agregada. The stored quantity must equal
    // Cantidad(Cantidad(antes)+agregada), and the amounts must match the plain double sums exactly
    // (EXPECT_EQ, not DOUBLE_EQ), so any other summing order fails.
    struct Caso {
        double antes, agregada, precio;
    } casos[] = {{0.1, 0.2, 990}, {1, 1, 500}, {0.333, 0.0004, 1990}, {2.675, 0.0005, 0.1},
                 {1e-3, 7.0009, 333.3}};
    for (const auto &c : casos) {
        DatosVenta::RegistrarLinea(
            1, {"0043", "PAN", c.precio, c.antes, c.antes * c.precio, c.antes * c.precio},
            totales[0]);
        LineaVenta escrita;
        const Linea l{"0043", "PAN", c.precio, c.agregada, c.agregada * c.precio,
                      c.agregada * c.precio};
        // escrita receives the row as written; it is compared field by field with what Fila reads
        // back.
        EXPECT_EQ(DatosVenta::RegistrarLinea(1, l, totales[0], &escrita), Fusion::Actualizar);
        auto f = DatosVenta::Fila(T(), 1, "0043");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->cantidad, Redondeo::Cantidad(Redondeo::Cantidad(c.antes) + c.agregada))
            << c.antes << " + " << c.agregada;
        EXPECT_EQ(f->subtotal, c.antes * c.precio + l.subtotal) << c.antes;
        EXPECT_EQ(f->total, c.antes * c.precio + l.total) << c.antes;
        EXPECT_EQ(escrita.codigo, f->codigo);
        EXPECT_EQ(escrita.descripcion, f->descripcion);
        EXPECT_EQ(escrita.cantidad, f->cantidad);
        EXPECT_EQ(escrita.subtotal, f->subtotal);
        EXPECT_EQ(escrita.total, f->total);
        EXPECT_EQ(escrita.descuento, 0);
        T().rollback();
        // Clears sale 1's rows so the next case starts from an insert and its quantity sum starts
        // from antes alone.
        DatosVenta::BorrarFilas(1);
    }
}

// A row whose amounts are empty merges as from zero; the totals restart only when the sale had
// no row of this cash box.
TEST_F(DatosVentaTest, FilaSinMontosYTotalesDeLaVenta) {
    otraCaja(1, "0100", 1);
    // The leftover 7777 must be discarded because sale 1 holds only CAJA2's row; the first CAJA1
    // line restarts the totals at 500.
    totales[0].total = totales[0].subtotal = 7777; // left from a sale before
    DatosVenta::RegistrarLinea(1, linea("0042", 1), totales[0]);
    EXPECT_DOUBLE_EQ(totales[0].total, 500) << "restarted: only CAJA2 had rows";
    EXPECT_DOUBLE_EQ(totales[0].subtotal, 500);
    DatosVenta::RegistrarLinea(1, {"0043", "PAN", 990, 1, 990, 990}, totales[0]);
    // The totals now accumulate: 500+990=1490.
    EXPECT_DOUBLE_EQ(totales[0].total, 1490);
    dm->Guardar([](bd::Transaccion &t) {
        // Empty amounts on the existing row must be treated as zero. Merging 0.5 then stores
        // 0.5/495/495, and the sale total becomes 1490+495=1985.
        t.ejecutar("UPDATE TMPVENTA SET CANTIDAD = NULL, SUBTOTAL = NULL, TOTAL = NULL "
                   "WHERE CODIDBASICO = '0043' AND CAJA = 'CAJA1'");
    });
    DatosVenta::RegistrarLinea(1, {"0043", "PAN", 990, 0.5, 495, 495}, totales[0]);
    auto f = DatosVenta::Fila(T(), 1, "0043");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->cantidad, 0.5);
    EXPECT_EQ(f->subtotal, 495);
    EXPECT_EQ(f->total, 495);
    EXPECT_DOUBLE_EQ(totales[0].total, 1985);
    T().rollback();
}

// With no row of its own for the code, a zero or negative quantity is rejected and nothing is
// written.
TEST_F(DatosVentaTest, CantidadCeroONegativaSinLineaSeRechaza) {
    otraCaja(1, "0100", 1); // another cash box's rows do not count as this sale's
    EXPECT_EQ(DatosVenta::RegistrarLinea(1, linea("0042", 0), totales[0]), Fusion::Rechazar);
    EXPECT_EQ(DatosVenta::RegistrarLinea(1, linea("0042", -1), totales[0]), Fusion::Rechazar);
    EXPECT_EQ(DatosVenta::ContarFilas(T(), 1), 0);
    EXPECT_EQ(DatosVenta::RegistrarLinea(1, linea("0043", 1), totales[0]), Fusion::Insertar);
    // A zero weight merged into an existing row is kept.
    EXPECT_EQ(DatosVenta::RegistrarLinea(1, linea("0043", 0), totales[0]), Fusion::Actualizar);
    T().rollback();
}

// The comments on the next lines give which parts 0042 and 0043 are expected to count in.
TEST_F(DatosVentaTest, AfectoYExentoDeLaVenta) {
    DatosVenta::RegistrarLinea(3, linea("0042", 2), totales[2]);                  // taxable 1000
    DatosVenta::RegistrarLinea(3, {"0043", "PAN", 990, 1, 990, 990}, totales[2]); // exempt 990
    // A line whose product is gone counts in neither part.
    DatosVenta::RegistrarLinea(3, {"0777", "BORRADO", 50, 1, 50, 50}, totales[2]);
    // The CAJA2 row is added after the CAJA1 lines and must count in neither part.
    otraCaja(3, "0100", 1);
    DatosVenta::CalculaAfectoexento(3, totales[2]);
    EXPECT_DOUBLE_EQ(totales[2].afecto, 1000);
    EXPECT_DOUBLE_EQ(totales[2].exento, 990);
    // Only CAJA1's rows go. The CAJA2 row survives, so the table count is 1 while ContarFilas
    // reports 0.
    DatosVenta::BorrarFilas(3);
    EXPECT_EQ(DatosVenta::ContarFilas(T(), 3), 0);
    EXPECT_EQ(T().escalar("SELECT COUNT(*) FROM TMPVENT3").toInt(), 1);
    T().rollback();
}

// The clock is fixed so the date column is predictable. Every call is expected to return true. A
// line is written only when the current stock is at or below the minimum (2 against 2, but not 3
// against 2). A negative stock gets its own message, and an unknown code leaves the barcode and
// description empty. The file has a tab-separated header followed by CRLF lines.
TEST_F(DatosVentaTest, ArchivoDeStockCritico) {
    Reloj::fijar(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    QString dirExp = dir->path() + "/export";
    Ajustes::Actual().equipo.DirExportacion = dirExp;
    QString archivo = dirExp + "/AlertaStockCritico.txt";
    // No folder exists yet, so nothing is written and no folder is created.
    EXPECT_TRUE(DatosVenta::ArchivoCritico("0042", 1, 2)); // no folder: nothing
    EXPECT_FALSE(QFile::exists(archivo));
    QDir().mkpath(dirExp);
    EXPECT_TRUE(DatosVenta::ArchivoCritico("0042", 3, 2)); // above the minimum: nothing
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(DatosVenta::ArchivoCritico("0042", 2, 2));
    EXPECT_TRUE(DatosVenta::ArchivoCritico("0999", -1, 3));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "Fecha Alerta\tCodigo Producto\tCodigo Barra\tDescripcion\tSaldo Actual\tStock "
              "Minimo\tMensaje\r\n"
              "09/03/2026\t0042\t7801\tLECHE\t2\t2\tStock bajo el mínimo\r\n"
              "09/03/2026\t0999\t\t\t-1\t3\tCon stock negativo\r\n");
    // Restores the settings and the clock so later tests do not inherit them.
    Ajustes::Actual().equipo.DirExportacion.clear();
    Reloj::fijar(QDateTime());
}

// On a server the lookup takes the engine's way to the lowest code: the same products.
TEST(DatosVentaServidor, BuscaElMenorCodigoCompartido) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    TMainDataModule dm;
    dm.Parametros = ServidorPrueba::crearBase("busqueda");
    dm.Abrir();
    // Confirms the connection is really remote, so the server path is the one being tested.
    ASSERT_TRUE(dm.TendaroDB.remota());
    dm.Guardar(AgregaCompartidos);
    dm.Leer(BuscaCompartidos);
}

// RegistrarLinea takes no data module, so the test switches the global MainDataModule and the cash
// box name together to act as each box.
TEST(DatosVentaServidor, DosCajasNoSeVenEntreSi) {
    TotalesVentas totales{};
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    auto p = ServidorPrueba::crearBase("ventas");
    TMainDataModule a, b;
    a.Parametros = p;
    b.Parametros = p;
    a.Abrir();
    b.Abrir();
    MainDataModule = &a;
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    DatosVenta::RegistrarLinea(1, {"0042", "LECHE", 500, 2, 1000, 1000}, totales[0]);
    MainDataModule = &b;
    Ajustes::Actual().caja.NombreCaja = "CAJA2";
    // b, acting as CAJA2, sees none of the row CAJA1 just wrote.
    EXPECT_EQ(DatosVenta::ContarFilas(b.DefaultTrans, 1), 0);
    EXPECT_EQ(DatosVenta::RegistrarLinea(1, {"0042", "LECHE", 500, 0, 0, 0}, totales[0]),
              Fusion::Rechazar);
    DatosVenta::RegistrarLinea(1, {"0042", "LECHE", 500, 1, 500, 500}, totales[0]);
    // Deleting as CAJA2 must leave CAJA1's row alone; the quantity of 2 is checked below.
    DatosVenta::BorrarFilas(1);
    MainDataModule = &a;
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    EXPECT_DOUBLE_EQ(DatosVenta::Fila(a.DefaultTrans, 1, "0042")->cantidad, 2);
    a.DefaultTrans.rollback();
    // Cleared so the global does not point at a or b once they go out of scope.
    MainDataModule = nullptr;
}
