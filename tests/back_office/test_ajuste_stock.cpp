/*
 * Tests stock adjustment at three levels: the pure rules (Movimientos, TextoCantidad),
 * RegistrarAjuste against the database, and the adjustment screen driven by real keys from the
 * warehouse menu. The database tests check the movements in TRXSTOCK, the operations in TOTOPERC
 * and TRXSOPER, the stock row and the product prices. Screen tests queue nested scripts with
 * Pantallas::encolarGuion before MostrarModal. Each inner script is queued before the click or key
 * that opens its dialog, in the order the dialogs appear, while RespondedorGuion answers the
 * expected messages. A last test runs two threads against a server and checks that the stock and
 * the operation numbers add up.
 */
#include "back_office/AjusteStock.h"
#include "back_office/Mnbodega.h"
#include "back_office/SalidaBodega.h"
#include "tests/back_office/Teclado.h"
#include "tests/back_office/TiendaBodega.h"
#include "tests/support/Respondedor.h"
#include "core/Sesion.h"
#include "tests/support/Semillas.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace teclado;
using namespace AjusteStock;
using namespace DatosBodega;

// A Saldo holds shop, floor and warehouse, and a Conteo holds the counted floor and warehouse.
// Each Movimiento carries the shop total before and after itself, not the floor or warehouse
// figure.
TEST(AjusteStockReglas, MovimientosEncadenados) {
    struct Caso {
        Saldo saldo;
        Conteo conteo;
        QVector<Movimiento> esperados;
    } casos[] = {
        // Floor 3 down and warehouse 2 up: type 11 then type 10, the second where the first ended.
        {{10, 7, 3}, {4, 5}, {{TipoNegativo, 3, 10, 7}, {TipoPositivo, 2, 7, 9}}},
        {{10, 7, 3}, {7, 3}, {}},
        {{10, 7, 3}, {7, 1}, {{TipoNegativo, 2, 10, 8}}},
        // Three decimals on both sides (the floor's was cut to two).
        {{1, 0.5, 0.5},
         {0.625, 0.125},
         {{TipoPositivo, 0.125, 1, 1.125}, {TipoNegativo, 0.375, 1.125, 0.75}}},
    };
    // The floor's movement always comes before the warehouse's, whatever its sign. In the last
    // case the floor's +0.125 (1 to 1.125) precedes the warehouse's -0.375 (1.125 to 0.75), and
    // counts equal to the balance give no movement.
    for (const Caso &c : casos) {
        const QVector<Movimiento> m = Movimientos(c.saldo, c.conteo);
        ASSERT_EQ(m.size(), c.esperados.size());
        for (int i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].tipo, c.esperados[i].tipo) << i;
            EXPECT_DOUBLE_EQ(m[i].cantidad, c.esperados[i].cantidad) << i;
            EXPECT_DOUBLE_EQ(m[i].inicial, c.esperados[i].inicial) << i;
            EXPECT_DOUBLE_EQ(m[i].final, c.esperados[i].final) << i;
        }
    }
    // Comma decimals, at least two places and three when the value needs them.
    EXPECT_EQ(TextoCantidad(2.5), "2,50");
    EXPECT_EQ(TextoCantidad(2.375), "2,375");
}

namespace {
// The sale procedure's 22 inputs for a cash sale of this box's first sale window.
QVector<QPair<QString, QVariant>> venta(int caja) {
    // Only CAJA varies; the totals match a single TMPVENTA line of one unit at 1000.
    return {{"TEMPORAL", 1},           {"TIPOVENTA", 0},       {"SUBTOTALVENTA", 1000.0},
            {"DESCUENTOVENTA", 0.0},   {"TOTALVENTA", 1000.0}, {"VENDEDOR", "1"},
            {"USUARIO", "duena"},      {"TIPOCREDITO", 1},     {"IDAUX", ""},
            {"CAUSAAUX", ""},          {"OPERCONBOL", 1},      {"TIPOCREDITOAUX", 0},
            {"TOTALCONBOL", 0.0},      {"CAJA", caja},         {"CODEVENTO", 0},
            {"CODVENDEDOR", 1},        {"AFECTO", 1000.0},     {"DOCUMENTO", ""},
            {"FORMAPAGO", "EFECTIVO"}, {"BOLETAFISCAL", 0.0},  {"PARTECREDITO", 0.0},
            {"TIPOVENTA2", "BOLETA"}};
}

class Ajuste : public TiendaBodega {
protected:
    // Only the tax rate is set, the same 19 % that producto divides out for net values.
    ReglasProducto::Tasas tasas() const {
        ReglasProducto::Tasas t;
        t.iva = 0.19;
        return t;
    }
    // Returns one operation number per movement, all saved in a single transaction by "duena" at
    // the fixed clock.
    QVector<int> registrar(const Conteo &c, const std::optional<Precios> &p) {
        return MainDataModule->Guardar([&](bd::Transaccion &t) {
            return RegistrarAjuste(t, "0001", c, p, "duena", tasas(), Reloj::Ahora());
        });
    }
};
} // namespace

