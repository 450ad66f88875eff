/*
 * Tests for the report engine. Definicion::Leer parses a line-based definition (title, typed
 * parameters, a query with a {SELECCION} slot, its own selection and alternative formulas,
 * columns, group, totals, summary, page kind) and rejects malformed ones. Buscar and Cargar find
 * definition files regardless of case. An Ejecucion takes parameter values by position and type,
 * optionally swaps the selection for a declared formula, and generar runs the query on
 * dm->TendaroDB into a Documento of pages of lines. InformeBase seeds four products for the runs.
 */
#include "platform/Informe.h"

#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Informe;

namespace {

// {?Name} inserts a parameter, and {SELECCION} in the query takes either the PROPIA selection or
// the SQL of the alternative whose formula text was chosen. A COLUMNA line gives field, width,
// format (TEXTO or a numeric pattern) and caption.
const char *const Productos = R"(# test report
TITULO Productos de {?Familia}
PARAMETRO Familia TEXTO
PARAMETRO Desde FECHA
ENCABEZADO Familia: {?Familia} desde {?Desde}
CONSULTA
select FAMILIA, CODIDBASICO, DESCRIPCION, PRECIOVENTA, COSTO from MAESPRDT
where {SELECCION}
order by FAMILIA, CODIDBASICO
FIN
SELECCION PROPIA
FAMILIA = {?Familia}
FIN
SELECCION {MAESPRDT.ESTADO} = "ACTIVO"
ESTADO = 'ACTIVO'
FIN
COLUMNA CODIDBASICO 6 TEXTO Código
COLUMNA DESCRIPCION 20 TEXTO Descripción
COLUMNA PRECIOVENTA 10 0 Precio
COLUMNA COSTO 10 0.00 Costo
GRUPO FAMILIA Familia:
SUBTOTAL PRECIOVENTA
TOTAL PRECIOVENTA
TOTAL COSTO
RESUMEN Fin del informe {?Familia}
)";

// Values in declared order, Familia then Desde. The date is fixed so the header reads
// "14/12/2026".
QVector<Valor> valores(const QString &familia) {
    return {Valor::Texto(familia), Valor::Fecha(QDate(2026, 12, 14))};
}

} // namespace

TEST(DefinicionInforme, LeeParametrosSeleccionesYBandas) {
    Definicion d = Definicion::Leer(QString::fromUtf8(Productos), "Prod.rpt");
    ASSERT_EQ(d.parametros.size(), 2);
    EXPECT_EQ(d.parametros[0].nombre, "Familia");
    EXPECT_EQ(d.parametros[0].tipo, Tipo::Texto);
    EXPECT_EQ(d.parametros[1].tipo, Tipo::Fecha);
    // The own selection is kept as written, with its placeholder not yet filled.
    EXPECT_EQ(d.seleccionPropia, "FAMILIA = {?Familia}");
    ASSERT_EQ(d.alternativas.size(), 1);
    EXPECT_EQ(d.alternativas[0].first, R"({MAESPRDT.ESTADO} = "ACTIVO")");
    ASSERT_EQ(d.columnas.size(), 4);
    EXPECT_EQ(d.columnas[3].formato, "0.00");
    EXPECT_EQ(d.columnas[1].titulo, "Descripción");
    EXPECT_EQ(d.grupo, "FAMILIA");
    EXPECT_EQ(d.totales, (QStringList{"PRECIOVENTA", "COSTO"}));
    EXPECT_FALSE(d.recibo);
}

// Each text has one flaw: an unknown instruction, an unknown type, two parameter names differing
// only in case, an undeclared placeholder, a CONSULTA with no FIN, a four-decimal format, a
// SUBTOTAL with no GRUPO, a TOTAL on a TEXTO column, a PROPIA selection for a query without
// {SELECCION}, a COLUMNA with no query, an unknown page kind, and a RESUMEN naming an undeclared
// parameter.
TEST(DefinicionInforme, RechazaDefinicionesMalFormadas) {
    const char *casos[] = {
        "INSTRUCCION rara",
        "PARAMETRO Fecha DIA",
        "PARAMETRO A TEXTO\nPARAMETRO a NUMERO",
        "CONSULTA\nselect * from VARIOS where ITEM = {?NoDeclarado}\nFIN",
        "CONSULTA\nselect * from VARIOS",
        "CONSULTA\nselect ITEM from VARIOS\nFIN\nCOLUMNA ITEM 10 0.0000 Item",
        "CONSULTA\nselect VALOR from VARIOS\nFIN\nCOLUMNA VALOR 10 0 V\nSUBTOTAL VALOR",
        "CONSULTA\nselect ITEM from VARIOS\nFIN\nCOLUMNA ITEM 10 TEXTO I\nTOTAL ITEM",
        "CONSULTA\nselect ITEM from VARIOS\nFIN\nSELECCION PROPIA\nTIPOITEM = 2\nFIN",
        "COLUMNA ITEM 10 TEXTO Item",
        "PAGINA OFICIO",
        "RESUMEN Total {?Falta}",
    };
    for (const char *c : casos)
        EXPECT_THROW(Definicion::Leer(QString::fromUtf8(c), "X.rpt"), Error) << c;
}

