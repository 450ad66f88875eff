/*
 * Fixture that runs the whole program from its start form, offscreen, and drives it by keys. A
 * test seeds rows with sembrar while the fixture still holds the database, queues one script per
 * expected screen through luego or the helpers built on it, answers message boxes through a
 * RespondedorGuion, then calls correr. correr releases the fixture's connection, runs the program,
 * and checks that every queued script was used; each screen's class goes to vistos. Afterwards
 * leer and valor read the database through a separate connection, and valor can also be used
 * during the run.
 */
#include "tests/app/ProgramaTeclas.h"

#include "app/Pantallas.h"
#include "core/APICaja.h"
#include "core/Arranque.h"
#include "core/Claves.h"
#include "core/Iniciolb.h"
#include "core/Rutas.h"
#include "platform/Equipo.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"
#include "reports/DialogoInforme.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"
#include "tests/support/Semillas.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

void ProgramaTeclas::SetUp() {
    BaseFresca::SetUp();
    ArchivoIni ini(Rutas::ConfigIni());
    ini.escribir("Equipo", "NombrePC", "CAJAVENTA");
    papel = Rutas::En(Rutas::Raiz(), "boletas.txt");
    // COM1 is pointed at boletas.txt under the root; papel keeps that path so a test can read what
    // was sent to the port.
    ini.escribir("Puertos", "COM1", "archivo:" + papel);
    ini.escribir("Imagen", "Imp", "S");
    Equipo::fijarNombre("CAJAVENTA");
    APICaja::RegistraCaja("CAJAVENTA");
    // sembrar needs the fixture's database, so seeding must happen before correr or soltarBase.
    sembrar([](bd::Transaccion &t) {
        t.ejecutar(
            "insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 3, 0)",
            {"ana", Claves::Hash("clave1")});
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
        // Text receipts on COM1.
        t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 17");
        t.ejecutar("update VARIOS set ITEM = 'COM1' where TIPOITEM = 22");
        sembrarArroz(t);
    });
}

void ProgramaTeclas::sembrarArroz(bd::Transaccion &t) {
    // Designated initializers must follow the member order of Semilla::Producto.
    Semilla::Sembrar(t, Semilla::Producto{.codigo = "0001",
                                          .barra = "7801234567890",
                                          .ampliado = "1",
                                          .descripcion = "Arroz 1 kg",
                                          .medida = "Unidad",
                                          .impuesto = 0,
                                          .costo = 600,
                                          .margen = 66.67,
                                          .precioVenta = 1000,
                                          .tipoActivo = "Fijo",
                                          .costoNeto = 504.2,
                                          .precioNeto = 840.34,
                                          .estado = "ACTIVO",
                                          .familia = "ABARROTES",
                                          .stock = Semilla::Existencias(10, 10, 0)});
}

