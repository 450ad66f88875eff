/*
 * Drives the reports menu end to end under GoogleTest. The Menu fixture seeds a fresh database
 * with two tills and two families, pins the clock, VAT and till number, and sends every report to
 * one PDF in the temporary folder. Each test registers the message it expects, queues a script for
 * the next options dialog with confirmar or cancelar, and only then presses a button with pulsar.
 * It then checks the PDF's text or the work tables (CUADRO, RANKFAM, RANKING, DETOPVTA) that the
 * report filled. Other tests call the Calculos functions and report runners directly, a database
 * procedure that spreads cash over sale lines, the shift totals written to a Paradox table, and
 * two connections filling the goods table at the same time.
 */
#include "reports/MenuInformes.h"

#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/Rutas.h"
#include "platform/Pantallas.h"
#include "platform/Paradox.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "reports/Calculos.h"
#include "reports/DialogoInforme.h"
#include "reports/Form_MasInf.h"
#include "tests/reports/TextoPdf.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace Informes;

namespace {

// The clock is pinned to this date in SetUp. The seeded sales and the dates typed into the dialogs
// are set relative to it, so changing it changes which rows fall inside each period.
const QDate Hoy(2026, 12, 14);

// Each test gets a new instance: a fresh database from BaseFresca, a new options dialog and menu,
// and the scripted responder installed for dialogs and messages.
class Menu : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // With the clock pinned, "today" in the reports is the same on every run. TearDown clears
        // it with an empty QDateTime.
        Reloj::fijar(QDateTime(Hoy, QTime(10, 0)));
        // VAT and till number are global settings that the report code reads. TearDown sets them
        // back to zero so later tests start from the same state.
        Ajustes::Actual().tienda.IVA = 0.19;
        Ajustes::Actual().caja.NumeroCaja = 7;
        // Every report from the menu goes to this one file. Tests tell an emitted report from a
        // cancelled or empty one by whether the file exists, so they remove it before a run whose
        // absence they check.
        pdf = dir->path() + "/menu.pdf";
        dm->Guardar([&](bd::Transaccion &t) {
            Semilla::Sembrar(
                t, {Semilla::Caja{1, "CAJA 1", "PC1"}, Semilla::Caja{2, "CAJA 2", "PC2"}});
            // VARIOS rows with TIPOITEM 2 appear in the dialog's family list; the VACIA case later
            // relies on this to add a family.
            for (const char *f : {"BEBIDAS", "LACTEOS"})
                t.ejecutar("insert into VARIOS (ITEM, TIPOITEM) values (?, 2)", {f});
        });
        // The scripts from confirmar and cancelar fill and click this dialog's widgets. TearDown
        // resets it after the menu.
        opciones = std::make_unique<TDatosInforme>();
        menu = std::make_unique<TMenuInformes>();
        // Sends the menu's output to the PDF path in the temporary folder.
        menu->Destino = {Informe::Salida::Pdf, 1, pdf};
        // From here on, dialogs and messages reach the responder. r.espera registers the message
        // that the next report must show.
        Dialogos::instalar(&r);
    }
    // Undoes SetUp in reverse order: the responder is uninstalled before the widgets are
    // destroyed, then clock and settings are reset, and the database is dropped last.
    void TearDown() override {
        Dialogos::instalar(nullptr);
        menu.reset();
        opciones.reset();
        Reloj::fijar({});
        Ajustes::Actual().caja.NumeroCaja = 0;
        Ajustes::Actual().tienda.IVA = 0;
        BaseFresca::TearDown();
    }
    // The next options dialog is confirmed with these dates (and hours), after `llenar`.
    void confirmar(const QString &de, const QString &ha, std::function<void(TDatosInforme &)> llenar = {},
                   const QString &hoDe = "00:00", const QString &hoHa = "23:59") {
        // The script runs when the next dialog opens, not now, so it must be queued before pulsar.
        // It captures the strings by value because confirmar has returned by the time the dialog
        // appears.
        Pantallas::encolarGuion([=, this](QDialog *) {
            // "OK" takes what the boxes show.
            opciones->FechDe->setText(de);
            opciones->FechHa->setText(ha);
            opciones->HoDe->setText(hoDe);
            opciones->HoHa->setText(hoHa);
            // llenar runs after the four boxes are set, so it can override them or fill other
            // widgets such as the till, family or code.
            if (llenar)
                llenar(*opciones);
            opciones->OK->click();
        });
    }
    // Queues a script that records the kind and the title the dialog opened with and then closes
    // it with Terminar. The test reads tipo and titulo after the press.
    void cancelar() {
        Pantallas::encolarGuion([this](QDialog *) {
            tipo = opciones->Tipo();
            titulo = opciones->Titulo->text();
            opciones->Terminar->click();
        });
    }
    // Presses a button the way a user would, with focus and Return. The menu is shown first so the
    // focus and the key event take effect. Because this helper returns void, ASSERT_NE only leaves
    // the helper: a missing button fails the test, but the caller keeps running.
    void pulsar(const char *boton) {
        auto *b = menu->findChild<QPushButton *>(boton);
        ASSERT_NE(b, nullptr) << boton;
        menu->show();
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
    }
    // Returns empty text when no PDF was written, so a contains() check then fails instead of
    // breaking.
    QString texto() { return QFile::exists(pdf) ? TextoPdf(pdf) : QString(); }
    // Seeds an active product with net cost and price, frozen stock values at cost and at sale
    // price, and current stock. The counter n is static, so product numbers keep growing across
    // calls and across tests in the same process.
    void producto(const char *cod, const char *fam, double costoNeto, double precioNeto,
                  double existCosto = 0, double existVenta = 0, double stock = 0) {
        static int n = 1;
        dm->Guardar([&](bd::Transaccion &t) {
            Semilla::Sembrar(t, Semilla::Producto{.codigo = cod,
                                                  .descripcion = QString("Producto %1").arg(cod),
                                                  .numero = n++,
                                                  .costoNeto = costoNeto,
                                                  .precioNeto = precioNeto,
                                                  .estado = "ACTIVO",
                                                  .familia = fam,
                                                  .existPCosto = existCosto,
                                                  .existPVenta = existVenta,
                                                  .stock = Semilla::Stock{.actualNegocio = stock}});
        });
    }
    // Writes one TRXSTOCK row with FECHA at the day's midnight and HORA at the full instant. ini
    // and fin go to STOCKINI and STOCKFIN.
    void movimiento(QDateTime cuando, int tipo, const char *cod, double cant, double ini,
                    double fin) {
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                       "STOCKINI, STOCKFIN) values (?, ?, ?, ?, ?, ?, ?)",
                       {QDateTime(cuando.date(), QTime(0, 0)), cuando, tipo, cod, cant, ini, fin});
        });
    }
    // One sale line, in brace-list order: quantity, price, net price, net cost and discount.
    struct Linea {
        const char *cod;
        double cant, precio, neto, costo, descuento;
    };
    // Seeds operation nro with document number nro + 1000, dated at midnight. tipo and formaPago
    // go to the header as given, and contado is stored as nroOperCredito.
    void operacion(int nro, QDate dia, int tipo, std::initializer_list<Linea> lineas,
                   int formaPago = 0, int contado = 0) {
        dm->Guardar([&](bd::Transaccion &t) {
            Semilla::Venta v{.numero = nro,
                             .tipo = tipo,
                             .descuento = 0,
                             .formaPago = formaPago,
                             .nroDoc = nro + 1000,
                             .nroOperCredito = contado,
                             .fecha = QDateTime(dia, QTime(0, 0))};
            double total = 0;
            for (const Linea &l : lineas) {
                v.lineas.append({.codigo = l.cod,
                                 .cantidad = l.cant,
                                 .costoNeto = l.costo,
                                 .precioVenta = l.precio,
                                 .precioNeto = l.neto,
                                 .descuento = l.descuento,
                                 .vendedor = 1});
                // The header total is the sum of quantity times price less each line's discount.
                // For {2, 500, .., 50} and {1, 30, ..} that is 950 + 30 = 980, the total the
                // detail report prints.
                total += l.cant * l.precio - l.descuento;
            }
            v.subtotal = v.total = total;
            Semilla::Sembrar(t, v);
        });
    }
    // The column name is spliced into the SQL text and only the code is bound, so only fixed
    // column names from the tests go in.
    double cuadro(const char *cod, const char *col) {
        return dm->Leer([&](bd::Transaccion &t) {
                     return t.escalar(QString("select %1 from CUADRO where CODIGO = ?").arg(col),
                                      {cod});
                 })
            .toDouble();
    }
    // The table name is spliced into the SQL in the same way as in cuadro.
    int filas(const char *tabla) {
        return dm->Leer([&](bd::Transaccion &t) {
                     return t.escalar(QString("select count(*) from %1").arg(tabla));
                 })
            .toInt();
    }
    RespondedorGuion r;
    std::unique_ptr<TDatosInforme> opciones;
    std::unique_ptr<TMenuInformes> menu;
    QString pdf;
    // The cancel script writes these. Each case resets them first, so a dialog that never opened
    // leaves 0 and an empty title.
    int tipo = 0;
    QString titulo;
};

} // namespace

