/*
 * Tests sale notes from loading one into a cash box's scratch sale through charging, annulling,
 * listing and reporting it, against the database the TiendaOperacion fixture prepares.
 * NotaVentaCaja writes notes straight into TRXSOPER and TOTOPERC. It then drives NotasVenta, the
 * note dialog, the product-entry screen and TOprVenta, and reads back TMPVENTA rows, note states
 * and stock. ListaNotas adds helpers that work the TMantGuias list through its widget names.
 * Dialog tests queue a script with Pantallas::encolarGuion before showing the modal, and a
 * RespondedorGuion lists the messages and answers the code must raise; in TIPODOC a note is 0
 * pending, 1 processed or 2 annulled.
 */
#include "core/Ajustes.h"
#include "core/ModeloTabla.h"
#include "core/Sesion.h"
#include "platform/Informe.h"
#include "platform/Pantallas.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "sale_room/CambiaBoleta.h"
#include "sale_room/Enlaces.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/MantGuias.h"
#include "sale_room/NotaVenta.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Opventa.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Espera.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace {

// Shown for a note that is not pending: annulled, processed, or charged at another till after it
// was loaded here.
const QString NoDisponible =
    QString::fromUtf8("NOTA DE VENTA NO ESTA DISPONIBLE O YA FUE PROCESADA\nPOR FAVOR GENERAR UNA "
                      "NUEVA NOTA DE VENTA");
const QString Incorrecto = QString::fromUtf8("El número es incorrecto");
const QString YaCargada = QString::fromUtf8("La nota de venta ya fue cargada.");

// One detail line as nota() stores it; descuento is an amount, not a rate, and is summed into the
// header's DESCUENTO.
struct LineaNota {
    const char *producto;
    double cantidad, precio, descuento;
};

} // namespace

class NotaVentaCaja : public TiendaOperacion {
protected:
    // Deletes the product-entry screen that AbrirTIngresoProductoVenta may leave behind and
    // installs empty hooks, so no hook capturing a finished test's locals by reference stays
    // installed for the next test.
    void TearDown() override {
        delete IngresoProductoVenta;
        Enlaces::instalar({});
        TiendaOperacion::TearDown();
    }
    // A sale note as a sale-note terminal leaves it, in state `tipodoc`.
    void nota(int operacion, int tipodoc, std::initializer_list<LineaNota> lineas, int tipo = 16) {
        // Header totals follow the lines: SUBTOTAL sums quantity × price and TOTAL subtracts the
        // summed discounts, e.g. 2 × 1000 + 0.5 × 2000 = 3000, less 100, gives 2900. NRODOC is the
        // operation plus 5000, so note 101 is numbered 5101, and every note is dated 2 March 2026;
        // tipo 16 stores a note, while 0 stores a sale.
        double s = 0, d = 0;
        for (const LineaNota &l : lineas) {
            s += l.cantidad * l.precio;
            d += l.descuento;
            T().ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, PRECIOVENTA, "
                         "DESCUENTO, SUBTOTAL) values (?, ?, ?, ?, ?, ?)",
                         {operacion, l.producto, l.cantidad, l.precio, l.descuento,
                          l.cantidad * l.precio});
        }
        T().ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, "
                     "FORMAPAGO, TIPODOC, NRODOC, FECHA) values (?, ?, ?, ?, ?, 1, ?, ?, ?)",
                     {operacion, tipo, s, d, s - d, tipodoc, operacion + 5000,
                      QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
        // Commits so the note is visible to the transactions the code under test opens.
        T().commit();
    }
    // Runs NotasVenta::Cargar inside dm->Guardar's transaction; in these tests a refused code
    // leaves both the operation and the note number empty.
    NotasVenta::Carga cargar(const QString &codigo) {
        return dm->Guardar([&](bd::Transaccion &t) { return NotasVenta::Cargar(t, codigo); });
    }
    // Reads the state and commits, so the read transaction is not left open across the next step.
    int estado(int operacion) {
        const int e = T().escalar("select TIPODOC from TOTOPERC where NROOPERACION = ?",
                                  {operacion}).toInt();
        T().commit();
        return e;
    }
    // Rows of one cash box's scratch sale, ordered by product code so tests can index them; rows
    // of other boxes are left out.
    QVector<bd::Fila> filas(const QString &caja = "CAJA1") {
        auto f = T().consultar("select CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                               "DESCUENTO, TOTAL from TMPVENTA where CAJA = ? order by CODIDBASICO",
                               {caja});
        T().commit();
        return f;
    }
    // A receipt sale whose total and afectoOperacion are subtotal less discount, e.g. venta(4000,
    // 0) totals 4000.
    DatosOperacion venta(double subtotal, double descuento) {
        DatosOperacion d;
        d.venta = 1;
        d.subtotal = subtotal;
        d.descuento = descuento;
        d.total = subtotal - descuento;
        d.afectoOperacion = d.total;
        d.tipoDocumento = "BOLETA";
        return d;
    }
};

