/*
 * Drives the modal sale operation screen, TOprVenta, with scripted keystrokes and checks what it
 * leaves in the database, the cash journal, the print requests and the sounds. The Pantalla
 * fixture swaps each EnlacesOperacion hook for a lambda that records its calls. Each sale-entry
 * call takes the next step from a queue; a step adds lines, sets the sale's totals and chooses how
 * the entry ends. Dialog scripts queued with Pantallas::encolarGuion act on the next modal dialog,
 * and RespondedorGuion answers message boxes in the order the test declares. Most tests open the
 * screen through abrir and then wait for a second entry, which shows that the save path has
 * finished.
 */
#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/Rutas.h"
#include "core/Sesion.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Sonido.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/Opventa.h"
#include "sale_room/Promociones.h"
#include "sale_room/Recibos.h"
#include "sale_room/Sonidos.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <deque>
#include <map>

namespace {

// Message the tests expect when the save fails because the till's receipt counter row in
// VARIOSCORRE is missing.
const char *const ProblemasConLaBase = "Problemas con la Base. Contacte su Distribuidor.";
const char *const SinImpresora =
    "¡¡ Falta conectar la impresora de boletas  o Desactive la  casilla Imprimir Boleta !!";

// Expected after an annulment confirmed with Anular, and after an entry that ends with continua
// set to false.
const QString Anulado = QStringLiteral("Ingreso de Productos Anulado.");

// Defaults to QLineEdit. findChild returns null when no child has that name, and callers use the
// result without checking, so a renamed widget makes the test crash rather than fail.
template <typename T = QLineEdit> T *w(QDialog *d, const char *n) { return d->findChild<T *>(n); }

// Runs the event loop in 20 ms slices until listo holds or three seconds pass. A timeout returns
// silently, so the assertions that follow report the failure.
void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void enter(QWidget *x) { QTest::keyClick(x, Qt::Key_Return); }

// Selecting all first makes the typed text replace the field's contents instead of adding to them.
// Return then triggers the field's own validation and focus move.
void escribir(QLineEdit *e, const QString &texto) {
    e->selectAll();
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
}

// The payment typed in the change dialog.
Pantallas::Guion pagar(const QString &dinero) {
    // The first Return may leave the change dialog open. If it is still visible, Return on its
    // focused widget confirms the payment.
    return [dinero](QDialog *d) {
        QTest::keyClicks(w(d, "Dinero"), dinero);
        enter(w(d, "Dinero"));
        if (d->isVisible()) // 0 confirms at once
            enter(d->focusWidget());
    };
}

} // namespace

class Pantalla : public TiendaOperacion {
protected:
    // All hooks are installed before opr is created, so the screen only ever sees the recording
    // versions.
    void SetUp() override {
        TiendaOperacion::SetUp();
        using namespace EnlacesOperacion;
        // Keeps a pointer to the screen's totals so that steps can write the figures of the sale
        // in course. Each call also counts the entry and records the sale number. When the queue
        // is empty, a default SalidaIngreso is returned.
        MostrarIngresoProductoVenta = [this](int venta, TotalesVentas &t) {
            totales = &t;
            ++entradas;
            ventas.push_back(venta);
            SalidaIngreso salida;
            if (!pasos.empty()) {
                auto p = std::move(pasos.front());
                pasos.pop_front();
                p(venta, salida);
            }
            return salida;
        };
        VendedorVenta = [this](int) { return vendedor; };
        ImprimirBoletaMarcada = [] { return true; };
        ImprimirPendiente = [this](ModoImpresion modo) {
            impresos << QString::number(static_cast<int>(modo));
            return true;
        };
        RegistrarVentaAnulada = [this](int v) { anuladas.push_back(v); };
        SonarAborto = [this] { sonidos << "aborto"; };
        SonarGrabar = [this] { sonidos << "grabar"; };
        SonarCotizacion = [this] { sonidos << "cotizacion"; };
        SonarMusicaEspecial = [this] {
            // The tune reports how many operations were stored when it played, which lets a test
            // tell whether it ran after the commit.
            sonidos << QString("musica con %1 operaciones").arg(contar("select count(*) from TOTOPERC"));
            return true;
        };
        // Counts the calls and hands back a fixed approver id and cause. MermaPideNivelYCausa
        // finds both in the saved header.
        MostrarMerma = [this](const QString &, QString &id, QString &causa) {
            ++mermas;
            id = "jefe";
            causa = "vencido";
            return true;
        };
        opr = std::make_unique<TOprVenta>();
    }
    // Destroys the screen before the hooks are reset, then puts back default hooks so a later test
    // never calls lambdas that capture this fixture.
    void TearDown() override {
        opr.reset();
        using namespace EnlacesOperacion;
        MostrarIngresoProductoVenta = [](int, TotalesVentas &) {
            // The default entry reports continua false and so adds no sale of its own.
            return SalidaIngreso{.continua = false};
        };
        VendedorVenta = [](int) { return QStringLiteral("1"); };
        ImprimirBoletaMarcada = [] { return false; };
        ImprimirPendiente = [](ModoImpresion) { return true; };
        RegistrarVentaAnulada = [](int) {};
        SonarAborto = SonarGrabar = SonarCotizacion = [] {};
        SonarMusicaEspecial = [] { return true; };
        MostrarMerma = [](const QString &, QString &, QString &) { return false; };
        TiendaOperacion::TearDown();
    }
    // The sale entry of the next call: two taxable units of 0001 and one exempt 0002.
    void ventaTipica(bool revisar = true, double cantidad = 2) {
        // Sale numbers start at 1, so sale v's figures sit at index v - 1. With the default
        // quantity of 2, the sale is 2 × 1000 = 2000 taxable plus 400 exempt, which gives the 2400
        // subtotal the tests check.
        pasos.push_back([this, revisar, cantidad](int v, SalidaIngreso &salida) {
            linea(v, "0001", cantidad, 1000);
            linea(v, "0002", 1, 400);
            (*totales)[v - 1].afecto = 1000 * cantidad;
            (*totales)[v - 1].exento = 400;
            salida.revisarLineas = revisar;
        });
    }
    // The next entry: one unit of 0001 at 1000, straight to payment, paid exactly.
    void ventaPagada() {
        // Writes to index 0, so it assumes the entry is for sale 1. The queued script pays exactly
        // 1000 in the change dialog.
        pasos.push_back([this](int v, SalidaIngreso &salida) {
            linea(v, "0001", 1, 1000);
            (*totales)[0].afecto = 1000;
            salida.revisarLineas = false;
            Pantallas::encolarGuion(pagar("1000"));
        });
    }
    // The wrapped script waits until the first entry has filled the grid before it acts.
    // Assertions written after abrir see whatever state the script left behind.
    void abrir(Pantallas::Guion g) {
        Pantallas::encolarGuion([this, g](QDialog *d) {
            esperar([this] { return entradas >= 1; });
            g(d);
        });
        Pantallas::MostrarModal(opr.get());
    }
    std::unique_ptr<TOprVenta> opr;
    // The next entries: each adds its lines and says how it ended.
    std::deque<std::function<void(int, SalidaIngreso &)>> pasos;
    // entradas counts sale-entry calls and is the usual signal that a save path has finished.
    // mermas counts calls to the shrinkage dialog.
    int entradas = 0, mermas = 0;
    // The sale figures the operation screen handed to the entry in course.
    TotalesVentas *totales = nullptr;
    // ventas holds the sale number of each entry in call order. anuladas holds each sale number
    // passed to RegistrarVentaAnulada.
    std::vector<int> ventas, anuladas;
    // impresos holds each print mode as its integer text. sonidos holds the sound names in the
    // order they played.
    QStringList impresos, sonidos;
    QString vendedor = "1"; // the seller field of the sale's window
};

// Empty, negative and alphabetic text is rejected, and surrounding spaces are accepted. "0" counts
// as valid.
TEST(OperacionValidaEntero, Casos) {
    struct { const char *t; bool ok; } casos[] = {
        {"0", true}, {"12", true}, {"", false}, {"-1", false}, {"abc", false}, {" 3 ", true}};
    for (auto c : casos)
        EXPECT_EQ(TOprVenta::ValidaEntero(c.t), c.ok) << c.t;
}

