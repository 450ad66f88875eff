// The margins grid on 9,999 products, embedded and on the private server when the
// MORVANTA_TEST_FB_* variables name one: the grid opened, the remembered product typed and
// Enter, the price screen on it closed with "Cancelar", the grid reopened on that product.
// The floor: the plain select of the grid's shown columns read to that product, once for the
// opening and once for the reopening, and the product's row for the price screen.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_margenes. Target: within 1.25x.

#include "back_office/EstMargen.h"
#include "back_office/MenuMantencion.h"
#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/MDataModule.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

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
    MenuMantencion::ModoMargen = 2;
    TEstMargen grilla;
    for (auto _ : state) {
        Pantallas::encolarGuion([&](QDialog *d) {
            auto *codigo = d->findChild<QLineEdit *>("Codigo");
            codigo->setText(Recordado);
            enter(codigo);
            Pantallas::encolarGuion(
                [](QDialog *p) { p->findChild<QPushButton *>("Cancelar")->click(); });
            enter(d->findChild<QTableView *>("Grilla"));
            if (grilla.CodigoActual() != Recordado)
                state.SkipWithError("la grilla no volvió al producto");
            d->reject();
        });
        Pantallas::MostrarModal(&grilla);
    }
}

void Select(benchmark::State &state, bool servidor) {
    bench::Correr(state, tiendas(servidor).dm.TendaroDB, bench::Fin::SoloLeer,
                  [](bd::Transaccion &t) {
                      for (int vez = 0; vez < 2; ++vez) {
                          bd::Sentencia s(t, "select CODIDBASICO, DESCRIPCION, COSTO, MARGEN, "
                                             "PRECIOVENTA from MAESPRDT order by CODIDBASICO");
                          s.ejecutar({});
                          bool hallado = false;
                          while (!hallado && s.siguiente())
                              hallado = s.fila()[0].toString() == Recordado;
                          if (!hallado)
                              throw std::runtime_error("falta el producto");
                      }
                      benchmark::DoNotOptimize(
                          t.primera("select * from MAESPRDT where CODIDBASICO = ?", {Recordado}));
                  });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            bench::EnAmbos("GrillaMargenes", Grilla);
            bench::EnAmbos("SelectColumnas", Select);
            return std::vector<bench::Razones::Par>{{"GrillaMargenes", "SelectColumnas", 1.25}};
        },
        [] { tiendas.clear(); }, true); // the price screen's "Cancelar" asks
}
