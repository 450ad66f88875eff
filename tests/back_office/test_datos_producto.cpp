/*
 * Tests saving, searching, deleting and code-taking for products, plus the code box over a product
 * grid. The helper producto() builds a complete product whose basic, extended and barcode codes
 * are the same, and the fixture reads the code pool in NUEVOPRD and counts rows by code. Fixture
 * tests drive D::Grabar, D::GrabarPrecios, D::Eliminar and the other calls through saves, then
 * query MAESPRDT, MAESTOCK and NUEVOPRD directly. The tests outside the fixture need a test server
 * and open one connection per till, to check that concurrent saves wait for or refuse each other's
 * uncommitted changes.
 */
#include "back_office/BuscaProducto.h"
#include "back_office/DatosBodega.h"
#include "back_office/DatosProducto.h"
#include "back_office/ReglasProducto.h"
#include "core/Ajustes.h"
#include "platform/Redondeo.h"
#include "tests/support/Espera.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace D = DatosProducto;

namespace {
// Only codigo and descripcion vary between calls; the costs, margin and price are fixed so each
// test can state the stored figures it expects, such as 10.125 coming back as 10.12.
D::Producto producto(const QString &codigo, const QString &descripcion) {
    D::Producto p;
    p.codigo = p.codBarra = p.codAmpliado = codigo;
    p.descripcion = descripcion;
    p.medida = "Unidad";
    p.tipoActivo = "Fijo";
    p.estado = "ACTIVO";
    p.familia = "ABARROTES";
    p.costo = 10.125;
    p.margen = 19;
    p.precioVenta = 12.045;
    p.costoNeto = 8.50840336;
    p.precioNeto = 10.125;
    return p;
}

class DatosProductoTest : public BaseFresca {
protected:
    QString pool(const QString &codigo) {
        return T()
            .escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = ?", {codigo})
            .toString();
    }
    int cuenta(const QString &tabla, const QString &codigo) {
        return T()
            .escalar("select count(*) from " + tabla + " where CODIDBASICO = ?", {codigo})
            .toInt();
    }
    void grabar(const D::Producto &p, bool nuevo, D::Limites l = {}) {
        dm->Guardar([&](bd::Transaccion &t) { D::Grabar(t, p, nuevo, l); });
    }
};
} // namespace

TEST_F(DatosProductoTest, NuevoGrabaProductoStockYPoolJuntos) {
    grabar(producto("0157", "Aceite Maravilla"), true, {6, 12, 6, 12});
    auto f = T().primera("select COSTO, PRECIOVENTA, PRECIONETO, COSTONETO from MAESPRDT where "
                         "CODIDBASICO = '0157'");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ((*f)[0].toDouble(), 10.12); // ties to even at two decimals
    EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 12.04);
    EXPECT_DOUBLE_EQ((*f)[2].toDouble(), 10.12);
    EXPECT_DOUBLE_EQ((*f)[3].toDouble(), 8.50840336); // net cost unrounded
    auto s = T().primera("select DESCRIPCION, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                         "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD from MAESTOCK where CODIDBASICO = "
                         "'0157'");
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[0].toString(), "Aceite Maravilla");
    // Index i + 1 skips DESCRIPCION: the first four entries are the limits {6, 12, 6, 12} as
    // given, and the last three are the current quantities, which a new product starts at 0.
    double esperado[] = {6, 12, 6, 12, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((*s)[i + 1].toDouble(), esperado[i]) << i;
    EXPECT_EQ(pool("0157"), "Aceite Maravilla");
}

TEST_F(DatosProductoTest, ModificarSinLimitesConservaLosGuardados) {
    // Product 0001 holds different limits, so limits taken from another row would show up in
    // 0002's figures.
    grabar(producto("0001", "A"), true, {6, 12, 6, 12});
    grabar(producto("0002", "B"), true, {1, 2, 3, 4});
    D::Producto b = producto("0002", "B nuevo");
    // Saved as a modify with no limits: 0002 keeps its own 1 and 4, while its description in
    // MAESTOCK and in the pool follows the new one.
    grabar(b, false, {});
    auto s = T().primera("select MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, DESCRIPCION from "
                         "MAESTOCK where CODIDBASICO = '0002'");
    EXPECT_EQ((*s)[0].toDouble(), 1);
    EXPECT_EQ((*s)[3].toDouble(), 4);
    EXPECT_EQ((*s)[4].toString(), "B nuevo");
    EXPECT_EQ(pool("0002"), "B nuevo");
}