// Reviews the typical sale, gives a 100 discount, pays 3000 cash against 2300, and checks that the
// save finished before the next entry started.
TEST_F(Pantalla, RevisionDescuentoContadoYSiguienteEntrada) {
    ventaTipica();
    // -1 stays only if the second entry never ran.
    int operacionesAlEntrar = -1;
    // The second entry counts the stored operations. Reading 1 shows that the first sale was
    // committed before the next entry opened.
    pasos.push_back([&](int, SalidaIngreso &) {
        operacionesAlEntrar = contar("select count(*) from TOTOPERC");
    });
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        EXPECT_EQ(ventas[0], 1);
        EXPECT_TRUE(grilla->isEnabled());
        EXPECT_EQ(d->focusWidget(), grilla);
        EXPECT_EQ(grilla->rowCount(), 2);
        // Column 3 is the discount column, the one checked after the discount is typed.
        EXPECT_EQ(grilla->currentColumn(), 3);
        EXPECT_EQ(w(d, "Boleta")->text(), "58");
        EXPECT_EQ(w(d, "Subtotal")->text(), "2400");
        EXPECT_EQ(w(d, "Descuento")->text(), "0");
        enter(grilla);
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboTipo"));
        enter(d->focusWidget());
        EXPECT_EQ(d->focusWidget(), w(d, "Descuento"));
        // 2400 - 100 = 2300. The whole discount goes to the taxable line in row 0.
        escribir(w(d, "Descuento"), "100");
        EXPECT_EQ(w(d, "Total")->text(), "2300");
        EXPECT_EQ(grilla->item(0, 3)->text(), "100");
        EXPECT_EQ(grilla->item(1, 3)->text(), "0") << "the exempt line keeps no discount";
        auto *pago = w<QComboBox>(d, "ComboPago");
        EXPECT_EQ(d->focusWidget(), pago);
        EXPECT_EQ(pago->currentText(), "Contado");
        // Queued before the Enter, because that Enter opens the change dialog modally and the
        // script must already be waiting.
        Pantallas::encolarGuion(pagar("3000"));
        enter(pago);
        // After the save the subtotal clears and the receipt number moves on by one, from 58 to
        // 59.
        EXPECT_EQ(w(d, "Subtotal")->text(), "");
        EXPECT_EQ(w(d, "Boleta")->text(), "59");
        // esperar is needed because the second entry only starts from the event loop after the
        // path returns.
        EXPECT_EQ(entradas, 1) << "the next entry waits for the path to finish";
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_EQ(operacionesAlEntrar, 1);
    auto h = T().primera("select * from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), 0);
    EXPECT_DOUBLE_EQ((*h)["TOTAL"].toDouble(), 2300);
    EXPECT_DOUBLE_EQ((*h)["DESCUENTO"].toDouble(), 100);
    EXPECT_EQ((*h)["NRODOC"].toInt(), 58);
    // For a sale this column holds the seller code, here the default "1".
    EXPECT_EQ((*h)["IDCLIENTEDEVOLUCION"].toString(), "1");
    EXPECT_DOUBLE_EQ(T().escalar("select DESCUENTO from TRXSOPER where CODIDBASICO = '0001'").toDouble(), 100);
    // The stock of 10 less the 2 units sold leaves 8.
    EXPECT_DOUBLE_EQ(stock("0001"), 8);
    EXPECT_DOUBLE_EQ(sumaCaja(), 2300);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 0);
    // Exactly one print request is made, with mode value 1.
    EXPECT_EQ(impresos, QStringList{"1"});
    EXPECT_EQ(sonidos, QStringList{"grabar"});
}

// A weighed product keeps its fraction. The grid shows quantities with three decimals and a comma,
// and they are sorted because row order is not part of the check.
TEST_F(Pantalla, PesableSeMuestraConComaYGrabaSuCantidad) {
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0003", 1.5, 2000);
        linea(v, "0001", 10, 1000);
        (*totales)[v - 1].afecto = 13000;
        salida.revisarLineas = true;
    });
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        ASSERT_EQ(grilla->rowCount(), 2);
        QStringList cantidades;
        for (int i = 0; i < 2; ++i)
            cantidades << grilla->item(i, 2)->text();
        cantidades.sort();
        EXPECT_EQ(cantidades, (QStringList{"1,500", "10,000"}));
        // 1.5 × 2000 + 10 × 1000 = 13000.
        EXPECT_EQ(w(d, "Subtotal")->text(), "13000");
        enter(grilla);
        enter(d->focusWidget());
        escribir(w(d, "Descuento"), "0");
        Pantallas::encolarGuion(pagar("13000"));
        enter(w<QComboBox>(d, "ComboPago"));
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_DOUBLE_EQ(T().escalar("select TOTAL from TOTOPERC").toDouble(), 13000);
    EXPECT_DOUBLE_EQ(
        T().escalar("select CANTIDAD from TRXSOPER where CODIDBASICO = '0003'").toDouble(), 1.5);
    // 10 - 1.5 = 8.5 left in stock.
    EXPECT_DOUBLE_EQ(stock("0003"), 8.5);
    EXPECT_DOUBLE_EQ(sumaCaja(), 13000);
}

TEST_F(Pantalla, CaminoRapidoConRedondeoYMusica) {
    // With total rounding on, 1234 paid in cash becomes 1230 in the drawer.
    Ajustes::Actual().tienda.RedondeoTotal = true;
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0001", 1, 1234);
        (*totales)[0].afecto = 1234;
        salida.revisarLineas = false; // '+' on TOTALIZAR
        salida.musicaEspecial = true;
        Pantallas::encolarGuion(pagar("2000"));
    });
    // The script only waits. The payment queued by the step completes the sale without review.
    abrir([&](QDialog *) { esperar([&] { return entradas >= 2; }); });
    EXPECT_DOUBLE_EQ(T().escalar("select TOTAL from TOTOPERC").toDouble(), 1234);
    // The header keeps 1234, and a REDONDEO row of -4 brings the drawer to 1230.
    EXPECT_EQ(contar("select count(*) from TRXCAJA where CAUSA = 'REDONDEO' and TOTAL = -4"), 1);
    EXPECT_DOUBLE_EQ(sumaCaja(), 1230);
    // The save sound plays before the tune, and the tune already sees 1 stored operation.
    EXPECT_EQ(sonidos, (QStringList{"grabar", "musica con 1 operaciones"}));
    EXPECT_EQ(opr->AjusteRedondeo, -4);
}

// Escape in the change dialog abandons the payment. With MediosDePago on the screen asks whether
// to save anyway, and answering no annuls sale 1, plays the cotizacion sound and leaves focus on
// the grid.
TEST_F(Pantalla, CaminoRapidoSinPagarNoGraba) {
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0001", 1, 1000);
        salida.revisarLineas = false;
        Pantallas::encolarGuion([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    });
    Ajustes::Actual().tienda.MediosDePago = true;
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¡¡ ESTA VENTA NO SE GRABO !! ¿ DESEA CONTINUAR Y GRABAR ESTA VENTA ?"), false);
    abrir([&](QDialog *d) {
        EXPECT_EQ(d->focusWidget(), w<QTableWidget>(d, "Grilla"));
    });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_EQ(anuladas, std::vector<int>{1});
    EXPECT_EQ(sonidos, QStringList{"cotizacion"});
}

