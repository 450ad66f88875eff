#include "core/Arranque.h"
#include "core/Definic.h"
#include "core/Esquema.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using Esquema_ = BaseFresca;

TEST(EsquemaScript, SeparaComoIsql) {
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
        "RANKFAM", "VERSIONESQUEMA"};
    QStringList hay;
    for (const auto &f : T().consultar("select trim(rdb$relation_name) from rdb$relations "
                                       "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))
        hay << f[0].toString();
    hay.sort();
    esperadas.sort();
    EXPECT_EQ(hay, esperadas);
    EXPECT_EQ(esperadas.size(), 44);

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
        T().ejecutar("insert into TMPVENTA (CODIDBASICO, CAJA, CANTIDAD) values (?, ?, ?)",
                     {"0001", "CAJA1", 2.0});
        FAIL() << "duplicate scratch line accepted";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.esClaveDuplicada()) << e.mensaje().toStdString();
    }
}

TEST_F(Esquema_, NumeroDeRegistroLoPoneLaBase) {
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
    T().commit();
    Esquema::Sembrar(dm->TendaroDB);
    EXPECT_EQ(contar(), antes);
    EXPECT_EQ(T().escalar("select min(CODIDBASICO) from NUEVOPRD where DESCRIPCION = ?",
                          {"*** DISPONIBLE ***"})
                  .toString(),
              "0001");
    EXPECT_DOUBLE_EQ(
        T().escalar("select VALOR from VARIOS where ITEM = ? and TIPOITEM = 0", {"IVA"}).toDouble(),
        0.19);
}

TEST_F(Esquema_, FilasDeCorrelativoAlArrancar) {
    Definic::NombreCaja = "CAJA1";
    // Existing counter and another box's printer are kept; a null printer text is filled.
    T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, null, 'CAJA1')");
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA2')");
    T().commit();
    Arranque::AsegurarCorrelativos();
    Arranque::AsegurarCorrelativos();
    EXPECT_EQ(T().escalar("select count(*) from CORRELATIVO").toInt(), 1);
    EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 57);
    EXPECT_EQ(T().escalar("select VALORTEXTO from VARIOSCORRE where CAJA = 'CAJA1'").toString(),
              "IMPRESORA1");
    EXPECT_EQ(T().escalar("select VALORTEXTO from VARIOSCORRE where CAJA = 'CAJA2'").toString(),
              "IMPRESORA2");

    // A new box on a database without counter rows gets both, counter 1.
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    Definic::NombreCaja = "CAJA3";
    Arranque::AsegurarCorrelativos();
    EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO where IMPRESORA = 'IMPRESORA1'")
                         .toDouble(),
                     1);
    auto f = T().primera("select VALORTEXTO, DESCRIPCION from VARIOSCORRE where ITEM = 1 and CAJA = 'CAJA3'");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[0].toString(), "IMPRESORA1");
    EXPECT_EQ((*f)[1].toString(), "Indica la impresora que usara como correlativo");
}
