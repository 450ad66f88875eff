/*
 * Tests for moving goods from the warehouse to the sales floor. The first test checks, without a
 * database, how a typed quantity is read for each unit of measure and how a number is printed. The
 * Salida fixture adds two helpers to TiendaBodega: one moves stock through DatosBodega::Mover
 * inside a saved transaction, and the other reads a box's pending list from TMPVENTA. The screen
 * tests nest two queued scripts: the outer one drives TMenuBodega and queues the inner one for the
 * screen that Salidas opens. RespondedorGuion supplies the expected messages and the answers to
 * questions, in the order they appear.
 */
#include "back_office/DatosBodega.h"
#include "back_office/Mnbodega.h"
#include "back_office/SalidaBodega.h"
#include "core/Pendientes.h"
#include "tests/back_office/Teclado.h"
#include "tests/back_office/TiendaBodega.h"
#include "tests/support/Respondedor.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace teclado;

// Cantidad gives a value only for a positive number that suits the measure. For example, "1.5" by
// Unidad is refused as not whole, and "0,4" by Kilo takes the comma as the decimal mark and gives
// 0.4. Zero, negatives, letters and an empty text all give nullopt.
TEST(SalidaBodegaReglas, CantidadSegunMedida) {
    struct {
        const char *texto, *medida;
        std::optional<double> esperado;
    } casos[] = {{"2", "Unidad", 2},
                 {"1.5", "Unidad", std::nullopt},
                 {"2.5", "Kilo", 2.5},
                 {"0,4", "Kilo", 0.4},
                 {"0", "Kilo", std::nullopt},
                 {"-1", "Kilo", std::nullopt},
                 {"abc", "Kilo", std::nullopt},
                 {"", "Unidad", std::nullopt}};
    for (const auto &c : casos)
        EXPECT_EQ(SalidaBodega::Cantidad(c.texto, c.medida), c.esperado) << c.texto;
    // Corto drops trailing zeros and keeps the sign, so 2.5 prints as "2.5", -2 as "-2" and 0.125
    // as "0.125".
    EXPECT_EQ(SalidaBodega::Corto(2.5), "2.5");
    EXPECT_EQ(SalidaBodega::Corto(-2), "-2");
    EXPECT_EQ(SalidaBodega::Corto(0.125), "0.125");
}

namespace {
class Salida : public TiendaBodega {
protected:
    // Any error from Mover leaves Guardar as a bd::Error, which the refusal checks below expect.
    // Box number 1 is the one whose list is read back as "CAJA1".
    void mover(const QString &cod, double q, bool sinBodega, int caja = 1) {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { DatosBodega::Mover(t, cod, q, sinBodega, caja); });
    }
    // Columns come back as 0 code, 1 description, 2 price and 3 quantity, one row per product,
    // ordered by code.
    QVector<bd::Fila> lista(const QString &caja) {
        return consultar("select CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD from TMPVENTA where "
                         "CAJA = ? order by CODIDBASICO",
                         {caja});
    }
};
} // namespace