// With CORRELATIVO emptied the receipt field opens blank and its message comes first. Each of "-1"
// and "x" as seller code produces its own message. The step is queued only once the receipt number
// is valid, so only the final "0" seller code opens an entry.
TEST_F(Pantalla, VendedorYBoletaInvalidos) {
    T().ejecutar("delete from CORRELATIVO");
    T().commit();
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Debe ingresar un número de boleta mayor o igual a 0."))
        .espera(QString::fromUtf8("Debe ingresar un código de vendedor mayor o igual a 0."))
        .espera(QString::fromUtf8("Debe ingresar un código de vendedor mayor o igual a 0."));
    Pantallas::encolarGuion([&](QDialog *d) {
        esperar([&] { return r.vistos.size() >= 1; });
        EXPECT_EQ(w(d, "Boleta")->text(), "");
        EXPECT_EQ(d->focusWidget(), w(d, "Boleta"));
        escribir(w(d, "CodVendedor"), "-1");
        w(d, "Boleta")->setText("0");
        escribir(w(d, "CodVendedor"), "x");
        EXPECT_EQ(d->focusWidget(), w(d, "CodVendedor"));
        ventaTipica();
        escribir(w(d, "CodVendedor"), "0");
    });
    Pantallas::MostrarModal(opr.get());
    EXPECT_EQ(entradas, 1) << "only the valid seller code and number open the entry";
}

// Down moves the type from "Venta" to "Merma". The first Enter is refused at the starting level,
// and answering no leaves focus on the type. At level 2 the cause dialog runs once, the sale saves
// as type 2 with no cash, no receipt and no printing, and the type returns to "Venta".
TEST_F(Pantalla, MermaPideNivelYCausa) {
    ventaTipica();
    ventaTipica();
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false)
        .espera(QString::fromUtf8("Operación Exitosa."));
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), "Merma");
        enter(tipo);
        EXPECT_EQ(mermas, 0) << "refused level: no cause dialog";
        EXPECT_EQ(d->focusWidget(), tipo);
        Sesion::Actual().PrivilegioActual = 2;
        enter(tipo);
        EXPECT_EQ(mermas, 1);
        EXPECT_EQ(tipo->currentText(), "Venta");
        esperar([&] { return entradas >= 2; });
    });
    auto h = T().primera("select * from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), 2);
    EXPECT_EQ((*h)["CAUSA"].toString(), "vencido");
    EXPECT_EQ((*h)["IDCLIENTEDEVOLUCION"].toString(), "jefe");
    EXPECT_DOUBLE_EQ(sumaCaja(), 0);
    EXPECT_EQ(contar("select count(*) from BOLETAS"), 0);
    EXPECT_TRUE(impresos.isEmpty()) << "a shrinkage prints no receipt";
}

// The discount field rejects a negative value, rejects 2100 because it exceeds the 2000 taxable
// amount, and rejects a wrong permission code. Typing the permission code applies
// PorcDescuentoPermiso: 10% of the 2400 subtotal is 240, so the total is 2160. In percentage mode
// with a maximum of 10, 15 is refused and 10 again gives 240.
TEST_F(Pantalla, DescuentosRechazadosYPermiso) {
    Ajustes::Actual().tienda.PermisoDescuento = Claves::Hash("12345678");
    Ajustes::Actual().tienda.PorcDescuentoPermiso = 10;
    Ajustes::Actual().tienda.DescuentoMaximo = 5000;
    ventaTipica();
    RespondedorGuion r;
    r.espera("Monto de Descuento Incorrecto. Ingrese Nuevamente.")
        .espera(QString::fromUtf8("El Descuento no puede Exceder el Subtotal afecto de la venta."))
        .espera(QString::fromUtf8("Permiso para Descuento Inválido."))
        .espera(QString::fromUtf8("El Descuento no puede Exceder el Máximo permitido."));
    abrir([&](QDialog *d) {
        auto *desc = w(d, "Descuento");
        enter(w<QTableWidget>(d, "Grilla"));
        enter(w<QComboBox>(d, "ComboTipo"));
        EXPECT_EQ(d->focusWidget(), desc);
        escribir(desc, "-5");
        EXPECT_EQ(d->focusWidget(), desc);
        escribir(desc, "2100");
        EXPECT_EQ(desc->text(), "0");
        escribir(desc, "87654321");
        EXPECT_EQ(desc->text(), "0");
        escribir(desc, "12345678");
        EXPECT_EQ(desc->text(), "240");
        EXPECT_EQ(w(d, "Total")->text(), "2160");
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboPago"));
        Ajustes::Actual().equipo.DescuentoPorcentaje = true;
        Ajustes::Actual().tienda.DescuentoMaximo = 10;
        escribir(desc, "15");
        EXPECT_EQ(desc->text(), "0");
        escribir(desc, "10");
        EXPECT_EQ(desc->text(), "240");
        EXPECT_TRUE(opr->DescuentoAplicado);
    });
    // The sale is not saved, so the 240 discount sits on the scratch line of product 0001.
    EXPECT_DOUBLE_EQ(T().escalar("select DESCUENTO from TMPVENTA where CODIDBASICO = '0001'").toDouble(), 240);
}

// Selling 12 against a stock of 10 exceeds it by 2. Two stock messages are expected, worded
// differently, and Enter on the grid leaves focus there.
TEST_F(Pantalla, StockInsuficiente) {
    Ajustes::Actual().tienda.ValidarSaldo = true;
    ventaTipica(true, 12);
    RespondedorGuion r;
    r.espera("Venta de producto Leche exede disponible en Stock en 2 Unidades/Kilos. Favor ajustar")
        .espera("Venta de producto Leche excede disponible en Stock en 2 Unidades/Kilos. Favor ajustar");
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        EXPECT_EQ(d->focusWidget(), grilla);
        enter(grilla);
        EXPECT_EQ(d->focusWidget(), grilla);
    });
}

// Each payment route that is not available here opens a dialog that the test cancels. The expected
// order of dialogs is the titles checked at the end. A credit return paid in cash raises its
// message, and nothing is saved.
TEST_F(Pantalla, PagosYTeclasNoDisponibles) {
    Ajustes::Actual().tienda.PuntosActivos = true;
    Sesion::Actual().PrivilegioActual = 1;
    ventaTipica();
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Una Dev. Crédito no puede pagarse al Contado."));
    QStringList dialogos;
    // Each way to credit opens the credit dialog; "Cancelar" there saves nothing.
    auto cancelarCredito = [&] {
        Pantallas::encolarGuion([&](QDialog *c) {
            dialogos << c->findChild<QLabel *>("Label1")->text();
            // Escape cancels the credit dialog without saving.
            QTest::keyClick(c->focusWidget(), Qt::Key_Escape);
        });
    };
    abrir([&](QDialog *d) {
        auto *pago = w<QComboBox>(d, "ComboPago");
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        auto *credito = w<QComboBox>(d, "ComboTipoCredito");
        enter(tipo);
        for (int i : {0, 3}) {
            pago->setCurrentIndex(i);
            cancelarCredito();
            enter(pago);
            EXPECT_EQ(d->focusWidget(), pago);
        }
        pago->setCurrentIndex(2);
        enter(pago);
        EXPECT_EQ(d->focusWidget(), credito);
        cancelarCredito();
        enter(credito);
        Pantallas::encolarGuion([&](QDialog *p) {
            dialogos << p->windowTitle() + " " + p->findChild<QLineEdit *>("Venta")->text();
            // BitBtn1 closes the points dialog opened by F4.
            p->findChild<QPushButton *>("BitBtn1")->click();
        });
        QTest::keyClick(pago, Qt::Key_F4);
        // The type at index 7 sends focus to the credit combo, which shows "Libreta".
        tipo->setCurrentIndex(7);
        enter(tipo);
        EXPECT_EQ(d->focusWidget(), credito);
        EXPECT_EQ(credito->currentText(), "Libreta");
        cancelarCredito();
        enter(credito);
        // A credit return with this payment choice gives the "cannot be paid in cash" message.
        pago->setCurrentIndex(1);
        enter(pago);
    });
    EXPECT_EQ(dialogos, QStringList({"Mesas", QString::fromUtf8("Venta a Crédito"),
                                     QString::fromUtf8("Venta a Crédito"), "Puntaje 0",
                                     QString::fromUtf8("Devolución Crédito")}));
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}