// Each button asks its kind with its title; a cancel runs nothing and changes no table.
TEST_F(Menu, CadaBotonPideSuTipoYCancelarNoCorreNada) {
    // One product and one sale give any report that did run some data to write. The empty tables
    // at the end then show that the cancels ran nothing.
    producto("0001", "BEBIDAS", 100, 150);
    operacion(1, Hoy, 0, {{"0001", 1, 200, 150, 100, 0}});
    struct {
        const char *boton;
        int tipo;
        const char *titulo;
        const char *mensaje; // nullptr: nothing is shown
    } casos[] = {
        {"Caja", 20, "Movimientos de Caja", "Emisión de Informe Anulada."},
        {"Stock", 30, "Movimientos de Stock", "Emisión de Informe Anulada."},
        {"AjusStock", 80, "Ajustes Autorizados Stock", "Emisión de Informe Anulada."},
        {"Descuentos", 50, "Descuentos por Periodo", "Emisión de Informe Anulada."},
        {"AjuCaja", 20, "Ajustes Autorizados de Caja", "Emisión de Informe Anulada."},
        {"CuadroMercaderia", 200, "Cuadro de Mercaderías", "Emisión de Informe Anulada."},
        {"Compras", 10, "Compras Totalizadas", "Emisión de Informe Anulada."},
        {"ComprasTot", 50, "Compras Totalizadas", "Emisión de Informe Anulada."},
        {"ListComp", 50, "Listado de Compras por Periodo", "Emision Cancelada"},
        {"detalle", 60, "Detalle Operación Venta", "Emisión de Informe Anulada."},
        {"Cartola", 31, "Cartola Cliente", "Emisión de Informe Anulada."},
        {"Deudores", 50, "Varios Deudores", "Emisión de Informe Anulada."},
        {"UtilPeriodo", 50, "Utilidades por Período", "Emisión de Informe Anulada."},
        {"VentasBrutas", 40, "Ventas Brutas", "Emisión de Informe Anulada."},
        {"Inventario", 90, "Inventario de Productos", "Emisión de Informe Anulada."},
        {"Codificacion", 90, "Codificación de Productos", "Emisión de Informe Anulada."},
        {"UtilProducto", 30, "Utilidades por Producto", "Emisión de Informe Anulada."},
        {"InfRanking", 100, "Ranking", nullptr},
        {"BbtRankFam", 100, "Detalle Ventas por Familia", nullptr},
    };
    for (const auto &c : casos) {
        tipo = 0;
        titulo.clear();
        // Only buttons with a message register one; InfRanking and BbtRankFam cancel without
        // showing any.
        if (c.mensaje)
            r.espera(c.mensaje);
        cancelar();
        pulsar(c.boton);
        EXPECT_EQ(tipo, c.tipo) << c.boton;
        EXPECT_EQ(titulo, c.titulo) << c.boton;
        // No pending scripts means a dialog did open and used up the queued cancel.
        EXPECT_EQ(Pantallas::guionesPendientes(), 0) << c.boton;
        EXPECT_FALSE(QFile::exists(pdf)) << c.boton;
        // Only after the standard cancel message must the focus land on the menu's Terminar
        // button. ListComp's other message and the two silent buttons are not checked.
        if (c.mensaje && QByteArray(c.mensaje) == "Emisión de Informe Anulada.") {
            EXPECT_EQ(menu->focusWidget(), menu->Terminar) << c.boton;
        }
    }
    // Although a sale exists, no work table gained a row.
    EXPECT_EQ(filas("CUADRO"), 0);
    EXPECT_EQ(filas("RANKFAM"), 0);
    EXPECT_EQ(filas("RANKING"), 0);
    EXPECT_EQ(filas("DETOPVTA"), 0);
}

// No script is queued: Proveedores opens no options dialog and writes its listing at once.
TEST_F(Menu, ProveedoresSinDialogo) {
    pulsar("Proveedores");
    EXPECT_TRUE(texto().contains("Listado de Proveedores"));
}

