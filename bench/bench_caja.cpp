// A 10-line cash sale at the till as a cashier with a scanner makes it, through the screens' own
// code: the operation screen opens the sale entry, ten barcodes are typed with Enter, Enter
// takes the last line in, "+" on TOTALIZAR goes straight to the change dialog, the exact cash
// is typed with Enter and Enter on OK saves the sale; the operation screen then prepares the
// next sale. 148 keys, typed as key events into the widgets; after each Enter the event loop
// runs until the screen shows what the Enter changed, as the till's own loop runs between two
// scans. Once with the grid of lines shown ("Mostrar visor de productos", CajaConVisor) and once
// as a new shop has it (CajaSinVisor), against a floor program built here (PisoCaja, below);
// target within 1.3x in wall and CPU time. The same rows by the fewest statements alone
// (PisoFilas) is shown beside, without a target.
// Two latencies with the grid shown, p50 and p99 as rows of their own: a scan's Enter to its line
// painted (EscaneoPintado), a sale's last payment Enter to the next sale's entry ready
// (EntradaLista); target within 1.5x of the floor's at p99. Each repetition counts 200 sales of
// each side (2,000 scans, at least 200 payments), made in ten turns that alternate the program
// and the floor, so that a busy moment of the machine falls on both alike.
// 9,999 products; embedded, and on the private server when the MORVANTA_TEST_FB_* variables
// name one (scripts/servidor). Build with -DMORVANTA_BENCH=ON; run build/bench/bench_caja.

#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "bench/VentaFilas.h"
#include "core/Ajustes.h"
#include "core/Iniciolb.h"
#include "core/MDataModule.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace {

const int Lineas = 10;
const int Productos = 9999;
// A repetition's latencies: turns of each side, every turn's first sale not counted (it makes
// the turn's screens and warms them).
const int Turnos = 10;
const int VentasPorTurno = 21;

QString barra(int i) {
    return QString::number(7800000000000LL + 1 + (i * 37) % Productos);
}
int escaneos = 0; // barcodes typed so far: every sale takes the next ten products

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
    bench::AjustesDeCaja();
    return t;
}

double ahora() { // ms
    static QElapsedTimer reloj = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return reloj.nsecsElapsed() / 1e6;
}

// The widgets that painted since `olvidar`: a paint event that reached them, seen by this
// filter. Under the offscreen platform a widget gets its paint event when its window's backing
// store repaints the dirty part of the window, in the same pass of the event loop that then
// flushes that store; so when that pass returns, what the widget shows is on the window.
class Pintura : public QObject {
public:
    void vigilar(QWidget *w) { w->installEventFilter(this); }
    bool pintado(const QWidget *w) const { return pintados_.contains(w); }
    void olvidar() { pintados_.clear(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            pintados_.insert(o);
        return false;
    }

private:
    QSet<const QObject *> pintados_;
};

// The event loop after a key: one pass, as the till's own loop takes it, then more until
// `listo` holds (a view lays its rows out in a zero timer before it paints them). False when
// it did not within 2 s.
template <typename F> bool correrLazo(F &&listo) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents();
        if (listo())
            return true;
    } while (t.elapsed() < 2000);
    return false;
}

// What a run records, in ms: per scan from its Enter to its line painted; per sale after the
// first, from the last Enter of the sale before (the one that saves it) to this sale's entry
// ready for the first scan.
struct Latencias {
    std::vector<double> escaneo, entrada;
};

