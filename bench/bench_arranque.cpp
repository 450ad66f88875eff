// Start-up to the first screen: the program started with a ready database (cash box known)
// until its start form is shown, against a floor program that only brings up Qt Widgets,
// attaches the same embedded database once and shows one window. Both are whole processes,
// measured in the same run. Build with -DMORVANTA_BENCH=ON; run
// build/bench/bench_arranque. Target: within 1.3x of the floor. "Arranque/primero" is a new
// shop's first start, database build included.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

QTemporaryDir *dir = nullptr;

QString raiz() {
    return dir->filePath("Morvanta");
}

bool correr(const QString &programa, const QStringList &args, bool prueba,
            const QString &home = raiz()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (prueba)
        env.insert("MORVANTA_PRUEBA_ARRANQUE", "1");
    p.setProcessEnvironment(env);
    p.start(programa, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitCode() == 0 &&
           (args.contains("--crear-base") || p.readAllStandardOutput().contains("ventana: "));
}

void Programa(benchmark::State &s) {
    for (auto _ : s)
        if (!correr(QStringLiteral(MORVANTA_BINARY), {}, true))
            s.SkipWithError("the program did not reach its start form");
}

void Piso(benchmark::State &s) {
    for (auto _ : s)
        if (!correr(QStringLiteral(MORVANTA_PISO),
                    {raiz() + "/databasefb/tendaro.fdb", raiz() + "/lock"}, false))
            s.SkipWithError("the floor program failed");
}

// A new shop's first start: from an empty data root, the database built and this computer made a
// cash box, until the start form.
void PrimerArranque(benchmark::State &s) {
    for (auto _ : s) {
        s.PauseTiming();
        QTemporaryDir vacia;
        s.ResumeTiming();
        if (!correr(QStringLiteral(MORVANTA_BINARY), {}, true, vacia.filePath("Morvanta")))
            s.SkipWithError("the first start did not reach its start form");
    }
}
BENCHMARK(PrimerArranque)
    ->Name("Arranque/primero")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// Prints min and median of the program against the floor after the usual table.
class Informe : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate)
                tiempos_[r.run_name.function_name + "/" + r.aggregate_name] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *cifra : {"min", "median"}) {
            const std::string p = std::string("Arranque/programa/") + cifra;
            const std::string f = std::string("Arranque/piso/") + cifra;
            if (tiempos_.count(p) && tiempos_.count(f) && tiempos_[f] > 0)
                std::cout << cifra << ": programa " << tiempos_[p] << " ms, piso " << tiempos_[f]
                          << " ms, razón " << tiempos_[p] / tiempos_[f] << " (meta 1.3)\n";
        }
    }

private:
    std::map<std::string, double> tiempos_;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir d;
    dir = &d;
    // A shop that already started once: database made, this computer a cash box.
    if (!correr(QStringLiteral(MORVANTA_BINARY), {"--crear-base"}, false) ||
        !correr(QStringLiteral(MORVANTA_BINARY), {}, true)) {
        std::cerr << "could not prepare the data root\n";
        return 1;
    }
    auto min = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    for (auto [nombre, f] : {std::pair{"Arranque/programa", &Programa}, {"Arranque/piso", &Piso}})
        benchmark::RegisterBenchmark(nombre, f)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Repetitions(10)
            ->ComputeStatistics("min", min)
            ->ReportAggregatesOnly(true);
    Informe informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    return 0;
}
