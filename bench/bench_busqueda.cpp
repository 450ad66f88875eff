// The search dialog by word over 100,000 products and 5,000 customers, and opening the product
// screen on a code (embedded database, offscreen).
// Buscar/...: the dialog's word search until its grid shows the first rows (the rest come as
// it scrolls); Hoy/...: the query the dialog ran before, every row read, in the same run.
// "maravilla" is in 100 descriptions, "producto" in every one. Target: Buscar at least 1.8x
// faster than Hoy for both. Build with -DMORVANTA_BENCH=ON; run build/bench/bench_busqueda.

#include "back_office/Mantprod.h"
#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QLineEdit>

namespace {

struct Tienda {
    QTemporaryDir dir;
    TMainDataModule dm;
    Tienda() {
        dm.Parametros = bench::BaseNueva(dir, false);
        dm.Abrir();
        MainDataModule = &dm;
        dm.Guardar([](bd::Transaccion &t) {
            banco::LlenarCatalogo(t, 100000);
            for (int i = 1; i <= 5000; ++i)
                t.ejecutar("insert into MAESDEUR (ID, RUT, CODINTDEUDOR, NOMBRE, TIPOCREDITO, "
                           "ESTADOCREDITO) values (?, ?, ?, ?, 0, 0)",
                           {i, QString("%1K").arg(1000000 + i), QString::number(i),
                            QString("Cliente %1 Perez").arg(i)});
        });
    }
};

Tienda &tienda() {
    static Tienda t;
    return t;
}

void Buscar(benchmark::State &state, TipoBusqueda tipo, const QString &palabra) {
    tienda();
    TBusquedaGral dialogo;
    bool pendiente = true;
    QString codigo;
    SolicitudBusqueda s;
    s.tipo = tipo;
    s.pendiente = &pendiente;
    s.codigo = &codigo;
    Pantallas::encolarGuion([&](QDialog *d) {
        auto *b = static_cast<TBusquedaGral *>(d);
        auto *caja = d->findChild<QLineEdit *>("Palabra");
        for (auto _ : state) {
            caja->setText(palabra);
            b->PalabraKeyDown();
        }
        d->reject();
    });
    dialogo.Buscar(s);
}
BENCHMARK_CAPTURE(Buscar, maravilla/embebida, TipoBusqueda::Productos,
                  QStringLiteral("maravilla"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Buscar, producto/embebida, TipoBusqueda::Productos, QStringLiteral("producto"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Buscar, clientes, TipoBusqueda::Clientes, QStringLiteral("cliente 49"))
    ->Unit(benchmark::kMillisecond);

// The word query as the dialog ran it before: three patterns over every row, every row read.
void Hoy(benchmark::State &state, const QString &palabra) {
    tienda();
    auto f = Busqueda::Formas(palabra);
    const QVector<QVariant> patrones = {Busqueda::PatronContiene(f.minusculas),
                                        Busqueda::PatronContiene(f.capital),
                                        Busqueda::PatronContiene(f.mayusculas)};
    const QString como = " like cast(? as varchar(500)) escape '\\'";
    const QString sql = "select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT where "
                        "DESCRIPCION" + como + " or DESCRIPCION" + como + " or DESCRIPCION" +
                        como + " order by DESCRIPCION";
    for (auto _ : state) {
        auto filas = MainDataModule->Guardar(
            [&](bd::Transaccion &t) { return t.consultar(sql, patrones); });
        benchmark::DoNotOptimize(filas);
    }
}
BENCHMARK_CAPTURE(Hoy, maravilla/embebida, QStringLiteral("maravilla"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hoy, producto/embebida, QStringLiteral("producto"))
    ->Unit(benchmark::kMillisecond);

void AbrirProductoPorCodigo(benchmark::State &state) {
    tienda();
    TMantProductos pantalla;
    int i = 0;
    for (auto _ : state) {
        Mantprod::CodigoNuevoProducto = QString("%1").arg(1 + (i++ % 9999), 4, 10, QChar('0'));
        Pantallas::encolarGuion([](QDialog *d) { d->reject(); });
        Pantallas::MostrarModal(&pantalla);
    }
    Mantprod::CodigoNuevoProducto.clear();
}
BENCHMARK(AbrirProductoPorCodigo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    bench::SinPantalla();
    QApplication app(argc, argv);
    bench::SinPersona sinPersona(false);
    Dialogos::instalar(&sinPersona);
    benchmark::Initialize(&argc, argv);
    // At least 1.8 times faster than the query it replaces: within 1/1.8 of its time.
    bench::Razones razones({{"Buscar/maravilla", "Hoy/maravilla", 1 / 1.8},
                            {"Buscar/producto", "Hoy/producto", 1 / 1.8}});
    benchmark::RunSpecifiedBenchmarks(&razones);
    return 0;
}