TEST_F(Ajuste, RegistraMovimientosOperacionesYStock) {
    producto("0001", "Arroz", 10, 7, 3);
    const QVector<int> ops = registrar({4, 5}, Precios{1000, 25, 1250});
    ASSERT_EQ(ops.size(), 2);
    EXPECT_NE(ops[0], ops[1]);
    // Both movements share the fixed time, so ordering by STOCKINI descending puts the floor's
    // movement (starting from 10) before the warehouse's (starting from 7).
    const auto trx = consultar("select TIPOOPERACION, CANTIDAD, STOCKINI, STOCKFIN, FECHA, HORA "
                               "from TRXSTOCK order by HORA, STOCKINI desc");
    // Type, quantity, stock before and after: the floor down, then the warehouse up.
    const double movimientos[][4] = {{11, 3, 10, 7}, {10, 2, 7, 9}};
    ASSERT_EQ(trx.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(trx[i][j].toDouble(), movimientos[i][j]) << "row " << i << " column " << j;
    // FECHA holds the date at midnight even though the clock reads 10:30.
    EXPECT_EQ(trx[0][4].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    const auto tot = consultar("select NROOPERACION, TIPOOPERACION, SUBTOTAL, TOTAL, "
                               "IDCLIENTEDEVOLUCION, CAUSA from TOTOPERC order by NROOPERACION");
    ASSERT_EQ(tot.size(), 2);
    EXPECT_EQ(tot[0][1].toInt(), 11);
    // 3 units at the old price of 1000 gives 3000, not 3 x 1250.
    EXPECT_EQ(tot[0][2].toDouble(), 3000); // valued at the price before the adjustment
    EXPECT_EQ(tot[0][4].toString(), "duena");
    EXPECT_EQ(tot[0][5].toString(), "Ajuste Negativo");
    EXPECT_EQ(tot[1][5].toString(), "Ajuste Positivo");
    const auto lin = consultar("select NROOPERACION, CANTIDAD, PRECIOVENTA, COSTOBRUTO, SUBTOTAL, "
                               "CODOPERADOR, VENDEDOR from TRXSOPER order by NROOPERACION");
    ASSERT_EQ(lin.size(), 2);
    EXPECT_EQ(lin[1][1].toDouble(), 2);
    EXPECT_EQ(lin[1][2].toDouble(), 1000);
    EXPECT_EQ(lin[1][3].toDouble(), 600);
    EXPECT_EQ(lin[1][4].toDouble(), 2000);
    // The adjustment line leaves VENDEDOR empty.
    EXPECT_TRUE(lin[1][6].isNull());
    const bd::Fila s = stockDe("0001");
    // The shop total is 10 - 3 + 2 = 9, while floor and warehouse take the counts 4 and 5.
    EXPECT_EQ(s[0].toDouble(), 9);
    EXPECT_EQ(s[1].toDouble(), 4);
    EXPECT_EQ(s[2].toDouble(), 5);
    const auto p = consultar("select PRECIOVENTA, COSTO, MARGEN, COSTONETO, PRECIONETO from "
                             "MAESPRDT where CODIDBASICO = '0001'");
    EXPECT_EQ(p[0][0].toDouble(), 1250);
    // The net values come from the new cost and price, 1000 and 1250, each divided by 1.19.
    EXPECT_DOUBLE_EQ(p[0][3].toDouble(), 1000 / 1.19);
    EXPECT_DOUBLE_EQ(p[0][4].toDouble(), 1250 / 1.19);
}

// The numbers come from the generator every writer of TOTOPERC uses: a sale saves afterwards.
TEST_F(Ajuste, NumerosDelGeneradorDejanGrabarLaVenta) {
    producto("0001", "Arroz", 10, 7, 3);
    // Counts {8, 3} move only the floor, 7 to 8, so there is one movement and the shop total
    // becomes 11.
    const QVector<int> ops = registrar({8, 3}, std::nullopt);
    ASSERT_EQ(ops.size(), 1);
    MainDataModule->Guardar([](bd::Transaccion &t) {
        // Seeds the printer correlative, the printer for CAJA1 and one temporary sale line that
        // match venta(1).
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values "
                   "(1, 'IMPRESORA1', 'CAJA1')");
        t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) values ('0001', 'Arroz', 1000, 1, 1000, 0, 1000, "
                   "'CAJA1')");
    });
    EXPECT_NO_THROW(MainDataModule->Guardar(
        [&](bd::Transaccion &t) { t.procedimiento("REGISTRAVENTA", venta(1)); }));
    // The adjustment and the sale each took their own number, which is why two rows exist.
    EXPECT_EQ(consultar("select 1 from TOTOPERC").size(), 2);
    // 11 after the +1 adjustment, less the one unit sold.
    EXPECT_EQ(stockDe("0001")[0].toDouble(), 10);
}

