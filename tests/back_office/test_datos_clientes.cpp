/*
 * Tests the customer data calls: adding, reading, checking RUTs and codes, modifying, deleting
 * with mirror rows, and cancelling debt up to a given moment. Most tests use the BaseFresca
 * fixture. There dm runs the calls in its own transactions, and T() seeds rows directly, so each
 * seed must be committed before dm can see it. Tests of failure use OtraCajaBloquea to hold rows
 * from another connection, then check that nothing from the failed transaction remains. The last
 * test needs a test server and runs a reset and a credit sale from two data modules at the same
 * time.
 */
#include "back_office/DatosClientes.h"
#include "back_office/ReglasClientes.h"
#include "tests/support/Espera.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OtraCaja.h"
#include "tests/support/Semillas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace D = DatosClientes;

namespace {
// Builds a fully filled customer. The barcode is "B" plus the internal code, so "C01" gives
// "BC01", which the barcode clash case checks.
D::Cliente cliente(const QString &rut, const QString &cod, const QString &nombre) {
    D::Cliente c;
    c.rut = rut;
    c.codInterno = cod;
    c.codBarra = "B" + cod;
    c.nombre = nombre;
    c.direccion = "Calle 1";
    c.fono = "555";
    c.tipoCredito = 2;
    c.estadoCredito = 2;
    c.deudaMaxBoleta = 50000;
    c.deudaMaxLibreta = 30000;
    c.priFechPago = 5;
    c.segFechPago = 40;
    return c;
}

class DatosClientesTest : public BaseFresca {
protected:
    void agregar(const D::Cliente &c) {
        dm->Guardar([&](bd::Transaccion &t) { D::Agregar(t, c); });
    }
    int contar(const QString &sql, const QVector<QVariant> &p = {}) {
        return dm->Leer([&](bd::Transaccion &t) { return t.escalar(sql, p).toInt(); });
    }
    // Overwrites the stored totals for a RUT. Adding a customer creates its totals row at zero.
    void deuda(const QString &rut, double boleta, double libreta) {
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("update TOTDEUDA set DEUDABOLETA = ?, DEUDALIBRETA = ? where RUT = ?",
                       {boleta, libreta, rut});
        });
    }
};
} // namespace

TEST_F(DatosClientesTest, AgregaConSusTotalesYLoLeeComoSeGuardo) {
    EXPECT_EQ(dm->Leer(D::Cuenta), 0);
    agregar(cliente("10000013K", "C01", "Marta"));
    agregar(cliente("123456785", "C02", "Pedro"));
    EXPECT_EQ(dm->Leer(D::Cuenta), 2);
    const auto f = dm->Leer([](bd::Transaccion &t) { return D::Leer(t, "10000013K"); });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nombre, "Marta");
    EXPECT_EQ(f->codInterno, "C01");
    EXPECT_EQ(f->codBarra, "BC01");
    EXPECT_EQ(f->direccion, "Calle 1");
    EXPECT_EQ(f->fono, "555");
    EXPECT_EQ(f->tipoCredito, 2);
    EXPECT_EQ(f->estadoCredito, 2);
    EXPECT_EQ(f->deudaMaxBoleta, 50000);
    EXPECT_EQ(f->deudaMaxLibreta, 30000);
    EXPECT_EQ(f->priFechPago, 5);
    EXPECT_EQ(f->segFechPago, 40);
    const auto d = dm->Leer([](bd::Transaccion &t) { return D::Deudas(t, "10000013K"); });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->boleta, 0);
    EXPECT_EQ(d->libreta, 0);
    // Counting distinct IDs checks that the two added customers got different IDs.
    EXPECT_EQ(contar("select count(distinct ID) from MAESDEUR"), 2);
    EXPECT_FALSE(dm->Leer([](bd::Transaccion &t) { return D::Leer(t, "99999999"); }));
    EXPECT_FALSE(dm->Leer([](bd::Transaccion &t) { return D::Deudas(t, "99999999"); }));
}

TEST_F(DatosClientesTest, ColumnasNulasSeLeenComoNada) {
    // Only the ID, RUT and name are seeded. The other columns stay null, and the read returns them
    // as empty values, not as zero.
    Semilla::Sembrar(T(), Semilla::Cliente{.id = 7, .rut = "22222222", .nombre = "Sin datos"});
    T().commit();
    const auto f = dm->Leer([](bd::Transaccion &t) { return D::Leer(t, "22222222"); });
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nombre, "Sin datos");
    EXPECT_TRUE(f->codInterno.isEmpty());
    EXPECT_FALSE(f->tipoCredito);
    EXPECT_FALSE(f->estadoCredito);
    EXPECT_FALSE(f->deudaMaxBoleta);
    EXPECT_FALSE(f->deudaMaxLibreta);
    EXPECT_FALSE(f->priFechPago);
    EXPECT_FALSE(f->segFechPago);
}

