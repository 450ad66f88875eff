/*
 * Tests the history clean-up scopes and the product-data review. Most tests drive
 * TMenuMantencion::LimpiaBasesClick: a queued script answers the options dialog, and a
 * RespondedorGuion confirms the expected question and messages in order; other tests call Limpieza
 * functions directly on the fixture transaction T(). sembrar puts history rows at three moments
 * around the cut-off day, and each test then counts rows per table. Limpieza::fijarEntrePasos
 * installs a hook that runs before each table step, which tests use to throw or to commit from a
 * second connection mid-scope. RevisionTest also records file-open requests and reads the products
 * log.
 */
#include "back_office/Limpieza.h"
#include "back_office/Mantprod.h"
#include "back_office/MenuMantencion.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "core/Rutas.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The cut-off day passed to Limpieza directly. elegir types the same day as text into the dialog,
// so the two must be changed together.
const QDate Corte(2026, 12, 14);
// Three moments: the start and the evening of the cut-off day go, the next midnight stays.
const QList<QDateTime> Momentos{QDateTime(Corte, QTime(0, 0)), QDateTime(Corte, QTime(18, 30)),
                                QDateTime(Corte.addDays(1), QTime(0, 0))};

// Pool description that marks a code as free again; tests expect it wherever a code is released.
const char *const Disponible = "*** DISPONIBLE ***";

// One row per moment in every history table; two lines per operation and per purchase.
void sembrar(bd::Transaccion &t, int base = 0) {
    // With base 0 the header numbers n are 1, 2 and 3, so the rows that survive a cut-off at Corte
    // (the next-midnight moment) are numbered 3, which later tests check.
    for (int i = 0; i < Momentos.size(); ++i) {
        const QDateTime m = Momentos[i];
        const int n = base + i + 1;
        t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, CAJA) "
                   "values (?, ?, 0, ?, 100, 1)",
                   {m, m, n});
        t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD) "
                   "values (?, ?, 0, '0100', 1)",
                   {m, m});
        t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, FECHA) values (?, 0, ?)",
                   {n, m});
        t.ejecutar("insert into COMPRAS (NRODOC, FECHA, HORA) values (?, ?, ?)", {n, m, m});
        // Two lines per header make TRXSOPER and PRODCOMP start with 6 rows and keep 2 after a
        // scope.
        for (int l = 0; l < 2; ++l) {
            t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD) values "
                       "(?, '0100', 1)",
                       {n});
            t.ejecutar("insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, FECHA, HORA, CANTIDAD) "
                       "values (?, '0100', ?, ?, 1)",
                       {n, m, m});
        }
        t.ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, MONTO, FECHA, HORA) values "
                   "(?, '1-9', 10, ?, ?)",
                   {n, m, m});
        t.ejecutar("insert into TRXDDBOL (RUT, FECHA, HORA, MONTO) values ('1-9', ?, ?, 10)",
                   {m, m});
        // The tests expect these three passbook rows to survive every scope.
        t.ejecutar("insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, "
                   "PRECIO, SUBTOTAL) values ('1-9', ?, ?, ?, '0100', 1, 10, 10)",
                   {m, m, n});
    }
}

// The seed fills the pool with every code: a test sets the row it needs.
void pool(bd::Transaccion &t, const QString &codigo, const QString &descripcion) {
    // Upsert keyed on CODIDBASICO: a code already put in the pool by the seed has its description
    // replaced rather than getting a second row.
    t.ejecutar("update or insert into NUEVOPRD (CODIDBASICO, DESCRIPCION) values (?, ?) "
               "matching (CODIDBASICO)",
               {codigo, descripcion});
}

// The table name is concatenated into the SQL, so callers also pass "TABLE where ..." to count a
// filtered subset.
int filas(bd::Transaccion &t, const QString &tabla) {
    return t.escalar("select count(*) from " + tabla).toInt();
}