// An unknown code "XX" gives "Cliente no registrado.", and the internal code then finds the
// customer. The representative text is cut to its first 30 characters in OPDEUDA. The whole 2400
// becomes libreta debt, and nothing reaches the drawer.
TEST_F(Pantalla, VentaALibretaPorTeclado) {
    Semilla::Sembrar(T(), Semilla::Cliente{.id = 1,
                                           .rut = "123456785",
                                           .codInterno = "JS",
                                           .codBarra = "B1",
                                           .nombre = "Juan Soto",
                                           .fono = "55",
                                           .direccion = "Sur 1",
                                           .tipoCredito = 1,
                                           .estadoCredito = 1,
                                           .deudaMaxBoleta = 0,
                                           .deudaMaxLibreta = 10000,
                                           .priFechPago = 5,
                                           .segFechPago = 0,
                                           .deuda = Semilla::Deuda{}});
    T().commit();
    ventaTipica();
    RespondedorGuion r;
    r.espera("Cliente no registrado.").espera(QString::fromUtf8("Operación Crédito Registrada OK."));
    auto dialogo = [](QDialog *c) {
        auto *codigo = w(c, "CodigoDeudor");
        EXPECT_EQ(c->focusWidget(), codigo);
        escribir(codigo, "XX");
        escribir(codigo, "JS"); // the internal code finds the customer
        EXPECT_EQ(w(c, "Nombre")->text(), "Juan Soto");
        EXPECT_EQ(w(c, "Deuda")->text(), "Credito Libreta");
        EXPECT_EQ(c->focusWidget(), w(c, "Repres"));
        escribir(w(c, "Repres"), "Pedro, que se lleva todo lo comprado hoy en la caja");
        EXPECT_EQ(c->focusWidget(), c->findChild<QPushButton *>("OK"));
        enter(c->focusWidget());
    };
    abrir([&](QDialog *d) {
        auto *pago = w<QComboBox>(d, "ComboPago");
        enter(w<QComboBox>(d, "ComboTipo"));
        pago->setCurrentIndex(2);
        enter(pago);
        // Index 1 of the credit kind is the one this seeded customer's libreta credit uses.
        w<QComboBox>(d, "ComboTipoCredito")->setCurrentIndex(1);
        Pantallas::encolarGuion(dialogo);
        enter(d->focusWidget());
    });
    const int oper = contar("select max(NROOPERACION) from TOTOPERC");
    EXPECT_EQ(contar("select TIPOOPERACION from TOTOPERC where NROOPERACION = ?", {oper}), 1);
    // One TRXDDLIB row is written for each of the sale's two lines.
    EXPECT_EQ(contar("select count(*) from TRXDDLIB where RUT = '123456785' and NROOPERVTA = ?",
                     {oper}),
              2);
    EXPECT_EQ(contar("select DEUDALIBRETA from TOTDEUDA"), 2400);
    EXPECT_EQ(T().escalar("select REPRESENTANTE from OPDEUDA").toString(),
              "Pedro, que se lleva todo lo co");
    EXPECT_EQ(sumaCaja(), 0); // nothing reached the drawer
}

// The first sale creates the event "Asado" and the second picks it from the list. Neither sale is
// charged, so no operation, stock, cash or scratch rows remain. The two sales merge into 2 event
// rows: 2 + 2 = 4 units of 0001, and 2 × 2400 = 4800 in subtotals.
TEST_F(Pantalla, VentaAEventoPorTeclado) {
    ventaTipica();
    ventaTipica(); // the second sale goes to the same event, chosen from the list
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¿Desea agregar un Nuevo Evento?"), true)
        .espera(QString::fromUtf8("Evento Agregado a la lista de Eventos. Todos los productos de "
                                  "la Venta serán agregados a este Evento."))
        .pregunta(QString::fromUtf8("¿Desea agregar un Nuevo Evento?"), false)
        .espera(QString::fromUtf8("Todos los productos de la Venta serán agregados al Evento "
                                  "seleccionado."));
    auto cargar = [&](QDialog *d, const Pantallas::Guion &eleccion) {
        auto *pago = w<QComboBox>(d, "ComboPago");
        enter(w<QComboBox>(d, "ComboTipo"));
        pago->setCurrentIndex(2);
        enter(pago);
        auto *credito = w<QComboBox>(d, "ComboTipoCredito");
        EXPECT_EQ(d->focusWidget(), credito);
        credito->setCurrentIndex(2);
        EXPECT_EQ(credito->currentText(), "Evento");
        Pantallas::encolarGuion(eleccion);
        enter(credito);
    };
    abrir([&](QDialog *d) {
        cargar(d, [](QDialog *s) {
            auto *nombre = w(s, "NEvento");
            EXPECT_EQ(s->focusWidget(), nombre);
            escribir(nombre, "Asado");
        });
        // Nothing was charged: the receipt number shown stays and the next entry starts.
        EXPECT_EQ(w(d, "Subtotal")->text(), "");
        EXPECT_EQ(w(d, "Boleta")->text(), "58");
        esperar([&] { return entradas >= 2; });
        cargar(d, [](QDialog *s) {
            auto *lista = w<QComboBox>(s, "ListaEventos");
            EXPECT_EQ(lista->currentText(), "Asado");
            enter(lista);
        });
        esperar([&] { return entradas >= 3; });
    });
    EXPECT_EQ(contar("select count(*) from EVENTOS where ESTADO = 0 and DESCRIPCION = 'Asado'"), 1);
    EXPECT_EQ(contar("select count(*) from TRXSEVENTO"), 2);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(SUBTOTAL) from TRXSEVENTO").toDouble(), 4800);
    EXPECT_DOUBLE_EQ(T().escalar("select CANTIDAD from TRXSEVENTO where CODIDBASICO = '0001'")
                         .toDouble(),
                     4);
    for (const char *t : {"TOTOPERC", "TRXSOPER", "TRXSTOCK", "TRXCAJA", "TMPVENTA"})
        EXPECT_EQ(contar(QString("select count(*) from %1").arg(t)), 0) << t;
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
    // The receipt counter stays at 57, so the screen keeps offering 58.
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 57);
    EXPECT_EQ(opr->CodigoEvento, contar("select CODIGO from EVENTOS"));
}

// At level 3 the credit return type is accepted, but the event credit kind is refused with a
// message. Focus stays on the credit combo and both scratch lines remain.
TEST_F(Pantalla, UnaDevolucionNoSeCargaAUnEvento) {
    ventaTipica();
    Sesion::Actual().PrivilegioActual = 3;
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Sólo se permiten devoluciones de Ventas al Contado, o a Crédito "
                               "Libreta o Boleta."));
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        tipo->setCurrentText(QString::fromUtf8("Dev. Crédito"));
        enter(tipo);
        auto *credito = w<QComboBox>(d, "ComboTipoCredito");
        EXPECT_EQ(d->focusWidget(), credito);
        credito->setCurrentIndex(2);
        enter(credito);
        EXPECT_EQ(d->focusWidget(), credito);
        EXPECT_EQ(w(d, "Subtotal")->text(), "2400"); // the operation stays on the screen
    });
    EXPECT_EQ(contar("select count(*) from EVENTOS"), 0);
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 2);
}

