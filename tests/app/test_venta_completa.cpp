// A whole sale through the real screens, driven by keys: login, "Sala de Ventas", "Ventas",
// a product code, "TOTALIZAR", the grid, type, discount, "Contado", the money, OK.

#include "core/Rutas.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "sale_room/Ingprdvt.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class VentaCompleta : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        // Discounts up to 500 pesos.
        sembrar([](bd::Transaccion &t) {
            // The 100-peso discount typed on the operation screen below stays within this limit,
            // so it is accepted without a question.
            t.ejecutar("update VARIOS set VALOR = 500 where TIPOITEM = 8");
        });
    }
};

TEST_F(VentaCompleta, DeLaEntradaAlPagoConLasTeclas) {
    // The scripted answers cover the question asked when the next sale entry is abandoned and the
    // questions asked when the program exits.
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);

    hastaLaOperacion();
    QString boletaAntes, boletaDespues;
    // The handlers given to luego follow the order in which the screens open (operation, sale
    // entry, change, next entry, last operation), as the expected `vistos` list below shows.
    luego([&](QDialog *d) { // the operation screen
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        // Waits for the product to reach the grid and for the grid to get the focus.
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        ASSERT_EQ(grilla->rowCount(), 1);
        boletaAntes = d->findChild<QLineEdit *>("Boleta")->text();
        EXPECT_EQ(d->findChild<QLineEdit *>("Total")->text(), "3000");
        QTest::keyClick(grilla, Qt::Key_Return);
        QWidget *tipo = d->focusWidget();
        EXPECT_EQ(tipo, d->findChild<QComboBox *>("ComboTipo"));
        QTest::keyClick(tipo, Qt::Key_Return);
        auto *descuento = d->findChild<QLineEdit *>("Descuento");
        EXPECT_EQ(d->focusWidget(), descuento);
        teclea(descuento, "100");
        auto *pago = d->findChild<QComboBox *>("ComboPago");
        EXPECT_EQ(d->focusWidget(), pago);
        EXPECT_EQ(pago->currentText(), "Contado");
        QTest::keyClick(pago, Qt::Key_Return); // the change dialog
        // A second sale entry appears only after the change dialog has closed and the sale is
        // saved, so the receipt number can be read now.
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        boletaDespues = d->findChild<QLineEdit *>("Boleta")->text();
        // The focused widget can be null, so the key falls back to the dialog itself.
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F5); // last operation
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the sale entry: one product, three units
        auto *s = static_cast<TIngresoProductoVenta *>(d);
        auto &v = s->activa();
        // The code, then the quantity, go into the same field; the empty entry that follows moves
        // the focus to TOTALIZAR.
        teclea(v.IngCodigo, "7801234567890");
        teclea(v.IngCodigo, "3");
        teclea(v.IngCodigo, "");
        EXPECT_EQ(d->focusWidget(), v.Totalizar);
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    luego([&](QDialog *d) { // the change dialog
        auto *dinero = d->findChild<QLineEdit *>("Dinero");
        ASSERT_TRUE(dinero);
        teclea(dinero, "5000");
        // Return is sent only if typing the amount left the dialog open.
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    abandonarEntrada(); // the next entry starts by itself
    QStringList ultima;
    luego([&](QDialog *d) { // F5: the last operation's figures
        for (const char *n : {"Total", "Dinero", "Vuelto"})
            ultima << d->findChild<QLineEdit *>(n)->text();
        d->accept();
    });
    int rc = correr();
    // An ASSERT inside a handler only leaves that lambda, so the test checks here for a fatal
    // failure before reading results that were never filled in.
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto",
                                   "TIngresoProductoVenta", "TForm_UltimoVuelto"}));
    EXPECT_EQ(ultima, QStringList({"2900", "5000", "2100"}));
    // The sale used receipt 58 and moved the counter on to 59; NRODOC, BOLETAS and CORRELATIVO
    // below must all agree on 58.
    EXPECT_EQ(boletaAntes, "58");
    EXPECT_EQ(boletaDespues, "59");
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);

    // What the sale left in the database.
    bd::Transaccion &t = leer();
    auto h = t.primera("select * from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)["TIPOOPERACION"].toInt(), 0);
    EXPECT_DOUBLE_EQ((*h)["SUBTOTAL"].toDouble(), 3000);
    EXPECT_DOUBLE_EQ((*h)["DESCUENTO"].toDouble(), 100);
    EXPECT_DOUBLE_EQ((*h)["TOTAL"].toDouble(), 2900);
    EXPECT_EQ((*h)["NRODOC"].toInt(), 58);
    EXPECT_EQ((*h)["CAUSA"].toString(), "ana");
    EXPECT_DOUBLE_EQ(t.escalar("select CANTIDAD from TRXSOPER").toDouble(), 3);
    // Three units taken off the stock leave 7.
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 7);
    EXPECT_EQ(t.escalar("select count(*) from TRXSTOCK").toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS where BOLETA = 58 and MONTO = 2900").toInt(), 1);
    EXPECT_DOUBLE_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 58);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 2900)
        << "the journal holds the money the shop kept";
    // The working table for the sale is emptied once the sale is saved.
    EXPECT_EQ(t.escalar("select count(*) from TMPVENTA").toInt(), 0);

    // The text receipt went to the port with the number the sale was saved with.
    QFile f(papel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray boleta = f.readAll();
    EXPECT_TRUE(boleta.contains("58")) << boleta.toStdString();
    EXPECT_TRUE(boleta.contains("2900")) << boleta.toStdString();
}

