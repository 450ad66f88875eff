/*
 * Exercises the REGISTRAVENTA procedure through the test database helpers. Each test seeds a shop
 * with two cash boxes, a receipt counter at 57 on one printer, and two products with 10 in stock.
 * It writes sale lines to a scratch table and calls the procedure with 22 named inputs. The tests
 * check each operation type's effect on the header, lines, stock, cash journal and receipts, and
 * that a failure leaves no trace. They also check that non-sales are refused and that payment
 * lines join the sale's operation. Against a live server, two tills saving together must get
 * consecutive receipts with no gap or repeat.
 */
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <thread>

namespace {

// The 22 inputs in their declared order.
QVector<QPair<QString, QVariant>> entradas(int temporal, int tipo, double total, int conBoleta,
                                           int caja = 1, const QString &idAux = {},
                                           const QString &causaAux = {},
                                           const QString &forma = "EFECTIVO") {
    // SUBTOTALVENTA, TOTALVENTA and AFECTO all carry the same total and the discount is 0. The
    // seller 7 and user "ana" are what the type 0 and 16 cases expect back as the client id and
    // cause.
    return {{"TEMPORAL", temporal},   {"TIPOVENTA", tipo},      {"SUBTOTALVENTA", total},
            {"DESCUENTOVENTA", 0.0},  {"TOTALVENTA", total},    {"VENDEDOR", "7"},
            {"USUARIO", "ana"},       {"TIPOCREDITO", 1},       {"IDAUX", idAux},
            {"CAUSAAUX", causaAux},   {"OPERCONBOL", conBoleta}, {"TIPOCREDITOAUX", 0},
            {"TOTALCONBOL", 0.0},     {"CAJA", caja},           {"CODEVENTO", 0},
            {"CODVENDEDOR", 7},       {"AFECTO", total},        {"DOCUMENTO", ""},
            {"FORMAPAGO", forma},     {"BOLETAFISCAL", 0.0},    {"PARTECREDITO", 0.0},
            {"TIPOVENTA2", "BOLETA"}};
}

// The same inputs with one of them changed.
QVector<QPair<QString, QVariant>> con(QVector<QPair<QString, QVariant>> e, const QString &nombre,
                                      const QVariant &valor) {
    // Every pair with that name is replaced. A name that is not in the list changes nothing and
    // raises no error.
    for (auto &p : e)
        if (p.first == nombre)
            p.second = valor;
    return e;
}

// Writes one journal line on box 1 with the amount as given, negative included. The payment test
// shows that a line written in the same transaction after a sale takes that sale's type and
// number.
void insDelTrxCaja(bd::Transaccion &t, const char *causa, double monto) {
    t.procedimiento("INSDELTRXCAJA", {{"CAJA", 1}, {"CAUSA", causa}, {"MONTO", monto},
                                      {"OPERACION", "1"}, {"USUARIO", "ana"}, {"RESPONSABLE", ""}});
}

// Registers PC1 and PC2 as boxes and sets the receipt counter to 57 on the given printer. It
// points CAJA1 and CAJA2 at that same printer and seeds 0001 (price 1000, cost 600) and 0002
// (price 500, cost 300) with 10 units in business and sala. Net figures are the gross ones divided
// by 1.19.
void prepararTienda(bd::Transaccion &t, const QString &impresora = "IMPRESORA1") {
    for (const char *pc : {"PC1", "PC2"})
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
    t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, ?)", {impresora});
    for (const char *caja : {"CAJA1", "CAJA2"})
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, ?, ?)",
                   {impresora, caja});
    struct { const char *cod; double precio, costo; } prods[] = {{"0001", 1000, 600}, {"0002", 500, 300}};
    for (auto p : prods) {
        Semilla::Sembrar(t, Semilla::Producto{.codigo = p.cod,
                                              .descripcion = QString("Producto %1").arg(p.cod),
                                              .medida = "Unidad",
                                              .impuesto = 0,
                                              .costo = p.costo,
                                              .precioVenta = p.precio,
                                              .costoNeto = p.costo / 1.19,
                                              .precioNeto = p.precio / 1.19,
                                              .stock = Semilla::Stock{.minNegocio = 0,
                                                                      .maxNegocio = 0,
                                                                      .minSala = 0,
                                                                      .maxSala = 0,
                                                                      .actualNegocio = 10,
                                                                      .actualSala = 10,
                                                                      .actualBod = 0}});
    }
}