class LimpiezaTest : public BaseFresca {
protected:
    // The owned TInicio and TDatosInforme are published through the globals Inicio and
    // DatosInforme before the menu is built. The clock is fixed some days after Corte, and
    // asegurarActiva opens the fixture transaction.
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        datos = std::make_unique<TDatosInforme>();
        DatosInforme = datos.get();
        menu = std::make_unique<TMenuMantencion>();
        Sesion::Actual().PrivilegioActual = 3;
        Reloj::fijar(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
        T().asegurarActiva();
    }
    // The hook and clock are reset first so no later test inherits them; each global is nulled
    // before the object it points to is destroyed, in reverse order of creation.
    void TearDown() override {
        Limpieza::fijarEntrePasos({});
        Reloj::fijar({});
        menu.reset();
        DatosInforme = nullptr;
        datos.reset();
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    // The options dialog answered with the cut-off day and the list entry; nullopt cancels.
    void elegir(std::optional<int> alcance) {
        // The script runs on the next modal dialog, which the static_cast assumes is the
        // TDatosInforme options dialog. Indexes 0–2 pick a single scope and 3 the complete
        // clean-up; nullopt presses Terminar instead of OK.
        Pantallas::encolarGuion([alcance](QDialog *d) {
            auto *dlg = static_cast<TDatosInforme *>(d);
            if (!alcance) {
                dlg->TerminarClick();
                return;
            }
            dlg->FechHa->setText("14/12/2026");
            dlg->ComboInf->setCurrentIndex(*alcance);
            dlg->OKClick();
        });
    }
    std::unique_ptr<TInicio> inicio;
    std::unique_ptr<TDatosInforme> datos;
    std::unique_ptr<TMenuMantencion> menu;
};

// Indexed by scope in the same order as the combo entries 0–2; the responder matches text exactly,
// hence fromUtf8 for the accented characters.
const char *const Preguntas[] = {
    "A continuación borrará los registros históricos de Transacciones su negocio. Desea "
    "continuar?",
    "A continuación borrará los registros históricos de Deudas su negocio. Desea continuar?",
    "A continuación borrará los registros históricos de Compras su negocio. Desea continuar?"};
const char *const Completa = "A continuación borrará los registros históricos Transacciones, "
                             "Deudas, Compras y productos sin movimientos de su negocio. Desea "
                             "continuar?";

// Runs scopes 0, 1 and 2 in turn on the same data. After each one, the tables cleaned so far keep
// only the next-midnight row (or its 2 lines), while untouched tables keep 3 (or 6).
TEST_F(LimpiezaTest, CadaAlcanceBorraHastaElFinDelDiaDeCorte) {
    sembrar(T());
    T().commit();
    struct Caso {
        int alcance;
        const char *nombre;
        QStringList tablas; // one row per moment (two per lines table) before
    } casos[] = {
        {0, "Transacciones", {"TRXCAJA", "TRXSTOCK", "TRXSOPER", "TOTOPERC"}},
        {1, "Deudas", {"OPDEUDA", "TRXDDBOL"}},
        {2, "Compras", {"PRODCOMP", "COMPRAS"}},
    };
    // Accumulates the tables of every scope already run, since earlier deletions persist into
    // later iterations.
    QStringList limpias;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        elegir(c.alcance);
        RespondedorGuion r;
        r.pregunta(QString::fromUtf8(Preguntas[c.alcance]), true)
            .espera(QStringLiteral("Limpieza de Historia de %1 concluída.").arg(c.nombre));
        menu->LimpiaBasesClick();
        limpias += c.tablas;
        // Reactivated before counting and committed after, so each scope starts from committed
        // data.
        T().asegurarActiva();
        for (const char *tabla :
             {"TRXCAJA", "TRXSTOCK", "TOTOPERC", "COMPRAS", "OPDEUDA", "TRXDDBOL"})
            EXPECT_EQ(filas(T(), tabla), limpias.contains(tabla) ? 1 : 3) << tabla;
        for (const char *tabla : {"TRXSOPER", "PRODCOMP"})
            EXPECT_EQ(filas(T(), tabla), limpias.contains(tabla) ? 2 : 6) << tabla;
        // The passbook instalments are money still owed.
        EXPECT_EQ(filas(T(), "TRXDDLIB"), 3);
        T().commit();
    }
    T().asegurarActiva();
    // What is left is the next day's.
    EXPECT_EQ(T().escalar("select min(FECHA) from TOTOPERC").toDateTime(), Momentos[2]);
    EXPECT_EQ(T().escalar("select min(NROOPERACION) from TRXSOPER").toInt(), 3);
    EXPECT_EQ(T().escalar("select min(NRODOCUMENTO) from PRODCOMP").toInt(), 3);
}

