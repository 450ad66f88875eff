/*
 * Exercises the event flow of the sale room end to end against a database: lines staged per cash
 * box in TMPVENTA are moved into an event by RegistrarConsumo, crew members are attached to it,
 * and Facturar bills the event once and splits the total into passbook charges per member. The
 * Eventos fixture adds request builders and seeding helpers to TiendaOperacion, whose T()
 * transaction, linea, stock and contar helpers every test uses. Each test leaves committed rows
 * that later steps in the same test read back. The last two tests open several data modules on a
 * shared server database and run billing, sales and payments from threads at once.
 */
#include "platform/Pantallas.h"
#include "sale_room/CancelaProratas.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/DatosEventos.h"
#include "sale_room/ReglasEventos.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace DatosEventos;

// Fixture for the event tests; its helpers fill in the fields the tests do not vary, so each test
// states only the event, name, total and crew it cares about.
class Eventos : public TiendaOperacion {
protected:
    // Builds a consumption request for cash box CAJA1 and seller 7. A non-empty nuevo with codigo
    // 0 asks for a new event; an empty nuevo with an event's codigo adds to that event, as the
    // tests below call it.
    Consumo consumo(const QString &nuevo, int codigo = 0, int venta = 1) {
        Consumo c;
        c.nuevo = nuevo;
        c.codigo = codigo;
        c.venta = venta;
        c.caja = "CAJA1";
        c.vendedor = 7;
        return c;
    }
    // Seeds one crew member under the name 'Socio' and commits so other connections and the code
    // under test see it. With conTotales the member also gets a totals row with 100 already owed
    // on the passbook, which is why later sums add 100 per such member (two members give the 200
    // in 200 + 1000).
    void tripulante(int evento, const QString &rut, bool conTotales = true) {
        T().asegurarActiva();
        T().ejecutar("insert into TRIPEVE (CODEVENTO, RUT, NOMBRE) values (?, ?, 'Socio')",
                     {evento, rut});
        if (conTotales)
            T().ejecutar("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) values "
                         "(?, 0, 100, 0)",
                         {rut});
        T().commit();
    }
    // Builds a bill request under user "ana"; the ruts are kept in the order given.
    Factura factura(int evento, const QString &nombre, double total, std::vector<QString> ruts) {
        Factura f;
        f.codigo = evento;
        f.nombre = nombre;
        f.total = total;
        f.ruts = std::move(ruts);
        f.usuario = "ana";
        return f;
    }
    // Reads one value as a double after making sure a transaction is active; a NULL result reads
    // as 0. The transaction is left open for the caller.
    double d(const QString &sql, const QVector<QVariant> &p = {}) {
        T().asegurarActiva();
        return T().escalar(sql, p).toDouble();
    }
};

// A new event takes CAJA1's staged lines: 2 x 1000 + 1 x 400 + 0.5 x 2000 = 2000 + 400 + 1000.
TEST_F(Eventos, ConsumoDeUnEventoNuevoYDeOtraVenta) {
    linea(1, "0001", 2, 1000);
    linea(1, "0002", 1, 400);
    linea(1, "0003", 0.5, 2000);
    linea(1, "0001", 5, 1000, "CAJA2"); // another cash box's line stays out
    // Registering a new event returns its generated code, used by every later step of this test.
    const ResultadoConsumo r = RegistrarConsumo(*dm, consumo("Cumpleaños"));
    ASSERT_EQ(r.estado, ResultadoConsumo::Registrado);
    EXPECT_GT(r.codigo, 0);
    // ESTADO 0 is the state of an open, unbilled event.
    EXPECT_EQ(contar("select count(*) from EVENTOS where CODIGO = ? and DESCRIPCION = ? and "
                     "ESTADO = 0",
                     {r.codigo, QString::fromUtf8("Cumpleaños")}),
              1);
    // Three rows: only CAJA1's lines, one per staged line.
    EXPECT_EQ(contar("select count(*) from TRXSEVENTO where CODEVENTO = ?", {r.codigo}), 3);
    // Nothing but the consumption: no operation, stock, receipt or cash.
    for (const char *t : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "BOLETAS", "TRXCAJA"})
        EXPECT_EQ(contar(QString("select count(*) from %1").arg(t)), 0) << t;
    // Recording a consumption moves no stock; the seeded 10 units stay.
    EXPECT_EQ(stock("0001"), 10);
    // The recorded box's staged lines are cleared while the other box's line is left for that box.
    EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA1'"), 0);
    EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA2'"), 1);

    // A second sale to it: the product already there grows, the new one is added.
    linea(1, "0001", 1, 1000);
    // The product is seeded and committed before staging its line, so the line refers to a
    // catalogued product.
    Semilla::Sembrar(T(), Semilla::Producto{.codigo = "0004",
                                            .descripcion = "Pan",
                                            .impuesto = 2,
                                            .costo = 200,
                                            .precioVenta = 300});
    T().commit();
    linea(1, "0004", 2, 300);
    // An empty name with the event's code adds to that event instead of creating one.
    ASSERT_EQ(RegistrarConsumo(*dm, consumo(QString(), r.codigo)).estado,
              ResultadoConsumo::Registrado);
    // The repeated product is merged into its existing row: quantity 2 + 1 = 3 and subtotal 2000 +
    // 1000 = 3000.
    EXPECT_EQ(d("select CANTIDAD from TRXSEVENTO where CODEVENTO = ? and CODIDBASICO = '0001'",
                {r.codigo}),
              3);
    EXPECT_EQ(d("select SUBTOTAL from TRXSEVENTO where CODEVENTO = ? and CODIDBASICO = '0001'",
                {r.codigo}),
              3000);
    // Every line of both sales is in the event: 2000 + 400 + 1000 from the first and 1000 + 600
    // from the second.
    EXPECT_EQ(d("select sum(SUBTOTAL) from TRXSEVENTO where CODEVENTO = ?", {r.codigo}),
              2000 + 400 + 1000 + 1000 + 600);
    // The gross cost comes from the catalogue row seeded above (200), not from the staged line.
    EXPECT_EQ(d("select COSTOBRUTO from TRXSEVENTO where CODIDBASICO = '0004'"), 200);
    // contar returns the first column of the first row, here the seller 7 set by consumo().
    EXPECT_EQ(contar("select VENDEDOR from TRXSEVENTO where CODIDBASICO = '0004'"), 7);
}

