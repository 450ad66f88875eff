/*
 * Tests how the VARIOS settings rows, each an item text, a value and a kind number, become shop
 * and till settings, and how Varios reads and writes those rows. The first tests hand rows to
 * Varios::Aplicar and inspect the shared Ajustes::Actual() object. The BaseFresca tests either
 * load the same rows from a fresh database through TInicio::ActualizaVarios or call the Varios
 * read and write functions on the transaction T(). A till's printer comes from the separate
 * VARIOSCORRE table, keyed by till name.
 */
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/Varios.h"
#include "tests/support/Fixtures.h"

#include <functional>

#include <gtest/gtest.h>

namespace {
// References into the one shared settings object: whatever a test leaves in it is still there for
// the next test.
AjustesTienda &tienda = Ajustes::Actual().tienda;
AjustesCaja &caja = Ajustes::Actual().caja;

// The second argument is a predicate on a name; when it returns true, a font row is taken as a
// file (see FuenteConArchivoTomaElNombreFijo). These calls pass none.
void aplicar(const QVector<FilaVarios> &f) { Varios::Aplicar(f, nullptr); }
} // namespace

TEST(Varios, InterruptoresYModos) {
    struct Caso {
        FilaVarios fila;
        std::function<bool()> cumple;
        const char *que;
    };
    // Rows are written as {item, value, kind}; each message states the rule being checked.
    Caso casos[] = {
        {{"", 1.6, 17}, [] { return tienda.TipoImpresora == ModoImpresion::Fiscal; }, "17 = 1.6 rounds to fiscal 2"},
        {{"", 5.0, 17}, [] { return tienda.TipoImpresora == ModoImpresion::Informe; }, "17 = 5 gives 0"},
        {{"", 1.0, 17}, [] { return tienda.TipoImpresora == ModoImpresion::Texto; }, "17 = 1"},
        {{"", 2.0, 26}, [] { return tienda.MediosDePago; }, "26 = 2 is on (not 0)"},
        {{"", 2.0, 25}, [] { return !tienda.VisorProductos; }, "25 = 2 is off (only 1)"},
        {{"", 1.0, 25}, [] { return tienda.VisorProductos; }, "25 = 1 is on"},
        {{"", 0.5, 7}, [] { return !tienda.ValidarSaldo; }, "7 = 0.5 rounds to 0 (ties to even)"},
        {{"", 1.5, 7}, [] { return !tienda.ValidarSaldo; }, "7 = 1.5 rounds to 2"},
        {{"CodigoBalanza", 0.2, 0}, [] { return tienda.ModoBalanza == ModoEtiqueta::Cantidad && tienda.PrefijoBalanza == "20"; },
         "0.200 -> CAN 20"},
        {{"CodigoBalanza", 1.21, 0}, [] { return tienda.ModoBalanza == ModoEtiqueta::Valor && tienda.PrefijoBalanza == "21"; },
         "1.210 -> VAL 21"},
        {{"copias", 2.0, 3}, [] { return tienda.CopiasBoleta == 2; }, "COPIAS compared in upper case"},
        {{"iva", 0.5, 0}, [] { return tienda.IVA == 0; }, "iva in lower case sets nothing"},
        {{"Vino", 1.0, 2}, [] { return tienda.TasaVino == 0; }, "a family named Vino is no tax rate"},
        {{"Vino", 0.205, 0}, [] { return tienda.TasaVino == 0.205; }, "the Vino rate"},
        {{"MinBoleta", 180.0, 0}, [] { return tienda.MinimoBoleta == 0; }, "MinBoleta only from type 1"},
        {{"MinBoleta", 180.0, 1}, [] { return tienda.MinimoBoleta == 180; }, "MinBoleta type 1"},
        {{"S", 0.0, 14}, [] { return tienda.EditaFamilias; }, "14 exactly S"},
        {{"s", 0.0, 14}, [] { return !tienda.EditaFamilias; }, "14 s is off"},
        {{"22:00-06:00", 150.0, 31},
         [] { return tienda.RecargoNocturno == 150 && tienda.InicioRecargo == QTime(22, 0) &&
                     tienda.FinRecargo == QTime(6, 0); },
         "surcharge window"},
    };
    // Each row is applied alone and checked right after.
    for (auto &c : casos) {
        aplicar({c.fila});
        EXPECT_TRUE(c.cumple()) << c.que;
    }
    // An empty load leaves the label mode at Valor with no prefix and the payment-means switch
    // off, so these settings come from rows, not from a previous load.
    aplicar({});
    EXPECT_EQ(tienda.ModoBalanza, ModoEtiqueta::Valor);
    EXPECT_EQ(tienda.PrefijoBalanza, "");
    EXPECT_FALSE(tienda.MediosDePago) << "a missing row leaves the switch off";
}

