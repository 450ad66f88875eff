/*
 * Tests how purchase and return documents are filed. Each box's work lines are turned by Registrar
 * into a COMPRAS header, PRODCOMP lines, MAESTOCK movements, averaged costs in MAESPRDT, TRXSTOCK
 * moves and DIFCOSTOS rows. The DatosCompraTest fixture seeds products, writes lines and files
 * documents, each in its own dm->Guardar transaction, and reads results back through T(). Several
 * tests check the saved figures against the ReglasCompra functions the line entry previews with.
 * The DatosCompraServidor tests need the test server and run two tills on separate data modules at
 * the same time.
 */
#include "back_office/DatosCompra.h"
#include "core/Ajustes.h"
#include "platform/Redondeo.h"
#include "reports/Informes.h"
#include "tests/reports/TextoPdf.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <thread>

namespace D = DatosCompra;
using ReglasCompra::Destino;

namespace {
const QString Caja = QStringLiteral("CAJA1");
// Fecha is the same day at midnight and Hora carries the time; the header's HORA column is read
// back equal to Hora.
const QDateTime Hora(QDate(2026, 3, 2), QTime(10, 15, 30));
const QDateTime Fecha(QDate(2026, 3, 2), QTime(0, 0));

// Only the VAT rate is set. At 0.19, a class-0 line with net cost 1100 carries 209 of tax, the
// figure the header check uses.
ReglasCompra::Tasas tasas() {
    ReglasCompra::Tasas t;
    t.iva = 0.19;
    return t;
}

// CAJA1 files the purchases; CAJA2 is the other till.
void registrarCajas(bd::Transaccion &t) {
    // Runs the procedure once per machine name, so both tills exist before any test files.
    for (const char *pc : {"PC1", "PC2"})
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
}

class DatosCompraTest : public BaseFresca {
protected:
    // The base SetUp must run first so dm is ready before the machines are registered through it.
    void SetUp() override {
        BaseFresca::SetUp();
        dm->Guardar(registrarCajas);
    }
    // The product's barcode and extended code both equal its code. Stock is given as negocio,
    // sala, bodega in that order, and nullopt leaves the product with no MAESTOCK row at all.
    void producto(const QString &codigo, int clase, double costo, double neto,
                  std::optional<std::array<double, 3>> stock) {
        Semilla::Producto p{.codigo = codigo,
                            .barra = codigo,
                            .ampliado = codigo,
                            .descripcion = "Producto " + codigo,
                            .impuesto = clase,
                            .costo = costo,
                            .margen = 10,
                            .precioVenta = 0,
                            .costoNeto = neto,
                            .precioNeto = 0,
                            .estado = "ACTIVO"};
        if (stock)
            p.stock = Semilla::Stock{
                .actualNegocio = (*stock)[0], .actualSala = (*stock)[1], .actualBod = (*stock)[2]};
        Semilla::Sembrar(T(), p);
        // Committed at once so that later Guardar calls and reads see the product.
        T().commit();
    }
    // Writes one work line for Caja through GrabarLinea. The margin is fixed at 20 and both prices
    // are the costs times 1.2, so a gross cost of 600 gives a sale price of 720.
    void linea(const QString &codigo, double q, double bruto, double neto, Destino destino,
               double aSala = 0) {
        D::Linea l;
        l.codigo = codigo;
        l.fecha = Fecha;
        l.hora = Hora;
        l.cantidad = q;
        l.destino = destino;
        l.aSala = aSala;
        l.margen = 20;
        l.precioVenta = bruto * 1.2;
        l.costoBruto = bruto;
        l.costoNeto = neto;
        l.precioNeto = neto * 1.2;
        dm->Guardar([&](bd::Transaccion &t) { D::GrabarLinea(t, Caja, l); });
    }
    // Files Caja's document as a purchase when compra is true, otherwise as a return, with
    // supplier 76543210K and invoice 77. It returns the Filado holding the number, the
    // skipped-line messages and the totals.
    D::Filado registrar(bool compra, int tipoDoc = 2) {
        D::Documento d;
        d.caja = Caja;
        d.fecha = Fecha;
        d.hora = Hora;
        d.tipoDoc = tipoDoc;
        d.rut = "76543210K";
        d.nroFactura = 77;
        d.compra = compra;
        return dm->Guardar([&](bd::Transaccion &t) {
            return D::Registrar(t, d, tasas(), QDate(2026, 3, 2));
        });
    }
    // Dereferences the row without a check, so the product must have a MAESTOCK row.
    std::array<double, 3> stock(const QString &codigo) {
        auto f = T().primera("select ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD from MAESTOCK where "
                             "CODIDBASICO = ?",
                             {codigo});
        return {(*f)[0].toDouble(), (*f)[1].toDouble(), (*f)[2].toDouble()};
    }
    // Gross cost first, then net cost, both from MAESPRDT.
    std::pair<double, double> costos(const QString &codigo) {
        auto f = T().primera("select COSTO, COSTONETO from MAESPRDT where CODIDBASICO = ?",
                             {codigo});
        return {(*f)[0].toDouble(), (*f)[1].toDouble()};
    }
    int cuenta(const QString &sql) { return T().escalar(sql).toInt(); }
    // A quick purchase of q of 0001 and of 0002 to the floor at the gross cost g.
    static D::Documento rapida(double q, double g) {
        D::Documento d;
        d.caja = Caja;
        d.fecha = Fecha;
        d.hora = Hora;
        // The document carries its own lines and the quick-purchase RUT instead of relying on the
        // box's work rows.
        d.rut = D::RutCompraRapida;
        d.rapida = true;
        for (const char *codigo : {"0001", "0002"}) {
            D::Linea l;
            l.codigo = codigo;
            l.fecha = Fecha;
            l.hora = Hora;
            l.cantidad = q;
            l.destino = Destino::Sala;
            // Gross and net are equal, as for goods with no tax.
            l.costoBruto = l.costoNeto = g;
            d.lineas << l;
        }
        return d;
    }
    // Starts a new purchase for Caja through NuevaCompra before the lines of a second document are
    // written.
    void nuevoDocumento() {
        dm->Guardar([&](bd::Transaccion &t) { D::NuevaCompra(t, Caja); });
    }
};
} // namespace

