/*
 * Tests the schema module. It covers script splitting, the objects of a new database, repeat
 * seeding, the counter rows made at startup, and the upgrade of older databases step by step.
 * BaseInicial builds a first-release database, in a temporary directory or on the test server.
 * After Actualizar that database is compared, through DescribirEsquema, with the fixture's new
 * database dm->TendaroDB. VERSIONESQUEMA row ID 1 holds the version reached and row ID 2 the
 * version whose upgrade completed, both read by versionMarca. Further cases cover a failing step,
 * a newer or half-built database, a new file built under a temporary name, and two tills upgrading
 * the same server database at once.
 */
#include "core/Ajustes.h"
#include "core/Arranque.h"
#include "core/Esquema.h"
#include "tests/core/DescripcionEsquema.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using Esquema_ = BaseFresca;

TEST(EsquemaScript, SeparaComoIsql) {
    // Sentencias drops comments and ignores semicolons inside comments and quotes. SET TERM
    // changes the terminator without being emitted itself, and terminators are stripped, so this
    // script gives exactly five statements.
    auto s = Esquema::Sentencias("-- nota\ncreate table A (X int); /* c; */ insert into A values (1);\n"
                                 "SET TERM ^ ;\ncreate procedure P as begin\n  exit;\nend^\n"
                                 "SET TERM ; ^\ninsert into A values (';');\ncommit;");
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0], "create table A (X int)");
    EXPECT_EQ(s[1], "insert into A values (1)");
    EXPECT_TRUE(s[2].startsWith("create procedure P as begin"));
    EXPECT_TRUE(s[2].endsWith("end"));
    EXPECT_EQ(s[3], "insert into A values (';')");
    EXPECT_EQ(s[4], "commit");
}

TEST_F(Esquema_, TodasLasTablasYClaves) {
    QStringList esperadas = {
        "MAESPRDT", "MAESTOCK", "NUEVOPRD", "MAESPRDT2", "TRXSTOCK", "TOTOPERC", "TRXSOPER",
        "BOLETAS", "CORRELATIVO", "CORRE", "TMPVENTA", "TMPVENT2", "TMPVENT3", "VENTAPROMO",
        "IMPBOLETA", "CAJAS", "TRXCAJA", "MAESTCJ", "MAESDEUR", "TRXDEUDO", "TOTDEUDA", "TRXDDBOL",
        "TRXDDLIB", "OPDEUDA", "EVENTOS", "TRIPEVE", "TRXSEVENTO", "MAESPROV", "COMPRAS",
        "COMPRASTEMP", "PRODCOMP", "PRODCOMPTEMP", "DIFCOSTOS", "PROMOCION", "DETPROMOCION",
        "RECETA", "VARIOS", "VARIOSCORRE", "CONFIG", "USUARIOS", "GESTIONSTOCK", "CUADRO",
        "RANKFAM", "VERSIONESQUEMA", "RANKING", "DETOPVTA", "BLOQUEOS", "IDENTIDADNEGOCIO"};
    QStringList hay;
    // Only user tables are listed: system relations and views (rdb$view_blr not null) are left
    // out.
    for (const auto &f : T().consultar("select trim(rdb$relation_name) from rdb$relations "
                                       "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))
        hay << f[0].toString();
    hay.sort();
    esperadas.sort();
    EXPECT_EQ(hay, esperadas);
    // The size check guards the expected list itself against a duplicated or dropped name.
    EXPECT_EQ(esperadas.size(), 48);

    for (const char *indice : {"PKY_MAESTOCK", "UNQ1_MAESPRDT", "BYDESCRIP"})
        EXPECT_EQ(T().escalar("select count(*) from rdb$indices where rdb$index_name = ?",
                              {indice})
                      .toInt(),
                  1)
            << indice;
    // Key of the scratch lines: product plus cash box.
    T().ejecutar("insert into TMPVENTA (CODIDBASICO, CAJA, CANTIDAD) values (?, ?, ?)",
                 {"0001", "CAJA1", 1.0});
    T().ejecutar("insert into TMPVENTA (CODIDBASICO, CAJA, CANTIDAD) values (?, ?, ?)",
                 {"0001", "CAJA2", 1.0});
    try {
        // Same product and same box as the first insert; the CAJA2 row above shows the box is part
        // of the key.
        T().ejecutar("insert into TMPVENTA (CODIDBASICO, CAJA, CANTIDAD) values (?, ?, ?)",
                     {"0001", "CAJA1", 2.0});
        FAIL() << "duplicate scratch line accepted";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.esClaveDuplicada()) << e.mensaje().toStdString();
    }
}

TEST_F(Esquema_, NumeroDeRegistroLoPoneLaBase) {
    // NROREGISTRO is not given in the inserts, so the database must fill it, with a different
    // number per row.
    T().ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION) values (?, ?)", {"0001", "A"});
    T().ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION) values (?, ?)", {"0002", "B"});
    auto f = T().consultar("select NROREGISTRO from MAESPRDT order by CODIDBASICO");
    ASSERT_EQ(f.size(), 2);
    EXPECT_FALSE(f[0][0].isNull());
    EXPECT_NE(f[0][0].toInt(), f[1][0].toInt());
}