// Kind 2 rows are families. Those with value 1 are joined upper-cased, each followed by a space,
// and Bebidas with value 0 is left out. A second load gives the same text, so the list is rebuilt
// rather than appended to.
TEST(Varios, FamiliasConRecargoNoSeDuplicanAlRecargar) {
    QVector<FilaVarios> filas = {{"lacteos", 1.0, 2}, {"Pan", 1.0, 2}, {"Bebidas", 0.0, 2}};
    aplicar(filas);
    EXPECT_EQ(tienda.FamiliasRecargo, "LACTEOS PAN ");
    aplicar(filas);
    EXPECT_EQ(tienda.FamiliasRecargo, "LACTEOS PAN ");
}

TEST(Varios, TextoInvalidoSeInformaSinDetenerLaCarga) {
    // A bad colour or surcharge window keeps its own setting, the rows after it still apply,
    // and the error is reported after the load.
    struct {
        FilaVarios mala;
        const char *enMensaje;
    } casos[] = {{{"no-es-color", 0.0, 18}, "no-es-color"}, {{"25:00-06:00", 150.0, 31}, "25:00"}};
    // Each case starts from known values, so the checks below show which settings the rows after
    // the bad one changed.
    for (auto &c : casos) {
        tienda.ColorEtiquetas = "clNavy";
        tienda.NombreNegocio = "antes";
        tienda.RecargoNocturno = 99;
        tienda.VisorSaldos = tienda.RedondeoTotal = tienda.TipoDeVenta = false;
        tienda.FuenteBotones.clear();
        // After the bad row come the business name (kind 5), three switches with value 1 (kinds 32
        // to 34) and a font (kind 110).
        QVector<FilaVarios> filas = {c.mala,
                                     {"Almacen Rosita", 0.0, 5},
                                     {"", 1.0, 32},
                                     {"", 1.0, 33},
                                     {"", 1.0, 34},
                                     {"DejaVu Sans", 0.0, 110}};
        // The report has to be an ErrorConversion; getting past Aplicar without one fails the
        // case.
        try {
            aplicar(filas);
            ADD_FAILURE() << "a bad text is reported: " << c.enMensaje;
        } catch (const ErrorConversion &e) {
            EXPECT_TRUE(e.mensaje().contains(c.enMensaje)) << e.mensaje().toStdString();
        }
        EXPECT_EQ(tienda.ColorEtiquetas, "clNavy");
        // This holds in both cases: neither list has a readable surcharge window, so the 99 set
        // above becomes 0.
        EXPECT_EQ(tienda.RecargoNocturno, 0) << "no surcharge with an unreadable window";
        EXPECT_EQ(tienda.NombreNegocio, "Almacen Rosita") << c.enMensaje;
        EXPECT_TRUE(tienda.RedondeoTotal && tienda.TipoDeVenta && tienda.VisorSaldos) << c.enMensaje;
        EXPECT_EQ(tienda.FuenteBotones, "DejaVu Sans") << c.enMensaje;
    }
}

// Gives the same results as above when a predicate is passed that always answers false.
TEST(EtiquetaBalanza, PrefijoYModoDesdeCodigoBalanza) {
    struct Caso {
        double valor;
        const char *prefijo;
        ModoEtiqueta modo;
    } casos[] = {{0.2, "20", ModoEtiqueta::Cantidad}, {1.21, "21", ModoEtiqueta::Valor}};
    for (const auto &c : casos) {
        Varios::Aplicar({{"CodigoBalanza", c.valor, 0}}, [](const QString &) { return false; });
        EXPECT_EQ(tienda.PrefijoBalanza, c.prefijo);
        EXPECT_EQ(tienda.ModoBalanza, c.modo);
    }
}