// The drawer's journal of the chosen box: the balances are the first and the last row written,
// also when a sale's rows share their time; position 24 is this computer's box.
TEST_F(Menu, MovimientosDeCajaDeLaCajaElegida) {
    const QDateTime venta(Hoy, QTime(9, 30));
    // Till 2 gets a 5000 row at 8:00, then three sale rows and a 700 withdrawal, all sharing 9:30.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(Hoy, QDateTime(Hoy, QTime(8, 0)), 10, 5000, "Ana",
                                            "Sencillo", "ana", 2));
    const std::pair<const char *, double> sale[] = {
        {"EFECTIVO", 1000}, {"REDONDEO", -3}, {"T. DEBITO", 2500}};
    for (const auto &[causa, monto] : sale)
        ASSERT_TRUE(APICaja::RegistraAjusteCaja(Hoy, venta, 0, monto, "", causa, "ana", 2));
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(Hoy, venta, -1, 700, "Ana", "Retiro", "ana", 2));
    // A row for till 1 must appear neither in till 2's report nor in its balance.
    ASSERT_TRUE(APICaja::RegistraAjusteCaja(Hoy, venta, 0, 999, "", "EFECTIVO", "ana", 1));
    // The balance the API keeps for till 2 is what the report must print as the final balance.
    const double saldo = APICaja::ObtenerSaldoCaja(2);
    confirmar("14/12/2026", "14/12/2026",
              [](TDatosInforme &d) { d.ComboCaja->setCurrentIndex(d.ComboCaja->findText("CAJA 2")); });
    pulsar("Caja");
    const QString t = texto();
    EXPECT_TRUE(t.contains(QString::fromUtf8("Caja: CAJA 2 (N° 2)"))) << t.toStdString();
    // The 8:00 row is the first of the day, and the opening balance prints 0, so the opening is
    // the balance before that row.
    EXPECT_TRUE(t.contains(QRegularExpression("Saldo inicial\\s+0\\b")));
    EXPECT_TRUE(t.contains(QRegularExpression(QString("Saldo final\\s+%1\\b").arg(saldo))))
        << saldo << t.toStdString();
    // 5000 + 1000 - 3 + 2500 - 700 = 7797: the withdrawal subtracts, and till 1's 999 is not
    // included.
    EXPECT_EQ(saldo, 5000 + 1000 - 3 + 2500 - 700);
    EXPECT_TRUE(t.contains(QRegularExpression("Efectivo\\s+1000\\b")));
    EXPECT_TRUE(t.contains(QRegularExpression("Redondeo\\s+-3\\b")));
    // Each cause is printed under its own label, so T. DEBITO appears as T. Débito.
    EXPECT_TRUE(t.contains(QRegularExpression("T. Débito\\s+2500\\b")));
    EXPECT_TRUE(t.contains(QRegularExpression("Retiros\\s+700\\b")));

    // The PDF is removed so the next check can tell whether the day before, which has no rows for
    // till 2, wrote a new one.
    QFile::remove(pdf);
    r.espera("No existe información para el periodo consultado");
    confirmar("13/12/2026", "13/12/2026",
              [](TDatosInforme &d) { d.ComboCaja->setCurrentIndex(d.ComboCaja->findText("CAJA 2")); });
    pulsar("Caja");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Menu, MensajesDeLasBusquedas) {
    producto("0001", "BEBIDAS", 100, 150);
    dm->Guardar([&](bd::Transaccion &t) {
        Semilla::Sembrar(
            t, Semilla::Cliente{.id = 1, .rut = "1K", .codInterno = "77", .nombre = "Ana"});
    });
    // Each code goes into the Vendedor box. These dialogs read it as the product code, the client
    // code or the operation number, as the messages show.
    struct {
        const char *boton, *codigo, *mensaje;
    } casos[] = {
        {"Stock", "0009", "Código de producto incorrecto."},
        {"Stock", "0001", "No se registra información para el período y producto consultado."},
        {"Cartola", "", "El Código de Vendedor no existe, no puede mostrar reporte."},
        {"Cartola", "78", "El Código de Vendedor no existe, no puede mostrar reporte."},
        {"detalle", "12.5", "El Número de operación \"12.5\" no es un número entero."},
        {"detalle", "doce", "El Número de operación \"doce\" no es un número entero."},
        {"detalle", "99999999999", "El Número de operación no existe, no puede mostrar reporte."},
        {"detalle", "41", "El Número de operación no existe, no puede mostrar reporte."},
    };
    // 99999999999 does not fit in an int, yet it is reported as a missing operation rather than as
    // a non-integer, unlike 12.5 and doce.
    for (const auto &c : casos) {
        r.espera(c.mensaje);
        const QString codigo = c.codigo;
        // The code is captured by value because the script runs only when pulsar opens the dialog.
        confirmar("1/12/2026", "14/12/2026", [codigo](TDatosInforme &d) { d.Vendedor->setText(codigo); });
        pulsar(c.boton);
        EXPECT_FALSE(QFile::exists(pdf)) << c.boton << " " << c.codigo;
    }
    r.espera("Debe eliger un nombre de Caja");
    // Index -1 leaves the till combo with no choice, which AjuCaja refuses with a message.
    confirmar("1/12/2026", "14/12/2026", [](TDatosInforme &d) { d.ComboCaja->setCurrentIndex(-1); });
    pulsar("AjuCaja");
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Menu, DetalleDeUnaOperacion) {
    producto("0001", "BEBIDAS", 100, 150);
    producto("0002", "BEBIDAS", 10, 20);
    operacion(41, Hoy, 0, {{"0001", 2, 500, 420, 100, 50}, {"0002", 1, 30, 25, 10, 0}});
    // Both dates are left empty and the report still runs: the operation number alone selects it.
    confirmar("", "", [](TDatosInforme &d) { d.Vendedor->setText("41"); });
    pulsar("detalle");
    const QString t = texto();
    EXPECT_TRUE(t.contains(QRegularExpression("Operación: 41\\s+Documento: 1041\\s+Fecha: 14/12/2026")))
        << t.toStdString();
    // Columns are code, description, quantity with three decimals, price, discount and line total.
    EXPECT_TRUE(t.contains(QRegularExpression("0001\\s+Producto 0001\\s+2,000\\s+500\\s+50\\s+950")));
    EXPECT_TRUE(t.contains(QRegularExpression("Total:\\s+980")));
    // Running the report leaves the operation's two lines in DETOPVTA.
    EXPECT_EQ(filas("DETOPVTA"), 2);
}

TEST_F(Menu, LecturasDeProductoOperacionYCliente) {
    producto("0001", "BEBIDAS", 100, 150);
    dm->Guardar([](bd::Transaccion &t) {
        // DESCRIPCION is set to null so the read below can show how Calculos::Producto treats it.
        t.ejecutar("update MAESPRDT set DESCRIPCION = null where CODIDBASICO = '0001'");
        Semilla::Sembrar(t,
                         Semilla::Producto{.codigo = "0002", .descripcion = "Pan", .numero = 99});
        Semilla::Sembrar(
            t, Semilla::Cliente{
                   .id = 1, .rut = "1K", .codInterno = "77", .nombre = "Ana", .priFechPago = 5});
    });
    operacion(41, Hoy, 0, {{"0001", 2, 500, 420, 100, 50}});
    const auto p = dm->Leer([](bd::Transaccion &t) { return Calculos::Producto(t, "0002"); });
    ASSERT_TRUE(p);
    EXPECT_EQ(p->codigo, "0002");
    EXPECT_EQ(p->descripcion, "Pan");
    const auto sin = dm->Leer([](bd::Transaccion &t) { return Calculos::Producto(t, "0001"); });
    ASSERT_TRUE(sin);
    EXPECT_EQ(sin->descripcion, "") << "a missing description reads as empty";
    // An unknown code gives an empty result rather than a product.
    EXPECT_FALSE(dm->Leer([](bd::Transaccion &t) { return Calculos::Producto(t, "0003"); }));

    // DetalleOperacion writes DETOPVTA, so it runs under Guardar. With one line of 2 x 500 - 50,
    // both the subtotal and the total are 950.
    const auto c = dm->Guardar([](bd::Transaccion &t) {
        return Calculos::DetalleOperacion(t, 41, Ajustes::Actual().caja.NumeroCaja);
    });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->operacion, 41);
    EXPECT_EQ(c->documento, 1041);
    EXPECT_EQ(c->fecha.date(), Hoy);
    EXPECT_DOUBLE_EQ(c->subtotal, 950);
    EXPECT_DOUBLE_EQ(c->descuento, 0);
    EXPECT_DOUBLE_EQ(c->total, 950);
    EXPECT_EQ(filas("DETOPVTA"), 1);
    // An unknown operation gives an empty result.
    EXPECT_FALSE(dm->Guardar([](bd::Transaccion &t) {
        return Calculos::DetalleOperacion(t, 42, Ajustes::Actual().caja.NumeroCaja);
    }));

    // The lookup is by the internal code 77, not by the rut. The unset phone and address read as
    // empty, and the unset second payment day reads as 0.
    const auto k = dm->Leer([](bd::Transaccion &t) { return Calculos::ClienteDeCartola(t, "77"); });
    ASSERT_TRUE(k);
    EXPECT_EQ(k->rut, "1K");
    EXPECT_EQ(k->codigo, "77");
    EXPECT_EQ(k->nombre, "Ana");
    EXPECT_EQ(k->fono, "");
    EXPECT_EQ(k->direccion, "");
    EXPECT_EQ(k->primerPago, 5);
    EXPECT_EQ(k->segundoPago, 0);
    EXPECT_FALSE(dm->Leer([](bd::Transaccion &t) { return Calculos::ClienteDeCartola(t, "78"); }));
}