// Codes of 11 or more characters lose their last character before being read as an integer;
// shorter ones are read whole. So "000000001017" gives 101, "00000000101" gives 10, and
// "999999999990" leaves 99999999999, past the int range, so no number; letters, a sign or an empty
// code also give none.
TEST_F(NotaVentaCaja, NumeroDeLaNota) {
    struct Caso {
        const char *codigo;
        std::optional<int> numero;
    } casos[] = {{"000000001017", 101},  {"1234567890", 1234567890}, {"12345678901", 1234567890},
                 {"0000000001019", 101}, {"00000000101", 10},        {"101", 101},
                 {"999999999990", {}},   {"12a", {}},                {"", {}},
                 {"-5", {}}};
    for (const Caso &c : casos)
        EXPECT_EQ(NotasVenta::Numero(c.codigo), c.numero) << c.codigo;
}

// Cases run in order against one scratch sale, so the row count stays 0 until the last case. Only
// 101 loads, being pending and of type 16; 102 is processed, 103 annulled, 104 is a sale and 999
// does not exist.
TEST_F(NotaVentaCaja, CargaSegunElEstadoDeLaNota) {
    nota(101, 0, {{"0001", 2, 1000, 100}, {"0003", 0.5, 2000, 0}});
    nota(102, 1, {{"0001", 1, 1000, 0}});
    nota(103, 2, {{"0001", 1, 1000, 0}});
    nota(104, 0, {{"0001", 1, 1000, 0}}, 0); // a sale, not a note
    struct Caso {
        const char *codigo;
        std::optional<int> operacion, notaVenta;
        int filas;
    } casos[] = {{"abc", {}, {}, 0}, {"102", {}, {}, 0}, {"103", {}, {}, 0},
                 {"104", {}, {}, 0},       {"999", {}, {}, 0}, {"000000001017", 101, 5101, 2}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        const NotasVenta::Carga r = cargar(c.codigo);
        EXPECT_EQ(r.operacion, c.operacion);
        EXPECT_EQ(r.notaVenta, c.notaVenta);
        EXPECT_EQ(filas().size(), c.filas);
    }
    // Each loaded row takes its description from the product table, and TOTAL is SUBTOTAL less
    // DESCUENTO: 2 × 1000 − 100 = 1900, and 0.5 × 2000 = 1000.
    const auto f = filas();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0]["DESCRIPCION"].toString(), "Leche");
    EXPECT_DOUBLE_EQ(f[0]["PRECIO"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(f[0]["CANTIDAD"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(f[0]["SUBTOTAL"].toDouble(), 2000);
    EXPECT_DOUBLE_EQ(f[0]["DESCUENTO"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(f[0]["TOTAL"].toDouble(), 1900);
    EXPECT_DOUBLE_EQ(f[1]["CANTIDAD"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(f[1]["TOTAL"].toDouble(), 1000);
    EXPECT_EQ(estado(101), 0); // loading moves nothing: the charging sale marks it
    // Loading leaves stock at the fixture's 10; only a saved sale lowers it, as
    // LaVentaMarcaTodasSusNotas shows.
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
}

// A product already in the sale is merged (the scratch key would refuse a second row);
// another cash box's rows stay as they are.
TEST_F(NotaVentaCaja, SeSumaALaVentaSinTocarOtraCaja) {
    nota(101, 0, {{"0001", 2, 1000, 100}});
    // The box already holds 1 of 0001, so the note's 2 units make 3, a subtotal of 3000 and, with
    // the note's discount of 100, a total of 2900; CAJA2's 3 units stay apart.
    linea(1, "0001", 1, 1000);
    linea(1, "0001", 3, 1000, "CAJA2");
    ASSERT_EQ(cargar("101").operacion, 101);
    const auto f = filas();
    ASSERT_EQ(f.size(), 1);
    EXPECT_DOUBLE_EQ(f[0]["CANTIDAD"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(f[0]["SUBTOTAL"].toDouble(), 3000);
    EXPECT_DOUBLE_EQ(f[0]["DESCUENTO"].toDouble(), 100);
    EXPECT_DOUBLE_EQ(f[0]["TOTAL"].toDouble(), 2900);
    const auto otra = filas("CAJA2");
    ASSERT_EQ(otra.size(), 1);
    EXPECT_DOUBLE_EQ(otra[0]["CANTIDAD"].toDouble(), 3);
}

TEST_F(NotaVentaCaja, TicketsEnElIngresoPorTeclas) {
    Ajustes::Actual().equipo.CajaNotaVenta = true;
    Ajustes::Actual().tienda.PrefijoBalanza = "20";
    TratoOperacion trato;
    trato.ventaElegida = 1;
    Ajustes::Actual().equipo.TresVentas = true;
    nota(101, 0, {{"0001", 2, 1000, 0}});
    nota(102, 0, {{"0003", 1, 2000, 0}});
    nota(103, 1, {{"0003", 1, 2000, 0}});
    QStringList lista;
    // Stands for the note the note dialog already loaded; notasCargadas reports it with the
    // tickets through DeLaVenta, so typing 102 draws YaCargada.
    const QString operacionNota = "102"; // loaded by the dialog
    Enlaces::Ganchos g;
    bool registradaAntes = false;
    // Before the first ticket loads, records whether 0002, typed just before, already has its
    // scratch row, proving a pending product is registered before the note's lines go in; the
    // ticket is then loaded into lista.
    g.cargarNotaVenta = [&](const QString &c) {
        if (lista.isEmpty())
            registradaAntes = contar("select count(*) from TMPVENTA where CODIDBASICO = '0002' "
                                     "and CAJA = 'CAJA1'") == 1;
        NotasVenta::CargarTicket(c, lista);
    };
    g.notasCargadas = [&] { return NotasVenta::DeLaVenta(lista, operacionNota); };
    Enlaces::instalar(g);
    RespondedorGuion r;
    // Expected in typing order: 101 again with another last digit, 102 held by the dialog, a
    // number past the int range, and 103 already processed.
    r.espera(YaCargada).espera(YaCargada).espera(Incorrecto).espera(NoDisponible);
    Pantallas::encolarGuion([&](QDialog *d) {
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QLineEdit *codigo = static_cast<TIngresoProductoVenta *>(d)->ventana(1).IngCodigo;
        auto teclea = [&](const QString &t) {
            codigo->clear();
            QTest::keyClicks(codigo, t);
            QTest::keyClick(codigo, Qt::Key_Return);
        };
        teclea("0002");          // shown, not yet registered
        teclea("000000001017");  // note 101: the pending product goes in first
        EXPECT_TRUE(codigo->text().isEmpty());
        EXPECT_EQ(d->focusWidget(), codigo);
        teclea("000000001012");  // the same note, another check digit
        teclea("000000001023");  // the dialog's note
        teclea("999999999990");  // beyond the integer range
        teclea("000000001034");  // processed
        static_cast<TIngresoProductoVenta *>(d)->Salida.continua = false;
        d->reject();
    });
    TotalesVentas totales{};
    AbrirTIngresoProductoVenta(totales, trato);
    EXPECT_TRUE(registradaAntes);
    // Only 101 joined the tickets, and the rows are 0001 with the note's 2 units and the
    // hand-typed 0002.
    EXPECT_EQ(lista, QStringList{"101"});
    const auto f = filas();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0]["CODIDBASICO"].toString(), "0001");
    EXPECT_DOUBLE_EQ(f[0]["CANTIDAD"].toDouble(), 2);
    EXPECT_EQ(f[1]["CODIDBASICO"].toString(), "0002");
}

// Each case starts from a box holding one 0002 line at 400. A loaded note closes the dialog as
// accepted and adds 2 × 1000, for a subtotal of 2400 with the note's 150 discount. A refused note
// leaves the dialog open, so the script closes it with F12, and the box keeps only its own line.
TEST_F(NotaVentaCaja, DialogoPorTeclas) {
    nota(101, 0, {{"0001", 2, 1000, 150}});
    nota(103, 2, {{"0003", 1, 2000, 0}});
    struct Caso {
        const char *texto;
        QStringList mensajes;
        bool cargada;
    } casos[] = {
        {"", {"Ingrese una nota de venta válida"}, false},
        {"99999999999", {Incorrecto}, false},
        {"10,1", {Incorrecto}, false},  // a comma is kept and refused, never read as 101
        {"103", {NoDisponible}, false}, // annulled: never taken over the lines already here
        {"00000001011", {}, true},      // 11 characters: the last one dropped
        {"0000000001019", {}, true},    // 13
        {"101", {}, true},
    };
    // "99999999999" keeps 9999999999, which is past the int range; the 11-character "00000001011"
    // keeps "0000000101", read as 101.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        T().ejecutar("delete from TMPVENTA");
        T().commit();
        linea(1, "0002", 1, 400); // the box already holds a line
        RespondedorGuion r;
        for (const QString &m : c.mensajes)
            r.espera(m);
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *nro = d->findChild<QLineEdit *>("NroNota");
            QTest::keyClicks(nro, c.texto);
            QTest::keyClick(nro, Qt::Key_Return);
            // Still visible means the note was refused; the field must then be empty, or a message
            // must have been raised.
            if (d->isVisible()) {
                EXPECT_FALSE(c.cargada);
                EXPECT_TRUE(nro->text().isEmpty() || !c.mensajes.isEmpty());
                QTest::keyClick(nro, Qt::Key_F12);
            }
        });
        TForm_NotaVenta f({}, {});
        const bool cargada = Pantallas::MostrarModal(&f) == QDialog::Accepted;
        EXPECT_EQ(cargada, c.cargada);
        // In these cases AutomaticaApagada is set exactly when the dialog ends without a note; the
        // Ctrl+F8 case below leaves it unset.
        EXPECT_EQ(f.AutomaticaApagada, !c.cargada);
        if (c.cargada) {
            EXPECT_EQ(f.OperacionNota, "101");
            // OperacionNota holds the operation and NumeroNota its NRODOC, 101 + 5000.
            EXPECT_EQ(f.NumeroNota, "5101");
            EXPECT_DOUBLE_EQ(f.Subtotal, 2400);
            EXPECT_DOUBLE_EQ(f.Descuento, 150);
        } else {
            EXPECT_TRUE(f.OperacionNota.isEmpty());
            EXPECT_EQ(filas().size(), 1);
        }
    }
    // A note already in the sale is not loaded again.
    RespondedorGuion r;
    r.espera(YaCargada);
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *nro = d->findChild<QLineEdit *>("NroNota");
        QTest::keyClicks(nro, "101");
        QTest::keyClick(nro, Qt::Key_Return);
        QTest::keyClick(nro, Qt::Key_F8, Qt::ControlModifier);
    });
    // The second argument names the note already in the sale: typing it draws YaCargada, and the
    // dialog, closed with Ctrl+F8, ends rejected without setting AutomaticaApagada.
    TForm_NotaVenta f({}, "101");
    EXPECT_EQ(Pantallas::MostrarModal(&f), QDialog::Rejected);
    EXPECT_FALSE(f.AutomaticaApagada);
}

// Every note of the sale is marked: the tickets and the one the dialog loaded.
TEST_F(NotaVentaCaja, LaVentaMarcaTodasSusNotas) {
    nota(101, 0, {{"0001", 2, 1000, 0}});
    nota(102, 0, {{"0003", 1, 2000, 0}});
    ASSERT_TRUE(cargar("101").operacion);
    ASSERT_TRUE(cargar("102").operacion);
    // 101 holds 2 × 1000 and 102 holds one unit at 2000, so the sale totals 4000; saving must mark
    // both notes processed and take stock from 10 to 8 for 0001 and to 9 for 0003.
    DatosOperacion d = venta(4000, 0);
    d.operacionNota = "101";
    d.listaTicket = {"102"};
    GrabarOperacion g;
    ASSERT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(estado(101), 1);
    EXPECT_EQ(estado(102), 1);
    EXPECT_DOUBLE_EQ(stock("0001"), 8);
    EXPECT_DOUBLE_EQ(stock("0003"), 9);
}

// A note charged elsewhere since it was loaded: refused before the fiscal receipt prints;
// the operation stays, nothing is stored and the stock does not move.
TEST_F(NotaVentaCaja, NotaCobradaEnOtraCajaSeRechazaAntesDeImprimir) {
    // Fiscal printing with receipts on, so a save that went ahead would change the fiscal memory
    // and print.
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
    Ajustes::Actual().tienda.ModoBoletaFiscal = true;
    Ajustes::Actual().equipo.ImprimeBoleta = true;
    nota(101, 0, {{"0001", 2, 1000, 0}});
    ASSERT_TRUE(cargar("101").operacion);
    const QJsonObject antes = memoriaFiscal();
    // Another till charges the note after it was loaded here.
    T().ejecutar("update TOTOPERC set TIPODOC = 1 where NROOPERACION = 101");
    T().commit();
    RespondedorGuion r;
    r.espera(NoDisponible);
    DatosOperacion d = venta(2000, 0);
    d.listaTicket = {"101"};
    GrabarOperacion g;
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, d).estado, ResultadoGrabacion::NoGrabada);
    // The fiscal memory must match the earlier snapshot, no receipt may print, stock stays 10 and
    // no sale header exists.
    EXPECT_EQ(memoriaFiscal(), antes);
    EXPECT_EQ(g.BoletaImpresa(), 0);
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
    EXPECT_EQ(contar("select count(*) from TOTOPERC where TIPOOPERACION = 0"), 0);
    EXPECT_EQ(filas().size(), 1); // the lines stay for the cashier
}