TEST_F(DatosClientesTest, RutYCodigosOcupados) {
    agregar(cliente("10000013K", "C01", "Marta"));
    struct {
        const char *texto;
        bool registrado;
    } ruts[] = {{"10000013K", true}, {"10000013k", true}, {"123456785", false}};
    for (const auto &c : ruts)
        EXPECT_EQ(dm->Leer([&](bd::Transaccion &t) { return D::RutRegistrado(t, c.texto); }),
                  c.registrado)
            << c.texto;
    struct {
        const char *codigo, *rut;
        bool libre;
    } codigos[] = {{"C01", "123456785", false},          // another's internal code
                   {"BC01", "123456785", false},         // another's barcode
                   {"10000013-k", "123456785", false}, // another's RUT, typed as a RUT
                   {"C01", "10000013K", true},           // the customer's own
                   {" C02 ", "123456785", true}};
    for (const auto &c : codigos)
        EXPECT_EQ(dm->Leer([&](bd::Transaccion &t) { return D::CodigoLibre(t, c.codigo, c.rut); }),
                  c.libre)
            << c.codigo << " " << c.rut;
}

// A totals row left behind for the RUT stops the add at its second row: no customer stays.
TEST_F(DatosClientesTest, AgregadoFallidoNoDejaCliente) {
    // A leftover totals row with a debt of 7 makes the add throw. The add's customer row is rolled
    // back, and the leftover row keeps its 7.
    T().ejecutar(
        "insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA) values ('123456785', 7, 0)");
    T().commit();
    EXPECT_THROW(agregar(cliente("123456785", "C01", "Marta")), bd::Error);
    EXPECT_EQ(dm->Leer(D::Cuenta), 0);
    EXPECT_EQ(contar("select DEUDABOLETA from TOTDEUDA where RUT = '123456785'"), 7);
}

TEST_F(DatosClientesTest, ModificarReescribeYSoloSumaElCambioDePuntos) {
    agregar(cliente("10000013K", "C01", "Marta"));
    const int id = contar("select ID from MAESDEUR");
    struct {
        std::optional<qint64> cambio;
        int puntos;
    } casos[] = {{std::nullopt, 40}, {-15, 25}, {10, 35}, {-100, 0}};
    for (const auto &c : casos) {
        D::Cliente m = cliente("10000013K", "C09", "Marta Rojas");
        m.tipoCredito = 0;
        m.segFechPago = 999; // the screen's figure; only the change is applied
        dm->Guardar([&](bd::Transaccion &t) { D::Modificar(t, m, c.cambio); });
        EXPECT_EQ(contar("select SEGFECHPAGO from MAESDEUR"), c.puntos);
    }
    const auto f = dm->Leer([](bd::Transaccion &t) { return D::Leer(t, "10000013K"); });
    EXPECT_EQ(f->nombre, "Marta Rojas");
    EXPECT_EQ(f->codInterno, "C09");
    EXPECT_EQ(f->tipoCredito, 0);
    // After the rewrite the customer's ID is larger than the first one.
    EXPECT_GT(contar("select ID from MAESDEUR"), id);
    // A customer deleted meanwhile: nothing is written.
    D::Cliente otro = cliente("123456785", "C02", "Pedro");
    // The RUT 123456785 was never added, so modifying it throws and the count stays at 1.
    EXPECT_THROW(dm->Guardar([&](bd::Transaccion &t) { D::Modificar(t, otro, 5); }), bd::Error);
    EXPECT_EQ(dm->Leer(D::Cuenta), 1);
}