// One fixture with every kind of movement: each column by hand.
TEST_F(Menu, CuadroDeMercaderiasColumnaPorColumna) {
    // The stored stock is 40, but SALDOANT 20 and SALDOPROXMES 22 match the STOCKINI of the first
    // movement in the period and the STOCKFIN of the last one.
    producto("0001", "BEBIDAS", 100, 150, 0, 0, 40);
    producto("0002", "BEBIDAS", 200, 300, 180, 250, 6.5); // no movement, frozen values
    // Only two CUADRO rows are counted below, and 0002 has one, so this VARIOS product 8000 gets
    // none.
    producto("8000", "VARIOS", 1, 1, 0, 0, 3);
    const QDate d(2026, 12, 1);
    movimiento(QDateTime(d.addDays(-1), QTime(9, 0)), 0, "0001", 99, 0, 0); // before
    movimiento(QDateTime(d.addDays(1), QTime(9, 0)), 8, "0001", 10, 20, 30);
    movimiento(QDateTime(d.addDays(2), QTime(10, 0)), 0, "0001", 4, 30, 26);
    movimiento(QDateTime(d.addDays(2), QTime(11, 0)), 3, "0001", 1, 26, 27);
    movimiento(QDateTime(d.addDays(3), QTime(9, 0)), 2, "0001", 2, 27, 25);
    movimiento(QDateTime(d.addDays(4), QTime(9, 0)), 12, "0001", 3, 25, 22);
    movimiento(QDateTime(d.addDays(4), QTime(9, 0)), 10, "0001", 0.5, 22, 22.5);
    movimiento(QDateTime(d.addDays(4), QTime(9, 0)), 11, "0001", 0.5, 22.5, 22);
    movimiento(QDateTime(Hoy, QTime(23, 59)), 9, "0001", 7, 22, 22);
    // 4 x 150 less 119 / 1.19 of discount; a customer return; 2.5 x 101 = 252.5 shrinkage.
    operacion(1, d.addDays(2), 0, {{"0001", 4, 200, 150, 100, 119}});
    // With one unit returned at 150 (cost 100), the expected VENTASPVENTA 350 is 600 - 100 - 150
    // and VENTASPCOSTO 300 is 400 - 100.
    operacion(2, d.addDays(2), 3, {{"0001", 1, 200, 150, 100, 0}});
    operacion(3, d.addDays(3), 2, {{"0001", 2.5, 200, 150, 101, 0}});
    operacion(4, d.addDays(-1), 0, {{"0001", 9, 200, 150, 100, 0}});
    // Document 1 holds 10 units at cost 100 with margin 50, giving the 1000 and 1500 added below.
    // Document 2 holds 3 at 100 with PVENTAAUX 160, giving the 300 and 480 subtracted.
    dm->Guardar([&](bd::Transaccion &t) {
        const char *doc = "insert into COMPRAS (NRODOC, FECHA, ESCOMPRA) values (?, ?, ?)";
        const char *lin = "insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, CANTIDAD, COSTONETO, "
                          "MARGEN, PVENTAAUX) values (?, '0001', ?, ?, ?, ?)";
        t.ejecutar(doc, {1, QDateTime(d.addDays(1), QTime(0, 0)), 0});
        t.ejecutar(lin, {1, 10, 100, 50, 0});
        t.ejecutar(doc, {2, QDateTime(d.addDays(4), QTime(0, 0)), 1});
        t.ejecutar(lin, {2, 3, 100, 0, 160});
    });
    // Fills CUADRO inside the write transaction for the period from d to today at VAT 0.19.
    const auto r1 = dm->Guardar([&](bd::Transaccion &t) {
        return Calculos::LlenarCuadro(t, d, Hoy, 0.19, false, false);
    });
    ASSERT_EQ(r1, Calculos::ResultadoCuadro::Listo);
    struct {
        const char *cod, *col;
        double valor;
    } esperado[] = {
        {"0001", "SALDOANT", 20},        {"0001", "PRIMERSALDOANT", 1}, {"0001", "SALDOPROXMES", 22},
        {"0001", "VENTASMES", 3},        {"0001", "COMPRASMES", 10},    {"0001", "MERMASDEV", 5},
        {"0001", "OTRASENTRADAS", 0.5},  {"0001", "OTRASSALIDAS", 0.5}, {"0001", "TOTALEXIST", 25},
        {"0001", "VENTASPVENTA", 350},   {"0001", "VENTASPCOSTO", 300}, {"0001", "PRECIOCOSTO", 100},
        {"0001", "PRECIOVENTA", 150},
        // -252 (252.5 to the even 252) - 375 + purchase 1000 / 1500 - return 300 / 480,
        // then the opening 20 at the current net cost and price.
        {"0001", "EXISTPCOSTO", -252 + 1000 - 300 + 20 * 100},
        {"0001", "EXISTPVENTA", -375 + 1500 - 480 + 20 * 150},
        {"0001", "SALDOPCOSTO", 2200},   {"0001", "SALDOPVENTA", 3300},
        // 6.5 to the even 6, valued at the frozen 180 / 250.
        {"0002", "SALDOANT", 6},         {"0002", "SALDOPROXMES", 6},   {"0002", "TOTALEXIST", 6},
        {"0002", "EXISTPCOSTO", 1080},   {"0002", "EXISTPVENTA", 1500}, {"0002", "SALDOPCOSTO", 1200},
        {"0002", "SALDOPVENTA", 1800},   {"0002", "VENTASMES", 0},
    };
    for (const auto &e : esperado)
        EXPECT_DOUBLE_EQ(cuadro(e.cod, e.col), e.valor) << e.cod << " " << e.col;
    // Redondeo::Pesos rounds halves to the even peso, which is why 252.5 of shrinkage counts as
    // 252.
    EXPECT_EQ(Redondeo::Pesos(252.5), 252);
    EXPECT_EQ(filas("CUADRO"), 2);
    EXPECT_EQ(dm->Leer([&](bd::Transaccion &t) {
                  return t.escalar("select UE from CUADRO where CODIGO = '0001'");
              }).toString(),
              "NR");
}

