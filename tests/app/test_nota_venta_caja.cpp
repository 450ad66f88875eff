// A sale-note terminal makes a note and prints its ticket; the charging till scans the ticket,
// applies a promotion with F2, charges "Contado": the note is processed, the stock moves once.

#include "core/Rutas.h"
#include "platform/Ini.h"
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

class NotaDeTerminalACaja : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            t.ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P2', 'Dos arroces')");
            t.ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                       "CANTIDAD) values ('P2', '0001', 1000, 750, 2)");
        });
        // Receipt output is pointed at the test's temporary directory, so the ticket PDF can be
        // read back below. TearDown resets it with an empty value before the base teardown runs.
        Recibos::fijarSalida({true, dir->path()});
    }
    void TearDown() override {
        Recibos::fijarSalida({});
        ProgramaTeclas::TearDown();
    }
    // The first argument goes to the terminal key "NotaVenta" and the second to the till key
    // "IngNotaVenta". The test calls it with ("S", "N") for the sale-note terminal and with ("N",
    // "S") for the charging till.
    void modo(const char *terminal, const char *caja) {
        ArchivoIni ini(Rutas::ConfigIni());
        ini.escribir("Imagen", "NotaVenta", terminal);
        ini.escribir("Imagen", "IngNotaVenta", caja);
    }
};

TEST_F(NotaDeTerminalACaja, TerminalHaceLaNotaYLaCajaLaCobraConPromocion) {
    RespondedorGuion r;
    respuestasAbandono(r);
    respuestasSalida(r);

    // The terminal: three units, "Nota de Venta", no discount, "&Si" to print.
    modo("S", "N");
    hastaLaOperacion();
    luego([this](QDialog *d) { // the operation screen
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        // Return must land on the grid. So the test waits until the grid has rows and also holds
        // the focus.
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        tecla(d, Qt::Key_Return); // grid
        EXPECT_EQ(d->findChild<QComboBox *>("ComboTipo")->currentText(), "Nota de Venta");
        tecla(d, Qt::Key_Return); // type
        tecla(d, Qt::Key_Return); // discount
        // Escape is held back until the sale entry has been seen a second time. That happens after
        // the note is made and its print question is answered, as the expected list below shows.
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        tecla(d, Qt::Key_Escape);
    });
    tresArroces(Qt::Key_Return);
    luego([](QDialog *d) { pulsar(d, "Si"); }); // "¿ IMPRIMIR NOTA DE VENTA?"
    abandonarEntrada();
    ASSERT_EQ(correr(), 0);
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                           "TIngresoProductoVenta", "TForm_AceptaNV", "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    // At this point the note is the only operation of type 16. Its TIPODOC of 0 means pending, and
    // its total of 3000 covers the three units entered.
    const int operacionNota =
        valor("select NROOPERACION from TOTOPERC where TIPOOPERACION = 16").toInt();
    ASSERT_GT(operacionNota, 0);
    EXPECT_EQ(valor("select TIPODOC from TOTOPERC where TIPOOPERACION = 16").toInt(), 0)
        << "pending";
    EXPECT_DOUBLE_EQ(valor("select TOTAL from TOTOPERC where TIPOOPERACION = 16").toDouble(), 3000);
    EXPECT_DOUBLE_EQ(valor("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 10)
        << "a note moves no stock";
    // The ticket is read back as text. The \b after 3000 makes a longer amount such as 30000 fail
    // the match.
    const QString ticket = TextoPdf(dir->path() + "/TicketNota.rav-1.pdf");
    EXPECT_TRUE(ticket.contains("NOTA DE VENTA")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(QRegularExpression("MONTO:\\s+3000\\b"))) << ticket.toStdString();

    // The charging till scans the ticket's bar code.
    modo("N", "S");
    // The ini is switched so this same machine now acts as the till. The note's number becomes the
    // ticket's bar code through Recibos::CodigoTicketNota.
    cobrarNotaConPromocion(r, Recibos::CodigoTicketNota(QString::number(operacionNota)));
    revisarNotaCobrada(operacionNota);
}

} // namespace