TEST_F(Esquema_, ProcedimientosConSusParametrosEnOrden) {
    struct { const char *proc; QStringList entradas; QStringList salidas; } casos[] = {
        {"REGISTRACAJA", {"NOMBREPC"}, {"NCAJA"}},
        {"OBTENERSALDOCAJA", {"CAJA"}, {"SALDO"}},
        {"AJUSTECAJA",
         {"FECHA", "HORA", "CODOPERACION", "SALDO", "RESPONSABLE", "CAUSA", "USUARIO", "CAJA"},
         {}},
        {"OBTENERINFOCAJA", {}, {"CAJA", "NOMBRE", "NOMBREPC"}},
        {"RECALCULADEUDA", {"RUT"}, {}},
        {"INSDELTRXCAJA", {"CAJA", "CAUSA", "MONTO", "OPERACION", "USUARIO", "RESPONSABLE"}, {}},
        {"REGISTRAVENTA",
         {"TEMPORAL", "TIPOVENTA", "SUBTOTALVENTA", "DESCUENTOVENTA", "TOTALVENTA", "VENDEDOR",
          "USUARIO", "TIPOCREDITO", "IDAUX", "CAUSAAUX", "OPERCONBOL", "TIPOCREDITOAUX",
          "TOTALCONBOL", "CAJA", "CODEVENTO", "CODVENDEDOR", "AFECTO", "DOCUMENTO", "FORMAPAGO",
          "BOLETAFISCAL", "PARTECREDITO", "TIPOVENTA2"},
         {"BOLETA", "NOTA"}},
    };
    for (const auto &c : casos) {
        for (int tipo : {0, 1}) {
            QStringList nombres;
            // Type 0 is input and 1 is output, read in rdb$parameter_number order, so a reordered
            // parameter fails as surely as a missing one.
            for (const auto &f : T().consultar(
                     "select trim(rdb$parameter_name) from rdb$procedure_parameters "
                     "where rdb$procedure_name = ? and rdb$parameter_type = ? "
                     "order by rdb$parameter_number",
                     {c.proc, tipo}))
                nombres << f[0].toString();
            EXPECT_EQ(nombres, tipo == 0 ? c.entradas : c.salidas) << c.proc;
        }
    }
}

