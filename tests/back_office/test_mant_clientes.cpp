/*
 * Tests the customer maintenance screen TMantClientes and MantClientes::CodigoLibre. Scripts
 * queued with Pantallas::encolarGuion type into the modal screen and its search dialog. A
 * RespondedorGuion checks each message and answers each question in order, and the tests then read
 * the stored customer, totals and mirror rows. Some tests commit changes from a second connection
 * while the screen is waiting, to show the screen reads current data before saving or deleting.
 */
#include "back_office/MantClientes.h"
#include "back_office/ReglasClientes.h"
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace teclado;
using namespace ReglasClientes;

namespace {

class Clientes : public BaseFresca {
protected:
    // Points are off unless a test turns them on; limpiarGuiones drops scripts left queued by an
    // earlier test.
    void SetUp() override {
        BaseFresca::SetUp();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        Ajustes::Actual().tienda.PuntosActivos = false;
        Sesion::Actual().PrivilegioActual = 1;
        Pantallas::limpiarGuiones();
    }
    void TearDown() override {
        Inicio = nullptr;
        inicio.reset();
        BaseFresca::TearDown();
    }
    // Every seeded customer gets the same credit settings, limits and payment days, plus the given
    // receipt and passbook debts; the commit lets the screen and other connections see it.
    void cliente(const QString &rut, const QString &cod, const QString &barra, double deudaB = 0,
                 double deudaL = 0, const QString &nombre = "Ana") {
        T().asegurarActiva();
        Semilla::Sembrar(T(), Semilla::Cliente{.rut = rut,
                                               .codInterno = cod,
                                               .codBarra = barra,
                                               .nombre = nombre,
                                               .fono = "555",
                                               .direccion = "Calle 1",
                                               .tipoCredito = 2,
                                               .estadoCredito = 2,
                                               .deudaMaxBoleta = 1000,
                                               .deudaMaxLibreta = 1000,
                                               .priFechPago = 5,
                                               .segFechPago = 40,
                                               .deuda = Semilla::Deuda{deudaB, deudaL}});
        T().commit();
    }
    // Reactivates the fixture transaction before each read.
    int contar(const QString &sql, const QVector<QVariant> &p = {}) {
        T().asegurarActiva();
        return T().escalar(sql, p).toInt();
    }
    // Presses `boton` and chooses the customer named `nombre` in the search dialog.
    static void elegir(QDialog *d, const char *boton, const QString &nombre) {
        // The search dialog is another modal, so its script is queued before the click that opens
        // it.
        Pantallas::encolarGuion([nombre](QDialog *b) {
            QTest::keyClicks(foco(b), nombre);
            for (int i = 0; i < 3; ++i) // the word, the list, the choice
                tecla(b, Qt::Key_Return);
        });
        hijo<QPushButton>(d, boton)->click();
    }
    std::unique_ptr<TInicio> inicio;
};

// Each field of a customer whose RUT was accepted, then "&Grabar".
void datosCliente(QDialog *d, const char *codigo = "P01", const char *barra = "7800001") {
    for (const char *v : {"Pedro Soto", "Los Olmos 12", "2233445"})
        escribeEnter(d, v);
    escribeEnter(d, codigo);
    escribeEnter(d, barra);
    EXPECT_EQ(nombreFoco(d), "TipoCredito");
    hijo<QComboBox>(d, "TipoCredito")->setCurrentIndex(Boleta);
    enter(d); // proposes "Hab.Boleta"
    EXPECT_EQ(hijo<QComboBox>(d, "EstadoCredito")->currentIndex(), HabBoleta);
    enter(d);
    EXPECT_EQ(nombreFoco(d), "DeuMaxBoleta");
    escribeEnter(d, "30000");
    escribeEnter(d, "5");
    escribeEnter(d, "");
    EXPECT_EQ(nombreFoco(d), "Grabar");
    enter(d);
}

} // namespace

// The new customer's RUT box, typed case by case: each refusal's message, the box kept.
TEST_F(Clientes, MensajesDelRutDeUnClienteNuevo) {
    cliente("10000013K", "K01", "B01");
    TMantClientes m;
    struct {
        const char *rut;
        const char *mensaje;
    } casos[] = {
        {"", "Debe Ingresar un Número de Rut."},
        {"12345678", "Rut No Válido."},   // no check character
        {"12345678A", "Rut Incorrecto."}, // a letter that is not K
        {"12345678z", "Rut Incorrecto."},
        {"123456786", "Rut Incorrecto."}, // the check digit is 5
        {"10000013k", "Rut ya ingresado. Ingrese otro."},
        {"123456785", "Rut Aceptado."},
    };
    RespondedorGuion r;
    for (const auto &c : casos)
        r.espera(QString::fromUtf8(c.mensaje));
    r.pregunta("Desea abandonar el Ingreso?", true);
    Pantallas::encolarGuion([&](QDialog *d) {
        hijo<QPushButton>(d, "Nuevo")->click();
        for (const auto &c : casos) {
            escribeEnter(d, c.rut);
            if (QString::fromUtf8(c.mensaje) != "Rut Aceptado.") {
                EXPECT_EQ(nombreFoco(d), "IngRutBox") << c.rut;
            }
        }
        EXPECT_EQ(nombreFoco(d), "Nombre");
        hijo<QPushButton>(d, "Cancelar")->click();
    });
    Pantallas::MostrarModal(&m);
    EXPECT_EQ(contar("select count(*) from MAESDEUR"), 1);
}

