// A till's resident memory over 1,000 cash sales of 10 lines, typed through the screens as
// bench_caja types them (the operation screen opens the sale entry, ten barcodes with Enter,
// "+" on TOTALIZAR, the exact cash in the change dialog), against the floor's: the same rows
// by the fewest statements (per scan the barcode select, the scratch-row write and its
// commit; then REGISTRAVENTA, the scratch rows' delete and the commit) in the same process. Both grow with the engine's page cache as the shop's tables grow; what the till
// grows by beyond that is what it keeps per sale. Each run starts on a shop of its own.
// Memoria/<what>: the resident set after the first sale (screens made, engine attached) and
// after the 100th and the 1,000th, read after the allocator gave its free pages back.
// Rows: the growth from the first sale to the 1,000th, target within 2x of the floor's; the
// growth per sale once warm (from the 100th sale on), target within 2x of the floor's. A
// run's memory depends on what ran before it in the process, so each runs once
// (a repetition would start warm). Embedded; 9,999 products.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_memoria.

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
#include "sale_room/EstadoVenta.h"
#include "sale_room/Ingprdvt.h"
#include "sale_room/Opventa.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

const int Lineas = 10;
const int Productos = 9999;
const int Ventas = 1000;
const int Tibia = 100; // sales after which the till is warm

QString barra(int i) {
    return QString::number(7800000000000LL + 1 + (i * 37) % Productos);
}

// The resident set in MiB, once the allocator has handed back what is free.
double Residente() {
    malloc_trim(0);
    std::ifstream f("/proc/self/statm");
    long total = 0, residentes = 0;
    f >> total >> residentes;
    return double(residentes) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Tienda : bench::Modulo {
    Tienda()
        : Modulo(false, [](bd::Transaccion &t) {
              banco::LlenarCatalogo(t, Productos);
              bench::CajaConImpresora(t);
              t.ejecutar("update MAESTOCK set ACTUALNEGOCIO = 1e9, ACTUALSALA = 1e9");
          }) {}
};

// Each run its own shop, so neither meets the other's rows.
bench::Tiendas<Tienda, std::string> tiendas;

// The till's settings as bench_caja sets them: cash box 1 with a text printer, no fiscal
// receipt, no checks that need a person.
Tienda &tienda(const std::string &quien) {
    Tienda &t = tiendas.de(quien);
    MainDataModule = &t.dm;
    bench::AjustesDeCaja();
    return t;
}

// The three readings of a run as its counters.
void Cifras(benchmark::State &state, double primera, double tibia, double ultima) {
    state.counters["primera_MiB"] = primera;
    state.counters["crecimiento_MiB"] = ultima - primera;
    state.counters["por_venta_KiB"] = (ultima - tibia) * 1024.0 / (Ventas - Tibia);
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

void Caja(benchmark::State &state) {
    tienda("caja");
    TInicio inicio;
    Inicio = &inicio;
    auto opr = std::make_unique<TOprVenta>();
    if (!IngresoProductoVenta)
        IngresoProductoVenta = new TIngresoProductoVenta;
    for (auto _ : state) {
        int escaneo = 0, hechas = 0;
        double primera = 0, tibia = 0, ultima = 0;
        bool fin = false;
        QElapsedTimer quieto;
        quieto.start();
        // Each entry the operation screen opens is one sale, so its opening follows the sale
        // before it.
        EnlacesOperacion::MostrarIngresoProductoVenta = [&](int venta, TotalesVentas &totales) {
            if (hechas == 1)
                primera = Residente();
            else if (hechas == Tibia)
                tibia = Residente();
            else if (hechas == Ventas) {
                ultima = Residente();
                fin = true;
                return SalidaIngreso{.continua = false};
            }
            ++hechas;
            quieto.restart();
            TratoOperacion trato;
            trato.ventaElegida = venta;
            unaVenta(venta, escaneo);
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
        if (!fin) {
            state.SkipWithError("the sale stopped on a screen");
            break;
        }
        Cifras(state, primera, tibia, ultima);
    }
    EnlacesOperacion::MostrarIngresoProductoVenta = [](int, TotalesVentas &) {
        return SalidaIngreso{.continua = false};
    };
    opr.reset();
    Inicio = nullptr;
    Pantallas::limpiarGuiones();
}

// The floor: the same rows as bench_caja's floor, read at the same sales.
void Piso(benchmark::State &state) {
    Tienda &t = tienda("piso");
    bd::Transaccion tr(t.dm.TendaroDB);
    try {
        for (auto _ : state) {
            int escaneo = 0;
            double primera = 0, tibia = 0;
            for (int venta = 1; venta <= Ventas; ++venta) {
                bench::VentaPorFilas(tr, Lineas, [&] { return barra(escaneo++); });
                if (venta == 1)
                    primera = Residente();
                else if (venta == Tibia)
                    tibia = Residente();
            }
            Cifras(state, primera, tibia, Residente());
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// The memory pairs in the form every benchmark prints ("<where>: <name> m, <floor> m, razón r
// (meta m)"), from the runs' counters: "embebida rss" the growth over the sales in MiB,
// "embebida rss tibia" the growth per sale once warm in KiB.
class Memoria : public bench::Razones {
public:
    Memoria() : Razones({}) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                for (const auto &[nombre, c] : r.counters)
                    cifras_[r.run_name.function_name][nombre] = c.value;
        Razones::ReportRuns(runs);
    }
    void Finalize() override {
        Razones::Finalize();
        auto linea = [&](const char *que, const char *cifra, double meta) {
            const std::string m = "Memoria/caja/embebida", s = "Memoria/piso/embebida";
            if (!cifras_.count(m) || !cifras_.count(s))
                return;
            const double a = cifras_[m][cifra], b = cifras_[s][cifra];
            // A floor that kept nothing measurable is held to a tenth of a unit.
            std::cout << que << ": Memoria/caja " << a << ", Memoria/piso " << b << ", razón "
                      << a / std::max(b, 0.1) << " (meta " << meta << ")\n";
        };
        linea("embebida rss", "crecimiento_MiB", 2);
        linea("embebida rss tibia", "por_venta_KiB", 2);
    }

private:
    std::map<std::string, std::map<std::string, double>> cifras_;
};

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir raiz; // the data root of the till's files
    qputenv("MORVANTA_HOME", QFile::encodeName(raiz.path()));
    bench::SinPantalla();
    QApplication app(argc, argv);
    Estilo::Instalar();
    bench::SinPersona sinPersona(true);
    Dialogos::instalar(&sinPersona);
    benchmark::Initialize(&argc, argv);
    for (auto [nombre, f] : {std::pair{"Memoria/caja/embebida", &Caja},
                             std::pair{"Memoria/piso/embebida", &Piso}})
        benchmark::RegisterBenchmark(nombre, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(1);
    Memoria memoria;
    benchmark::RunSpecifiedBenchmarks(&memoria);
    delete IngresoProductoVenta;
    IngresoProductoVenta = nullptr;
    tiendas.clear();
    Dialogos::instalar(nullptr);
    return 0;
}
