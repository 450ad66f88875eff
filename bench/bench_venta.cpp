// One scan at the till: classify the code, look the product up, price it and merge it into
// this cash box's scratch table, against a 9,999-product catalogue: embedded, and on a server
// when MORVANTA_TEST_FB_PORT, MORVANTA_TEST_FB_PASSWORD and MORVANTA_TEST_FB_DATA name one (the
// private server of scripts/test). Build with -DMORVANTA_BENCH=ON; run build/bench/bench_venta.

#include "core/Definic.h"
#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/ReglasVenta.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Tienda {
    QTemporaryDir dir;
    TMainDataModule dm;
    explicit Tienda(bool servidor) {
        QDir().mkpath(dir.path() + "/lock");
        bd::fijarCarpetaBloqueos(dir.path() + "/lock");
        dm.Parametros.baseDatos = dir.path() + "/bench.fdb";
        if (servidor) {
            dm.Parametros.baseDatos = QString("127.0.0.1/%1:%2/bench-venta.fdb")
                                          .arg(qEnvironmentVariable("MORVANTA_TEST_FB_PORT"),
                                               qEnvironmentVariable("MORVANTA_TEST_FB_DATA"));
            dm.Parametros.clave = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
        }
        Esquema::CrearBase(dm.Parametros);
        dm.Abrir();
        MainDataModule = &dm;
        Definic::NombreCaja = "CAJA1";
        dm.Guardar([](bd::Transaccion &t) {
            for (int i = 1; i <= 9999; ++i) {
                QString cod = QString("%1").arg(i, 4, 10, QChar('0'));
                t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, "
                           "IMPUESTO, PRECIOVENTA, ESTADO) values (?, ?, ?, 'Unidad', 0, 990, "
                           "'ACTIVO')",
                           {cod, QString::number(7800000000000LL + i), "Producto " + cod});
                t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, "
                           "MAXSALA, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values "
                           "(?, 0, 0, 0, 0, 100, 100, 0)",
                           {cod});
            }
        });
    }
};

// The catalogue is built once per kind of database.
Tienda &tienda(bool servidor) {
    static Tienda *t[2] = {nullptr, nullptr};
    if (!t[servidor])
        t[servidor] = new Tienda(servidor);
    MainDataModule = &t[servidor]->dm;
    return *t[servidor];
}

void UnEscaneo(benchmark::State &state, bool servidor) {
    Tienda &t = tienda(servidor);
    int i = 0;
    for (auto _ : state) {
        const QString codigo = QString::number(7800000000000LL + 1 + (i++ % 50));
        auto clase = ReglasVenta::Clasificar(codigo, 1, false, false, QString());
        benchmark::DoNotOptimize(clase);
        auto p = t.dm.Guardar(
            [&](bd::Transaccion &tr) { return DatosVenta::BuscaProducto(tr, codigo); });
        ReglasVenta::Linea l{p->codigo, p->descripcion, p->precio, 1, p->precio, p->precio};
        benchmark::DoNotOptimize(DatosVenta::RegistrarLinea(1, l));
    }
    DatosVenta::BorrarFilas(1);
}
BENCHMARK_CAPTURE(UnEscaneo, embebida, false)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("MORVANTA_TEST_FB_PORT"))
        benchmark::RegisterBenchmark("UnEscaneo/servidor", UnEscaneo, true)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