// An annul committed by another till while this save waits on the note: the annul wins,
// the whole save is undone.
TEST_F(NotaVentaCaja, AnulacionQueGanaALaGrabacion) {
    nota(101, 0, {{"0001", 2, 1000, 0}});
    ASSERT_TRUE(cargar("101").operacion);
    // Id of the cash box's connection, which the helper thread watches for a blocked statement.
    const qint64 idCaja = Espera::idConexion(dm->TendaroDB);
    bd::Conexion otra;
    otra.abrir(dm->Parametros);
    // A second connection annuls the note in a transaction left open, so it holds the row the save
    // will need.
    bd::Transaccion ot(otra);
    ASSERT_EQ(ot.ejecutar("update TOTOPERC set TIPODOC = 2 where NROOPERACION = 101 and "
                          "TIPOOPERACION = 16 and TIPODOC = 0"),
              1);
    bool espero = false;
    // Commits the annul only once the cash box's connection is seen blocked on a statement
    // containing "TIPODOC = 1". The save therefore truly waits on the lock before the annul lands,
    // and espero records whether that wait was seen.
    std::thread suelta([&] {
        espero = Espera::bloqueada(dm->Parametros, idCaja, "TIPODOC = 1");
        ot.commit();
    });
    RespondedorGuion r;
    r.espera(NoDisponible);
    DatosOperacion d = venta(2000, 0);
    d.listaTicket = {"101"};
    GrabarOperacion g;
    const ResultadoGrabacion res = TOprVenta::GrabarConAvisos(g, d);
    // Joined before the checks, so the annul is committed and the thread no longer uses its
    // captured locals.
    suelta.join();
    EXPECT_TRUE(espero) << "the save was never seen waiting on the note";
    EXPECT_EQ(res.estado, ResultadoGrabacion::NoGrabada);
    EXPECT_EQ(estado(101), 2);
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
    EXPECT_EQ(contar("select count(*) from TOTOPERC where TIPOOPERACION = 0"), 0);
}