TEST_F(Eventos, NombresYCodigos) {
    linea(1, "0001", 1, 1000);
    // Each of these registrations stages a fresh line first, since a successful registration
    // clears CAJA1's lines.
    const int a = RegistrarConsumo(*dm, consumo("Fiesta")).codigo;
    linea(1, "0001", 1, 1000);
    // Letter case makes another event; the exact name is refused and nothing is recorded.
    const int b = RegistrarConsumo(*dm, consumo("fiesta")).codigo;
    // Event codes are handed out consecutively, so the second event takes a + 1.
    EXPECT_EQ(b, a + 1);
    linea(1, "0001", 1, 1000);
    // The refused name leaves the staged line in place for the cashier (count 1 below).
    EXPECT_EQ(RegistrarConsumo(*dm, consumo("Fiesta")).estado, ResultadoConsumo::NombreUsado);
    EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA1'"), 1);
    // The name check matches exactly, so a different letter case counts as unused.
    EXPECT_TRUE(NombreUsado(*dm, "Fiesta"));
    EXPECT_FALSE(NombreUsado(*dm, "FIESTA"));
    // The database itself refuses a repeated name.
    T().asegurarActiva();
    // A direct insert with an existing name fails at the database, not only in NombreUsado.
    EXPECT_THROW(T().ejecutar("insert into EVENTOS (CODIGO, DESCRIPCION, ESTADO) values (99, "
                              "'Fiesta', 0)"),
                 bd::Error);
    // The failed statement leaves the transaction unusable, so it is rolled back before the next
    // step.
    T().rollback();
    // A name is kept to 40 characters.
    const QString largo = QString(45, 'x');
    const int c = RegistrarConsumo(*dm, consumo(largo)).codigo;
    T().asegurarActiva();
    EXPECT_EQ(T().escalar("select DESCRIPCION from EVENTOS where CODIGO = ?", {c}).toString(),
              largo.left(40));
    T().commit();
    // Three events stay open: "Fiesta", "fiesta" and the truncated long name; the refused one made
    // none.
    EXPECT_EQ(Abiertos(*dm).size(), 3u);
}

// One uncatalogued product refuses the whole consumption.
TEST_F(Eventos, ProductoFaltanteNoRegistraNada) {
    linea(1, "0001", 1, 1000);
    linea(1, "0009", 1, 700); // not in the catalogue
    const ResultadoConsumo r = RegistrarConsumo(*dm, consumo("Asado"));
    EXPECT_EQ(r.estado, ResultadoConsumo::FaltaProducto);
    // The result names the product that was not found.
    EXPECT_EQ(r.producto, "0009");
    EXPECT_EQ(contar("select count(*) from EVENTOS"), 0);
    EXPECT_EQ(contar("select count(*) from TRXSEVENTO"), 0);
    // Both staged lines remain, so the cashier can correct the sale and try again.
    EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA1'"), 2);
}