// Both lines belong to one till: 2 of 0001 at 1000 make 2000, and 1.5 of 0002 at 500 make 750.
// Every sale built from them therefore totals 2750 over 3.5 units. The table name is placed in the
// SQL text, while the till is a bound parameter.
void lineas(bd::Transaccion &t, const QString &tabla, const QString &caja) {
    t.ejecutar(QString("insert into %1 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                       "DESCUENTO, TOTAL, CAJA) values ('0001', 'Producto 0001', 1000, 2, 2000, 0, "
                       "2000, ?)")
                   .arg(tabla),
               {caja});
    t.ejecutar(QString("insert into %1 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                       "DESCUENTO, TOTAL, CAJA) values ('0002', 'Producto 0002', 500, 1.5, 750, 0, "
                       "750, ?)")
                   .arg(tabla),
               {caja});
}

// Reads only ACTUALNEGOCIO, so sala stock is never checked.
double stock(bd::Transaccion &t, const char *cod) {
    return t.escalar("select ACTUALNEGOCIO from MAESTOCK where CODIDBASICO = ?", {cod}).toDouble();
}

} // namespace

using RegistraVenta = BaseFresca;

// Each case sells from TMPVENT2 (TEMPORAL 2) while CAJA2's lines sit beside CAJA1's. Types 0 and 7
// take cash in and stock out, and 3 and 6 pay cash out and put stock back. Type 2 moves stock but
// no cash, and 16 moves neither.
TEST_F(RegistraVenta, CadaTipoDeOperacion) {
    prepararTienda(T());
    T().commit();
    struct Caso {
        int tipo;
        int conBoleta;
        double cajaEsperada;  // cash moved
        double stockEsperado; // change of product 0001's stock
        // Only type 0 with conBoleta 1 issues a receipt. Types 3 and 16 ignore the request.
        bool recibo;
        // Types 0 and 16 store the seller and user, types 2 and 3 store the IDAUX and CAUSAAUX
        // inputs, and types 6 and 7 store empty text.
        const char *idCli, *causa;
    } casos[] = {
        {0, 1, 2750, -2, true, "7", "ana"},
        {0, 0, 2750, -2, false, "7", "ana"},
        {2, 0, 0, -2, false, "jefe", "vencido"},
        {3, 1, -2750, 2, false, "jefe", "vencido"},
        {6, 0, -2750, 2, false, "", ""},
        {7, 0, 2750, -2, false, "", ""},
        {16, 1, 0, 0, false, "7", "ana"},
    };
    // Cases run in order on a committed database, so each one measures differences from the state
    // the previous case left behind.
    for (const Caso &c : casos) {
        // The drawer moves by the balance; the journal shows each amount, money out as positive.
        double saldoAntes =
            T().escalar("select coalesce(sum(FINCAJA - INICAJA), 0) from TRXCAJA").toDouble();
        double montosAntes = T().escalar("select coalesce(sum(TOTAL), 0) from TRXCAJA").toDouble();
        double stockAntes = stock(T(), "0001");
        double contador = T().escalar("select CORRELATIVO from CORRELATIVO").toDouble();
        int boletas = T().escalar("select count(*) from BOLETAS").toInt();
        lineas(T(), "TMPVENT2", "CAJA1");
        lineas(T(), "TMPVENT2", "CAJA2"); // another till's lines are never taken
        bd::Fila r = T().procedimiento("REGISTRAVENTA",
                                       entradas(2, c.tipo, 2750, c.conBoleta, 1, "jefe", "vencido"));
        // Relies on the sale just made holding the highest operation number.
        int oper = T().escalar("select max(NROOPERACION) from TOTOPERC").toInt();
        auto h = T().primera("select * from TOTOPERC where NROOPERACION = ?", {oper});
        ASSERT_TRUE(h);
        SCOPED_TRACE(QString("tipo %1 boleta %2").arg(c.tipo).arg(c.conBoleta).toStdString());
        EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), c.tipo);
        EXPECT_EQ((*h)["IDCLIENTEDEVOLUCION"].toString().toStdString(), c.idCli);
        EXPECT_EQ((*h)["CAUSA"].toString().toStdString(), c.causa);
        EXPECT_EQ((*h)["TIPODOC"].toInt(), 0);
        // Two lines adding to 3.5 units prove that only CAJA1's lines were taken, not CAJA2's
        // copy.
        EXPECT_EQ(T().escalar("select count(*) from TRXSOPER where NROOPERACION = ?", {oper}).toInt(), 2);
        EXPECT_DOUBLE_EQ(T().escalar("select sum(CANTIDAD) from TRXSOPER where NROOPERACION = ?",
                                     {oper}).toDouble(), 3.5);
        EXPECT_DOUBLE_EQ(stock(T(), "0001") - stockAntes, c.stockEsperado);
        EXPECT_DOUBLE_EQ(
            T().escalar("select coalesce(sum(FINCAJA - INICAJA), 0) from TRXCAJA").toDouble() -
                saldoAntes,
            c.cajaEsperada);
        // Because money paid out is journaled as a positive amount, the TOTAL sum grows by the
        // absolute value. For type 3 the balance falls by 2750 while TOTAL rises by 2750.
        EXPECT_DOUBLE_EQ(T().escalar("select coalesce(sum(TOTAL), 0) from TRXCAJA").toDouble() -
                             montosAntes,
                         std::abs(c.cajaEsperada));
        double contadorDespues = T().escalar("select CORRELATIVO from CORRELATIVO").toDouble();
        if (c.recibo) {
            // The receipt takes the counter plus one. The first case starts from 57 and gets 58.
            EXPECT_EQ(r["BOLETA"].toInt(), contador + 1);
            EXPECT_DOUBLE_EQ(contadorDespues, contador + 1);
            EXPECT_EQ((*h)["NRODOC"].toInt(), contador + 1);
            EXPECT_EQ(T().escalar("select count(*) from BOLETAS where NROOPER = ? and CAJA = 'CAJA1' "
                                  "and MONTO = 2750", {oper}).toInt(), 1);
        } else {
            EXPECT_DOUBLE_EQ(contadorDespues, contador) << "no receipt, no counter change";
            EXPECT_EQ(T().escalar("select count(*) from BOLETAS").toInt(), boletas);
        }
        if (c.tipo == 16) {
            EXPECT_EQ(r["BOLETA"].toInt(), oper) << "a sale note answers its operation number";
            EXPECT_GT(r["NOTA"].toInt(), 0);
            EXPECT_EQ((*h)["NRODOC"].toInt(), r["NOTA"].toInt());
            // A sale note writes no stock movement at all.
            EXPECT_EQ(T().escalar("select count(*) from TRXSTOCK where TIPOOPERACION = 16").toInt(), 0);
        } else {
            // Ordering by HORA descending puts the latest movement of 0001 first.
            auto m = T().primera("select STOCKINI, STOCKFIN from TRXSTOCK where CODIDBASICO = '0001' "
                                 "order by HORA desc, STOCKINI");
            ASSERT_TRUE(m);
        }
        EXPECT_EQ(T().escalar("select count(*) from TMPVENT2").toInt(), 4) << "scratch rows stay";
        // Clearing both tills' rows lets the next case again expect exactly four.
        T().ejecutar("delete from TMPVENT2");
        T().commit();
    }
    // The journal chains balance before and after: a code that pays money out takes its amount
    // off.
    auto filas = T().consultar("select INICAJA, FINCAJA, TOTAL, CODOPERACION from TRXCAJA "
                               "where CAJA = 1 order by HORA");
    double saldo = 0;
    for (const auto &f : filas) {
        EXPECT_DOUBLE_EQ(f["INICAJA"].toDouble(), saldo);
        const int codigo = f["CODOPERACION"].toInt();
        // Over the cases the balance runs 0, 2750, 5500, then type 3 takes it to 2750, type 6 to 0
        // and type 7 back to 2750. Types 2 and 16 write no journal row.
        saldo += (codigo == 3 || codigo == 6 ? -1 : 1) * f["TOTAL"].toDouble();
        EXPECT_DOUBLE_EQ(f["FINCAJA"].toDouble(), saldo);
    }
    // The procedure's reported balance must match the last FINCAJA of the chain.
    EXPECT_DOUBLE_EQ(T().procedimiento("OBTENERSALDOCAJA", {{"CAJA", 1}})[0].toDouble(), saldo);
}

