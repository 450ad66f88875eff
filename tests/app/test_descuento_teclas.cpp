// The whole program by keys on a sale-note cash box: a note that carries a discount, charged by
// its ticket, keeps that discount from the till to the stored sale, its lines and the cash
// journal, also when more units of its product join it; a header that disagrees with its
// lines is never saved; the cash part the change dialog proposes is typed over, not after.

#include "core/Rutas.h"
#include "platform/Ini.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Recibos.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

const QString TotalConError =
    QStringLiteral("EXISTE UN ERROR EN EL TOTAL DE LA VENTA, POR FAVOR SUMAR MANUALMENTE LOS "
                   "VALORES DE LA PANTALLA OPERACION TIPO VENTA...");

class DescuentoPorTeclas : public ProgramaTeclas {
protected:
    // A pending note 101 of two "0001" at 1000 less 200 (1800). The till's maximum discount
    // stays a new shop's 0.
    void SetUp() override {
        ProgramaTeclas::SetUp();
        ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "IngNotaVenta", "S");
        sembrar([](bd::Transaccion &t) {
            t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, "
                       "TOTAL, FORMAPAGO, TIPODOC, NRODOC, FECHA) values (101, 16, 2000, 200, "
                       "1800, 1, 0, 7, current_date)");
            t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, PRECIOVENTA, "
                       "DESCUENTO, SUBTOTAL) values (101, '0001', 2, 1000, 200, 2000)");
        });
    }
    // Queues the sale entry: the note's ticket, `unidades` more units of "0001", then `k` on
    // "TOTALIZAR".
    void entradaConNota(int unidades, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        luego([=](QDialog *d) {
            auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
            teclea(v.IngCodigo, Recibos::CodigoTicketNota("101"));
            for (int i = 0; i < unidades; ++i)
                teclea(v.IngCodigo, "0001");
            teclea(v.IngCodigo, "");
            QTest::keyClick(v.Totalizar, k, m);
        });
    }
    void pagarCon(const QString &dinero) {
        luego([=](QDialog *d) { // the change dialog
            teclea(d->findChild<QLineEdit *>("Dinero"), dinero);
            if (d->isVisible())
                tecla(d, Qt::Key_Return);
        });
    }
    // The stored sale, its lines and the cash journal hold `subtotal` less `descuento`; the
    // note is processed.
    void revisarVenta(double subtotal, double descuento) {
        bd::Transaccion &t = leer();
        auto h = t.primera("select NROOPERACION, SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC "
                           "where TIPOOPERACION = 0");
        ASSERT_TRUE(h);
        EXPECT_DOUBLE_EQ((*h)[1].toDouble(), subtotal);
        EXPECT_DOUBLE_EQ((*h)[2].toDouble(), descuento);
        EXPECT_DOUBLE_EQ((*h)[3].toDouble(), subtotal - descuento);
        auto l = t.primera("select sum(SUBTOTAL), sum(DESCUENTO) from TRXSOPER where "
                           "NROOPERACION = ?",
                           {(*h)[0]});
        EXPECT_DOUBLE_EQ((*l)[0].toDouble(), subtotal);
        EXPECT_DOUBLE_EQ((*l)[1].toDouble(), descuento);
        EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(),
                         subtotal - descuento);
        EXPECT_EQ(t.escalar("select TIPODOC from TOTOPERC where NROOPERACION = 101").toInt(), 1);
    }
};

struct Cobro {
    const char *nombre;
    int unidades; // more units of the note's product scanned after its ticket
    bool rapido;  // '+' on "TOTALIZAR"
};
class CobroDeNota : public DescuentoPorTeclas, public ::testing::WithParamInterface<Cobro> {};

// Charged by its ticket the note's discount is read-only, as the note-number dialog makes it:
// Enter neither checks it against the till's maximum nor wipes it. With a unit of its product
// scanned after it, the merged row keeps the discount; on the review path and on the quick
// path alike.
TEST_P(CobroDeNota, ConservaElDescuentoDeLaNota) {
    const Cobro c = GetParam();
    const double subtotal = 2000 + 1000 * c.unidades;
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);
    hastaLaOperacion();
    QStringList cifras;
    bool soloLectura = false;
    luego([&](QDialog *d) { // the operation screen
        if (c.rapido) {
            esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
            tecla(d, Qt::Key_Escape);
            return;
        }
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        for (const char *n : {"Subtotal", "Descuento", "Total"})
            cifras << d->findChild<QLineEdit *>(n)->text();
        QTest::keyClick(grilla, Qt::Key_Return);
        tecla(d, Qt::Key_Return); // type "Venta"
        auto *descuento = d->findChild<QLineEdit *>("Descuento");
        EXPECT_EQ(d->focusWidget(), descuento);
        soloLectura = descuento->isReadOnly();
        QTest::keyClick(descuento, Qt::Key_Return);
        auto *pago = d->findChild<QComboBox *>("ComboPago");
        EXPECT_EQ(d->focusWidget(), pago);
        EXPECT_EQ(pago->currentText(), "Contado");
        QTest::keyClick(pago, Qt::Key_Return); // the change dialog
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        tecla(d, Qt::Key_Escape);
    });
    entradaConNota(c.unidades, c.rapido ? Qt::Key_Plus : Qt::Key_Return,
                   c.rapido ? Qt::KeypadModifier : Qt::NoModifier);
    pagarCon("5000");
    abandonarEntrada();
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    if (!c.rapido) {
        EXPECT_EQ(cifras, QStringList({QString::number(subtotal), "200",
                                       QString::number(subtotal - 200)}));
        EXPECT_TRUE(soloLectura);
    }
    revisarVenta(subtotal, 200);
}