// Bills a 600 + 400 = 1000 event shared by three members, one of whom has no totals row yet.
TEST_F(Eventos, FacturaRepartidaEntreTresTripulantes) {
    linea(1, "0001", 1, 600);
    linea(1, "0002", 1, 400);
    const QString nombre = "Aniversario del club de pesca de la costa"; // 41: kept to 40
    const int ev = RegistrarConsumo(*dm, consumo(nombre)).codigo;
    tripulante(ev, "11111111-1");
    tripulante(ev, "22222222-2");
    tripulante(ev, "33333333-3", false); // no totals row yet
    // The ruts are passed in a different order from the one the crew was added in.
    const ResultadoFactura r = Facturar(
        *dm, factura(ev, nombre.left(40), 1000, {"33333333-3", "11111111-1", "22222222-2"}));
    ASSERT_EQ(r.estado, ResultadoFactura::Facturada);
    // ESTADO 1 marks the event as billed, so it leaves the open list.
    EXPECT_EQ(contar("select ESTADO from EVENTOS where CODIGO = ?", {ev}), 1);
    EXPECT_TRUE(Abiertos(*dm).empty());
    // The header keeps the event name cut to 30 characters in IDCLIENTEDEVOLUCION and the billing
    // user in CAUSA, with operation type 1, payment form 3 and the full total.
    auto op = T().primera("select TIPOOPERACION, FORMAPAGO, TOTAL, IDCLIENTEDEVOLUCION, CAUSA "
                          "from TOTOPERC where NROOPERACION = ?",
                          {r.operacion});
    ASSERT_TRUE(op);
    EXPECT_EQ((*op)[0].toInt(), 1);
    EXPECT_EQ((*op)[1].toInt(), 3);
    EXPECT_EQ((*op)[2].toDouble(), 1000);
    EXPECT_EQ((*op)[3].toString(), nombre.left(30));
    EXPECT_EQ((*op)[4].toString(), "ana");
    // One operation line per product in the event.
    EXPECT_EQ(contar("select count(*) from TRXSOPER where NROOPERACION = ?", {r.operacion}), 2);
    // Billing, unlike recording the consumption, takes stock: each product goes from 10 to 9 with
    // one stock log row each.
    EXPECT_EQ(stock("0001"), 9);
    EXPECT_EQ(d("select ACTUALSALA from MAESTOCK where CODIDBASICO = '0002'"), 9);
    EXPECT_EQ(contar("select count(*) from TRXSTOCK where TIPOOPERACION = 1 and STOCKINI = 10 "
                     "and STOCKFIN = 9"),
              2);
    // The shares: 333, 333 and the rest to the last; each on the passbook and in the log.
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where NROOPERVTA = ? and CODIDPROD = '8010' "
                     "and PRECIO = 333",
                     {r.operacion}),
              3);
    // The three passbook charges add up exactly to the 1000 bill.
    EXPECT_EQ(d("select sum(SUBTOTAL) from TRXDDLIB"), 1000);
    // Two charges are 333, so the third carries 1000 - 666 = 334 while its PRECIO stays 333.
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where SUBTOTAL = 333"), 2);
    // The two members seeded with totals rows held 100 each; the bill adds 1000 across all three.
    EXPECT_EQ(d("select sum(DEUDALIBRETA) from TOTDEUDA"), 200 + 1000);
    // The member with no totals row gets one created by the bill.
    EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '33333333-3'"), 1);
    // Each member's debt row carries credit type 1 and the event name cut to 30 as representative;
    // together they add up to the bill.
    EXPECT_EQ(d("select sum(MONTO) from OPDEUDA where NROOPERVTA = ? and TIPOCREDITO = 1 and "
                "REPRESENTANTE = ?",
                {r.operacion, nombre.left(30)}),
              1000);
    // The three debt operations span numbers only two apart.
    EXPECT_EQ(contar("select max(NROOPERDEUDA) - min(NROOPERDEUDA) from OPDEUDA"), 2);
    // No receipt counter moved, no cash.
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 57);
    EXPECT_EQ(contar("select count(*) from TRXCAJA"), 0);
    // The bill's number comes from the operation generator: a sale after it takes the next.
    EXPECT_EQ(d("select gen_id(GEN_TOTOPERC, 0) from RDB$DATABASE"), r.operacion);
}