// Lines no header holds go when numbered below every header kept, and all of them once the
// clean-up leaves no header.
TEST_F(LimpiezaTest, LineasSinCabeceraSeVanBajoLaPrimeraCabeceraQueQueda) {
    sembrar(T());
    for (int n : {0, 99})
        T().ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD) values "
                     "(?, '0100', 1)",
                     {n});
    // Called directly on the fixture transaction, bypassing the menu; the returned Conteos holds
    // per-table deleted-row counts.
    Limpieza::Conteos c = Limpieza::Transacciones(T(), Corte);
    auto lineas = [&] {
        QList<int> r;
        for (const bd::Fila &f :
             T().consultar("select NROOPERACION from TRXSOPER order by NROOPERACION"))
            r << f[0].toInt();
        return r;
    };
    EXPECT_EQ(lineas(), QList<int>({3, 3, 99})) << "99 lies above operation 3, kept";
    int contadas = 0;
    // Summed over every entry naming TRXSOPER.
    for (const auto &x : c)
        if (x.tabla == "TRXSOPER")
            contadas += x.filas;
    EXPECT_EQ(contadas, 5);
    // A cut-off one day later also takes the next-midnight header, so no header is left and every
    // line goes, 99 included.
    Limpieza::Transacciones(T(), Corte.addDays(1));
    EXPECT_EQ(filas(T(), "TOTOPERC"), 0);
    EXPECT_EQ(lineas(), QList<int>());
}

// The hook throws when the scope reaches TRXSTOCK's neighbour TRXSOPER. The database-problem
// message and the unchanged counts in all four tables show the scope's deletions are undone as a
// whole.
TEST_F(LimpiezaTest, UnaFallaAMitadDeAlcanceNoBorraNada) {
    sembrar(T());
    T().commit();
    Limpieza::fijarEntrePasos([](const QString &tabla) {
        if (tabla == "TRXSOPER")
            throw bd::Error("falla de prueba");
    });
    elegir(0);
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8(Preguntas[0]), true)
        .espera(QString::fromUtf8("Problemas con la Base. Contacte su Distribuidor."));
    menu->LimpiaBasesClick();
    T().asegurarActiva();
    for (const char *tabla : {"TRXCAJA", "TRXSTOCK", "TOTOPERC"})
        EXPECT_EQ(filas(T(), tabla), 3) << tabla;
    EXPECT_EQ(filas(T(), "TRXSOPER"), 6);
}

// Answering No to a single scope shows its "Anulada" message, No to the complete clean-up shows
// nothing, and cancelling the options dialog shows "Limpieza de Bases Anulada."; all counts stay
// at 3.
TEST_F(LimpiezaTest, RespuestasNoYCancelarNoBorranNada) {
    sembrar(T());
    T().commit();
    const char *nombres[] = {"Transacciones", "Deudas", "Compras"};
    for (int i = 0; i < 3; ++i) {
        elegir(i);
        RespondedorGuion r;
        r.pregunta(QString::fromUtf8(Preguntas[i]), false)
            .espera(QStringLiteral("Limpieza de Historia de %1 Anulada.").arg(nombres[i]));
        menu->LimpiaBasesClick();
    }
    {
        // The complete clean-up's No shows nothing.
        elegir(3);
        RespondedorGuion r;
        r.pregunta(QString::fromUtf8(Completa), false);
        menu->LimpiaBasesClick();
    }
    {
        elegir(std::nullopt);
        RespondedorGuion r;
        r.espera("Limpieza de Bases Anulada.");
        menu->LimpiaBasesClick();
    }
    T().asegurarActiva();
    for (const char *tabla : {"TRXCAJA", "TRXSTOCK", "TOTOPERC", "COMPRAS", "OPDEUDA", "TRXDDBOL"})
        EXPECT_EQ(filas(T(), tabla), 3) << tabla;
}

