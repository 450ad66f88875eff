#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Arranque.h"
#include "core/Esquema.h"
#include "platform/Equipo.h"
#include "tests/support/Espera.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using Cajas = BaseFresca;

// Movements are written only for registered boxes: these tests have boxes 1 and 2.
class CajasRegistradas : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        for (const char *pc : {"PC1", "PC2"})
            T().procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
        T().commit();
    }
};

TEST_F(Cajas, ComputadorNuevoSeRegistraYSeEncuentraDespues) {
    Equipo::fijarNombre("caja-norte");
    Ajustes::Actual().caja.NombreCaja.clear();
    Ajustes::Actual().caja.NumeroCaja = 0;
    APICaja::LeeNombrePC();
    APICaja::CargaCajaDelPC();
    EXPECT_EQ(Ajustes::Actual().caja.NombreCaja, "");
    EXPECT_EQ(Ajustes::Actual().caja.NumeroCaja, 0);
    {
        RespondedorGuion r;
        r.espera("Su PC se ha asociado a la caja CAJA1");
        Arranque::VincularCaja();
    }
    EXPECT_EQ(Ajustes::Actual().caja.NombreCaja, "CAJA1");
    EXPECT_EQ(Ajustes::Actual().caja.NumeroCaja, 1);
    EXPECT_EQ(T().escalar("select NOMBREPC from CAJAS").toString(), "CAJA-NORTE");
    // The next start finds it again without registering.
    Ajustes::Actual().caja.NombreCaja.clear();
    {
        RespondedorGuion r;
        Arranque::VincularCaja();
    }
    EXPECT_EQ(Ajustes::Actual().caja.NombreCaja, "CAJA1");
    EXPECT_EQ(T().escalar("select count(*) from CAJAS").toInt(), 1);
    Equipo::fijarNombre({});
}

TEST_F(Cajas, ListaYBusquedaPorNombre) {
    for (const char *pc : {"PC1", "PC2", "PC3"})
        APICaja::RegistraCaja(pc);
    EXPECT_EQ(APICaja::RegistraCaja("PC2"), "CAJA2") << "a known computer keeps its box";
    ListaCajas l = APICaja::ObtenerListaCajas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2]->IdCaja, 3);
    EXPECT_EQ(l[2]->Nombre, "CAJA3");
    EXPECT_EQ(l[2]->NombrePC, "PC3");
    auto c = APICaja::ObtenerCajaPorNombre("CAJA2");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->IdCaja, 2);
    auto ninguna = APICaja::ObtenerCajaPorNombre("NO EXISTE");
    ASSERT_TRUE(ninguna);
    EXPECT_EQ(ninguna->IdCaja, 0);
    EXPECT_EQ(ninguna->Nombre, "");
}

TEST_F(CajasRegistradas, AjusteMueveElSaldoYFallaSinDejarRastro) {
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 0);
    EXPECT_TRUE(APICaja::RegistraAjusteCaja(QDate(2026, 12, 16),
                                            QDateTime(QDate(2026, 12, 16), QTime(10, 30)), 10, 5000,
                                            "nota", QString::fromUtf8("Extravío "), "ana", 1));
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 5000);
    auto f = T().primera("select FECHA, HORA, CODOPERACION, TOTAL, CAUSA, USUARIO, INICAJA, "
                         "FINCAJA from TRXCAJA where CAJA = 1");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["FECHA"].toDateTime().date(), QDate(2026, 12, 16));
    EXPECT_EQ((*f)["HORA"].toDateTime().time(), QTime(10, 30));
    EXPECT_EQ((*f)["CAUSA"].toString(), QString::fromUtf8("Extravío ")) << "keeps its blank";
    EXPECT_DOUBLE_EQ((*f)["INICAJA"].toDouble(), 0);
    EXPECT_DOUBLE_EQ((*f)["FINCAJA"].toDouble(), 5000);
    T().commit();
    // A cause longer than the journal column: the call fails, nothing is written.
    EXPECT_FALSE(APICaja::RegistraAjusteCaja(QDate(2026, 12, 16),
                                             QDateTime(QDate(2026, 12, 16), QTime(11, 0)), -1, 100,
                                             "", "una causa demasiado larga", "ana", 1));
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 1);
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 5000);
}

