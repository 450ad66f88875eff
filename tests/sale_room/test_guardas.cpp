// The procedures that move money or stock, and the data routines behind the screens, refuse
// what the screens' number readers would never let through, with a message the operator
// reads, and store nothing.

#include "back_office/DatosBodega.h"
#include "back_office/DatosCompra.h"
#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/DatosEventos.h"
#include "sale_room/Puntos.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <functional>
#include <limits>

namespace {

// NaN and infinity never come out of a screen's number reader, so they reach the guards only by a
// direct call. Every ordered comparison with NaN is false, so each guard has to refuse it on its
// own terms.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

using Entradas = QVector<QPair<QString, QVariant>>;

// A cash sale of this box's first window, as the operation screen hands it over.
Entradas venta() {
    // Each field agrees with the TMPVENTA row that SetUp stores for CAJA1 (two units at 1000, 2000
    // in all), so this sale goes through as it stands, as the last block of the test shows. Each
    // case spoils one or more fields with con().
    return {{"TEMPORAL", 1},
            {"TIPOVENTA", 0},
            {"SUBTOTALVENTA", 2000.0},
            {"DESCUENTOVENTA", 0.0},
            {"TOTALVENTA", 2000.0},
            {"VENDEDOR", "1"},
            {"USUARIO", "ana"},
            {"TIPOCREDITO", 1},
            {"IDAUX", ""},
            {"CAUSAAUX", ""},
            {"OPERCONBOL", 1},
            {"TIPOCREDITOAUX", 0},
            {"TOTALCONBOL", 0.0},
            {"CAJA", 1},
            {"CODEVENTO", 0},
            {"CODVENDEDOR", 1},
            {"AFECTO", 2000.0},
            {"DOCUMENTO", ""},
            {"FORMAPAGO", "EFECTIVO"},
            {"BOLETAFISCAL", 0.0},
            {"PARTECREDITO", 0.0},
            {"TIPOVENTA2", "BOLETA"}};
}

// Receipt credit of that sale for customer 11111111-1.
Entradas credito() {
    // With TIPOPAGO 2 the whole TOTAL goes on the customer's receipt debt: the 9e8 case expects
    // 1000 + 900000000 = 900001000. With TIPOPAGO 3 only PARTE goes on it: the 80000/60000 case
    // expects 1000 + 60000 = 61000.
    return {{"DESCUENTOTOT", 0.0}, {"RUT", "111111111"}, {"CAJA", 1}, {"TOTAL", 2000.0},
            {"REPRES", ""},        {"TEMPORAL", 1},      {"TIPO", 0}, {"TIPOCREDITO", 0},
            {"TIPOPAGO", 2},       {"PARTE", 0.0}};
}

// SALDO is a QVariant so cases can hand in any double; the box defaults to 1, one of the two
// registered in SetUp, and the "caja 999" case overrides it.
Entradas ajuste(int codigo, const QVariant &saldo, int caja = 1) {
    return {{"FECHA", QDate(2026, 12, 14)},
            {"HORA", QDateTime(QDate(2026, 12, 14), QTime(10, 0))},
            {"CODOPERACION", codigo},
            {"SALDO", saldo},
            {"RESPONSABLE", ""},
            {"CAUSA", "Sencillo"},
            {"USUARIO", "ana"},
            {"CAJA", caja}};
}

// The sign MONTO may take depends on the code, as the cases show: codes 10 and 15 refuse
// negatives, code -1 refuses positives, code 0 with cause REDONDEO accepts -4, and code 42 is
// refused outright.
Entradas movimiento(int codigo, double monto) {
    return {{"CAJA", 1},          {"CODOPERACION", codigo}, {"NROOPERACION", 0},
            {"MONTO", monto},     {"CAUSA", "EFECTIVO"},    {"USUARIO", "ana"},
            {"RESPONSABLE", ""}};
}

// The default code 0001 is the "Unidad" product, so 0.4 is refused for it. 0002 is the "Kilo"
// product, which accepts 2.5 in the last block.
Entradas salida(double cantidad, const char *bodega, const char *codigo = "0001") {
    return {{"CODIDBASICO", codigo}, {"CANTIDAD", cantidad}, {"BODEGA", bodega}, {"CAJA", 1}};
}

// Every pair named nombre gets the new value, on a copy. A name that is not in the list leaves the
// list unchanged, so a misspelt field would quietly test the valid baseline. Nest calls to change
// several fields.
Entradas con(Entradas e, const QString &nombre, const QVariant &valor) {
    for (auto &p : e)
        if (p.first == nombre)
            p.second = valor;
    return e;
}

// Only the quantity varies; the costs, prices and margin repeat those seeded for 0001, so a
// refusal can come only from the quantity.
DatosCompra::Linea linea(double cantidad) {
    DatosCompra::Linea l;
    l.codigo = "0001";
    l.fecha = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
    l.hora = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    l.cantidad = cantidad;
    l.costoBruto = l.pventaAux = l.precioVenta = 600;
    l.costoNeto = l.precioNeto = 504.2;
    l.margen = 25;
    return l;
}

// Seeds a fresh database so that every valid baseline in the test is accepted: two registered
// boxes, a printer and correlative for CAJA1, two stocked products, a sale line in window 1, a
// credit customer and a purchase header.
class Guardas : public BaseFresca {
protected:
    void SetUp() override {
        // The base fixture has to run first, since the seeding below goes through its T()
        // transaction.
        BaseFresca::SetUp();
        // One box per PC name, so box 999 and CAJA999 do not exist and the "no está registrada"
        // cases can rely on that.
        for (const char *pc : {"PC1", "PC2"})
            T().procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
        T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (10, 'IMPRESORA1')");
        T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', "
                     "'CAJA1')");
        // The two products are seeded alike except for their unit. By the last checks, 0001's
        // business stock starts at 10 and 0002's room stock at 4 (4 + 2.5 = 6.5).
        for (const auto &[codigo, medida] : {std::pair{"0001", "Unidad"}, {"0002", "Kilo"}}) {
            Semilla::Stock stock = Semilla::Existencias(10, 4, 6);
            stock.maxSala = 100;
            Semilla::Sembrar(T(), Semilla::Producto{.codigo = codigo,
                                                    .descripcion = "Producto",
                                                    .medida = medida,
                                                    .impuesto = 0,
                                                    .costo = 600,
                                                    .margen = 25,
                                                    .precioVenta = 1000,
                                                    .costoNeto = 504.2,
                                                    .precioNeto = 840.3,
                                                    .stock = stock});
        }
        // REGISTRAVENTA checks the sale header against these rows, which is why every "no cuadra"
        // message ends with "líneas 2000".
        T().ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                     "DESCUENTO, TOTAL, CAJA) values ('0001', 'Producto', 1000, 2, 2000, 0, 2000, "
                     "'CAJA1')");
        // The customer starts with 1000 of receipt debt under a maximum of 50000; the limit cases
        // add to that 1000. Cases that need a closed or non-enabled customer change MAESDEUR
        // inside their own job.
        Semilla::Sembrar(T(), Semilla::Cliente{.id = 1,
                                               .rut = "111111111",
                                               .nombre = "Ana",
                                               .tipoCredito = 2,
                                               .estadoCredito = 0,
                                               .deudaMaxBoleta = 50000,
                                               .deudaMaxLibreta = 50000,
                                               .segFechPago = 100,
                                               .deuda = Semilla::Deuda{.boleta = 1000}});
        // The purchase header of CAJA1 that REGISTRACOMPRA and ARCHIVACOMPRA file the PRODCOMPTEMP
        // lines under; the lines themselves are added by each case.
        T().ejecutar("insert into COMPRASTEMP (CAJA, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, "
                     "DESCUENTO, TOTAL, NROFACTURA, ESCOMPRA, IMPUESTO) values ('CAJA1', ?, ?, 0, "
                     "0, '19', 0, 600, 5, 0, 0)",
                     {QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                      QDateTime(QDate(2026, 12, 14), QTime(9, 0))});
        // Committing makes the seed the state that contenido() snapshots, outside the transaction
        // of any save that follows.
        T().commit();
        // Points the settings at the seeded box, number 1 named CAJA1.
        Ajustes::Actual().caja.NumeroCaja = 1;
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
    }

    // Every row of the tables a save could touch, in a fixed order.
    QStringList contenido() {
        // One string per table, so a before/after compare catches any row stored, changed or
        // removed in any of these tables, including the work tables and the correlatives.
        QStringList r;
        for (const char *tabla :
             {"TOTOPERC",    "TRXSOPER", "TRXSTOCK",    "MAESTOCK",     "MAESPRDT", "TRXCAJA",
              "MAESTCJ",     "TOTDEUDA", "TRXDDBOL",    "TRXDDLIB",     "OPDEUDA",  "MAESDEUR",
              "COMPRAS",     "PRODCOMP", "COMPRASTEMP", "PRODCOMPTEMP", "TMPVENTA", "BOLETAS",
              "CORRELATIVO", "EVENTOS",  "CAJAS"}) {
            QStringList filas;
            for (const bd::Fila &f : T().consultar(QStringLiteral("select * from %1").arg(tabla))) {
                QStringList v;
                for (const QVariant &x : f.valores())
                    v << x.toString();
                filas << v.join('|');
            }
            // select * has no order by, so the rows are sorted to make the comparison independent
            // of the order the database returns them in.
            filas.sort();
            r << QStringLiteral("%1: %2").arg(tabla, filas.join(" / "));
        }
        // Ends the reading transaction that the queries opened, so the next save starts from a
        // closed one.
        T().commit();
        return r;
    }
};

} // namespace