// Anular, answered yes, empties the scratch sale and plays aborto, and the next entry starts.
// Escape on the discount field asks whether to abort: no keeps the screen, yes closes it with a
// second aborto. Only sale 1 is recorded as annulled.
TEST_F(Pantalla, AnularYCerrarConOperacionEnCurso) {
    ventaTipica();
    ventaTipica();
    RespondedorGuion r;
    r.pregunta(QString::fromUtf8("¿Desea Anular la operación en curso?"), true)
        .espera(Anulado)
        .pregunta(QString::fromUtf8("Desea Abortar la operación?"), false)
        .pregunta(QString::fromUtf8("Desea Abortar la operación?"), true);
    bool visibleTrasNo = false;
    abrir([&](QDialog *d) {
        auto *anular = w<QPushButton>(d, "Anular");
        anular->setFocus();
        enter(anular);
        EXPECT_EQ(contar("select count(*) from TMPVENTA"), 0);
        esperar([&] { return entradas >= 2; });
        QTest::keyClick(w(d, "Descuento"), Qt::Key_Escape);
        visibleTrasNo = d->isVisible();
        QTest::keyClick(w(d, "Descuento"), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(visibleTrasNo);
    EXPECT_EQ(anuladas, std::vector<int>{1});
    EXPECT_EQ(sonidos, (QStringList{"aborto", "aborto"}));
    EXPECT_FALSE(opr->PantallaPreparada);
}

// An entry that ends with continua false annuls its sale, clears its lines, plays aborto and sends
// focus back to the receipt field.
TEST_F(Pantalla, IngresoAbandonado) {
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0001", 1, 1000);
        salida.continua = false;
    });
    RespondedorGuion r;
    r.espera(Anulado);
    abrir([&](QDialog *d) { EXPECT_EQ(d->focusWidget(), w(d, "Boleta")); });
    EXPECT_EQ(anuladas, std::vector<int>{1});
    EXPECT_EQ(contar("select count(*) from TMPVENTA"), 0);
    EXPECT_EQ(sonidos, QStringList{"aborto"});
}

// Lines seeded for sale 2 before the screen opens are cleared when it shows, so the first entry
// takes sale 1. A line added later to sale 2, together with VentaElegida reset to 0, makes the
// next confirmed seller code open sale 2.
TEST_F(Pantalla, EntradaEnLaVentaConLineas) {
    linea(2, "0001", 1, 1000);
    linea(2, "0002", 1, 400);
    Pantallas::encolarGuion([&](QDialog *d) {
        esperar([&] { return entradas >= 1; });
        // Showing the screen cleared this till's scratch rows, so sale 1 is chosen.
        EXPECT_EQ(ventas[0], 1);
        linea(2, "0001", 1, 1000);
        opr->VentaElegida = 0;
        escribir(w(d, "CodVendedor"), "1");
        ASSERT_EQ(ventas.size(), 2u);
        EXPECT_EQ(ventas[1], 2);
    });
    Pantallas::MostrarModal(opr.get());
}

// On a sale-note terminal the type combo offers only "Nota de Venta" and payment is disabled. The
// note saves as type 16 with no stock or cash movement. Its ticket receives the total, the
// operation number and the document number, and the fourth argument is ignored.
TEST_F(Pantalla, TerminalDeNotasGrabaLaNotaYSuTicket) {
    Ajustes::Actual().equipo.TerminalNotaVenta = true;
    std::vector<int> tickets;
    EnlacesOperacion::ImprimirTicketNota = [&](double total, int boleta, int nota, int) {
        tickets = {int(total), boleta, nota};
    };
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0001", 3, 1000);
        salida.revisarLineas = false;
    });
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        EXPECT_EQ(tipo->count(), 1);
        EXPECT_EQ(tipo->currentText(), "Nota de Venta");
        EXPECT_FALSE(w<QComboBox>(d, "ComboPago")->isEnabled());
        esperar([&] { return entradas >= 2; });
    });
    // The hook and the setting are restored before the assertions, so a failed ASSERT cannot leave
    // them set.
    EnlacesOperacion::ImprimirTicketNota = [](double, int, int, int) {};
    Ajustes::Actual().equipo.TerminalNotaVenta = false;
    auto h = T().primera("select * from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), 16);
    ASSERT_EQ(tickets.size(), 3u);
    EXPECT_EQ(tickets[0], 3000);
    EXPECT_EQ(tickets[1], (*h)["NROOPERACION"].toInt()) << "the ticket's barcode is the operation";
    EXPECT_EQ(tickets[2], (*h)["NRODOC"].toInt());
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
    EXPECT_DOUBLE_EQ(sumaCaja(), 0);
}

// Index 5 is "Envase Entra". Paying 0 takes money out of the drawer, -2400, and the 2 units return
// to stock: 10 + 2 = 12.
TEST_F(Pantalla, EnvaseEntraAlContadoSacaDinero) {
    ventaTipica();
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        tipo->setCurrentIndex(5);
        EXPECT_EQ(tipo->currentText(), "Envase Entra");
        enter(tipo);
        enter(w(d, "Descuento"));
        Pantallas::encolarGuion(pagar("0"));
        enter(w<QComboBox>(d, "ComboPago"));
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_EQ(T().escalar("select TIPOOPERACION from TOTOPERC").toInt(), 6);
    EXPECT_DOUBLE_EQ(sumaCaja(), -2400);
    EXPECT_DOUBLE_EQ(stock("0001"), 12);
}

// The fiscal receipt is printed and the save then fails: '+' does not reopen the sale entry,
// and annulling the sale logs the printed receipt with its number and amount.
TEST_F(Pantalla, BoletaFiscalImpresaSinGrabar) {
    // The fiscal printer prints receipt 1, because the counter was set to 0, and the save then
    // fails. The expected messages follow in order. The annulment is logged to VentasAnuladas.txt
    // with the receipt number and the 2400 amounts, and the receipt is printed only once.
    Ajustes::Actual().tienda.TipoImpresora = ModoImpresion::Fiscal;
    Ajustes::Actual().tienda.ModoBoletaFiscal = true;
    Ajustes::Actual().equipo.ImprimeBoleta = Ajustes::Actual().equipo.GrabaBoleta = true;
    Ajustes::Actual().equipo.DirExportacion = Rutas::En(dir->path(), "exportar");
    ASSERT_TRUE(QDir().mkpath(Ajustes::Actual().equipo.DirExportacion));
    T().ejecutar("update CORRELATIVO set CORRELATIVO = 0");
    T().ejecutar("delete from VARIOSCORRE where CAJA = 'CAJA1'"); // the save will fail
    T().commit();
    ventaTipica();
    RespondedorGuion r;
    r.espera(ProblemasConLaBase)
        .espera(QString::fromUtf8("La boleta fiscal N° 1 ya se imprimió para esta venta: no se "
                                  "pueden agregar ni cambiar productos. Grábela o anúlela."))
        .pregunta(QString::fromUtf8("¿Desea Anular la operación en curso?"), true)
        .espera(Anulado);
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        enter(grilla);
        enter(w<QComboBox>(d, "ComboTipo"));
        escribir(w(d, "Descuento"), "0");
        Pantallas::encolarGuion(pagar("3000"));
        enter(w<QComboBox>(d, "ComboPago"));
        EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
        grilla->setFocus();
        // Keypad '+' is the key that would reopen the sale entry. Here it is refused with the
        // printed-receipt message.
        QTest::keyClick(grilla, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(entradas, 1) << "the sale entry stays closed";
        auto *anular = w<QPushButton>(d, "Anular");
        anular->setFocus();
        enter(anular);
        esperar([&] { return entradas >= 2; });
    });
    QFile log(QDir(Ajustes::Actual().equipo.DirExportacion).filePath("VentasAnuladas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QString::fromUtf8(
                        "\tBOLETA FISCAL N° 1 IMPRESA SIN VENTA\t2400\t1\t2400\t")));
    EXPECT_EQ(anuladas, std::vector<int>{1});
    EXPECT_EQ(memoriaFiscal()["ultimaBoleta"].toInt(), 1) << "printed once";
    EXPECT_EQ(contar("select CORRELATIVO from CORRELATIVO"), 1);
    // The export directory lives in the shared settings and points into this test's directory, so
    // it is cleared here.
    Ajustes::Actual().equipo.DirExportacion.clear();
}

// ---- the cash journal per payment form ----------------------------------------------------

namespace {

// A card payment in the change dialog: the form `bajadas` steps below "EFECTIVO", each card
// part typed in turn, the cash part's money as proposed, the document number, OK.
Pantallas::Guion tarjeta(int bajadas, QStringList partes) {
    // Each Down moves the payment form one step below "EFECTIVO". Each part typed into "Credito"
    // replaces the previous one. When "Dinero" is visible, a cash share remains and Enter accepts
    // the proposed amount.
    return [bajadas, partes](QDialog *d) {
        auto *forma = w<QComboBox>(d, "cmbFormaPago");
        for (int i = 0; i < bajadas; ++i)
            QTest::keyClick(forma, Qt::Key_Down);
        enter(forma);
        for (const QString &p : partes)
            escribir(w(d, "Credito"), p);
        if (w(d, "Dinero")->isVisible())
            enter(w(d, "Dinero"));
        escribir(w(d, "Documento"), "77");
        enter(d->focusWidget());
    };
}

} // namespace