TEST_F(Esquema_, SembrarDosVecesNoCambiaNada) {
    // Counts the rows of the seeded tables as "TABLE=n" strings, so a second seed that adds or
    // drops any row changes the list.
    auto contar = [&] {
        QStringList r;
        for (const char *t : {"VARIOS", "NUEVOPRD", "CONFIG", "CORRE", "IMPBOLETA", "USUARIOS",
                              "CORRELATIVO", "VARIOSCORRE"})
            r << QString("%1=%2").arg(t).arg(
                T().escalar(QString("select count(*) from %1").arg(t)).toInt());
        return r;
    };
    QStringList antes = contar();
    EXPECT_TRUE(antes.contains("NUEVOPRD=9999"));
    EXPECT_TRUE(antes.contains("USUARIOS=0")) << "no built-in operator";
    // Ends T()'s transaction before Sembrar works on the same database.
    T().commit();
    Esquema::Sembrar(dm->TendaroDB);
    EXPECT_EQ(contar(), antes);
    // Every NUEVOPRD code is seeded as available, so the lowest one is "0001".
    EXPECT_EQ(T().escalar("select min(CODIDBASICO) from NUEVOPRD where DESCRIPCION = ?",
                          {"*** DISPONIBLE ***"})
                  .toString(),
              "0001");
    EXPECT_DOUBLE_EQ(
        T().escalar("select VALOR from VARIOS where ITEM = ? and TIPOITEM = 0", {"IVA"}).toDouble(),
        0.19);
}

// AsegurarCorrelativos works for the box named in Ajustes::Actual().caja.NombreCaja. It keeps the
// existing counter of 57, fills CAJA1's null printer text with "IMPRESORA1" from the counter row,
// and leaves CAJA2's row alone.
TEST_F(Esquema_, FilasDeCorrelativoAlArrancar) {
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    // Existing counter and another box's printer are kept; a null printer text is filled.
    T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, null, 'CAJA1')");
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA2')");
    T().commit();
    Arranque::AsegurarCorrelativos();
    // The second call must change nothing, so the count stays 1 and the values hold.
    Arranque::AsegurarCorrelativos();
    EXPECT_EQ(T().escalar("select count(*) from CORRELATIVO").toInt(), 1);
    EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 57);
    EXPECT_EQ(T().escalar("select VALORTEXTO from VARIOSCORRE where CAJA = 'CAJA1'").toString(),
              "IMPRESORA1");
    EXPECT_EQ(T().escalar("select VALORTEXTO from VARIOSCORRE where CAJA = 'CAJA2'").toString(),
              "IMPRESORA2");

    // A new box where the counter row is there gets its printer row; the counter is kept.
    Ajustes::Actual().caja.NombreCaja = "CAJA4";
    // CAJA4 has no VARIOSCORRE row yet; it gets one naming the existing counter's printer.
    Arranque::AsegurarCorrelativos();
    EXPECT_EQ(T().escalar("select VALORTEXTO from VARIOSCORRE where CAJA = 'CAJA4'").toString(),
              "IMPRESORA1");
    EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 57);

    // A new box on a database without counter rows gets both, counter 1.
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    Ajustes::Actual().caja.NombreCaja = "CAJA3";
    // With CORRELATIVO empty, CAJA3 gets a counter row for "IMPRESORA1" starting at 1, plus its
    // VARIOSCORRE row with a description.
    Arranque::AsegurarCorrelativos();
    EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO where IMPRESORA = 'IMPRESORA1'")
                         .toDouble(),
                     1);
    auto f = T().primera("select VALORTEXTO, DESCRIPCION from VARIOSCORRE where ITEM = 1 and CAJA = 'CAJA3'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0].toString(), "IMPRESORA1");
    EXPECT_EQ((*f)[1].toString(), "Indica la impresora que usara como correlativo");
}

// ---- Upgrades of existing databases