// Each case must throw bd::Error with exactly its message and leave every table as the snapshot
// shows. The last block then files the same kinds of input within bounds.
TEST_F(Guardas, ValoresHostilesSeRechazanSinGrabarNada) {
    using Trabajo = std::function<void(bd::Transaccion &)>;
    // The lambda captures the name and inputs by value, so the job owns its own copy of what it
    // passes.
    auto proc = [](const char *nombre, const Entradas &e) {
        return Trabajo([=](bd::Transaccion &t) { t.procedimiento(nombre, e); });
    };
    // Filing that applies the lines too, as the program files a purchase.
    const Entradas archivo = {{"CAJA", "CAJA1"}, {"RAPIDA", 0}, {"HOY", QDate(2026, 12, 14)}};
    // The purchase line as a caller could leave it in this box's work rows, then filed.
    auto compraCon = [](double cantidad, double costo, const char *nombre = "REGISTRACOMPRA",
                        const Entradas &e = {{"CAJA", "CAJA1"}}) {
        // The line is inserted and filed in the same job, so a refused filing must also take the
        // PRODCOMPTEMP row back; contenido() includes that table.
        return Trabajo([=](bd::Transaccion &t) {
            t.ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, FECHA, HORA, "
                       "COSTOBRUTOUNITARIO, CANTIDAD, DESCUENTO, MARGEN, PRECIOVENTA, ASALA, "
                       "COSTONETO, PRECIONETO, PVENTAAUX) values ('CAJA1', '0001', null, null, ?, "
                       "?, 0, 25, 750, 0, 504.2, 630, 750)",
                       {costo, cantidad});
            t.procedimiento(nombre, e);
        });
    };
    // The VAT rate passed to DatosBodega::RegistrarAjuste alongside an optional set of prices.
    ReglasProducto::Tasas tasas;
    tasas.iva = 0.19;
    const QDateTime ahora(QDate(2026, 12, 14), QTime(10, 0));
    auto ajusteStock = [&](DatosBodega::Conteo c, std::optional<DatosBodega::Precios> p) {
        return Trabajo([=](bd::Transaccion &t) {
            DatosBodega::RegistrarAjuste(t, "0001", c, p, "duena", tasas, ahora);
        });
    };
    // DatosCredito::Pagar is not given the job's transaction, but it still runs inside Guardar, so
    // the test catches its error the same way.
    auto pago = [&](double monto, const QString &rut = "111111111") {
        return Trabajo([=](bd::Transaccion &) {
            DatosCredito::Pago p;
            p.rut = rut;
            p.monto = monto;
            p.usuario = "ana";
            p.caja = 1;
            DatosCredito::Pagar(p);
        });
    };
    // The points are qint64 so the thirteen-digit case reaches Puntos::Aplicar whole.
    auto puntos = [](qint64 sumados, qint64 canjeados) {
        return Trabajo([=](bd::Transaccion &t) {
            Puntos::Aplicar(t, Puntos::Cambio{"111111111", "Ana", sumados, canjeados, false});
        });
    };
    // Facturar works on MainDataModule rather than on the job's transaction, like pago.
    auto evento = [&](double total) {
        return Trabajo([=](bd::Transaccion &) {
            DatosEventos::Factura f;
            f.codigo = 1;
            f.nombre = "Paseo";
            f.total = total;
            f.ruts = {"111111111"};
            f.usuario = "ana";
            DatosEventos::Facturar(*MainDataModule, f);
        });
    };

    // The messages are compared as exact strings. The procedures print large values as 1e18 or
    // 2.5e18, while the data routines print 1e+18 and add "No se grabó nada.".
    const struct Caso {
        const char *nombre;
        Trabajo trabajo;
        const char *mensaje;
    } casos[] = {
        // The procedures, called as a till's connection user can call them.
        {"venta, caja inexistente", proc("REGISTRAVENTA", con(venta(), "CAJA", 999)),
         "La caja 999 no está registrada."},
        {"venta, tipo fuera de la lista", proc("REGISTRAVENTA", con(venta(), "TIPOVENTA", 99)),
         "Valor no válido en el tipo de operación: 99."},
        {"venta, boleta 2", proc("REGISTRAVENTA", con(venta(), "OPERCONBOL", 2)),
         "Valor no válido en la boleta o el tipo de crédito: 2, 0."},
        {"venta, total negativo", proc("REGISTRAVENTA", con(venta(), "TOTALVENTA", -2000.0)),
         "Valor no válido en el total: -2000."},
        {"venta, total NaN", proc("REGISTRAVENTA", con(venta(), "TOTALVENTA", NaN)),
         "Valor no válido en el total: nan."},
        {"venta, descuento de diez cifras",
         proc("REGISTRAVENTA", con(venta(), "DESCUENTOVENTA", 1e9)),
         "Valor no válido en el descuento: 1000000000."},
        {"venta, subtotal 2.5e18", proc("REGISTRAVENTA", con(venta(), "SUBTOTALVENTA", 2.5e18)),
         "Valor no válido en el subtotal: 2.5e18."},
        {"venta, boleta fiscal -2", proc("REGISTRAVENTA", con(venta(), "BOLETAFISCAL", -2.0)),
         "Valor no válido en la boleta fiscal: -2."},
        {"venta, línea de cantidad infinita", Trabajo([](bd::Transaccion &t) {
             // Only the line is bad here: the header still matches a 2000 line, so the refusal has
             // to come from the line check, which names the product.
             t.ejecutar("update TMPVENTA set CANTIDAD = ? where CAJA = 'CAJA1'", {Inf});
             t.procedimiento("REGISTRAVENTA", venta());
         }),
         "Valor no válido en la cantidad de 0001: inf."},
        {"crédito, parte -1e9",
         proc("REGISTRACREDITO", con(con(credito(), "TIPOPAGO", 3), "PARTE", -1e9)),
         "Valor no válido en la parte a crédito: -1000000000."},
        {"crédito, parte sobre el total",
         proc("REGISTRACREDITO", con(con(credito(), "TIPOPAGO", 3), "PARTE", 2500.0)),
         "La parte a crédito (2500) supera el total (2000)."},
        {"crédito, cliente inexistente",
         proc("REGISTRACREDITO", con(credito(), "RUT", "999999999")),
         "El cliente 999999999 no está registrado."},
        {"crédito, tipo de pago 9", proc("REGISTRACREDITO", con(credito(), "TIPOPAGO", 9)),
         "Valor no válido en el tipo de crédito: 0, 0, 9."},
        {"crédito, total NaN", proc("REGISTRACREDITO", con(credito(), "TOTAL", NaN)),
         "Valor no válido en el total: nan."},
        // The header must agree with the lines it is saved over (2000 in this box's window).
        {"venta, cabecera de 1000 sobre líneas de 2000",
         proc("REGISTRAVENTA",
              con(con(con(venta(), "SUBTOTALVENTA", 1000.0), "TOTALVENTA", 1000.0), "AFECTO",
                  1000.0)),
         "La venta no cuadra con sus líneas: subtotal 1000, descuento 0, total 1000, parte al "
         "contado 0; líneas 2000."},
        {"venta, descuento sobre el subtotal",
         proc("REGISTRAVENTA", con(venta(), "DESCUENTOVENTA", 3000.0)),
         "La venta no cuadra con sus líneas: subtotal 2000, descuento 3000, total 2000, parte al "
         "contado 0; líneas 2000."},
        {"venta, total sobre el subtotal",
         proc("REGISTRAVENTA", con(venta(), "TOTALVENTA", 9000.0)),
         "La venta no cuadra con sus líneas: subtotal 2000, descuento 0, total 9000, parte al "
         "contado 0; líneas 2000."},
        {"venta, parte al contado sobre el total",
         proc("REGISTRAVENTA", con(venta(), "TOTALCONBOL", 5000.0)),
         "La venta no cuadra con sus líneas: subtotal 2000, descuento 0, total 2000, parte al "
         "contado 5000; líneas 2000."},
        // The customer's limit and state hold in the procedure, under the totals row's lock.
        {"crédito, 900 millones sobre un máximo de 50000",
         proc("REGISTRACREDITO", con(credito(), "TOTAL", 9e8)),
         "El crédito boleta del cliente 111111111 pasaría de 1000 a 900001000, sobre su máximo "
         "de 50000."},
        {"crédito, parte sobre el máximo",
         proc("REGISTRACREDITO",
              con(con(con(credito(), "TOTAL", 80000.0), "TIPOPAGO", 3), "PARTE", 60000.0)),
         "El crédito boleta del cliente 111111111 pasaría de 1000 a 61000, sobre su máximo de "
         "50000."},
        {"crédito, deuda ya en el máximo", Trabajo([](bd::Transaccion &t) {
             // Raising the stored debt to exactly the maximum shows that the limit check adds the
             // new amount first: 50000 + 10 = 50010 is over 50000.
             t.ejecutar("update TOTDEUDA set DEUDABOLETA = 50000");
             t.procedimiento("REGISTRACREDITO", con(credito(), "TOTAL", 10.0));
         }),
         "El crédito boleta del cliente 111111111 pasaría de 50000 a 50010, sobre su máximo de "
         "50000."},
        {"crédito, libreta cerrada",
         proc("REGISTRACREDITO", con(con(credito(), "TIPOCREDITO", 1), "TIPOPAGO", 2)),
         "El cliente 111111111 tiene cerrado el crédito libreta."},
        {"crédito, cliente cerrado", Trabajo([](bd::Transaccion &t) {
             // State 3 on the customer's master row is the one REGISTRACREDITO reports as closed
             // receipt credit.
             t.ejecutar("update MAESDEUR set ESTADOCREDITO = 3");
             t.procedimiento("REGISTRACREDITO", credito());
         }),
         "El cliente 111111111 tiene cerrado el crédito boleta."},
        {"crédito, cliente sin crédito boleta", Trabajo([](bd::Transaccion &t) {
             // Credit type 1 with state 2 leaves the customer without receipt credit, so the
             // refusal names the missing permission rather than a closed account.
             t.ejecutar("update MAESDEUR set TIPOCREDITO = 1, ESTADOCREDITO = 2");
             t.procedimiento("REGISTRACREDITO", credito());
         }),
         "El cliente 111111111 no está habilitado para crédito boleta."},
        // The journal's own codes move the drawer their own way, whoever writes the row.
        {"movimiento de caja, ingreso negativo", proc("MOVIMIENTOCAJA", movimiento(10, -5e8)),
         "Valor no válido en el monto del código de caja 10: -500000000."},
        {"movimiento de caja, pago de deuda negativo", proc("MOVIMIENTOCAJA", movimiento(15, -1)),
         "Valor no válido en el monto del código de caja 15: -1."},
        {"movimiento de caja, retiro que sube la caja", proc("MOVIMIENTOCAJA", movimiento(-1, 700)),
         "Valor no válido en el monto del código de caja -1: 700."},
        {"movimiento de caja, código 42", proc("MOVIMIENTOCAJA", movimiento(42, 5)),
         "Valor no válido en el código de caja: 42."},
        {"ajuste de caja, -1e6", proc("AJUSTECAJA", ajuste(10, -1e6)),
         "Valor no válido en el monto: -1000000."},
        {"ajuste de caja, 1e18", proc("AJUSTECAJA", ajuste(10, 1e18)),
         "Valor no válido en el monto: 1e18."},
        {"ajuste de caja, 0", proc("AJUSTECAJA", ajuste(-1, 0.0)),
         "Valor no válido en el monto: 0."},
        {"ajuste de caja, caja 999", proc("AJUSTECAJA", ajuste(10, 5.0, 999)),
         "La caja 999 no está registrada."},
        {"ajuste de caja, código 42", proc("AJUSTECAJA", ajuste(42, 5.0)),
         "Valor no válido en el código de caja: 42."},
        {"salida a sala, -50", proc("SALIDASALAVENTAS", salida(-50, "N")),
         "Valor no válido en la cantidad: -50."},
        {"salida a sala, bodega X", proc("SALIDASALAVENTAS", salida(1, "X")),
         "Valor no válido en BODEGA: X."},
        {"salida a sala, NaN", proc("SALIDASALAVENTAS", salida(NaN, "N", "0002")),
         "Valor no válido en la cantidad: nan."},
        {"salida a sala, un millón", proc("SALIDASALAVENTAS", salida(1e6, "N", "0002")),
         "Valor no válido en la cantidad: 1000000."},
        {"salida a sala, 0.4 unidades", proc("SALIDASALAVENTAS", salida(0.4, "N")),
         "Valor no válido en la cantidad: 0.4."},
        {"compra, cantidad NaN", compraCon(NaN, 600),
         "Valor no válido en la cantidad de 0001: nan."},
        {"compra, cantidad 0", compraCon(0, 600), "Valor no válido en la cantidad de 0001: 0."},
        {"compra, costo negativo", compraCon(2, -600),
         "Valor no válido en el costo de 0001: -600."},
        {"compra archivada, cantidad infinita", compraCon(Inf, 600, "ARCHIVACOMPRA", archivo),
         "Valor no válido en la cantidad de 0001: inf."},
        {"compra archivada, costo NaN", compraCon(2, NaN, "ARCHIVACOMPRA", archivo),
         "Valor no válido en el costo de 0001: nan."},
        {"compra archivada, RAPIDA 2",
         compraCon(2, 600, "ARCHIVACOMPRA", con(archivo, "RAPIDA", 2)),
         "Valor no válido en RAPIDA: 2."},
        {"compra archivada, sin fecha",
         compraCon(2, 600, "ARCHIVACOMPRA", con(archivo, "HOY", QVariant())),
         "Valor no válido en HOY: vacío."},
        {"compra archivada, caja inexistente",
         proc("ARCHIVACOMPRA", con(archivo, "CAJA", "CAJA999")),
         "La caja CAJA999 no está registrada."},
        // A whole document under a box no till has: it would file but for the box.
        {"compra, caja inexistente", Trabajo([](bd::Transaccion &t) {
             // A complete header and line under CAJA999, so the box is the only thing that can
             // make the filing fail.
             t.ejecutar("insert into COMPRASTEMP (CAJA, TIPODOC, IVA, ESCOMPRA, TOTAL) values "
                        "('CAJA999', 0, 0, 0, 600)");
             t.ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, CANTIDAD, "
                        "COSTOBRUTOUNITARIO) values ('CAJA999', '0001', 1, 600)");
             t.procedimiento("REGISTRACOMPRA", {{"CAJA", "CAJA999"}});
         }),
         "La caja CAJA999 no está registrada."},
        // The data routines, before any SQL.
        {"movimiento de caja, NaN", Trabajo([&](bd::Transaccion &t) {
             // The routine refuses NaN before any SQL, so its message differs from the procedures'
             // and says nothing was stored.
             APICaja::RegistraAjusteCaja(t, ahora.date(), ahora, 10, NaN, "", "Sencillo", "ana", 1);
         }),
         "Valor no válido en el monto: nan. No se grabó nada."},
        {"movimiento de caja, infinito", Trabajo([&](bd::Transaccion &t) {
             APICaja::RegistraAjusteCaja(t, ahora.date(), ahora, -1, Inf, "", "Retiro", "ana", 1);
         }),
         "Valor no válido en el monto: inf. No se grabó nada."},
        {"traspaso, NaN",
         Trabajo([](bd::Transaccion &t) { DatosBodega::Mover(t, "0002", NaN, false, 1); }),
         "Valor no válido en la cantidad: nan. No se grabó nada."},
        {"traspaso, 0",
         Trabajo([](bd::Transaccion &t) { DatosBodega::Mover(t, "0002", 0, false, 1); }),
         "Valor no válido en la cantidad: 0. No se grabó nada."},
        {"ajuste de stock, sala NaN", ajusteStock({NaN, 6}, std::nullopt),
         "Valor no válido en el stock de sala: nan. No se grabó nada."},
        {"ajuste de stock, bodega infinita", ajusteStock({4, Inf}, std::nullopt),
         "Valor no válido en el stock de bodega: inf. No se grabó nada."},
        {"ajuste de stock, precio NaN", ajusteStock({4, 6}, DatosBodega::Precios{600, 25, NaN}),
         "Valor no válido en el precio: nan. No se grabó nada."},
        {"línea de compra, NaN",
         Trabajo([](bd::Transaccion &t) { DatosCompra::GrabarLinea(t, "CAJA1", linea(NaN)); }),
         "Valor no válido en la cantidad: nan. No se grabó nada."},
        {"línea de compra, 0",
         Trabajo([](bd::Transaccion &t) { DatosCompra::GrabarLinea(t, "CAJA1", linea(0)); }),
         "Valor no válido en la cantidad: 0. No se grabó nada."},
        {"pago de deuda, NaN", pago(NaN),
         "Valor no válido en el monto a pagar: nan. No se grabó nada."},
        {"pago de deuda, 1e18", pago(1e18),
         "Valor no válido en el monto a pagar: 1e+18. No se grabó nada."},
        {"pago de deuda, RUT sin cliente", pago(500, "999999999"), "Cliente no registrado."},
        {"cuenta del evento, NaN", evento(NaN),
         "Valor no válido en el total del evento: nan. No se grabó nada."},
        {"puntos, sumados negativos", puntos(-5, 0),
         "Valor no válido en los puntos sumados: -5. No se grabó nada."},
        {"puntos, canje de trece cifras", puntos(0, 1000000000000LL),
         "Valor no válido en los puntos canjeados: 1e+12. No se grabó nada."},
    };
    // One snapshot for every case: a case that left anything behind would also make each later
    // comparison fail, not only its own.
    const QStringList antes = contenido();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QString mensaje;
        try {
            // If Guardar returns, the case was accepted: ADD_FAILURE records that, and the empty
            // mensaje also fails the message check below.
            MainDataModule->Guardar(c.trabajo);
            ADD_FAILURE() << "aceptado";
        } catch (const bd::Error &e) {
            // MensajeErrorBase reduces the error to the text the operator would read, which is
            // what the cases list.
            mensaje = MensajeErrorBase(e);
        }
        EXPECT_EQ(mensaje.toStdString(), c.mensaje);
        // Checked even when the message matched, since a guard could refuse after writing part of
        // the save.
        EXPECT_EQ(contenido(), antes);
    }
    // The same values within bounds go through: the refusals above are the guards', not the
    // fixture's.
    MainDataModule->Guardar([&](bd::Transaccion &t) {
        // All six calls go in one save, so they share a single transaction.
        t.procedimiento("REGISTRAVENTA", venta());
        t.procedimiento("REGISTRACREDITO", con(con(credito(), "TIPOPAGO", 3), "PARTE", 1500.0));
        t.procedimiento("AJUSTECAJA", ajuste(10, 12.5));
        // A sale's payment line, rounding here, goes either way.
        t.procedimiento("MOVIMIENTOCAJA", con(movimiento(0, -4), "CAUSA", "REDONDEO"));
        t.procedimiento("SALIDASALAVENTAS", salida(2.5, "N", "0002"));
        t.ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, CANTIDAD, COSTOBRUTOUNITARIO) "
                   "values ('CAJA1', '0001', 1, 600)");
        t.procedimiento("ARCHIVACOMPRA", archivo);
    });
    // 1000 seeded debt plus the 1500 part; the cash part of the 2000 does not go on the debt.
    EXPECT_DOUBLE_EQ(T().escalar("select DEUDABOLETA from TOTDEUDA").toDouble(), 2500);
    // The box total, starting from zero: the 2000 cash sale, plus the 12.5 code-10 adjustment,
    // minus the 4 of rounding.
    EXPECT_DOUBLE_EQ(T().escalar("select TOTALCAJA from MAESTCJ where ID = 1").toDouble(),
                     2000 + 12.5 - 4);
    // 0002's room stock of 4 plus the 2.5 moved out of store N.
    EXPECT_DOUBLE_EQ(
        T().escalar("select ACTUALSALA from MAESTOCK where CODIDBASICO = '0002'").toDouble(), 6.5);
    // ARCHIVACOMPRA turns the work rows into exactly one COMPRAS row.
    EXPECT_EQ(T().escalar("select count(*) from COMPRAS").toInt(), 1);
    EXPECT_DOUBLE_EQ(
        T().escalar("select ACTUALNEGOCIO from MAESTOCK where CODIDBASICO = '0001'").toDouble(),
        10 - 2 + 1); // the sale took two, the purchase brought one
}