// Seeds a product and its stock row, with the given quantity on hand in the store and none in the
// room or storehouse.
void producto(bd::Transaccion &t, const QString &c, double stock) {
    Semilla::Sembrar(t, Semilla::Producto{.codigo = c,
                                          .barra = c,
                                          .descripcion = "Prod " + c,
                                          .precioVenta = 100,
                                          .stock = Semilla::Stock{.descripcion = "Prod " + c,
                                                                  .actualNegocio = stock,
                                                                  .actualSala = 0,
                                                                  .actualBod = 0}});
}

// In the complete clean-up, a product goes only if it has zero stock and no stock move after the
// cut-off day. Its pool entry, if any, becomes Disponible; 0003 is absent from the pool and stays
// absent.
TEST_F(LimpiezaTest, LimpiezaCompletaQuitaProductosSinMovimientoNiStock) {
    sembrar(T());
    struct P {
        const char *codigo;
        QDateTime movimiento; // invalid: none
        double stock;
        bool enPool;
        bool queda;
    } ps[] = {
        {"0001", QDateTime(Corte, QTime(18, 30)), 0, true, false},         // last move on the day
        {"0002", QDateTime(Corte.addDays(1), QTime(8, 0)), 0, true, true}, // moved the day after
        {"0003", {}, 0, false, false},                                     // not in the pool
        {"0004", {}, 5, true, true},                                       // goods on hand
    };
    for (const P &p : ps) {
        producto(T(), p.codigo, p.stock);
        T().ejecutar("insert into MAESPRDT2 (CODIDBASICO, DESCRIPCION) values (?, ?)",
                     {p.codigo, QString("Prod ") + p.codigo});
        if (p.movimiento.isValid())
            T().ejecutar("insert into TRXSTOCK (FECHA, HORA, CODIDBASICO, CANTIDAD) values "
                         "(?, ?, ?, 1)",
                         {p.movimiento, p.movimiento, p.codigo});
        if (p.enPool)
            pool(T(), p.codigo, QString("Prod ") + p.codigo);
        else
            T().ejecutar("delete from NUEVOPRD where CODIDBASICO = ?", {p.codigo});
    }
    // A pool code no product holds is freed by the pool pass.
    pool(T(), "0009", "Viejo");
    T().commit();
    elegir(3);
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8(Completa), true)
        .espera("Limpieza de Historia y Productos Términado.");
    menu->LimpiaBasesClick();
    // The progress label is hidden once the clean-up ends.
    EXPECT_FALSE(menu->findChild<QWidget *>("LblEtiqueta")->isVisible());
    T().asegurarActiva();
    // The history up to the cut-off day is gone in every scope (the stock journal keeps the
    // move of 0002 the day after).
    for (const char *tabla : {"TRXCAJA", "TOTOPERC", "COMPRAS", "OPDEUDA", "TRXDDBOL"})
        EXPECT_EQ(filas(T(), tabla), 1) << tabla;
    for (const char *tabla : {"TRXSOPER", "PRODCOMP", "TRXSTOCK"})
        EXPECT_EQ(filas(T(), tabla), 2) << tabla;
    for (const P &p : ps) {
        SCOPED_TRACE(p.codigo);
        // The bool p.queda compares as 1 or 0 against the row count.
        EXPECT_EQ(filas(T(), QString("MAESPRDT where CODIDBASICO = '%1'").arg(p.codigo)), p.queda);
        EXPECT_EQ(filas(T(), QString("MAESTOCK where CODIDBASICO = '%1'").arg(p.codigo)), p.queda);
        const QVariant pool =
            T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = ?", {p.codigo});
        if (!p.enPool)
            EXPECT_TRUE(pool.isNull());
        else
            EXPECT_EQ(pool.toString(), p.queda ? QString("Prod ") + p.codigo : Disponible);
    }
    EXPECT_EQ(T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0009'").toString(),
              Disponible);
}