TEST_F(DatosProductoTest, GrabacionFallidaNoDejaNada) {
    // A failure at the last step of the save: nothing of it may stay.
    T().ejecutar("create exception FALLA_PRUEBA 'falla'");
    // The trigger makes any update of MAESTOCK raise FALLA_PRUEBA, so the save throws bd::Error
    // when it reaches the stock row; the trigger is committed and a new transaction begun before
    // the save runs.
    T().ejecutar("create trigger MAESTOCK_FALLA for MAESTOCK before update as begin "
                 "exception FALLA_PRUEBA; end");
    T().commit();
    T().iniciar();
    EXPECT_THROW(grabar(producto("0157", "Aceite"), true, {6, 12, 6, 12}), bd::Error);
    EXPECT_EQ(cuenta("MAESPRDT", "0157"), 0);
    EXPECT_EQ(cuenta("MAESTOCK", "0157"), 0);
    // The pool goes back to its free description, so no code stays taken by a product that was
    // never stored.
    EXPECT_EQ(pool("0157"), "*** DISPONIBLE ***");
}

// Prices follow the stored tax class; the limits given are rounded to three decimals, a
// missing one keeps its value, and the stock quantities are never touched.
TEST_F(DatosProductoTest, GrabarPreciosSoloSusColumnas) {
    // IVA and TasaCerveza are global settings; they are kept here and put back at the end so later
    // tests see their former values.
    const double iva = Ajustes::Actual().tienda.IVA, cerveza = Ajustes::Actual().tienda.TasaCerveza;
    Ajustes::Actual().tienda.IVA = 0.19;
    Ajustes::Actual().tienda.TasaCerveza = 0.205;
    D::Producto p = producto("0157", "Cerveza");
    // A tax class other than 0 is stored; the check against class 0 further down shows that the
    // net cost depends on it.
    p.impuesto = 3;
    grabar(p, true, {6, 12, 6, 12});
    T().ejecutar("update MAESTOCK set ACTUALNEGOCIO = 9, ACTUALSALA = 4, ACTUALBOD = 5");
    T().commit();
    // Over the figures as stored: first the product as made, then as these prices left it.
    D::Precios leidos{10.12, 19, 12.04};
    // leidos is the price set the screen read before editing. After each call it becomes what was
    // just written, so the next call's read figures match the stored row; the cross-till test
    // shows that a save is refused when the stored cost differs from what was read.
    auto precios = [&](const QString &codigo, const std::optional<D::Limites> &l) {
        const bool r = dm->Guardar([&](bd::Transaccion &t) {
            return D::GrabarPrecios(t, codigo, leidos, {700, 30, 910}, l);
        });
        leidos = {700, 30, 910};
        return r;
    };
    // Reads the four limits followed by the three current quantities; the quantities 9, 4 and 5
    // set above must never change.
    auto stock = [&] {
        auto f = T().primera("select MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, ACTUALNEGOCIO, "
                             "ACTUALSALA, ACTUALBOD from MAESTOCK where CODIDBASICO = '0157'");
        QVector<double> r;
        for (int i = 0; i < 7; ++i)
            r << (*f)[i].toDouble();
        T().commit();
        return r;
    };
    EXPECT_TRUE(precios("0157", std::nullopt));
    EXPECT_EQ(stock(), (QVector<double>{6, 12, 6, 12, 9, 4, 5}));
    // The expected nets come from the same rule with the stored tax class 3, cost 700 and price
    // 910.
    const auto netos =
        ReglasProducto::Calcula_CostoNeto(3, 700, 910, ReglasProducto::TasasActuales());
    auto f = T().primera("select COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, DESCRIPCION "
                         "from MAESPRDT where CODIDBASICO = '0157'");
    T().commit();
    EXPECT_EQ((*f)[0].toDouble(), 700);
    EXPECT_EQ((*f)[1].toDouble(), 30);
    EXPECT_EQ((*f)[2].toDouble(), 910);
    EXPECT_DOUBLE_EQ((*f)[3].toDouble(), netos.costoNeto);
    EXPECT_DOUBLE_EQ((*f)[4].toDouble(), netos.precioNeto);
    EXPECT_NE(
        netos.costoNeto,
        ReglasProducto::Calcula_CostoNeto(0, 700, 910, ReglasProducto::TasasActuales()).costoNeto);
    EXPECT_EQ((*f)[5].toString(), "Cerveza");
    EXPECT_TRUE(precios("0157", D::Limites{1.23456, std::nullopt, 3, std::nullopt}));
    // 1.23456 is stored as 1.235 and 3 as 3, while the two missing limits keep their 12.
    EXPECT_EQ(stock(), (QVector<double>{1.235, 12, 3, 12, 9, 4, 5}));
    // An unknown code gives false and inserts no product row, even with all four limits given.
    EXPECT_FALSE(precios("0999", D::Limites{1, 1, 1, 1}));
    EXPECT_EQ(cuenta("MAESPRDT", "0999"), 0);
    Ajustes::Actual().tienda.IVA = iva;
    Ajustes::Actual().tienda.TasaCerveza = cerveza;
}