namespace {

// A database of the first release, built the way that release built one.
struct BaseInicial {
    // dir is declared before c, so the connection is destroyed before the temporary directory is
    // removed.
    QTemporaryDir dir;
    bd::Conexion c;
    // With server parameters the file lives on the server; otherwise it goes in dir. The
    // first-release schema is then loaded into the new file.
    explicit BaseInicial(const bd::ParametrosConexion *servidor = nullptr) {
        bd::ParametrosConexion p;
        if (servidor)
            p = *servidor;
        else
            p.baseDatos = dir.filePath("inicial.fdb");
        c.crear(p);
        CargarEsquemaInicial(c);
    }
};

// Lines of `a` missing from `b`, to read a failed comparison.
QStringList faltan(const QStringList &a, const QStringList &b) {
    QStringList r;
    for (const QString &l : a)
        if (!b.contains(l))
            r << l;
    return r;
}

void esperarIgual(const QStringList &actualizada, const QStringList &nueva) {
    // On a mismatch it prints the lines each side lacks, which is far easier to read than two
    // whole schema lists.
    EXPECT_EQ(actualizada, nueva)
        << "solo en la actualizada:\n"
        << faltan(actualizada, nueva).join('\n').toStdString() << "\nsolo en la nueva:\n"
        << faltan(nueva, actualizada).join('\n').toStdString();
}

int versionMarca(bd::Conexion &c, int id) {
    // A short read-only transaction per call, so each read sees what has been committed up to
    // then.
    bd::Transaccion t(c, {.soloLectura = true});
    return t.escalar("select VERSION from VERSIONESQUEMA where ID = ?", {id}).toInt();
}

bool hayTabla(bd::Conexion &c, const QString &tabla) {
    bd::Transaccion t(c, {.soloLectura = true});
    return t.primera("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ?", {tabla})
        .has_value();
}

// An idempotent step of the tests' own: a table, made only when missing.
Esquema::Paso pasoTabla(int numero, const QString &tabla) {
    // The step is named "<number>_prueba". Its EXECUTE BLOCK creates the table only when it is
    // missing, so running the step twice is harmless.
    return {numero, QStringLiteral("%1_prueba").arg(numero),
            QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM "
                           "RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1')) THEN EXECUTE "
                           "STATEMENT 'CREATE TABLE %1 (X INTEGER)'; END^\nSET TERM ; ^\n")
                .arg(tabla)};
}

} // namespace

TEST_F(Esquema_, BaseDeLaPrimeraVersionQuedaComoUnaNueva) {
    T().commit();
    BaseInicial vieja;
    // A database without VERSIONESQUEMA counts as version 1.
    EXPECT_EQ(Esquema::VersionBase(vieja.c), 1) << "no mark: first release";
    EXPECT_FALSE(hayTabla(vieja.c, "VERSIONESQUEMA"));
    {
        // The shop's rows outlive the upgrade.
        bd::Transaccion t(vieja.c);
        t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION) values (?, ?)",
                   {"0042", "Aceite"});
        t.ejecutar("update VARIOS set VALOR = 0.2 where ITEM = 'IVA' and TIPOITEM = 0");
        t.commit();
    }
    // Every step lies above the first release, whatever gaps their numbers leave.
    EXPECT_EQ(Esquema::Actualizar(vieja.c), static_cast<int>(Esquema::Pasos().size()));
    EXPECT_EQ(Esquema::VersionBase(vieja.c), Esquema::VersionPrograma());
    EXPECT_EQ(versionMarca(vieja.c, 2), Esquema::VersionPrograma()) << "completed";
    const QStringList nueva = DescribirEsquema(dm->TendaroDB);
    // Each kind of object must appear in the description, so the comparison below cannot pass on a
    // description that leaves a kind out.
    for (const char *clase : {"tabla", "columna", "indice", "restriccion", "generador",
                              "disparador", "excepcion", "procedimiento", "parametro"})
        EXPECT_FALSE(nueva.filter(QRegularExpression(QStringLiteral("^%1 \\| ").arg(clase)))
                         .isEmpty())
            << clase;
    const QStringList registra = nueva.filter(QStringLiteral("procedimiento | REGISTRAVENTA |"));
    ASSERT_EQ(registra.size(), 1);
    EXPECT_TRUE(registra[0].contains("BOLETA")) << "procedures are compared with their source";
    // The upgraded first release must describe exactly like a database built new.
    esperarIgual(DescribirEsquema(vieja.c), nueva);

    bd::Transaccion t(vieja.c);
    EXPECT_EQ(t.escalar("select DESCRIPCION from MAESPRDT where CODIDBASICO = '0042'").toString(),
              "Aceite");
    EXPECT_DOUBLE_EQ(t.escalar("select VALOR from VARIOS where ITEM = 'IVA'").toDouble(), 0.2)
        << "the seed never overwrites what the shop set";
    // The seed still fills the 9999 NUEVOPRD rows while keeping the IVA of 0.2 the shop set.
    EXPECT_EQ(t.escalar("select count(*) from NUEVOPRD").toInt(), 9999);
    // The upgrade gives the shop an identity of its own, once.
    T().asegurarActiva();
    EXPECT_EQ(t.escalar("select count(*) from IDENTIDADNEGOCIO").toInt(), 1);
    const QString identidad = t.escalar("select IDENTIDAD from IDENTIDADNEGOCIO").toString();
    // The upgraded database gets a 36-character identity that differs from the fixture database's.
    EXPECT_EQ(identidad.size(), 36);
    EXPECT_NE(identidad, T().escalar("select IDENTIDAD from IDENTIDADNEGOCIO").toString());
    t.commit();

    // Nothing is left to do the second time.
    EXPECT_EQ(Esquema::Actualizar(vieja.c), 0);
    esperarIgual(DescribirEsquema(vieja.c), DescribirEsquema(dm->TendaroDB));
    Esquema::Sembrar(vieja.c);
    bd::Transaccion otra(vieja.c);
    EXPECT_EQ(otra.escalar("select IDENTIDAD from IDENTIDADNEGOCIO").toString(), identidad);
    otra.commit();
}