// Calls REGISTRACOMPRA directly. It must refuse unless the box has exactly one complete header
// with lines, and it numbers documents one after another.
TEST_F(DatosCompraTest, RegistraCompraNumeraYRechaza) {
    producto("0001", 0, 1190, 1000, {{0, 0, 0}});
    auto llamar = [&] {
        return dm->Guardar([&](bd::Transaccion &t) {
            // The procedure's output parameter is the document number it assigned.
            return t.procedimiento("REGISTRACOMPRA", {{"CAJA", Caja}})["NUMERODOCUMENTO"].toInt();
        });
    };
    // No header, then a header without lines, then two headers: refused, nothing filed.
    EXPECT_THROW(llamar(), bd::Error);
    // A header with no lines yet.
    T().ejecutar("insert into COMPRASTEMP (CAJA, FECHA, HORA, TIPODOC, ESCOMPRA) values "
                 "(?, ?, ?, 0, 0)",
                 {Caja, Fecha, Hora});
    T().commit();
    EXPECT_THROW(llamar(), bd::Error);
    linea("0001", 2, 1190, 1000, Destino::Sala);
    T().ejecutar("insert into COMPRASTEMP (CAJA, TIPODOC) values (?, 0)", {Caja});
    T().commit();
    EXPECT_THROW(llamar(), bd::Error);
    EXPECT_EQ(cuenta("select count(*) from COMPRAS"), 0);
    // Deleting only the dateless header leaves one valid header with its line.
    T().ejecutar("delete from COMPRASTEMP where TIPODOC = 0 and FECHA is null");
    T().commit();
    // Called twice over the same work rows, each call files a new document; the numbers run
    // consecutively, for example 5 then 6.
    const int primero = llamar();
    const int segundo = llamar();
    EXPECT_GT(primero, 0);
    EXPECT_EQ(segundo, primero + 1);
    EXPECT_EQ(cuenta("select count(*) from PRODCOMP where NRODOCUMENTO = " +
                     QString::number(segundo)),
              1);
    // The work rows stay; another box's rows are not its business.
    EXPECT_EQ(cuenta("select count(*) from PRODCOMPTEMP"), 1);
    EXPECT_EQ(cuenta("select count(*) from COMPRASTEMP"), 1);
    // CAJA2 has no header of its own, so the call is refused even though CAJA1's rows exist.
    EXPECT_THROW(dm->Guardar([&](bd::Transaccion &t) {
        t.procedimiento("REGISTRACOMPRA", {{"CAJA", QStringLiteral("CAJA2")}});
    }),
                 bd::Error);
}