// A sale another till commits while the scope runs keeps its lines.
TEST(LimpiezaServidor, VentaDeOtraCajaConservaSusLineas) {
    // Needs a real server so two connections see each other's commits. The global MainDataModule
    // points at the local dm for the test's duration.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("limpieza");
    TMainDataModule dm;
    dm.Parametros = p;
    dm.Abrir();
    MainDataModule = &dm;
    {
        bd::Transaccion t(dm.TendaroDB);
        t.iniciar();
        sembrar(t);
        t.commit();
    }
    bd::Conexion otra;
    otra.abrir(p);
    // When the scope reaches TRXSTOCK, the other connection commits operation 50, dated after the
    // cut-off, with 3 lines.
    Limpieza::fijarEntrePasos([&](const QString &tabla) {
        if (tabla != "TRXSTOCK")
            return;
        bd::Transaccion t(otra);
        t.iniciar();
        t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, FECHA) values (50, 0, ?)",
                   {QDateTime(QDate(2026, 12, 20), QTime(9, 0))});
        for (int l = 0; l < 3; ++l)
            t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD) values "
                       "(50, '0100', 1)");
        t.commit();
    });
    // Every old operation goes: the table of headers holds only the new sale afterwards.
    Limpieza::Conteos c =
        dm.Guardar([](bd::Transaccion &t) { return Limpieza::Transacciones(t, Corte.addDays(1)); });
    // Cleared before checking, so the verification queries cannot fire the hook.
    Limpieza::fijarEntrePasos({});
    bd::Transaccion t(otra);
    t.iniciar();
    // Read through the other connection: only header 50 and exactly its 3 lines remain.
    EXPECT_EQ(filas(t, "TOTOPERC"), 1);
    EXPECT_EQ(filas(t, "TRXSOPER where NROOPERACION = 50"), 3);
    EXPECT_EQ(filas(t, "TRXSOPER"), 3);
    t.commit();
    otra.cerrar();
    MainDataModule = nullptr;
}

class RevisionTest : public LimpiezaTest {
protected:
    void SetUp() override {
        LimpiezaTest::SetUp();
        // Opening a file is recorded in abiertos instead of being performed.
        Limpieza::fijarAbrirArchivo([this](const QString &f) { abiertos << f; });
    }
    void TearDown() override {
        Limpieza::fijarAbrirArchivo({});
        LimpiezaTest::TearDown();
    }
    // Empty when the log file cannot be opened.
    QString log() {
        QFile f(Rutas::LogProductos());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList abiertos;
};

const QString Cabecera =
    QStringLiteral("REVISION DATOS DE PRODUCTO\r\n--------------------------\r\n\r\n\r\n");

// With consistent data, the first review writes only the header and the second appends just a
// CRLF; both return 0 and open nothing.
TEST_F(RevisionTest, DatosConsistentesNoAbrenNada) {
    producto(T(), "0001", 0);
    T().commit();
    EXPECT_EQ(Limpieza::RevisaDatosProductos(), 0);
    EXPECT_EQ(log(), Cabecera);
    EXPECT_EQ(Limpieza::RevisaDatosProductos(), 0);
    EXPECT_EQ(log(), Cabecera + "\r\n");
    EXPECT_TRUE(abiertos.isEmpty());
}

// 0002 has a product but no stock row, and 0003 has stock but no product. The review reports 2,
// logs one stamped line each, and opens the log once. It creates the missing rows, and sets 0003's
// free pool entry to its description while leaving 0001's differing entry alone.
TEST_F(RevisionTest, ReparaYAnotaCadaProducto) {
    producto(T(), "0001", 0);
    // A product without its stock row.
    Semilla::Sembrar(
        T(), Semilla::Producto{.codigo = "0002", .barra = "0002", .descripcion = "Sin stock"});
    // A stock row without its product, its code free in the pool.
    Semilla::Sembrar(T(), "0003", Semilla::Stock{.descripcion = "Huerfano", .actualNegocio = 4});
    pool(T(), "0003", Disponible);
    // A pool row with another description is left alone.
    pool(T(), "0001", "Otra");
    T().commit();
    // The seconds here appear in each log stamp.
    Reloj::fijar(QDateTime(QDate(2026, 12, 20), QTime(10, 0, 5)));
    EXPECT_EQ(Limpieza::RevisaDatosProductos(), 2);
    EXPECT_EQ(log(), Cabecera + "20/12/2026 10:00:05  Revisar Producto 0002, Sin stock\r\n"
                                "20/12/2026 10:00:05  Revisar Producto 0003, Huerfano\r\n");
    EXPECT_EQ(abiertos, QStringList{Rutas::LogProductos()});
    T().asegurarActiva();
    auto s = T().primera("select ACTUALNEGOCIO, MINNEGOCIO, ACTUALBOD from MAESTOCK where "
                         "CODIDBASICO = '0002'");
    ASSERT_TRUE(s);
    // The stock row created for 0002 carries no quantities.
    EXPECT_EQ((*s)[0].toDouble() + (*s)[1].toDouble() + (*s)[2].toDouble(), 0);
    auto p = T().primera("select CODBARRA, DESCRIPCION, FAMILIA, TIPOACTIVO, ESTADO, MEDIDA, "
                         "PRECIOVENTA from MAESPRDT where CODIDBASICO = '0003'");
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0].toString(), "0003");
    EXPECT_EQ((*p)[1].toString(), "Huerfano");
    EXPECT_EQ((*p)[2].toString(), "comodin");
    EXPECT_EQ((*p)[3].toString(), "Mercaderia");
    EXPECT_EQ((*p)[4].toString(), "ACTIVO");
    EXPECT_EQ((*p)[5].toString(), "Unidad");
    EXPECT_EQ((*p)[6].toDouble(), 0);
    EXPECT_EQ(T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0003'").toString(),
              "Huerfano");
    EXPECT_EQ(T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0001'").toString(),
              "Otra");
}