INSTANTIATE_TEST_SUITE_P(Caminos, CobroDeNota,
                         ::testing::Values(Cobro{"Ticket", 0, false},
                                           Cobro{"TicketYUnArroz", 1, false},
                                           Cobro{"TicketYUnArrozCaminoRapido", 1, true}),
                         [](const auto &i) { return std::string(i.param.nombre); });

// The quick path runs the header-equals-lines guard too: a line that is not whole (its TOTAL
// is not SUBTOTAL - DESCUENTO) stops the sale at the grid before any money is taken.
TEST_F(DescuentoPorTeclas, CaminoRapidoNoGrabaCabeceraQueNoCuadra) {
    RespondedorGuion r;
    r.espera(TotalConError);
    r.pregunta(QString::fromUtf8("Desea Abortar la operación?"), true);
    respuestasSalida(r);
    hastaLaOperacion();
    int guardadas = -1;
    luego([&](QDialog *d) { // the operation screen: the sale stays in hand
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        guardadas = valor("select count(*) from TOTOPERC where TIPOOPERACION <> 16").toInt();
        tecla(d, Qt::Key_Escape);
    });
    luego([this](QDialog *d) { // the sale entry
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "0001");
        teclea(v.IngCodigo, "3");
        teclea(v.IngCodigo, "");
        // The row as a faulty merge once left it: a discount its total does not carry.
        bd::Transaccion &t = leer();
        t.asegurarActiva();
        t.ejecutar("update TMPVENTA set DESCUENTO = 200 where CODIDBASICO = '0001'");
        t.commit();
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    EXPECT_EQ(guardadas, 0);
    bd::Transaccion &t = leer();
    t.asegurarActiva();
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC where TIPOOPERACION <> 16").toInt(), 0);
    EXPECT_EQ(t.escalar("select count(*) from TRXCAJA").toInt(), 0);
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 10);
}

// Card plus cash: the cash part the dialog proposes is selected, so the money typed replaces
// it and the change is the money less that part.
TEST_F(DescuentoPorTeclas, ParteEnEfectivoPropuestaSeReemplaza) {
    sembrar([](bd::Transaccion &t) {
        t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 26"); // payment forms
    });
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);
    hastaLaOperacion();
    luego([&](QDialog *d) { // the operation screen
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        QTest::keyClick(grilla, Qt::Key_Return);
        tecla(d, Qt::Key_Return); // type "Venta"
        tecla(d, Qt::Key_Return); // no discount
        tecla(d, Qt::Key_Return); // "Contado": the change dialog
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        tecla(d, Qt::Key_Escape);
    });
    tresArroces(Qt::Key_Return);
    QString propuesto, dinero, vuelto;
    luego([&](QDialog *d) { // the change dialog: 1000 on the card, the cash handed over
        auto *forma = d->findChild<QComboBox *>("cmbFormaPago");
        EXPECT_EQ(d->focusWidget(), forma);
        QTest::keyClick(forma, Qt::Key_Down);
        EXPECT_EQ(forma->currentText(), "T. CREDITO");
        QTest::keyClick(forma, Qt::Key_Return);
        teclea(d->findChild<QLineEdit *>("Credito"), "1000");
        auto *efectivo = d->findChild<QLineEdit *>("Dinero");
        EXPECT_EQ(d->focusWidget(), efectivo);
        propuesto = efectivo->text();
        QTest::keyClicks(efectivo, "3000"); // typed as it stands, no selecting first
        QTest::keyClick(efectivo, Qt::Key_Return);
        dinero = efectivo->text();
        vuelto = d->findChild<QLineEdit *>("Vuelto")->text();
        teclea(d->findChild<QLineEdit *>("Documento"), "4711");
        if (d->isVisible())
            tecla(d, Qt::Key_Return); // OK
    });
    abandonarEntrada();
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    EXPECT_EQ(propuesto, "2000");
    EXPECT_EQ(dinero, "3000");
    EXPECT_EQ(vuelto, "1000");
    bd::Transaccion &t = leer();
    EXPECT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC where TIPOOPERACION = 0").toDouble(),
                     3000);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 3000);
}

} // namespace
