// The real program driven by keys: a cash adjustment from the sale-room menu by a cashier a
// supervisor authorises, and a shrinkage with its cause from the operation screen.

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
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void teclea(QWidget *w, const QString &texto) {
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

class CajaPorTeclas : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        ArchivoIni(Rutas::ConfigIni()).escribir("Equipo", "NombrePC", "CAJAVENTA");
        Equipo::fijarNombre("CAJAVENTA");
        APICaja::RegistraCaja("CAJAVENTA");
        MainDataModule->Guardar([](bd::Transaccion &t) {
            for (auto [u, nivel] :
                 {std::pair{"luis", 0}, std::pair{"sara", 1}, std::pair{"ana", 3}})
                t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) "
                           "values (?, ?, ?, 0)",
                           {u, Claves::Hash(QString(u) + "-clave"), nivel});
            t.ejecutar(
                "insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
            t.ejecutar(
                "insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, "
                "COSTO, MARGEN, PRECIOVENTA, COSTONETO, PRECIONETO, ESTADO, FAMILIA) values "
                "('0001', '7801234567890', 'Arroz 1 kg', 'Unidad', 0, 600, 66.67, 1000, 504.2, "
                "840.34, 'ACTIVO', 'ABARROTES')");
            t.ejecutar(
                "insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
        });
        dm.reset(); // the program opens its own connection
        MainDataModule = nullptr;
        Programa::InstalarPantallas();
    }
    static Pantallas::Guion login(const QString &usuario) {
        return [usuario](QDialog *d) {
            auto *u = d->findChild<QLineEdit *>("User");
            u->clear();
            teclea(u, usuario);
            teclea(d->findChild<QLineEdit *>("Password"), usuario + "-clave");
        };
    }
    // Logs in and opens "Sala de Ventas"; there the button `boton` is pressed with Enter.
    void hastaLaSalaDeVentas(const QString &usuario, const char *boton) {
        Pantallas::encolarGuion([this, usuario](QDialog *d) {
            visto(d);
            login(usuario)(d);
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
        Pantallas::encolarGuion([this, boton](QDialog *d) {
            visto(d);
            auto *b = d->findChild<QPushButton *>(boton);
            ASSERT_TRUE(b);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
            QTest::keyClick(d, Qt::Key_Escape);
        });
    }
    int correr() {
        QTimer::singleShot(0, [] { // the start form: "&Entrar"
            if (!Inicio)
                return;
            Inicio->findChild<QPushButton *>("OK")->setFocus();
            QTest::keyClick(Inicio, Qt::Key_Return);
        });
        std::unique_ptr<TOprVenta> opr;
        const bool alCerrar = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false);
        int rc = Arranque::Ejecutar(*qApp, {"morvanta"}, [&] {
            opr = std::make_unique<TOprVenta>();
            OprVenta = opr.get();
        });
        QApplication::setQuitOnLastWindowClosed(alCerrar);
        OprVenta = nullptr;
        return rc;
    }
    void visto(QDialog *d) { vistos << d->metaObject()->className(); }
    static void salir(RespondedorGuion &r) {
        r.pregunta("Desea salir del Sistema?", true);
        r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);
    }
    QStringList vistos;
};

TEST_F(CajaPorTeclas, AjusteDeCajaAutorizadoPorSupervisor) {
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true)
        .espera("Ajuste Registrado en el Sistema.");
    salir(r);
    hastaLaSalaDeVentas("luis", "Ajustes");
    Pantallas::encolarGuion([this](QDialog *d) { // the supervisor
        visto(d);
        login("sara")(d);
    });
    QString caja, enCaja;
    Pantallas::encolarGuion([&](QDialog *d) { // "Ajustes Autorizados de Caja"
        visto(d);
        caja = d->findChild<QComboBox *>("ComboCaja")->currentText();
        enCaja = d->findChild<QLineEdit *>("CajaActual")->text();
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // the box
        teclea(d->focusWidget(), "2500");                  // the amount
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // "Entrada de Dinero"
        teclea(d->focusWidget(), "cambio");                // the note
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);   // "Custodia"
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // OK
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TIngresoClave",
                                   "TAjusteCaja"}));
    EXPECT_EQ(caja, "CAJA1");
    EXPECT_EQ(enCaja, "0");
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
    bd::Conexion c;
    c.abrir(ParametrosDesde({}, {}, {}, {}));
    bd::Transaccion t(c);
    auto f =
        t.primera("select CODOPERACION, TOTAL, RESPONSABLE, CAUSA, USUARIO, CAJA from TRXCAJA");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["CODOPERACION"].toInt(), 10);
    EXPECT_DOUBLE_EQ((*f)["TOTAL"].toDouble(), 2500);
    EXPECT_EQ((*f)["RESPONSABLE"].toString(), "cambio");
    EXPECT_EQ((*f)["CAUSA"].toString(), "Custodia");
    EXPECT_EQ((*f)["USUARIO"].toString(), "sara") << "the supervisor who authorised it";
    EXPECT_EQ((*f)["CAJA"].toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from TRXCAJA").toInt(), 1);
    EXPECT_DOUBLE_EQ(t.escalar("select TOTALCAJA from MAESTCJ where ID = 1").toDouble(), 2500);
}

TEST_F(CajaPorTeclas, MermaConSuCausaDesdeLaOperacion) {
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Operación Exitosa."));
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
    salir(r);
    hastaLaSalaDeVentas("ana", "Ventas");
    QString titulo;
    Pantallas::encolarGuion([&](QDialog *d) { // the operation screen
        visto(d);
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        QTest::keyClick(grilla, Qt::Key_Return);
        auto *tipo = d->findChild<QComboBox *>("ComboTipo");
        EXPECT_EQ(d->focusWidget(), tipo);
        QTest::keyClick(tipo, Qt::Key_Down);
        EXPECT_EQ(tipo->currentText(), "Merma");
        QTest::keyClick(tipo, Qt::Key_Return); // the cause dialog
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the sale entry: two units
        visto(d);
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, "7801234567890");
        teclea(v.IngCodigo, "2");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // "Operación Merma": "Hurto", OK
        visto(d);
        titulo = d->windowTitle();
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    Pantallas::encolarGuion([&](QDialog *d) { // the next entry: abandon it
        visto(d);
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TMerma", "TIngresoProductoVenta"}));
    EXPECT_EQ(titulo, QString::fromUtf8("Operación Merma"));
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
    bd::Conexion c;
    c.abrir(ParametrosDesde({}, {}, {}, {}));
    bd::Transaccion t(c);
    auto h = t.primera("select TIPOOPERACION, CAUSA, IDCLIENTEDEVOLUCION from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toInt(), 2);
    EXPECT_EQ((*h)[1].toString(), "Hurto");
    EXPECT_EQ((*h)[2].toString(), "ana");
    EXPECT_DOUBLE_EQ(t.escalar("select CANTIDAD from TRXSOPER").toDouble(), 2);
    EXPECT_EQ(t.escalar("select count(*) from TOTOPERC").toInt(), 1);
}