// The program's till from the operation screen: one sale per `otra()` that holds (the first
// that does not ends the run), with the grid of lines shown when `visor`. Returns what went
// wrong, or nothing.
std::string CorrerCaja(bool servidor, bool visor, const std::function<bool()> &otra,
                       Latencias *latencias) {
    tienda(servidor);
    Ajustes::Actual().tienda.VisorProductos = visor;
    TInicio inicio;
    Inicio = &inicio;
    auto opr = std::make_unique<TOprVenta>();
    // The sale entry is a long-lived screen, made once as at start-up.
    if (!IngresoProductoVenta)
        IngresoProductoVenta = new TIngresoProductoVenta;
    auto &v = IngresoProductoVenta->ventana(1);
    auto *dinero = opr->EntregaVuelto->findChild<QLineEdit *>("Dinero");
    auto *vuelto = opr->EntregaVuelto->findChild<QLineEdit *>("Vuelto");
    Pintura pintura;
    for (QWidget *w : {static_cast<QWidget *>(v.IngCodigo), static_cast<QWidget *>(v.Descripcion),
                       static_cast<QWidget *>(v.Total), v.Grilla->viewport(),
                       static_cast<QWidget *>(dinero), static_cast<QWidget *>(vuelto)})
        pintura.vigilar(w);
    std::string error;
    auto esperar = [&](auto &&listo, const char *que) {
        if (!correrLazo(listo) && error.empty())
            error = std::string("never painted: ") + que;
    };
    const bool conGrilla = visor;
    double ultimoCobro = -1; // when the last Enter of the sale before was typed

    // The change dialog: the exact cash, Enter shows the change, Enter on OK saves the sale.
    auto cobrar = [&](QDialog *d) {
        esperar([&] { return pintura.pintado(dinero); }, "the change dialog");
        QTest::keyClicks(dinero, "9900");
        pintura.olvidar();
        QTest::keyClick(dinero, Qt::Key_Return);
        esperar([&] { return pintura.pintado(vuelto); }, "the change");
        pintura.olvidar();
        ultimoCobro = ahora();
        if (d->isVisible())
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    };
    // One sale in the entry: ready for the first scan (the window active, its code box focused
    // and painted, and its grid when shown), ten scans, Enter, "+" on TOTALIZAR.
    auto vender = [&](QDialog *d) {
        d->activateWindow();
        esperar(
            [&] {
                return d->isActiveWindow() && v.IngCodigo->hasFocus() &&
                       pintura.pintado(v.IngCodigo) &&
                       (!conGrilla || pintura.pintado(v.Grilla->viewport()));
            },
            "the entry");
        if (latencias && ultimoCobro >= 0)
            latencias->entrada.push_back(ahora() - ultimoCobro);
        for (int i = 0; i < Lineas; ++i) {
            QTest::keyClicks(v.IngCodigo, barra(escaneos++));
            pintura.olvidar();
            const double t0 = ahora();
            QTest::keyClick(v.IngCodigo, Qt::Key_Return);
            // The scanned product in the line's boxes; with the grid shown, the line before it
            // (written on this Enter) in the grid.
            esperar(
                [&] {
                    return pintura.pintado(v.Descripcion) &&
                           (!conGrilla || i == 0 || pintura.pintado(v.Grilla->viewport()));
                },
                "a scan");
            if (latencias)
                latencias->escaneo.push_back(ahora() - t0);
        }
        pintura.olvidar();
        QTest::keyClick(v.IngCodigo, Qt::Key_Return); // the last line in, on to TOTALIZAR
        esperar([&] { return pintura.pintado(conGrilla ? v.Grilla->viewport() : v.Total); },
                "the last line");
        Pantallas::encolarGuion(cobrar);
        pintura.olvidar();
        QTest::keyClick(v.Totalizar, Qt::Key_Plus, Qt::KeypadModifier);
    };

    bool fin = false;
    int ventas = 0;
    QElapsedTimer quieto; // since the last sale began: a screen that waits for nobody stops it
    quieto.start();
    const int antes = MainDataModule->Leer(
        [](bd::Transaccion &t) { return t.escalar("select count(*) from TOTOPERC").toInt(); });
    // Each entry the operation screen opens is one sale; the one after the last ends the run.
    EnlacesOperacion::MostrarIngresoProductoVenta = [&](int venta, TotalesVentas &totales) {
        if (!otra() || venta != 1) {
            fin = venta == 1;
            return SalidaIngreso{.continua = false};
        }
        quieto.restart();
        ++ventas;
        pintura.olvidar();
        TratoOperacion trato;
        trato.ventaElegida = venta;
        Pantallas::encolarGuion(vender);
        const SalidaIngreso salida = AbrirTIngresoProductoVenta(totales, trato);
        opr->VentaActiva = trato.ventaActiva;
        opr->VentaElegida = trato.ventaElegida;
        return salida;
    };
    Pantallas::encolarGuion([&](QDialog *) {
        while (!fin && quieto.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
    Pantallas::MostrarModal(opr.get());
    if (!fin && error.empty())
        error = "the sale stopped on a screen";
    const int despues = MainDataModule->Leer(
        [](bd::Transaccion &t) { return t.escalar("select count(*) from TOTOPERC").toInt(); });
    if (despues - antes != ventas && error.empty())
        error = "not every sale was stored";
    EnlacesOperacion::MostrarIngresoProductoVenta = [](int, TotalesVentas &) {
        return SalidaIngreso{.continua = false};
    };
    opr.reset();
    Inicio = nullptr;
    Pantallas::limpiarGuiones();
    Ajustes::Actual().tienda.VisorProductos = false;
    return error;
}

// The floor's till, the least widget work a Qt program must do to take the same keys and show
// the same sale: a sale dialog with a plain QLineEdit and a QTableView over a
// QStandardItemModel, one row appended per scan (code, description, quantity, total), and a
// payment dialog with a plain QLineEdit and a label. Enter in the code box looks the barcode
// up, writes the scratch row and commits (the program's statements in their fewest form, as
// PisoFilas); an empty one does nothing, every line being in; "+" of the numeric pad opens the
// payment dialog (open(), no nested loop). Its first Enter shows the change in the label, the
// second saves the sale (REGISTRAVENTA, the scratch rows' delete, one commit), closes the
// dialog and empties the grid; the sale dialog stays up for the next sale (nothing is built or
// shown again) and is made the active window again, as a window manager does when a dialog on
// top of it closes. That is the least: a box for the scanner's keys, a view of the lines, a box
// for the cash and a label for the change are what taking these keys and showing this sale
// need, in Qt's plain widgets with no style of their own; nothing is made, laid out or shown
// again per sale or scan beyond the model's items and the payment dialog.
class PisoCaja : public QDialog {
public:
    explicit PisoCaja(bd::Transaccion &tr) : tr_(tr), pago_(this) {
        auto *l = new QVBoxLayout(this);
        l->addWidget(codigo = new QLineEdit);
        l->addWidget(grilla = new QTableView);
        modelo_.setHorizontalHeaderLabels({"Cod.", "Desc.", "Cant.", "TOTAL"});
        grilla->setModel(&modelo_);
        grilla->verticalHeader()->hide();
        auto *lp = new QVBoxLayout(&pago_);
        lp->addWidget(dinero = new QLineEdit);
        lp->addWidget(vuelto = new QLabel);
        connect(codigo, &QLineEdit::returnPressed, this, &PisoCaja::escanear);
        connect(dinero, &QLineEdit::returnPressed, this, &PisoCaja::cobrar);
        codigo->installEventFilter(this);
        resize(800, 600);
    }
    QDialog &pago() { return pago_; }
    QLineEdit *codigo, *dinero;
    QTableView *grilla;
    QLabel *vuelto;
    std::string error;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == codigo && e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
                pago_.open();
                return true;
            }
        }
        return QDialog::eventFilter(o, e);
    }

private:
    void escanear() {
        const QString s = codigo->text();
        codigo->clear();
        if (s.isEmpty())
            return;
        try {
            const bd::Fila f = bench::LineaPorFilas(tr_, s);
            const double precio = f[2].toDouble();
            total_ += precio;
            modelo_.appendRow({new QStandardItem(f[0].toString()),
                               new QStandardItem(f[1].toString()),
                               new QStandardItem(QStringLiteral("1.000")),
                               new QStandardItem(QString::number(precio, 'f', 0))});
        } catch (const std::exception &e) {
            error = e.what();
        }
    }
    void cobrar() {
        if (vuelto->text().isEmpty()) {
            vuelto->setText(QString::number(dinero->text().toDouble() - total_, 'f', 0));
            return;
        }
        try {
            bench::CobroPorFilas(tr_, total_);
        } catch (const std::exception &e) {
            error = e.what();
        }
        dinero->clear();
        vuelto->clear();
        pago_.accept();
        modelo_.removeRows(0, modelo_.rowCount());
        total_ = 0;
        activateWindow();
    }

    bd::Transaccion &tr_;
    QDialog pago_;
    QStandardItemModel modelo_;
    double total_ = 0;
};