// "Chequeo" by its key on the product screen: the review, then the pool pass.
TEST_F(RevisionTest, ChequeoDesdeLaPantallaDeProductos) {
    producto(T(), "0001", 0);
    pool(T(), "0007", "Borrado");
    T().commit();
    TMantProductos pantalla;
    Pantallas::encolarGuion([](QDialog *d) {
        teclado::tecla(d, Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        d->reject();
    });
    Pantallas::MostrarModal(&pantalla);
    T().asegurarActiva();
    EXPECT_EQ(T().escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0007'").toString(),
              Disponible);
    EXPECT_EQ(log(), Cabecera);
    EXPECT_TRUE(abiertos.isEmpty());
}

// The check run while a new code is asked on an empty catalogue: the screen reads the table
// again, so a code the review has just given a product is no longer taken as free.
TEST_F(RevisionTest, ChequeoVuelveALeerLaTablaDeProductos) {
    // Only a stock row exists, so the screen reports an empty catalogue. After Nuevo, the check
    // creates product 0003 and the screen rereads its table: typing 0003 is then refused, focus
    // stays on IngCodBox, and closing asks to abandon, answered Yes.
    T().ejecutar("insert into MAESTOCK (CODIDBASICO, DESCRIPCION, ACTUALNEGOCIO) values "
                 "('0003', 'Huerfano', 4)");
    pool(T(), "0003", Disponible);
    T().commit();
    TMantProductos pantalla;
    RespondedorGuion r;
    r.espera("Nada en la base")
        .espera("Código de Identificación Básico ya ingresado. Ingrese Nuevamente.")
        .pregunta("Desea abandonar el Ingreso del Nuevo Producto?", true);
    Pantallas::encolarGuion([](QDialog *d) {
        teclado::hijo<QPushButton>(d, "Nuevo")->click();
        teclado::tecla(d, Qt::Key_F11, Qt::ShiftModifier | Qt::ControlModifier);
        teclado::hijo<QLineEdit>(d, "IngCodBox")->setFocus();
        teclado::escribeEnter(d, "0003");
        EXPECT_EQ(teclado::nombreFoco(d), "IngCodBox");
        d->close();
    });
    Pantallas::MostrarModal(&pantalla);
    T().asegurarActiva();
    EXPECT_EQ(T().escalar("select count(*) from MAESPRDT").toInt(), 1);
    EXPECT_EQ(abiertos, QStringList{Rutas::LogProductos()});
}

} // namespace