// The balance the box keeps and the journal agree: an adjustment moves the balance by its
// amount from wherever the sales left it, and each row's balances chain on from the last.
TEST_F(CajasRegistradas, AjusteTrasUnaVentaSigueElDiario) {
    const QDateTime hora(QDate(2026, 12, 16), QTime(12, 0));
    dm->Guardar([&](bd::Transaccion &t) {
        t.procedimiento("INSDELTRXCAJA", {{"CAJA", 1},
                                          {"CAUSA", "EFECTIVO"},
                                          {"MONTO", 1000.0},
                                          {"OPERACION", "1"},
                                          {"USUARIO", "ana"},
                                          {"RESPONSABLE", ""}});
    });
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, 10, 500, "", "Sencillo", "ana", 1));
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 1500);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(TOTAL) from TRXCAJA where CAJA = 1").toDouble(), 1500);
    // Money out is written as a positive amount and takes the balance down.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, -1, 200, "", "Retiro", "ana", 1));
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 1300);
    auto filas = T().consultar("select CODOPERACION, TOTAL, INICAJA, FINCAJA from TRXCAJA "
                               "where CAJA = 1 order by SECUENCIA");
    ASSERT_EQ(filas.size(), 3);
    const double esperado[3][4] = {
        {0, 1000, 0, 1000}, {10, 500, 1000, 1500}, {-1, 200, 1500, 1300}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(filas[i][j].toDouble(), esperado[i][j])
                << "fila " << i << " col " << j;
    // Another box's movements are its own.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, 10, 70, "", "Sencillo", "ana", 2));
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(2), 70);
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 1300);
}

// Every code that pays money out is written one way, as a withdrawal is: the row shows the
// amount, the balance goes down by it. A sale's own cash lines follow the same rule under its
// code (a rounding line keeps its sign: under money out it pays out that much more).
TEST_F(CajasRegistradas, CadaEgresoSeEscribeComoElRetiro) {
    const QDateTime hora(QDate(2026, 12, 16), QTime(12, 0));
    const struct {
        int codigo;
        double movimiento;
    } casos[] = {{10, 100}, {-1, -100}, {3, -100}, {6, -100}, {25, -100},
                 {15, 100}, {16, 100},  {7, 100},  {0, 100}};
    for (const auto &c : casos) {
        const double antes = APICaja::ObtenerSaldoCaja(1);
        ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, c.codigo, 100, "", "", "ana", 1))
            << c.codigo;
        EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1) - antes, c.movimiento) << c.codigo;
    }
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA where TOTAL <> 100").toInt(), 0);
    T().commit();
    const struct {
        int codigo;
        const char *causa;
        double monto, total, movimiento;
    } lineas[] = {{3, "EFECTIVO", -500, 500, -500},
                  {6, "REDONDEO", 4, -4, 4},
                  {0, "REDONDEO", -2, -2, -2},
                  {0, "EFECTIVO", 700, 700, 700}};
    for (const auto &l : lineas) {
        T().ejecutar("delete from TRXCAJA");
        T().commit();
        dm->Guardar([&](bd::Transaccion &t) {
            t.escalar("select rdb$set_context('USER_TRANSACTION', 'MORVANTA_TIPOOPER', ?) "
                      "from rdb$database",
                      {l.codigo});
            t.procedimiento("INSDELTRXCAJA", {{"CAJA", 1},
                                              {"CAUSA", l.causa},
                                              {"MONTO", l.monto},
                                              {"OPERACION", "1"},
                                              {"USUARIO", "ana"},
                                              {"RESPONSABLE", ""}});
        });
        auto f = T().primera("select CODOPERACION, TOTAL, FINCAJA - INICAJA from TRXCAJA");
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)[0].toInt(), l.codigo);
        EXPECT_DOUBLE_EQ((*f)[1].toDouble(), l.total) << l.codigo << l.causa;
        EXPECT_DOUBLE_EQ((*f)[2].toDouble(), l.movimiento) << l.codigo << l.causa;
        T().commit();
    }
}