// The journal rows an older program wrote for money paid out as the balance's move (a negative
// amount) are turned to the amount paid out, as a withdrawal is written; every other row, and
// a row already turned, keeps its amount.
TEST_F(Esquema_, DiarioDeCajaEscribeLosEgresosComoElRetiro) {
    T().commit();
    BaseInicial vieja;
    const struct {
        int codigo;
        const char *causa;
        double total;
        std::optional<double> ini, fin;
        // queda is the TOTAL expected after the upgrade. For example, the -1000 row whose balance
        // falls from 10000 to 9000 becomes 1000, the amount paid out.
        double queda;
    } filas[] = {
        {10, "Sencillo", 10000, 0.0, 10000.0, 10000},
        {3, "EFECTIVO", -1000, 10000.0, 9000.0, 1000}, // cash return
        {6, "EFECTIVO", -500, 9000.0, 8500.0, 500},    // containers in
        {6, "REDONDEO", 4, 8500.0, 8504.0, -4},        // its rounding of -4 pays out 4 less
        {-1, "Retiro", 5000, 8504.0, 3504.0, 5000},    // already as it should be
        {0, "REDONDEO", -2, 3504.0, 3502.0, -2},       // a sale's rounding keeps its sign
        {3, "EFECTIVO", 700, 3502.0, 2802.0, 700},     // already turned
        {3, "EFECTIVO", -300, std::nullopt, std::nullopt, 300}, // no balance: by its sign
        {6, "REDONDEO", 3, std::nullopt, std::nullopt, 3},      // no balance, a rounding: kept
        {0, "EFECTIVO", 2000, std::nullopt, std::nullopt, 2000},
    };
    {
        bd::Transaccion t(vieja.c);
        int n = 0;
        for (const auto &f : filas) {
            // n++ makes each row one minute apart, and NROOPERACION runs from 1 in filas order.
            // Ordering by NROOPERACION therefore lines the totals up with esperados.
            const QDateTime hora(QDate(2026, 12, 15), QTime(9, n++));
            t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                       "CAUSA, INICAJA, FINCAJA, CAJA) values (?, ?, ?, ?, ?, ?, ?, ?, 1)",
                       {QDateTime(hora.date(), QTime(0, 0)), hora, f.codigo, n, f.total, f.causa,
                        f.ini ? QVariant(*f.ini) : QVariant(),
                        f.fin ? QVariant(*f.fin) : QVariant()});
        }
        t.commit();
    }
    auto importes = [&] {
        bd::Transaccion t(vieja.c, {.soloLectura = true});
        QVector<double> r;
        for (const auto &f : t.consultar("select TOTAL from TRXCAJA order by NROOPERACION"))
            r << f[0].toDouble();
        return r;
    };
    QVector<double> esperados;
    for (const auto &f : filas)
        esperados << f.queda;
    // At least one step must run, since the first-release database starts at version 1.
    ASSERT_GT(Esquema::Actualizar(vieja.c), 0);
    EXPECT_EQ(importes(), esperados);
    // The step again changes nothing.
    for (const Esquema::Paso &p : Esquema::Pasos())
        if (p.numero == 32)
            Esquema::CorrerScript(vieja.c, p.sql);
    // After step 32's script is run again by hand, the totals still match, so rows already turned
    // are recognised.
    EXPECT_EQ(importes(), esperados);
}