// Sala adds to negocio and sala, and Bodega adds to negocio and bodega. BodSala adds the whole
// quantity to negocio, aSala of it to sala and the rest to bodega: for 0003, 2,2,0 plus 4 with 1
// to the floor gives 6,3,3.
TEST_F(DatosCompraTest, CompraASalaBodegaYBodSalaLuegoDevolucion) {
    producto("0001", 0, 1190, 1000, {{10, 4, 6}});
    producto("0002", 2, 500, 500, {{0, 0, 0}});
    producto("0003", 0, 1190, 1000, {{2, 2, 0}});
    linea("0001", 5, 1309, 1100, Destino::Sala);
    linea("0002", 3, 600, 600, Destino::Bodega);
    linea("0003", 4, 1190, 1000, Destino::BodSala, 1);

    auto r = registrar(true);
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{15, 9, 6}));
    EXPECT_EQ(stock("0002"), (std::array<double, 3>{3, 0, 3}));
    EXPECT_EQ(stock("0003"), (std::array<double, 3>{6, 3, 3}));
    // Weighted by the stock before and the line: (11900 + 6545) / 15 = 1229.67 gross, and 15500 /
    // 15 = 1033.33 net.
    EXPECT_NEAR(costos("0001").first, (1190 * 10 + 1309 * 5) / 15.0, 1e-9);
    EXPECT_NEAR(costos("0001").second, (1000 * 10 + 1100 * 5) / 15.0, 1e-9);
    EXPECT_EQ(costos("0002"), (std::pair<double, double>{600, 600})); // stock 0: the line's
    // 0003's line costs equal the product's, so its costs stay and it writes no difference row.
    EXPECT_EQ(costos("0003"), (std::pair<double, double>{1190, 1000}));
    auto p = T().primera("select MARGEN, PRECIOVENTA from MAESPRDT where CODIDBASICO = '0002'");
    EXPECT_EQ((*p)[0].toDouble(), 20);
    // The line's margin of 20 and its price of 600 x 1.2 = 720 are copied to the product.
    EXPECT_EQ((*p)[1].toDouble(), 720);

    auto h = T().primera("select TIPODOC, TOTAL, IMPUESTO, ESCOMPRA, RUTPROVEEDOR, NROFACTURA, "
                         "HORA from COMPRAS where NRODOC = ?",
                         {r.numero});
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toInt(), 2);
    // TOTAL is the net sum 5500 + 1800 + 4000 = 11300. IMPUESTO applies 19% to the class-0 lines
    // only (209 on 1100, 190 on 1000), so 0002, of class 2, adds none.
    EXPECT_EQ((*h)[1].toDouble(), 5 * 1100 + 3 * 600 + 4 * 1000);
    EXPECT_EQ((*h)[2].toDouble(), 5 * 209 + 4 * 190);
    // ESCOMPRA is 0 for a purchase; the return below stores 1.
    EXPECT_EQ((*h)[3].toInt(), 0);
    EXPECT_EQ((*h)[4].toString(), "76543210K");
    EXPECT_EQ((*h)[5].toInt(), 77);
    EXPECT_EQ((*h)[6].toDateTime(), Hora);
    // One type-8 move per line, all stamped with the same time.
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 8"), 3);
    EXPECT_EQ(cuenta("select count(distinct HORA) from TRXSTOCK"), 1);
    auto j = T().primera("select CANTIDAD, STOCKINI, STOCKFIN from TRXSTOCK where CODIDBASICO = "
                         "'0001'");
    EXPECT_EQ((*j)[0].toDouble(), 5);
    // STOCKINI and STOCKFIN follow the negocio figure, from 10 to 15.
    EXPECT_EQ((*j)[1].toDouble(), 10);
    EXPECT_EQ((*j)[2].toDouble(), 15);
    // Only the averaged net cost of 0001 left a difference: gain 33.3 x 10, loss 66.7 x 5.
    auto dif = T().consultar("select GANANCIA, PERDIDA, OPERACION from DIFCOSTOS");
    ASSERT_EQ(dif.size(), 1);
    const double m = (1000 * 10 + 1100 * 5) / 15.0;
    EXPECT_NEAR(dif[0][0].toDouble(), (m - 1000) * 10, 1e-6);
    EXPECT_NEAR(dif[0][1].toDouble(), (1100 - m) * 5, 1e-6);

    nuevoDocumento();
    linea("0001", 5, 1309, 1100, Destino::Sala);
    // Filed as a return with document type 0.
    auto d = registrar(false, 0);
    EXPECT_NE(d.numero, r.numero);
    // A return lowers the warehouse by what did not come from the floor (here nothing).
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{10, 4, 6}));
    // The return formula undoes the average: net (1033.33 x 15 - 1100 x 5) / 10 = 1000, and gross
    // comes back to 1190 the same way.
    EXPECT_NEAR(costos("0001").first, 1190, 1e-9);
    EXPECT_NEAR(costos("0001").second, 1000, 1e-9);
    auto hd = T().primera("select TOTAL, ESCOMPRA, TIPODOC from COMPRAS where NRODOC = ?",
                          {d.numero});
    // A return's total is negative: 5 x 1100 taken away.
    EXPECT_EQ((*hd)[0].toDouble(), -5500);
    EXPECT_EQ((*hd)[1].toInt(), 1);
    EXPECT_EQ((*hd)[2].toInt(), 0);
    // The return's move is type 12 and runs from 15 back to 10.
    auto jd = T().primera("select CANTIDAD, STOCKINI, STOCKFIN from TRXSTOCK where "
                          "TIPOOPERACION = 12");
    ASSERT_TRUE(jd);
    EXPECT_EQ((*jd)[0].toDouble(), 5);
    EXPECT_EQ((*jd)[1].toDouble(), 15);
    EXPECT_EQ((*jd)[2].toDouble(), 10);
    // The return adds its own difference row to the purchase's.
    EXPECT_EQ(cuenta("select count(*) from DIFCOSTOS"), 2);
}

// A BodSala return of 3 with 1 from the floor takes 3 from negocio, 1 from sala and the other 2
// from bodega, so 10,4,6 becomes 7,3,4.
TEST_F(DatosCompraTest, DevolucionBajaLaBodegaPorLoQueNoVaASala) {
    producto("0001", 2, 100, 100, {{10, 4, 6}});
    linea("0001", 3, 100, 100, Destino::BodSala, 1);
    registrar(false);
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{7, 3, 4}));
}

// A line whose product or stock row is gone is filed with the document, reported and left
// without effects; the other lines are applied.
TEST_F(DatosCompraTest, LineaSinProductoOSinStockSeInformaYSeOmite) {
    producto("0001", 0, 1190, 1000, {{10, 4, 6}});
    producto("0002", 0, 1190, 1000, std::nullopt); // no stock row
    linea("0001", 5, 1309, 1100, Destino::Sala);
    linea("0002", 1, 1309, 1100, Destino::Sala);
    linea("0009", 1, 100, 100, Destino::Sala); // not in the catalogue
    // The grid shows the line without its product too.
    auto grilla = T().consultar(D::SqlLineasCompra, {Caja});
    ASSERT_EQ(grilla.size(), 3);
    EXPECT_EQ(grilla[2][0].toString(), "0009");
    EXPECT_TRUE(grilla[2][1].isNull());
    T().commit();

    auto r = registrar(true);
    // One message per skipped line, in line order: 0002's missing stock row, then 0009's missing
    // product.
    EXPECT_EQ(r.omitidas, QStringList({"Error en el registro de Stock. Contacte a su distribuidor.",
                                       "Problemas con base de Productos de Compra."}));
    EXPECT_EQ(cuenta("select count(*) from COMPRAS"), 1);
    // All three lines reach PRODCOMP, the skipped ones included.
    EXPECT_EQ(
        cuenta("select count(*) from PRODCOMP where NRODOCUMENTO = " + QString::number(r.numero)),
        3);
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{15, 9, 6}));
    EXPECT_NEAR(costos("0001").first, (1190 * 10 + 1309 * 5) / 15.0, 1e-9);
    // 0002 keeps its costs, no stock row is created for it, and only 0001 gets a stock move.
    EXPECT_EQ(costos("0002"), (std::pair<double, double>{1190, 1000}));
    EXPECT_EQ(cuenta("select count(*) from MAESTOCK where CODIDBASICO = '0002'"), 0);
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK"), 1);
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where CODIDBASICO = '0001'"), 1);
}