// Dates reach the journal as dates: a day below 13 is never read as the month, and a day
// above 12 is never refused.
TEST_F(CajasRegistradas, AjusteGuardaLaFechaTipada) {
    struct {
        QDate dia;
        QTime hora;
    } casos[] = {{QDate(2026, 12, 16), QTime(9, 15, 30)},
                 {QDate(2026, 12, 6), QTime(23, 59, 59)},
                 {QDate(2026, 1, 31), QTime(0, 0)},
                 {QDate(2027, 2, 1), QTime(12, 0)}};
    for (const auto &c : casos) {
        ASSERT_TRUE(
            APICaja::RegistraAjusteCaja(c.dia, QDateTime(c.dia, c.hora), 10, 1, "", "", "ana", 1))
            << c.dia.toString(Qt::ISODate).toStdString();
        auto f = T().primera("select FECHA, HORA from TRXCAJA order by SECUENCIA desc");
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)[0].toDateTime(), QDateTime(c.dia, QTime(0, 0)));
        EXPECT_EQ((*f)[1].toDateTime(), QDateTime(c.dia, c.hora));
        T().commit();
    }
}

// Inside a save of the caller's: a failing movement takes the caller's rows with it, and a
// failure of the caller after the movement takes the movement back.
TEST_F(CajasRegistradas, AjusteEnLaTransaccionDelLlamadorVuelveAtrasConElla) {
    const QDateTime hora(QDate(2026, 12, 16), QTime(12, 0));
    auto otraFila = [](bd::Transaccion &t) {
        t.ejecutar("insert into CORRE (TIPO, NUMERO) values ('ZZ', 1)");
    };
    EXPECT_THROW(dm->Guardar([&](bd::Transaccion &t) {
        otraFila(t);
        APICaja::RegistraAjusteCaja(t, hora.date(), hora, -1, 100, "", "una causa demasiado larga",
                                    "ana", 1);
    }),
                 bd::Error);
    EXPECT_THROW(dm->Guardar([&](bd::Transaccion &t) {
        APICaja::RegistraAjusteCaja(t, hora.date(), hora, 10, 100, "", "Sencillo", "ana", 1);
        otraFila(t);
        otraFila(t); // duplicate key
    }),
                 bd::Error);
    EXPECT_EQ(T().escalar("select count(*) from CORRE where TIPO = 'ZZ'").toInt(), 0);
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 0);
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 0);

    dm->Guardar([&](bd::Transaccion &t) {
        otraFila(t);
        APICaja::RegistraAjusteCaja(t, hora.date(), hora, 10, 100, "", "Sencillo", "ana", 1);
    });
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 1);
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 100);
}

// Rows written in one moment keep the order they were written in.
TEST_F(CajasRegistradas, FilasDelMismoMomentoSeNumeranEnOrden) {
    const QDateTime hora(QDate(2026, 12, 16), QTime(12, 0));
    for (double monto : {300.0, 100.0, 200.0})
        ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, 10, monto, "", "", "ana", 1));
    auto filas = T().consultar("select TOTAL, SECUENCIA from TRXCAJA order by SECUENCIA");
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[0][0].toDouble(), 300);
    EXPECT_EQ(filas[1][0].toDouble(), 100);
    EXPECT_EQ(filas[2][0].toDouble(), 200);
    EXPECT_LT(filas[0][1].toLongLong(), filas[1][1].toLongLong());
}