// FijarSiguiente takes the next receipt number and stores one less as the counter, refusing any
// number not above the counter. Cases run in order from the fixture's 57: 57 and 40 are refused,
// 58 is accepted yet leaves 57, and 1500 stores 1499; non-numeric or signed text changes nothing.
TEST_F(NotaVentaCaja, NumeroDeBoleta) {
    struct Caso {
        const char *texto;
        CambiaBoleta::Resultado r;
        double contador;
    } casos[] = {{"+", CambiaBoleta::Resultado::Invalido, 57},
                 {"-5", CambiaBoleta::Resultado::Invalido, 57},
                 {"12a", CambiaBoleta::Resultado::Invalido, 57},
                 {"57", CambiaBoleta::Resultado::YaEmitida, 57}, // would print 57 again
                 {"40", CambiaBoleta::Resultado::YaEmitida, 57},
                 {"58", CambiaBoleta::Resultado::Cambiado, 57},
                 {"1500", CambiaBoleta::Resultado::Cambiado, 1499}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(dm->Guardar([&](bd::Transaccion &t) {
            return CambiaBoleta::FijarSiguiente(t, c.texto, "IMPRESORA1");
        }),
                  c.r);
        EXPECT_DOUBLE_EQ(T().escalar("select CORRELATIVO from CORRELATIVO where IMPRESORA = "
                                     "'IMPRESORA1'").toDouble(),
                         c.contador);
        T().commit();
    }
}