// The return's save formula (c x S - g x q) / (S - q), with a DIFCOSTOS row for every line
// whose stock is above 0 and differs from the quantity returned; where the formula goes below
// 0 the old cost stays.
TEST_F(DatosCompraTest, DevolucionSegunSuFormulaYSusFilasDeDiferencia) {
    // Each case holds the old cost, the stock S, the returned gross g and quantity q, the expected
    // cost, whether a row is written, and its gain and loss. Gain is (new - old) x (S - q) and
    // loss is (old - g) x q. For 0001, (200 - 360) / (2 - 3) = 160, so the gain is 60 x -1 and the
    // loss -20 x 3. Where the formula goes below 0, the gain is (g - old) x q and the loss 0.
    struct {
        const char *codigo;
        double costo, S, g, q, nuevo;
        bool fila;
        double ganancia, perdida;
    } casos[] = {
        {"0001", 100, 2, 120, 3, 160, true, 60 * (2 - 3), (100 - 120) * 3}, // S < q
        {"0002", 100, 3, 200, 2, 100, true, (200 - 100) * 2, 0},            // -100: kept
        {"0003", 100, 2, 150, 2, 100, false, 0, 0},                         // S = q: kept
        {"0004", 100, 0, 150, 1, 150, false, 0, 0},                         // no stock
        {"0005", 200, 5, 100, 2, 800 / 3.0, true, (800 / 3.0 - 200) * 3, (200 - 100) * 2},
    };
    for (auto &c : casos) {
        // Stock sits in negocio and bodega with none on the floor, and the line goes to Bodega;
        // negocio must reach S - q, which is -1 for 0001.
        producto(c.codigo, 2, c.costo, c.costo, {{c.S, 0, c.S}});
        linea(c.codigo, c.q, c.g, c.g, Destino::Bodega);
    }
    registrar(false);
    QVector<std::pair<double, double>> esperadas;
    for (auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_NEAR(costos(c.codigo).first, c.nuevo, 1e-9);
        EXPECT_NEAR(costos(c.codigo).second, c.nuevo, 1e-9);
        EXPECT_DOUBLE_EQ(stock(c.codigo)[0], c.S - c.q);
        if (c.fila)
            esperadas << std::pair{c.ganancia, c.perdida};
    }
    QVector<std::pair<double, double>> filas;
    for (const bd::Fila &f : T().consultar("select GANANCIA, PERDIDA from DIFCOSTOS"))
        filas << std::pair{f[0].toDouble(), f[1].toDouble()};
    ASSERT_EQ(filas.size(), esperadas.size());
    // Row order is not fixed, so both lists are sorted before the pairs are compared.
    std::sort(filas.begin(), filas.end());
    std::sort(esperadas.begin(), esperadas.end());
    for (int i = 0; i < filas.size(); ++i) {
        EXPECT_NEAR(filas[i].first, esperadas[i].first, 1e-6) << i;
        EXPECT_NEAR(filas[i].second, esperadas[i].second, 1e-6) << i;
    }
}