// A database of the first release is brought up: the journal gets its number column, the rows
// it holds are numbered by time and then as stored, new rows are numbered as written, and the
// adjustment takes its typed inputs.
TEST_F(CajasRegistradas, BaseAnteriorRecibeElNumeroDelDiario) {
    // A journal of version 2: no row number and no moment column, nor what reads them.
    for (const char *s : {"drop trigger TRXCAJA_SECUENCIA", "drop trigger TRXCAJA_MOMENTO",
                          "drop index IDX_TRXCAJA_MOMENTO", "drop index IDX_TRXCAJA_MOMENTO_DESC",
                          "alter table TRXCAJA drop SECUENCIA", "alter table TRXCAJA drop MOMENTO",
                          "drop sequence GEN_TRXCAJA", "update VERSIONESQUEMA set VERSION = 2"}) {
        T().ejecutar(s);
        T().commit();
    }
    const char *insertar = "insert into TRXCAJA (FECHA, HORA, CODOPERACION, TOTAL, CAJA) "
                           "values (?, ?, 0, ?, 1)";
    const QDate d(2026, 12, 15);
    T().ejecutar(insertar, {QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(18, 0)), 3.0});
    T().ejecutar(insertar, {QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(9, 0)), 1.0});
    T().ejecutar(insertar, {QDateTime(d, QTime(0, 0)), QDateTime(d, QTime(9, 0)), 2.0});
    T().commit();
    EXPECT_GT(Esquema::Actualizar(dm->TendaroDB), 0);
    auto orden = [&] {
        QStringList r;
        for (const auto &f : T().consultar("select TOTAL from TRXCAJA order by SECUENCIA"))
            r << f[0].toString();
        T().commit();
        return r;
    };
    EXPECT_EQ(orden(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA where SECUENCIA is null").toInt(), 0);
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA where MOMENTO is distinct from "
                          "cast(FECHA as date) + cast(HORA as time)")
                  .toInt(),
              0);
    const QDateTime hora(d, QTime(8, 0));
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(hora.date(), hora, 10, 4, "", "", "ana", 1));
    EXPECT_EQ(orden(), QStringList({"1", "2", "3", "4"}));
    // Seeding again renumbers nothing.
    const auto antes = T().consultar("select SECUENCIA from TRXCAJA order by SECUENCIA");
    T().commit();
    Esquema::Sembrar(dm->TendaroDB);
    const auto despues = T().consultar("select SECUENCIA from TRXCAJA order by SECUENCIA");
    ASSERT_EQ(antes.size(), despues.size());
    for (int i = 0; i < antes.size(); ++i)
        EXPECT_EQ(antes[i][0], despues[i][0]);
}

// Two tills register at the same moment against one server database.
TEST(CajasServidor, RegistrosSimultaneos) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("cajas");
    bd::Conexion a, b;
    a.abrir(p);
    b.abrir(p);
    bd::Transaccion ta(a), tb(b);

    // Different computers: two boxes.
    QString na = ta.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-A"}})[0].toString();
    QString nb = tb.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-B"}})[0].toString();
    ta.commit();
    tb.commit();
    EXPECT_NE(na, nb);

    // The same computer twice at once: the second waits for the first and gets its box.
    QString primero = ta.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-X"}})[0].toString();
    const qint64 idB = Espera::idConexion(b);
    QString segundo;
    std::string error;
    std::atomic<bool> termino{false};
    std::thread otro([&] {
        try {
            segundo = tb.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-X"}})[0].toString();
            tb.commit();
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
        termino = true;
    });
    const bool espero = Espera::bloqueada(p, idB, "REGISTRACAJA");
    EXPECT_TRUE(espero) << "the second till was never seen waiting";
    EXPECT_FALSE(termino) << "the second till went on before the first committed";
    ta.commit();
    otro.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(segundo, primero);
    EXPECT_EQ(ta.escalar("select count(*) from CAJAS where NOMBREPC = 'PC-X'").toInt(), 1);
    EXPECT_EQ(ta.escalar("select count(*) from CAJAS").toInt(), 3);
}