TEST_F(DatosClientesTest, EliminarSoloSinDeudaYConSuFilaEspejo) {
    agregar(cliente("10000013K", "C01", "Libre"));
    agregar(cliente("123456785", "C02", "Deudor"));
    agregar(cliente("22222222", "C03", "Sin clave"));
    deuda("123456785", 0, 500);
    // Each mirror row is keyed by CifradoEspejo of the key "abc123" and the RUT, so deleting with
    // that key can find it.
    for (const char *rut : {"10000013K", "123456785", "22222222"})
        T().ejecutar("insert into TRXDEUDO (RUT, NOMBRE) values (?, 'x')",
                     {ReglasClientes::CifradoEspejo("abc123", rut)});
    // With its totals row removed, deleting this customer reports SinTotales.
    T().ejecutar("delete from TOTDEUDA where RUT = '22222222'");
    T().commit();
    auto eliminar = [&](const QString &rut, const QString &clave) {
        return dm->Guardar([&](bd::Transaccion &t) { return D::Eliminar(t, rut, clave); });
    };
    // The customer owes 500 on the passbook, so the delete is refused and the result carries that
    // debt.
    const auto conDeuda = eliminar("123456785", "abc123");
    EXPECT_EQ(conDeuda.estado, D::ResultadoEliminar::ConDeuda);
    EXPECT_EQ(conDeuda.deuda.libreta, 500);
    EXPECT_EQ(eliminar("22222222", "abc123").estado, D::ResultadoEliminar::SinTotales);
    // Neither refused delete removed a customer or a mirror row.
    EXPECT_EQ(dm->Leer(D::Cuenta), 3);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO"), 3);
    EXPECT_EQ(eliminar("10000013K", "abc123").estado, D::ResultadoEliminar::Eliminado);
    EXPECT_EQ(contar("select count(*) from MAESDEUR where RUT = '10000013K'"), 0);
    EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '10000013K'"), 0);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO where RUT = ?",
                     {ReglasClientes::CifradoEspejo("abc123", "10000013K")}),
              0);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO"), 2);
    // Without a mirror key the mirror rows are not looked at.
    deuda("123456785", 0, 0);
    // With an empty key, the debtor's mirror row is left in place, so the count stays at 2.
    EXPECT_EQ(eliminar("123456785", "").estado, D::ResultadoEliminar::Eliminado);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO"), 2);
}

// Another till holds the mirror row, the delete's last: it gives up and the customer and its
// totals, already deleted in the same transaction, are back.
TEST_F(DatosClientesTest, EliminarFallidoDejaLaBaseComoEstaba) {
    agregar(cliente("10000013K", "C01", "Libre"));
    T().ejecutar("insert into TRXDEUDO (RUT, NOMBRE) values (?, 'x')",
                 {ReglasClientes::CifradoEspejo("abc123", "10000013K")});
    T().commit();
    {
        // The other connection holds every mirror row. The delete removes the customer and its
        // totals before it reaches them, and the checks below show both are back.
        OtraCajaBloquea otra(*dm, "update TRXDEUDO set NOMBRE = 'y'");
        OtraCajaBloquea::Choca([&] {
            dm->Guardar([](bd::Transaccion &t) { return D::Eliminar(t, "10000013K", "abc123"); });
        });
    }
    EXPECT_EQ(dm->Leer(D::Cuenta), 1);
    EXPECT_EQ(contar("select count(*) from TOTDEUDA"), 1);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO"), 1);
}

TEST_F(DatosClientesTest, CancelaDeudaHastaHoyYRegistraLoCancelado) {
    agregar(cliente("10000013K", "C01", "Ambas"));
    agregar(cliente("123456785", "C02", "Sin deuda"));
    agregar(cliente("22222222", "C03", "Solo futura"));
    // This customer owes 1200 on receipt and 800 on the passbook.
    deuda("10000013K", 1200, 800);
    deuda("22222222", 0, 300);
    // Cancelling at 18:00 on the 14th covers the instalments of the 1st (500) and of the 14th at
    // 23:00 (100), so an instalment later on the same day still counts. That writes off 1200 + 600
    // = 1800 and leaves 800 - 600 = 200 owed for the 15th.
    const QDateTime ahora(QDate(2026, 12, 14), QTime(18, 0));
    struct {
        const char *rut;
        QDateTime fecha;
        double subtotal;
    } cuotas[] = {{"10000013K", QDateTime(QDate(2026, 12, 1), QTime(0, 0)), 500},
                  {"10000013K", QDateTime(QDate(2026, 12, 14), QTime(23, 0)), 100},
                  {"10000013K", QDateTime(QDate(2026, 12, 15), QTime(0, 0)), 200},
                  {"22222222", QDateTime(QDate(2027, 1, 5), QTime(0, 0)), 300}};
    for (const auto &c : cuotas)
        T().ejecutar("insert into TRXDDLIB (RUT, FECHA, SUBTOTAL) values (?, ?, ?)",
                     {c.rut, c.fecha, c.subtotal});
    T().commit();
    // The debtor list holds every customer in RUT order, including the one with no debt.
    EXPECT_EQ(dm->Leer(D::Deudores), (QStringList{"10000013K", "123456785", "22222222"}));
    struct {
        const char *rut;
        bool cancelada;
    } casos[] = {{"10000013K", true}, {"123456785", false}, {"22222222", false}};
    for (const auto &c : casos)
        EXPECT_EQ(dm->Guardar([&](bd::Transaccion &t) { return D::CancelaDeuda(t, c.rut, ahora); }),
                  c.cancelada)
            << c.rut;
    const auto d = dm->Leer([](bd::Transaccion &t) { return D::Deudas(t, "10000013K"); });
    EXPECT_EQ(d->boleta, 0);
    EXPECT_EQ(d->libreta, 200); // the instalment dated tomorrow stays owed
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where RUT = '10000013K'"), 1);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where RUT = '22222222'"), 1);
    // Only the cancellation that returned true logged an operation.
    EXPECT_EQ(contar("select count(*) from OPDEUDA"), 1);
    EXPECT_EQ(contar("select MONTO from OPDEUDA where RUT = '10000013K' and TIPOOPERACION = 1"),
              1800);
    // An unknown RUT returns false.
    EXPECT_FALSE(dm->Guardar([&](bd::Transaccion &t) { return D::CancelaDeuda(t, "99", ahora); }));
}