// The save in the database gives, to the last bit, what the rules the line entry previews
// with give: the stock moved, both averaged costs and the cost-difference rows, for a
// purchase and then a return of lines with decimals, no stock, negative stock, all the stock
// and a cost equal to the line's.
TEST_F(DatosCompraTest, ArchivoDaLoQueDicenLasReglas) {
    // The product code, the stock before (negocio, sala, bodega), the product's gross and net
    // cost, the line's gross g and net n, the quantity q and the part a of it sent to the floor.
    struct Caso {
        const char *codigo;
        ReglasCompra::Existencias e;
        double costo, neto, g, n, q, a;
    };
    const Caso compras[] = {
        {"0001", {10.5, 4.25, 6.25}, 1190.37, 1000.31, 1309.11, 1100.09, 2.125, 1.5},
        {"0002", {0, 0, 0}, 500, 420.17, 600, 504.2, 3, 0},
        {"0003", {-2.5, -2.5, 0}, 300, 252.1, 310, 260.5, 4.75, 4.75},
        {"0004", {7, 3, 4}, 1190, 1000, 1190, 1000, 1, 1}, // costs equal to the line's
    };
    const Caso devoluciones[] = {
        {"0005", {9.75, 2, 7.75}, 1190.37, 1000.31, 1250.5, 1050.25, 2.5, 0.5},
        {"0006", {3, 0, 3}, 100, 100, 100.5, 90.25, 3, 0},    // all the stock
        {"0007", {3, 1, 2}, 100, 84.03, 200, 168.07, 2, 1},   // below 0: kept
        {"0008", {-1, 0, -1}, 100, 84.03, 120, 100.84, 1, 0}, // no stock
    };
    for (const auto &[compra, casos] : {std::pair{true, std::span<const Caso>(compras)},
                                        {false, std::span<const Caso>(devoluciones)}}) {
        SCOPED_TRACE(compra ? "compra" : "devolución");
        // Each pass starts from an empty DIFCOSTOS, so only that pass's rows are compared.
        T().ejecutar("delete from DIFCOSTOS");
        T().commit();
        nuevoDocumento();
        QVector<std::pair<double, double>> esperadas;
        for (const Caso &c : casos) {
            producto(c.codigo, 0, c.costo, c.neto, {{c.e.negocio, c.e.sala, c.e.bodega}});
            linea(c.codigo, c.q, c.g, c.n, Destino::BodSala, c.a);
            // Expected stock and moves come from the rule the line entry uses. Expected difference
            // rows come only from the net cost, and only when it differs from the line's and
            // Promediar applied its formula.
            const auto m = ReglasCompra::MoverStock(compra, false, c.e, c.q, c.a);
            const auto dif = ReglasCompra::Promediar(compra, c.neto, m.inicial, c.n, c.q);
            if (c.neto != c.n && dif.formula) {
                const auto d =
                    ReglasCompra::DifCostos(compra, c.neto, dif.valor, c.n, m.inicial, c.q);
                esperadas << std::pair{d.ganancia, d.perdida};
            }
        }
        registrar(compra);
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.codigo);
            const auto m = ReglasCompra::MoverStock(compra, false, c.e, c.q, c.a);
            EXPECT_EQ(stock(c.codigo),
                      (std::array<double, 3>{m.tras.negocio, m.tras.sala, m.tras.bodega}));
            // A cost equal to the line's is kept as it is; otherwise the expected cost is
            // Promediar's value, compared exactly.
            const double costo =
                c.costo == c.g
                    ? c.costo
                    : ReglasCompra::Promediar(compra, c.costo, m.inicial, c.g, c.q).valor;
            const double neto =
                c.neto == c.n ? c.neto
                              : ReglasCompra::Promediar(compra, c.neto, m.inicial, c.n, c.q).valor;
            EXPECT_EQ(costos(c.codigo), (std::pair{costo, neto}));
            auto j = T().primera("select STOCKINI, STOCKFIN from TRXSTOCK where CODIDBASICO = ?",
                                 {c.codigo});
            ASSERT_TRUE(j);
            // STOCKINI and STOCKFIN must equal the rule's inicial and final.
            EXPECT_EQ((*j)[0].toDouble(), m.inicial);
            EXPECT_EQ((*j)[1].toDouble(), m.final);
        }
        QVector<std::pair<double, double>> filas;
        for (const bd::Fila &f : T().consultar("select GANANCIA, PERDIDA from DIFCOSTOS"))
            filas << std::pair{f[0].toDouble(), f[1].toDouble()};
        std::sort(filas.begin(), filas.end());
        std::sort(esperadas.begin(), esperadas.end());
        // Exact equality, with no tolerance: the saved doubles must match the rules' values bit
        // for bit.
        EXPECT_EQ(filas, esperadas);
        // Keeps the comparison from passing on two empty lists.
        EXPECT_FALSE(esperadas.isEmpty());
    }
}

// The quick purchase brings its lines with the document. Goods sold by the unit count their
// stock in whole units (floor 2.6 plus one is 4); weighed goods keep the decimals (3.6).
TEST_F(DatosCompraTest, CompraRapidaTraeSusLineasYCuentaUnidadesEnteras) {
    // Both products start at 8.6 in negocio and 2.6 in sala; 0001 is sold by the unit, 0002 by the
    // kilo.
    producto("0001", 2, 100, 100, {{8.6, 2.6, 6}});
    producto("0002", 2, 100, 100, {{8.6, 2.6, 6}});
    T().ejecutar("update MAESPRDT set MEDIDA = case CODIDBASICO when '0001' then 'Unidad' else "
                 "'Kilo' end");
    T().commit();
    // This leftover line of 7 must not be filed: 0002 gains only the document's 1, and PRODCOMP
    // sums to 2.
    linea("0002", 7, 100, 100, Destino::Sala); // a stale work row of this box
    const D::Documento d = rapida(1, 200);
    auto r =
        dm->Guardar([&](bd::Transaccion &t) { return D::Registrar(t, d, tasas(), Fecha.date()); });
    // 0001's 8.6 and 2.6 are taken as 9 and 3 before the unit is added, giving 10 and 4; bodega is
    // untouched.
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{10, 4, 6}));
    EXPECT_EQ(stock("0002"), (std::array<double, 3>{9.6, 3.6, 6}));
    // The average over the stock each line starts from: 9 whole units, or 8.6 kilos.
    EXPECT_NEAR(costos("0001").first, (100 * 9 + 200) / 10.0, 1e-9);
    EXPECT_NEAR(costos("0002").first, (100 * 8.6 + 200) / 9.6, 1e-9);
    auto j = T().primera("select STOCKINI, STOCKFIN from TRXSTOCK where CODIDBASICO = '0001'");
    // The move records the whole-unit start of 9, not 8.6.
    EXPECT_EQ((*j)[0].toDouble(), 9);
    EXPECT_EQ((*j)[1].toDouble(), 10);
    EXPECT_EQ(cuenta("select sum(CANTIDAD) from PRODCOMP where NRODOCUMENTO = " +
                     QString::number(r.numero)),
              2);
}