// Two tills start at once on a database without the receipt counter row: the second waits for
// the row the first is making and takes it as there, with no error and one row.
TEST(CajasServidor, ContadorQueOtraCajaCreaAlArrancar) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("cajas_contador");
    bd::Conexion a;
    a.abrir(p);
    bd::Transaccion ta(a);
    ta.ejecutar("delete from CORRELATIVO");
    ta.commit();
    TMainDataModule b;
    b.Parametros = p;
    b.Abrir();
    TMainDataModule *antes = MainDataModule;
    MainDataModule = &b;
    Ajustes::Actual().caja.NombreCaja = "CAJA2";
    // The first till has made the row and not yet committed.
    ta.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
    const qint64 idB = Espera::idConexion(b.TendaroDB);
    std::string error;
    std::atomic<bool> termino{false};
    std::thread otra([&] {
        try {
            Arranque::AsegurarCorrelativos();
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
        termino = true;
    });
    const bool espero = Espera::bloqueada(p, idB, "CORRELATIVO");
    EXPECT_TRUE(espero) << "the second till was never seen waiting";
    EXPECT_FALSE(termino) << "the second till went on before the first committed";
    ta.commit();
    otra.join();
    MainDataModule = antes;
    EXPECT_EQ(error, "");
    EXPECT_EQ(ta.escalar("select count(*) from CORRELATIVO").toInt(), 1);
    EXPECT_EQ(ta.escalar("select VALORTEXTO from VARIOSCORRE where ITEM = 1 and CAJA = 'CAJA2'")
                  .toString(),
              "IMPRESORA1");
    ta.commit();
}

// Two computers with one name on one server: the second to start finds its box held by the
// first's attachment, says so and does not go on; the first's sale in progress stays. It waits
// for a till that is taking the box at that moment, and once the first closes, it starts.
TEST(CajasServidor, DosComputadoresConElMismoNombre) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("cajas_nombre");
    TMainDataModule a, b;
    a.Parametros = b.Parametros = p;
    a.Abrir();
    b.Abrir();
    TMainDataModule *antes = MainDataModule;
    Equipo::fijarNombre("caja-norte");
    {
        RespondedorGuion r;
        r.espera("Su PC se ha asociado a la caja CAJA1");
        MainDataModule = &a;
        Arranque::VincularCaja();
    }
    a.Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) values ('0001', 'Pan', 1000, 1, 1000, 0, 1000, "
                   "'CAJA1')");
    });

    // A third attachment holds the box's row as a till taking it would.
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion tc(c);
    ASSERT_TRUE(tc.primera("select CAJA_ID from CAJAS where CAJA_ID = 1 with lock"));
    MainDataModule = &b;
    Ajustes::Actual().caja.NombreCaja.clear();
    const qint64 idB = Espera::idConexion(b.TendaroDB);
    std::string mensaje;
    std::atomic<bool> termino{false};
    std::thread otra([&] {
        try {
            RespondedorGuion r;
            Arranque::VincularCaja();
            mensaje = "arrancó";
        } catch (const bd::Error &e) {
            mensaje = e.mensaje().toStdString();
        }
        termino = true;
    });
    EXPECT_TRUE(Espera::bloqueada(p, idB, "CAJAS")) << "the second computer never waited";
    EXPECT_FALSE(termino);
    tc.rollback();
    otra.join();
    EXPECT_EQ(mensaje, "La caja CAJA1 está abierta en otro computador con el mismo nombre "
                       "(CAJA-NORTE). Dé a cada computador su propio nombre en Config.Ini, "
                       "[Equipo] NombrePC, y vuelva a abrir el programa.");
    EXPECT_EQ(tc.escalar("select count(*) from TMPVENTA where CAJA = 'CAJA1'").toInt(), 1);
    EXPECT_EQ(tc.escalar("select count(*) from CAJAS").toInt(), 1);
    tc.commit();

    // The first computer closes: the box is free again.
    a.DefaultTrans.rollback();
    a.LecturaTrans.rollback();
    a.TendaroDB.cerrar();
    {
        RespondedorGuion r;
        EXPECT_NO_THROW(Arranque::VincularCaja());
    }
    EXPECT_EQ(Ajustes::Actual().caja.NombreCaja, "CAJA1");
    MainDataModule = antes;
    Equipo::fijarNombre({});
}
