#include "core/Definic.h"
#include "core/Iniciolb.h"
#include "core/Varios.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using namespace Definic;

namespace {
void aplicar(const QVector<FilaVarios> &f) { Varios::Aplicar(f, nullptr); }
} // namespace

TEST(Varios, InterruptoresYModos) {
    struct Caso {
        FilaVarios fila;
        std::function<bool()> cumple;
        const char *que;
    };
    Caso casos[] = {
        {{"", 1.6, 17}, [] { return TipoImpresora == "2"; }, "17 = 1.6 rounds to fiscal 2"},
        {{"", 5.0, 17}, [] { return TipoImpresora == "0"; }, "17 = 5 gives 0"},
        {{"", 1.0, 17}, [] { return TipoImpresora == "1"; }, "17 = 1"},
        {{"", 2.0, 26}, [] { return MediosDePago; }, "26 = 2 is on (not 0)"},
        {{"", 2.0, 25}, [] { return !VisorProductos; }, "25 = 2 is off (only 1)"},
        {{"", 1.0, 25}, [] { return VisorProductos; }, "25 = 1 is on"},
        {{"", 0.5, 7}, [] { return !ValidarSaldo; }, "7 = 0.5 rounds to 0 (ties to even)"},
        {{"", 1.5, 7}, [] { return !ValidarSaldo; }, "7 = 1.5 rounds to 2"},
        {{"CodigoBalanza", 0.2, 0}, [] { return ModoBalanza == "CAN" && PrefijoBalanza == "20"; },
         "0.200 -> CAN 20"},
        {{"CodigoBalanza", 1.21, 0}, [] { return ModoBalanza == "VAL" && PrefijoBalanza == "21"; },
         "1.210 -> VAL 21"},
        {{"copias", 2.0, 3}, [] { return CopiasBoleta == 2; }, "COPIAS compared in upper case"},
        {{"iva", 0.5, 0}, [] { return IVA == 0; }, "iva in lower case sets nothing"},
        {{"Vino", 1.0, 2}, [] { return TasaVino == 0; }, "a family named Vino is no tax rate"},
        {{"Vino", 0.205, 0}, [] { return TasaVino == 0.205; }, "the Vino rate"},
        {{"MinBoleta", 180.0, 0}, [] { return MinimoBoleta == 0; }, "MinBoleta only from type 1"},
        {{"MinBoleta", 180.0, 1}, [] { return MinimoBoleta == 180; }, "MinBoleta type 1"},
        {{"S", 0.0, 14}, [] { return EditaFamilias; }, "14 exactly S"},
        {{"s", 0.0, 14}, [] { return !EditaFamilias; }, "14 s is off"},
        {{"22:00-06:00", 150.0, 31},
         [] { return RecargoNocturno == 150 && InicioRecargo == QTime(22, 0) &&
                     FinRecargo == QTime(6, 0); },
         "surcharge window"},
    };
    for (auto &c : casos) {
        aplicar({c.fila});
        EXPECT_TRUE(c.cumple()) << c.que;
    }
    aplicar({});
    EXPECT_EQ(ModoBalanza, "VAL");
    EXPECT_EQ(PrefijoBalanza, "");
    EXPECT_FALSE(MediosDePago) << "a missing row leaves the switch off";
}

TEST(Varios, FamiliasConRecargoNoSeDuplicanAlRecargar) {
    QVector<FilaVarios> filas = {{"lacteos", 1.0, 2}, {"Pan", 1.0, 2}, {"Bebidas", 0.0, 2}};
    aplicar(filas);
    EXPECT_EQ(FamiliasRecargo, "LACTEOS PAN ");
    aplicar(filas);
    EXPECT_EQ(FamiliasRecargo, "LACTEOS PAN ");
}