// The limits, written last, fail: the prices written before them are not kept.
TEST_F(DatosProductoTest, GrabarPreciosFallidoNoDejaNada) {
    grabar(producto("0157", "Aceite"), true, {6, 12, 6, 12});
    T().ejecutar("create exception FALLA_PRUEBA 'falla'");
    T().ejecutar("create trigger MAESTOCK_FALLA for MAESTOCK before update as begin "
                 "exception FALLA_PRUEBA; end");
    T().commit();
    T().iniciar();
    // The read prices {10.12, 19, 12.04} match the stored row, so the save gets as far as the
    // limits, where the trigger throws; the cost is still 10.12 afterwards.
    EXPECT_THROW(dm->Guardar([](bd::Transaccion &t) {
        return D::GrabarPrecios(t, "0157", {10.12, 19, 12.04}, {1, 1, 1}, D::Limites{1, 1, 1, 1});
    }),
                 bd::Error);
    EXPECT_DOUBLE_EQ(
        T().escalar("select COSTO from MAESPRDT where CODIDBASICO = '0157'").toDouble(), 10.12);
}

TEST_F(DatosProductoTest, EliminarSegunSaldoRedondeado) {
    struct {
        double sala, bodega;
        bool elimina;
    } casos[] = {{2, -2, true}, {0.4, 0, true}, {0.6, 0, false}, {0, 1, false}, {0.4, 0.4, true}};
    for (auto c : casos) {
        grabar(producto("0300", "Pan"), true, {1, 1, 1, 1});
        T().ejecutar("update MAESTOCK set ACTUALSALA = ?, ACTUALBOD = ? where CODIDBASICO = '0300'",
                     {c.sala, c.bodega});
        T().commit();
        T().iniciar();
        auto r = dm->Guardar([](bd::Transaccion &t) { return D::Eliminar(t, "0300"); });
        EXPECT_EQ(r == D::ResultadoEliminar::Eliminado, c.elimina) << c.sala << " " << c.bodega;
        EXPECT_EQ(cuenta("MAESPRDT", "0300"), c.elimina ? 0 : 1);
        EXPECT_EQ(cuenta("MAESTOCK", "0300"), c.elimina ? 0 : 1);
        // A deleted product frees its code in the pool; a kept one leaves the pool description as
        // it was.
        EXPECT_EQ(pool("0300") == "*** DISPONIBLE ***", c.elimina);
        if (!c.elimina) {
            // With the stock row gone, D::Eliminar reports that through sinStock.
            T().ejecutar("delete from MAESTOCK where CODIDBASICO = '0300'");
            bool sinStock = false;
            dm->Guardar([&](bd::Transaccion &t) { D::Eliminar(t, "0300", &sinStock); });
            EXPECT_TRUE(sinStock);
        }
    }
}