// Every share is at least 0 and they add up to the bill; each member's passbook line, log row
// and debt hold that member's own share, and the header holds the bill.
TEST_F(Eventos, CuotasNuncaNegativasEnLibretaRegistroYCabecera) {
    // A product priced at 1 lets a line of quantity c.total be worth exactly c.total.
    Semilla::Sembrar(
        T(),
        Semilla::Producto{
            .codigo = "0013", .descripcion = "Dulce", .impuesto = 2, .costo = 1, .precioVenta = 1});
    T().commit();
    // Each case gives the bill, the crew size, and per member in billing order the expected charge
    // (passbook subtotal, debt amount and passbook debt) and the passbook PRECIO. For example 1000
    // over 6 charges 167 five times and 165 to the last, 5 x 167 + 165 = 1000, while every PRECIO
    // is 167.
    struct {
        double total;
        int tripulantes;
        std::vector<double> cargos;
        std::vector<double> precios;
    } casos[] = {
        {13, 8, {2, 2, 2, 2, 2, 1, 1, 1}, {2, 2, 2, 2, 2, 1, 1, 1}},
        {1000, 6, {167, 167, 167, 167, 167, 165}, {167, 167, 167, 167, 167, 167}},
        {7, 7, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        {10, 7, {1, 1, 1, 1, 1, 1, 4}, {1, 1, 1, 1, 1, 1, 1}},
        {0, 5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    // Numbers the event names, since an exact name already used is refused.
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(QString("%1/%2").arg(c.total).arg(c.tripulantes).toStdString());
        // Clears the previous case's passbook, debt and crew rows and zeroes the debts, so the
        // sums below cover only this case.
        T().asegurarActiva();
        for (const char *t : {"TRXDDLIB", "OPDEUDA", "TRIPEVE"})
            T().ejecutar(QString("delete from %1").arg(t));
        T().ejecutar("update TOTDEUDA set DEUDALIBRETA = 0");
        T().commit();
        linea(1, "0013", c.total, 1);
        // Each case bills a new event with fresh members.
        const int ev = RegistrarConsumo(*dm, consumo(QString("Reparto %1").arg(++n))).codigo;
        std::vector<QString> ruts;
        for (int i = 0; i < c.tripulantes; ++i) {
            ruts.push_back(QString("%1-1").arg(10000000 + i));
            tripulante(ev, ruts.back(), false); // the bill makes the totals rows
        }
        const ResultadoFactura r = Facturar(*dm, factura(ev, "Reparto", c.total, ruts));
        ASSERT_EQ(r.estado, ResultadoFactura::Facturada);
        EXPECT_EQ(d("select TOTAL from TOTOPERC where NROOPERACION = ?", {r.operacion}), c.total);
        // The members in the order the bill took them.
        for (size_t i = 0; i < r.tripulacion.size(); ++i) {
            const QString &rut = r.tripulacion[i].rut;
            EXPECT_EQ(d("select SUBTOTAL from TRXDDLIB where RUT = ?", {rut}), c.cargos[i]) << i;
            EXPECT_EQ(d("select PRECIO from TRXDDLIB where RUT = ?", {rut}), c.precios[i]) << i;
            EXPECT_EQ(d("select MONTO from OPDEUDA where RUT = ?", {rut}), c.cargos[i]) << i;
            EXPECT_EQ(d("select DEUDALIBRETA from TOTDEUDA where RUT = ?", {rut}), c.cargos[i])
                << i;
        }
        EXPECT_EQ(contar("select count(*) from TRXDDLIB where SUBTOTAL < 0 or PRECIO < 0"), 0);
        EXPECT_EQ(d("select sum(SUBTOTAL) from TRXDDLIB"), c.total);
        EXPECT_EQ(d("select sum(MONTO) from OPDEUDA"), c.total);
        // Dated by the database, not by this till's clock (set to another day here).
        T().asegurarActiva();
        const QDateTime base = AhoraBase(T());
        EXPECT_EQ(T().escalar("select FECHA from TOTOPERC where NROOPERACION = ?", {r.operacion})
                      .toDateTime()
                      .date(),
                  base.date());
        // Passbook and debt rows are stamped within two minutes of the database time.
        for (const char *tabla : {"TRXDDLIB", "OPDEUDA"})
            EXPECT_LT(
                std::abs(base.secsTo(
                    T().escalar(QString("select max(HORA) from %1").arg(tabla)).toDateTime())),
                120)
                << tabla;
        T().commit();
    }
}

// What the till gave off a line charged to an event (a typed discount, a promotion) is not
// charged to the crew: the consumption, the pro-rata total, the bill and the passbooks all take
// the lines' TOTAL, and the bill's header agrees with its lines.
TEST_F(Eventos, FacturaCobraElTotalDeLasLineas) {
    // Applies a discount to CAJA1's staged line of one product, keeping TOTAL = SUBTOTAL -
    // DESCUENTO; committed so the registration sees it.
    auto conDescuento = [&](const char *codigo, double descuento) {
        T().asegurarActiva();
        T().ejecutar("update TMPVENTA set DESCUENTO = ?, TOTAL = SUBTOTAL - ? where CAJA = "
                     "'CAJA1' and CODIDBASICO = ?",
                     {descuento, descuento, codigo});
        T().commit();
    };
    linea(1, "0001", 2, 1000);
    conDescuento("0001", 200); // 1800
    const int ev = RegistrarConsumo(*dm, consumo("Once")).codigo;
    // The consumption total follows the discounted line: 2000 - 200 = 1800.
    EXPECT_EQ(TotalConsumo(*dm, ev), 1800);
    // A second sale: the same product with its own discount, and another without.
    linea(1, "0001", 1, 1000);
    conDescuento("0001", 100); // 900
    linea(1, "0002", 1, 400);
    ASSERT_EQ(RegistrarConsumo(*dm, consumo(QString(), ev)).estado,
              ResultadoConsumo::Registrado);
    // The merged row accumulates both discounts: 200 + 100 = 300.
    EXPECT_EQ(d("select DESCUENTO from TRXSEVENTO where CODEVENTO = ? and CODIDBASICO = '0001'",
                {ev}),
              300);
    // 1800 + 900 + 400 = 3100, the sum of the lines' TOTAL.
    EXPECT_EQ(TotalConsumo(*dm, ev), 3100);
    tripulante(ev, "11111111-1");
    tripulante(ev, "22222222-2");
    // The lines' subtotal is no longer the bill.
    EXPECT_EQ(Facturar(*dm, factura(ev, "Once", 3400, {"11111111-1", "22222222-2"})).estado,
              ResultadoFactura::Cambiada);
    // Billing with the discounted total is accepted.
    const ResultadoFactura r =
        Facturar(*dm, factura(ev, "Once", 3100, {"11111111-1", "22222222-2"}));
    ASSERT_EQ(r.estado, ResultadoFactura::Facturada);
    EXPECT_EQ(r.total, 3100);
    auto h = T().primera("select SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC where NROOPERACION = ?",
                         {r.operacion});
    ASSERT_TRUE(h);
    // The header keeps the gross 2000 + 1000 + 400 = 3400, the 300 discount and the 3100 charged;
    // the operation lines agree with it.
    EXPECT_EQ((*h)[0].toDouble(), 3400);
    EXPECT_EQ((*h)[1].toDouble(), 300);
    EXPECT_EQ((*h)[2].toDouble(), 3100);
    EXPECT_EQ(d("select sum(SUBTOTAL - DESCUENTO) from TRXSOPER where NROOPERACION = ?",
                {r.operacion}),
              3100);
    EXPECT_EQ(d("select sum(SUBTOTAL) from TRXDDLIB where NROOPERVTA = ?", {r.operacion}), 3100);
    // 3100 split between two members is 1550 each, with the same PRECIO.
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where SUBTOTAL = 1550 and PRECIO = 1550"), 2);
    // The 200 are the two seeded members' 100 each before the bill.
    EXPECT_EQ(d("select sum(DEUDALIBRETA) from TOTDEUDA"), 200 + 3100);
    EXPECT_EQ(d("select sum(MONTO) from OPDEUDA where NROOPERVTA = ?", {r.operacion}), 3100);
}

// Once billed, an event accepts no more consumption, crew changes or bills.
TEST_F(Eventos, UnEventoFacturadoRechazaConsumoYTripulantes) {
    linea(1, "0001", 1, 1000);
    const int ev = RegistrarConsumo(*dm, consumo("Regata")).codigo;
    tripulante(ev, "11111111-1");
    ASSERT_EQ(Facturar(*dm, factura(ev, "Regata", 1000, {"11111111-1"})).estado,
              ResultadoFactura::Facturada);
    linea(1, "0002", 1, 400);
    // The refused consumption leaves the event's single row and the staged line untouched.
    EXPECT_EQ(RegistrarConsumo(*dm, consumo(QString(), ev)).estado, ResultadoConsumo::Facturado);
    EXPECT_EQ(contar("select count(*) from TRXSEVENTO where CODEVENTO = ?", {ev}), 1);
    EXPECT_EQ(contar("select count(*) from TMPVENTA where CAJA = 'CAJA1'"), 1);
    EXPECT_EQ(AgregarTripulante(*dm, ev, "22222222-2", "Otro"), CambioTripulacion::Facturado);
    // A second bill of the same event is reported as already billed and writes no second header.
    EXPECT_EQ(Facturar(*dm, factura(ev, "Regata", 1000, {"11111111-1"})).estado,
              ResultadoFactura::YaFacturada);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
}

// A bill whose total or crew differs from what is stored is refused and writes nothing.
TEST_F(Eventos, CifrasCambiadasNoEscribenNada) {
    linea(1, "0001", 1, 1000);
    const int ev = RegistrarConsumo(*dm, consumo("Bodas")).codigo;
    tripulante(ev, "11111111-1");
    tripulante(ev, "22222222-2");
    struct {
        double total;
        std::vector<QString> ruts;
    } casos[] = {{900, {"11111111-1", "22222222-2"}}, {1000, {"11111111-1"}}, {1000, {}}};
    for (const auto &c : casos) {
        const ResultadoFactura r = Facturar(*dm, factura(ev, "Bodas", c.total, c.ruts));
        EXPECT_EQ(r.estado, ResultadoFactura::Cambiada);
        // A refused bill still reports the stored total and crew, so the caller can show the real
        // figures.
        EXPECT_EQ(r.total, 1000);
        EXPECT_EQ(r.tripulacion.size(), 2u);
    }
    // The event stays open, and no operation, stock, passbook or debt row was written.
    EXPECT_EQ(contar("select count(*) from EVENTOS where CODIGO = ? and ESTADO = 0", {ev}), 1);
    for (const char *t : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXDDLIB", "OPDEUDA"})
        EXPECT_EQ(contar(QString("select count(*) from %1").arg(t)), 0) << t;
    EXPECT_EQ(stock("0001"), 10);
}

TEST_F(Eventos, TripulacionCambiaAlMomento) {
    linea(1, "0001", 1, 1000);
    const int ev = RegistrarConsumo(*dm, consumo("Paseo")).codigo;
    // A 35-character name is accepted and stored cut to 30 characters (checked below).
    EXPECT_EQ(AgregarTripulante(*dm, ev, "11111111-1", QString(35, 'n')), CambioTripulacion::Hecho);
    // The same rut twice in one event is refused.
    EXPECT_EQ(AgregarTripulante(*dm, ev, "11111111-1", "Otra vez"), CambioTripulacion::Repetido);
    EXPECT_EQ(EliminarTripulante(*dm, ev, "99999999-9"), CambioTripulacion::Ausente);
    // Committed: another connection sees it.
    TMainDataModule otro;
    otro.Parametros = dm->Parametros;
    otro.Abrir();
    const auto t = Tripulacion(otro, ev);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].nombre, QString(30, 'n'));
    EXPECT_EQ(EliminarTripulante(*dm, ev, "11111111-1"), CambioTripulacion::Hecho);
    // Removing the member is visible to the other connection immediately too.
    EXPECT_TRUE(Tripulacion(otro, ev).empty());
}

// ---- the pro-rata screen by keys -----------------------------------------------------------

TEST_F(Eventos, PantallaProrrataPorTeclado) {
    // An odd total, so the two-member split cannot be even.
    linea(1, "0001", 1, 1001);
    const int ev = RegistrarConsumo(*dm, consumo("Cena")).codigo;
    tripulante(ev, "11111111-1");
    // Search results handed to the add and remove buttons in click order: add Ana, add Ana again,
    // remove Luis, remove Ana, add with no customer chosen, add Ana.
    std::deque<std::pair<QString, QString>> elegidos = {{"22222222-2", "Ana"},
                                                        {"22222222-2", "Ana"},
                                                        {"33333333-3", "Luis"},
                                                        {"22222222-2", "Ana"},
                                                        {"", ""},
                                                        {"22222222-2", "Ana"}};
    // The customer search is a replaceable static hook; the original is kept and restored after
    // the dialog.
    const auto buscar = TCancelaProratas::BuscarCliente;
    TCancelaProratas::BuscarCliente = [&](QString &rut, QString &nombre) {
        const auto e = elegidos.front();
        elegidos.pop_front();
        rut = e.first;
        nombre = e.second;
        // An empty rut reports that no customer was chosen.
        return !rut.isEmpty();
    };
    // The message texts the dialog is expected to show, in the order the clicks below produce
    // them.
    RespondedorGuion r;
    r.espera("Tripulante ya agregado al Evento.")
        .espera(QString::fromUtf8("Tripulante no está en lista del Evento."))
        .espera("Tripulante Eliminado del Evento.")
        .espera(QString::fromUtf8("Ningún Cliente Elegido."))
        .espera("Procesado Crédito Prorrata a Tripulantes");
    TCancelaProratas p;
    // The queued script receives the dialog once it is shown and drives it by keys and clicks.
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *lista = d->findChild<QComboBox *>("ListaEventos");
        EXPECT_EQ(lista->currentText(), "Cena");
        // Return on the event list loads the chosen event into the form.
        QTest::keyClick(lista, Qt::Key_Return);
        // Choosing the event shows its total and the crew already stored.
        auto campo = [d](const char *n) { return d->findChild<QLineEdit *>(n)->text(); };
        EXPECT_EQ(campo("Total"), "1001");
        EXPECT_EQ(campo("Tripulantes"), "1");
        EXPECT_EQ(campo("Individual"), "1001");
        auto *agrega = d->findChild<QPushButton *>("AgregaTrip");
        auto *elimina = d->findChild<QPushButton *>("EliminaTrip");
        // After loading the event, focus is on the add button.
        EXPECT_EQ(d->focusWidget(), agrega);
        agrega->click();
        EXPECT_EQ(campo("Individual"), "500"); // 500.5 to the even peso
        agrega->click();
        // Luis was never added, then Ana is removed, leaving the one stored member.
        elimina->click();
        elimina->click();
        EXPECT_EQ(campo("Tripulantes"), "1");
        // The empty search result adds nobody; the next click adds Ana again, for two members.
        agrega->click();
        agrega->click();
        EXPECT_EQ(campo("Tripulantes"), "2");
        // Saving bills the event and closes the dialog.
        d->findChild<QPushButton *>("Guardar")->click();
        EXPECT_FALSE(d->isVisible());
    });
    // Shows the dialog modally; it returns once the script has saved and closed it.
    Pantallas::MostrarModal(&p);
    TCancelaProratas::BuscarCliente = buscar;
    EXPECT_EQ(contar("select ESTADO from EVENTOS where CODIGO = ?", {ev}), 1);
    // The shares of the 1001 total are 500 and 501: one member carries the odd peso.
    EXPECT_EQ(d("select sum(SUBTOTAL) from TRXDDLIB where CODIDPROD = '8010'"), 1001);
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where SUBTOTAL = 501"), 1);
    // The screen exposes the number of the operation it billed, the latest one written.
    EXPECT_EQ(p.OperacionProrrata, contar("select max(NROOPERACION) from TOTOPERC"));
}

