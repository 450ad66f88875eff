// The receipt correction through the real program, driven by keys: login, "Sala de Ventas",
// a sale through the operation screen, the receipts menu, "Correlativo Boleta", the receipt
// of that sale corrected.

#include "app/Pantallas.h"
#include "core/APICaja.h"
#include "core/Pendientes.h"
#include "platform/Pantallas.h"
#include "core/Pendientes.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Fixture that keeps the till name returned by APICaja::RegistraCaja. The counters combo and the
// BOLETAS row must both show this name.
class CorrelativoTeclas : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        caja = APICaja::RegistraCaja("CAJAVENTA"); // the till the fixture registered
    }
    QString caja;
};

} // namespace

TEST_F(CorrelativoTeclas, CorrigeLaBoletaDeUnaVentaRecienHecha) {
    RespondedorGuion r;
    // The expected messages in order: the abandoned entry (abort, yes), the corrected receipt
    // ("valores cambiados"), then the exit, answering no to the backup.
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.espera("valores cambiados");
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    entrar("ana", "clave1");
    menuPrincipal([](QDialog *d) { pulsar(d, "SalaVentas"); });
    // "Ventas" runs the whole sale before it returns. Only then does "Correlativo" open the
    // receipts menu, and Escape closes the sale-room menu at the end.
    luego([&](QDialog *d) { // sale-room menu: "Ventas", then the receipts
        pulsar(d, "Ventas");
        pulsar(d, "Correlativo");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // Sells "0001" paying 1000; the operation total stays 1000 even after the receipt's amount is
    // corrected.
    pagoRapido("0001", "1000");
    luego([&](QDialog *d) { // the next entry: abandon it
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // receipts menu: "Correlativo Boleta"
        pulsar(d, "Correlativo");
        // Escape closes the receipts menu once the counters screen has returned.
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    QStringList fila;
    luego([&](QDialog *d) { // the counters: "Tabla Boletas", this box
        auto *paginas = d->findChild<QTabWidget *>("PageControl1");
        paginas->setFocus();
        // Ctrl+Tab moves to the second page, "Tabla Boletas", at index 1.
        QTest::keyClick(paginas, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(paginas->currentIndex(), 1);
        auto *combo = d->findChild<QComboBox *>("ComboCaja");
        combo->setFocus();
        // One Down selects the single registered till, so its text must equal caja.
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), caja);
        QTest::keyClick(combo, Qt::Key_Tab);
        auto *grilla = d->findChild<QTableView *>("DBGrid2");
        EXPECT_EQ(d->focusWidget(), grilla);
        // Return opens "Modifica Boleta", and that handler runs before this call returns. The row
        // read next therefore already shows the corrected amount 900.
        QTest::keyClick(grilla, Qt::Key_Return);
        const auto i = grilla->currentIndex();
        // Columns 0, 2 and 3 are checked: receipt number, amount and till.
        for (int c = 0; c < 4; ++c)
            fila << grilla->model()->index(i.row(), c).data().toString();
        QTest::keyClick(grilla, Qt::Key_Escape);
    });
    luego([&](QDialog *d) { // "Modifica Boleta": only the amount
        // Two Returns pass the first fields unchanged, so only the amount becomes 900.
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        teclea(d->focusWidget(), "900");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos,
              QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                           "TIngresoProductoVenta", "TEntregaVuelto", "TIngresoProductoVenta",
                           "TFormMenuBoletas", "TFormCorre", "TFormModBoleta"}));
    ASSERT_EQ(fila.size(), 4);
    // The receipt number the sale took; the CORRELATIVO counter ends at the same 58.
    EXPECT_EQ(fila[0], "58");
    EXPECT_EQ(fila[2], "900");
    EXPECT_EQ(fila[3], caja);

    auto &t = leer();
    auto b = t.primera("select BOLETA, MONTO, CAJA from BOLETAS");
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)[0].toInt(), 58);
    EXPECT_DOUBLE_EQ((*b)[1].toDouble(), 900);
    EXPECT_EQ((*b)[2].toString(), caja);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS").toInt(), 1);
    EXPECT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toDouble(), 58);
}

// The further-reports menu reaches the counters through the hook the program installs.
TEST_F(CorrelativoTeclas, ElGanchoDeMasInformesAbreLosCorrelativos) {
    // Installing the screens sets the AbrirTFormCorre hook, which is checked for null before it is
    // called.
    Programa::InstalarPantallas();
    RespondedorGuion r;
    int cajas = 0;
    luego([&](QDialog *d) {
        // A count of 1 means the combo lists only the till registered in SetUp.
        cajas = d->findChild<QComboBox *>("ComboCaja")->count();
        d->reject();
    });
    ASSERT_TRUE(AbrirTFormCorre);
    AbrirTFormCorre(nullptr);
    EXPECT_EQ(vistos, QStringList({"TFormCorre"}));
    EXPECT_EQ(cajas, 1);
}
