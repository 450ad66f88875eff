/*
 * Tests for the database layer on a fresh database per test, run through the BaseFresca fixture,
 * which is renamed BaseDatos so the tests carry that name. They check that typed values come back
 * as inserted, that parameters are bound as values, that procedures take named arguments in their
 * declared order, and that a failed Guardar rolls back. They also cover lock conflicts between two
 * transactions, connection probing, the ModeloTabla grid model, nested reads of one SQL text, and
 * single-row reads. Most tests work through T() and dm as the fixture provides them.
 */
#include "platform/BaseDatos.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using BaseDatos = BaseFresca;

// One row fills every column type, and a second row leaves all but T null. 2147483647 is the
// largest 32-bit int, so it checks the integer path at its limit. 0.1 + 0.2 is not exactly 0.3, so
// an exact double round trip is compared.
TEST_F(BaseDatos, ValoresTipadosIdaYVuelta) {
    T().ejecutar("create table PRUEBA (T varchar(20), C char(4), I integer, S smallint, "
                 "D double precision, N numeric(15,2), F timestamp, DD date, H time)");
    // The create is committed before the inserts use the new table.
    T().commit();
    QDateTime ts(QDate(2026, 12, 16), QTime(23, 59, 58, 120));
    T().ejecutar("insert into PRUEBA values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {QString::fromUtf8("ñandú 'x'"), "12", 2147483647, 7, 0.1 + 0.2, 12.34, ts,
                  QDate(2000, 2, 29), QTime(6, 0)});
    // An empty QVariant binds SQL null, so the whole second row reads back as null.
    T().ejecutar("insert into PRUEBA (T) values (?)", {QVariant()});
    auto filas = T().consultar("select * from PRUEBA order by I nulls last");
    ASSERT_EQ(filas.size(), 2);
    const bd::Fila &f = filas[0];
    // The lowercase "t" finds column T, so lookup by name does not depend on case.
    EXPECT_EQ(f["t"].toString(), QString::fromUtf8("ñandú 'x'"));
    EXPECT_EQ(f["C"].toString(), "12") << "fixed text comes back without padding";
    EXPECT_EQ(f["I"].toInt(), 2147483647);
    EXPECT_EQ(f["S"].toInt(), 7);
    EXPECT_DOUBLE_EQ(f["D"].toDouble(), 0.1 + 0.2);
    EXPECT_DOUBLE_EQ(f["N"].toDouble(), 12.34);
    EXPECT_EQ(f["F"].toDateTime(), ts);
    EXPECT_EQ(f["DD"].toDate(), QDate(2000, 2, 29));
    EXPECT_EQ(f["H"].toTime(), QTime(6, 0));
    EXPECT_TRUE(filas[1]["T"].isNull());
    EXPECT_TRUE(filas[1]["I"].isNull());
}

// The quoted text is compared as one value, so no user matches and the count is 0; spliced into
// the SQL, it would have changed the where clause.
TEST_F(BaseDatos, ParametroNoCambiaLaSentencia) {
    QString malicioso = "x' or '1'='1";
    EXPECT_EQ(T().escalar("select count(*) from USUARIOS where USUARIO = ?", {malicioso}).toInt(),
              0);
    // The statement has one placeholder and no values are given, so consultar must throw rather
    // than bind null.
    EXPECT_THROW(T().consultar("select * from USUARIOS where USUARIO = ?", {}), bd::Error)
        << "a missing parameter is an error, never an empty value";
}

// REGISTRACAJA accepts its one named argument. AJUSTECAJA is given HORA before FECHA and must
// throw, and REGISTRACAJA with no arguments must throw too.
TEST_F(BaseDatos, ProcedimientoExigeNombresEnOrdenDeclarado) {
    T().procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
    EXPECT_THROW(T().procedimiento("AJUSTECAJA", {{"HORA", "10:00"}, {"FECHA", "01/01/2026"}}),
                 bd::Error);
    EXPECT_THROW(T().procedimiento("REGISTRACAJA", {}), bd::Error);
}

TEST_F(BaseDatos, RollbackDejaLaBaseComoEstaba) {
    // Guardar is expected to throw from inside the lambda; the count below shows that neither
    // insert survived, not even the first.
    EXPECT_THROW(dm->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into CORRE (TIPO, NUMERO) values (?, ?)", {"ZZ", 1});
        t.ejecutar("insert into CORRE (TIPO, NUMERO) values (?, ?)", {"ZZ", 2});
    }),
                 bd::Error);
    EXPECT_EQ(T().escalar("select count(*) from CORRE where TIPO = ?", {"ZZ"}).toInt(), 0);
}

TEST_F(BaseDatos, FilaBloqueadaPorOtraTransaccionEsConflicto) {
    // With tiempoBloqueo at 1, the second writer gives up on the lock quickly instead of waiting
    // on T(), which still holds the row.
    bd::Transaccion::Opciones corta;
    corta.tiempoBloqueo = 1;
    bd::Transaccion otra(dm->TendaroDB, corta);
    // T() updates first and keeps the FA row locked, because it is not committed before otra tries
    // the same row.
    T().ejecutar("update CORRE set NUMERO = NUMERO + 1 where TIPO = ?", {"FA"});
    try {
        otra.ejecutar("update CORRE set NUMERO = NUMERO + 1 where TIPO = ?", {"FA"});
        FAIL() << "the second writer must not pass the lock";
    } catch (const bd::Error &e) {
        // Any bd::Error is caught, but it must be the kind esConflicto reports; the message is
        // printed when it is not.
        EXPECT_TRUE(e.esConflicto()) << e.mensaje().toStdString();
    }
}