// An empty field and "-5" both draw the prompt for a number. 1500 sent through btnCambia confirms
// the change, writes it back into boleta and stores 1499 as the counter.
TEST_F(NotaVentaCaja, DialogoDeBoletaPorTeclas) {
    RespondedorGuion r;
    r.espera("Ingrese un número de Boleta")
        .espera("Ingrese un número de Boleta")
        .espera("Correlativo de boleta cambiado");
    Pantallas::encolarGuion([](QDialog *d) {
        auto *b = d->findChild<QLineEdit *>("Boleta");
        b->clear();
        QTest::keyClick(b, Qt::Key_Return);
        QTest::keyClicks(b, "-5");
        QTest::keyClick(b, Qt::Key_Return);
        b->clear();
        QTest::keyClicks(b, "1500");
        QTest::keyClick(d->findChild<QPushButton *>("btnCambia"), Qt::Key_Return);
    });
    QString boleta = "58";
    TForm_CambiaBoleta::Mostrar(boleta);
    EXPECT_EQ(boleta, "1500");
    EXPECT_DOUBLE_EQ(
        T().escalar("select CORRELATIVO from CORRELATIVO where IMPRESORA = 'IMPRESORA1'").toDouble(),
        1499);
    T().commit();
}

// ---- The sale-note list ----

class ListaNotas : public NotaVentaCaja {
protected:
    // Privilege level 1 lets the annul buttons act; SinNivelNoSeAnula lowers it to 0.
    void SetUp() override {
        NotaVentaCaja::SetUp();
        Sesion::Actual().PrivilegioActual = 1;
    }
    void fechar(int operacion, const QDate &d) {
        T().ejecutar("update TOTOPERC set FECHA = ? where NROOPERACION = ?",
                     {QDateTime(d, QTime(0, 0)), operacion});
        T().commit();
    }
    // Column 0 of the grid holds each note's operation number.
    static QStringList numeros(QDialog *d) {
        const QAbstractItemModel *m = d->findChild<QTableView *>("Grilla")->model();
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->index(i, 0).data().toString();
        return r;
    }
    static void enter(QDialog *d, const char *campo) {
        QTest::keyClick(d->findChild<QWidget *>(campo), Qt::Key_Return);
    }
    static void elegir(QDialog *d, const char *combo, int i) {
        d->findChild<QComboBox *>(combo)->setCurrentIndex(i);
    }
    static void escribir(QDialog *d, const char *campo, const QString &texto) {
        auto *e = d->findChild<QLineEdit *>(campo);
        e->clear();
        QTest::keyClicks(e, texto);
    }
};