TEST_F(VentaCompleta, CaminoRapidoConMasEnTotalizar) {
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);
    hastaLaOperacion();
    luego([&](QDialog *d) { // the operation screen
        // With '+' there is no grid, type or discount step on this screen, so the handler only
        // waits for the sale to be saved and then leaves.
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the sale entry: '+' on TOTALIZAR pays at once
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.Vendedor, "7"); // the seller of this sale
        teclea(v.IngCodigo, "0001");
        teclea(v.IngCodigo, "");
        // The keypad '+' totals the sale and goes straight to the change dialog.
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    luego([&](QDialog *d) { // the change dialog
        teclea(d->findChild<QLineEdit *>("Dinero"), "1000");
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    abandonarEntrada();
    EXPECT_EQ(correr(), 0);
    // No last-operation window appears, because F5 is never pressed.
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto",
                                   "TIngresoProductoVenta"}));
    bd::Transaccion &t = leer();
    EXPECT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC").toDouble(), 1000);
    // The seller typed in the entry is kept both in TOTOPERC's IDCLIENTEDEVOLUCION and in the
    // line's VENDEDOR.
    EXPECT_EQ(t.escalar("select IDCLIENTEDEVOLUCION from TOTOPERC").toString(), "7");
    EXPECT_EQ(t.escalar("select VENDEDOR from TRXSOPER").toInt(), 7);
    // One unit of product 0001 at 1000 leaves 9 in stock.
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 9);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 1000);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS where BOLETA = 58").toInt(), 1);
}

// A sale-note cash box: the note's ticket scanned into sale 1, a promotion applied with F2 in
// the grid, "Contado", saved. The note is processed and the stock moves once, by the sale.
TEST_F(VentaCompleta, NotaDeVentaConPromocionEnCaja) {
    // The setting enables the sale-note flow on this cash box before the program reads its
    // configuration.
    ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "IngNotaVenta", "S");
    sembrar([](bd::Transaccion &t) {
        // Seeds note 101: type 16, three units of 0001 at 1000, number 7, not yet paid.
        t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, "
                   "FORMAPAGO, TIPODOC, NRODOC, FECHA) values (101, 16, 3000, 0, 3000, 1, 0, 7, "
                   "current_date)");
        t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, PRECIOVENTA, "
                   "DESCUENTO, SUBTOTAL) values (101, '0001', 3, 1000, 0, 3000)");
        // Promotion P2 prices two units of 0001 at 750 each instead of 1000.
        t.ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P2', 'Dos arroces')");
        t.ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, CANTIDAD) "
                   "values ('P2', '0001', 1000, 750, 2)");
    });
    RespondedorGuion r;
    // The ticket string is scanned as the note's code; revisarNotaCobrada then checks note 101.
    cobrarNotaConPromocion(r, "000000001017");
    revisarNotaCobrada(101);
}