TEST_F(Esquema_, PasoQueFallaDejaLaMarcaAnteriorYLaBaseUsable) {
    T().commit();
    BaseInicial vieja;
    // The last step fails after its first statement: the step and the routines of its
    // transaction are undone together.
    QVector<Esquema::Paso> pasos = Esquema::Pasos();
    ASSERT_FALSE(pasos.isEmpty());
    // CREATE TABLE succeeds and the ALTER on a missing table then fails, so the step fails after
    // work it has already done.
    pasos.last().sql += "\nCREATE TABLE PRUEBA_FALLA (X INTEGER);\n"
                        "ALTER TABLE NO_EXISTE ADD Y INTEGER;\n";
    // previa is the mark expected after the failure: the number of the step before the last, or 1
    // if the program has only one step.
    const int previa = pasos.size() > 1 ? pasos[pasos.size() - 2].numero : 1;
    try {
        Esquema::Actualizar(vieja.c, pasos);
        FAIL() << "the failing step was accepted";
    } catch (const bd::Error &e) {
        // The message must name the failed step and the version the database stays at.
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("paso %1").arg(pasos.last().numero)))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("sigue en la versión %1").arg(previa)))
            << e.mensaje().toStdString();
    }
    EXPECT_EQ(versionMarca(vieja.c, 1), previa);
    EXPECT_EQ(versionMarca(vieja.c, 2), 1) << "no seed after a failed step";
    // The table made earlier in the failed step is gone, so the whole step was undone.
    EXPECT_FALSE(hayTabla(vieja.c, "PRUEBA_FALLA"));
    // The database still works at its mark, and the program's own upgrade then completes it.
    {
        bd::Transaccion t(vieja.c);
        // The database stays usable at its old mark; here REGISTRACAJA hands out "CAJA1".
        EXPECT_EQ(t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}})["NCAJA"].toString(),
                  "CAJA1");
        t.commit();
    }
    // The program's own steps then finish the upgrade, and the result matches a new database.
    EXPECT_GT(Esquema::Actualizar(vieja.c), 0);
    esperarIgual(DescribirEsquema(vieja.c), DescribirEsquema(dm->TendaroDB));
}

TEST_F(Esquema_, BaseMasNuevaQueElProgramaSeRechazaSinTocarla) {
    // Sets the mark one version above what the program knows.
    T().ejecutar("update VERSIONESQUEMA set VERSION = ? where ID = 1",
                 {Esquema::VersionPrograma() + 1});
    T().commit();
    const QStringList antes = DescribirEsquema(dm->TendaroDB);
    try {
        Esquema::Actualizar(dm->TendaroDB);
        FAIL() << "a newer database was accepted";
    } catch (const Esquema::BaseMasNueva &e) {
        // BaseMasNueva carries the database's version. The schema and the mark are then checked as
        // unchanged.
        EXPECT_EQ(e.base, Esquema::VersionPrograma() + 1);
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("más nuevo"))) << e.mensaje().toStdString();
    }
    EXPECT_EQ(DescribirEsquema(dm->TendaroDB), antes);
    EXPECT_EQ(versionMarca(dm->TendaroDB, 1), Esquema::VersionPrograma() + 1);
}

