// The warehouse through the real menus: a Dueño files a purchase, moves goods to the floor,
// adjusts the stock and runs the stock analysis; a Supervisor then opens the adjustment
// screen and can write nothing.

#include "core/Claves.h"
#include "tests/app/ProgramaTeclas.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

const char *const Totalizar =
    "Desea terminar el ingreso de productos y Totalizar los productos de la Compra?";

class BodegaMenu : public ProgramaTeclas {
protected:
    void SetUp() override {
        ProgramaTeclas::SetUp();
        sembrar([](bd::Transaccion &t) {
            for (auto [u, nivel] : {std::pair{"duena", 2}, std::pair{"super", 1}})
                t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values "
                           "(?, ?, ?, 0)",
                           {u, Claves::Hash(QString::fromLatin1(u) + "-clave"), nivel});
            Semilla::Sembrar(t, Semilla::Proveedor{.rut = "765432103",
                                                   .razon = "Distribuidora Sur",
                                                   .nombre = "Sur",
                                                   .direccion = "Calle Uno 12",
                                                   .fono = "221234"});
            // 10 in the shop: 4 on the floor, 6 in the warehouse.
            t.ejecutar("update MAESTOCK set ACTUALSALA = 4, ACTUALBOD = 6, MAXSALA = 20 where "
                       "CODIDBASICO = '0001'");
        });
    }
    QList<double> stock() {
        QList<double> r;
        for (const char *c : {"ACTUALNEGOCIO", "ACTUALSALA", "ACTUALBOD"})
            r << valor(QStringLiteral("select %1 from MAESTOCK where CODIDBASICO = '0001'")
                           .arg(QLatin1String(c)))
                     .toDouble();
        return r;
    }
    int cuenta(const QString &sql) { return valor(sql).toInt(); }
    // "Ajustes Autorizados de Stock" on "0001": the dialog's read-only state, the counts typed
    // when it is writable.
    void ajuste(bool &soloLectura, const QString &sala, const QString &bodega) {
        luego([](QDialog *d) {
            teclea(d->focusWidget(), "0001");
            tecla(d, Qt::Key_Return); // the grid: the adjustment dialog
            tecla(d, Qt::Key_Escape);
            tecla(d, Qt::Key_Escape);
        });
        luego([&soloLectura, sala, bodega](QDialog *d) {
            soloLectura = d->findChild<QLineEdit *>("RealSala")->isReadOnly();
            if (!soloLectura) {
                teclea(d->focusWidget(), sala);
                teclea(d->focusWidget(), bodega);
            }
            pulsar(d, "OK");
        });
    }
};