TEST_F(RegistraVenta, TodoONadaAnteUnError) {
    prepararTienda(T(), "IMPRESORA1");
    T().ejecutar("delete from CORRELATIVO"); // the receipt step will fail
    lineas(T(), "TMPVENTA", "CAJA1");
    T().commit();
    // Guardar runs both calls in one transaction. The cash line written before the failing sale
    // must disappear along with the sale.
    EXPECT_THROW(dm->Guardar([](bd::Transaccion &t) {
        t.procedimiento("INSDELTRXCAJA", {{"CAJA", 1}, {"CAUSA", "REDONDEO"}, {"MONTO", -4.0},
                                          {"OPERACION", "1"}, {"USUARIO", "ana"}, {"RESPONSABLE", ""}});
        t.procedimiento("REGISTRAVENTA", entradas(1, 0, 2750, 1));
    }),
                 bd::Error);
    for (const char *tabla : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXCAJA", "BOLETAS"})
        EXPECT_EQ(T().escalar(QString("select count(*) from %1").arg(tabla)).toInt(), 0) << tabla;
    EXPECT_DOUBLE_EQ(stock(T(), "0001"), 10);
    // conBoleta is 0 here, so no receipt is asked for.
    EXPECT_THROW(T().procedimiento("REGISTRAVENTA", entradas(1, 0, 2750, 0, 99)), bd::Error)
        << "an unknown cash box";
}

// Two lines on box 2 must chain: the second starts at the first's end.
TEST_F(RegistraVenta, LineaDeCajaMueveElSaldo) {
    prepararTienda(T());
    T().commit();
    for (double monto : {1000.0, -4.0}) {
        T().procedimiento("INSDELTRXCAJA", {{"CAJA", 2}, {"CAUSA", "EFECTIVO"}, {"MONTO", monto},
                                            {"OPERACION", "1"}, {"USUARIO", "ana"}, {"RESPONSABLE", ""}});
    }
    T().commit();
    // TOTAL descending breaks a tie in HORA, so the 1000 line comes before the -4 line when both
    // share a time.
    auto filas = T().consultar("select CAUSA, TOTAL, INICAJA, FINCAJA, USUARIO from TRXCAJA order by HORA, TOTAL desc");
    ASSERT_EQ(filas.size(), 2);
    EXPECT_DOUBLE_EQ(filas[1]["INICAJA"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(filas[1]["FINCAJA"].toDouble(), 996);
    EXPECT_DOUBLE_EQ(T().procedimiento("OBTENERSALDOCAJA", {{"CAJA", 2}})[0].toDouble(), 996);
}

// The other tests accept TEMPORAL 1 and 2, and here 0 and 4 must be refused. A sale with no lines,
// or with a product that has no stock row, must also fail and leave every table untouched.
TEST_F(RegistraVenta, RechazaLoQueNoEsUnaVenta) {
    prepararTienda(T());
    T().commit();
    struct Caso {
        const char *nombre;
        int temporal;
        bool conLineas;
        const char *ajeno; // a line of a code outside the catalogue
    } casos[] = {{"sin lineas", 1, false, nullptr},
                 {"producto fuera del catalogo", 1, true, "0009"},
                 {"venta 0", 0, true, nullptr},
                 {"venta 4", 4, true, nullptr}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.conLineas)
            lineas(T(), "TMPVENTA", "CAJA1");
        if (c.ajeno)
            T().ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                         "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, 'Sin ficha', 100, 1, 100, 0, "
                         "100, 'CAJA1')",
                         {c.ajeno});
        T().commit();
        EXPECT_THROW(dm->Guardar([&](bd::Transaccion &t) {
            t.procedimiento("REGISTRAVENTA", entradas(c.temporal, 0, 2750, 1));
        }),
                     bd::Error);
        for (const char *tabla : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXCAJA", "BOLETAS"})
            EXPECT_EQ(T().escalar(QString("select count(*) from %1").arg(tabla)).toInt(), 0) << tabla;
        // Product 0009 must not gain a MAESTOCK row; the count stays at the two seeded products.
        EXPECT_EQ(T().escalar("select count(*) from MAESTOCK").toInt(), 2) << "no stock row made up";
        EXPECT_DOUBLE_EQ(stock(T(), "0001"), 10);
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
}

// The payment's own lines written after the sale carry its type and number; the sale books
// under its payment form only what the lines do not.
TEST_F(RegistraVenta, LineasDelPagoConLaOperacion) {
    prepararTienda(T());
    T().commit();
    struct Caso {
        const char *nombre;
        int tipo;
        const char *forma;
        double parteEfectivo;
        std::vector<std::pair<const char *, double>> lineasPago;
        // TOTALCONBOL is the part the following lines cover, so the sale books only the rest under
        // its payment form. With a card and 747 in cash, 2750 - 747 = 2003 goes to T. DEBITO. With
        // TOTALCONBOL 0 the full 2750 goes to EFECTIVO, and the -5 rounding line joins it. For
        // type 6, 2750 - 750 = 2000 goes to T. CREDITO, and the -750 line shows as 750.
        std::map<QString, double> filas;
    } casos[] = {
        {"tarjeta y efectivo", 0, "T. DEBITO", 747, {{"EFECTIVO", 747}, {"REDONDEO", 3}},
         {{"T. DEBITO", 2003}, {"EFECTIVO", 747}, {"REDONDEO", 3}}},
        {"efectivo redondeado", 7, "EFECTIVO", 0, {{"REDONDEO", -5}},
         {{"EFECTIVO", 2750}, {"REDONDEO", -5}}},
        {"envase entra en parte con tarjeta", 6, "T. CREDITO", 750, {{"EFECTIVO", -750}},
         {{"T. CREDITO", 2000}, {"EFECTIVO", 750}}}, // amounts paid out
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        lineas(T(), "TMPVENTA", "CAJA1");
        T().commit();
        dm->Guardar([&](bd::Transaccion &t) {
            t.procedimiento("REGISTRAVENTA", con(entradas(1, c.tipo, 2750, 0, 1, {}, {}, c.forma),
                                                 "TOTALCONBOL", c.parteEfectivo));
            // These lines are written after the sale and inside the same Guardar, which is when
            // they take the sale's type and number.
            for (const auto &[causa, monto] : c.lineasPago)
                insDelTrxCaja(t, causa, monto);
        });
        const int oper = T().escalar("select max(NROOPERACION) from TOTOPERC").toInt();
        std::map<QString, double> filas;
        // Amounts are summed per cause, so two lines with the same cause compare as one entry.
        for (const bd::Fila &f : T().consultar("select CAUSA, TOTAL from TRXCAJA where "
                                               "CODOPERACION = ? and NROOPERACION = ?",
                                               {c.tipo, oper}))
            filas[f["CAUSA"].toString()] += f["TOTAL"].toDouble();
        EXPECT_EQ(filas, c.filas);
        T().ejecutar("delete from TMPVENTA");
        T().commit();
    }
    // None of the payment lines above may be left without an operation.
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA where NROOPERACION = 0").toInt(), 0);
    // A line on its own belongs to no operation.
    dm->Guardar([](bd::Transaccion &t) { insDelTrxCaja(t, "EFECTIVO", 100); });
    // A line written in a transaction with no sale gets type 0 and number 0.
    EXPECT_EQ(T().escalar("select count(*) from TRXCAJA where NROOPERACION = 0 and "
                          "CODOPERACION = 0").toInt(), 1);
}

// Two tills sharing one printer save at the same time against the server.
TEST(RegistraVentaServidor, DosCajasCienVentasCadaUna) {
    // Needs the private test server.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    bd::ParametrosConexion p = ServidorPrueba::crearBase("ventas");
    {
        bd::Conexion c;
        c.abrir(p);
        bd::Transaccion t(c);
        prepararTienda(t);
        // Raises stock to 1000 so that 200 sales, each taking 2 of 0001, cannot run out.
        t.ejecutar("update MAESTOCK set ACTUALNEGOCIO = 1000, ACTUALSALA = 1000");
        // The lines of both tills are written once and never deleted; every sale reuses them.
        lineas(t, "TMPVENTA", "CAJA1");
        lineas(t, "TMPVENTA", "CAJA2");
        t.commit();
    }
    const int ventas = 100;
    // Each till has its own connection and transaction and makes 100 sales, committing each one. A
    // conflict is rolled back and retried after a random 1 to 20 ms pause. Any other error, or a
    // conflict after more than 100 retries, is recorded in the till's error string.
    auto caja = [&](int numero, std::string *error) {
        try {
            bd::Conexion c;
            c.abrir(p);
            bd::Transaccion t(c);
            for (int i = 0; i < ventas; ++i) {
                for (int intento = 0;; ++intento) {
                    try {
                        t.procedimiento("REGISTRAVENTA", entradas(1, 0, 2750, 1, numero));
                        t.commit();
                        break;
                    } catch (const bd::Error &e) {
                        // The other till held a shared row: start again, as the till does.
                        t.rollback();
                        if (!e.esConflicto() || intento > 100)
                            throw;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1 + rand() % 20));
                    }
                }
            }
        } catch (const bd::Error &e) {
            *error = e.mensaje().toStdString();
        }
    };
    std::string e1, e2;
    // Till 1 and till 2 run as separate threads against the same base.
    std::thread a(caja, 1, &e1), b(caja, 2, &e2);
    a.join();
    b.join();
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");

    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 2 * ventas);
    EXPECT_EQ(t.escalar("select count(distinct NROOPERACION) from TOTOPERC").toInt(), 2 * ventas);
    auto b1 = t.primera("select min(BOLETA), max(BOLETA), count(distinct BOLETA), count(*) from BOLETAS");
    ASSERT_TRUE(b1);
    // The counter starts at 57, so 200 receipts must run from 58 to 257.
    EXPECT_EQ((*b1)[0].toInt(), 58);
    EXPECT_EQ((*b1)[1].toInt(), 57 + 2 * ventas) << "consecutive, no gap";
    EXPECT_EQ((*b1)[2].toInt(), 2 * ventas) << "no repeat";
    EXPECT_EQ((*b1)[3].toInt(), 2 * ventas);
    EXPECT_DOUBLE_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 57 + 2 * ventas);
    // Each sale takes 2 units of 0001 and 1.5 of 0002, so 200 sales leave 1000 - 400 = 600 and
    // 1000 - 300 = 700.
    EXPECT_DOUBLE_EQ(stock(t, "0001"), 1000 - 2.0 * 2 * ventas);
    EXPECT_DOUBLE_EQ(stock(t, "0002"), 1000 - 1.5 * 2 * ventas);
    for (int n : {1, 2}) {
        // Each box's journal is read in FINCAJA order. Since every amount is positive, this is the
        // chain order, and 100 sales must end at 275000.
        auto filas = t.consultar("select INICAJA, FINCAJA, TOTAL from TRXCAJA where CAJA = ? "
                                 "order by FINCAJA", {n});
        ASSERT_EQ(filas.size(), ventas);
        double saldo = 0;
        for (const auto &f : filas) {
            EXPECT_DOUBLE_EQ(f["INICAJA"].toDouble(), saldo);
            saldo += f["TOTAL"].toDouble();
        }
        EXPECT_DOUBLE_EQ(saldo, 2750.0 * ventas);
    }
}
