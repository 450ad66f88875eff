/*
 * Tests the data layer behind the correction screens. AbrirContadores and AbrirBoletas fill grids,
 * Corregir returns a Resultado for each kind of correction, and Ultima, Contador and
 * FijarSiguiente read and move a printer counter. DatosImpBoleta saves and loads the single-row
 * receipt layout. The fixture maps only box A to printer IMP2, whose counter is 1600, while IMP1
 * sits at 90 with no box. Receipts 1520 and 1519 are in A and 7 is in B. Every change goes through
 * MainDataModule->Guardar, so each call commits or fails as a whole.
 */
#include "core/ModeloTabla.h"
#include "fiscal/DatosCorrelativos.h"
#include "fiscal/DatosImpBoleta.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using namespace DatosCorrelativos;

namespace {

const QDateTime Emitida(QDate(2026, 12, 14), QTime(10, 11, 12));

// Every row of the grid as "a b c ...", in the grid's order.
QStringList filas(ModeloTabla &m) {
    // traerHasta(i) fetches rows as needed until row i exists, and the loop stops when it returns
    // false. Doubles go through QString::number, so a counter of 1600.0 prints as "1600".
    QStringList r;
    for (int i = 0; m.traerHasta(i); ++i) {
        QStringList c;
        for (const QVariant &v : m.fila(i).valores())
            c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        r << c.join(' ');
    }
    return r;
}

class DatosCorrelativosTest : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1600, 'IMP2')");
        T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (90, 'IMP1')");
        T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMP2', 'A')");
        boleta(1520, 4000, "A");
        boleta(7, 100, "B");
        boleta(1519, 990, "A");
        T().commit();
    }
    void boleta(double numero, double monto, const QString &caja) {
        T().ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (?, ?, ?, 1, ?)",
                     {numero, Emitida, monto, caja});
    }
    QStringList boletas() {
        // Ordered by box and then number. This gives stable results, and the case tables still
        // sort both lists before comparing.
        QStringList r;
        for (const auto &f : T().consultar("select BOLETA, MONTO, CAJA from BOLETAS order by CAJA, BOLETA"))
            r << QStringLiteral("%1 %2 %3").arg(f[0].toDouble()).arg(f[1].toDouble()).arg(f[2].toString());
        T().commit();
        return r;
    }
};

} // namespace

TEST_F(DatosCorrelativosTest, GrillasDeContadoresYBoletas) {
    ModeloTabla m;
    AbrirContadores(m, MainDataModule->TendaroDB);
    // Counters are listed with the 90 of IMP1 before the 1600 of IMP2.
    EXPECT_EQ(filas(m), QStringList({"90 IMP1", "1600 IMP2"}));
    AbrirBoletas(m, MainDataModule->TendaroDB, std::nullopt);
    EXPECT_EQ(filas(m).size(), 3);
    AbrirBoletas(m, MainDataModule->TendaroDB, QStringLiteral("A"));
    QStringList a = filas(m);
    ASSERT_EQ(a.size(), 2);
    // The grid's row order is not assumed. Only the ends of the row are checked, because its
    // middle holds the formatted date.
    a.sort();
    EXPECT_TRUE(a[0].startsWith("1519 ")) << a[0].toStdString();
    EXPECT_TRUE(a[0].endsWith(" 990 A")) << a[0].toStdString();
    AbrirBoletas(m, MainDataModule->TendaroDB, QStringLiteral("C"));
    // A box with no receipts gives an empty grid rather than an error.
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(DatosCorrelativosTest, CorreccionesYSusRechazos) {
    struct Caso {
        const char *que;
        Boleta antes, despues;
        Resultado r;
        QStringList queda;
    };
    const QStringList inicial = {"1519 990 A", "1520 4000 A", "7 100 B"};
    // "numero de otra caja" succeeds because 7 is used only in B, and B is not mapped to IMP2.
    // "sobre el contador" asks for 1601 against a counter of 1600. "sin fila" names a 1521 that
    // does not exist.
    const Caso casos[] = {
        {"monto", {1520, Emitida, 4000, "A"}, {1520, Emitida, 4500, "A"}, Resultado::Cambiada,
         {"1519 990 A", "1520 4500 A", "7 100 B"}},
        {"numero libre", {1520, Emitida, 4000, "A"}, {1530, Emitida, 4000, "A"},
         Resultado::Cambiada, {"1519 990 A", "1530 4000 A", "7 100 B"}},
        {"numero de otra caja", {1520, Emitida, 4000, "A"}, {7, Emitida, 4000, "A"},
         Resultado::Cambiada, {"7 4000 A", "1519 990 A", "7 100 B"}},
        {"numero usado", {1520, Emitida, 4000, "A"}, {1519, Emitida, 4000, "A"},
         Resultado::NumeroUsado, inicial},
        {"sobre el contador", {1520, Emitida, 4000, "A"}, {1601, Emitida, 4000, "A"},
         Resultado::SobreContador, inicial},
        {"sin fila", {1521, Emitida, 4000, "A"}, {1521, Emitida, 1, "A"}, Resultado::SinFila,
         inicial},
    };
    for (const Caso &c : casos) {
        const Resultado r = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return Corregir(t, c.antes, c.despues); });
        EXPECT_EQ(r, c.r) << c.que;
        QStringList esperado = c.queda;
        esperado.sort();
        QStringList hay = boletas();
        hay.sort();
        EXPECT_EQ(hay, esperado) << c.que;
        // Back to the starting rows for the next case.
        T().ejecutar("delete from BOLETAS");
        boleta(1520, 4000, "A");
        boleta(7, 100, "B");
        boleta(1519, 990, "A");
        T().commit();
    }
}