// The floor's difference of a product sold by the unit keeps two decimals, as its box shows
// it; goods sold by weight or volume keep three on both sides.
TEST(AjusteStockReglas, SalaDeUnidadesConDosDecimales) {
    // The third argument marks a product sold by the unit. The floor's 0.125 becomes 0.13, so the
    // shop total ends at 1.13, and the warehouse's 0.375 starts from that 1.13.
    const QVector<Movimiento> m = Movimientos({1, 0.5, 0.5}, {0.625, 0.125}, true);
    ASSERT_EQ(m.size(), 2);
    EXPECT_DOUBLE_EQ(m[0].cantidad, 0.13); // 0.125 shown "0.13"
    EXPECT_DOUBLE_EQ(m[0].final, 1.13);
    EXPECT_DOUBLE_EQ(m[1].cantidad, 0.375);
    EXPECT_DOUBLE_EQ(m[1].inicial, 1.13);
}

// Each movement is valued at the price as it stands (999 x 0.5 is 499.5), and the movement's
// decimals follow the product's measure.
TEST_F(Ajuste, ValorSinRedondearYDecimalesSegunMedida) {
    struct {
        const char *codigo, *medida;
        double precio;
        Conteo conteo;
        double cantidad, valor;
    } casos[] = {
        {"0001", "Kilo", 999, {4.5, 6}, 0.5, 499.5},
        {"0002", "Unidad", 999, {4.5, 6}, 0.5, 499.5},
        {"0003", "Kilo", 1000, {4.125, 6}, 0.125, 125},
        {"0004", "Unidad", 1000, {4.125, 6}, 0.13, 130},
        {"0005", "Litro", 1000, {4.375, 6}, 0.375, 375},
        {"0006", "Unidad", 1000, {4, 6.125}, 0.125, 125},
    };
    // Every case uses the same balance (shop 10, floor 4, warehouse 6). Case 0004 takes the floor
    // from 4 to 4.125 on a Unidad product, which rounds to 0.13 and is valued 130, while 0006
    // changes the warehouse by 0.125 and keeps three decimals even on a unit product.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // Rows build up across cases, so each query below filters by this case's code or operation
        // number.
        producto(c.codigo, "P", 10, 4, 6, c.medida, c.precio);
        const QVector<int> ops = MainDataModule->Guardar([&](bd::Transaccion &t) {
            return RegistrarAjuste(t, c.codigo, c.conteo, std::nullopt, "duena", tasas(),
                                   Reloj::Ahora());
        });
        ASSERT_EQ(ops.size(), 1);
        const auto trx =
            consultar("select CANTIDAD from TRXSTOCK where CODIDBASICO = ?", {c.codigo});
        ASSERT_EQ(trx.size(), 1);
        EXPECT_DOUBLE_EQ(trx[0][0].toDouble(), c.cantidad);
        const auto tot =
            consultar("select SUBTOTAL, TOTAL from TOTOPERC where NROOPERACION = ?", {ops[0]});
        EXPECT_DOUBLE_EQ(tot[0][0].toDouble(), c.valor);
        EXPECT_DOUBLE_EQ(tot[0][1].toDouble(), c.valor);
        EXPECT_DOUBLE_EQ(
            consultar("select SUBTOTAL from TRXSOPER where NROOPERACION = ?", {ops[0]})[0][0]
                .toDouble(),
            c.valor);
        // The stock row takes the counts as typed.
        EXPECT_DOUBLE_EQ(stockDe(c.codigo)[1].toDouble(), c.conteo.sala);
    }
}