// Color reads a colour name such as clNavy, a plain number in blue-green-red order, a $ hex number
// in the same order, or # hex in red-green-blue order: 255 is red, while $00FF0000 is blue. An
// empty text throws.
TEST(Varios, Colores) {
    EXPECT_EQ(Varios::Color("clNavy"), QColor(0, 0, 128));
    EXPECT_EQ(Varios::Color("255"), QColor(255, 0, 0)) << "a number is blue-green-red";
    EXPECT_EQ(Varios::Color("$00FF0000"), QColor(0, 0, 255));
    EXPECT_EQ(Varios::Color("#336699"), QColor(0x33, 0x66, 0x99));
    EXPECT_THROW(Varios::Color(""), ErrorConversion);
}

// A kind 100 font row keeps its name; a kind 101 row whose name the predicate accepts stores
// Ajustes::FuenteArchivo instead of the name.
TEST(Varios, FuenteConArchivoTomaElNombreFijo) {
    aplicar({{"DejaVu Sans", 0.0, 100}});
    EXPECT_EQ(tienda.FuenteEtiquetas, "DejaVu Sans");
    Varios::Aplicar({{"letra.ttf", 0.0, 101}}, [](const QString &n) { return n == "letra.ttf"; });
    EXPECT_EQ(tienda.FuenteEdits, Ajustes::FuenteArchivo);
}

using CargaVarios = BaseFresca;

// Loading from the database with an unreadable surcharge window still throws ErrorConversion, yet
// the kind 34 switch row and the till's printer row in VARIOSCORRE are applied. The existing 31
// and 34 rows are deleted first, so only these test rows are read.
TEST_F(CargaVarios, VentanaInvalidaNoDejaSinImpresoraNiInterruptores) {
    TInicio inicio;
    caja.NombreCaja = "CAJA1";
    caja.ImpresoraCorrelativo = "ANTERIOR";
    tienda.VisorSaldos = false;
    T().ejecutar("delete from VARIOS where TIPOITEM in (31, 34)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('22:00-99:99', 100, 31)");
    T().ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values ('', 1, 34)");
    T().ejecutar(
        "insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA1')");
    T().commit();
    EXPECT_THROW(inicio.ActualizaVarios(), ErrorConversion);
    EXPECT_TRUE(tienda.VisorSaldos);
    EXPECT_EQ(caja.ImpresoraCorrelativo, "IMPRESORA2");
}

// Reads the seeded tax rates, then shows that a till with no VARIOSCORRE row keeps its current
// printer, while one with an item 1 row takes that row's text.
TEST_F(CargaVarios, DesdeLaBaseConImpresoraDeLaCaja) {
    TInicio inicio;
    caja.NombreCaja = "CAJA1";
    caja.ImpresoraCorrelativo = "ANTERIOR";
    inicio.ActualizaVarios();
    EXPECT_DOUBLE_EQ(tienda.IVA, 0.19);
    EXPECT_DOUBLE_EQ(tienda.TasaBebida, 0.10);
    EXPECT_DOUBLE_EQ(tienda.TasaBebidas2, 0.18);
    EXPECT_DOUBLE_EQ(tienda.TasaCerveza, 0.205);
    EXPECT_DOUBLE_EQ(tienda.TasaWhisky, 0.315);
    EXPECT_EQ(caja.ImpresoraCorrelativo, "ANTERIOR") << "a box without its row keeps the printer";
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CAJA1')");
    T().commit();
    inicio.ActualizaVarios();
    EXPECT_EQ(caja.ImpresoraCorrelativo, "IMPRESORA2");
}