// A counter set back issues a number again in the same box: the receipt corrected is the one
// with the former date and amount too, and its twin stays as it was.
TEST_F(DatosCorrelativosTest, NumeroRepetidoEnLaCajaSeCorrigePorFechaYMonto) {
    // Adds a second 1520 in A, one hour later, for 2500. The correction gives the date and amount
    // of this twin, so only it becomes 1521, which is still under 1600. The original 1520 for 4000
    // is left as it was.
    T().ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (1520, ?, "
                 "2500, 2, 'A')",
                 {Emitida.addSecs(3600)});
    T().commit();
    const Resultado r = MainDataModule->Guardar([](bd::Transaccion &t) {
        return Corregir(t, {1520, Emitida.addSecs(3600), 2500, "A"},
                        {1521, Emitida.addSecs(3600), 2500, "A"});
    });
    EXPECT_EQ(r, Resultado::Cambiada);
    EXPECT_EQ(boletas(), QStringList({"1519 990 A", "1520 4000 A", "1521 2500 A", "7 100 B"}));
}

TEST_F(DatosCorrelativosTest, UnaFallaNoCambiaLaBoleta) {
    // The exception is committed before the trigger that raises it is created. The trigger then
    // makes every BOLETAS update fail.
    T().ejecutar("create exception E_PRUEBA 'falla'");
    T().commit();
    T().ejecutar("create trigger T_PRUEBA for BOLETAS after update as begin "
                 "exception E_PRUEBA; end");
    T().commit();
    const QStringList antes = boletas();
    EXPECT_THROW(MainDataModule->Guardar([](bd::Transaccion &t) {
                     return Corregir(t, {1520, Emitida, 4000, "A"}, {1530, Emitida, 1, "A"});
                 }),
                 bd::Error);
    // Unchanged rows show that the failed save left nothing behind, including the new number 1530.
    EXPECT_EQ(boletas(), antes);
}

// The next receipt moves only forward; a printer without a counter reads 0 and takes none.
TEST_F(DatosCorrelativosTest, UltimaYSiguiente) {
    EXPECT_DOUBLE_EQ(Ultima(T(), "IMP1"), 90);
    EXPECT_DOUBLE_EQ(Ultima(T(), "OTRA"), 0);
    // The counter itself tells a missing row from a counter at 0.
    EXPECT_EQ(Contador(T(), "IMP1"), std::optional<double>(90));
    EXPECT_EQ(Contador(T(), "OTRA"), std::nullopt);
    struct Caso {
        const char *impresora;
        double siguiente;
        bool fijada;
        double ultima;
    } casos[] = {{"IMP1", 90, false, 90}, {"IMP1", 50, false, 90}, {"IMP1", 91, true, 90},
                 {"IMP1", 200, true, 199}, {"OTRA", 5, false, 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.siguiente);
        EXPECT_EQ(MainDataModule->Guardar([&](bd::Transaccion &t) {
                      return FijarSiguiente(t, c.impresora, c.siguiente);
                  }),
                  c.fijada);
        EXPECT_DOUBLE_EQ(Ultima(T(), c.impresora), c.ultima);
        EXPECT_DOUBLE_EQ(Ultima(T(), "IMP2"), 1600) << "another printer's counter moved";
        T().commit();
    }
}

namespace {
DatosImpBoleta::Valores valores(int base) {
    // Fills the 24 position keys with consecutive numbers starting at base, so base 1 gives "1" to
    // "24" and base 50 gives "50" to "73". The two saves in the tests below can therefore be told
    // apart.
    DatosImpBoleta::Valores v;
    int i = base;
    for (const char *e :
         {"NroDocH", "NroDocV", "FechaH", "FechaV", "HoraH", "HoraV", "PagarH", "PagarV",
          "DineroH", "DineroV", "AfectoH", "AfectoV", "VueltoH", "VueltoV", "CajeroH", "CajeroV",
          "OperacionH", "OperacionV", "PosProd", "DistProd", "CantidadH", "DescripcionH",
          "PrecioH", "SubtotalH"})
        v.insert(e, QString::number(i++));
    v.insert("Tamano", "10");
    v.insert("Fuente", "Arial");
    v.insert("Maximo", "12");
    return v;
}
} // namespace

using DatosImpBoletaTest = BaseFresca;

TEST_F(DatosImpBoletaTest, GrabarInsertaYLuegoCambiaLaUnicaFila) {
    T().ejecutar("delete from IMPBOLETA");
    T().commit();
    // With the table emptied, Cargar returns no values. The loop then checks that the first save
    // inserts a row and the second updates it, leaving one row each time.
    EXPECT_TRUE(DatosImpBoleta::Cargar(T()).isEmpty());
    for (int base : {1, 50}) {
        MainDataModule->Guardar([&](bd::Transaccion &t) { DatosImpBoleta::Grabar(t, valores(base)); });
        EXPECT_EQ(DatosImpBoleta::Cargar(T()), valores(base));
        EXPECT_EQ(T().escalar("select count(*) from IMPBOLETA").toInt(), 1);
        T().commit();
    }
}

TEST_F(DatosImpBoletaTest, UnaPosicionMalaNoGrabaNada) {
    MainDataModule->Guardar([](bd::Transaccion &t) { DatosImpBoleta::Grabar(t, valores(1)); });
    DatosImpBoleta::Valores malos = valores(50);
    // A SubtotalH of "0" makes Grabar throw. Cargar still returns the base-1 values, so none of
    // the other new positions were written.
    malos["SubtotalH"] = "0";
    EXPECT_ANY_THROW(MainDataModule->Guardar(
        [&](bd::Transaccion &t) { DatosImpBoleta::Grabar(t, malos); }));
    EXPECT_EQ(DatosImpBoleta::Cargar(T()), valores(1));
}