TEST_F(DatosProductoTest, BusquedaPorCodigoBasicoAmpliadoYBarra) {
    D::Producto p = producto("0157", "Aceite");
    p.codAmpliado = "57";
    p.codBarra = "7801234567890";
    grabar(p, true);
    for (const char *texto : {"0157", "57", "7801234567890"}) {
        auto r = dm->Guardar([&](bd::Transaccion &t) { return D::BuscarPorCodigo(t, texto); });
        ASSERT_TRUE(r) << texto;
        EXPECT_EQ(r->codigo, "0157");
    }
    EXPECT_FALSE(dm->Guardar([](bd::Transaccion &t) { return D::BuscarPorCodigo(t, "0158"); }));
    // D::BarraDeOtro is true when the barcode belongs to a code other than the one given, here
    // 0200, and false for the product's own code 0157.
    EXPECT_TRUE(
        dm->Guardar([](bd::Transaccion &t) { return D::BarraDeOtro(t, "7801234567890", "0200"); }));
    EXPECT_FALSE(
        dm->Guardar([](bd::Transaccion &t) { return D::BarraDeOtro(t, "7801234567890", "0157"); }));
}

// Enter in the code box over a product grid, as the stock adjustment and margin grids use it.
TEST_F(DatosProductoTest, CodigoTecleadoSobreLaGrilla) {
    D::Producto p = producto("0157", "Aceite");
    p.codAmpliado = "57";
    p.codBarra = "7801234567890";
    grabar(p, true);
    const QString noEsta = QStringLiteral(
        "Código de Producto no Ingresado. Presione \"+\" para ver lista de productos.");
    struct {
        const char *texto;
        bool enGrilla;       // the grid holds the product
        const char *buscado; // code handed to the grid, "" for none
        // The warning is expected, and the box's text is left selected.
        bool avisa;
    } casos[] = {
        {"", true, "", false},         {"0157", true, "0157", false},
        {" 57 ", true, "0157", false}, {"7801234567890", true, "0157", false},
        {"0158", true, "", true},      {"0157", false, "0157", true},
    };
    // Traced by case: empty text searches nothing; " 57 " is trimmed and its extended code
    // resolves to 0157, as the barcode does; an unknown 0158 hands nothing to the grid and warns;
    // 0157 missing from the grid is handed over, the callback returns false and the warning
    // follows.
    for (const auto &c : casos) {
        QLineEdit caja(QString::fromLatin1(c.texto));
        QWidget grilla;
        QString buscado;
        RespondedorGuion r;
        if (c.avisa)
            r.espera(noEsta);
        CodigoEnGrilla(&caja, &grilla, [&](const QString &codigo) {
            buscado = codigo;
            return c.enGrilla;
        });
        EXPECT_EQ(buscado, QString::fromLatin1(c.buscado)) << c.texto;
        // On a warning the whole typed text is left selected; otherwise the selection is empty.
        EXPECT_EQ(caja.selectedText(), c.avisa ? caja.text() : QString()) << c.texto;
    }
}

TEST_F(DatosProductoTest, DejaDisponibleSoloSinProducto) {
    grabar(producto("0157", "Aceite"), true);
    // 0158 gets a pool description but no product, so only it is freed below; 0157 has a product
    // and keeps its pool description.
    T().ejecutar("update NUEVOPRD set DESCRIPCION = 'Huerfano' where CODIDBASICO = '0158'");
    dm->Guardar([](bd::Transaccion &t) {
        D::DejaDisponible(t, "0157");
        D::DejaDisponible(t, "0158");
    });
    EXPECT_EQ(pool("0157"), "Aceite");
    EXPECT_EQ(pool("0158"), "*** DISPONIBLE ***");
}

TEST_F(DatosProductoTest, TomaCodigoLibreEnOrdenYSoloSiEstaLibre) {
    auto c1 = dm->Guardar([](bd::Transaccion &t) { return D::TomaCodigoLibre(t, "Uno"); });
    auto c2 = dm->Guardar([](bd::Transaccion &t) { return D::TomaCodigoLibre(t, "Dos"); });
    EXPECT_EQ(c1.value_or(""), "0001");
    EXPECT_EQ(c2.value_or(""), "0002");
    // Taking a code that is already held gives false and leaves the holder's description in place.
    EXPECT_FALSE(dm->Guardar([](bd::Transaccion &t) { return D::TomaCodigo(t, "0001", "Tres"); }));
    EXPECT_EQ(pool("0001"), "Uno");
}