// Buscar returns the absolute path of the file found regardless of case, or an empty string.
// Cargar throws an Error with a fixed message when the file is absent.
TEST(DefinicionInforme, SeBuscaSinDistinguirMayusculas) {
    QTemporaryDir dir;
    QFile f(dir.path() + "/InfStock.rpt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TITULO Stock\n");
    f.close();
    const QString esperado = QFileInfo(f).absoluteFilePath();
    for (const char *nombre : {"InfStock.rpt", "INFSTOCK.RPT", "infstock.rpt"})
        EXPECT_EQ(Definicion::Buscar(dir.path(), nombre), esperado) << nombre;
    EXPECT_TRUE(Definicion::Buscar(dir.path(), "Otro.rpt").isEmpty());
    EXPECT_EQ(Definicion::Cargar(dir.path(), "INFSTOCK.rpt").titulo, "Stock");
    try {
        Definicion::Cargar(dir.path(), "NoEsta.rpt");
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.mensaje(), "No se encuentra el informe NoEsta.rpt.");
    }
    // Of two files that differ only in case, the one named exactly so.
    QFile mayusculas(dir.path() + "/INFSTOCK.RPT");
    ASSERT_TRUE(mayusculas.open(QIODevice::WriteOnly));
    mayusculas.close();
    // Now both spellings exist, and each name returns its own file, so an exact match wins over a
    // case-insensitive one.
    for (const char *nombre : {"InfStock.rpt", "INFSTOCK.RPT"})
        EXPECT_EQ(Definicion::Buscar(dir.path(), nombre), dir.path() + "/" + nombre) << nombre;
}

// After the accepted case, the rejected ones are: too few values, too many, the right types in the
// wrong order, a date-time where a date is declared, an invalid date, and a value tagged Fecha
// whose payload is a string.
TEST(EjecucionInforme, ParametrosPorPosicionYTipo) {
    const Definicion d = Definicion::Leer(QString::fromUtf8(Productos), "Prod.rpt");
    struct Caso {
        QVector<Valor> v;
        bool acepta;
    } casos[] = {
        {valores("ABARROTES"), true},
        {{Valor::Texto("A")}, false},
        {{Valor::Texto("A"), Valor::Fecha(QDate(2026, 1, 1)), Valor::Numero(1)}, false},
        {{Valor::Fecha(QDate(2026, 1, 1)), Valor::Texto("A")}, false},
        {{Valor::Texto("A"), Valor::FechaHora(QDateTime(QDate(2026, 1, 1), QTime(0, 0)))}, false},
        {{Valor::Texto("A"), Valor::Fecha(QDate())}, false},
        {{Valor::Texto("A"), {Tipo::Fecha, QString("14/12/2026")}}, false},
    };
    for (const Caso &c : casos) {
        // A fresh Ejecucion per case, so a rejected set cannot leave values behind for the next
        // one.
        Ejecucion e(d);
        if (c.acepta)
            EXPECT_NO_THROW(e.fijarParametros(c.v));
        else
            EXPECT_THROW(e.fijarParametros(c.v), Error);
    }
}

// Only the exact text of a declared alternative is accepted. A trailing space, the alternative's
// SQL, a parenthesised fragment and the word PROPIA are all rejected.
TEST(EjecucionInforme, FormulaDesconocidaRechazada) {
    Ejecucion e(Definicion::Leer(QString::fromUtf8(Productos), "Prod.rpt"));
    EXPECT_NO_THROW(e.fijarFormula(R"({MAESPRDT.ESTADO} = "ACTIVO")"));
    for (const char *f :
         {R"({MAESPRDT.ESTADO} = "ACTIVO" )", "ESTADO = 'ACTIVO'", "1=1) or (1=1", "PROPIA"})
        EXPECT_THROW(e.fijarFormula(f), Error) << f;
}