// Every row of a sale carries its type and number; each payment form's rows add up to what
// that form took (the drawer: EFECTIVO + REDONDEO = cash kept), all of them to the money.
TEST_F(Pantalla, DiarioDeCajaPorFormaDePago) {
    // Each case opens a fresh screen, sells one reviewed line at the case total, walks the type
    // and discount fields and pays with the case's script. It then groups that operation's TRXCAJA
    // rows by CAUSA. In "tarjeta y efectivo redondeado", 2003 goes on debit and the 2997 cash
    // share rounds to 3000, so the drawer takes 2003 + 2997 + 3 = 5003.
    const QString SinCredito = QString::fromUtf8("Debe ingresar valor al Crédito.");
    struct Caso {
        const char *nombre;
        int tipo; // ComboTipo index: 0 "Venta", 5 "Envase Entra", 6 "Envase Sale"
        int grabado; // the operation type saved
        double total;
        bool medios, redondeo;
        Pantallas::Guion pago;
        QStringList mensajes;
        std::map<QString, double> filas; // journal rows of the operation, by payment form
        double recibido;
    } casos[] = {
        {"efectivo redondeado", 0, 0, 1234, false, true, pagar("2000"), {},
         {{"EFECTIVO", 1234}, {"REDONDEO", -4}}, 1230},
        {"tarjeta", 0, 0, 5000, true, true, tarjeta(1, {"5000"}), {}, {{"T. CREDITO", 5000}}, 5000},
        {"tarjeta y efectivo redondeado", 0, 0, 5000, true, true, tarjeta(2, {"2003"}), {},
         {{"T. DEBITO", 2003}, {"EFECTIVO", 2997}, {"REDONDEO", 3}}, 5003},
        {"tarjeta y efectivo sin redondeo", 0, 0, 5000, true, false, tarjeta(2, {"2003"}), {},
         {{"T. DEBITO", 2003}, {"EFECTIVO", 2997}}, 5000},
        {"parte corregida al total", 0, 0, 5000, true, true, tarjeta(2, {"2003", "5000"}), {},
         {{"T. DEBITO", 5000}}, 5000},
        {"parte negativa rechazada", 0, 0, 5000, true, true, tarjeta(2, {"-100", "5000"}),
         {SinCredito}, {{"T. DEBITO", 5000}}, 5000},
        {"envase entra redondeado", 5, 6, 1234, false, true, pagar("0"), {},
         {{"EFECTIVO", 1234}, {"REDONDEO", -4}}, -1230}, // paid out, as a withdrawal
        {"envase sale redondeado", 6, 7, 1234, false, true, pagar("2000"), {},
         {{"EFECTIVO", 1234}, {"REDONDEO", -4}}, 1230},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Ajustes::Actual().tienda.MediosDePago = c.medios;
        Ajustes::Actual().tienda.RedondeoTotal = c.redondeo;
        // Assigning a new screen destroys the previous one. entradas is reset so that waiting for
        // 2 means this case's second entry.
        opr = std::make_unique<TOprVenta>(); // a till opening its operation screen
        entradas = 0;
        const double total = c.total;
        pasos.push_back([this, total](int v, SalidaIngreso &salida) {
            linea(v, "0001", 1, total);
            (*totales)[v - 1].afecto = total;
            (*totales)[v - 1].exento = 0;
            salida.revisarLineas = true;
        });
        // The row count taken before the sale lets the test check that the payment added only rows
        // that belong to the operation.
        const int filasAntes = contar("select count(*) from TRXCAJA");
        RespondedorGuion r;
        for (const QString &m : c.mensajes)
            r.espera(m);
        abrir([&](QDialog *d) {
            enter(w<QTableWidget>(d, "Grilla"));
            auto *tipo = w<QComboBox>(d, "ComboTipo");
            for (int i = 0; i < c.tipo; ++i)
                QTest::keyClick(tipo, Qt::Key_Down);
            enter(tipo);
            enter(w(d, "Descuento"));
            Pantallas::encolarGuion(c.pago);
            enter(w<QComboBox>(d, "ComboPago"));
            esperar([&] { return entradas >= 2; });
        });
        // The latest operation is this case's sale, since earlier cases also saved.
        auto h = T().primera("select NROOPERACION, TIPOOPERACION from TOTOPERC "
                             "order by NROOPERACION desc");
        ASSERT_TRUE(h);
        EXPECT_EQ((*h)[1].toInt(), c.grabado);
        std::map<QString, double> filas;
        double suma = 0;
        for (const bd::Fila &f : T().consultar("select CAUSA, TOTAL, FINCAJA - INICAJA from "
                                               "TRXCAJA where CODOPERACION = ? and "
                                               "NROOPERACION = ?",
                                               {c.grabado, (*h)[0]})) {
            filas[f["CAUSA"].toString()] += f["TOTAL"].toDouble();
            // FINCAJA - INICAJA is the drawer movement of a row. Their sum is what the drawer
            // received.
            suma += f[2].toDouble(); // what the drawer received
        }
        EXPECT_EQ(filas, c.filas);
        EXPECT_DOUBLE_EQ(suma, c.recibido);
        EXPECT_EQ(contar("select count(*) from TRXCAJA") - filasAntes, int(c.filas.size()))
            << "no row of the payment outside the operation";
    }
}

// Setting the discount back to 0 restores the 2400 total, gives the taxable line a discount of 0
// and a line total of 2000, and clears DescuentoAplicado. The saved header and lines carry no
// discount.
TEST_F(Pantalla, DescuentoVueltoACeroDeshaceElReparto) {
    ventaTipica();
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        auto *desc = w(d, "Descuento");
        enter(grilla);
        enter(w<QComboBox>(d, "ComboTipo"));
        escribir(desc, "100");
        EXPECT_EQ(w(d, "Total")->text(), "2300");
        escribir(desc, "0");
        EXPECT_EQ(w(d, "Total")->text(), "2400");
        EXPECT_EQ(grilla->item(0, 3)->text(), "0");
        EXPECT_EQ(grilla->item(0, 4)->text(), "2000");
        EXPECT_FALSE(opr->DescuentoAplicado);
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboPago"));
        Pantallas::encolarGuion(pagar("3000"));
        enter(d->focusWidget());
        esperar([&] { return entradas >= 2; });
    });
    auto h = T().primera("select SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ((*h)[0].toDouble(), 2400);
    EXPECT_DOUBLE_EQ((*h)[1].toDouble(), 0);
    EXPECT_DOUBLE_EQ((*h)[2].toDouble(), 2400);
    EXPECT_DOUBLE_EQ(T().escalar("select sum(DESCUENTO) from TRXSOPER").toDouble(), 0);
    EXPECT_DOUBLE_EQ(sumaCaja(), 2400);
}

TEST_F(Pantalla, DescuentoIlegibleSeRechaza) {
    ventaTipica();
    RespondedorGuion r;
    r.espera("Monto de Descuento Incorrecto. Ingrese Nuevamente.")
        .espera("Monto de Descuento Incorrecto. Ingrese Nuevamente.")
        .espera("Monto de Descuento Incorrecto. Ingrese Nuevamente.");
    abrir([&](QDialog *d) {
        auto *desc = w(d, "Descuento");
        enter(w<QTableWidget>(d, "Grilla"));
        enter(w<QComboBox>(d, "ComboTipo"));
        // None of these is read as a whole amount. Each is refused with the same message, and
        // focus stays on the field.
        for (const char *t : {"nan", "1e2", "100.5"}) {
            escribir(desc, t);
            EXPECT_EQ(d->focusWidget(), desc) << t;
        }
        EXPECT_EQ(w(d, "Total")->text(), "2400");
    });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}