TEST(Varios, TextoInvalidoSeInformaSinDetenerLaCarga) {
    // A bad colour or surcharge window keeps its own setting, the rows after it still apply,
    // and the error is reported after the load.
    struct {
        FilaVarios mala;
        const char *enMensaje;
    } casos[] = {{{"no-es-color", 0.0, 18}, "no-es-color"}, {{"25:00-06:00", 150.0, 31}, "25:00"}};
    for (auto &c : casos) {
        ColorEtiquetas = "clNavy";
        NombreNegocio = "antes";
        RecargoNocturno = 99;
        VisorSaldos = RedondeoTotal = TipoDeVenta = false;
        FuenteBotones.clear();
        QVector<FilaVarios> filas = {c.mala,
                                     {"Almacen Rosita", 0.0, 5},
                                     {"", 1.0, 32},
                                     {"", 1.0, 33},
                                     {"", 1.0, 34},
                                     {"DejaVu Sans", 0.0, 110}};
        try {
            aplicar(filas);
            ADD_FAILURE() << "a bad text is reported: " << c.enMensaje;
        } catch (const ErrorConversion &e) {
            EXPECT_TRUE(e.mensaje().contains(c.enMensaje)) << e.mensaje().toStdString();
        }
        EXPECT_EQ(ColorEtiquetas, "clNavy");
        EXPECT_EQ(RecargoNocturno, 0) << "no surcharge with an unreadable window";
        EXPECT_EQ(NombreNegocio, "Almacen Rosita") << c.enMensaje;
        EXPECT_TRUE(RedondeoTotal && TipoDeVenta && VisorSaldos) << c.enMensaje;
        EXPECT_EQ(FuenteBotones, "DejaVu Sans") << c.enMensaje;
    }
}

TEST(EtiquetaBalanza, PrefijoYModoDesdeCodigoBalanza) {
    struct Caso {
        double valor;
        const char *prefijo, *modo;
    } casos[] = {{0.2, "20", "CAN"}, {1.21, "21", "VAL"}};
    for (const auto &c : casos) {
        Varios::Aplicar({{"CodigoBalanza", c.valor, 0}}, [](const QString &) { return false; });
        EXPECT_EQ(Definic::PrefijoBalanza, c.prefijo);
        EXPECT_EQ(Definic::ModoBalanza, c.modo);
    }
}

TEST(Varios, Colores) {
    EXPECT_EQ(Varios::Color("clNavy"), QColor(0, 0, 128));
    EXPECT_EQ(Varios::Color("255"), QColor(255, 0, 0)) << "a number is blue-green-red";
    EXPECT_EQ(Varios::Color("$00FF0000"), QColor(0, 0, 255));
    EXPECT_EQ(Varios::Color("#336699"), QColor(0x33, 0x66, 0x99));
    EXPECT_THROW(Varios::Color(""), ErrorConversion);
}

TEST(Varios, FuenteConArchivoTomaElNombreFijo) {
    aplicar({{"DejaVu Sans", 0.0, 100}});
    EXPECT_EQ(FuenteEtiquetas, "DejaVu Sans");
    Varios::Aplicar({{"letra.ttf", 0.0, 101}}, [](const QString &n) { return n == "letra.ttf"; });
    EXPECT_EQ(FuenteEdits, FuenteArchivo);
}

using CargaVarios = BaseFresca;

TEST_F(CargaVarios, VentanaInvalidaNoDejaSinImpresoraNiInterruptores) {
    TInicio inicio;
    NombreCaja = "CAJA1";
    ImpresoraCorrelativo = "ANTERIOR";
    VisorSaldos = false;
    T().ejecutar("delete from VARIOS where TIPOITEM in (31, 34)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('22:00-99:99', 100, 31)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('', 1, 34)");
    T().ejecutar(
        "insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA1')");
    T().commit();
    EXPECT_THROW(inicio.ActualizaVarios(), ErrorConversion);
    EXPECT_TRUE(VisorSaldos);
    EXPECT_EQ(ImpresoraCorrelativo, "IMPRESORA2");
}

TEST_F(CargaVarios, DesdeLaBaseConImpresoraDeLaCaja) {
    TInicio inicio;
    NombreCaja = "CAJA1";
    ImpresoraCorrelativo = "ANTERIOR";
    inicio.ActualizaVarios();
    EXPECT_DOUBLE_EQ(IVA, 0.19);
    EXPECT_DOUBLE_EQ(TasaBebida, 0.10);
    EXPECT_DOUBLE_EQ(TasaBebidas2, 0.18);
    EXPECT_DOUBLE_EQ(TasaCerveza, 0.205);
    EXPECT_DOUBLE_EQ(TasaWhisky, 0.315);
    EXPECT_EQ(ImpresoraCorrelativo, "ANTERIOR") << "a box without its row keeps the printer";
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA1')");
    T().commit();
    inicio.ActualizaVarios();
    EXPECT_EQ(ImpresoraCorrelativo, "IMPRESORA2");
}