TEST_F(BodegaMenu, CompraSalidaAjustesYAnalisis) {
    RespondedorGuion r;
    r.pregunta(Totalizar, true);
    r.espera("Operación de Ingreso de Compra Exitosa.");
    r.pregunta("Desea Terminar la Salida de Productos de Bodega?", true);
    r.espera("Realizado el Ajuste de Stock para Arroz 1 kg");
    r.pregunta("Desea salir del Sistema?", true); // the Dueño leaves
    respuestasSalida(r);

    QList<double> trasCompra, trasSalida;
    bool duenaSoloLectura = true, superSoloLectura = false;
    QString saldoAnalisis, codigoAnalisis;
    entrar("duena", "duena-clave");
    menuPrincipal([](QDialog *d) { pulsar(d, "bBodega"); }, true);
    luego([&](QDialog *d) { // "Compras"
        pulsar(d, "Compras");
        trasCompra = stock();
        pulsar(d, "Salidas");
        trasSalida = stock();
        pulsar(d, "AjStock");
        pulsar(d, "Dif");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    luego([](QDialog *d) {        // the purchase: invoice 4411 of a known supplier
        tecla(d, Qt::Key_Return); // document kind
        tecla(d, Qt::Key_Return); // invoice date
        tecla(d, Qt::Key_Return); // discount 0
        teclea(d->focusWidget(), "4411");
        teclea(d->focusWidget(), "765432103");
        tecla(d, Qt::Key_Return); // "Ingresar Productos"
        tecla(d, Qt::Key_Return); // "Grabar"
    });
    luego([](QDialog *d) { // the lines: five at 1190, then "Totalizar"
        teclea(d->focusWidget(), "0001");
        teclea(d->focusWidget(), "5");
        teclea(d->focusWidget(), "1190");
        for (int i = 0; i < 7; ++i) // pack, discount, margin, price, transfer, "Otro Producto"
            tecla(d, Qt::Key_Return);
        pulsar(d, "Totalizar");
    });
    luego([](QDialog *d) { EXPECT_TRUE(qobject_cast<QPrintPreviewDialog *>(d)); }); // voucher
    luego([](QDialog *d) { // "Salida de Productos a Sala de Ventas": two units
        teclea(d->focusWidget(), "0001");
        teclea(d->focusWidget(), "2");
        tecla(d, Qt::Key_Escape);
    });
    ajuste(duenaSoloLectura, "10", "6");
    luego([](QDialog *d) { // "Análisis de Stock": the proposed period, every family
        for (int i = 0; i < 5; ++i)
            tecla(d, Qt::Key_Return);
    });
    luego([&](QDialog *d) {
        auto *g = d->findChild<QTableView *>("Grilla");
        ASSERT_TRUE(g);
        ASSERT_EQ(g->model()->rowCount(), 1);
        codigoAnalisis = g->model()->index(0, 0).data().toString();
        saldoAnalisis = g->model()->index(0, 2).data().toString();
        tecla(d, Qt::Key_Escape);
    });
    // The Supervisor: the same screen, read-only.
    entrar("super", "super-clave");
    menuPrincipal([](QDialog *d) { pulsar(d, "bBodega"); });
    luego([](QDialog *d) {
        pulsar(d, "AjStock");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ajuste(superSoloLectura, "1", "1");
    EXPECT_EQ(correr(), 0);
    if (HasFatalFailure()) // a screen script broke off
        return;
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TMenuBodega", "TOperacionCompra",
                                   "TIngresoProductosCompra", "QPrintPreviewDialog",
                                   "TSalidaBodega", "TAjusteStock", "TIngresoAjuStock", "TFormPar",
                                   "TFrm_Super", "TIngresoClave", "TPrincipal", "TMenuBodega",
                                   "TAjusteStock", "TIngresoAjuStock"}))
        << vistos.join(" ").toStdString();

    // Purchase: invoice 4411, 5 units into the shop and onto the floor.
    EXPECT_EQ(cuenta("select count(*) from COMPRAS where NROFACTURA = 4411 and "
                     "RUTPROVEEDOR = '765432103'"),
              1);
    EXPECT_EQ(trasCompra, QList<double>({15, 9, 6}));
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 8"), 1);
    // Transfer: 2 from the warehouse to the floor.
    EXPECT_EQ(trasSalida, QList<double>({15, 11, 4}));
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 9 and CANTIDAD = 2"), 1);
    // The Dueño's adjustment: floor 11 -> 10, warehouse 4 -> 6, shop 16.
    EXPECT_FALSE(duenaSoloLectura);
    EXPECT_TRUE(superSoloLectura);
    EXPECT_EQ(stock(), QList<double>({16, 10, 6}));
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 11 and CANTIDAD = 1"), 1);
    EXPECT_EQ(cuenta("select count(*) from TRXSTOCK where TIPOOPERACION = 10 and CANTIDAD = 2"), 1);
    EXPECT_EQ(cuenta("select count(*) from TOTOPERC where TIPOOPERACION in (10, 11)"), 2)
        << "the Supervisor's opening wrote nothing";
    EXPECT_EQ(cuenta("select count(*) from TOTOPERC where TIPOOPERACION in (10, 11) and "
                     "IDCLIENTEDEVOLUCION = 'duena'"),
              2);
    // The analysis, run after the adjustment, holds the shop stock of then.
    EXPECT_EQ(codigoAnalisis, "0001");
    EXPECT_EQ(saldoAnalisis, "16,00");
}

} // namespace
