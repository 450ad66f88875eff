// The receipt correction through the real program, driven by keys: login, "Sala de Ventas",
// a sale through the operation screen, the receipts menu, "Correlativo Boleta", the receipt
// of that sale corrected.

#include "app/Pantallas.h"
#include "core/APICaja.h"
#include "core/Claves.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "reports/MenuInformes.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"
#include "tests/app/PorTeclas.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using PorTeclas::esperar;
using PorTeclas::teclea;

void enter(QDialog *d, const char *boton) {
    auto *b = d->findChild<QPushButton *>(boton);
    ASSERT_TRUE(b) << boton;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
}

class CorrelativoTeclas : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        ArchivoIni(Rutas::ConfigIni()).escribir("Equipo", "NombrePC", "CAJAVENTA");
        Equipo::fijarNombre("CAJAVENTA");
        caja = APICaja::RegistraCaja("CAJAVENTA");
        MainDataModule->Guardar([](bd::Transaccion &t) {
            t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 3, 0)",
                       {"ana", Claves::Hash("clave1")});
            t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, "
                       "COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, ESTADO, FAMILIA) values "
                       "('0001', '7801234567890', 'Arroz 1 kg', 'Unidad', 0, 600, 66.67, 1000, 504.2, "
                       "840.34, 'ACTIVO', 'ABARROTES')");
            t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                       "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
        });
        dm.reset(); // the program opens its own connection
        MainDataModule = nullptr;
        Programa::InstalarPantallas();
    }
    void visto(QDialog *d) { vistos << d->metaObject()->className(); }
    QString caja;
    QStringList vistos;
};

} // namespace

TEST_F(CorrelativoTeclas, CorrigeLaBoletaDeUnaVentaRecienHecha) {
    RespondedorGuion r;
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.espera("valores cambiados");
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    PorTeclas::EncolarEntrada("ana", "clave1", [this](QDialog *d) { visto(d); });
    Pantallas::encolarGuion([&](QDialog *d) { // sale-room menu: "Ventas", then the receipts
        visto(d);
        enter(d, "Ventas");
        enter(d, "Correlativo");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the operation screen
        visto(d);
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the sale entry: '+' on TOTALIZAR pays at once
        visto(d);
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "0001");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the change dialog
        visto(d);
        teclea(d->findChild<QLineEdit *>("Dinero"), "1000");
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the next entry: abandon it
        visto(d);
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // receipts menu: "Correlativo Boleta"
        visto(d);
        enter(d, "Correlativo");
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    QStringList fila;
    Pantallas::encolarGuion([&](QDialog *d) { // the counters: "Tabla Boletas", this box
        visto(d);
        auto *paginas = d->findChild<QTabWidget *>("PageControl1");
        paginas->setFocus();
        QTest::keyClick(paginas, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(paginas->currentIndex(), 1);
        auto *combo = d->findChild<QComboBox *>("ComboCaja");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), caja);
        QTest::keyClick(combo, Qt::Key_Tab);
        auto *grilla = d->findChild<QTableView *>("DBGrid2");
        EXPECT_EQ(d->focusWidget(), grilla);
        QTest::keyClick(grilla, Qt::Key_Return);
        const auto i = grilla->currentIndex();
        for (int c = 0; c < 4; ++c)
            fila << grilla->model()->index(i.row(), c).data().toString();
        QTest::keyClick(grilla, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // "Modifica Boleta": only the amount
        visto(d);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        teclea(d->focusWidget(), "900");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(PorTeclas::Correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto",
                                   "TIngresoProductoVenta", "TFormMenuBoletas", "TFormCorre",
                                   "TFormModBoleta"}));
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
    ASSERT_EQ(fila.size(), 4);
    EXPECT_EQ(fila[0], "58");
    EXPECT_EQ(fila[2], "900");
    EXPECT_EQ(fila[3], caja);

    bd::Conexion c;
    c.abrir(ParametrosDesde({}, {}, {}, {}));
    bd::Transaccion t(c);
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
    TMainDataModule datos;
    datos.Parametros = ParametrosDesde({}, {}, {}, {});
    datos.Abrir();
    MainDataModule = &datos;
    RespondedorGuion r;
    int cajas = 0;
    Pantallas::encolarGuion([&](QDialog *d) {
        visto(d);
        cajas = d->findChild<QComboBox *>("ComboCaja")->count();
        d->reject();
    });
    ASSERT_TRUE(AbrirTFormCorre);
    AbrirTFormCorre(nullptr);
    MainDataModule = nullptr;
    EXPECT_EQ(vistos, QStringList({"TFormCorre"}));
    EXPECT_EQ(cajas, 1);
}