// Needs no fixture: probar returns false for a file in a directory that does not exist and fills
// the error text.
TEST(Conexion, BaseInexistenteNoConecta) {
    bd::ParametrosConexion p;
    p.baseDatos = "/nonexistent/dir/x.fdb";
    QString error;
    EXPECT_FALSE(bd::Conexion::probar(p, &error));
    EXPECT_FALSE(error.isEmpty());
}

#include "core/ModeloTabla.h"

#include <QSignalSpy>

// Headers come from the select's column names until fijarTitulos replaces them from column 0 on.
// fijarDecimales(2, 2) shows column 2 with two decimals and a comma, so 1.125 displays as "1,13".
TEST_F(BaseDatos, ModeloDeGrillaSobreUnaConsulta) {
    ModeloTabla m;
    m.cargar(T(), "select CODIDBASICO, DESCRIPCION, 1.125 as PRECIO from NUEVOPRD "
                  "where CODIDBASICO <= ? order by CODIDBASICO",
             {"0003"});
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "DESCRIPCION");
    m.fijarTitulos({"Código"});
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Código");
    EXPECT_EQ(m.data(m.index(2, 0), Qt::DisplayRole).toString(), "0003");
    m.fijarDecimales(2, 2);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), "1,13");
    EXPECT_EQ(m.fila(1)["DESCRIPCION"].toString(), "*** DISPONIBLE ***");
}

// Each abrir resets the model exactly once, even when it fails. A failed open leaves zero rows and
// nothing to fetch, and the next open works normally.
TEST_F(BaseDatos, AbrirLaGrillaLaReiniciaUnaVezYSiFallaQuedaVacia) {
    ModeloTabla m;
    QSignalSpy reinicios(&m, &QAbstractItemModel::modelReset);
    const QString sql = "select CODIDBASICO from NUEVOPRD where CODIDBASICO <= ? order by 1";
    m.abrir(dm->TendaroDB, sql, {"0003"});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(reinicios.count(), 1);
    // A failed open must not leave the previous rows or their cursor behind.
    EXPECT_THROW(m.abrir(dm->TendaroDB, "select NOHAY from NUEVOPRD"), bd::Error);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(reinicios.count(), 2);
    m.abrir(dm->TendaroDB, sql, {"0002"});
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::DisplayRole).toString(), "0002");
    EXPECT_EQ(reinicios.count(), 3);
}

// While the outer statement is still reading, the same SQL text runs again inside the loop. Each
// inner read still gets its 3 rows, and the outer one still yields its 2 rows for "0002".
TEST_F(BaseDatos, LecturaAnidadaDeLaMismaConsulta) {
    const QString sql = "select CODIDBASICO from NUEVOPRD where CODIDBASICO <= ? order by 1";
    bd::Sentencia externa(T(), sql);
    externa.ejecutar({"0002"});
    int pares = 0;
    while (externa.siguiente()) {
        auto internas = T().consultar(sql, {"0003"});
        EXPECT_EQ(internas.size(), 3);
        ++pares;
    }
    EXPECT_EQ(pares, 2);
}

// unica and primera return an empty result when no row is found, not an error. Sentencia::unica
// also throws when a second row exists, and throws for a statement that returns no rows to read.
TEST_F(BaseDatos, UnaFilaLeidaAlEjecutar) {
    const QString sql = "select CODIDBASICO, DESCRIPCION from NUEVOPRD where CODIDBASICO = ?";
    const auto f = T().unica(sql, {"0002"});
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["CODIDBASICO"].toString(), "0002");
    // Reading a column by index and by valores() gives the same DESCRIPCION.
    EXPECT_EQ((*f)[1].toString(), T().primera(sql, {"0002"})->valores().at(1).toString());
    EXPECT_FALSE(T().unica(sql, {"ZZZZ"})) << "nothing found is no row, never an error";
    EXPECT_TRUE(T().unica(sql, {"0003"})) << "the statement is reused after finding nothing";
    // The one-call read itself (a server's way): none, one, or an error for a second row.
    bd::Sentencia s(T(), sql);
    EXPECT_FALSE(s.unica({"ZZZZ"}));
    ASSERT_TRUE(s.unica({"0003"}));
    EXPECT_EQ(s.fila()[0].toString(), "0003");
    bd::Sentencia varias(T(), "select CODIDBASICO from NUEVOPRD where CODIDBASICO <= ?");
    EXPECT_THROW(varias.unica({"0003"}), bd::Error) << "a second row is an error, never dropped";
    // The update matches no row, but unica still throws because the statement is not a select.
    bd::Sentencia cambio(T(), "update NUEVOPRD set DESCRIPCION = DESCRIPCION where 1 = 0");
    EXPECT_THROW(cambio.unica(), bd::Error);
}

// escribir reports no count; the change is checked by reading it back in the same T().
TEST_F(BaseDatos, EscribirSinContarCambiaLasFilas) {
    T().escribir("update NUEVOPRD set DESCRIPCION = ? where CODIDBASICO = ?", {"X", "0002"});
    EXPECT_EQ(T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = ?", {"0002"})
                  .toString(),
              "X");
}