TEST_F(Esquema_, BaseACuyaCreacionSeInterrumpioNoSeUsa) {
    T().commit();
    struct Caso {
        const char *nombre;
        std::function<void(bd::Conexion &)> interrumpida;
    } casos[] = {
        // The first release's build stopped among its tables: no mark, a few tables.
        {"primera version a medias",
         [](bd::Conexion &c) {
             // The first 12 statements of the first release's table script are joined back into a
             // script, as if its build had stopped there.
             QStringList s = Esquema::Sentencias(
                 [] {
                     QFile f(QStringLiteral(MORVANTA_ESQUEMA_INICIAL "/01_tablas.sql"));
                     f.open(QIODevice::ReadOnly);
                     return QString::fromUtf8(f.readAll());
                 }());
             Esquema::CorrerScript(c, s.mid(0, 12).join(";\n") + ";");
         }},
        // This version's build stopped after its tables: a mark without its completion row.
        {"marca sin completar",
         [](bd::Conexion &c) {
             Esquema::CorrerScript(c, "CREATE TABLE VERSIONESQUEMA (ID INTEGER NOT NULL "
                                      "PRIMARY KEY, VERSION INTEGER NOT NULL);\n"
                                      "INSERT INTO VERSIONESQUEMA VALUES (1, 1);");
             Esquema::Pasos(); // registers the program's scripts
             QFile f(":/schema/01_tablas.sql");
             f.open(QIODevice::ReadOnly);
             Esquema::CorrerScript(c, QString::fromUtf8(f.readAll()));
         }},
        {"vacia", [](bd::Conexion &) {}},
    };
    // Each half-built file must be refused with BaseIncompleta and described the same before and
    // after, so Actualizar writes nothing to it.
    for (const Caso &caso : casos) {
        QTemporaryDir d;
        bd::ParametrosConexion p;
        p.baseDatos = d.filePath("media.fdb");
        bd::Conexion c;
        c.crear(p);
        caso.interrumpida(c);
        const QStringList antes = DescribirEsquema(c);
        try {
            Esquema::Actualizar(c);
            ADD_FAILURE() << caso.nombre << ": taken for a shop database";
        } catch (const Esquema::BaseIncompleta &e) {
            EXPECT_TRUE(e.mensaje().contains(QStringLiteral("está incompleta")))
                << e.mensaje().toStdString();
        }
        EXPECT_EQ(DescribirEsquema(c), antes) << caso.nombre << ": left as it was";
    }
}

TEST_F(Esquema_, NuevaSeConstruyeConNombreTemporalYSeRenombraAlFinal) {
    QTemporaryDir d;
    bd::ParametrosConexion p;
    p.baseDatos = d.filePath("tendaro.fdb");
    // What an interrupted build left under the temporary name is replaced.
    {
        // A leftover file under the temporary name, as an interrupted build would leave it.
        QFile f(Esquema::NombreTemporal(p.baseDatos));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("restos");
    }
    // CrearBase builds under the temporary name and renames at the end. Afterwards no temporary
    // file remains, and both marks are at the program's version.
    Esquema::CrearBase(p);
    EXPECT_FALSE(QFile::exists(Esquema::NombreTemporal(p.baseDatos)));
    bd::Conexion c;
    c.abrir(p);
    EXPECT_EQ(Esquema::VersionBase(c), Esquema::VersionPrograma());
    EXPECT_EQ(versionMarca(c, 2), Esquema::VersionPrograma());
    c.cerrar();
    // An existing database is never built over.
    EXPECT_THROW(Esquema::CrearBase(p), bd::Error);
}

// Cash totals are rounded to tens in a new shop; an upgraded shop keeps what it had.
TEST_F(Esquema_, RedondeoEnUnaBaseNuevaYNoEnUnaActualizada) {
    T().commit();
    QTemporaryDir d;
    bd::ParametrosConexion p;
    p.baseDatos = d.filePath("tendaro.fdb");
    Esquema::CrearBase(p);
    bd::Conexion nueva;
    nueva.abrir(p);
    BaseInicial vieja;
    Esquema::Actualizar(vieja.c);
    // The TIPOITEM 32 row must exist once in both databases, with VALOR 1 in the new one and 0 in
    // the upgraded one.
    for (auto [c, valor] : {std::pair<bd::Conexion *, int>{&nueva, 1}, {&vieja.c, 0}}) {
        bd::Transaccion t(*c);
        EXPECT_EQ(t.escalar("select count(*) from VARIOS where TIPOITEM = 32").toInt(), 1);
        EXPECT_EQ(t.escalar("select VALOR from VARIOS where TIPOITEM = 32").toInt(), valor);
        t.commit();
    }
}