// A type chosen in the combo but not confirmed with Enter never reaches the payment.
TEST_F(Pantalla, TipoSinConfirmarNoSeGraba) {
    ventaTipica();
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false)
        .espera(QString::fromUtf8("No tiene privilegios para esta operación"));
    abrir([&](QDialog *d) {
        auto *tipo = w<QComboBox>(d, "ComboTipo");
        auto *pago = w<QComboBox>(d, "ComboPago");
        enter(w<QTableWidget>(d, "Grilla"));
        enter(tipo); // "Venta"
        QTest::keyClick(tipo, Qt::Key_Down);
        QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), "Dev.Contado"); // chosen, not confirmed
        enter(w(d, "Descuento"));
        Pantallas::encolarGuion(pagar("3000"));
        enter(pago);
        EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
        EXPECT_EQ(d->focusWidget(), tipo);
        EXPECT_EQ(Pantallas::guionesPendientes(), 1) << "no change dialog";
        Pantallas::limpiarGuiones();
        enter(tipo); // the level check, refused: back to "Venta"
        EXPECT_EQ(tipo->currentText(), "Venta");
        enter(tipo);
        enter(w(d, "Descuento"));
        Pantallas::encolarGuion(pagar("3000"));
        enter(pago);
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
    EXPECT_EQ(contar("select TIPOOPERACION from TOTOPERC"), 0);
    EXPECT_EQ(stock("0001"), 8) << "sold, not returned";
}

// The window's seller hook returns 7 while the screen field shows 1, and the header, both lines
// and VendedorVenta take 7. The last step is wrapped so that it also queues the payment, because
// revisar false goes straight to payment.
TEST_F(Pantalla, VendedorDeLaVentanaDeLaVenta) {
    vendedor = "7";
    ventaTipica(false);
    pasos.back() = [paso = pasos.back()](int v, SalidaIngreso &salida) {
        paso(v, salida);
        Pantallas::encolarGuion(pagar("3000"));
    };
    abrir([&](QDialog *d) {
        EXPECT_EQ(w(d, "CodVendedor")->text(), "1");
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_EQ(T().escalar("select IDCLIENTEDEVOLUCION from TOTOPERC").toString(), "7");
    EXPECT_EQ(contar("select count(*) from TRXSOPER where VENDEDOR = 7"), 2);
    EXPECT_EQ(opr->VendedorVenta, "7");
}

namespace {
// Records each sound with the number of operations stored when it started.
struct Oido : Sonido::Reproductor {
    std::function<int()> guardadas;
    QString abierto;
    QStringList oidos;
    void cerrar() override { abierto.clear(); }
    bool abrir(const QString &a, QString *) override {
        abierto = QFileInfo(a).fileName();
        return true;
    }
    bool reproducir(QString *) override {
        oidos << QString("%1 con %2").arg(abierto).arg(guardadas());
        return true;
    }
};
} // namespace

// A failed save plays neither the save sound nor the tune. After the counter row is put back and
// the leftover scratch sale is deleted, both sounds are heard with 1 operation already stored.
TEST_F(Pantalla, SonidoYMusicaSoloTrasElCommit) {
    Oido oido;
    oido.guardadas = [this] { return contar("select count(*) from TOTOPERC"); };
    Sonido::instalar(&oido);
    EnlacesOperacion::SonarGrabar = [] { Sonidos::SonidoGrabar(); };
    EnlacesOperacion::SonarMusicaEspecial = [] {
        Sonidos::TocarMusicaEspecial();
        return true;
    };
    auto ventaConMusica = [this] {
        pasos.push_back([this](int v, SalidaIngreso &salida) {
            linea(v, "0001", 1, 1000);
            (*totales)[0].afecto = 1000;
            salida.revisarLineas = false;
            salida.musicaEspecial = true;
            Pantallas::encolarGuion(pagar("1000"));
        });
    };
    // The save fails (no receipt counter for this box's printer): no sound, no tune, nothing
    // but the database's message.
    T().ejecutar("delete from VARIOSCORRE where CAJA = 'CAJA1'");
    T().commit();
    ventaConMusica();
    {
        RespondedorGuion r;
        r.espera(ProblemasConLaBase);
        abrir([&](QDialog *) {});
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_EQ(oido.oidos, QStringList());
    // Stored: the save sound and the tune, each once the sale is committed.
    T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', 'CAJA1')");
    T().ejecutar("delete from TMPVENTA");
    T().commit();
    ventaConMusica();
    entradas = 0;
    opr->PantallaPreparada = false; // shown anew, as after "Terminar"
    abrir([&](QDialog *) { esperar([&] { return entradas >= 2; }); });
    // The player is removed before oido goes out of scope.
    Sonido::instalar(nullptr);
    EXPECT_EQ(oido.oidos, (QStringList{"Grabar.wav con 1", "MusicaEspecial.wav con 1"}));
}

// The hook records AfectoOperacion at the moment F5 is pressed. After the screen is shown again it
// reads "0", although the saved sale had left it nonzero.
TEST_F(Pantalla, F5AlVolverAMostrarLaPantallaMuestraCero) {
    QStringList vistos;
    EnlacesOperacion::MostrarUltimoVuelto = [&] { vistos << opr->AfectoOperacion; };
    pasos.push_back([this](int v, SalidaIngreso &salida) {
        linea(v, "0001", 2, 1000);
        (*totales)[0].afecto = 2000;
        salida.revisarLineas = false;
        Pantallas::encolarGuion(pagar("2000"));
    });
    abrir([&](QDialog *) { esperar([&] { return entradas >= 2; }); });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
    EXPECT_NE(opr->AfectoOperacion, "0");
    entradas = 0;
    opr->PantallaPreparada = false;
    abrir([&](QDialog *d) { QTest::keyClick(w(d, "CodVendedor"), Qt::Key_F5); });
    EnlacesOperacion::MostrarUltimoVuelto = [] {};
    EXPECT_EQ(vistos, QStringList{"0"});
}

// F5 shows the last payment this till saved: a payment whose save failed is not shown.
TEST_F(Pantalla, F5MuestraElUltimoPagoGrabado) {
    auto pagada = [this](const QString &dinero, bool falla) {
        pasos.push_back([this, dinero, falla](int v, SalidaIngreso &salida) {
            if (falla) { // no receipt counter for this box's printer: the save fails
                T().ejecutar("delete from VARIOSCORRE where CAJA = 'CAJA1'");
                T().commit();
            }
            linea(v, "0001", 1, 1000);
            (*totales)[0].afecto = 1000;
            salida.revisarLineas = false;
            Pantallas::encolarGuion(pagar(dinero));
        });
    };
    pagada("1500", false);
    pagada("2000", true);
    {
        RespondedorGuion r;
        r.espera(Dialogos::ProblemasBase);
        abrir([&](QDialog *) {
            // The wait ends once the failed 2000 payment has been taken.
            esperar([&] { return opr->EntregaVuelto->UltimoPago.dinero == "2000"; });
        });
    }
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
    EXPECT_EQ(opr->EntregaVuelto->UltimoPago.dinero, "2000");
    const UltimaOperacion &u = opr->UltimaGrabada;
    EXPECT_EQ(u.FormaPagoUltima, 0);
    EXPECT_EQ(u.TotalUltimo, "1000");
    EXPECT_EQ(u.DineroUltimo, "1500");
    EXPECT_EQ(u.VueltoUltimo, "500");
}

// A typed discount and promotions, in either order: the header's discount is the subtotal less
// what the lines add up to, and the sale saves without the total's error message.
TEST_F(Pantalla, DescuentoTecleadoYPromocionesCuadranLaCabecera) {
    T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P1', 'Dos leches')");
    T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, CANTIDAD) "
                 "values ('P1', '0001', 0, 750, 2)");
    T().ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P2', 'Huevos')");
    T().ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, CANTIDAD) "
                 "values ('P2', '0002', 0, 300, 1)");
    T().commit();
    QStringList promos;
    EnlacesOperacion::MostrarPromociones = [&] {
        const QString codigo = promos.takeFirst();
        const Promociones::Ronda r = dm->Guardar([&](bd::Transaccion &t) {
            return Promociones::AplicarRonda(t, codigo, opr->VentaActiva);
        });
        if (r.descuento != 0)
            opr->PromocionEnVenta(r.descuento, r.totalConPromocion);
    };
    struct {
        const char *nombre;
        QStringList antes, despues; // promotions before and after the typed discount
        double descuento, total;
    } casos[] = {
        {"descuento y promoción", {}, {"P1"}, 600, 1800},
        {"descuento y dos promociones", {}, {"P1", "P2"}, 700, 1700},
        {"promoción y luego descuento", {"P1"}, {}, 500, 1900},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Earlier cases' rows are deleted so that the single header read below belongs to this
        // case. PantallaPreparada is reset so the screen is prepared again.
        T().asegurarActiva();
        for (const char *t : {"TOTOPERC", "TRXSOPER", "TRXCAJA", "VENTAPROMO"})
            T().ejecutar(QString("delete from %1").arg(t));
        T().commit();
        entradas = 0;
        opr->PantallaPreparada = false;
        ventaTipica();
        RespondedorGuion r;
        abrir([&](QDialog *d) {
            auto *grilla = w<QTableWidget>(d, "Grilla");
            auto f2 = [&](const QStringList &codigos) {
                for (const QString &p : codigos) {
                    promos << p;
                    grilla->setFocus();
                    QTest::keyClick(grilla, Qt::Key_F2);
                }
            };
            f2(c.antes);
            enter(grilla);
            enter(d->focusWidget()); // the type
            if (c.antes.isEmpty()) {
                escribir(w(d, "Descuento"), "100");
                EXPECT_EQ(w(d, "Total")->text(), "2300");
            } else {
                EXPECT_TRUE(w(d, "Descuento")->isReadOnly());
            }
            f2(c.despues);
            EXPECT_EQ(w(d, "Descuento")->text(), QString::number(c.descuento));
            EXPECT_EQ(w(d, "Total")->text(), QString::number(c.total));
            auto *pago = w<QComboBox>(d, "ComboPago");
            // The test enables and focuses the payment combo directly rather than walking the
            // fields after the promotions.
            pago->setEnabled(true);
            pago->setFocus();
            Pantallas::encolarGuion(pagar("3000"));
            enter(pago);
            esperar([&] { return entradas >= 2; });
        });
        auto h = T().primera("select SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC");
        ASSERT_TRUE(h);
        EXPECT_DOUBLE_EQ((*h)[0].toDouble(), 2400);
        EXPECT_DOUBLE_EQ((*h)[1].toDouble(), c.descuento);
        EXPECT_DOUBLE_EQ((*h)[2].toDouble(), c.total);
        EXPECT_DOUBLE_EQ(sumaCaja(), c.total);
        // Each promotion code queued for the case has been used.
        EXPECT_TRUE(promos.isEmpty());
    }
    EnlacesOperacion::MostrarPromociones = [] {};
}

