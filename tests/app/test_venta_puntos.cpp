// A cash sale through the real screens with the customer's loyalty points added from the
// change dialog ('+' in "Dinero"): the points and the sale are written by one commit.

#include "app/Pantallas.h"
#include "core/APICaja.h"
#include "core/Arranque.h"
#include "core/Claves.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

void teclea(QWidget *w, const QString &texto) {
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class VentaConPuntos : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        ArchivoIni(Rutas::ConfigIni()).escribir("Equipo", "NombrePC", "CAJAVENTA");
        Equipo::fijarNombre("CAJAVENTA");
        APICaja::RegistraCaja("CAJAVENTA");
        MainDataModule->Guardar([](bd::Transaccion &t) {
            t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 1, 0)",
                       {"ana", Claves::Hash("clave1")});
            t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
            // Points on, one point per 100 taxable pesos.
            t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 15");
            t.ejecutar("update VARIOS set VALOR = 100 where ITEM = 'Puntos' and TIPOITEM = 0");
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, "
                       "COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, ESTADO, FAMILIA) values "
                       "('0001', '7801234567890', 'Arroz 1 kg', 'Unidad', 0, 600, 66.67, 1000, 504.2, "
                       "840.34, 'ACTIVO', 'ABARROTES')");
            t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                       "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
            t.ejecutar("insert into MAESDEUR (ID, RUT, CODINTDEUDOR, CODBARRA, NOMBRE, TIPOCREDITO, "
                       "ESTADOCREDITO, DEUDAMAXBOLETA, DEUDAMAXLIBRETA, PRIFECHPAGO, SEGFECHPAGO) "
                       "values (1, '123456785', 'AR', 'AR', 'Ana Rojas', 0, 0, 1000, 0, 5, 120)");
        });
        dm.reset(); // the program opens its own connection
        MainDataModule = nullptr;
        Programa::InstalarPantallas();
    }
    void visto(QDialog *d) { vistos << d->metaObject()->className(); }
    QStringList vistos;
};

TEST_F(VentaConPuntos, PuntosYVentaEnUnCommit) {
    RespondedorGuion r;
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);

    Pantallas::encolarGuion([&](QDialog *d) { // login
        visto(d);
        teclea(d->focusWidget(), "ana");
        teclea(d->focusWidget(), "clave1");
    });
    Pantallas::encolarGuion([&](QDialog *d) { // main menu: "Sala de Ventas" has the focus
        visto(d);
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
        QTimer::singleShot(0, [] {
            if (Inicio && Inicio->isVisible())
                QTest::keyClick(Inicio, Qt::Key_Escape);
        });
    });
    Pantallas::encolarGuion([&](QDialog *d) { // sale-room menu: "Ventas"
        visto(d);
        auto *ventas = d->findChild<QPushButton *>("Ventas");
        ASSERT_TRUE(ventas);
        ventas->setFocus();
        QTest::keyClick(ventas, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the operation screen: left once the sale is in
        visto(d);
        QElapsedTimer t;
        t.start();
        while (vistos.count("TIngresoProductoVenta") < 2 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the sale entry: two units, '+' on TOTALIZAR
        visto(d);
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "7801234567890");
        teclea(v.IngCodigo, "2");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    QString venta, nuevo;
    Pantallas::encolarGuion([&](QDialog *d) { // the change dialog: '+' in "Dinero"
        visto(d);
        auto *dinero = d->findChild<QLineEdit *>("Dinero");
        ASSERT_TRUE(dinero);
        QTest::keyClick(dinero, Qt::Key_Plus, Qt::KeypadModifier);
        teclea(dinero, "5000");
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the points dialog
        visto(d);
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
    Pantallas::encolarGuion([&](QDialog *d) { // the next entry: abandon it
        visto(d);
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });

    QTimer::singleShot(0, [] { // the start form: "&Entrar"
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });
    std::unique_ptr<TOprVenta> opr;
    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rc = Arranque::Ejecutar(*qApp, {"morvanta"}, [&] {
        opr = std::make_unique<TOprVenta>();
        OprVenta = opr.get();
    });
    QApplication::setQuitOnLastWindowClosed(alCerrar);
    OprVenta = nullptr;

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TEntregaVuelto", "TForm_Puntaje",
                                   "TIngresoProductoVenta"}));
    EXPECT_EQ(venta, "20");
    EXPECT_EQ(nuevo, "140");
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);

    bd::Conexion c;
    c.abrir(ParametrosDesde({}, {}, {}, {}));
    bd::Transaccion t(c);
    EXPECT_DOUBLE_EQ(t.escalar("select TOTAL from TOTOPERC").toDouble(), 2000);
    EXPECT_EQ(t.escalar("select SEGFECHPAGO from MAESDEUR where RUT = '123456785'").toInt(), 140);
    // The transaction that wrote each row's current version.
    const QVariant venta_tx = t.escalar("select RDB$RECORD_VERSION from TOTOPERC");
    EXPECT_EQ(t.escalar("select RDB$RECORD_VERSION from MAESDEUR where RUT = '123456785'"),
              venta_tx);
    EXPECT_TRUE(venta_tx.isValid());
}