// Two tills on one server database take codes at the same moment.
TEST(CodigoLibreEntreCajas, DosConexionesNoTomanElMismoCodigo) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("pool");
    bd::Conexion a, b;
    a.abrir(p);
    b.abrir(p);
    bd::Transaccion ta(a);
    // Till B does not wait on locks, so meeting A's uncommitted row throws at once instead of
    // blocking this single thread.
    bd::Transaccion::Opciones sinEspera;
    sinEspera.espera = false;
    bd::Transaccion tb(b, sinEspera);
    ta.iniciar();
    tb.iniciar();
    auto ca = D::TomaCodigoLibre(ta, "Caja A");
    ASSERT_EQ(ca.value_or(""), "0001");
    // Till B meets A's uncommitted take: it cannot have 0001 and goes on to the next code.
    EXPECT_THROW(D::TomaCodigo(tb, "0001", "Caja B"), bd::Error);
    auto cb = D::TomaCodigoLibre(tb, "Caja B");
    EXPECT_EQ(cb.value_or(""), "0002");
    ta.commit();
    tb.commit();
    bd::Transaccion tc(b);
    tc.iniciar();
    EXPECT_FALSE(D::TomaCodigo(tc, "0001", "Caja B otra vez"));
    EXPECT_EQ(tc.escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0001'").toString(),
              "Caja A");
    EXPECT_EQ(tc.escalar("select DESCRIPCION from NUEVOPRD where CODIDBASICO = '0002'").toString(),
              "Caja B");
    tc.rollback();
}

// Two tills save two new products with the same barcode at the same moment: the second save
// waits for the first and then finds the barcode taken.
TEST(BarraEntreCajas, DosGrabacionesALaVezNoGuardanLaMismaBarra) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("barra");
    TMainDataModule b;
    b.Parametros = p;
    b.Abrir();
    bd::Conexion a;
    a.abrir(p);
    D::Producto uno = producto("0001", "Aceite uno");
    D::Producto dos = producto("0002", "Aceite dos");
    uno.codBarra = dos.codBarra = "7801234567890";

    bd::Transaccion ta(a);
    ta.iniciar();
    // Till A's save of the first product stays uncommitted through both checks below.
    D::Grabar(ta, uno, true, {});
    // While the first save is open, a save that does not wait meets its turn taken.
    {
        bd::Transaccion::Opciones sinEspera;
        sinEspera.espera = false;
        bd::Transaccion tb(b.TendaroDB, sinEspera);
        tb.iniciar();
        try {
            D::Grabar(tb, dos, true, {});
            ADD_FAILURE() << "the second save went on beside the first";
        } catch (const bd::Error &e) {
            // The error must be a conflict, not some other failure; its message is printed if it
            // is not.
            EXPECT_TRUE(e.esConflicto()) << e.mensaje().toStdString();
        }
        tb.rollback();
    }
    // A save that waits goes on when the first commits, and then sees its barcode.
    bool refusada = false;
    // termino is atomic because the main thread reads it while the thread may still run; refusada
    // is read only after join, which orders the thread's write before that read.
    std::atomic<bool> termino{false};
    const qint64 idB = Espera::idConexion(b.TendaroDB);
    std::thread otra([&] {
        try {
            b.Guardar([&](bd::Transaccion &t) { D::Grabar(t, dos, true, {}); });
        } catch (const D::CodigoDeOtro &e) {
            refusada = e.cual == D::CodigoDeOtro::Barra;
        }
        termino = true;
    });
    // B's connection, found by its id, must be seen blocked before A commits, which shows the
    // second save waited rather than ran after the first.
    const bool espero = Espera::bloqueada(p, idB, "BLOQUEOS");
    EXPECT_TRUE(espero) << "the second save was never seen waiting";
    EXPECT_FALSE(termino) << "the second save ended before the first committed";
    ta.commit();
    otra.join();
    EXPECT_TRUE(refusada);
    bd::Transaccion tc(a);
    tc.iniciar();
    // Only the first product holds the barcode, and the second was not stored at all.
    EXPECT_EQ(tc.escalar("select count(*) from MAESPRDT where CODBARRA = '7801234567890'").toInt(),
              1);
    EXPECT_EQ(tc.escalar("select count(*) from MAESPRDT where CODIDBASICO = '0002'").toInt(), 0);
    tc.rollback();
}

