/*
 * Tests the warehouse data calls against the database provided by the TiendaBodega fixture. They
 * cover reading one product's stock, the ordered stock grid, moving stock onto a till's list and
 * emptying that list, and a move that fails part way. The helpers wrap each call in
 * MainDataModule's read or write transaction, so every move commits on its own before the next one
 * runs.
 */
#include "back_office/DatosBodega.h"
#include "tests/back_office/TiendaBodega.h"
#include "tests/support/OtraCaja.h"

#include <gtest/gtest.h>

namespace D = DatosBodega;

namespace {
class DatosBodegaTest : public TiendaBodega {
protected:
    // Returns an empty optional when no stock row has the code, as the check for "0003" shows.
    std::optional<D::Stock> leer(const QString &cod) {
        return MainDataModule->Leer([&](bd::Transaccion &t) { return D::LeerStock(t, cod); });
    }
    // The till number defaults to 1, and till n's rows are listed under "CAJAn", so a move with
    // caja 2 lands in the "CAJA2" list.
    void mover(const QString &cod, double q, int caja = 1) {
        MainDataModule->Guardar([&](bd::Transaccion &t) { D::Mover(t, cod, q, false, caja); });
    }
    QVector<bd::Fila> lista(const QString &caja) {
        return consultar(QString::fromLatin1(D::SqlLista), {caja});
    }
};
} // namespace

TEST_F(DatosBodegaTest, StockDeUnProductoConNulosEnCero) {
    producto("0001", "Queso", 10, 2.5, 7.5, "Kilo", 5000, 3000, "ABARROTES", 40);
    MainDataModule->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into MAESTOCK (CODIDBASICO, DESCRIPCION) values ('0002', 'Vacio')");
    });
    const auto s = leer("0001");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->descripcion, "Queso");
    EXPECT_EQ(s->negocio, 10);
    EXPECT_EQ(s->sala, 2.5);
    EXPECT_EQ(s->bodega, 7.5);
    EXPECT_EQ(s->maxSala, 40);
    const auto v = leer("0002");
    ASSERT_TRUE(v);
    for (double x : {v->negocio, v->sala, v->bodega, v->maxSala})
        EXPECT_EQ(x, 0);
    EXPECT_FALSE(leer("0003"));
}

// The grid is ordered by code, so "0001", inserted second, comes first.
TEST_F(DatosBodegaTest, GrillaDeStockEnOrdenConLaBodegaDelNegocio) {
    producto("0002", "Arroz", 10, 4, 99); // the warehouse column is shop minus floor
    producto("0001", "Queso", 3, 1, 2);
    const QVector<bd::Fila> filas = consultar(QString::fromLatin1(D::SqlStock));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0][0].toString(), "0001");
    EXPECT_EQ(filas[1][1].toString(), "Arroz");
    EXPECT_EQ(filas[1][2].toDouble(), 4);
    // The warehouse column is 10 - 4 = 6 for Arroz, not the stored 99.
    EXPECT_EQ(filas[1][3].toDouble(), 6);
}

TEST_F(DatosBodegaTest, ListaDeLaCajaYSuVaciado) {
    producto("0002", "Arroz", 10, 2, 8, "Unidad", 1000);
    producto("0001", "Queso", 10, 2, 8, "Kilo", 5000);
    // Two moves of Arroz to till 1, of 2 and then 1, end up as one list row of 3. Its floor stock
    // goes from 2 to 5.
    mover("0002", 2);
    mover("0001", 0.25);
    mover("0002", 1);
    mover("0001", 1, 2);
    const QVector<bd::Fila> caja1 = lista("CAJA1");
    ASSERT_EQ(caja1.size(), 2);
    EXPECT_EQ(caja1[0][0].toString(), "Queso");
    EXPECT_DOUBLE_EQ(caja1[0][1].toDouble(), 0.25);
    EXPECT_EQ(caja1[0][2].toDouble(), 5000);
    EXPECT_EQ(caja1[1][0].toString(), "Arroz");
    EXPECT_EQ(caja1[1][1].toDouble(), 3);
    EXPECT_EQ(leer("0002")->sala, 5);
    MainDataModule->Guardar([](bd::Transaccion &t) { D::VaciarLista(t, "CAJA1"); });
    EXPECT_TRUE(lista("CAJA1").isEmpty());
    // Only till 1's rows are removed, so till 2's Queso row stays.
    EXPECT_EQ(lista("CAJA2").size(), 1);
    EXPECT_EQ(leer("0002")->sala, 5); // emptying the list moves nothing back
}

// The list row, the move's last write, is held by another till: the stock and the journal
// row written before it are not kept.
TEST_F(DatosBodegaTest, MovimientoFallidoDejaLaBaseComoEstaba) {
    producto("0001", "Queso", 10, 2, 8, "Kilo", 5000);
    mover("0001", 1);
    // The journal row count before the failed move, compared again at the end.
    const int diario = consultar("select 1 from TRXSTOCK").size();
    {
        OtraCajaBloquea otra(*MainDataModule,
                             "update TMPVENTA set PRECIO = PRECIO where CAJA = 'CAJA1'");
        OtraCajaBloquea::Choca([&] { mover("0001", 2); });
    }
    const auto s = leer("0001");
    // These are the figures after the first move only: floor 2 + 1 = 3 and warehouse 8 - 1 = 7. A
    // move takes its quantity from the warehouse and adds it to the floor.
    EXPECT_EQ(s->sala, 3);
    EXPECT_EQ(s->bodega, 7);
    EXPECT_EQ(consultar("select 1 from TRXSTOCK").size(), diario);
    // The list still shows only the first move's quantity of 1.
    EXPECT_EQ(lista("CAJA1")[0][1].toDouble(), 1);
}