TEST_F(Menu, CuadroParcialOficialYProductosVendidos) {
    producto("0001", "BEBIDAS", 100, 150, 0, 0, 40);
    producto("0002", "BEBIDAS", 200, 300, 180, 250, 6);
    // A VARIOS code whose frozen cost of 1 must come through unchanged after the run at ComboInf
    // index 1.
    producto("8010", "VARIOS", 5, 6, 1, 1, 3);
    movimiento(QDateTime(Hoy, QTime(9, 0)), 0, "0001", 4, 30, 26);
    auto congelado = [&](const char *cod) {
        return dm->Leer([&](bd::Transaccion &t) {
                     return t.escalar("select EXISTPCOSTO from MAESPRDT where CODIDBASICO = ?",
                                      {cod});
                 })
            .toDouble();
    };
    // Nothing moved in January: message, no report.
    r.espera("No existe información para el período consultado.");
    // January has no movements, so the dialog's message is shown and no PDF is written.
    confirmar("1/01/2026", "31/01/2026");
    pulsar("CuadroMercaderia");
    EXPECT_FALSE(QFile::exists(pdf));

    confirmar("14/12/2026", "14/12/2026");
    pulsar("CuadroMercaderia");
    EXPECT_TRUE(texto().contains("Cuadro de Mercaderías"));
    // The default choice writes no frozen values: 0001 keeps its seeded 0.
    EXPECT_EQ(congelado("0001"), 0);
    EXPECT_EQ(filas("CUADRO"), 2);

    // Products sold only, then the full table again.
    QFile::remove(pdf);
    menu->ModoCuadro = "R";
    confirmar("14/12/2026", "14/12/2026");
    pulsar("CuadroMercaderia");
    QString t = texto();
    EXPECT_TRUE(t.contains("Lista de Productos Vendidos")) << t.toStdString();
    EXPECT_TRUE(t.contains("Producto 0001"));
    EXPECT_FALSE(t.contains("Producto 0002"));
    // Only 0001 moved in the period, so only it keeps a row.
    EXPECT_EQ(filas("CUADRO"), 1);
    EXPECT_TRUE(menu->ModoCuadro.isEmpty());
    // The waiting label is hidden again once the report is done.
    EXPECT_FALSE(menu->Espera->isVisible());

    // ComboInf index 1 writes the net costs 100 and 200 into EXISTPCOSTO for 0001 and 0002, while
    // the VARIOS product 8010 keeps its seeded 1.
    confirmar("14/12/2026", "14/12/2026", [](TDatosInforme &d) { d.ComboInf->setCurrentIndex(1); });
    pulsar("CuadroMercaderia");
    EXPECT_TRUE(texto().contains("Cuadro de Mercaderías"));
    EXPECT_EQ(filas("CUADRO"), 2);
    EXPECT_EQ(congelado("0001"), 100);
    EXPECT_EQ(congelado("0002"), 200);
    EXPECT_EQ(congelado("8010"), 1);
}

TEST_F(Menu, VentasPorFamilia) {
    producto("0101", "BEBIDAS", 1, 1);
    producto("0102", "BEBIDAS", 1, 1);
    producto("0103", "LACTEOS", 1, 1);
    // Credit sale with 500 paid in cash over two lines of 1000: 250 cash and 750 credit each.
    operacion(10, Hoy, 1, {{"0101", 1, 1000, 0, 0, 0}, {"0102", 2, 500, 0, 0, 0}}, 3, 500);
    // A 2 x 300 cash sale raises 0101's cash to 250 + 600 = 850.
    operacion(11, Hoy, 0, {{"0101", 2, 300, 0, 0, 0}});
    operacion(12, Hoy, 3, {{"0103", 1, 400, 0, 0, 0}}); // returns only: left out
    // This 100 is where 0102's DEVCRED of 100 comes from.
    operacion(13, Hoy, 25, {{"0102", 1, 100, 0, 0, 0}});
    // The next day falls outside the period, so 7777 appears nowhere.
    operacion(14, Hoy.addDays(1), 0, {{"0101", 1, 7777, 0, 0, 0}});
    // An empty family name fills RANKFAM for every family.
    ASSERT_TRUE(dm->Guardar(
        [&](bd::Transaccion &t) { return Calculos::LlenarRankFam(t, Hoy, Hoy, QString()); }));
    auto cifra = [&](const char *cod, const char *col) {
        return dm->Leer([&](bd::Transaccion &t) {
                     return t.escalar(QString("select %1 from RANKFAM where CODIGO = ?").arg(col),
                                      {cod});
                 })
            .toDouble();
    };
    EXPECT_EQ(cifra("0101", "VTACTDO"), 850);
    EXPECT_EQ(cifra("0101", "VTACRED"), 750);
    EXPECT_EQ(cifra("0102", "VTACTDO"), 250);
    EXPECT_EQ(cifra("0102", "VTACRED"), 750);
    EXPECT_EQ(cifra("0102", "DEVCRED"), 100);
    // Only two rows: 0103 had nothing but a return.
    EXPECT_EQ(filas("RANKFAM"), 2);

    // A family that has no products shows the message, yet the report is still written, with an
    // empty RANKFAM.
    r.espera("No Existen productos para la Familia Seleccionada.");
    dm->Guardar([&](bd::Transaccion &t) {
        t.ejecutar("insert into VARIOS (ITEM, TIPOITEM) values ('VACIA', 2)");
    });
    confirmar("14/12/2026", "14/12/2026",
              [](TDatosInforme &d) { d.Familia->setCurrentIndex(d.Familia->findText("VACIA")); });
    pulsar("BbtRankFam");
    EXPECT_TRUE(texto().contains("Familia: VACIA"));
    EXPECT_EQ(filas("RANKFAM"), 0);

    confirmar("14/12/2026", "14/12/2026");
    pulsar("BbtRankFam");
    const QString t = texto();
    EXPECT_TRUE(t.contains("Familia: TODAS")) << t.toStdString();
    // Columns read 250 in cash, 750 on credit, 0, the 100 returned, and 250 + 750 - 100 = 900.
    EXPECT_TRUE(t.contains(QRegularExpression("0102\\s+Producto 0102\\s+250\\s+750\\s+0\\s+100\\s+900")));
}

// The database spreads a part-cash credit sale's cash over its lines by amount, each part
// rounded to pesos (ties to the even neighbour), the last line taking what the others leave;
// each line's amount is rounded first. One operation a day, read back line by line.
TEST_F(Menu, RepartoDelContado) {
    struct {
        double contado;
        QVector<double> montos, partes, creditos;
    } casos[] = {
        {500, {1000, 1000}, {250, 250}, {750, 750}},
        {500, {1000}, {500}, {500}},
        {100, {1, 1, 1}, {33, 33, 34}, {-32, -32, -33}},
        {0, {10, 20}, {0, 0}, {10, 20}},
        {5, {1, 1}, {2, 3}, {-1, -2}},
        {15, {1, 1}, {8, 7}, {-7, -6}},
        {100, {10, -10}, {0, 100}, {10, -110}},
        {10, {2.5, 7.5}, {2, 8}, {0, 0}},
        {30, {10, 10, 10}, {10, 10, 10}, {0, 0, 0}},
    };
    int n = 0;
    // Traced examples: with 5 over {1, 1}, the first share 2.5 rounds to 2 and the last takes 3,
    // so credits are 1 - 2 and 1 - 3. With 10 over {2.5, 7.5}, the amounts round first to 2 and 8,
    // the shares are 2 and 8, and the credits are 0.
    for (const auto &c : casos) {
        // One day per case, each with its own operation 100 + n, so a one-day window reads only
        // that case's lines.
        const QDate dia = Hoy.addDays(-n);
        dm->Guardar([&](bd::Transaccion &t) {
            // Codes count down from 0009, so writing order differs from code order. The check
            // below shows the rows come back in writing order.
            for (int i = 0; i < c.montos.size(); ++i)
                t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, "
                           "PRECIOVENTA, DESCUENTO) values (?, ?, 1, ?, 0)",
                           {100 + n, QString("%1").arg(9 - i, 4, 10, QChar('0')), c.montos[i]});
            t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, FORMAPAGO, "
                       "NROOPERCREDITO, FECHA) values (?, 1, 3, ?, ?)",
                       {100 + n, int(c.contado), QDateTime(dia, QTime(0, 0))});
        });
        const QVector<bd::Fila> filas = dm->Leer([&](bd::Transaccion &t) {
            // The window runs from the day's midnight to the next midnight.
            return t.consultar(
                "select CODIGO, CONTADO, CREDITO from REPARTOCONTADO(?, ?)",
                {QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))});
        });
        QVector<double> partes, creditos;
        QStringList codigos;
        for (const bd::Fila &f : filas) {
            codigos << f[0].toString();
            partes << f[1].toDouble();
            creditos << f[2].toDouble();
        }
        EXPECT_EQ(partes, c.partes) << c.contado;
        EXPECT_EQ(creditos, c.creditos) << c.contado;
        // In the order the lines were written.
        EXPECT_EQ(codigos.value(0), "0009") << c.contado;
        EXPECT_EQ(codigos.value(c.montos.size() - 1),
                  QString("%1").arg(9 - (c.montos.size() - 1), 4, 10, QChar('0')))
            << c.contado;
        ++n;
    }
}