// ---- several tills on the private server ---------------------------------------------------

namespace {

// A shop on a new server database: cash boxes CAJA1..CAJA3 sharing printer IMPRESORA1,
// product 0001 at 1000 with 1000 in stock.
bd::ParametrosConexion tiendaEnServidor(const QString &nombre) {
    // Each call creates a new database on the test server under the given name.
    const bd::ParametrosConexion p = ServidorPrueba::crearBase(nombre);
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    for (const char *pc : {"PC1", "PC2", "PC3"})
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
    t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, 'IMPRESORA1')");
    // Every registered cash box gets item 1 pointing at the shared printer.
    t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) select 1, 'IMPRESORA1', NOMBRE "
               "from CAJAS");
    Semilla::Sembrar(t, Semilla::Producto{.codigo = "0001",
                                          .descripcion = "Leche",
                                          .medida = "Unidad",
                                          .impuesto = 0,
                                          .costo = 600,
                                          .precioVenta = 1000,
                                          .costoNeto = 500,
                                          .precioNeto = 840,
                                          .stock = Semilla::Existencias(1000, 1000, 0)});
    // Committed before returning, so the tills opened afterwards on their own connections see the
    // seed.
    t.commit();
    return p;
}

// Opens one till: its own data module and connection on the given database.
std::unique_ptr<TMainDataModule> till(const bd::ParametrosConexion &p) {
    auto dm = std::make_unique<TMainDataModule>();
    dm->Parametros = p;
    dm->Abrir();
    return dm;
}

} // namespace

