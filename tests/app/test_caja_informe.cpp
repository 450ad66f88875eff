// A sale on the operation screen, then "Informes", "Movimientos de Caja" for today on this
// till: the preview shows the sale's money.

#include "tests/app/ProgramaTeclas.h"
#include "tests/reports/TextoPdf.h"
#include "tests/support/Respondedor.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

class InformeDeCaja : public ProgramaTeclas {
protected:
    // "Sala de Ventas", "Ventas": three units of "0001" paid with 5000; the next entry abandoned.
    void venta() {
        luego([](QDialog *d) { // sale-room menu
            pulsar(d, "Ventas");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        luego([this](QDialog *d) { // the operation screen
            esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
            tecla(d, Qt::Key_Escape);
        });
        tresArroces(Qt::Key_Plus, Qt::KeypadModifier); // '+' pays at once
        luego([](QDialog *d) {                         // the change dialog
            teclea(d->findChild<QLineEdit *>("Dinero"), "5000");
            if (d->isVisible())
                tecla(d, Qt::Key_Return);
        });
        abandonarEntrada();
    }
};

TEST_F(InformeDeCaja, LaVentaApareceEnMovimientosDeCaja) {
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);

    const QString pdf = dir->path() + "/caja.pdf";
    entrar("ana", "clave1");
    menuPrincipal([](QDialog *d) {
        pulsar(d, "SalaVentas");
        pulsar(d, "Informes");
    });
    venta();
    luego([](QDialog *d) { // the reports menu
        pulsar(d, "Caja");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) { // options: today 00:00 to 23:59, this till, Enter through each box
        for (int i = 0; i < 6; ++i)
            tecla(d, Qt::Key_Return);
    });
    luego([pdf](QDialog *d) { // the preview, printed to a file as its print button would
        auto *v = qobject_cast<QPrintPreviewDialog *>(d);
        ASSERT_TRUE(v);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf);
        emit v->paintRequested(&impresora);
        v->reject();
    });
    EXPECT_EQ(correr(), 0);
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                           "TIngresoProductoVenta", "TEntregaVuelto", "TIngresoProductoVenta",
                           "TMenuInformes", "TDatosInforme", "QPrintPreviewDialog"}))
        << vistos.join(" ").toStdString();

    bd::Transaccion &t = leer();
    ASSERT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC").toDouble(), 3000);
    ASSERT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 3000);
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << "the preview printed nothing";
    const QString texto = TextoPdf(pdf);
    EXPECT_TRUE(texto.contains("Movimientos de Caja")) << texto.toStdString();
    for (const char *linea : {"INGRESOS", "Ventas \\(no fiado\\)", "Efectivo", "Saldo final"})
        EXPECT_TRUE(texto.contains(QRegularExpression(QString::fromLatin1(linea) + "\\s+3000\\b")))
            << linea << "\n"
            << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression("EGRESOS\\s+0\\b"))) << texto.toStdString();
}

} // namespace