TEST_F(Ajuste, ConteosIgualesSinMovimientoReescribenFilas) {
    producto("0001", "Arroz", 10, 7, 3);
    // Counts equal to the balance give no operations, yet the new price of 1200 is still written.
    EXPECT_TRUE(registrar({7, 3}, Precios{800, 50, 1200}).isEmpty());
    EXPECT_TRUE(consultar("select 1 from TRXSTOCK").isEmpty());
    EXPECT_TRUE(consultar("select 1 from TOTOPERC").isEmpty());
    EXPECT_EQ(consultar("select PRECIOVENTA from MAESPRDT")[0][0].toDouble(), 1200);
    // A stock row without a product: the counts only.
    MainDataModule->Guardar([](bd::Transaccion &t) { stock(t, "0009", "Suelto", 1, 1, 0); });
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        return RegistrarAjuste(t, "0009", {3, 2}, Precios{1, 1, 1}, "duena", tasas(),
                               Reloj::Ahora());
    });
    EXPECT_TRUE(consultar("select 1 from TRXSTOCK").isEmpty());
    // The shop total is 1 + 2 (floor 1 to 3) + 2 (warehouse 0 to 2) = 5, written although no
    // movement row is made for a code without a product.
    EXPECT_EQ(stockDe("0009")[0].toDouble(), 5);
}

TEST_F(Ajuste, FallaDelPrecioNoDejaFilas) {
    producto("0001", "Arroz", 10, 7, 3);
    // The exception is committed before the trigger that raises it is created.
    T().ejecutar("create exception E_PRUEBA 'precio'");
    T().commit();
    T().ejecutar("create trigger T_PRUEBA for MAESPRDT before update as begin "
                 "exception E_PRUEBA; end");
    T().commit();
    // The trigger makes the price update fail inside the same save, and the checks below show that
    // nothing else from that save remains.
    EXPECT_THROW(registrar({4, 5}, Precios{1000, 25, 1250}), bd::Error);
    for (const char *tabla : {"TRXSTOCK", "TOTOPERC", "TRXSOPER"})
        EXPECT_TRUE(consultar(QStringLiteral("select 1 from %1").arg(tabla)).isEmpty()) << tabla;
    EXPECT_EQ(stockDe("0001")[1].toDouble(), 7);
}