// The cash part of a mixed payment goes to every line of its operation, whichever family
// each belongs to; a product repeated in it takes a part on each line; a product sold only
// that way has its row; the family list shows its own products only.
TEST_F(Menu, VentasPorFamiliaConPagoMixto) {
    producto("0101", "BEBIDAS", 1, 1);
    producto("0102", "BEBIDAS", 1, 1);
    producto("0103", "LACTEOS", 1, 1);
    producto("8000", "BEBIDAS", 1, 1);
    // 300 in cash over 600, 300 and 300: 150, 75 and the last 75.
    operacion(20, Hoy, 1,
              {{"0101", 2, 300, 0, 0, 0}, {"0103", 1, 300, 0, 0, 0}, {"0101", 1, 300, 0, 0, 0}}, 3,
              300);
    // 100 in cash over 0102 (250) and a code of no product (750): 25 and 75.
    operacion(21, Hoy, 1, {{"0102", 1, 250, 0, 0, 0}, {"9999", 1, 750, 0, 0, 0}}, 3, 100);
    // 8000 is a BEBIDAS product sold only for cash, so it shows only in the BEBIDAS list, with 50.
    operacion(22, Hoy, 0, {{"8000", 1, 50, 0, 0, 0}, {"0102", 1, 40, 0, 0, 0}});
    // Credit paid whole: no spread.
    operacion(23, Hoy, 1, {{"0101", 1, 10, 0, 0, 0}}, 2, 0);
    auto llenar = [&](const QString &familia) {
        return dm->Guardar(
            [&](bd::Transaccion &t) { return Calculos::LlenarRankFam(t, Hoy, Hoy, familia); });
    };
    auto filasRank = [&] {
        return dm->Leer([&](bd::Transaccion &t) {
            return t.consultar("select trim(CODIGO), VTACTDO, VTACRED, DEVCTDO, DEVCRED from "
                               "RANKFAM order by CODIGO");
        });
    };
    auto texto = [](const QVector<bd::Fila> &filas) {
        QStringList r;
        for (const bd::Fila &f : filas)
            r << QString("%1 %2 %3 %4 %5")
                     .arg(f[0].toString())
                     .arg(f[1].toDouble())
                     .arg(f[2].toDouble())
                     .arg(f[3].toDouble())
                     .arg(f[4].toDouble());
        return r.join(", ");
    };
    ASSERT_TRUE(llenar(QString()));
    EXPECT_EQ(texto(filasRank()), "0101 225 685 0 0, 0102 65 225 0 0, 0103 75 225 0 0");
    ASSERT_TRUE(llenar("BEBIDAS"));
    EXPECT_EQ(texto(filasRank()), "0101 225 685 0 0, 0102 65 225 0 0, 8000 50 0 0 0");
    ASSERT_TRUE(llenar("LACTEOS"));
    EXPECT_EQ(texto(filasRank()), "0103 75 225 0 0");
    // A family with products but no sales in the period: true, and no rows.
    producto("0201", "ASEO", 1, 1);
    ASSERT_TRUE(llenar("ASEO"));
    EXPECT_EQ(filas("RANKFAM"), 0);
    // A family name with no products returns false and leaves RANKFAM empty.
    EXPECT_FALSE(llenar("NINGUNA"));
    EXPECT_EQ(filas("RANKFAM"), 0);
}

TEST_F(Menu, RankingCubreElUltimoDia) {
    producto("0101", "BEBIDAS", 1, 1);
    producto("0103", "LACTEOS", 1, 1);
    operacion(1, Hoy, 0, {{"0101", 3, 100, 0, 0, 0}});
    operacion(2, Hoy, 0, {{"0103", 1, 999, 0, 0, 0}});
    operacion(3, Hoy, 3, {{"0101", 1, 100, 0, 0, 0}});
    operacion(4, Hoy.addDays(1), 0, {{"0101", 1, 5555, 0, 0, 0}});
    // Two-digit years are typed, and the header echoes them as typed.
    confirmar("14/12/26", "14/12/26",
              [](TDatosInforme &d) { d.Familia->setCurrentIndex(d.Familia->findText("BEBIDAS")); });
    pulsar("InfRanking");
    const QString t = texto();
    EXPECT_TRUE(t.contains("Período: 14/12/26 al 14/12/26")) << t.toStdString();
    EXPECT_TRUE(t.contains("Familia: BEBIDAS"));
    // 3 sold less 1 returned gives 2 units and 200. 0103 belongs to another family, and the next
    // day's 5555 is outside the period.
    EXPECT_TRUE(t.contains(QRegularExpression("0101\\s+Producto 0101\\s+BEBIDAS\\s+2,000\\s+200")));
    EXPECT_FALSE(t.contains("0103"));
    EXPECT_FALSE(t.contains("5555"));
}