// The floor's till over one sale per `otra()` that holds, typed and waited for as the
// program's: the same keys into the same kind of widget, the event loop after each Enter until
// what it changed is painted (the new row in the grid; the change; the sale dialog active with
// its code box focused and painted and its grid painted empty).
std::string CorrerPiso(bool servidor, const std::function<bool()> &otra, Latencias *latencias) {
    Tienda &t = tienda(servidor);
    bd::Transaccion tr(t.dm.TendaroDB);
    PisoCaja piso(tr);
    Pintura pintura;
    for (QWidget *w : {static_cast<QWidget *>(piso.codigo), piso.grilla->viewport(),
                       static_cast<QWidget *>(piso.dinero), static_cast<QWidget *>(piso.vuelto)})
        pintura.vigilar(w);
    std::string error;
    auto esperar = [&](auto &&listo, const char *que) {
        if (!correrLazo(listo) && error.empty())
            error = std::string("never painted: ") + que;
    };
    auto lista = [&] {
        return piso.isActiveWindow() && piso.codigo->hasFocus() && pintura.pintado(piso.codigo) &&
               pintura.pintado(piso.grilla->viewport());
    };
    piso.show();
    piso.activateWindow();
    esperar(lista, "the sale dialog");
    while (otra()) {
        for (int i = 0; i < Lineas; ++i) {
            QTest::keyClicks(piso.codigo, barra(escaneos++));
            pintura.olvidar();
            const double t0 = ahora();
            QTest::keyClick(piso.codigo, Qt::Key_Return);
            esperar([&] { return pintura.pintado(piso.grilla->viewport()); }, "a scan");
            if (latencias)
                latencias->escaneo.push_back(ahora() - t0);
        }
        QTest::keyClick(piso.codigo, Qt::Key_Return);
        correrLazo([] { return true; });
        pintura.olvidar();
        QTest::keyClick(piso.codigo, Qt::Key_Plus, Qt::KeypadModifier);
        esperar([&] { return pintura.pintado(piso.dinero); }, "the payment dialog");
        QTest::keyClicks(piso.dinero, "9900");
        pintura.olvidar();
        QTest::keyClick(piso.dinero, Qt::Key_Return);
        esperar([&] { return pintura.pintado(piso.vuelto); }, "the change");
        pintura.olvidar();
        const double t0 = ahora();
        QTest::keyClick(piso.pago().focusWidget(), Qt::Key_Return);
        esperar(lista, "the next sale");
        if (latencias)
            latencias->entrada.push_back(ahora() - t0);
        if (!piso.error.empty())
            return piso.error;
    }
    return error;
}