// Refused at its second line (another till holds that stock row), the quick purchase leaves
// no line anywhere; once the row is free the same document files.
TEST_F(DatosCompraTest, CompraRapidaRechazadaAMitadNoDejaLineas) {
    producto("0001", 2, 100, 100, {{10, 4, 6}});
    producto("0002", 2, 100, 100, {{10, 4, 6}});
    nuevoDocumento();
    const D::Documento d = rapida(2, 100);
    // Keeps the wait on the held row short, so the blocked filing fails instead of waiting.
    dm->EsperaBloqueo = 1;
    // A second connection, separate from dm, that holds the row lock.
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    auto archivar = [&] {
        return dm->Guardar(
            [&](bd::Transaccion &t) { return D::Registrar(t, d, tasas(), Fecha.date()); });
    };
    {
        bd::Transaccion ot(otra);
        // The uncommitted update locks 0002's row; 0001, the first line, stays free.
        ot.ejecutar("update MAESTOCK set ACTUALSALA = ACTUALSALA where CODIDBASICO = '0002'");
        try {
            archivar();
            ADD_FAILURE() << "filed past a locked row";
        } catch (const bd::Error &e) {
            // The failure must be reported as a lock conflict.
            EXPECT_TRUE(e.esConflicto()) << e.mensaje().toStdString();
        }
        // Releases the lock; the update changed no value anyway.
        ot.rollback();
    }
    // Nothing from the refused filing survives: no header, no lines, no work rows, no moves, and
    // 0001's stock is unchanged.
    for (const char *tabla : {"COMPRAS", "PRODCOMP", "PRODCOMPTEMP", "COMPRASTEMP", "TRXSTOCK"})
        EXPECT_EQ(cuenta(QStringLiteral("select count(*) from %1").arg(tabla)), 0) << tabla;
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{10, 4, 6}));
    // The same document again, now unlocked: 2 units each to negocio and sala.
    archivar();
    EXPECT_EQ(cuenta("select count(*) from PRODCOMP"), 2);
    EXPECT_EQ(stock("0001"), (std::array<double, 3>{12, 6, 6}));
    EXPECT_EQ(stock("0002"), (std::array<double, 3>{12, 6, 6}));
}

TEST_F(DatosCompraTest, LineaRepetidaSumaCantidadYReemplazaCostos) {
    producto("0001", 0, 1190, 1000, {{0, 0, 0}});
    // The same code twice to the floor. The quantities add up to 3.6, the floor share follows
    // them, and the costs become the second line's.
    linea("0001", 2.6, 1190, 1000, Destino::Sala);
    linea("0001", 1, 1309, 1100, Destino::Sala);
    auto f = T().primera("select CANTIDAD, ASALA, COSTOBRUTOUNITARIO, COSTONETO from "
                         "PRODCOMPTEMP where CAJA = ?",
                         {Caja});
    EXPECT_DOUBLE_EQ((*f)[0].toDouble(), 3.6);
    EXPECT_DOUBLE_EQ((*f)[1].toDouble(), 3.6); // not rounded to 4
    EXPECT_EQ((*f)[2].toDouble(), 1309);
    EXPECT_EQ((*f)[3].toDouble(), 1100);
    EXPECT_EQ(cuenta("select count(*) from PRODCOMPTEMP"), 1);
    // Totals count the merged line once, at its stored quantity and cost.
    auto r = registrar(true);
    // 3.6 x 1309 = 4712.4; the first line's 1190 is not counted.
    EXPECT_NEAR(r.totales.bruto, 3.6 * 1309, 1e-6);
}

TEST_F(DatosCompraTest, UltimaCompraYProveedores) {
    producto("0001", 0, 1190, 1000, {{0, 0, 0}});
    // No purchase has been filed yet, so there is no last purchase.
    EXPECT_FALSE(dm->Guardar([](bd::Transaccion &t) { return D::UltimaCompraDe(t, "0001"); }));
    dm->Guardar([](bd::Transaccion &t) {
        D::InsertarProveedor(t, {"76543210K", "Distribuidora Sur", "Sur", "Abarrotes", "Comercio",
                                 "Calle 1", "221234", "221235", "Ana"});
        // The first call inserts the quick-purchase supplier; the second finds it and adds
        // nothing.
        D::AseguraProveedorRapido(t);
        D::AseguraProveedorRapido(t); // once only
    });
    EXPECT_EQ(cuenta("select count(*) from MAESPROV where RUT = '19'"), 1);
    linea("0001", 1, 1190, 1000, Destino::Sala);
    registrar(true);
    nuevoDocumento();
    linea("0001", 1, 1250, 1050, Destino::Sala);
    D::Documento d;
    d.caja = Caja;
    d.fecha = Fecha;
    // A minute after the first purchase, so this one is the latest.
    d.hora = Hora.addSecs(60);
    d.rut = D::RutCompraRapida;
    // Filed under the quick-purchase RUT.
    dm->Guardar([&](bd::Transaccion &t) { D::Registrar(t, d, tasas(), QDate(2026, 3, 2)); });
    auto u = dm->Guardar([](bd::Transaccion &t) { return D::UltimaCompraDe(t, "0001"); });
    ASSERT_TRUE(u);
    // The latest filing wins, with its gross cost of 1250.
    EXPECT_EQ(u->costoBruto, 1250);
    EXPECT_EQ(u->proveedor, D::NombreCompraRapida);
    // "k" and "K" name one supplier; the stored text comes back.
    for (const char *typed : {"76543210K", "76543210k", "76.543.210-k"})
        EXPECT_EQ(dm->Guardar([&](bd::Transaccion &t) { return D::RutRegistrado(t, typed); }),
                  std::optional<QString>("76543210K"))
            << typed;
    // A different check digit matches no supplier.
    EXPECT_FALSE(dm->Guardar([](bd::Transaccion &t) { return D::RutRegistrado(t, "765432109"); }));
}

