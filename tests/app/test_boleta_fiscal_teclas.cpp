// A fiscal receipt printed at the till set up as on the shop's first day: "Imprime Boleta" on
// through Config.Ini (Imp=S), receipt mode "2", "Modo Boleta Fiscal" on, the emulated printer
// on COM1. The sale keeps its receipt, and the next start has nothing to report.

#include "core/Rutas.h"
#include "platform/EmuladorFiscal.h"
#include "platform/Ini.h"
#include "sale_room/Ingprdvt.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class BoletaFiscalPorTeclas : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            t.ejecutar("update VARIOS set VALOR = 2 where TIPOITEM = 17");
            t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 30");
        });
        // The printer's folder stands for a connected printer.
        ASSERT_TRUE(QDir().mkpath(EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), 1)));
        exportar = Rutas::En(Rutas::Raiz(), "exportar");
        ASSERT_TRUE(QDir().mkpath(exportar));
        ArchivoIni(Rutas::ConfigIni()).escribir("Imagen", "DropBox", exportar);
    }
    int ultimaImpresa() const {
        QFile f(QDir(EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), 1))
                    .filePath(EmuladorFiscal::ArchivoMemoria));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return QJsonDocument::fromJson(f.readAll()).object()["ultimaBoleta"].toInt();
    }
    QString anuladas() const {
        QFile f(QDir(exportar).filePath("VentasAnuladas.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString exportar;
};

TEST_F(BoletaFiscalPorTeclas, LaBoletaImpresaQuedaGrabadaYElArranqueNoLaReclama) {
    {
        RespondedorGuion r;
        respuestasAbandono(r);
        respuestasSalida(r);
        hastaLaOperacion();
        luego([&](QDialog *d) { // the operation screen comes back after the sale
            esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        });
        luego([](QDialog *d) { // the sale entry: two units, '+' on TOTALIZAR pays at once
            auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
            teclea(v.IngCodigo, "0001");
            teclea(v.IngCodigo, "2");
            teclea(v.IngCodigo, "");
            QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
        });
        luego([](QDialog *d) { // the change dialog
            teclea(d->findChild<QLineEdit *>("Dinero"), "5000");
            if (d->isVisible())
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        abandonarEntrada();
        ASSERT_EQ(correr(), 0);
        EXPECT_EQ(vistos,
                  QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                               "TIngresoProductoVenta", "TEntregaVuelto", "TIngresoProductoVenta"}))
            << vistos.join(" ").toStdString();
    }
    ASSERT_EQ(ultimaImpresa(), 1) << "the printer printed receipt 1";
    {
        bd::Transaccion &t = leer();
        auto h = t.primera("select NROOPERACION, NRODOC, TOTAL from TOTOPERC");
        ASSERT_TRUE(h);
        EXPECT_EQ((*h)["NRODOC"].toInt(), 1);
        EXPECT_DOUBLE_EQ((*h)["TOTAL"].toDouble(), 2000);
        auto b = t.primera("select BOLETA, MONTO, NROOPER from BOLETAS");
        ASSERT_TRUE(b) << "the receipt's row";
        EXPECT_EQ((*b)["BOLETA"].toInt(), 1);
        EXPECT_DOUBLE_EQ((*b)["MONTO"].toDouble(), 2000);
        EXPECT_EQ((*b)["NROOPER"].toInt(), (*h)["NROOPERACION"].toInt());
        EXPECT_EQ(t.escalar("select count(*) from BOLETAS").toInt(), 1);
        EXPECT_DOUBLE_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 1);
        t.commit();
    }

    // The next start compares the printer with the counter: receipt 1 is a recorded sale, so
    // nothing is shown or logged.
    {
        RespondedorGuion r;
        respuestasSalida(r);
        vistos.clear();
        entrar("ana", "clave1");
        menuPrincipal([](QDialog *) {});
        ASSERT_EQ(correr(), 0);
        EXPECT_EQ(r.vistos.filter(QString::fromUtf8("no tienen venta grabada")), QStringList());
    }
    EXPECT_FALSE(anuladas().contains("BOLETA FISCAL")) << anuladas().toStdString();
    bd::Transaccion &t = leer();
    EXPECT_DOUBLE_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 1);
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 1);
}