TEST_F(DatosProductoTest, RenombrarNuevoSoloSuCodigo) {
    grabar(producto("0157", "Aceite"), true);
    grabar(producto("0158", "Arroz"), true);
    dm->Guardar([](bd::Transaccion &t) { D::RenombrarNuevo(t, "0157", "Aceite maravilla"); });
    EXPECT_EQ(pool("0157"), "Aceite maravilla");
    EXPECT_EQ(pool("0158"), "Arroz");
}

// A modify writes what the operator changed and what follows from it: a rename another till
// saved meanwhile stays, the new price is written, the cost stays, and the net values follow
// the row.
TEST_F(DatosProductoTest, ModificarEscribeSoloLoCambiado) {
    grabar(producto("0157", "Aceite"), true, {6, 12, 6, 12});
    // leido is the product as read before the other till's rename. Passed as the last argument to
    // D::Grabar, it is the image the changes are judged against: the description in p still equals
    // leido's, so the other till's rename stays.
    const D::Producto leido = *dm->Leer([](bd::Transaccion &t) { return D::Leer(t, "0157"); });
    T().ejecutar("update MAESPRDT set DESCRIPCION = 'Aceite de otra caja' where CODIDBASICO = "
                 "'0157'");
    T().commit();
    D::Producto p = leido;
    p.precioVenta = 20;
    p.margen = 97.63;
    p.costoNeto = p.precioNeto = 1; // the nets follow the row, not the screen's figures
    dm->Guardar([&](bd::Transaccion &t) { D::Grabar(t, p, false, {}, &leido); });
    auto f = T().primera("select DESCRIPCION, COSTO, COSTONETO, MARGEN, PRECIOVENTA, PRECIONETO "
                         "from MAESPRDT where CODIDBASICO = '0157'");
    T().commit();
    EXPECT_EQ((*f)[0].toString(), "Aceite de otra caja");
    EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 10.12);
    // The expected nets are recomputed from the stored cost 10.12 and the new price 20 with tax
    // class 0; the net price is compared rounded to two decimals, the net cost as computed.
    const auto netos =
        ReglasProducto::Calcula_CostoNeto(0, 10.12, 20, ReglasProducto::TasasActuales());
    EXPECT_DOUBLE_EQ((*f)[2].toDouble(), netos.costoNeto);
    EXPECT_DOUBLE_EQ((*f)[3].toDouble(), 97.63);
    EXPECT_DOUBLE_EQ((*f)[4].toDouble(), 20);
    EXPECT_DOUBLE_EQ((*f)[5].toDouble(), Redondeo::DosDecimales(netos.precioNeto));
}

