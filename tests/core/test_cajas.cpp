#include "core/APICaja.h"
#include "core/Arranque.h"
#include "core/Definic.h"
#include "platform/Equipo.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Definic;
using Cajas = BaseFresca;

TEST_F(Cajas, ComputadorNuevoSeRegistraYSeEncuentraDespues) {
    Equipo::fijarNombre("caja-norte");
    NombreCaja.clear();
    NumeroCaja = 0;
    APICaja::LeeNombrePC();
    APICaja::CargaCajaDelPC();
    EXPECT_EQ(NombreCaja, "");
    EXPECT_EQ(NumeroCaja, 0);
    {
        RespondedorGuion r;
        r.espera("Su PC se ha asociado a la caja CAJA1");
        Arranque::VincularCaja();
    }
    EXPECT_EQ(NombreCaja, "CAJA1");
    EXPECT_EQ(NumeroCaja, 1);
    EXPECT_EQ(T().escalar("select NOMBREPC from CAJAS").toString(), "CAJA-NORTE");
    // The next start finds it again without registering.
    NombreCaja.clear();
    {
        RespondedorGuion r;
        Arranque::VincularCaja();
    }
    EXPECT_EQ(NombreCaja, "CAJA1");
    EXPECT_EQ(T().escalar("select count(*) from CAJAS").toInt(), 1);
    Equipo::fijarNombre({});
}

TEST_F(Cajas, ListaYBusquedaPorNombre) {
    for (const char *pc : {"PC1", "PC2", "PC3"})
        APICaja::RegistraCaja(pc);
    EXPECT_EQ(APICaja::RegistraCaja("PC2"), "CAJA2") << "a known computer keeps its box";
    ListaCajas l = APICaja::ObtenerListaCajas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2]->IdCaja, 3);
    EXPECT_EQ(l[2]->Nombre, "CAJA3");
    EXPECT_EQ(l[2]->NombrePC, "PC3");
    auto c = APICaja::ObtenerCajaPorNombre("CAJA2");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->IdCaja, 2);
    auto ninguna = APICaja::ObtenerCajaPorNombre("NO EXISTE");
    ASSERT_TRUE(ninguna);
    EXPECT_EQ(ninguna->IdCaja, 0);
    EXPECT_EQ(ninguna->Nombre, "");
}

TEST_F(Cajas, AjusteMueveElSaldoYFallaSinDejarRastro) {
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 0);
    EXPECT_TRUE(APICaja::RegistraAjusteCaja("16/12/2026", "16/12/2026 10:30:00", 10, 5000,
                                            "nota", QString::fromUtf8("Extravío "), "ana", 0,
                                            5000, 1));
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 5000);
    auto f = T().primera("select FECHA, HORA, CODOPERACION, TOTAL, CAUSA, USUARIO, INICAJA, "
                         "FINCAJA from TRXCAJA where CAJA = 1");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["FECHA"].toDateTime().date(), QDate(2026, 12, 16));
    EXPECT_EQ((*f)["HORA"].toDateTime().time(), QTime(10, 30));
    EXPECT_EQ((*f)["CAUSA"].toString(), QString::fromUtf8("Extravío ")) << "keeps its blank";
    EXPECT_DOUBLE_EQ((*f)["FINCAJA"].toDouble(), 5000);
    T().commit();
    // A cause longer than the journal column: the call fails, nothing is written.
    EXPECT_FALSE(APICaja::RegistraAjusteCaja("16/12/2026", "11:00:00", -1, 100, "",
                                             "una causa demasiado larga", "ana", 5000, 4900, 1));
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA").toInt(), 1);
    EXPECT_DOUBLE_EQ(APICaja::ObtenerSaldoCaja(1), 5000);
}

// Two tills register at the same moment against one server database.
TEST(CajasServidor, RegistrosSimultaneos) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("cajas");
    bd::Conexion a, b;
    a.abrir(p);
    b.abrir(p);
    bd::Transaccion ta(a), tb(b);

    // Different computers: two boxes.
    QString na = ta.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-A"}})[0].toString();
    QString nb = tb.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-B"}})[0].toString();
    ta.commit();
    tb.commit();
    EXPECT_NE(na, nb);

    // The same computer twice at once: the second waits for the first and gets its box.
    QString primero = ta.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-X"}})[0].toString();
    QString segundo;
    std::string error;
    std::thread otro([&] {
        try {
            segundo = tb.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC-X"}})[0].toString();
            tb.commit();
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ta.commit();
    otro.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(segundo, primero);
    EXPECT_EQ(ta.escalar("select count(*) from CAJAS where NOMBREPC = 'PC-X'").toInt(), 1);
    EXPECT_EQ(ta.escalar("select count(*) from CAJAS").toInt(), 3);
}