// Two tills bill the same event at the same moment; exactly one must win.
TEST(EventosServidor, DosCajasFacturanUnEventoUnaVez) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = tiendaEnServidor("eventos");
    auto a = till(p), b = till(p);
    // Seeds event 1 with 9 units of 0001 at 1000 (9000) and three members without totals rows.
    a->Guardar([](bd::Transaccion &t) {
        t.ejecutar("insert into EVENTOS (CODIGO, DESCRIPCION, ESTADO) values (1, 'Regata', 0)");
        t.ejecutar("insert into TRXSEVENTO (CODEVENTO, CODIDBASICO, DESCRIPCION, CANTIDAD, "
                   "COSTONETO, PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR, VENDEDOR, "
                   "COSTOBRUTO, SUBTOTAL) values (1, '0001', 'Leche', 9, 500, 1000, 840, 0, 1, "
                   "1, 600, 9000)");
        for (const char *rut : {"11111111-1", "22222222-2", "33333333-3"})
            t.ejecutar("insert into TRIPEVE (CODEVENTO, RUT, NOMBRE) values (1, ?, 'Socio')",
                       {rut});
    });
    Factura f;
    f.codigo = 1;
    f.nombre = "Regata";
    f.total = 9000;
    f.ruts = {"11111111-1", "22222222-2", "33333333-3"};
    f.usuario = "ana";
    // A spin barrier: each thread waits until both have arrived, so the two bills overlap.
    std::atomic<int> listos{0};
    ResultadoFactura ra, rb;
    // Written by whichever thread catches a database error; an empty string after the join means
    // neither did.
    std::string error;
    auto facturar = [&](TMainDataModule &dm, ResultadoFactura &r) {
        ++listos;
        while (listos < 2)
            std::this_thread::yield();
        try {
            r = Facturar(dm, f);
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
    };
    std::thread ta(facturar, std::ref(*a), std::ref(ra));
    std::thread tb(facturar, std::ref(*b), std::ref(rb));
    ta.join();
    tb.join();
    ASSERT_EQ(error, "");
    // Sorted because which till wins is not fixed from run to run.
    std::vector<int> estados = {ra.estado, rb.estado};
    std::sort(estados.begin(), estados.end());
    EXPECT_EQ(estados,
              (std::vector<int>{ResultadoFactura::Facturada, ResultadoFactura::YaFacturada}));
    bd::Transaccion &t = a->DefaultTrans;
    t.asegurarActiva();
    // One header, three passbook lines and the 9000 debt exist once, and stock fell by 9 once:
    // 1000 - 9 = 991.
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from TRXDDLIB").toInt(), 3);
    EXPECT_EQ(t.escalar("select sum(DEUDALIBRETA) from TOTDEUDA").toDouble(), 9000);
    EXPECT_EQ(t.escalar("select ACTUALSALA from MAESTOCK").toDouble(), 991);
    t.commit();
}