namespace {
// Opens the adjustment screen from the menu and adjusts product 0001 by keys: floor 4,
// warehouse 5, cost 1000 with margin 25, then a price of 1100.
struct Visto {
    // Records what the scripts saw: whether the screen was the menu's adjustment screen, whether
    // the floor box was read-only, and the price and margin the dialog computed.
    bool abierto = false, soloLectura = false;
    QString precio, margen;
};
// ajusta says whether the confirmation message is expected. Nothing is typed when the floor box is
// read-only; OK is still clicked to close the dialog.
Visto ajustarPorTeclas(TMenuBodega &menu, RespondedorGuion &r, bool ajusta) {
    Visto v;
    if (ajusta)
        r.espera("Realizado el Ajuste de Stock para Arroz");
    // The outer script runs on the menu, the middle one on the adjustment screen and the inner one
    // on the per-product dialog; each is queued before the action that opens its dialog. The
    // captures by reference hold because MostrarModal returns only after all of them have run.
    Pantallas::encolarGuion([&](QDialog *m) {
        Pantallas::encolarGuion([&](QDialog *pantalla) {
            v.abierto = pantalla == menu.AjusteStock();
            EXPECT_EQ(nombreFoco(pantalla), "CodIng");
            escribeEnter(pantalla, "7800001"); // its barcode
            EXPECT_EQ(nombreFoco(pantalla), "grilla");
            Pantallas::encolarGuion([&](QDialog *d) {
                EXPECT_EQ(nombreFoco(d), "RealSala");
                v.soloLectura = hijo<QLineEdit>(d, "RealSala")->isReadOnly();
                if (!v.soloLectura) {
                    escribeEnter(d, "4");
                    // 4 typed against a floor of 7 shows -3,00; then 5 against a warehouse of 3
                    // shows 2,00.
                    EXPECT_EQ(hijo<QLineEdit>(d, "AjusteSala")->text(), "-3,00");
                    escribeEnter(d, "5");
                    EXPECT_EQ(hijo<QLineEdit>(d, "AjusteBodega")->text(), "2,00");
                    // Focus jumps straight to the cost box, skipping any fields between.
                    hijo<QLineEdit>(d, "MkCosto")->setFocus();
                    escribeEnter(d, "1000");
                    escribeEnter(d, "25");
                    // A cost of 1000 with margin 25 fills in a price of 1250.
                    v.precio = hijo<QLineEdit>(d, "MkPrecio")->text();
                    escribeEnter(d, "1100");
                    // Typing a price of 1100 over a cost of 1000 recomputes the margin as 10.
                    v.margen = hijo<QLineEdit>(d, "MkMargen")->text();
                    EXPECT_EQ(nombreFoco(d), "OK");
                }
                hijo<QPushButton>(d, "OK")->click();
            });
            enter(pantalla);
            tecla(pantalla, Qt::Key_Escape); // back to the code box
            tecla(pantalla, Qt::Key_Escape); // closes
        });
        hijo<QPushButton>(m, "AjStock")->click();
        // Closes the menu after the adjustment screen returns, which ends MostrarModal.
        tecla(m, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    return v;
}
} // namespace

TEST_F(Ajuste, DialogoPorTeclas) {
    producto("0001", "Arroz", 10, 7, 3);
    entrar("duena", 2);
    TMenuBodega menu;
    RespondedorGuion r;
    const Visto v = ajustarPorTeclas(menu, r, true);
    EXPECT_TRUE(v.abierto);
    EXPECT_EQ(v.precio, "1250,00");
    EXPECT_EQ(v.margen, "10,00");
    EXPECT_EQ(consultar("select PRECIOVENTA, MARGEN from MAESPRDT")[0][0].toDouble(), 1100);
    // Two movements: floor down 3, warehouse up 2.
    EXPECT_EQ(consultar("select 1 from TRXSTOCK").size(), 2);
}

// Who may write: the level that granted this opening, never an authorisation left behind.
TEST_F(Ajuste, AutoridadDeLaApertura) {
    struct Caso {
        const char *usuario;
        int nivel;
        const char *autoriza; // another operator who logs in for this opening
        bool duenoAnterior;   // a Dueño authorised an earlier operation
        bool escribe;
        const char *responsable;
    } casos[] = {
        {"duena", 2, nullptr, false, true, "duena"},   {"admin", 3, nullptr, false, true, "admin"},
        {"super", 1, nullptr, false, false, nullptr},  {"super", 1, nullptr, true, false, nullptr},
        {"cajero", 0, "super", false, false, nullptr}, {"cajero", 0, "duena", false, true, "duena"},
    };
    // Writing takes level 2 or more, either from the user or from the operator who logs in for
    // this opening. A supervisor cannot write even with a Dueño's authorisation left in the
    // session, and a cashier authorised by "duena" writes with "duena" as the responsible
    // operator.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + (c.autoriza ? c.autoriza : "-") +
                     (c.duenoAnterior ? " dueño antes" : ""));
        // The tables are emptied for each case so the counts and stock reflect that case only.
        MainDataModule->Guardar([](bd::Transaccion &t) {
            t.ejecutar("delete from MAESPRDT");
            t.ejecutar("delete from MAESTOCK");
            t.ejecutar("delete from TRXSTOCK");
            t.ejecutar("delete from TOTOPERC");
        });
        producto("0001", "Arroz", 10, 7, 3);
        entrar(c.usuario, c.nivel);
        if (c.duenoAnterior) {
            // A leftover authorisation from an earlier operation, which must not grant this
            // opening any rights.
            Sesion::Actual().UsuarioAutoriza = "duena";
            Sesion::Actual().PrivilegioAutoriza = 2;
            Sesion::Actual().OtroUsuarioValidado = true;
        }
        TMenuBodega menu;
        RespondedorGuion r;
        // The screen is expected to refuse and then offer another login, which is accepted.
        if (c.autoriza)
            r.espera("Usuario Sin Privilegio para esta Operación.")
                .pregunta("Desea Ingresar Otro Usuario para esta Operación?", true);
        Pantallas::encolarGuion([&](QDialog *m) {
            // The login comes first, then the screen.
            if (c.autoriza)
                Pantallas::encolarGuion(teclear(c.autoriza));
            Pantallas::encolarGuion([&](QDialog *pantalla) {
                escribeEnter(pantalla, "0001");
                Pantallas::encolarGuion([&](QDialog *d) {
                    // Both the count box and the price box are read-only exactly when the operator
                    // may not write.
                    EXPECT_EQ(hijo<QLineEdit>(d, "RealSala")->isReadOnly(), !c.escribe);
                    EXPECT_EQ(hijo<QLineEdit>(d, "MkPrecio")->isReadOnly(), !c.escribe);
                    if (c.escribe) {
                        escribeEnter(d, "4");
                        escribeEnter(d, "5");
                    }
                    hijo<QPushButton>(d, "OK")->click();
                });
                if (c.escribe)
                    r.espera("Realizado el Ajuste de Stock para Arroz");
                enter(pantalla);
                tecla(pantalla, Qt::Key_Escape);
                tecla(pantalla, Qt::Key_Escape);
            });
            hijo<QPushButton>(m, "AjStock")->click();
            tecla(m, Qt::Key_Escape);
        });
        Pantallas::MostrarModal(&menu);
        const auto tot = consultar("select IDCLIENTEDEVOLUCION from TOTOPERC");
        // A written adjustment from floor 7 to 4 and warehouse 3 to 5 leaves two operations.
        EXPECT_EQ(tot.size(), c.escribe ? 2 : 0);
        if (c.escribe && !tot.isEmpty()) {
            EXPECT_EQ(tot[0][0].toString(), c.responsable);
        }
        EXPECT_EQ(stockDe("0001")[1].toDouble(), c.escribe ? 4 : 7);
        // The authority went with the closing.
        EXPECT_EQ(menu.AjusteStock()->NivelAutoriza(), Sesion::SinNivel);
        // Clears the planted authorisation so it cannot carry into the next case.
        Sesion::Actual().UsuarioAutoriza.clear();
        Sesion::Actual().PrivilegioAutoriza = Sesion::SinNivel;
        Sesion::Actual().OtroUsuarioValidado = false;
    }
}

// Two tills on the server: one sells the product while the other moves it to the floor and
// adjusts another one; the other adjusts as well. Every number is distinct and the stock adds up.
TEST(AjusteServidor, DosCajasALaVez) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("bodega");
    {
        bd::Conexion c;
        c.abrir(p);
        bd::Transaccion t(c);
        for (const char *pc : {"PC1", "PC2"})
            t.procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
        for (const char *caja : {"CAJA1", "CAJA2"})
            t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values "
                       "(1, 'IMPRESORA1', ?)",
                       {caja});
        // Each product starts with shop 1000, floor 500 and warehouse 500.
        for (const char *cod : {"0001", "0002", "0003"}) {
            Semilla::Sembrar(
                t, Semilla::Producto{.codigo = cod,
                                     .descripcion = "P",
                                     .medida = "Unidad",
                                     .impuesto = 0,
                                     .costo = 600,
                                     .precioVenta = 1000,
                                     .stock = TiendaBodega::existencias("P", 1000, 500, 500)});
        }
        t.commit();
    }
    const int vueltas = 40;
    ReglasProducto::Tasas tasas;
    tasas.iva = 0.19;
    // Retries a step that met the other till, as the screens' saves do.
    auto conReintento = [](bd::Transaccion &t, const std::function<void()> &paso) {
        // Each attempt runs the whole step in its own transaction and rolls back before retrying.
        // Only conflicts are retried, up to 202 attempts with a random 1 to 10 ms pause; any other
        // error is rethrown.
        for (int intento = 0;; ++intento) {
            try {
                t.iniciar();
                paso();
                t.commit();
                return;
            } catch (const bd::Error &e) {
                t.rollback();
                if (!e.esConflicto() || intento > 200)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(1 + rand() % 10));
            }
        }
    };
    // Each round sells one unit of 0001 from CAJA2 and, on even rounds, adjusts 0003's floor to
    // 500 + i, all in one step so a retry redoes the whole round. Errors are stored as text
    // because exceptions cannot cross the thread boundary.
    auto vendedora = [&](std::string *error) {
        try {
            bd::Conexion c;
            c.abrir(p);
            bd::Transaccion t(c);
            for (int i = 0; i < vueltas; ++i)
                conReintento(t, [&] {
                    t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                               "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values ('0001', 'P', 1000, 1, "
                               "1000, 0, 1000, 'CAJA2')");
                    t.procedimiento("REGISTRAVENTA", venta(2));
                    // Empties this box's temporary lines so the next round sells exactly one unit.
                    t.ejecutar("delete from TMPVENTA where CAJA = 'CAJA2'");
                    if (i % 2 == 0)
                        DatosBodega::RegistrarAjuste(t, "0003", {500.0 + i, 500}, std::nullopt,
                                                     "duena", tasas, QDateTime::currentDateTime());
                });
        } catch (const std::exception &e) {
            *error = e.what();
        }
    };
    // Each round moves one unit of 0001 from the warehouse to the floor and adjusts 0002 to a
    // floor of 400 + i with warehouse 600.
    auto bodeguera = [&](std::string *error) {
        try {
            bd::Conexion c;
            c.abrir(p);
            bd::Transaccion t(c);
            for (int i = 0; i < vueltas; ++i)
                conReintento(t, [&] {
                    DatosBodega::Mover(t, "0001", 1, false, 1);
                    DatosBodega::RegistrarAjuste(t, "0002", {400.0 + i, 600}, std::nullopt, "duena",
                                                 tasas, QDateTime::currentDateTime());
                });
        } catch (const std::exception &e) {
            *error = e.what();
        }
    };
    std::string e1, e2;
    std::thread a(vendedora, &e1), b(bodeguera, &e2);
    a.join();
    b.join();
    // Both threads must finish without an error that survived the retries.
    ASSERT_EQ(e1, "");
    ASSERT_EQ(e2, "");
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    t.iniciar();
    const auto s = t.primera("select ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD from MAESTOCK where "
                             "CODIDBASICO = '0001'");
    EXPECT_DOUBLE_EQ((*s)[0].toDouble(), 1000 - vueltas);          // sold
    EXPECT_DOUBLE_EQ((*s)[1].toDouble(), 500 - vueltas + vueltas); // sold and moved in
    EXPECT_DOUBLE_EQ((*s)[2].toDouble(), 500 - vueltas);           // moved out
    // Sales and adjustments of both tills: one number each.
    // The sales; 0003's adjustments from the second on (the first counts what it holds); 0002's
    // first adjustment moves both places, each later one the floor.
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(),
              vueltas + (vueltas / 2 - 1) + (vueltas + 1));
    // With 40 rounds the total is 40 sales, 19 adjustments of 0003 and 41 operations for 0002, 100
    // rows in all, and every row must have its own number.
    EXPECT_EQ(t.escalar("select count(distinct NROOPERACION) from TOTOPERC").toInt(),
              t.escalar("select count(*) from TOTOPERC").toInt());
}