// A lower-case k matches the seeded upper-case K, and a leading-zero body is accepted only with
// its correct check digit. The code field refuses another customer's RUT and is then cleared.
// Three Backtabs return from CodInterno past phone and address to Nombre, so datosCliente can
// start at the first field.
TEST_F(Clientes, NuevoClienteConSusTotales) {
    cliente("10000013K", "K01", "B01");
    TMantClientes m;
    RespondedorGuion r;
    // "k" and "K" are one check character: that customer exists already.
    r.espera("Rut ya ingresado. Ingrese otro.")
        .espera(QString::fromUtf8("Rut Incorrecto."))
        .espera("Rut Aceptado.")
        .espera(QString::fromUtf8("Código Interno ya asignado a otro cliente. Ingrese nuevamente."))
        .espera(QString::fromUtf8("Grabación Exitosa."));
    Pantallas::encolarGuion([&](QDialog *d) {
        hijo<QPushButton>(d, "Nuevo")->click();
        // The box's mask shows the dots and the dash; a shorter body takes a leading zero.
        escribeEnter(d, "10000013k");
        EXPECT_EQ(hijo<QLineEdit>(d, "IngRutBox")->displayText(), "10.000.013-k");
        EXPECT_EQ(nombreFoco(d), "IngRutBox");
        escribeEnter(d, "012345675");
        escribeEnter(d, "012345674");
        EXPECT_EQ(nombreFoco(d), "Nombre");
        for (const char *v : {"Pedro Soto", "Los Olmos 12", "2233445"})
            escribeEnter(d, v);
        // Another customer's RUT is no free code.
        escribeEnter(d, "10000013k");
        EXPECT_EQ(nombreFoco(d), "CodInterno");
        escribe(d, "");
        for (int i = 0; i < 3; ++i)
            tecla(d, Qt::Key_Backtab);
        datosCliente(d);
        // After a successful save the screen is back in consultation.
        EXPECT_EQ(m.estado(), TMantClientes::Estado::Consulta);
    });
    Pantallas::MostrarModal(&m);
    auto f = T().primera("select ID, NOMBRE, CODINTDEUDOR, TIPOCREDITO, ESTADOCREDITO, "
                         "DEUDAMAXBOLETA, PRIFECHPAGO, SEGFECHPAGO from MAESDEUR where RUT = "
                         "'12345674'");
    ASSERT_TRUE(f);
    EXPECT_GT((*f)[0].toInt(), 1);
    EXPECT_EQ((*f)[1].toString(), "Pedro Soto");
    EXPECT_EQ((*f)[2].toString(), "P01");
    EXPECT_EQ((*f)[3].toInt(), Boleta);
    EXPECT_EQ((*f)[4].toInt(), HabBoleta);
    EXPECT_EQ((*f)[5].toDouble(), 30000);
    EXPECT_EQ((*f)[6].toInt(), 5);
    EXPECT_EQ((*f)[7].toInt(), 0);
    // Saving also creates the customer's totals row with both debts at zero.
    EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '12345674' and DEUDABOLETA = 0 "
                     "and DEUDALIBRETA = 0"),
              1);
}

// A code is free unless it is another customer's internal code, barcode or RUT, the RUT in either
// case of K; the customer's own codes stay free. With an empty RUT, C02 counts as another's code.
TEST_F(Clientes, CodigoLibreSoloSinOtroCliente) {
    cliente("10000013K", "K01", "B01");
    cliente("123456785", "C02", "B02");
    struct {
        const char *codigo, *rut;
        bool libre;
    } casos[] = {{"K01", "123456785", false},  {"B01", "123456785", false},
                 {"10000013k", "123456785", false}, // another's RUT, either case of K
                 {"C02", "123456785", true},   // its own code
                 {"B02", "123456785", true},   {"NUEVO", "123456785", true},
                 {"C02", "", false}};
    for (const auto &c : casos)
        EXPECT_EQ(MantClientes::CodigoLibre(c.codigo, c.rut), c.libre) << c.codigo;
}

