// A sale-note terminal makes a note and prints its ticket; the charging till scans the ticket,
// applies a promotion with F2, charges "Contado": the note is processed, the stock moves once.

#include "core/Rutas.h"
#include "platform/Ini.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Recibos.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/reports/TextoPdf.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace {

class NotaVentaCaja : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            t.ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P2', 'Dos arroces')");
            t.ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                       "CANTIDAD) values ('P2', '0001', 1000, 750, 2)");
        });
        Recibos::fijarSalida({true, dir->path()});
    }
    void TearDown() override {
        Recibos::fijarSalida({});
        ProgramaTeclas::TearDown();
    }
    void modo(const char *terminal, const char *caja) {
        ArchivoIni ini(Rutas::ConfigIni());
        ini.escribir("Imagen", "NotaVenta", terminal);
        ini.escribir("Imagen", "IngNotaVenta", caja);
    }
    // Login, "Sala de Ventas", "Ventas"; the operation screen's script follows.
    void hastaLaOperacion() {
        entrar("ana", "clave1");
        menuPrincipal([](QDialog *d) { pulsar(d, "SalaVentas"); });
        luego([](QDialog *d) {
            pulsar(d, "Ventas");
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }
    // The operation screen waits for the entry to come back a second time, then closes.
    void operacion(const std::function<void(QDialog *)> &revisar) {
        luego([this, revisar](QDialog *d) {
            auto *grilla = d->findChild<QTableWidget *>("Grilla");
            esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
            revisar(d);
            esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
            tecla(d, Qt::Key_Escape);
        });
    }
    void abandonarEntrada() {
        luego([](QDialog *d) {
            QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                            Qt::Key_Escape);
        });
    }
};

TEST_F(NotaVentaCaja, TerminalHaceLaNotaYLaCajaLaCobraConPromocion) {
    RespondedorGuion r;
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    // The terminal: three units, "Nota de Venta", no discount, "&Si" to print.
    modo("S", "N");
    hastaLaOperacion();
    operacion([](QDialog *d) {
        tecla(d, Qt::Key_Return); // grid
        EXPECT_EQ(d->findChild<QComboBox *>("ComboTipo")->currentText(), "Nota de Venta");
        tecla(d, Qt::Key_Return); // type
        tecla(d, Qt::Key_Return); // discount
    });
    luego([](QDialog *d) {
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "0001");
        teclea(v.IngCodigo, "3");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    luego([](QDialog *d) { pulsar(d, "Si"); }); // "¿ IMPRIMIR NOTA DE VENTA?"
    abandonarEntrada();
    ASSERT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TForm_AceptaNV",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    const int operacionNota =
        valor("select NROOPERACION from TOTOPERC where TIPOOPERACION = 16").toInt();
    ASSERT_GT(operacionNota, 0);
    EXPECT_EQ(valor("select TIPODOC from TOTOPERC where TIPOOPERACION = 16").toInt(), 0)
        << "pending";
    EXPECT_DOUBLE_EQ(valor("select TOTAL from TOTOPERC where TIPOOPERACION = 16").toDouble(), 3000);
    EXPECT_DOUBLE_EQ(valor("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 10)
        << "a note moves no stock";
    const QString ticket = TextoPdf(dir->path() + "/TicketNota.rav-1.pdf");
    EXPECT_TRUE(ticket.contains("NOTA DE VENTA")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(QRegularExpression("MONTO:\\s+3\\.?000"))) << ticket.toStdString();

    // The charging till scans the ticket's bar code.
    r.espera(QString::fromUtf8("Promoción Aplicada..."));
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);
    vistos.clear();
    modo("N", "S");
    hastaLaOperacion();
    QString total;
    operacion([&](QDialog *d) {
        QTest::keyClick(d->focusWidget(), Qt::Key_F2); // the promotion chooser
        total = d->findChild<QLineEdit *>("Total")->text();
        tecla(d, Qt::Key_Return); // grid
        tecla(d, Qt::Key_Return); // type "Venta"
        tecla(d, Qt::Key_Return); // the promotion's discount stays
        EXPECT_EQ(d->findChild<QComboBox *>("ComboPago")->currentText(), "Contado");
        tecla(d, Qt::Key_Return); // the change dialog
    });
    const QString codigo = Recibos::CodigoTicketNota(QString::number(operacionNota));
    luego([codigo](QDialog *d) {
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, codigo);
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    luego([](QDialog *d) { // the promotion chooser: filter, grid, "&Aceptar"
        for (int i = 0; i < 3; ++i)
            tecla(d, Qt::Key_Return);
    });
    luego([](QDialog *d) {
        teclea(d->findChild<QLineEdit *>("Dinero"), "2500");
        if (d->isVisible())
            tecla(d, Qt::Key_Return);
    });
    abandonarEntrada();
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TFrm_EligePromo", "TEntregaVuelto",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    EXPECT_EQ(total, "2500");
    bd::Transaccion &t = leer();
    EXPECT_EQ(t.escalar("select TIPODOC from TOTOPERC where NROOPERACION = ?", {operacionNota})
                  .toInt(),
              1)
        << "processed";
    const auto venta =
        t.primera("select SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC where TIPOOPERACION = 0");
    ASSERT_TRUE(venta);
    EXPECT_DOUBLE_EQ((*venta)[0].toDouble(), 3000);
    EXPECT_DOUBLE_EQ((*venta)[1].toDouble(), 500);
    EXPECT_DOUBLE_EQ((*venta)[2].toDouble(), 2500);
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 7);
    EXPECT_EQ(t.escalar("select count(*) from TRXSTOCK").toInt(), 1);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 2500);
}

} // namespace