// The hidden buttons empty their own table in a committed transaction and only ask.
TEST_F(Menu, BotonesOcultos) {
    // Leftover rows in both tables, so that emptying them can be seen.
    dm->Guardar([&](bd::Transaccion &t) {
        t.ejecutar("insert into CUADRO (CODIGO) values ('0001')");
        t.ejecutar("insert into RANKFAM (CODIGO) values ('0001')");
    });
    menu->show();
    r.espera("No existe información para el período consultado.");
    cancelar();
    // Ctrl+Shift+F2 opens the goods-table dialog, which the script cancels.
    QTest::keyClick(menu.get(), Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(tipo, 200);
    EXPECT_EQ(titulo, "Cuadro de Mercaderías");
    r.espera("Emision Cancelada");
    cancelar();
    QTest::keyClick(menu.get(), Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(tipo, 101);
    EXPECT_EQ(titulo, "Resumen Ventas por Familia");
    // The rollback would bring the rows back had the emptying not been committed; zero rows after
    // it show it was.
    dm->DefaultTrans.rollback();
    EXPECT_EQ(filas("CUADRO"), 0);
    EXPECT_EQ(filas("RANKFAM"), 0);
}

// The further-reports menu: its purchase-list button only when the shop uses it; the products
// sold list is the goods table of the products with sales; its hidden buttons by keys.
TEST_F(Menu, MasInformes) {
    producto("0001", "BEBIDAS", 100, 150, 0, 0, 40);
    producto("0002", "BEBIDAS", 200, 300, 0, 0, 6);
    movimiento(QDateTime(Hoy, QTime(9, 0)), 0, "0001", 4, 30, 26);
    // The further-reports form receives the menu's ProductosVendidos as what its products-sold
    // button runs.
    TForm_MasInf mas([&] { menu->ProductosVendidos(); });
    // The purchase-list button must be visible exactly when the setting is on, checked for both
    // values.
    for (bool lista : {false, true}) {
        Ajustes::Actual().tienda.ListaCompras = lista;
        mas.show();
        EXPECT_EQ(mas.findChild<QPushButton *>("ListaCompras")->isVisible(), lista);
        for (const char *oculto : {"InfTurno", "Correlativo", "DetVta", "Ajustes"})
            EXPECT_FALSE(mas.findChild<QPushButton *>(oculto)->isVisible()) << oculto;
        mas.hide();
    }
    Ajustes::Actual().tienda.ListaCompras = false;
    mas.show();
    confirmar("14/12/2026", "14/12/2026");
    auto *vendidos = mas.findChild<QPushButton *>("ProdVendidos");
    vendidos->setFocus();
    QTest::keyClick(vendidos, Qt::Key_Return);
    const QString t = texto();
    EXPECT_TRUE(t.contains("Lista de Productos Vendidos")) << t.toStdString();
    EXPECT_FALSE(t.contains("Producto 0002"));
    // ProductosVendidos leaves ModoCuadro cleared, as the R mode does.
    EXPECT_TRUE(menu->ModoCuadro.isEmpty());

    struct {
        Qt::Key tecla;
        const char *titulo;
    } solo[] = {{Qt::Key_F4, "Detalle por Boleta"}, {Qt::Key_F7, "Informe Boletas"}};
    for (const auto &s : solo) {
        // This script clicks OK after recording the kind and title, so these reports really run.
        // It captures by reference, which works because the key press runs the dialog before the
        // loop moves on.
        Pantallas::encolarGuion([&](QDialog *) {
            tipo = opciones->Tipo();
            titulo = opciones->Titulo->text();
            opciones->OK->click();
        });
        QTest::keyClick(&mas, s.tecla, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(tipo, 50);
        EXPECT_EQ(titulo, s.titulo);
    }
}

namespace {

// Adds till rows for till 1 with FECHA at the day's midnight and HORA at the given time.
class Turnos : public BaseFresca {
protected:
    void caja(QDateTime cuando, double total) {
        dm->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, TOTAL, CAJA) values "
                       "(?, ?, 0, ?, 1)",
                       {QDateTime(cuando.date(), QTime(0, 0)), cuando, total});
        });
    }
};

} // namespace

TEST_F(Turnos, TotalesPorTurnoYDia) {
    const QDate d(2026, 12, 15);
    // On the 15th, the two 14:00 rows make 4000 in the second shift. 10:00 and 13:59 make 120 in
    // the first. 9:59 and 22:00 fall in no shift. The 31st's 21:59:59 counts 30 in the third
    // shift.
    caja(QDateTime(d, QTime(14, 0)), 1500);
    caja(QDateTime(d, QTime(14, 0)), 2500);
    caja(QDateTime(d, QTime(13, 59)), 100);
    caja(QDateTime(d, QTime(22, 0)), 7);
    caja(QDateTime(d, QTime(9, 59)), 8);
    caja(QDateTime(d, QTime(10, 0)), 20);
    caja(QDateTime(QDate(2026, 12, 31), QTime(21, 59, 59)), 30);
    caja(QDateTime(QDate(2026, 11, 30), QTime(12, 0)), 9);
    caja(QDateTime(QDate(2027, 1, 1), QTime(12, 0)), 9);
    // Totals by shift and by day of month for the whole month that contains d.
    const auto t = dm->Leer([&](bd::Transaccion &x) { return Calculos::TurnosDelMes(x, d); });
    ASSERT_TRUE(Calculos::EscribirTurnos(Rutas::CarpetaParadox(), t, nullptr));
    const auto filas = paradox::Leer(QDir(Rutas::CarpetaParadox()).filePath("Turnos.DB"));
    ASSERT_TRUE(filas);
    ASSERT_EQ(filas->size(), 3);
    EXPECT_EQ((*filas)[0]["Turno"].toString(), "1er Turno");
    EXPECT_EQ((*filas)[0]["Horas"].toString(), "10:00 - 14:00");
    EXPECT_EQ((*filas)[2]["Horas"].toString(), "18:00 - 22:00");
    EXPECT_EQ((*filas)[0]["15"].toDouble(), 120);
    EXPECT_EQ((*filas)[1]["15"].toDouble(), 4000);
    EXPECT_EQ((*filas)[2]["15"].toDouble(), 0);
    EXPECT_EQ((*filas)[2]["31"].toDouble(), 30);
    double resto = 0;
    for (const auto &f : *filas)
        for (int dia = 1; dia <= 31; ++dia)
            if (dia != 15 && dia != 31)
                resto += f[QString::number(dia)].toDouble();
    // Rows from November 30 and January 1 reach no day of December.
    EXPECT_EQ(resto, 0);

    // February of a leap year ends on the 29th.
    caja(QDateTime(QDate(2028, 2, 29), QTime(18, 0)), 55);
    caja(QDateTime(QDate(2028, 3, 1), QTime(18, 0)), 66);
    const auto feb =
        dm->Leer([&](bd::Transaccion &x) { return Calculos::TurnosDelMes(x, QDate(2028, 2, 28)); });
    // dias is indexed from 0, so February 29 is index 28. Index 0 staying 0 shows that March 1 did
    // not land in February.
    EXPECT_EQ(feb[2].dias[28], 55);
    EXPECT_EQ(feb[2].dias[0], 0);

    // A table that cannot be written leaves the former one.
    const QString tabla = QDir(Rutas::CarpetaParadox()).filePath("Turnos.DB");
    // A directory with the name of the .nuevo file blocks writing the new table. The one already
    // there still holds December's 4000.
    ASSERT_TRUE(QDir().mkpath(tabla + ".nuevo"));
    QString error;
    EXPECT_FALSE(Calculos::EscribirTurnos(Rutas::CarpetaParadox(), feb, &error));
    EXPECT_FALSE(error.isEmpty());
    const auto igual = paradox::Leer(tabla);
    ASSERT_TRUE(igual);
    EXPECT_EQ((*igual)[1]["15"].toDouble(), 4000);
}