// The reset of one customer holds the totals row from its first read to its commit: a credit
// sale another till saves meanwhile waits for it and stays owed, and what is written off is
// what the log shows. A third attachment holds the customer's passbook row, so the reset is
// caught between reading the figures and writing them while the credit is tried.
TEST(CancelaDeudaEntreCajas, UnCreditoDeOtraCajaEsperaYQuedaDebiendo) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("reset_deuda");
    // b runs the reset and a runs another till's credit sale. Both use the same fresh base.
    TMainDataModule b, a;
    b.Parametros = a.Parametros = p;
    b.Abrir();
    a.Abrir();
    const QDateTime ahora(QDate(2026, 12, 14), QTime(18, 0));
    b.Guardar([&](bd::Transaccion &t) {
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
        // The customer owes 5000 on receipt and 1000 on the passbook, with one passbook instalment
        // dated the 13th.
        Semilla::Sembrar(t, Semilla::Cliente{.id = 1,
                                             .rut = "111111111",
                                             .nombre = "Ana",
                                             .tipoCredito = 2,
                                             .estadoCredito = 2,
                                             .deudaMaxBoleta = 50000,
                                             .deudaMaxLibreta = 50000,
                                             .deuda = Semilla::Deuda{5000, 1000}});
        t.ejecutar("insert into TRXDDLIB (RUT, FECHA, SUBTOTAL) values ('111111111', ?, 1000)",
                   {QDateTime(QDate(2026, 12, 13), QTime(0, 0))});
    });
    // A third connection holds the customer's passbook rows with a no-op update. This stops the
    // reset after it has read the totals and before it writes them.
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion tc(c);
    tc.iniciar();
    tc.ejecutar("update TRXDDLIB set SUBTOTAL = SUBTOTAL where RUT = '111111111'");

    std::atomic<bool> cancelada{false};
    // The reset connection's ID lets the test check that the reset is waiting on TRXDDLIB.
    const qint64 idB = Espera::idConexion(b.TendaroDB);
    std::thread reset([&] {
        cancelada = b.Guardar(
            [&](bd::Transaccion &t) { return DatosClientes::CancelaDeuda(t, "111111111", ahora); });
    });
    EXPECT_TRUE(Espera::bloqueada(p, idB, "TRXDDLIB")) << "the reset never reached the passbook";

    // Another till's credit sale of 3000 on receipt, as the sale's save books it.
    std::atomic<bool> credito{false};
    const qint64 idA = Espera::idConexion(a.TendaroDB);
    std::thread venta([&] {
        a.Guardar([&](bd::Transaccion &t) {
            t.procedimiento("REGISTRACREDITO", {{"DESCUENTOTOT", 0.0},
                                                {"RUT", "111111111"},
                                                {"CAJA", 1},
                                                {"TOTAL", 3000.0},
                                                {"REPRES", ""},
                                                {"TEMPORAL", 1},
                                                {"TIPO", 0},
                                                {"TIPOCREDITO", 0},
                                                {"TIPOPAGO", 2},
                                                {"PARTE", 0.0}});
        });
        credito = true;
    });
    EXPECT_TRUE(Espera::bloqueada(p, idA, "REGISTRACREDITO", 5000))
        << "the credit went on beside the reset";
    // The credit must still be waiting, because the reset holds the totals row.
    EXPECT_FALSE(credito) << "the credit ended while the reset held the customer";
    // Rolling back releases the passbook. The reset then finishes and commits, and only after that
    // does the credit go through.
    tc.rollback();
    reset.join();
    venta.join();
    EXPECT_TRUE(cancelada);
    EXPECT_TRUE(credito);

    // Reads the final state through the third connection in a new transaction.
    bd::Transaccion t(c);
    t.iniciar();
    // The amount written off is 5000 + 1000 = 6000 and leaves out the later credit of 3000. The
    // credit alone is still owed on receipt.
    EXPECT_EQ(t.escalar("select MONTO from OPDEUDA where TIPOOPERACION = 1").toDouble(), 6000);
    EXPECT_EQ(t.escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 3000);
    EXPECT_EQ(t.escalar("select DEUDALIBRETA from TOTDEUDA").toDouble(), 0);
    EXPECT_EQ(t.escalar("select count(*) from TRXDDLIB").toInt(), 0);
    t.rollback();
}