// The printed voucher says what the filed document holds: header, supplier, every line with
// its quantity, cost and total, and the sum of the lines.
TEST_F(DatosCompraTest, ComprobanteImpresoDiceLoQueGuardaLaCompra) {
    producto("0001", 0, 1190, 1000, {{0, 0, 0}});
    producto("0002", 0, 500, 420.17, {{0, 0, 0}});
    dm->Guardar([](bd::Transaccion &t) {
        D::InsertarProveedor(t, {"76543210K", "Distribuidora Sur", "Sur", "Abarrotes", "Comercio",
                                 "Calle Uno 123", "221234", "221235", "Ana"});
    });
    linea("0001", 2.5, 1190, 1000, Destino::Sala);
    linea("0002", 3, 500, 420.17, Destino::Bodega);
    const int numero = registrar(true).numero;
    // The store name is swapped for the print only.
    const QString negocio = Ajustes::Actual().tienda.NombreNegocio;
    Ajustes::Actual().tienda.NombreNegocio = QStringLiteral("Almacén Las Rosas");
    const QString pdf = dir->filePath("comprobante.pdf");
    const bool impreso = Informes::ImprimeComprobante(numero, "76543210K", "ComprobanteCompra.rpt",
                                                      {Informe::Salida::Pdf, 1, pdf});
    // Restored before ASSERT_TRUE can return early, so a failed print does not leave the changed
    // name behind.
    Ajustes::Actual().tienda.NombreNegocio = negocio;
    ASSERT_TRUE(impreso);
    const QString texto = TextoPdf(pdf);
    auto dice = [&](const QString &patron) {
        return QRegularExpression(patron).match(texto).hasMatch();
    };
    // The report prints the store name in capitals.
    EXPECT_TRUE(texto.contains(QString::fromUtf8("ALMACÉN LAS ROSAS"))) << texto.toStdString();
    EXPECT_TRUE(dice(QString::fromUtf8("Documento N° %1\\b").arg(numero))) << texto.toStdString();
    EXPECT_TRUE(dice("Proveedor: SUR\\b"));
    EXPECT_TRUE(dice(QString::fromUtf8("Dirección: CALLE UNO 123\\s+Fono: 221234")));

    // Reads back what was filed, ordered by code, to build each expected printed line.
    auto filas = T().consultar("select C.FECHA, C.TIPODOC, C.NROFACTURA, P.CODIDBASICO, "
                               "M.DESCRIPCION, P.CANTIDAD, P.COSTOBRUTOUNITARIO from PRODCOMP P "
                               "join COMPRAS C on C.NRODOC = P.NRODOCUMENTO join MAESPRDT M on "
                               "M.CODIDBASICO = P.CODIDBASICO where P.NRODOCUMENTO = ? "
                               "order by P.CODIDBASICO",
                               {numero});
    ASSERT_EQ(filas.size(), 2);
    double suma = 0;
    for (const bd::Fila &f : filas) {
        const double q = f[5].toDouble(), costo = f[6].toDouble();
        suma += q * costo;
        // The printed columns are date, document type, invoice, code, description escaped for the
        // pattern, quantity to 3 decimals, then cost and line total with none, separated by any
        // whitespace.
        const QString fila = QStringList{f[0].toDateTime().toString("dd/MM/yyyy"),
                                         f[1].toString(),
                                         f[2].toString(),
                                         f[3].toString(),
                                         QRegularExpression::escape(f[4].toString()),
                                         Redondeo::Formato(q, 3),
                                         Redondeo::Formato(costo, 0),
                                         Redondeo::Formato(q * costo, 0)}
                                 .join("\\s+");
        EXPECT_TRUE(dice(fila)) << fila.toStdString() << "\n" << texto.toStdString();
    }
    // The stored lines: 2.5 at 1190 and 3 at 500.
    EXPECT_TRUE(dice("0001\\s+Producto 0001\\s+2,500\\s+1190\\s+2975"));
    EXPECT_TRUE(dice("0002\\s+Producto 0002\\s+3,000\\s+500\\s+1500"));
    // 2.5 x 1190 = 2975 plus 3 x 500 = 1500 gives 4475.
    EXPECT_TRUE(dice("Total\\s+" + Redondeo::Formato(suma, 0) + "\\b")) << texto.toStdString();
    EXPECT_EQ(Redondeo::Formato(suma, 0), "4475");
}