namespace {
// Every VARIOS row as "kind|item|value", sorted.
QStringList contenido(bd::Transaccion &t) {
    // Each row becomes kind|item|value, e.g. 0|Vino|0.205, or 2|LACTEOS|null for a null value;
    // sorting makes the comparison ignore row order.
    QStringList r;
    for (const FilaVarios &f : Varios::Filas(t))
        r << QStringLiteral("%1|%2|%3")
                 .arg(f.tipo)
                 .arg(f.item, f.valor.isNull() ? QStringLiteral("null")
                                               : QString::number(f.valor.toDouble()));
    r.sort();
    return r;
}
} // namespace

using EscrituraVarios = BaseFresca;

// Filas must return every row in VARIOS, and each named kind must have exactly one seeded row with
// the given item.
TEST_F(EscrituraVarios, LosTiposNombradosSonLosDeLaBase) {
    const std::pair<TipoVarios, const char *> casos[] = {
        {TipoVarios::MinimoBoleta, "MinBoleta"},
        {TipoVarios::Copias, "Copias"},
        {TipoVarios::CodigoBalanza, "CodigoBalanza"},
        {TipoVarios::Familia, "ABARROTES"},
        {TipoVarios::NombreNegocio, "NOMBRE NEGOCIO"},
        {TipoVarios::DireccionNegocio, "DIRECCION NEGOCIO"},
        {TipoVarios::DescuentoMaximo, "MAXDESC"},
        {TipoVarios::EditaFamilias, "S"},
        {TipoVarios::ColorEtiquetas, "clNavy"},
        {TipoVarios::TraspasoSinBodega, "SinBodega"},
        {TipoVarios::PuertoImpresora, "COM1"},
        {TipoVarios::PuertoGaveta, "LPT1"},
        {TipoVarios::PrimeraFuente, "DejaVu Sans"},
        {TipoVarios::UltimaFuente, "DejaVu Sans"},
    };
    const QVector<FilaVarios> filas = Varios::Filas(T());
    EXPECT_EQ(filas.size(), T().escalar("select count(*) from VARIOS").toInt());
    for (const auto &[tipo, item] : casos) {
        int n = 0;
        for (const FilaVarios &f : filas)
            n += f.tipo == static_cast<int>(tipo) && f.item == QString::fromUtf8(item);
        EXPECT_EQ(n, 1) << item;
    }
}

// Family and font lists come from their kinds' rows, with LACTEOS listed after ABARROTES. Once the
// Copias row is gone, both Copias and Valor(Copias) give a null value.
TEST_F(EscrituraVarios, Lecturas) {
    Varios::AgregarFamilia(T(), "LACTEOS");
    EXPECT_EQ(Varios::Familias(T()), QStringList({"ABARROTES", "LACTEOS"}));
    EXPECT_EQ(Varios::ArchivosFuente(T()), QStringList({"DejaVu Sans"}));
    EXPECT_EQ(Varios::Copias(T()).toInt(), 1);
    EXPECT_EQ(Varios::Valor(T(), TipoVarios::LargoBoleta).toInt(), 1);
    T().ejecutar("update VARIOS set VALOR = 7 where TIPOITEM = 33");
    EXPECT_EQ(Varios::Valor(T(), TipoVarios::TipoDeVenta).toInt(), 7);
    T().ejecutar("delete from VARIOS where ITEM = 'Copias'");
    EXPECT_TRUE(Varios::Copias(T()).isNull());
    EXPECT_TRUE(Varios::Valor(T(), TipoVarios::Copias).isNull());
}

