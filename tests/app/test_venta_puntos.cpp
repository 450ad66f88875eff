// A cash sale through the real screens with the customer's loyalty points added from the
// change dialog ('+' in "Dinero"): the points and the sale are written by one commit.

#include "core/MDataModule.h"
#include "platform/Pantallas.h"
#include "sale_room/Ingprdvt.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class VentaConPuntos : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            // Points on, one point per 100 taxable pesos.
            t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 15");
            t.ejecutar("update VARIOS set VALOR = 100 where ITEM = 'Puntos' and TIPOITEM = 0");
            Semilla::Sembrar(t, Semilla::Cliente{.id = 1,
                                                 .rut = "123456785",
                                                 .codInterno = "AR",
                                                 .codBarra = "AR",
                                                 .nombre = "Ana Rojas",
                                                 .tipoCredito = 0,
                                                 .estadoCredito = 0,
                                                 .deudaMaxBoleta = 1000,
                                                 .deudaMaxLibreta = 0,
                                                 .priFechPago = 5,
                                                 .segFechPago = 120});
        });
    }
};

TEST_F(VentaConPuntos, PuntosYVentaEnUnCommit) {
    RespondedorGuion r;
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    hastaLaOperacion();
    luego([&](QDialog *d) { // the operation screen: left once the sale is in
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // the sale entry: two units, '+' on TOTALIZAR
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "7801234567890");
        teclea(v.IngCodigo, "2");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    QString venta, nuevo;
    luego([&](QDialog *d) { // the change dialog: '+' in "Dinero"
        auto *dinero = d->findChild<QLineEdit *>("Dinero");
        ASSERT_TRUE(dinero);
        QTest::keyClick(dinero, Qt::Key_Plus, Qt::KeypadModifier);
        teclea(dinero, "5000");
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    luego([&](QDialog *d) { // the points dialog
        auto *rut = d->findChild<QLineEdit *>("IngRutBox");
        EXPECT_EQ(d->focusWidget(), rut);
        teclea(rut, "12.345.678-5");
        venta = d->findChild<QLineEdit *>("Venta")->text();
        nuevo = d->findChild<QLineEdit *>("Nuevo")->text();
        for (int i = 0; i < 5; ++i) // Nombre .. Descuento, then OK
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), d->findChild<QPushButton *>("BtnOk"));
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    luego([&](QDialog *d) { // the next entry: abandon it
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });

    const int rc = correr();
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto", "TForm_Puntaje",
                                   "TIngresoProductoVenta"}));
    EXPECT_EQ(venta, "20");
    EXPECT_EQ(nuevo, "140");

    auto &t = leer();
    EXPECT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC").toDouble(), 2000);
    EXPECT_EQ(t.escalar("select SEGFECHPAGO from MAESDEUR where RUT = '123456785'").toInt(), 140);
    // The transaction that wrote each row's current version.
    const QVariant venta_tx = t.escalar("select RDB$RECORD_VERSION from TOTOPERC");
    EXPECT_EQ(t.escalar("select RDB$RECORD_VERSION from MAESDEUR where RUT = '123456785'"),
              venta_tx);
    EXPECT_TRUE(venta_tx.isValid());
}