void Caja(benchmark::State &state, bool servidor, bool visor) {
    const std::string e = CorrerCaja(
        servidor, visor, [&] { return state.KeepRunning(); }, nullptr);
    if (!e.empty())
        state.SkipWithError(e.c_str());
}

void Piso(benchmark::State &state, bool servidor) {
    const std::string e = CorrerPiso(
        servidor, [&] { return state.KeepRunning(); }, nullptr);
    if (!e.empty())
        state.SkipWithError(e.c_str());
}

// The same rows by the fewest statements and no screen: per scan the barcode select, the
// scratch row and its commit; then the sale's procedure and the scratch rows' delete in one
// transaction. The fewest: a line needs its product read and written, and its commit keeps it
// through a crash as the till's does; the sale is one procedure call, one delete, one commit.
// The procedure gets what the till sends for a cash sale: no cash part booked apart (the
// change dialog books none), so the sale books the cash itself in the box's balance and
// journal.
void PisoFilas(benchmark::State &state, bool servidor) {
    Tienda &t = tienda(servidor);
    bd::Transaccion tr(t.dm.TendaroDB);
    try {
        for (auto _ : state) {
            bench::VentaPorFilas(tr, Lineas, [&] { return barra(escaneos++); });
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// A repetition's latencies of both sides, shared by the rows of its p50 and p99: the k-th
// repetition of each of them reads the k-th, so each repetition of a row reads latencies of its
// own and they are made once per repetition, whatever order the interleaving gives the rows.
struct Muestra {
    Latencias l;
    std::string error;
};
const Muestra &muestra(bool programa, bool servidor, const std::string &fila) {
    static std::map<std::tuple<bool, bool, std::string>, int> leidas;
    static std::map<std::pair<bool, int>, std::pair<Muestra, Muestra>> muestras;
    const int k = leidas[{programa, servidor, fila}]++;
    auto [i, nueva] = muestras.try_emplace({servidor, k});
    auto &[dePrograma, dePiso] = i->second;
    for (int turno = 0; nueva && turno < Turnos; ++turno) {
        // Each side goes first in every other turn.
        for (bool lado : {turno % 2 == 0, turno % 2 != 0}) {
            Muestra &m = lado ? dePrograma : dePiso;
            if (!m.error.empty())
                continue;
            Latencias l;
            int n = 0;
            auto otra = [&] { return n++ < VentasPorTurno; };
            m.error = lado ? CorrerCaja(servidor, true, otra, &l) : CorrerPiso(servidor, otra, &l);
            // The first sale's scans; its entry has no payment before it in the program's turn,
            // and the floor's first entry follows the turn's first payment.
            l.escaneo.erase(l.escaneo.begin(),
                            l.escaneo.begin() + std::min<std::size_t>(Lineas, l.escaneo.size()));
            m.l.escaneo.insert(m.l.escaneo.end(), l.escaneo.begin(), l.escaneo.end());
            m.l.entrada.insert(m.l.entrada.end(), l.entrada.begin(), l.entrada.end());
        }
    }
    return programa ? dePrograma : dePiso;
}

// The q-th quantile by nearest rank.
double Cuantil(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = std::size_t(std::ceil(q * double(v.size())));
    return v[std::clamp<std::size_t>(i, 1, v.size()) - 1];
}

void Latencia(benchmark::State &state, bool servidor, bool programa, bool entrada, double q) {
    const Muestra &m =
        muestra(programa, servidor, (entrada ? "entrada " : "escaneo ") + std::to_string(q));
    const auto &v = entrada ? m.l.entrada : m.l.escaneo;
    if (!m.error.empty() || v.empty()) {
        state.SkipWithError(m.error.empty() ? "no sample" : m.error.c_str());
        return;
    }
    const double x = Cuantil(v, q) / 1000;
    for (auto _ : state)
        state.SetIterationTime(x);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir raiz; // the data root of the till's files
    qputenv("MORVANTA_HOME", QFile::encodeName(raiz.path()));
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            using S = benchmark::State;
            // A sale takes up to 50 ms on a loaded machine.
            const bench::Largo venta{.porIteracion = 0.05};
            bench::EnAmbos(
                "CajaConVisor", [](S &s, bool srv) { Caja(s, srv, true); }, venta);
            bench::EnAmbos(
                "CajaSinVisor", [](S &s, bool srv) { Caja(s, srv, false); }, venta);
            bench::EnAmbos("PisoCaja", Piso, venta);
            bench::EnAmbos("PisoFilas", PisoFilas, venta);
            for (bool entrada : {false, true})
                for (double q : {0.5, 0.99})
                    for (bool programa : {true, false}) {
                        std::string n = std::string(programa ? "" : "Piso") +
                                        (entrada ? "EntradaLista" : "EscaneoPintado") +
                                        (q < 0.9 ? "/p50" : "/p99");
                        bench::EnAmbos(
                            n, [=](S &s, bool srv) { Latencia(s, srv, programa, entrada, q); },
                            {.manual = true});
                    }
            return std::vector<bench::Razones::Par>{
                {"CajaConVisor", "PisoCaja", 1.3},
                {"CajaConVisor", "PisoCaja", 1.3, true},
                {"CajaSinVisor", "PisoCaja", 1.3},
                {"CajaSinVisor", "PisoCaja", 1.3, true},
                {"CajaSinVisor", "PisoFilas", 0},
                {"EscaneoPintado/p50", "PisoEscaneoPintado/p50", 0},
                {"EscaneoPintado/p99", "PisoEscaneoPintado/p99", 1.5},
                {"EntradaLista/p50", "PisoEntradaLista/p50", 0},
                {"EntradaLista/p99", "PisoEntradaLista/p99", 1.5}};
        },
        [] {
            delete IngresoProductoVenta;
            tiendas.clear();
        },
        true);
}