// Each write must report how many rows it changed and turn only the rows in antes into those in
// despues, because the whole table is compared with the starting one minus antes plus despues. For
// example, setting DescuentoMaximo to 15 turns 8|MAXDESC|0 into 8|MAXDESC|15.
TEST_F(EscrituraVarios, CadaEscrituraCambiaSoloSusFilas) {
    struct Caso {
        const char *que;
        std::function<int(bd::Transaccion &)> escribe;
        int filas;
        QStringList antes, despues; // the rows it changes, as contenido() shows them
    };
    using enum TipoVarios;
    // Writes that match no row, a TraspasoSinBodega item X or a family NADA, must return 0 and
    // change nothing.
    const Caso casos[] = {
        {"valor de un tipo", [](auto &t) { return Varios::FijarValor(t, DescuentoMaximo, 15); }, 1,
         {"8|MAXDESC|0"}, {"8|MAXDESC|15"}},
        {"valor de una tasa",
         [](auto &t) { return Varios::FijarValor(t, Tasa, QStringLiteral("Vino"), 0.3); }, 1,
         {"0|Vino|0.205"}, {"0|Vino|0.3"}},
        {"valor de otro nombre",
         [](auto &t) { return Varios::FijarValor(t, TraspasoSinBodega, QStringLiteral("X"), 1); },
         0, {}, {}},
        {"texto", [](auto &t) { return Varios::FijarTexto(t, PuertoImpresora, "COM3"); }, 1,
         {"22|COM1|0"}, {"22|COM3|0"}},
        {"texto y valor",
         [](auto &t) { return Varios::FijarTextoYValor(t, PermisoDescuento, "clave", 12); }, 1,
         {"28||0"}, {"28|clave|12"}},
        {"familia nueva",
         [](auto &t) {
             // AgregarFamilia returns no count, so this case reports 1 itself; the new row has a
             // null value.
             Varios::AgregarFamilia(t, "LACTEOS");
             return 1;
         },
         1, {}, {"2|LACTEOS|null"}},
        {"familia renombrada",
         [](auto &t) { return Varios::RenombrarFamilia(t, "ABARROTES", "ALMACEN"); }, 1,
         {"2|ABARROTES|0"}, {"2|ALMACEN|0"}},
        {"familia eliminada", [](auto &t) { return Varios::EliminarFamilia(t, "ABARROTES"); }, 1,
         {"2|ABARROTES|0"}, {}},
        {"familia que no existe", [](auto &t) { return Varios::EliminarFamilia(t, "NADA"); }, 0,
         {}, {}},
    };
    const QStringList inicial = contenido(T());
    for (const Caso &c : casos) {
        EXPECT_EQ(c.escribe(T()), c.filas) << c.que;
        QStringList esperado = inicial;
        for (const QString &f : c.antes)
            EXPECT_TRUE(esperado.removeOne(f)) << c.que << ": " << f.toStdString();
        esperado << c.despues;
        esperado.sort();
        EXPECT_EQ(contenido(T()), esperado) << c.que;
        // Rolling back returns the table to inicial for the next case.
        T().rollback();
    }
}

// DeCaja gives no result for a till without a row, and a null value for one whose row has null
// text. AsegurarImpresoraDeCaja then gives IMPRESORA1 to both of those and leaves CON's
// IMPRESORA2. It also adds the description to the new row and keeps one row per till.
TEST_F(EscrituraVarios, ImpresoraDeLaCaja) {
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, null, 'SIN')");
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA2', 'CON')");
    EXPECT_FALSE(Varios::DeCaja(T(), ItemCaja::Impresora, "NUEVA"));
    ASSERT_TRUE(Varios::DeCaja(T(), ItemCaja::Impresora, "SIN"));
    EXPECT_TRUE(Varios::DeCaja(T(), ItemCaja::Impresora, "SIN")->isNull());
    for (const char *caja : {"NUEVA", "SIN", "CON"})
        Varios::AsegurarImpresoraDeCaja(T(), caja, "IMPRESORA1", "la de siempre");
    const std::pair<const char *, const char *> esperado[] = {
        {"NUEVA", "IMPRESORA1"}, {"SIN", "IMPRESORA1"}, {"CON", "IMPRESORA2"}};
    for (const auto &[caja, impresora] : esperado)
        EXPECT_EQ(Varios::DeCaja(T(), ItemCaja::Impresora, caja)->toString(), impresora) << caja;
    EXPECT_EQ(T().escalar("select DESCRIPCION from VARIOSCORRE where CAJA = 'NUEVA'").toString(),
              "la de siempre");
    EXPECT_EQ(T().escalar("select count(*) from VARIOSCORRE where CAJA in ('NUEVA', 'SIN', 'CON')")
                  .toInt(),
              3);
}
