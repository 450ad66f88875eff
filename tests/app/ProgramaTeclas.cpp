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
#include "reports/DatosInforme.h"
#include "sale_room/BoletasFiscales.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

void ProgramaTeclas::SetUp() {
    BaseFresca::SetUp();
    ArchivoIni ini(Rutas::ConfigIni());
    ini.escribir("Equipo", "NombrePC", "CAJAVENTA");
    ini.escribir("Puertos", "COM1", "archivo:" + Rutas::En(Rutas::Raiz(), "boletas.txt"));
    ini.escribir("Imagen", "Imp", "S");
    Equipo::fijarNombre("CAJAVENTA");
    APICaja::RegistraCaja("CAJAVENTA");
    sembrar([](bd::Transaccion &t) {
        t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values (?, ?, 3, 0)",
                   {"ana", Claves::Hash("clave1")});
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (57, 'IMPRESORA1')");
        // Text receipts on COM1.
        t.ejecutar("update VARIOS set VALOR = 1 where TIPOITEM = 17");
        t.ejecutar("update VARIOS set ITEM = 'COM1' where TIPOITEM = 22");
        t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, CODIDAMPLIADO, DESCRIPCION, "
                   "MEDIDA, TIPOACTIVO, IMPUESTO, COSTO, MARGEN, PRECIOVENTA, COSTONETO, "
                   "PRECIONETO, ESTADO, FAMILIA) values ('0001', '7801234567890', '1', "
                   "'Arroz 1 kg', 'Unidad', 'Fijo', 0, 600, 66.67, 1000, 504.2, 840.34, 'ACTIVO', "
                   "'ABARROTES')");
        t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                   "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values ('0001', 0, 0, 0, 0, 10, 10, 0)");
    });
}

void ProgramaTeclas::TearDown() {
    Pantallas::limpiarGuiones();
    lectura_.reset();
    conexion_.reset();
    BaseFresca::TearDown();
}

void ProgramaTeclas::sembrar(const std::function<void(bd::Transaccion &)> &datos) {
    ASSERT_TRUE(MainDataModule) << "the program holds the database already";
    MainDataModule->Guardar([&](bd::Transaccion &t) { datos(t); });
}

void ProgramaTeclas::soltarBase() {
    dm.reset();
    MainDataModule = nullptr;
}

int ProgramaTeclas::correr() {
    soltarBase();
    Programa::InstalarPantallas();
    QTimer::singleShot(0, [] { // the start form: "&Entrar"
        if (!Inicio)
            return;
        Inicio->findChild<QPushButton *>("OK")->setFocus();
        QTest::keyClick(Inicio, Qt::Key_Return);
    });
    // The long-lived screens the program's main creates.
    std::unique_ptr<TDatosInforme> datosInforme;
    std::unique_ptr<TOprVenta> opr;
    const bool alCerrar = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rc = Arranque::Ejecutar(*qApp, {"morvanta"}, [&] {
        datosInforme = std::make_unique<TDatosInforme>();
        opr = std::make_unique<TOprVenta>();
        OprVenta = opr.get();
        BoletasFiscales::Conciliar();
    });
    QApplication::setQuitOnLastWindowClosed(alCerrar);
    OprVenta = nullptr;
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
        vistos << d->metaObject()->className();
        pasos(d);
    });
}

void ProgramaTeclas::pulsar(QDialog *d, const char *boton) {
    auto *b = d->findChild<QPushButton *>(QString::fromLatin1(boton));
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
    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k, m);
}

void ProgramaTeclas::esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bd::Conexion &ProgramaTeclas::conexion() {
    if (!conexion_) {
        conexion_ = std::make_unique<bd::Conexion>();
        conexion_->abrir(ParametrosDesde({}, {}, {}, {}));
    }
    return *conexion_;
}

bd::Transaccion &ProgramaTeclas::leer() {
    if (!lectura_)
        lectura_ = std::make_unique<bd::Transaccion>(conexion());
    return *lectura_;
}

QVariant ProgramaTeclas::valor(const QString &sql, const QVector<QVariant> &parametros) {
    bd::Transaccion t(conexion());
    return t.escalar(sql, parametros);
}
