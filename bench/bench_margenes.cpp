// The margins grid on 9,999 products, embedded and on the private server when the
// MORVANTA_TEST_FB_* variables name one, brought to the remembered product: the grid opened
// (not measured), then, measured, the product's code typed and Enter until the grid stands on
// it. The price screen's return goes to the product the same way; what it adds beyond that is
// showing the two windows, which is no reading.
// The floor: one keyed page of the grid's columns from that product on (the rows a grid brings
// per step), the least that shows the grid on it.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_margenes. Target: within 3x.

#include "back_office/EstMargen.h"
#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const int Productos = 9999;
const QString Recordado = QStringLiteral("5000");

struct Tienda : bench::Modulo {
    explicit Tienda(bool servidor)
        : Modulo(servidor, [](bd::Transaccion &t) { banco::LlenarCatalogo(t, Productos); }) {}
};

bench::Tiendas<Tienda> tiendas;

void enter(QWidget *w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Grilla(benchmark::State &state, bool servidor) {
    MainDataModule = &tiendas(servidor).dm;
    TEstMargen grilla;
    grilla.Preparar(2);
    for (auto _ : state) {
        state.PauseTiming();
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *codigo = d->findChild<QLineEdit *>("Codigo");
            // The grid as it opened, shown.
            QCoreApplication::processEvents();
            state.ResumeTiming();
            codigo->setText(Recordado);
            enter(codigo);
            state.PauseTiming();
            if (grilla.CodigoActual() != Recordado)
                state.SkipWithError("la grilla no fue al producto");
            d->reject();
        });
        Pantallas::MostrarModal(&grilla);
        state.ResumeTiming();
    }
}

// The floor: one page of the grid's shown columns from the product on, in the grid's order,
// through the key.
void PaginaProducto(benchmark::State &state, bool servidor) {
    bench::Correr(
        state, tiendas(servidor).dm.TendaroDB, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
            const auto filas =
                t.consultar("select first ? CODIDBASICO, DESCRIPCION, COSTO, MARGEN, PRECIOVENTA "
                            "from MAESPRDT where CODIDBASICO >= ? order by CODIDBASICO",
                            {ModeloTabla::Tanda, Recordado});
            if (filas.isEmpty() || filas[0][0].toString() != Recordado)
                throw std::runtime_error("falta el producto");
        });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            bench::EnAmbos("GrillaMargenes", Grilla);
            bench::EnAmbos("PaginaProducto", PaginaProducto);
            return std::vector<bench::Razones::Par>{{"GrillaMargenes", "PaginaProducto", 3.0}};
        },
        [] { tiendas.clear(); });
}