TEST(EsquemaServidor, DosCajasActualizanALaVezSinCorrerDosVecesUnPaso) {
    // Skipped unless the test server is available. The file name carries a UUID, so each run gets
    // its own database.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the test server (scripts/test)";
    const QString archivo = qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/inicial-" +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb";
    bd::ParametrosConexion p = ServidorPrueba::parametros(archivo);
    {
        // The inner scope closes this connection before the tills open theirs.
        BaseInicial vieja(&p);
    }
    // Two steps of the tests' own after the program's, so the tills meet on several steps.
    QVector<Esquema::Paso> pasos = Esquema::Pasos();
    const int n = pasos.last().numero;
    // Two steps of the tests' own follow the program's, so the two tills meet on more than one
    // step.
    pasos << pasoTabla(n + 1, "PRUEBA_TURNO_A") << pasoTabla(n + 2, "PRUEBA_TURNO_B");
    int esperados = 0;
    // Steps numbered 1 are not counted, since the first-release database is already at version 1.
    for (const auto &paso : pasos)
        esperados += paso.numero > 1;

    std::atomic<int> listos{0};
    // Each thread writes only its own slot, and the slots are read after both joins.
    int corridos[2] = {0, 0};
    QString errores[2];
    auto caja = [&](int i) {
        try {
            bd::Conexion c;
            c.abrir(p);
            ++listos;
            // Each till waits until both connections are open, so the two Actualizar calls
            // overlap.
            while (listos < 2)
                std::this_thread::yield();
            corridos[i] = Esquema::Actualizar(c, pasos);
        } catch (const std::exception &e) {
            errores[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(caja, 0), b(caja, 1);
    a.join();
    b.join();
    EXPECT_EQ(errores[0], "");
    EXPECT_EQ(errores[1], "");
    // The steps each till ran must add up to the expected count, so no step ran on both tills and
    // none was skipped.
    EXPECT_EQ(corridos[0] + corridos[1], esperados) << "each step ran once";
    bd::Conexion c;
    c.abrir(p);
    EXPECT_EQ(Esquema::VersionBase(c), n + 2);
    EXPECT_EQ(versionMarca(c, 2), n + 2);
    EXPECT_TRUE(hayTabla(c, "PRUEBA_TURNO_B"));
}

TEST(EsquemaServidor, BaseNuevaIncompletaEnElServidorNoSeUsa) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the test server (scripts/test)";
    bd::ParametrosConexion p = ServidorPrueba::parametros(
        qEnvironmentVariable("MORVANTA_TEST_FB_DATA") + "/media-" +
        QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb");
    {
        // The build stopped after the mark and the tables: no completion row.
        bd::Conexion c;
        c.crear(p);
        // The mark row says version 1, but the completion row (ID 2) is missing.
        Esquema::CorrerScript(c, "CREATE TABLE VERSIONESQUEMA (ID INTEGER NOT NULL PRIMARY "
                                 "KEY, VERSION INTEGER NOT NULL);\n"
                                 "INSERT INTO VERSIONESQUEMA VALUES (1, 1);");
    }
    bd::Conexion c;
    c.abrir(p);
    try {
        Esquema::Actualizar(c);
        FAIL() << "an incomplete server database was taken for a shop database";
    } catch (const Esquema::BaseIncompleta &e) {
        // The message must point to the --crear-base option rather than take the database as a
        // shop database.
        EXPECT_TRUE(e.mensaje().contains("--crear-base")) << e.mensaje().toStdString();
    }
}
