// A 10-line cash sale at the till, from the first scan to the stored sale, through the screens'
// own code: the operation screen opens the sale entry, ten barcodes are typed with Enter, "+"
// on TOTALIZAR goes straight to the change dialog, the exact cash is typed and the sale is
// saved; the operation screen then prepares the next sale. Against the floor: the same rows by
// the fewest statements (per scan the barcode select, the scratch-row write and its commit;
// then REGISTRAVENTA, the scratch rows' delete and the commit). 9,999 products; embedded, and
// on the private server when the MORVANTA_TEST_FB_* variables name one (scripts/servidor).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_caja. Target: within 1.3x.

#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/Definic.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "core/MDataModule.h"
#include "platform/Pantallas.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const int Lineas = 10;
const int Productos = 9999;

QString barra(int i) {
    return QString::number(7800000000000LL + 1 + (i * 37) % Productos);
}

struct Tienda : bench::Modulo {
    explicit Tienda(bool servidor)
        : Modulo(servidor, [](bd::Transaccion &t) {
              banco::LlenarCatalogo(t, Productos);
              bench::CajaConImpresora(t);
              // Stock enough for every iteration.
              t.ejecutar("update MAESTOCK set ACTUALNEGOCIO = 1e9, ACTUALSALA = 1e9");
          }) {}
};

bench::Tiendas<Tienda> tiendas;

// The till's settings: cash box 1 with a text printer, no fiscal receipt, no checks that
// need a person.
Tienda &tienda(bool servidor) {
    Tienda &t = tiendas(servidor);
    MainDataModule = &t.dm;
    Definic::NombreCaja = "CAJA1";
    Definic::NumeroCaja = 1;
    Definic::ImpresoraCorrelativo = "IMPRESORA1";
    Definic::MinimoBoleta = 500;
    Definic::TipoImpresora = ModoImpresion::Texto;
    Definic::ModoBoletaFiscal = false;
    Definic::ValidarSaldo = false;
    Definic::MediosDePago = false;
    Definic::TipoDeVenta = false;
    Definic::RedondeoTotal = false;
    Definic::TerminalNotaVenta = false;
    Definic::CajaNotaVenta = false;
    Definic::PuntosActivos = false;
    Definic::VentasPorValor = false;
    Sesion::Actual().UsuarioActual = "ana";
    Sesion::Actual().PrivilegioActual = 0;
    return t;
}