// Two tills sell on the passbook of one customer while a third takes payments from it.
TEST(CreditoServidor, DosCajasVendenMientrasOtraCobra) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const bd::ParametrosConexion p = tiendaEnServidor("credito");
    auto a = till(p), b = till(p), c = till(p);
    const QString rut = "11111111-1";
    // The customer is seeded with limits of 1000000, so no sale here is refused for credit.
    c->Guardar([&](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Cliente{.rut = rut,
                                             .nombre = "Juan",
                                             .tipoCredito = 2,
                                             .estadoCredito = 2,
                                             .deudaMaxBoleta = 1000000,
                                             .deudaMaxLibreta = 1000000,
                                             .priFechPago = 5,
                                             .segFechPago = 0,
                                             .deuda = Semilla::Deuda{}});
    });
    constexpr int Ventas = 50;
    // Counts the selling threads still running; the payment loop runs until both finish.
    std::atomic<int> vendiendo{2};
    std::string error;
    std::mutex mError;
    // Each sale stages one line, saves the sale and its credit together, then clears the box's
    // staged lines.
    auto vender = [&](TMainDataModule &dm, int caja) {
        try {
            const QString nombre = QString("CAJA%1").arg(caja);
            for (int i = 0; i < Ventas; ++i) {
                dm.Guardar([&](bd::Transaccion &t) {
                    t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                               "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values ('0001', 'Leche', "
                               "1000, 1, 1000, 0, 1000, ?)",
                               {nombre});
                });
                // As the sale's save: the sale, then its credit, in one transaction. A save
                // that finds the customer's rows busy past the wait is refused whole and the
                // cashier saves again.
                for (int intento = 1;; ++intento)
                    try {
                        dm.Guardar([&](bd::Transaccion &t) {
                            t.procedimiento("REGISTRAVENTA", {{"TEMPORAL", 1},
                                                              {"TIPOVENTA", 1},
                                                              {"SUBTOTALVENTA", 1000},
                                                              {"DESCUENTOVENTA", 0},
                                                              {"TOTALVENTA", 1000},
                                                              {"VENDEDOR", "1"},
                                                              {"USUARIO", "ana"},
                                                              {"TIPOCREDITO", 2},
                                                              {"IDAUX", ""},
                                                              {"CAUSAAUX", ""},
                                                              {"OPERCONBOL", 0},
                                                              {"TIPOCREDITOAUX", 1},
                                                              {"TOTALCONBOL", 0},
                                                              {"CAJA", caja},
                                                              {"CODEVENTO", 0},
                                                              {"CODVENDEDOR", 1},
                                                              {"AFECTO", 1000},
                                                              {"DOCUMENTO", ""},
                                                              {"FORMAPAGO", "CREDITO"},
                                                              {"BOLETAFISCAL", 0},
                                                              {"PARTECREDITO", 0},
                                                              {"TIPOVENTA2", "BOLETA"}});
                            t.procedimiento("REGISTRACREDITO", {{"DESCUENTOTOT", 0},
                                                                {"RUT", rut},
                                                                {"CAJA", caja},
                                                                {"TOTAL", 1000},
                                                                {"REPRES", "Pedro"},
                                                                {"TEMPORAL", 1},
                                                                {"TIPO", 0},
                                                                {"TIPOCREDITO", 1},
                                                                {"TIPOPAGO", 2},
                                                                {"PARTE", 0}});
                        });
                        break;
                    } catch (const bd::Error &e) {
                        // Only the busy-database refusal is retried, up to 10 attempts; any other
                        // error, or a 10th refusal, ends this till's sales.
                        if (e.mensaje() != QString::fromUtf8("La base de datos está ocupada por "
                                                             "otra caja. Intente nuevamente.") ||
                            intento == 10)
                            throw;
                    }
                dm.Guardar([&](bd::Transaccion &t) {
                    t.ejecutar("delete from TMPVENTA where CAJA = ?", {nombre});
                });
            }
        } catch (const bd::Error &e) {
            // Both selling threads and the paying loop can set the error, so it is guarded by a
            // mutex.
            std::lock_guard<std::mutex> l(mError);
            error = e.mensaje().toStdString();
        }
        // Decremented on error as well, so the paying loop always ends.
        --vendiendo;
    };
    double pagado = 0;
    int pagos = 0;
    MainDataModule = c.get(); // the paying till's screen works on the program's data module
    std::thread ta(vender, std::ref(*a), 1);
    std::thread tb(vender, std::ref(*b), 2);
    try {
        while (vendiendo > 0) {
            // Each payment takes 700 off the passbook from cash box 3; only payments reported as
            // done are counted.
            DatosCredito::Pago pago;
            pago.rut = rut;
            pago.tipo = ReglasCredito::TipoDeuda::Libreta;
            pago.monto = 700;
            pago.usuario = "luis";
            pago.caja = 3;
            if (DatosCredito::Pagar(pago).hecho) {
                pagado += pago.monto;
                ++pagos;
            }
            // A short pause between payments lets the sales interleave with them.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    } catch (const bd::Error &e) {
        std::lock_guard<std::mutex> l(mError);
        error = e.mensaje().toStdString();
    }
    ta.join();
    tb.join();
    // Clears the global so later tests do not use this till's data module.
    MainDataModule = nullptr;
    ASSERT_EQ(error, "");
    EXPECT_GT(pagos, 0);
    // 2 tills x 50 sales x 1000 = 100000 sold.
    const double vendido = 2 * Ventas * 1000;
    bd::Transaccion &t = c->DefaultTrans;
    t.asegurarActiva();
    auto deudas = t.primera("select DEUDABOLETA, DEUDALIBRETA from TOTDEUDA where RUT = ?", {rut});
    ASSERT_TRUE(deudas);
    // What is owed is exactly what was sold less what was paid, with no sale or payment lost or
    // counted twice.
    EXPECT_EQ((*deudas)[0].toDouble() + (*deudas)[1].toDouble(), vendido - pagado);
    // The passbook debt matches the sum of the passbook lines.
    EXPECT_EQ((*deudas)[1].toDouble(),
              t.escalar("select coalesce(sum(SUBTOTAL), 0) from TRXDDLIB").toDouble());
    // Every one of the 100 sales has a header, and the debt log holds sales as type 0 and payments
    // as type 1.
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC where TIPOOPERACION = 1").toInt(),
              2 * Ventas);
    EXPECT_EQ(t.escalar("select sum(MONTO) from OPDEUDA where TIPOOPERACION = 0").toDouble(),
              vendido);
    EXPECT_EQ(
        t.escalar("select coalesce(sum(MONTO), 0) from OPDEUDA where TIPOOPERACION = 1").toDouble(),
        pagado);
    // No two debt operations share a number.
    EXPECT_EQ(t.escalar("select count(distinct NROOPERDEUDA) - count(*) from OPDEUDA").toInt(), 0);
    // The journal holds the payments and nothing else.
    EXPECT_EQ(t.escalar("select coalesce(sum(TOTAL), 0) from TRXCAJA").toDouble(), pagado);
    // All of the journal is under operation code 16.
    EXPECT_EQ(
        t.escalar("select coalesce(sum(TOTAL), 0) from TRXCAJA where CODOPERACION = 16").toDouble(),
        pagado);
    t.commit();
}