void ProgramaTeclas::pagoRapido(const QString &codigo, const QString &dinero) {
    luego([this](QDialog *d) { // the operation screen
        // Events run while this waits, so the sale entry and change dialog opened from this screen
        // take their scripts meanwhile. Escape is sent only once the entry has shown a second
        // time, after the sale, or after five seconds.
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    luego([codigo](QDialog *d) { // the sale entry: '+' on TOTALIZAR pays at once
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, codigo);
        teclea(v.IngCodigo, "");
        // KeypadModifier makes the '+' arrive as the numeric keypad's key.
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
    luego([dinero](QDialog *d) { // the change dialog
        teclea(d->findChild<QLineEdit *>("Dinero"), dinero);
        // The Enter that follows the amount may already close the dialog; another Enter is sent
        // only if it is still shown.
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
}

void ProgramaTeclas::TearDown() {
    // The read transaction was made on conexion_, so it is released first.
    lectura_.reset();
    conexion_.reset();
    BaseFresca::TearDown();
}

void ProgramaTeclas::sembrar(const std::function<void(bd::Transaccion &)> &datos) {
    // A failing ASSERT returns only from sembrar; the message tells why it fails after soltarBase.
    ASSERT_TRUE(MainDataModule) << "the program holds the database already";
    MainDataModule->Guardar([&](bd::Transaccion &t) { datos(t); });
}

void ProgramaTeclas::soltarBase() {
    dm.reset();
    MainDataModule = nullptr;
}

int ProgramaTeclas::correr() {
    // The program opens the database itself, so the fixture's connection is closed first.
    soltarBase();
    // Fires once the program processes events; with no start form nothing is pressed.
    QTimer::singleShot(0, [] { // the start form: "&Entrar"
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });
    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rc = Programa::Ejecutar(*qApp, {"morvanta"});
    QApplication::setQuitOnLastWindowClosed(alCerrar);
    // A script still queued means a screen the test expected never opened.
    EXPECT_EQ(Pantallas::guionesPendientes(), 0) << "screens that never opened";
    return rc;
}

void ProgramaTeclas::entrar(const QString &usuario, const QString &clave) {
    luego([=](QDialog *d) {
        teclea(d->focusWidget(), usuario);
        teclea(d->focusWidget(), clave);
    });
}

void ProgramaTeclas::menuPrincipal(const std::function<void(QDialog *)> &pasos, bool otraVez) {
    luego([pasos, otraVez](QDialog *d) {
        pasos(d);
        QTest::keyClick(d, Qt::Key_Escape);
        // Deferred so the menu's own closing is processed first. With otraVez the start form is
        // entered again, so the next queued login script runs; otherwise Escape closes the start
        // form and the run ends.
        QTimer::singleShot(0, [otraVez] {
            if (!Inicio || !Inicio->isVisible())
                return;
            if (!otraVez) {
                QTest::keyClick(Inicio, Qt::Key_Escape);
                return;
            }
            Inicio->findChild<QPushButton *>("OK")->setFocus();
            QTest::keyClick(Inicio, Qt::Key_Return);
        });
    });
}

void ProgramaTeclas::luego(const std::function<void(QDialog *)> &pasos) {
    Pantallas::encolarGuion([this, pasos](QDialog *d) {
        // The class is recorded before pasos runs, so screens opened from within pasos come after
        // it in vistos, and a script that fails midway still leaves its screen recorded.
        vistos << d->metaObject()->className();
        pasos(d);
    });
}

void ProgramaTeclas::tresArroces(Qt::Key k, Qt::KeyboardModifiers m) {
    luego([k, m](QDialog *d) {
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        // Code, then quantity 3, then an empty Enter, all in the code field, before `k` reaches
        // TOTALIZAR.
        teclea(v.IngCodigo, "0001");
        teclea(v.IngCodigo, "3");
        teclea(v.IngCodigo, "");
        QTest::keyClick(v.Totalizar, k, m);
    });
}

void ProgramaTeclas::abandonarEntrada() {
    luego([](QDialog *d) {
        // Escape in the code field raises the questions answered by respuestasAbandono.
        QTest::keyClick(static_cast<TIngresoProductoVenta *>(d)->activa().IngCodigo,
                        Qt::Key_Escape);
    });
}

void ProgramaTeclas::respuestasAbandono(RespondedorGuion &r) {
    r.pregunta("Desea abortar el ingreso de productos?", true);
    r.espera(QString::fromUtf8("Ingreso de Productos Anulado."));
}

void ProgramaTeclas::respuestasSalida(RespondedorGuion &r) {
    r.pregunta("Desea salir del Sistema?", true);
    r.pregunta(QString::fromUtf8("¿Desea hacer un respaldo de las tablas?"), false);
}

void ProgramaTeclas::hastaLaOperacion() {
    entrar("ana", "clave1");
    menuPrincipal([](QDialog *d) { // "Sala de Ventas" has the focus
        QTest::keyClick(d, Qt::Key_Return);
    });
    luego([](QDialog *d) { // sale-room menu: "Ventas"
        pulsar(d, "Ventas");
        QTest::keyClick(d, Qt::Key_Escape);
    });
}

void ProgramaTeclas::cobrarNotaConPromocion(RespondedorGuion &r, const QString &ticket) {
    // The messages are listed in the order this run shows them: the promotion notice during the
    // charge, then abandoning the entry, then leaving.
    r.espera(QString::fromUtf8("Promoción Aplicada..."));
    respuestasAbandono(r);
    respuestasSalida(r);
    // Cleared so the expected list below covers only this run.
    vistos.clear();
    hastaLaOperacion();
    QString total;
    // Captured by reference: this script runs inside correr below, while total still exists.
    luego([&](QDialog *d) { // the operation screen
        auto *grilla = d->findChild<QTableWidget *>("Grilla");
        // Up to five seconds for the grid to hold rows and take the focus before F2.
        esperar([&] { return grilla->rowCount() > 0 && d->focusWidget() == grilla; });
        QTest::keyClick(grilla, Qt::Key_F2); // the promotion chooser
        // Read after F2, so it holds the reduced amount: 3 × 1000 = 3000 less 500 gives 2500,
        // checked at the end.
        total = d->findChild<QLineEdit *>("Total")->text();
        QTest::keyClick(grilla, Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // type "Venta"
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // the promotions' discount stays
        auto *pago = d->findChild<QComboBox *>("ComboPago");
        EXPECT_EQ(d->focusWidget(), pago);
        EXPECT_EQ(pago->currentText(), "Contado");
        QTest::keyClick(pago, Qt::Key_Return); // the change dialog
        esperar([&] { return vistos.count("TIngresoProductoVenta") >= 2; });
        tecla(d, Qt::Key_Escape);
    });
    luego([ticket](QDialog *d) { // the sale entry: the note's ticket
        auto &v = static_cast<TIngresoProductoVenta *>(d)->activa();
        teclea(v.IngCodigo, ticket);
        teclea(v.IngCodigo, "");
        // Return rather than '+' on TOTALIZAR; the promotion chooser's script is queued next.
        QTest::keyClick(v.Totalizar, Qt::Key_Return);
    });
    luego([](QDialog *d) { // the chooser: filter -> grid -> "&Aceptar"
        for (int i = 0; i < 3; ++i)
            tecla(d, Qt::Key_Return);
    });
    luego([](QDialog *d) { // the change dialog
        // 2500 is exactly the promoted total.
        teclea(d->findChild<QLineEdit *>("Dinero"), "2500");
        if (d->isVisible())
            tecla(d, Qt::Key_Return);
    });
    // The entry reopened after the sale is abandoned, which leads back out of the program.
    abandonarEntrada();
    EXPECT_EQ(correr(), 0);
    EXPECT_EQ(vistos, QStringList({"TIngresoClave", "TPrincipal", "TSalaVenta", "TOprVenta",
                                   "TIngresoProductoVenta", "TFrm_EligePromo", "TEntregaVuelto",
                                   "TIngresoProductoVenta"}))
        << vistos.join(" ").toStdString();
    EXPECT_EQ(total, "2500");
}

void ProgramaTeclas::revisarNotaCobrada(int operacion) {
    bd::Transaccion &t = leer();
    EXPECT_EQ(t.escalar("select TIPODOC from TOTOPERC where NROOPERACION = ?", {operacion}).toInt(),
              1)
        << "processed";
    // 3 × 1000 = 3000, less the 500 discount, gives 2500.
    auto h = t.primera("select SUBTOTAL, DESCUENTO, TOTAL from TOTOPERC where TIPOOPERACION = 0");
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ((*h)[0].toDouble(), 3000);
    EXPECT_DOUBLE_EQ((*h)[1].toDouble(), 500);
    EXPECT_DOUBLE_EQ((*h)[2].toDouble(), 2500);
    // The 10 seeded units less the three sold.
    EXPECT_DOUBLE_EQ(t.escalar("select ACTUALNEGOCIO from MAESTOCK").toDouble(), 7);
    EXPECT_EQ(t.escalar("select count(*) from TRXSTOCK").toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from VENTAPROMO").toInt(), 0);
    EXPECT_DOUBLE_EQ(t.escalar("select sum(TOTAL) from TRXCAJA").toDouble(), 2500);
}

void ProgramaTeclas::pulsar(QDialog *d, const char *boton) {
    auto *b = d->findChild<QPushButton *>(QString::fromLatin1(boton));
    // A failing ASSERT returns only from pulsar; correr's caller can see it with HasFatalFailure.
    ASSERT_TRUE(b) << boton;
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
}

void ProgramaTeclas::teclea(QWidget *w, const QString &texto) {
    ASSERT_TRUE(w);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

void ProgramaTeclas::tecla(QDialog *d, Qt::Key k, Qt::KeyboardModifiers m) {
    // Falls back to the dialog when nothing in it has the focus.
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k, m);
}

void ProgramaTeclas::esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bd::Conexion &ProgramaTeclas::conexion() {
    // Opened on first use and kept until TearDown.
    if (!conexion_) {
        conexion_ = std::make_unique<bd::Conexion>();
        conexion_->abrir(ParametrosDesde({}, {}, {}, {}));
    }
    return *conexion_;
}

bd::Transaccion &ProgramaTeclas::leer() {
    // One transaction reused by every leer call; TearDown drops it before its connection.
    if (!lectura_)
        lectura_ = std::make_unique<bd::Transaccion>(conexion());
    return *lectura_;
}

QVariant ProgramaTeclas::valor(const QString &sql, const QVector<QVariant> &parametros) {
    // A transaction per call, ended when t goes out of scope, so none stays open on the connection
    // while the program runs.
    bd::Transaccion t(conexion());
    return t.escalar(sql, parametros);
}