// Lines changed behind the screen's back: the payment is refused with the total's message and
// the sale stays in hand, unsaved.
TEST_F(Pantalla, CabeceraQueNoCuadraConLasLineasNoSeGraba) {
    ventaTipica();
    RespondedorGuion r;
    r.espera(QStringLiteral("EXISTE UN ERROR EN EL TOTAL DE LA VENTA, POR FAVOR SUMAR MANUALMENTE "
                            "LOS VALORES DE LA PANTALLA OPERACION TIPO VENTA..."));
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        enter(grilla);
        enter(d->focusWidget());
        escribir(w(d, "Descuento"), "100");
        T().asegurarActiva();
        T().ejecutar("update TMPVENTA set TOTAL = TOTAL - 50 where CODIDBASICO = '0002'");
        T().commit();
        auto *pago = w<QComboBox>(d, "ComboPago");
        enter(pago);
        EXPECT_EQ(d->focusWidget(), grilla);
        EXPECT_EQ(w(d, "Subtotal")->text(), "2400");
        EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
        EXPECT_EQ(contar("select count(*) from TMPVENTA"), 2);
    });
}

// The program's own date format, whatever the computer's locale: on the screen and in the
// operation's date and time.
TEST_F(Pantalla, FechasDiaMesAnio) {
    ventaPagada();
    QString fecha;
    abrir([&](QDialog *d) {
        esperar([&] { return entradas >= 2; });
        // The date is read from the screen after the save, and is compared with the saved
        // operation date and time.
        fecha = w(d, "Fecha")->text();
    });
    EXPECT_EQ(fecha, "02/03/2026");
    EXPECT_EQ(opr->FechaOperacion, "02/03/2026");
    EXPECT_EQ(opr->HoraOperacion, "09:00:00");
}

// Once the other sale is no longer pending the label neither blinks nor stays lit.
TEST_F(Pantalla, VentaPendienteSeApaga) {
    // The label may blink, so the test waits until it is visible. Clearing the mark stops Timer2
    // and hides the label.
    abrir([&](QDialog *d) {
        auto *aviso = w<QLabel>(d, "Label10");
        opr->MarcarVentaPendiente(true);
        esperar([&] { return aviso->isVisible(); });
        ASSERT_TRUE(aviso->isVisible());
        opr->MarcarVentaPendiente(false);
        EXPECT_FALSE(opr->Timer2->isActive());
        EXPECT_FALSE(aviso->isVisible());
    });
}

// A text receipt that cannot be printed is reported once, by the printing itself.
TEST_F(Pantalla, FallaDeBoletaDeTextoUnSoloMensaje) {
    // The printing hook shows its own error and reports failure. The sale is still saved, and the
    // printer message is expected only once.
    EnlacesOperacion::ImprimirPendiente = [this](ModoImpresion modo) {
        impresos << QString::number(static_cast<int>(modo));
        Dialogos::Error(QString::fromUtf8(Recibos::FaltaImpresora));
        return false;
    };
    ventaPagada();
    RespondedorGuion r;
    r.espera(SinImpresora);
    abrir([&](QDialog *) { esperar([&] { return entradas >= 2; }); });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
    EXPECT_EQ(impresos, QStringList{"1"});
    EXPECT_EQ(r.vistos.count(SinImpresora), 1);
}

// F4 shows and redeems points on its own, without a sale; a cashier below level 1 gets nothing.
TEST_F(Pantalla, F4CanjeaPuntosSinVenta) {
    Semilla::Sembrar(T(), Semilla::Cliente{.id = 1,
                                           .rut = "123456785",
                                           .codInterno = "JS",
                                           .codBarra = "B1",
                                           .nombre = "Juan Soto",
                                           .tipoCredito = 0,
                                           .estadoCredito = 0,
                                           .deudaMaxBoleta = 1000,
                                           .deudaMaxLibreta = 0,
                                           .priFechPago = 5,
                                           .segFechPago = 120});
    T().commit();
    Ajustes::Actual().tienda.PuntosActivos = true;
    Ajustes::Actual().tienda.FactorPuntos = 100;
    ventaTipica();
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false);
    QString acumulado, nuevo;
    abrir([&](QDialog *d) {
        auto *grilla = w<QTableWidget>(d, "Grilla");
        QTest::keyClick(grilla, Qt::Key_F4); // level 0: refused, no dialog
        Sesion::Actual().PrivilegioActual = 1;
        Pantallas::encolarGuion([&](QDialog *p) {
            escribir(w(p, "IngRutBox"), "123456785");
            acumulado = w(p, "Acumulado")->text();
            nuevo = w(p, "Nuevo")->text();
            w(p, "Descuento")->setFocus();
            escribir(w(p, "Descuento"), "70");
            enter(p->focusWidget());
        });
        QTest::keyClick(grilla, Qt::Key_F4);
        EXPECT_EQ(d->focusWidget(), grilla);
    });
    EXPECT_EQ(acumulado, "120");
    EXPECT_EQ(nuevo, "120");
    EXPECT_EQ(T().escalar("select SEGFECHPAGO from MAESDEUR where RUT = '123456785'").toInt(), 50);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
}
