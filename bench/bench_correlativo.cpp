// The receipt counters screen over a year of receipts: 110,000 rows in three cash boxes
// (embedded database, offscreen).
// Pantalla/embebida: the screen shown (boxes, counters, receipts) and filtered to one box,
// until its grid holds every receipt of that box; Piso/embebida: a plain select of the same
// rows, every row read. Target: within 1.5x. Build with -DMORVANTA_BENCH=ON; run
// build/bench/bench_correlativo.

#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/APICaja.h"
#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "fiscal/FormCorre.h"

#include <QComboBox>

namespace {

constexpr int Boletas = 110000;

struct Tienda : bench::Modulo {
    QStringList cajas;
    Tienda() : Modulo(false, nullptr) {
        for (const char *pc : {"PC1", "PC2", "PC3"})
            cajas << APICaja::RegistraCaja(pc);
        dm.Guardar([this](bd::Transaccion &t) {
            // One receipt every five minutes or so through a year, the boxes in turn.
            for (int c = 0; c < cajas.size(); ++c)
                t.ejecutar(
                    "execute block (CAJA varchar(25) = ?, PRIMERA integer = ?, "
                    "CANTIDAD integer = ?) as declare i integer = 0; begin "
                    "while (i < CANTIDAD) do begin "
                    "insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values ("
                    ":PRIMERA + :i, dateadd(((:i * 3) + :PRIMERA) * 286 second to "
                    "timestamp '2026-01-01 08:00:00'), 1000 + mod(:i * 37, 9000), "
                    ":PRIMERA + :i, :CAJA); i = i + 1; end end",
                    {cajas[c], c * (Boletas / 3) + 1, Boletas / 3 + (c == 0 ? Boletas % 3 : 0)});
        });
    }
};

Tienda &tienda() {
    static Tienda t;
    return t;
}

void Pantalla(benchmark::State &state) {
    Tienda &s = tienda();
    TFormCorre f;
    auto *combo = f.findChild<QComboBox *>("ComboCaja");
    int filas = 0;
    for (auto _ : state) {
        f.show();
        combo->setCurrentText(s.cajas[1]);
        f.Boletas().traerHasta(Boletas);
        filas = f.Boletas().rowCount();
        f.hide();
    }
    state.counters["filas"] = filas;
}

void Piso(benchmark::State &state) {
    Tienda &s = tienda();
    int filas = 0;
    for (auto _ : state) {
        bd::Transaccion::Opciones o;
        o.soloLectura = true;
        bd::Transaccion t(s.dm.TendaroDB, o);
        filas = t.consultar("select BOLETA, FECHA, MONTO, CAJA from BOLETAS where CAJA = ?",
                            {s.cajas[1]})
                    .size();
        t.commit();
    }
    state.counters["filas"] = filas;
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            // A year's receipts take a quarter of a second: three per repetition.
            bench::Fila("Pantalla/embebida", Pantalla, {.iteraciones = 3});
            bench::Fila("Piso/embebida", Piso, {.iteraciones = 3});
            return std::vector<bench::Razones::Par>{{"Pantalla", "Piso", 1.5}};
        },
        [] {});
}
