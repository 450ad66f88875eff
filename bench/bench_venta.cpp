// One scan at the till against its floor, at 9,999 and at 100,000 products: embedded, and on a
// server when MORVANTA_TEST_FB_PORT, MORVANTA_TEST_FB_PASSWORD and MORVANTA_TEST_FB_DATA name
// one (the private server of scripts/test).
// Escaneo: what the sale entry does for a scanned barcode: classify the code, look the product
// up (read path), price it and merge it into this cash box's scratch table (one save).
// Piso: the same work in the fewest statements: the barcode select, one scratch-row write and
// the commit, in one read-write transaction.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_venta. Target: within 1.3x of the floor.

#include "bench/Catalogo.h"
#include "core/Definic.h"
#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/ReglasVenta.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

namespace {

const int Escaneados = 50; // distinct products cycled through

struct Tienda {
    QTemporaryDir dir;
    TMainDataModule dm;
    Tienda(bool servidor, int productos) {
        QDir().mkpath(dir.path() + "/lock");
        bd::fijarCarpetaBloqueos(dir.path() + "/lock");
        dm.Parametros.baseDatos = dir.path() + "/bench.fdb";
        if (servidor) {
            dm.Parametros.baseDatos = QString("127.0.0.1/%1:%2/bench-venta-%3.fdb")
                                          .arg(qEnvironmentVariable("MORVANTA_TEST_FB_PORT"),
                                               qEnvironmentVariable("MORVANTA_TEST_FB_DATA"),
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
            dm.Parametros.clave = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
        }
        Esquema::CrearBase(dm.Parametros);
        dm.Abrir();
        dm.Guardar([&](bd::Transaccion &t) { banco::LlenarCatalogo(t, productos); });
    }
};

std::map<std::pair<bool, int>, std::unique_ptr<Tienda>> tiendas;
Tienda &tienda(bool servidor, int productos) {
    auto &t = tiendas[{servidor, productos}];
    if (!t)
        t = std::make_unique<Tienda>(servidor, productos);
    MainDataModule = &t->dm;
    Definic::NombreCaja = "CAJA1";
    return *t;
}

QString barra(int i) { return QString::number(7800000000000LL + 1 + (i % Escaneados)); }

void Escaneo(benchmark::State &state, bool servidor, int productos) {
    Tienda &t = tienda(servidor, productos);
    DatosVenta::BorrarFilas(1);
    int i = 0;
    for (auto _ : state) {
        const QString codigo = barra(i++);
        auto clase = ReglasVenta::Clasificar(codigo, 1, false, false, QString());
        benchmark::DoNotOptimize(clase);
        auto p =
            t.dm.Leer([&](bd::Transaccion &tr) { return DatosVenta::BuscaProducto(tr, codigo); });
        ReglasVenta::Linea l{p->codigo, p->descripcion, p->precio, 1, p->precio, p->precio};
        benchmark::DoNotOptimize(DatosVenta::RegistrarLinea(1, l));
    }
    DatosVenta::BorrarFilas(1);
}

void Piso(benchmark::State &state, bool servidor, int productos) {
    Tienda &t = tienda(servidor, productos);
    DatosVenta::BorrarFilas(1);
    bd::Transaccion tr(t.dm.TendaroDB);
    int i = 0;
    for (auto _ : state) {
        auto f = tr.primera("SELECT CODIDBASICO, DESCRIPCION, PRECIOVENTA FROM MAESPRDT "
                            "WHERE CODBARRA = ?",
                            {barra(i++)});
        const QVariant codigo = (*f)[0], precio = (*f)[2];
        if (tr.ejecutar("UPDATE TMPVENTA SET CANTIDAD = CANTIDAD + 1, SUBTOTAL = SUBTOTAL + ?, "
                        "TOTAL = TOTAL + ? WHERE CODIDBASICO = ? AND CAJA = 'CAJA1'",
                        {precio, precio, codigo}) == 0)
            tr.ejecutar("INSERT INTO TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                        "SUBTOTAL, DESCUENTO, TOTAL, CAJA) VALUES (?, ?, ?, 1, ?, 0, ?, 'CAJA1')",
                        {codigo, (*f)[1], precio, precio, precio});
        tr.commit();
    }
    tr.rollback();
    DatosVenta::BorrarFilas(1);
}

// Prints the ratio of each scan to its floor after the usual table.
class Informe : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            tiempos_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto &[nombre, tiempo] : tiempos_) {
            if (nombre.rfind("Escaneo/", 0) != 0 || nombre.find("_cv") != std::string::npos ||
                nombre.find("_stddev") != std::string::npos)
                continue;
            const std::string piso = "Piso/" + nombre.substr(8);
            if (tiempos_.count(piso) && tiempos_[piso] > 0)
                std::cout << nombre.substr(8) << ": escaneo " << tiempo << " ms, piso "
                          << tiempos_[piso] << " ms, razón " << tiempo / tiempos_[piso]
                          << " (meta 1.3)\n";
        }
    }

private:
    std::map<std::string, double> tiempos_;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<bool> donde{false};
    if (!qEnvironmentVariableIsEmpty("MORVANTA_TEST_FB_PORT"))
        donde.push_back(true);
    for (bool servidor : donde)
        for (int productos : {9999, 100000}) {
            const std::string sufijo =
                std::string(servidor ? "servidor/" : "embebida/") + std::to_string(productos);
            benchmark::RegisterBenchmark(("Escaneo/" + sufijo).c_str(), Escaneo, servidor,
                                         productos)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Piso/" + sufijo).c_str(), Piso, servidor, productos)
                ->Unit(benchmark::kMillisecond);
        }
    Informe informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    tiendas.clear();
    return 0;
}