// "0" rounds halves away from zero (2.5 to 3, -2.5 to -3), and decimals use a comma. TEXTO on a
// number gives it rounded (1234.5 to 1235) and trims strings. Null gives "". TODAS turns "-4000"
// into TODAS and passes other text through.
TEST(FormatoInforme, FormatosDeColumna) {
    struct {
        QVariant v;
        const char *f;
        const char *esperado;
    } casos[] = {
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0,13"},
        {1.0, "0.000", "1,000"},
        {1234.5, "TEXTO", "1235"},
        {QVariant(), "0", ""},
        {QDate(2026, 2, 3), "FECHA", "03/02/2026"},
        {QDateTime(QDate(2026, 2, 3), QTime(9, 5)), "FECHAHORA", "03/02/2026 09:05"},
        {QDateTime(QDate(2026, 2, 3), QTime(9, 5)), "HORA", "09:05"},
        {QString("  A  "), "TEXTO", "A"},
        {QString("-4000"), "TODAS", "TODAS"},
        {QString("LACTEOS"), "TODAS", "LACTEOS"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormatoValor(c.v, c.f), c.esperado) << c.f;
}

// Seeds two ABARROTES products (one ACTIVO, one INACTIVO), one ACTIVO LACTEOS product, and one
// INACTIVO product whose family is text that looks like SQL.
class InformeBase : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        using Semilla::Producto;
        // generar reads only confirmed data, as LeeSoloDatosConfirmados shows, and these rows
        // appear in every run, so Guardar leaves them committed.
        dm->Guardar([&](bd::Transaccion &t) {
            Semilla::Sembrar(t, {Producto{.codigo = "0001",
                                          .descripcion = "Arroz",
                                          .costo = 600.5,
                                          .precioVenta = 1000,
                                          .numero = 1,
                                          .estado = "ACTIVO",
                                          .familia = "ABARROTES"},
                                 Producto{.codigo = "0002",
                                          .descripcion = "Azucar",
                                          .costo = 900.25,
                                          .precioVenta = 1500,
                                          .numero = 2,
                                          .estado = "INACTIVO",
                                          .familia = "ABARROTES"},
                                 Producto{.codigo = "0003",
                                          .descripcion = "Leche",
                                          .costo = 500,
                                          .precioVenta = 800,
                                          .numero = 3,
                                          .estado = "ACTIVO",
                                          .familia = "LACTEOS"},
                                 Producto{.codigo = "0004",
                                          .descripcion = "Trampa",
                                          .costo = 1,
                                          .precioVenta = 1,
                                          .numero = 4,
                                          .estado = "INACTIVO",
                                          .familia = "x' or '1'='1"}});
        });
    }
    // Each run parses the definition again and uses a new Ejecucion. The formula, when given, is
    // set before the parameters.
    Documento correr(const QString &familia, const QString &formula = {}) {
        Ejecucion e(Definicion::Leer(QString::fromUtf8(Productos), "Prod.rpt"));
        if (!formula.isEmpty())
            e.fijarFormula(formula);
        e.fijarParametros(valores(familia));
        return e.generar(dm->TendaroDB);
    }
};

// The own selection picks both ABARROTES rows, whatever their state, and leaves out Leche. The
// subtotal is 1000 + 1500 = 2500, and the costs total 600.5 + 900.25 = 1500.75, printed as
// "1500,75" by the 0.00 format.
TEST_F(InformeBase, PropiaSeleccionGruposYTotales) {
    const Documento d = correr("ABARROTES");
    ASSERT_EQ(d.paginas.size(), 1);
    const QString t = d.texto();
    EXPECT_TRUE(t.contains("Productos de ABARROTES"));
    EXPECT_TRUE(t.contains("Familia: ABARROTES desde 14/12/2026"));
    EXPECT_TRUE(t.contains("Familia: ABARROTES\n"));
    EXPECT_TRUE(t.contains("Arroz"));
    EXPECT_TRUE(t.contains("Azucar"));
    EXPECT_FALSE(t.contains("Leche"));
    // Subtotal of the group and the report totals under their columns.
    const QStringList lineas = d.paginas[0];
    // Returns the first line with that prefix; "Subtotal" lines do not start with "Total", so the
    // two lookups never collide.
    auto linea = [&](const QString &inicio) {
        for (const QString &l : lineas)
            if (l.startsWith(inicio))
                return l;
        return QString();
    };
    EXPECT_EQ(linea("Subtotal").simplified(), "Subtotal 2500");
    EXPECT_EQ(linea("Total").simplified(), "Total 2500 1500,75");
    EXPECT_EQ(linea("0001").simplified(), "0001 Arroz 1000 600,50");
    EXPECT_TRUE(t.contains("Fin del informe ABARROTES"));
    // The last line of each page carries its number and the page count.
    EXPECT_TRUE(lineas.last().endsWith("Página 1 de 1"));
}

