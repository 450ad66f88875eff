/*
 * Tests DatosParametros against a fresh database: what Grabar writes to VARIOS, Varios::Aplicar
 * loads back into Ajustes::Actual(). A failure in the middle of a save leaves VARIOS as it was.
 * The saldo-validation flag is also read and written. parametros() supplies one full set of
 * values, and contenido() takes a sorted snapshot of VARIOS for before-and-after comparisons.
 */
#include "core/Ajustes.h"
#include "core/DatosParametros.h"
#include "core/Varios.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// Fills every shown field, so the round trip checks each one. tipoImpresora 2 is expected to load
// as ModoImpresion::Fiscal.
DatosParametros::Parametros parametros() {
    DatosParametros::Parametros p;
    p.descuentoMaximo = 500;
    p.sinBodega = true;
    p.puertoGaveta = "COM4";
    p.mediosDePago = true;
    p.tipoDeVenta = true;
    p.tipoImpresora = 2;
    p.puertoImpresora = "COM2";
    p.largoBoleta = 40;
    p.permisoDescuento = "hash";
    p.porcDescuentoPermiso = 15;
    return p;
}

// Each row becomes a "TIPOITEM|ITEM|VALOR" string. The list is sorted so comparisons do not depend
// on the order the query returns rows in.
QStringList contenido(bd::Transaccion &t) {
    QStringList r;
    for (const bd::Fila &f : t.consultar("select TIPOITEM, ITEM, VALOR from VARIOS"))
        r << f[0].toString() + '|' + f[1].toString() + '|' + f[2].toString();
    r.sort();
    return r;
}

} // namespace

using DatosParametrosTest = BaseFresca;

TEST_F(DatosParametrosTest, LoGrabadoEsLoQueSeCarga) {
    MainDataModule->Guardar([](bd::Transaccion &t) { DatosParametros::Grabar(t, parametros()); });
    // The saved rows are read back through T() and applied to Ajustes::Actual(), which the checks
    // below read.
    Varios::Aplicar(Varios::Filas(T()), nullptr);
    EXPECT_EQ(Ajustes::Actual().tienda.DescuentoMaximo, 500);
    EXPECT_TRUE(Ajustes::Actual().tienda.TraspasoSinBodega);
    EXPECT_EQ(Ajustes::Actual().tienda.PuertoGaveta, "COM4");
    EXPECT_TRUE(Ajustes::Actual().tienda.MediosDePago);
    EXPECT_TRUE(Ajustes::Actual().tienda.TipoDeVenta);
    EXPECT_EQ(Ajustes::Actual().tienda.TipoImpresora, ModoImpresion::Fiscal);
    EXPECT_EQ(Ajustes::Actual().tienda.PuertoImpresora, "COM2");
    EXPECT_EQ(Ajustes::Actual().tienda.LargoBoleta, 40);
    EXPECT_EQ(Ajustes::Actual().tienda.PermisoDescuento, "hash");
    EXPECT_EQ(Ajustes::Actual().tienda.PorcDescuentoPermiso, 15);
    // The named rows keep their names.
    EXPECT_EQ(T().escalar("select count(*) from VARIOS where ITEM in ('MAXDESC', 'SinBodega')")
                  .toInt(),
              2);
}

TEST_F(DatosParametrosTest, UnaFallaNoDejaNadaGrabado) {
    // The exception is committed before the trigger that raises it is created.
    T().ejecutar("create exception E_PRUEBA 'falla'");
    T().commit();
    // The permission row is the last one the save writes.
    T().ejecutar("create trigger T_PRUEBA for VARIOS before update as begin "
                 "if (new.TIPOITEM = 28) then exception E_PRUEBA; end");
    T().commit();
    // The snapshot is taken after the DDL is in place, and T() is committed again before the save.
    const QStringList antes = contenido(T());
    T().commit();
    // The trigger fires only on the last row the save updates. The earlier updates of the same
    // Grabar must therefore be undone for the snapshot to match.
    EXPECT_THROW(MainDataModule->Guardar(
                     [](bd::Transaccion &t) { DatosParametros::Grabar(t, parametros()); }),
                 bd::Error);
    EXPECT_EQ(contenido(T()), antes);
}

TEST_F(DatosParametrosTest, ValidacionDeSaldo) {
    // A fresh database reads as false. FijarValidarSaldo then stores VALOR 1 or 0 in the TIPOITEM
    // 7 row, and a null VALOR also reads as false.
    EXPECT_FALSE(DatosParametros::ValidarSaldo(T()));
    for (bool activo : {true, false}) {
        MainDataModule->Guardar(
            [&](bd::Transaccion &t) { DatosParametros::FijarValidarSaldo(t, activo); });
        EXPECT_EQ(DatosParametros::ValidarSaldo(T()), activo);
        EXPECT_EQ(T().escalar("select VALOR from VARIOS where TIPOITEM = 7").toInt(), activo ? 1 : 0);
    }
    T().ejecutar("update VARIOS set VALOR = null where TIPOITEM = 7");
    EXPECT_FALSE(DatosParametros::ValidarSaldo(T()));
}