// A purchase on another till averages the cost (100 to 150) while the price screen, the
// product screen or the stock adjustment holds the product open at 100. Its save waits for
// the purchase, then refuses with the change named and writes nothing: the cost stays 150.
TEST(PreciosEntreCajas, UnCostoPromediadoEnOtraCajaNoSeDeshace) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("precios_cajas");
    TMainDataModule b;
    b.Parametros = p;
    b.Abrir();
    // One product with cost 100, margin 25, price 125 and a current sala quantity of 4, the
    // figures that each refused save must leave.
    b.Guardar([](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Producto{.codigo = "0001",
                                              .descripcion = "Arroz",
                                              .medida = "Unidad",
                                              .impuesto = 0,
                                              .costo = 100,
                                              .margen = 25,
                                              .precioVenta = 125,
                                              .costoNeto = 84.03,
                                              .precioNeto = 105.04,
                                              .stock = Semilla::Stock{.minNegocio = 0,
                                                                      .maxNegocio = 0,
                                                                      .minSala = 0,
                                                                      .maxSala = 0,
                                                                      .actualNegocio = 10,
                                                                      .actualSala = 4,
                                                                      .actualBod = 6}});
    });
    const D::Producto leido = *b.Leer([](bd::Transaccion &t) { return D::Leer(t, "0001"); });
    b.LecturaTrans.commit();
    ReglasProducto::Tasas tasas;
    tasas.iva = 0.19;
    const QDateTime ahora(QDate(2026, 12, 14), QTime(10, 0));
    // Each path tries to raise the margin to 40 and the price to 140 from the cost 100 it read;
    // the adjustment also passes quantities {5, 6}, which must not reach ACTUALSALA.
    const struct Caso {
        const char *nombre;
        std::function<void(bd::Transaccion &)> grabar;
    } casos[] = {
        {"pantalla de precios",
         [](bd::Transaccion &t) {
             D::GrabarPrecios(t, "0001", {100, 25, 125}, {100, 40, 140}, std::nullopt);
         }},
        {"ficha del producto",
         [&](bd::Transaccion &t) {
             D::Producto n = leido;
             n.margen = 40;
             n.precioVenta = 140;
             n.precioNeto = 117.65;
             D::Grabar(t, n, false, {}, &leido);
         }},
        {"ajuste de stock",
         [&](bd::Transaccion &t) {
             DatosBodega::RegistrarAjuste(t, "0001", {5, 6}, DatosBodega::Precios{100, 40, 140},
                                          "duena", tasas, ahora, DatosBodega::Precios{100, 25, 125});
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        bd::Conexion a;
        a.abrir(p);
        bd::Transaccion ta(a);
        ta.iniciar();
        // Till A's uncommitted purchase raises the cost to 150 and holds the product row while the
        // save runs in another thread.
        ta.ejecutar("update MAESPRDT set COSTO = 150, COSTONETO = 126.05 where CODIDBASICO = "
                    "'0001'");
        QString mensaje;
        std::atomic<bool> termino{false};
        const qint64 idB = Espera::idConexion(b.TendaroDB);
        std::thread guardar([&] {
            try {
                b.Guardar(c.grabar);
                mensaje = "grabado";
            } catch (const bd::Error &e) {
                mensaje = MensajeErrorBase(e);
            }
            termino = true;
        });
        // The save must be seen blocked on MAESPRDT before A commits, showing that it waited for
        // the purchase.
        EXPECT_TRUE(Espera::bloqueada(p, idB, "MAESPRDT")) << "the save never waited";
        EXPECT_FALSE(termino) << "the save ended while the purchase held the product";
        ta.commit();
        guardar.join();
        // Both the cost 100 that was read and the 150 found after the wait are named, with two
        // decimals and a decimal comma.
        EXPECT_EQ(mensaje.toStdString(),
                  "Otra caja cambió el costo de este producto de 100,00 a 150,00 mientras se "
                  "modificaba. Revise los valores y grabe nuevamente.");
        bd::Transaccion tc(a);
        tc.iniciar();
        auto f = tc.primera("select P.COSTO, P.COSTONETO, P.MARGEN, P.PRECIOVENTA, S.ACTUALSALA "
                            "from MAESPRDT P join MAESTOCK S on S.CODIDBASICO = P.CODIDBASICO");
        // The stored values are the purchase's and the seed's: cost 150, net cost 126.05, margin
        // 25, price 125, sala quantity 4.
        EXPECT_DOUBLE_EQ((*f)[0].toDouble(), 150);
        EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 126.05);
        EXPECT_DOUBLE_EQ((*f)[2].toDouble(), 25);
        EXPECT_DOUBLE_EQ((*f)[3].toDouble(), 125);
        EXPECT_DOUBLE_EQ((*f)[4].toDouble(), 4);
        // Puts the cost back to 100 so the next case meets the same row that leido and the old
        // prices {100, 25, 125} describe.
        tc.ejecutar("update MAESPRDT set COSTO = 100, COSTONETO = 84.03");
        tc.commit();
    }
}
