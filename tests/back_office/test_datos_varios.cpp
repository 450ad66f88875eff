/*
 * Tests reading and saving the VARIOS settings table and its families. The fixture reads single
 * values with bound parameters; its queries treat TIPOITEM 0 as rates, 1 as the minimum, 2 as
 * families, and 5 and 6 as the name and address items, while producto() seeds and commits a
 * product in a given family. Tests save through D::Grabar, D::BorrarFamilia and
 * D::RenombrarFamilia and read the rows back, including saves that meet another till's lock and
 * must leave everything as it was.
 */
#include "back_office/DatosVarios.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OtraCaja.h"
#include "tests/support/Semillas.h"

#include <gtest/gtest.h>

namespace D = DatosVarios;

namespace {
class DatosVariosTest : public BaseFresca {
protected:
    QVariant valor(const QString &sql, const QVector<QVariant> &p = {}) {
        return dm->Leer([&](bd::Transaccion &t) { return t.escalar(sql, p); });
    }
    QString item(int tipo) {
        return valor("select ITEM from VARIOS where TIPOITEM = ?", {tipo}).toString();
    }
    double tasa(const QString &nombre) {
        return valor("select VALOR from VARIOS where TIPOITEM = 0 and ITEM = ?", {nombre})
            .toDouble();
    }
    int familias(const QString &nombre) {
        return valor("select count(*) from VARIOS where TIPOITEM = 2 and ITEM = ?", {nombre})
            .toInt();
    }
    void producto(const QString &codigo, const QString &familia) {
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                .descripcion = "Producto " + codigo,
                                                .familia = familia});
        T().commit();
    }
};
} // namespace

TEST_F(DatosVariosTest, FilasTraenCadaTipoConSuValor) {
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('SIN VALOR', null, 2)");
    T().commit();
    // The list has exactly one entry per VARIOS row, and a row with a null VALOR comes back with a
    // null value rather than being dropped or turned into 0.
    const QVector<FilaVarios> filas = dm->Leer(Varios::Filas);
    EXPECT_EQ(filas.size(), valor("select count(*) from VARIOS").toInt());
    auto buscar = [&](const QString &item, int tipo) -> const FilaVarios * {
        for (const FilaVarios &f : filas)
            if (f.item == item && f.tipo == tipo)
                return &f;
        return nullptr;
    };
    ASSERT_TRUE(buscar("IVA", 0));
    EXPECT_DOUBLE_EQ(buscar("IVA", 0)->valor.toDouble(), 0.19);
    ASSERT_TRUE(buscar("MinBoleta", 1));
    ASSERT_TRUE(buscar("ABARROTES", 2));
    ASSERT_TRUE(buscar("NOMBRE NEGOCIO", 5));
    ASSERT_TRUE(buscar("SIN VALOR", 2));
    EXPECT_TRUE(buscar("SIN VALOR", 2)->valor.isNull());
}

TEST_F(DatosVariosTest, GrabaSoloLoQueCambia) {
    D::Cambios c;
    c.minimo = 150;
    c.tasas = {{"Vino", 0.205}, {"Puntos", 2}};
    dm->Guardar([&](bd::Transaccion &t) { D::Grabar(t, c); });
    EXPECT_EQ(valor("select VALOR from VARIOS where TIPOITEM = 1").toDouble(), 150);
    EXPECT_DOUBLE_EQ(tasa("Vino"), 0.205);
    EXPECT_DOUBLE_EQ(tasa("Puntos"), 2);
    EXPECT_DOUBLE_EQ(tasa("IVA"), 0.19);
    EXPECT_EQ(item(5), "NOMBRE NEGOCIO");
    EXPECT_EQ(item(6), "DIRECCION NEGOCIO");
    D::Cambios d;
    // The second save sets only the name and an empty address: the empty address is written, while
    // the minimum from the first save stays 150.
    d.nombre = "Almacén Rosita";
    d.direccion = "";
    dm->Guardar([&](bd::Transaccion &t) { D::Grabar(t, d); });
    EXPECT_EQ(item(5), "Almacén Rosita");
    EXPECT_EQ(item(6), "");
    EXPECT_EQ(valor("select VALOR from VARIOS where TIPOITEM = 1").toDouble(), 150);
}