namespace {
// Two tills on the private server, each with its own data module.
struct DosCajas {
    TMainDataModule a, b;
    DosCajas() {
        // Both modules share one base, so registering the machines through a serves both.
        auto p = ServidorPrueba::crearBase("compras");
        a.Parametros = p;
        b.Parametros = p;
        a.Abrir();
        b.Abrir();
        a.Guardar(registrarCajas);
    }
};

// Seeds a product through m with equal negocio and sala stock and nothing in the warehouse.
void productoEn(TMainDataModule &m, const QString &codigo, double stock) {
    m.Guardar([&](bd::Transaccion &t) {
        Semilla::Sembrar(t, Semilla::Producto{.codigo = codigo,
                                              .barra = codigo,
                                              .ampliado = codigo,
                                              .descripcion = "Producto " + codigo,
                                              .impuesto = 0,
                                              .costo = 1190,
                                              .margen = 10,
                                              .precioVenta = 1309,
                                              .costoNeto = 1000,
                                              .precioNeto = 1100,
                                              .estado = "ACTIVO",
                                              .stock = Semilla::Stock{.actualNegocio = stock,
                                                                      .actualSala = stock,
                                                                      .actualBod = 0}});
    });
}

// Writes a floor line for the given box through m, at fixed costs and prices.
void lineaEn(TMainDataModule &m, const QString &caja, const QString &codigo, double q) {
    D::Linea l;
    l.codigo = codigo;
    l.fecha = Fecha;
    l.hora = Hora;
    l.cantidad = q;
    l.destino = Destino::Sala;
    l.margen = 10;
    l.precioVenta = 1309;
    l.costoBruto = 1190;
    l.costoNeto = 1000;
    l.precioNeto = 1100;
    m.Guardar([&](bd::Transaccion &t) { D::GrabarLinea(t, caja, l); });
}

// Files the box's work lines as a purchase and returns the number assigned.
int registrarEn(TMainDataModule &m, const QString &caja) {
    D::Documento d;
    d.caja = caja;
    d.fecha = Fecha;
    d.hora = Hora;
    d.rut = "765432103";
    return m.Guardar([&](bd::Transaccion &t) { return D::Registrar(t, d, tasas(), Fecha.date()); })
        .numero;
}
} // namespace

// a files a purchase while b commits sales on the same stock rows. Every row must end at 100 + 5
// minus what b sold.
TEST(DatosCompraServidor, CompraMientrasOtraCajaVende) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    DosCajas c;
    QStringList codigos;
    for (int i = 1; i <= 20; ++i) {
        codigos << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        productoEn(c.a, codigos.last(), 100);
        lineaEn(c.a, Caja, codigos.last(), 5);
    }
    // The other till's sales take one unit at a time, relative to the row, committed each.
    QVector<int> vendidos(20, 0);
    std::thread ventas([&] {
        for (int v = 0; v < 50; ++v) {
            // 7 and 20 share no factor, so i runs over all 20 codes. The 50 sales give 10 codes 3
            // sales each and the other 10 codes 2 each.
            const int i = (v * 7) % 20;
            c.b.Guardar([&](bd::Transaccion &t) {
                t.ejecutar("update MAESTOCK set ACTUALNEGOCIO = ACTUALNEGOCIO - 1, ACTUALSALA = "
                           "ACTUALSALA - 1 where CODIDBASICO = ?",
                           {codigos[i]});
            });
            // Written only by this thread and read after join.
            ++vendidos[i];
        }
    });
    // The filing runs on this thread while the sales run.
    const int numero = registrarEn(c.a, Caja);
    ventas.join();
    EXPECT_GT(numero, 0);
    for (int i = 0; i < 20; ++i) {
        auto f = c.a.Guardar([&](bd::Transaccion &t) {
            return t.primera("select ACTUALNEGOCIO, ACTUALSALA from MAESTOCK where CODIDBASICO = ?",
                             {codigos[i]});
        });
        // Holds only if the purchase adds to the row's current value rather than writing back a
        // figure read earlier.
        EXPECT_EQ((*f)[0].toDouble(), 100 + 5 - vendidos[i]) << codigos[i].toStdString();
        EXPECT_EQ((*f)[1].toDouble(), 100 + 5 - vendidos[i]) << codigos[i].toStdString();
    }
}

// Both tills file at once. Each gets its own number, and 0001 receives both tills' quantities: 10
// + 2 + 1 = 13.
TEST(DatosCompraServidor, DosCajasArchivanALaVezConNumerosDistintos) {
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    DosCajas c;
    productoEn(c.a, "0001", 10);
    productoEn(c.a, "0002", 10);
    lineaEn(c.a, "CAJA1", "0001", 2);
    lineaEn(c.b, "CAJA2", "0002", 3);
    lineaEn(c.b, "CAJA2", "0001", 1); // both tills move the same product
    int n1 = 0, n2 = 0;
    std::thread otra([&] { n2 = registrarEn(c.b, "CAJA2"); });
    n1 = registrarEn(c.a, "CAJA1");
    otra.join();
    EXPECT_GT(n1, 0);
    EXPECT_GT(n2, 0);
    EXPECT_NE(n1, n2);
    auto lineas = c.a.Guardar([&](bd::Transaccion &t) {
        return t.consultar("select NRODOCUMENTO, count(*) from PRODCOMP group by 1 order by 1");
    });
    ASSERT_EQ(lineas.size(), 2);
    // Three lines in total across the two document numbers.
    EXPECT_EQ(lineas[0][1].toInt() + lineas[1][1].toInt(), 3);
    auto s = c.a.Guardar([](bd::Transaccion &t) {
        return t.escalar("select ACTUALNEGOCIO from MAESTOCK where CODIDBASICO = '0001'");
    });
    EXPECT_EQ(s.toDouble(), 13);
}
