// Product lookups by code, the operation a till repeats on every scan.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_basedatos.

#include "core/Esquema.h"
#include "platform/BaseDatos.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds the benchmark's database once, with a catalogue of 2,000 products, and keeps its folder
// and connection open for as long as it lives.
struct Base {
    QTemporaryDir dir;
    bd::Conexion con;
    Base() {
        QDir().mkpath(dir.path() + "/lock");
        bd::fijarCarpetaBloqueos(dir.path() + "/lock");
        bd::ParametrosConexion p;
        p.baseDatos = dir.path() + "/bench.fdb";
        Esquema::CrearBase(p);
        con.abrir(p);
        bd::Transaccion t(con);
        // Product i gets code "0001" to "2000", zero-padded to four digits, and barcode
        // 7800000000000 + i, so barcodes run 7800000000001 to 7800000002000.
        for (int i = 1; i <= 2000; ++i)
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, PRECIOVENTA) "
                       "values (?, ?, ?, ?)",
                       {QString("%1").arg(i, 4, 10, QChar('0')), QString::number(7800000000000 + i),
                        QString("Producto %1").arg(i), 990.0});
        // All 2,000 inserts are committed together.
        t.commit();
    }
};

Base &base() {
    // Built on the first call, which comes before the timed loop, so setup time is not measured.
    static Base b;
    return b;
}

void BuscarPorCodigoDeBarra(benchmark::State &state) {
    bd::Transaccion t(base().con);
    int i = 0;
    for (auto _ : state) {
        // i % 2000 cycles 0 to 1999, so every lookup hits an existing barcode; iteration 2000 asks
        // for 7800000000001 again.
        auto f = t.primera("select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT "
                           "where CODBARRA = ?",
                           {QString::number(7800000000000 + 1 + (i++ % 2000))});
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BuscarPorCodigoDeBarra);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