TEST_F(InformeBase, FormulaReemplazaLaSeleccionSoloEnSuEjecucion) {
    const QString activos = R"({MAESPRDT.ESTADO} = "ACTIVO")";
    // "-4000" matches no family, so the formula alone decides: the ACTIVO rows Arroz and Leche
    // appear, and the INACTIVO Azucar does not.
    QString t = correr("-4000", activos).texto();
    EXPECT_TRUE(t.contains("Arroz"));
    EXPECT_TRUE(t.contains("Leche"));
    EXPECT_FALSE(t.contains("Azucar"));
    // A new run from the same definition starts with its own selection again.
    t = correr("LACTEOS").texto();
    EXPECT_TRUE(t.contains("Leche"));
    EXPECT_FALSE(t.contains("Arroz"));
}

TEST_F(InformeBase, UnTextoConSqlSigueSiendoDato) {
    // The parameter is bound as a value. It matches only the row whose family is that very text,
    // and the second text matches no family at all.
    QString t = correr("x' or '1'='1").texto();
    EXPECT_TRUE(t.contains("Trampa"));
    EXPECT_FALSE(t.contains("Arroz"));
    t = correr("' or 1=1 --").texto();
    EXPECT_FALSE(t.contains("Arroz"));
    EXPECT_FALSE(t.contains("Trampa"));
}

TEST_F(InformeBase, TextoLargoSeCortaA256) {
    const QString largo = QString(300, 'A');
    const Documento d = correr(largo);
    // The title shows the parameter as the engine kept it.
    EXPECT_TRUE(d.titulo.endsWith(QString(256, 'A')));
    EXPECT_FALSE(d.titulo.contains(QString(257, 'A')));
}

TEST_F(InformeBase, PaginasNumeradasYPaginaDeRecibo) {
    // 120 more VARIOS products, with codes 0010 to 0129, force the listing past one page of at
    // most 60 lines.
    dm->Guardar([&](bd::Transaccion &t) {
        for (int i = 10; i < 130; ++i)
            Semilla::Sembrar(t,
                             Semilla::Producto{.codigo = QString::number(i).rightJustified(4, '0'),
                                               .descripcion = QString("P%1").arg(i),
                                               .precioVenta = 1,
                                               .numero = i,
                                               .familia = "VARIOS"});
    });
    const Documento d = correr("VARIOS");
    ASSERT_GE(d.paginas.size(), 2);
    const QString total = QString::number(d.paginas.size());
    EXPECT_TRUE(d.paginas[0].last().endsWith("Página 1 de " + total));
    EXPECT_TRUE(d.paginas[1].last().endsWith("Página 2 de " + total));
    // Column captions repeat on every page; the header lines only on the first.
    EXPECT_TRUE(d.paginas[1].join('\n').contains("Descripción"));
    EXPECT_FALSE(d.paginas[1].join('\n').contains("Familia: VARIOS desde"));
    for (const QStringList &p : d.paginas)
        EXPECT_LE(p.size(), 60);

    // PAGINA RECIBO makes a one-page document 40 characters wide. {?Monto:0.00} formats the
    // parameter in place, so 0.125 prints as "0,13".
    Ejecucion r(Definicion::Leer("TITULO Caja\nPAGINA RECIBO\nPARAMETRO Monto NUMERO\n"
                                 "RESUMEN Total: {?Monto:0.00}\n",
                                 "R.rpt"));
    r.fijarParametros({Valor::Numero(0.125)});
    const Documento recibo = r.generar(dm->TendaroDB);
    EXPECT_TRUE(recibo.recibo);
    EXPECT_EQ(recibo.ancho, 40);
    ASSERT_EQ(recibo.paginas.size(), 1);
    EXPECT_TRUE(recibo.texto().contains("Total: 0,13"));
    for (const QString &l : recibo.paginas[0])
        EXPECT_LE(l.size(), 40);
}

TEST_F(InformeBase, LeeSoloDatosConfirmados) {
    // T() gets an open transaction and inserts without committing. generar does not see that row
    // until the commit.
    T().asegurarActiva();
    Semilla::Sembrar(T(), Semilla::Producto{.codigo = "0009",
                                            .descripcion = "Pendiente",
                                            .numero = 99,
                                            .familia = "ABARROTES"});
    EXPECT_FALSE(correr("ABARROTES").texto().contains("Pendiente"));
    T().commit();
    EXPECT_TRUE(correr("ABARROTES").texto().contains("Pendiente"));
}

TEST_F(InformeBase, LaConsultaNoPuedeEscribir) {
    // A query that deletes must make generar throw, and the row count stays at the four seeded
    // products.
    Ejecucion e(Definicion::Leer("CONSULTA\ndelete from MAESPRDT\nFIN\n", "B.rpt"));
    e.fijarParametros({});
    EXPECT_THROW(e.generar(dm->TendaroDB), bd::Error);
    EXPECT_EQ(T().escalar("select count(*) from MAESPRDT").toInt(), 4);
}