// Two tills computing goods tables of different periods at once each read their own figures.
TEST(CuadroDosCajas, CadaCajaVeSuPeriodo) {
    // Two real connections need the test server; without it the test is skipped.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de pruebas";
    const bd::ParametrosConexion p = ServidorPrueba::crearBase("cuadro");
    bd::Conexion a, b;
    a.abrir(p);
    b.abrir(p);
    {
        bd::Transaccion t(a);
        t.iniciar();
        Semilla::Sembrar(t, Semilla::Producto{.codigo = "0001",
                                              .descripcion = "Uno",
                                              .numero = 1,
                                              .costoNeto = 10,
                                              .precioNeto = 20});
        const char *m = "insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                        "STOCKINI, STOCKFIN) values (?, ?, 0, '0001', 1, ?, ?)";
        t.ejecutar(m, {QDateTime(QDate(2026, 11, 5), QTime(0, 0)),
                       QDateTime(QDate(2026, 11, 5), QTime(9, 0)), 50, 49});
        t.ejecutar(m, {QDateTime(QDate(2026, 12, 5), QTime(0, 0)),
                       QDateTime(QDate(2026, 12, 5), QTime(9, 0)), 30, 29});
        t.commit();
    }
    // Both transactions are open together, so each fill runs while the other is still uncommitted.
    bd::Transaccion ta(a), tb(b);
    ta.iniciar();
    tb.iniciar();
    Calculos::LlenarCuadro(ta, QDate(2026, 11, 1), QDate(2026, 11, 30), 0.19, false, false);
    Calculos::LlenarCuadro(tb, QDate(2026, 12, 1), QDate(2026, 12, 31), 0.19, false, false);
    ta.commit();
    tb.commit();
    auto saldo = [](bd::Conexion &c) {
        bd::Transaccion t(c);
        t.iniciar();
        return t.escalar("select sum(SALDOANT) from CUADRO").toDouble();
    };
    // Each connection sees the STOCKINI of its own period's movement: 50 for November, 30 for
    // December.
    EXPECT_EQ(saldo(a), 50);
    EXPECT_EQ(saldo(b), 30);
}

// Every definition of the installation parses, and runs with its runner's values to a PDF.
TEST_F(Menu, CadaDefinicionCorreConSuEjecutor) {
    producto("0101", "BEBIDAS", 100, 150, 0, 0, 5);
    producto("0102", "LACTEOS", 10, 20, 0, 0, 3);
    operacion(1, Hoy, 0, {{"0101", 2, 200, 150, 100, 10}});
    // Every .rpt file in the reports folder must load without throwing.
    const QStringList archivos =
        QDir(Rutas::CarpetaInformes()).entryList({"*.rpt"}, QDir::Files, QDir::Name);
    for (const QString &a : archivos)
        EXPECT_NO_THROW(Informe::Definicion::Cargar(Rutas::CarpetaInformes(), a)) << a.toStdString();
    const Destino d{Informe::Salida::Pdf, 1, pdf};
    const QDateTime ini(Hoy, QTime(0, 0)), fin(Hoy.addDays(1), QTime(0, 0));
    ClienteCartola cliente{"1K", "77", "Ana", "555", "Calle 1", 5, 20};
    // Operation, document, date, subtotal, discount and total, with 400 - 10 = 390.
    CabeceraOperacion cab{1, 1001, ini, 400, 10, 390};
    const struct {
        const char *archivo;
        std::function<bool()> correr;
    } casos[] = {
        {"infajusStock", [&] { return InformeAjustesStock(Hoy, Hoy, 2, d); }},
        {"InfDescu", [&] { return InformeFechas("InfDescu.rpt", Hoy, Hoy, d); }},
        {"InfAjuCaja", [&] { return InformeAjustesCaja(ini, fin, "CAJA 1", d); }},
        {"cuadrome", [&] { return InformeCuadro("cuadrome.rpt", Hoy, Hoy, d); }},
        {"prodvendidos", [&] { return InformeCuadro("prodvendidos.rpt", Hoy, Hoy, d); }},
        {"infCompras", [&] { return InformeFechas("infCompras.rpt", Hoy, Hoy, d); }},
        {"ListComp", [&] { return InformeFechas("ListComp.rpt", Hoy, Hoy, d); }},
        {"detopvta", [&] { return InformeDetalleOperacion(cab, d); }},
        {"infCartolaC", [&] { return InformeCartola(cliente, ini, fin, d); }},
        {"infCartolaC", [&] { return InformeCartola({}, ini, fin, d); }},
        {"ListDeudor", [&] { return InformeFechas("ListDeudor.rpt", Hoy, Hoy, d); }},
        {"ReplUtil", [&] { return InformeFechas("ReplUtil.rpt", Hoy, Hoy, d); }},
        {"ReplUtilPr", [&] { return InformeUtilProducto("0101", ini, fin, d); }},
        {"ReplUtilPr", [&] { return InformeUtilProducto(" ", ini, fin, d); }},
        {"InfVtas", [&] { return InformeVentasBrutas(Hoy, Hoy, "", "Todas", d); }},
        {"InfVtas", [&] { return InformeVentasBrutas(Hoy, Hoy, "-4000", "Menor a 180", d); }},
        {"InfInven", [&] { return InformeInventario("InfInven.rpt", "TODAS", d); }},
        {"InfCodi", [&] { return InformeInventario("InfCodi.rpt", "D'Agostino", d); }},
        {"ranking", [&] { return InformeRanking("14/12/2026", "14/12/2026", "TODAS", d); }},
        {"VtasFamilia", [&] { return InformeVentasFamilia("14/12/2026", "14/12/2026", "TODAS", d); }},
    };
    // Each case must succeed, write the PDF and name a definition that exists in the folder.
    for (const auto &c : casos) {
        QFile::remove(pdf);
        EXPECT_TRUE(c.correr()) << c.archivo;
        EXPECT_TRUE(QFile::exists(pdf)) << c.archivo;
        EXPECT_TRUE(archivos.contains(QString(c.archivo) + ".rpt")) << c.archivo;
    }
    // Every family is passed as "-4000" and the header reads as the list showed it.
    const std::function<bool()> todas[] = {
        [&] { return InformeCompras(false, "TODAS", d); },
        [&] { return InformeCompras(true, "TODAS", d); },
        [&] { return InformeInventario("InfInven.rpt", "TODAS", d); },
        [&] { return InformeInventario("InfCodi.rpt", "TODAS", d); }};
    for (const auto &correr : todas) {
        ASSERT_TRUE(correr());
        const QString e = TextoPdf(pdf);
        EXPECT_TRUE(e.contains("Familia: TODAS")) << e.toStdString();
        EXPECT_FALSE(e.contains("-4000")) << e.toStdString();
    }
    // The one-family formula swaps in exactly its alternative.
    ASSERT_TRUE(InformeInventario("InfInven.rpt", "TODAS", d));
    QString t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Producto 0101") && t.contains("Producto 0102")) << t.toStdString();
    ASSERT_TRUE(InformeInventario("InfInven.rpt", "LACTEOS", d));
    t = TextoPdf(pdf);
    EXPECT_FALSE(t.contains("Producto 0101"));
    EXPECT_TRUE(t.contains("Producto 0102"));
    // A family name with an apostrophe must still run, and it matches no product.
    ASSERT_TRUE(InformeInventario("InfInven.rpt", "D'Agostino", d));
    t = TextoPdf(pdf);
    EXPECT_TRUE(t.contains("Familia: D'Agostino"));
    EXPECT_FALSE(t.contains("Producto 01"));
    // An empty seller is every seller; the receipt range compares its text.
    ASSERT_TRUE(InformeVentasBrutas(Hoy, Hoy, "", "Mayor o igual a 180", d));
    // Sale 1 totals 2 x 200 - 10 = 390, which falls under the 180-or-more range and not under the
    // range below 180.
    EXPECT_TRUE(TextoPdf(pdf).contains(QRegularExpression("Total\\s+390")));
    ASSERT_TRUE(InformeVentasBrutas(Hoy, Hoy, "", "Menor a 180", d));
    EXPECT_FALSE(TextoPdf(pdf).contains("390"));
}