TEST_F(ListaNotas, FiltrosPorNumeroPeriodoYEstado) {
    nota(101, 0, {{"0001", 1, 1000, 0}});
    nota(102, 1, {{"0001", 2, 1000, 0}});
    nota(103, 2, {{"0001", 3, 1000, 0}});
    nota(104, 0, {{"0001", 4, 1000, 0}});
    fechar(104, QDate(2025, 10, 1)); // beyond the last three months
    nota(105, 0, {{"0001", 5, 1000, 0}});
    fechar(105, QDate(2026, 2, 28));
    // With the clock on 1 March, the default period of three months leaves out 104, dated 1
    // October 2025, but keeps 105, dated 28 February.
    Reloj::fijar(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    fechar(101, QDate(2026, 3, 1));
    fechar(102, QDate(2026, 2, 15));
    fechar(103, QDate(2026, 2, 15));
    struct Caso {
        const char *nombre, *numero;
        int estado, periodo;
        const char *desde, *hasta;
        QStringList vistos;
        QString mensaje;
    } casos[] = {
        {"pendientes, tres meses", "", 0, 0, nullptr, nullptr, {"101", "105"}, {}},
        {"procesadas", "", 1, 0, nullptr, nullptr, {"102"}, {}},
        {"anuladas", "", 2, 0, nullptr, nullptr, {"103"}, {}},
        {"un numero fuera del periodo", "104", 0, 0, nullptr, nullptr, {}, {}},
        {"un numero", "105", 0, 0, nullptr, nullptr, {"105"}, {}},
        {"mes actual el dia 1", "", 0, 1, nullptr, nullptr, {"101"}, {}},
        {"otro periodo", "", 0, 2, "01/10/25", "01/10/2025", {"104"}, {}},
        {"fecha mala", "", 0, 2, "31/02/2026", "01/03/2026", {},
         QString::fromUtf8("Fecha incorrecta. Ingrese nuevamente en formato dd/mm/aaaa "
                           "(día/mes/año) .")},
        {"numero no entero", "1.5", 0, 0, nullptr, nullptr, {}, Incorrecto},
    };
    // Each case reopens the list. "Listar" first fills the grid with all five notes whatever the
    // filters say, while the state combo still reads the first entry.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        RespondedorGuion r;
        if (!c.mensaje.isEmpty())
            r.espera(c.mensaje);
        QStringList todos, vistos;
        QString total;
        Pantallas::encolarGuion([&](QDialog *d) {
            enter(d, "Listar");
            todos = numeros(d);
            EXPECT_EQ(d->findChild<QComboBox *>("Estado")->currentIndex(), 0);
            escribir(d, "Opcion", c.numero);
            enter(d, "Opcion");
            // The non-integer number stops the script at Opcion's Enter; the bad-date case goes on
            // to the dates and stops after DesdeFecha's Enter.
            if (!c.mensaje.isEmpty() && QString(c.numero) == "1.5")
                return;
            elegir(d, "Estado", c.estado);
            enter(d, "Estado");
            elegir(d, "Periodo", c.periodo);
            enter(d, "Periodo");
            if (c.desde) {
                escribir(d, "DesdeFecha", c.desde);
                escribir(d, "HastaFecha", c.hasta);
            }
            enter(d, "DesdeFecha");
            if (!c.mensaje.isEmpty())
                return;
            enter(d, "HastaFecha");
            vistos = numeros(d);
            total = d->findChild<QLineEdit *>("Total")->text();
        });
        TMantGuias g;
        Pantallas::MostrarModal(&g);
        EXPECT_EQ(todos, (QStringList{"101", "102", "103", "104", "105"}));
        EXPECT_EQ(vistos, c.vistos);
        if (c.mensaje.isEmpty()) {
            // Note n holds (n − 100) units at 1000, so pending notes 101 and 105 total 6000, shown
            // as "6.000,00", and an empty list shows "0,00".
            double suma = 0;
            for (const QString &n : c.vistos)
                suma += (n.toInt() - 100) * 1000;
            // "#,##0.00" as a Chilean reads it: thousands with '.', decimals after ','.
            const int s = int(suma);
            EXPECT_EQ(total, s >= 1000 ? QString("%1.%2,00").arg(s / 1000).arg(s % 1000, 3, 10,
                                                                             QChar('0'))
                                       : QString("%1,00").arg(s));
        }
    }
}

