// Start-up to the first screen: the program started with a ready database (cash box known)
// until its start form is shown, against a floor program that only brings up Qt Widgets,
// attaches the same embedded database once and shows one window with what the start form shows:
// its picture, decoded from the same file, its labels and its two buttons. Both are whole
// processes, measured in the same run. Build with -DMORVANTA_BENCH=ON; run
// build/bench/bench_arranque. Target: within 1.3x of the floor in wall time, in user CPU time
// and in peak resident memory. "Arranque/primero" is a new shop's first start, database build
// included (no floor).

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QTemporaryDir *dir = nullptr;

QString raiz() {
    return dir->filePath("Morvanta");
}

// What the last run child used: user CPU seconds and peak resident set in MiB.
struct Consumo {
    double usuario = 0, rssMiB = 0;
};

// Runs the program to its end and reads its output; its own resource use comes from wait4.
bool correr(const QString &programa, const QStringList &args, bool prueba,
            Consumo *consumo = nullptr, const QString &home = raiz()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORVANTA_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (prueba)
        env.insert("MORVANTA_PRUEBA_ARRANQUE", "1");
    std::vector<std::string> textos;
    for (const QString &x : env.toStringList())
        textos.push_back(x.toStdString());
    std::vector<char *> entorno;
    for (auto &x : textos)
        entorno.push_back(x.data());
    entorno.push_back(nullptr);
    std::vector<std::string> argumentos{programa.toStdString()};
    for (const QString &a : args)
        argumentos.push_back(a.toStdString());
    std::vector<char *> argv;
    for (auto &a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int tubo[2];
    if (::pipe(tubo) != 0)
        return false;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);
    pid_t pid = 0;
    const int e = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), entorno.data());
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    if (e != 0) {
        ::close(tubo[0]);
        return false;
    }
    std::string salida;
    char buf[4096];
    for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;)
        salida.append(buf, size_t(n));
    ::close(tubo[0]);
    int estado = 0;
    struct rusage uso {};
    if (::wait4(pid, &estado, 0, &uso) != pid)
        return false;
    if (consumo) {
        consumo->usuario = double(uso.ru_utime.tv_sec) + uso.ru_utime.tv_usec / 1e6;
        consumo->rssMiB = double(uso.ru_maxrss) / 1024.0;
    }
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 &&
           (args.contains("--crear-base") || salida.find("ventana: ") != std::string::npos);
}

// Runs `programa` once per iteration; the counters carry its user CPU (ms per start) and
// its peak RSS (MiB).
void Medir(benchmark::State &s, const QString &programa, const QStringList &args, bool prueba,
           const char *falla) {
    double usuario = 0, rss = 0;
    for (auto _ : s) {
        Consumo c;
        if (!correr(programa, args, prueba, &c))
            s.SkipWithError(falla);
        usuario += c.usuario * 1000;
        rss = std::max(rss, c.rssMiB);
    }
    s.counters["cpu_usuario_ms"] = benchmark::Counter(usuario, benchmark::Counter::kAvgIterations);
    s.counters["rss_MiB"] = rss;
}

void Programa(benchmark::State &s) {
    Medir(s, QStringLiteral(MORVANTA_BINARY), {}, true, "the program did not reach its start form");
}

void Piso(benchmark::State &s) {
    Medir(s, QStringLiteral(MORVANTA_PISO),
          {raiz() + "/databasefb/tendaro.fdb", raiz() + "/lock", raiz() + "/utilitarios/Ini1.Dat"},
          false, "the floor program failed");
}

// A new shop's first start: from an empty data root, the database built and this computer made a
// cash box, until the start form.
void PrimerArranque(benchmark::State &s) {
    for (auto _ : s) {
        s.PauseTiming();
        QTemporaryDir vacia;
        s.ResumeTiming();
        if (!correr(QStringLiteral(MORVANTA_BINARY), {}, true, nullptr, vacia.filePath("Morvanta")))
            s.SkipWithError("the first start did not reach its start form");
    }
}
BENCHMARK(PrimerArranque)
    ->Name("Arranque/primero")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// Prints, after the usual table, the program against the floor in the form every benchmark
// uses ("<what>: <name> t, <floor> t, razón r (meta m)"): median wall time, median user CPU
// and peak RSS, each target 1.3; and the fastest wall times.
class Informe : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Aggregate) {
                const std::string n = r.run_name.function_name + "/" + r.aggregate_name;
                cifras_[n]["pared"] = r.GetAdjustedRealTime();
                for (const auto &[nombre, c] : r.counters)
                    cifras_[n][nombre] = c.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto linea = [&](const char *que, const char *agregado, const char *cifra) {
            const std::string p = std::string("Arranque/programa/") + agregado;
            const std::string f = std::string("Arranque/piso/") + agregado;
            if (!cifras_.count(p) || !cifras_.count(f) || cifras_[f][cifra] <= 0)
                return;
            const double a = cifras_[p][cifra], b = cifras_[f][cifra];
            std::cout << que << ": Arranque/programa " << a << ", Arranque/piso " << b << ", razón "
                      << a / b << " (meta 1.3)\n";
        };
        linea("proceso", "median", "pared");
        linea("proceso cpu", "median", "cpu_usuario_ms");
        linea("proceso rss", "median", "rss_MiB");
        linea("proceso min", "min", "pared");
    }

private:
    std::map<std::string, std::map<std::string, double>> cifras_;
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