TEST_F(Salida, ProcedimientoMueveYLista) {
    EXPECT_EQ(consultar("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = "
                        "'SALIDASALAVENTAS'")
                  .size(),
              1);
    // The three stock numbers are read back by stockDe as shop [0], floor [1] and warehouse [2],
    // so each product starts at 10, 2 and 8.
    producto("0001", "Queso", 10, 2, 8, "Kilo", 5000);
    producto("0002", "Arroz", 10, 2, 8, "Unidad", 1000);
    // Another box's sale in progress stays as it is.
    MainDataModule->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) values ('0001', 'Queso', 5000, 7, 35000, 0, 35000, "
                   "'CAJA2')");
    });
    // Cheese moves 2.5 and then 1 from the warehouse, so the floor goes 2 + 3.5 = 5.5 and the
    // warehouse 8 − 3.5 = 4.5. Rice moves 3 with sinBodega set, so the shop goes 10 + 3 = 13, the
    // floor 2 + 3 = 5 and the warehouse stays at 8.
    mover("0001", 2.5, false);
    mover("0001", 1, false);
    mover("0002", 3, true);
    bd::Fila q = stockDe("0001");
    EXPECT_DOUBLE_EQ(q[0].toDouble(), 10);  // shop unchanged
    EXPECT_DOUBLE_EQ(q[1].toDouble(), 5.5); // floor up by 2.5 and 1
    EXPECT_DOUBLE_EQ(q[2].toDouble(), 4.5); // warehouse down
    bd::Fila a = stockDe("0002");
    EXPECT_DOUBLE_EQ(a[0].toDouble(), 13); // without a warehouse the shop rises
    EXPECT_DOUBLE_EQ(a[1].toDouble(), 5);
    EXPECT_DOUBLE_EQ(a[2].toDouble(), 8);
    // The sort by code, then quantity descending, puts cheese's 2.5 first and rice's single entry
    // third. Rice's journal row records the shop stock going from 10 to 13.
    const auto trx = consultar("select CODIDBASICO, TIPOOPERACION, CANTIDAD, STOCKINI, STOCKFIN "
                               "from TRXSTOCK order by CODIDBASICO, CANTIDAD desc");
    ASSERT_EQ(trx.size(), 3);
    EXPECT_EQ(trx[0][1].toInt(), 9);
    EXPECT_DOUBLE_EQ(trx[0][2].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(trx[2][3].toDouble(), 10);
    EXPECT_DOUBLE_EQ(trx[2][4].toDouble(), 13);
    // Cheese's two moves share one row with quantity 3.5, and the CAJA2 row inserted above keeps
    // its 7.
    const auto l = lista("CAJA1");
    ASSERT_EQ(l.size(), 2);
    EXPECT_DOUBLE_EQ(l[0][3].toDouble(), 3.5); // adds up per visit
    EXPECT_EQ(l[0][1].toString(), "Queso");
    EXPECT_EQ(l[0][2].toDouble(), 5000);
    EXPECT_EQ(lista("CAJA2")[0][3].toDouble(), 7);
    // An unknown box or product is refused and moves nothing.
    EXPECT_THROW(mover("0001", 1, false, 99), bd::Error);
    EXPECT_THROW(mover("0077", 1, false), bd::Error);
    // The floor still reads 5.5, so neither refused call changed stock.
    EXPECT_DOUBLE_EQ(stockDe("0001")[1].toDouble(), 5.5);
}

// Goods sold by the unit move whole units (ties to even); goods sold by weight or volume
// keep three decimals on the floor, in the warehouse, in the journal and in the list.
TEST_F(Salida, UnidadesEnterasYPesoConTresDecimales) {
    // Each case pairs a requested quantity with what is actually moved. By Unidad, 2.5 → 2 and 3.5
    // → 4 (ties to even) and 1.4 → 1. By Kilo, 2.0004 → 2 at three decimals.
    struct {
        const char *codigo, *medida;
        double cantidad, movido;
    } casos[] = {
        {"0001", "Kilo", 0.125, 0.125}, {"0002", "Litro", 1.375, 1.375},
        {"0003", "Unidad", 2.5, 2},     {"0004", "Unidad", 3.5, 4},
        {"0005", "Unidad", 1.4, 1},     {"0006", "Kilo", 2.0004, 2},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        producto(c.codigo, "P", 10, 2, 8, c.medida);
        mover(c.codigo, c.cantidad, false);
        const bd::Fila s = stockDe(c.codigo);
        // The same moved amount must show on the floor (2 + moved), in the warehouse (8 − moved),
        // in the journal and in CAJA1's list.
        EXPECT_DOUBLE_EQ(s[1].toDouble(), 2 + c.movido);
        EXPECT_DOUBLE_EQ(s[2].toDouble(), 8 - c.movido);
        EXPECT_DOUBLE_EQ(
            consultar("select CANTIDAD from TRXSTOCK where CODIDBASICO = ?", {c.codigo})[0][0]
                .toDouble(),
            c.movido);
        EXPECT_DOUBLE_EQ(consultar("select CANTIDAD from TMPVENTA where CODIDBASICO = ? and "
                                   "CAJA = 'CAJA1'",
                                   {c.codigo})[0][0]
                             .toDouble(),
                         c.movido);
    }
    // Half a unit rounds to none: nothing to move.
    producto("0007", "P", 10, 2, 8, "Unidad");
    // With 0.5 rounding to 0 the call throws, and the floor stays at its starting 2.
    EXPECT_THROW(mover("0007", 0.5, false), bd::Error);
    EXPECT_DOUBLE_EQ(stockDe("0007")[1].toDouble(), 2);
}