// Each column's text as shown, the captions, and the first row current after a fill.
TEST_F(ListaNotas, ColumnasDeLaLista) {
    // 3 × 1234.5 = 3703.50, less 100, gives 3603.50. Grid amounts use a decimal comma with no
    // thousands separator, and states 1 and 2 read Procesada and Anulada.
    nota(101, 1, {{"0001", 3, 1234.5, 100}});
    nota(102, 2, {{"0001", 1, 1000, 0}});
    QStringList titulos;
    QVector<QStringList> vistas;
    int actual = -1;
    Pantallas::encolarGuion([&](QDialog *d) {
        enter(d, "Listar");
        auto *g = d->findChild<QTableView *>("Grilla");
        const QAbstractItemModel *m = g->model();
        for (int c = 0; c < m->columnCount(); ++c)
            titulos << m->headerData(c, Qt::Horizontal).toString();
        for (int i = 0; i < m->rowCount(); ++i) {
            QStringList f;
            for (int c = 0; c < m->columnCount(); ++c)
                f << m->index(i, c).data().toString();
            vistas << f;
        }
        actual = g->currentIndex().row();
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    EXPECT_EQ(titulos, (QStringList{"Numero", "Nota de Venta", "SubTotal", "Descuento", "Total",
                                    "Estado", "Fecha"}));
    EXPECT_EQ(vistas,
              (QVector<QStringList>{
                  {"101", "5101", "3703,50", "100,00", "3603,50", "Procesada", "02/03/2026"},
                  {"102", "5102", "1000,00", "0,00", "1000,00", "Anulada", "02/03/2026"}}));
    EXPECT_EQ(actual, 0);
}

// After "Listar" every state shows while the filter reads "Pendientes": a processed note is
// refused, "Anular &Todas" annuls only the pending ones.
TEST_F(ListaNotas, AnularSoloPendientes) {
    nota(101, 0, {{"0001", 1, 1000, 0}});
    nota(102, 1, {{"0001", 2, 1000, 0}});
    nota(103, 0, {{"0001", 3, 1000, 0}});
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Solo se puede Anular las Nota de Ventas Pendientes..."))
        .pregunta(QString::fromUtf8("¿Seguro de anular la Nota de Venta 103 ?"), true)
        .espera(QString::fromUtf8("Solo se puede Anular las Nota de Ventas Pendientes..."))
        .pregunta(
            QString::fromUtf8("¿Seguro de anular TODAS las Notas de Venta que están en pantalla ?"),
            true);
    Pantallas::encolarGuion([&](QDialog *d) {
        enter(d, "Listar");
        auto *grilla = d->findChild<QTableView *>("Grilla");
        // The grid already shows 102 as processed, so the refusal comes without a question.
        grilla->setCurrentIndex(grilla->model()->index(1, 0)); // 102, processed
        d->findChild<QPushButton *>("Anular")->click();
        enter(d, "Listar");
        // 103 is charged after the grid was read: the question is asked and answered yes, yet the
        // refusal follows, so the state is checked again when annulling.
        grilla->setCurrentIndex(grilla->model()->index(2, 0)); // 103, charged at a till since the list was read
        T().ejecutar("update TOTOPERC set TIPODOC = 1 where NROOPERACION = 103");
        T().commit();
        d->findChild<QPushButton *>("Anular")->click();
        enter(d, "Listar");
        // Confirmed, and only 101, the one still pending, becomes annulled.
        d->findChild<QPushButton *>("AnulaTodas")->click();
        EXPECT_EQ(numeros(d).size(), 3); // the grid keeps its rows until the next query
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    EXPECT_EQ(estado(101), 2);
    EXPECT_EQ(estado(102), 1);
    EXPECT_EQ(estado(103), 1);
}

// Without privilege both buttons show the refusal and offer another user; declining leaves 101
// pending.
TEST_F(ListaNotas, SinNivelNoSeAnula) {
    nota(101, 0, {{"0001", 1, 1000, 0}});
    Sesion::Actual().PrivilegioActual = 0;
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false)
        .espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false);
    Pantallas::encolarGuion([&](QDialog *d) {
        enter(d, "Listar");
        d->findChild<QPushButton *>("Anular")->click();
        d->findChild<QPushButton *>("AnulaTodas")->click();
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    EXPECT_EQ(estado(101), 0);
}

// 0009 comes out with an empty description while 0001 shows Leche; the list is sorted, so the
// grid's row order does not matter.
TEST_F(ListaNotas, DetalleDeUnProductoBorrado) {
    nota(101, 0, {{"0001", 1, 1000, 0}, {"0009", 2, 50, 10}});
    QStringList descripciones;
    Pantallas::encolarGuion([&](QDialog *d) {
        enter(d, "Listar");
        // Queued from inside the list's script, so it runs on the detail modal that Detalle opens.
        Pantallas::encolarGuion([&](QDialog *det) {
            auto *g = det->findChild<QTableWidget *>("Grilla");
            for (int i = 0; i < g->rowCount(); ++i)
                descripciones << g->item(i, 0)->text() + ":" + g->item(i, 1)->text();
        });
        enter(d, "Grilla"); // to "&Ver Detalle"
        EXPECT_EQ(d->focusWidget(), d->findChild<QWidget *>("Detalle"));
        d->findChild<QPushButton *>("Detalle")->click();
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    descripciones.sort();
    EXPECT_EQ(descripciones, (QStringList{"0001:Leche", "0009:"}));
}

TEST_F(ListaNotas, ParametrosDelInforme) {
    nota(101, 2, {{"0001", 1, 1000, 0}});
    nota(102, 0, {{"0001", 2, 1000, 0}});
    nota(177, 2, {{"0001", 3, 1000, 0}});
    std::optional<QVector<QVariant>> sinNumero, conNumero;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *g = static_cast<TMantGuias *>(d);
        enter(d, "Listar");
        elegir(d, "Estado", 2);
        // With no number typed, the parameters are -1, a period from 2 December 2025 00:00 to 2
        // March 2026 23:59, and the chosen state 2; a number typed in Opcion, even without Enter,
        // replaces the -1.
        sinNumero = g->ParametrosInforme();
        escribir(d, "Opcion", "177");
        conNumero = g->ParametrosInforme();
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    const QVector<QVariant> esperado{-1, QDateTime(QDate(2025, 12, 2), QTime(0, 0)),
                                     QDateTime(QDate(2026, 3, 2), QTime(23, 59)), 2};
    ASSERT_TRUE(sinNumero);
    EXPECT_EQ(*sinNumero, esperado);
    ASSERT_TRUE(conNumero);
    EXPECT_EQ((*conNumero)[0].toInt(), 177);

    // The shipped definition takes the four parameters in that order.
    auto informe = [&](const QVector<QVariant> &p) {
        Informe::Ejecucion e(
            Informe::Definicion::Cargar(QStringLiteral(MORVANTA_SOURCE_INSTALL "/rpt"),
                                        "NotasdeVentas.rpt"));
        e.fijarParametros({Informe::Valor::Numero(p[0].toInt()),
                           Informe::Valor::FechaHora(p[1].toDateTime()),
                           Informe::Valor::FechaHora(p[2].toDateTime()),
                           Informe::Valor::Numero(p[3].toInt())});
        return e.generar(dm->TendaroDB).texto();
    };
    // In the report, annulled notes 101 and 177 appear by NRODOC as 5101 and 5177, pending 102
    // (5102) does not, and the number narrows the report to 5177.
    const QString todas = informe(*sinNumero), una = informe(*conNumero);
    EXPECT_TRUE(todas.contains("5101") && todas.contains("5177")) << todas.toStdString();
    EXPECT_FALSE(todas.contains("5102"));
    EXPECT_TRUE(una.contains("5177") && !una.contains("5101")) << una.toStdString();
}

// A list longer than a page: opening reads one page and the total of every note; each key
// that moves down brings the rest in order; "Anular &Todas" also annuls the notes not read yet.
TEST_F(ListaNotas, UnaPaginaAlAbrirYElRestoAlBajar) {
    // Two full pages plus 37, so reaching the end needs at least two fetches beyond the first
    // page.
    const int n = 2 * ModeloTabla::Tanda + 37;
    // Inserted from the last, with a sale between notes: the list goes by number, notes only.
    T().ejecutar("execute block (N integer = ?, F timestamp = ?) as declare I integer; begin "
                 "  I = N; "
                 "  while (I >= 1) do begin "
                 "    insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, "
                 "      FORMAPAGO, TIPODOC, NRODOC, FECHA) values (1000 + 2 * :I, 16, 1000 + 7 * :I, "
                 "      0, 1000 + 7 * :I, 1, mod(:I, 3), :I, :F); "
                 "    insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, "
                 "      FORMAPAGO, TIPODOC, NRODOC, FECHA) values (1001 + 2 * :I, 0, 50, 0, 50, 1, 0, "
                 "      :I, :F); "
                 "    I = I - 1; "
                 "  end "
                 "end",
                 {n, QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
    T().commit();
    // Fixed on 10 March, so notes dated 2 March fall inside the three-month period.
    Reloj::fijar(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    QStringList todas, pendientes;
    double sumaTodas = 0, sumaPendientes = 0;
    int anuladas = 0;
    for (int i = 1; i <= n; ++i) {
        todas << QString::number(1000 + 2 * i);
        sumaTodas += 1000 + 7 * i;
        anuladas += i % 3 == 2;
        if (i % 3 == 0) {
            pendientes << todas.last();
            sumaPendientes += 1000 + 7 * i;
        }
    }
    struct Caso {
        const char *nombre;
        bool filtrada; // pending notes of the last three months, by the dates' Enter
        Qt::Key tecla;
        Qt::KeyboardModifiers con;
        QStringList esperadas;
        double suma;
    } casos[] = {
        {"abajo", false, Qt::Key_Down, Qt::NoModifier, todas, sumaTodas},
        {"pagina abajo", false, Qt::Key_PageDown, Qt::NoModifier, todas, sumaTodas},
        {"control fin", false, Qt::Key_End, Qt::ControlModifier, todas, sumaTodas},
        {"pendientes", true, Qt::Key_Down, Qt::NoModifier, pendientes, sumaPendientes},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        int alAbrir = -1;
        QString total, ultima;
        QStringList vistas;
        Pantallas::encolarGuion([&](QDialog *d) {
            enter(d, "Listar");
            if (c.filtrada) {
                enter(d, "Estado");
                enter(d, "Periodo");
                enter(d, "DesdeFecha");
                enter(d, "HastaFecha");
            }
            auto *g = d->findChild<QTableView *>("Grilla");
            // Rows present on opening, at most one page, while the total already sums every
            // matching note.
            alAbrir = g->model()->rowCount();
            total = d->findChild<QLineEdit *>("Total")->text();
            // Presses the key until the current row stops moving, at most 2n times; processEvents
            // lets the view handle queued events before the rows are compared.
            for (int i = 0; i < 2 * n; ++i) {
                const int antes = g->currentIndex().row();
                QTest::keyClick(g, c.tecla, c.con);
                QApplication::processEvents();
                if (g->currentIndex().row() == antes)
                    break;
            }
            ultima = g->model()->index(g->currentIndex().row(), 0).data().toString();
            vistas = numeros(d);
        });
        TMantGuias g;
        Pantallas::MostrarModal(&g);
        // In "control fin", for example, repeated Ctrl+End presses must still end on the very last
        // note.
        EXPECT_EQ(alAbrir, std::min<int>(ModeloTabla::Tanda, c.esperadas.size()));
        EXPECT_EQ(total, Redondeo::Mascara(c.suma, u"#,##0.00"));
        EXPECT_EQ(ultima, c.esperadas.last());
        EXPECT_EQ(vistas, c.esperadas);
    }

    RespondedorGuion r;
    r.pregunta(
        QString::fromUtf8("¿Seguro de anular TODAS las Notas de Venta que están en pantalla ?"),
        true);
    // A plain Listar leaves Pendientes selected, so Anular Todas must also annul the pending notes
    // beyond the loaded page.
    Pantallas::encolarGuion([&](QDialog *d) {
        enter(d, "Listar");
        d->findChild<QPushButton *>("AnulaTodas")->click();
    });
    TMantGuias g;
    Pantallas::MostrarModal(&g);
    // No note stays pending; the annulled count is the earlier annulled notes plus every former
    // pending one, and the n interleaved sales keep TIPODOC 0.
    EXPECT_EQ(contar("select count(*) from TOTOPERC where TIPOOPERACION = 16 and TIPODOC = 0"), 0);
    EXPECT_EQ(contar("select count(*) from TOTOPERC where TIPOOPERACION = 16 and TIPODOC = 2"),
              anuladas + int(pendientes.size()));
    EXPECT_EQ(contar("select count(*) from TOTOPERC where TIPOOPERACION = 0 and TIPODOC = 0"), n);
}