// The indebted customer gets the debts message. The debt-free one is kept on No and deleted on
// Yes. For the third customer, another till commits 900 of receipt debt while the question shows,
// and the screen refuses with the new figure.
TEST_F(Clientes, EliminarSoloSinDeudas) {
    ArchivoIni(Rutas::ConfigIni()).escribir("Instalacion", "ClaveEspejo", "abc123");
    cliente("123456785", "C01", "B01", 0, 500, "Deudor");
    cliente("10000013K", "K01", "B02", 0, 0, "Libre");
    cliente("22222222", "C03", "B03", 0, 0, "Tardio");
    T().asegurarActiva();
    for (const char *rut : {"10000013K", "123456785"})
        T().ejecutar("insert into TRXDEUDO (RUT, NOMBRE) values (?, 'x')",
                     {CifradoEspejo("abc123", rut)});
    T().ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, MONTO) values (1, '10000013K', 100)");
    T().commit();
    // Another till's credit lands while the question is on the screen.
    struct Credito : RespondedorGuion {
        bd::Conexion otra;
        bool pregunta(const QString &texto) override {
            if (texto == "Desea Borrar el Cliente?" && vistos.contains("Tardio")) {
                bd::Transaccion t(otra);
                t.iniciar();
                t.ejecutar("update TOTDEUDA set DEUDABOLETA = DEUDABOLETA + 900 where RUT = "
                           "'22222222'");
                t.commit();
            }
            return RespondedorGuion::pregunta(texto);
        }
    } r;
    // Opens a second connection to the fixture's database.
    r.otra.abrir(dm->TendaroDB.parametros());
    r.espera("Cliente con deudas. Deuda Boleta: 0, Deuda Libreta: 500 .")
        .pregunta("Desea Borrar el Cliente?", false)
        .espera("Cliente se mantiene en la Base.")
        .pregunta("Desea Borrar el Cliente?", true)
        .espera("Cliente Eliminado de la Base.")
        .pregunta("Desea Borrar el Cliente?", true)
        .espera("Cliente con deudas. Deuda Boleta: 900, Deuda Libreta: 0 .");
    TMantClientes m;
    Pantallas::encolarGuion([&](QDialog *d) {
        elegir(d, "Eliminar", "Deudor");
        elegir(d, "Eliminar", "Libre");
        elegir(d, "Eliminar", "Libre");
        r.vistos << "Tardio";
        elegir(d, "Eliminar", "Tardio");
    });
    Pantallas::MostrarModal(&m);
    EXPECT_EQ(contar("select count(*) from MAESDEUR where RUT = '123456785'"), 1);
    EXPECT_EQ(contar("select count(*) from MAESDEUR where RUT = '10000013K'"), 0);
    EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '10000013K'"), 0);
    EXPECT_EQ(contar("select count(*) from MAESDEUR where RUT = '22222222'"), 1);
    // Only the deleted customer's mirror row goes; the payment history stays.
    EXPECT_EQ(contar("select count(*) from TRXDEUDO"), 1);
    EXPECT_EQ(contar("select count(*) from TRXDEUDO where RUT = ?",
                     {CifradoEspejo("abc123", "123456785")}),
              1);
    EXPECT_EQ(contar("select count(*) from OPDEUDA"), 1);
}

// With points on, SEGFECHPAGO holds points and is seeded at 40. Another till adds 10, and the
// unchanged first save keeps 50. The second edit reads 50, 45 is typed and another till adds 3;
// only the -5 change is applied, 53 - 5 = 48. Each save also gives the row a larger ID.
TEST_F(Clientes, ModificarDaNuevoIdYSumaSoloElCambioDePuntos) {
    Ajustes::Actual().tienda.PuntosActivos = true;
    cliente("123456785", "C01", "B01", 0, 0, "Marta");
    const int id = contar("select ID from MAESDEUR");
    TMantClientes m;
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Grabación Exitosa.")).espera(QString::fromUtf8("Grabación Exitosa."));
    Pantallas::encolarGuion([&](QDialog *d) {
        EXPECT_EQ(hijo<QLabel>(d, "LabelFechaPago2")->text(), "Puntos:");
        elegir(d, "Modificar", "Marta");
        EXPECT_EQ(nombreFoco(d), "Nombre");
        EXPECT_TRUE(hijo<QLineEdit>(d, "Rut")->isReadOnly());
        // Another till adds 10 points meanwhile; this save does not touch the points.
        {
            bd::Conexion otra;
            otra.abrir(dm->TendaroDB.parametros());
            bd::Transaccion t(otra);
            t.iniciar();
            t.ejecutar("update MAESDEUR set SEGFECHPAGO = SEGFECHPAGO + 10");
            t.commit();
        }
        hijo<QPushButton>(d, "Grabar")->click();
        elegir(d, "Modificar", "Marta");
        hijo<QLineEdit>(d, "FechaPago2")->setText("45"); // 50 read, 45 typed: 5 redeemed
        {
            bd::Conexion otra;
            otra.abrir(dm->TendaroDB.parametros());
            bd::Transaccion t(otra);
            t.iniciar();
            t.ejecutar("update MAESDEUR set SEGFECHPAGO = SEGFECHPAGO + 3");
            t.commit();
        }
        hijo<QPushButton>(d, "Grabar")->click();
    });
    Pantallas::MostrarModal(&m);
    EXPECT_EQ(contar("select SEGFECHPAGO from MAESDEUR"), 48);
    EXPECT_GT(contar("select ID from MAESDEUR"), id);
}