// The rate, written last, meets another till's lock: the minimum and the name written before
// it in the same save are not kept.
TEST_F(DatosVariosTest, GrabacionFallidaDejaLaBaseComoEstaba) {
    // Another till holds a lock on the Vino rate row, so the save clashes when it reaches that
    // rate.
    OtraCajaBloquea otra(*dm,
                         "update VARIOS set VALOR = VALOR where ITEM = 'Vino' and TIPOITEM = 0");
    D::Cambios c;
    c.minimo = 150;
    c.nombre = "Almacén Rosita";
    c.tasas = {{"IVA", 0.2}, {"Vino", 0.3}};
    OtraCajaBloquea::Choca([&] { dm->Guardar([&](bd::Transaccion &t) { D::Grabar(t, c); }); });
    // Everything written before the clash is undone: the minimum goes back to 0, the name to its
    // default item, and IVA, listed before Vino, to 0.19.
    EXPECT_EQ(valor("select VALOR from VARIOS where TIPOITEM = 1").toDouble(), 0);
    EXPECT_EQ(item(5), "NOMBRE NEGOCIO");
    EXPECT_DOUBLE_EQ(tasa("IVA"), 0.19);
}

TEST_F(DatosVariosTest, FamiliasSeAgreganYSoloSinProductosSeBorran) {
    dm->Guardar([](bd::Transaccion &t) { Varios::AgregarFamilia(t, "LACTEOS"); });
    dm->Guardar([](bd::Transaccion &t) { Varios::AgregarFamilia(t, "ASEO"); });
    EXPECT_TRUE(valor("select VALOR from VARIOS where ITEM = 'LACTEOS'").isNull());
    producto("0001", "LACTEOS");
    struct {
        const char *familia;
        bool conProductos;
        D::ResultadoBorrar resultado;
        int quedan;
    } casos[] = {{"LACTEOS", true, D::ResultadoBorrar::ConProductos, 1},
                 {"ASEO", false, D::ResultadoBorrar::Borrada, 0},
                 {"ASEO", false, D::ResultadoBorrar::SinFila, 0}};
    for (const auto &c : casos) {
        EXPECT_EQ(
            dm->Leer([&](bd::Transaccion &t) { return D::FamiliaConProductos(t, c.familia); }),
            c.conProductos)
            << c.familia;
        EXPECT_EQ(dm->Guardar([&](bd::Transaccion &t) { return D::BorrarFamilia(t, c.familia); }),
                  c.resultado)
            << c.familia;
        EXPECT_EQ(familias(c.familia), c.quedan) << c.familia;
    }
}

TEST_F(DatosVariosTest, RenombrarLlevaSusProductos) {
    producto("0001", "ABARROTES");
    producto("0002", "ABARROTES");
    producto("0003", "OTRA");
    // Both ABARROTES products move to DESPENSA along with the single family row, and 0003 in OTRA
    // is left alone.
    dm->Guardar([](bd::Transaccion &t) { D::RenombrarFamilia(t, "ABARROTES", "DESPENSA"); });
    EXPECT_EQ(familias("ABARROTES"), 0);
    EXPECT_EQ(familias("DESPENSA"), 1);
    EXPECT_EQ(valor("select count(*) from MAESPRDT where FAMILIA = 'DESPENSA'").toInt(), 2);
    EXPECT_EQ(valor("select FAMILIA from MAESPRDT where CODIDBASICO = '0003'").toString(), "OTRA");
}

// A product of the family held by another till: the family row keeps its name too.
TEST_F(DatosVariosTest, RenombreFallidoDejaLaBaseComoEstaba) {
    producto("0001", "ABARROTES");
    producto("0002", "ABARROTES");
    // The lock on product 0002 makes the rename fail; neither the family row's new name nor 0001's
    // family change is kept.
    OtraCajaBloquea otra(*dm, "update MAESPRDT set DESCRIPCION = 'x' where CODIDBASICO = '0002'");
    OtraCajaBloquea::Choca([&] {
        dm->Guardar([](bd::Transaccion &t) { D::RenombrarFamilia(t, "ABARROTES", "DESPENSA"); });
    });
    EXPECT_EQ(familias("ABARROTES"), 1);
    EXPECT_EQ(familias("DESPENSA"), 0);
    EXPECT_EQ(valor("select count(*) from MAESPRDT where FAMILIA = 'ABARROTES'").toInt(), 2);
}