// One sale's ten scans and "+" on TOTALIZAR in the entry screen, then the exact cash in the
// change dialog.
void unaVenta(int venta, int &escaneo) {
    Pantallas::encolarGuion([venta, &escaneo](QDialog *d) {
        d->activateWindow();
        [[maybe_unused]] bool activa = QTest::qWaitForWindowActive(d, 1000);
        auto &v = static_cast<TIngresoProductoVenta *>(d)->ventana(venta);
        for (int i = 0; i < Lineas; ++i) {
            QTest::keyClicks(v.IngCodigo, barra(escaneo++));
            QTest::keyClick(v.IngCodigo, Qt::Key_Return);
        }
        QTest::keyClick(v.IngCodigo, Qt::Key_Return); // the last line in, on to TOTALIZAR
        Pantallas::encolarGuion([](QDialog *vuelto) {
            auto *dinero = vuelto->findChild<QLineEdit *>("Dinero");
            QTest::keyClicks(dinero, "9900");
            QTest::keyClick(dinero, Qt::Key_Return);
            if (vuelto->isVisible())
                QTest::keyClick(vuelto->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    });
}

void Caja(benchmark::State &state, bool servidor) {
    tienda(servidor);
    TInicio inicio;
    Inicio = &inicio;
    auto opr = std::make_unique<TOprVenta>();
    // The sale entry is a long-lived screen, made once as at start-up.
    if (!IngresoProductoVenta)
        IngresoProductoVenta = new TIngresoProductoVenta;
    int escaneo = 0;
    bool fin = false;
    QElapsedTimer quieto; // since the last sale began: a screen that waits for nobody stops it
    quieto.start();
    const int antes = MainDataModule->Leer(
        [](bd::Transaccion &t) { return t.escalar("select count(*) from TOTOPERC").toInt(); });
    // Each entry the operation screen opens is one sale; the one after the last ends the run.
    EnlacesOperacion::MostrarIngresoProductoVenta = [&](int venta) {
        if (!state.KeepRunning()) {
            EstadoVenta::ContinuaVenta = false;
            fin = true;
            return;
        }
        quieto.restart();
        Opventa::VentaElegida = venta;
        unaVenta(venta, escaneo);
        AbrirTIngresoProductoVenta();
        opr->VentaActiva = Opventa::VentaActiva;
        opr->VentaElegida = Opventa::VentaElegida;
    };
    Pantallas::encolarGuion([&](QDialog *) {
        while (!fin && quieto.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    Pantallas::MostrarModal(opr.get());
    if (!fin) {
        state.SkipWithError("the sale stopped on a screen");
        return;
    }
    const int despues = MainDataModule->Leer(
        [](bd::Transaccion &t) { return t.escalar("select count(*) from TOTOPERC").toInt(); });
    if (despues - antes != int(state.iterations()))
        state.SkipWithError("not every sale was stored");
    EnlacesOperacion::MostrarIngresoProductoVenta = [](int) { EstadoVenta::ContinuaVenta = false; };
    opr.reset();
    Inicio = nullptr;
    Pantallas::limpiarGuiones();
}

// The floor: per scan the barcode select, the scratch row and its commit; then the sale's
// procedure and the scratch rows' delete in one transaction. The procedure gets what the till
// sends for a cash sale: no cash part booked apart (the change dialog books none), so the sale
// books the cash itself in the box's balance and journal.
void Piso(benchmark::State &state, bool servidor) {
    Tienda &t = tienda(servidor);
    bd::Transaccion tr(t.dm.TendaroDB);
    int escaneo = 0;
    try {
        for (auto _ : state) {
            for (int i = 0; i < Lineas; ++i) {
                auto f = tr.primera("select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT "
                                    "where CODBARRA = ?",
                                    {barra(escaneo++)});
                tr.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                            "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, ?, ?, 1, ?, 0, ?, "
                            "'CAJA1')",
                            {(*f)[0], (*f)[1], (*f)[2], (*f)[2], (*f)[2]});
                tr.commit();
            }
            tr.procedimiento("REGISTRAVENTA", {{"TEMPORAL", 1},
                                               {"TIPOVENTA", 0},
                                               {"SUBTOTALVENTA", 9900.0},
                                               {"DESCUENTOVENTA", 0.0},
                                               {"TOTALVENTA", 9900.0},
                                               {"VENDEDOR", "1"},
                                               {"USUARIO", "ana"},
                                               {"TIPOCREDITO", 2},
                                               {"IDAUX", ""},
                                               {"CAUSAAUX", ""},
                                               {"OPERCONBOL", 1},
                                               {"TIPOCREDITOAUX", 0},
                                               {"TOTALCONBOL", 0.0},
                                               {"CAJA", 1},
                                               {"CODEVENTO", 0},
                                               {"CODVENDEDOR", 1},
                                               {"AFECTO", 9900.0},
                                               {"DOCUMENTO", ""},
                                               {"FORMAPAGO", "EFECTIVO"},
                                               {"BOLETAFISCAL", 0.0},
                                               {"PARTECREDITO", 0.0},
                                               {"TIPOVENTA2", "BOLETA"}});
            tr.ejecutar("delete from TMPVENTA where CAJA = 'CAJA1'");
            tr.commit();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir raiz; // the data root of the till's files
    qputenv("MORVANTA_HOME", QFile::encodeName(raiz.path()));
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            bench::EnAmbos("Caja", Caja);
            bench::EnAmbos("PisoCaja", Piso);
            return std::vector<bench::Razones::Par>{{"Caja", "PisoCaja", 1.3}};
        },
        [] {
            delete IngresoProductoVenta;
            tiendas.clear();
        },
        true);
}