TEST_F(Salida, PantallaPorTeclas) {
    // Cheese has only 3 in the warehouse and rice 8. The trailing 4 is the floor maximum that the
    // overflow questions below measure against.
    producto("0001", "Queso", 10, 2, 3, "Kilo", 5000, 3000, "ABARROTES", 4);
    producto("0002", "Arroz", 10, 2, 8, "Unidad", 1000, 600, "ABARROTES", 4);
    // CAJA1 gets a rice row before the screen opens, yet the grid shows no rows on entry (checked
    // at the end through filasAlEntrar).
    MainDataModule->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) values ('0002', 'Arroz', 1000, 1, 1000, 0, 1000, "
                   "'CAJA1')");
        t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                   "DESCUENTO, TOTAL, CAJA) values ('0002', 'Arroz', 1000, 4, 4000, 0, 4000, "
                   "'CAJA2')");
    });
    entrar("super", 1);
    TMenuBodega menu;
    RespondedorGuion r;
    // The answers are consumed in order. First come the unknown code "9999" and the refused "1.5".
    // Then the first 9 is answered No, since only 8 are in the warehouse, and the second 9 Yes.
    // Rice's floor then goes 2 + 9 = 11, which is 7 over its maximum of 4. Cheese's 2 + 2.5 = 4.5
    // is 0.5 over. The last two answers are for the two Escape presses.
    r.espera("Producto no Ingresado en la Base");
    r.espera("Debe ingresar una cantidad válida mayor a 0.");
    // 9 wanted, 8 in the warehouse (shop - floor); No stops.
    r.pregunta("En Bodega queda 8 del producto. Desea realizar la operación?", false);
    r.pregunta("En Bodega queda 8 del producto. Desea realizar la operación?", true);
    r.pregunta("El Stock Máximo de Sala de Venta es sobrepasado en 7. Desea ingresar a Sala de "
               "todas formas?",
               true);
    r.pregunta("El Stock Máximo de Sala de Venta es sobrepasado en 0.5. Desea ingresar a Sala de "
               "todas formas?",
               true);
    r.pregunta("Desea Terminar la Salida de Productos de Bodega?", false);
    r.pregunta("Desea Terminar la Salida de Productos de Bodega?", true);
    int filasAlEntrar = -1;
    Pantallas::encolarGuion([&](QDialog *m) {
        Pantallas::encolarGuion([&](QDialog *s) {
            auto *grilla = hijo<QTableView>(s, "DBGrilla");
            filasAlEntrar = grilla->model()->rowCount(); // this box's list starts empty
            EXPECT_EQ(nombreFoco(s), "IngresoCodigo");
            escribeEnter(s, "9999");
            EXPECT_EQ(nombreFoco(s), "IngresoCodigo");
            // StockBodega shows the warehouse amount with a comma decimal, here 10 − 2 = 8.
            escribeEnter(s, "7800002"); // by barcode, moved under its basic code
            EXPECT_EQ(hijo<QLineEdit>(s, "StockBodega")->text(), "8,00");
            EXPECT_EQ(nombreFoco(s), "Cantidad");
            escribeEnter(s, "1.5"); // whole units only
            EXPECT_EQ(nombreFoco(s), "Cantidad");
            escribeEnter(s, "9");
            EXPECT_EQ(nombreFoco(s), "Cantidad");
            escribeEnter(s, "9");
            EXPECT_EQ(nombreFoco(s), "OtroProducto");
            // The move already happened when the quantity was accepted: the floor reads 11 and the
            // grid has a row before Otro Producto is pressed.
            EXPECT_EQ(hijo<QLineEdit>(s, "StockSala")->text(), "11,00");
            EXPECT_EQ(grilla->model()->rowCount(), 1);
            enter(s); // Otro Producto clears the moved product
            EXPECT_EQ(hijo<QLineEdit>(s, "IngresoCodigo")->text(), "");
            EXPECT_EQ(nombreFoco(s), "IngresoCodigo");
            escribeEnter(s, "0001");
            escribeEnter(s, "2.5"); // 2.5 kg moves 2.5 (floor 4.5, maximum 4)
            EXPECT_EQ(hijo<QLineEdit>(s, "StockSala")->text(), "4,50");
            EXPECT_EQ(grilla->model()->rowCount(), 2);
            // The first Escape asks whether to finish, gets No and keeps the screen open. The
            // second gets Yes and closes it.
            tecla(s, Qt::Key_Escape); // the question, answered No
            EXPECT_TRUE(s->isVisible());
            tecla(s, Qt::Key_Escape);
            EXPECT_FALSE(s->isVisible());
        });
        // Clicking Salidas opens the screen that the inner script drives. Once it closes, Escape
        // leaves the menu so MostrarModal returns.
        hijo<QPushButton>(m, "Salidas")->click();
        tecla(m, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    // The rice moved by barcode shows under its basic code 0002. CAJA2's pre-existing row survives
    // closing this box's screen.
    EXPECT_EQ(filasAlEntrar, 0);
    EXPECT_DOUBLE_EQ(stockDe("0001")[1].toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(stockDe("0002")[1].toDouble(), 11);
    EXPECT_TRUE(lista("CAJA1").isEmpty()); // cleared on closing
    EXPECT_EQ(lista("CAJA2").size(), 1);
}

TEST_F(Salida, LlamadaFallidaSeAvisaYNoMarca) {
    producto("0001", "Arroz", 10, 2, 8);
    // With box 99 the move is attempted when the quantity is accepted and fails, and the box's
    // message is shown through the expected text. StockSala staying at 2,00 shows nothing moved.
    Ajustes::Actual().caja.NumeroCaja = 99; // not a registered box: the call fails, and says why
    entrar("super", 1);
    TMenuBodega menu;
    RespondedorGuion r;
    r.espera("La caja 99 no está registrada.");
    r.pregunta("Desea Terminar la Salida de Productos de Bodega?", true);
    Pantallas::encolarGuion([&](QDialog *m) {
        Pantallas::encolarGuion([&](QDialog *s) {
            escribeEnter(s, "0001");
            escribeEnter(s, "2");
            EXPECT_EQ(hijo<QLineEdit>(s, "StockSala")->text(), "2,00");
            enter(s); // Otro Producto: not moved, back to its quantity
            EXPECT_EQ(nombreFoco(s), "Cantidad");
            EXPECT_EQ(hijo<QLineEdit>(s, "IngresoCodigo")->text(), "0001");
            tecla(s, Qt::Key_Escape);
        });
        hijo<QPushButton>(m, "Salidas")->click();
        tecla(m, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    EXPECT_DOUBLE_EQ(stockDe("0001")[1].toDouble(), 2);
}

// The AbrirTModPrecio hook is swapped for a lambda that records the code it receives, so F5 can be
// checked without opening the price screen. It is put back after the screen closes so later tests
// see the original hook.
TEST_F(Salida, F5AbreElCambioDePrecioConElCodigo) {
    producto("0001", "Arroz", 10, 2, 8);
    auto anterior = AbrirTModPrecio;
    QString codigo;
    AbrirTModPrecio = [&](QDialog *, const QString &c) { codigo = c; };
    entrar("super", 1);
    TMenuBodega menu;
    RespondedorGuion r;
    r.pregunta("Desea Terminar la Salida de Productos de Bodega?", true);
    Pantallas::encolarGuion([&](QDialog *m) {
        Pantallas::encolarGuion([&](QDialog *s) {
            escribeEnter(s, "0001");
            // F5 is pressed after the code is accepted, and the hook must receive "0001".
            tecla(s, Qt::Key_F5);
            tecla(s, Qt::Key_Escape);
        });
        hijo<QPushButton>(m, "Salidas")->click();
        tecla(m, Qt::Key_Escape);
    });
    Pantallas::MostrarModal(&menu);
    AbrirTModPrecio = anterior;
    EXPECT_EQ(codigo, "0001");
}
