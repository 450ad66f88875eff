#pragma once
// What the database benchmarks share: a new shop database, embedded or on the private server
// that the MORVANTA_TEST_FB_* variables name (scripts/test sets them), the shops a run keeps,
// the loop that runs one piece of work per iteration, the registration in both places, and a
// reporter that prints each measured benchmark against its floor.

#include "bench/Pantallas.h"
#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "platform/BaseDatos.h"
#include "platform/Estilo.h"
#include "tests/support/BaseSinRedondeo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <ibase.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline bool HayServidor() {
    return !qEnvironmentVariableIsEmpty("MORVANTA_TEST_FB_PORT");
}

// Where a shop database goes (in `dir` when embedded, in the server's data folder otherwise):
// its parameters and its file on this machine.
struct Lugar {
    bd::ParametrosConexion p;
    QString archivo;
};
// The embedded engine's lock files, one folder for the whole run, removed at exit after the
// engine stopped: the engine keeps the folder it first used, and a shop's own folder, removed
// with that shop, left the shops still open without it (their close then aborted the process).
inline QString CarpetaBloqueos() {
    static QTemporaryDir carpeta;
    return carpeta.path();
}

inline Lugar LugarNuevo(const QTemporaryDir &dir, bool servidor) {
    Lugar l;
    if (servidor) {
        l.archivo = QStringLiteral("%1/bench-%2.fdb")
                        .arg(qEnvironmentVariable("MORVANTA_TEST_FB_DATA"),
                             QUuid::createUuid().toString(QUuid::WithoutBraces));
        l.p.baseDatos = QStringLiteral("127.0.0.1/%1:%2")
                            .arg(qEnvironmentVariable("MORVANTA_TEST_FB_PORT"), l.archivo);
        l.p.clave = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
    } else {
        bd::fijarCarpetaBloqueos(CarpetaBloqueos());
        l.archivo = l.p.baseDatos = dir.path() + "/bench.fdb";
    }
    return l;
}

// Creates a shop database (in `dir` when embedded) and returns its parameters.
inline bd::ParametrosConexion BaseNueva(const QTemporaryDir &dir, bool servidor) {
    const Lugar l = LugarNuevo(dir, servidor);
    // The figures are of unrounded cash totals.
    CrearBaseSinRedondeo(l.p);
    return l.p;
}

// A copy of the closed database file `archivo` as a shop database (in `dir` when embedded);
// returns its parameters.
inline bd::ParametrosConexion BaseCopiada(const QTemporaryDir &dir, bool servidor,
                                          const QString &archivo) {
    const Lugar l = LugarNuevo(dir, servidor);
    if (!QFile::copy(archivo, l.archivo))
        throw std::runtime_error("no se pudo copiar " + archivo.toStdString());
    return l.p;
}

// A shop database and its connection: a new one, to which a benchmark's shop adds its rows,
// or a copy of a kept file.
struct Base {
    QTemporaryDir dir;
    bd::Conexion con;
    explicit Base(bool servidor) { con.abrir(BaseNueva(dir, servidor)); }
    Base(bool servidor, const QString &copiaDe) { con.abrir(BaseCopiada(dir, servidor, copiaDe)); }
};

// A new shop opened through the program's data module, as the screens use it, and made the one
// they read (MainDataModule); `llenar` adds the benchmark's rows in one transaction.
struct Modulo {
    QTemporaryDir dir;
    TMainDataModule dm;
    Modulo(bool servidor, const std::function<void(bd::Transaccion &)> &llenar) {
        dm.Parametros = BaseNueva(dir, servidor);
        dm.Abrir();
        MainDataModule = &dm;
        if (llenar)
            dm.Guardar(llenar);
    }
    ~Modulo() {
        if (MainDataModule == &dm)
            MainDataModule = nullptr;
    }
};

// This computer registered as CAJA1, with the receipt counter and printer a sale's save reads.
inline void CajaConImpresora(bd::Transaccion &t) {
    t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
    t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (0, 'IMPRESORA1')");
    t.ejecutar(
        "insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', 'CAJA1')");
}

// The shops of a run, made on first use; cleared before main returns so every database
// closes while the engine is still up.
template <typename T, typename Clave = bool> class Tiendas {
public:
    template <typename... A> T &de(const Clave &clave, A &&...argumentos) {
        auto &t = tiendas_[clave];
        if (!t)
            t = std::make_unique<T>(std::forward<A>(argumentos)...);
        return *t;
    }
    T &operator()(bool servidor) { return de(servidor, servidor); }
    void clear() { tiendas_.clear(); }

private:
    std::map<Clave, std::unique_ptr<T>> tiendas_;
};

// How each iteration's transaction ends: committed; rolled back, so every iteration writes
// over the same rows; or read-only.
enum class Fin { Confirmar, Deshacer, SoloLeer };

// `una` once per iteration in a transaction of its own. An error stops the benchmark with its
// text.
template <typename F> void Correr(benchmark::State &state, bd::Conexion &con, Fin fin, F &&una) {
    try {
        bd::Transaccion t(con, {.soloLectura = fin == Fin::SoloLeer});
        for (auto _ : state) {
            t.iniciar();
            una(t);
            if (fin == Fin::Confirmar)
                t.commit();
            else
                t.rollback();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// How long each repetition of a row runs. Its iterations are counted in wall time: the
// client's CPU time leaves out the server's work and an embedded commit's disk wait, and
// counted by it a server row ran a thousand 200-line sales per repetition. A repetition runs at
// least 0.2 s and at least 20 iterations of `porIteracion` seconds (about the slowest a row's
// iteration took on a loaded machine, so a quieter one runs more of them, never fewer). A row
// whose one iteration is itself long runs a fixed `iteraciones` instead; `manual`, a row that
// gives its own time (one iteration).
struct Largo {
    double porIteracion = 0;
    int iteraciones = 0;
    bool manual = false;
};

// Set when the run gives --benchmark_min_time itself (bench/correr --breve): rows counted by
// time then take that length.
inline bool &LargoDado() {
    static bool dado = false;
    return dado;
}

inline benchmark::internal::Benchmark *Aplicar(benchmark::internal::Benchmark *b,
                                               const Largo &largo) {
    if (largo.manual)
        return b->UseManualTime()->Iterations(std::max(1, largo.iteraciones));
    b->UseRealTime();
    if (largo.iteraciones > 0)
        return b->Iterations(largo.iteraciones);
    if (!LargoDado())
        b->MinTime(std::max(0.2, 20 * largo.porIteracion));
    return b;
}

// The rows registered, in their order.
inline std::vector<std::string> &Registradas() {
    static std::vector<std::string> v;
    return v;
}

// Registers one row of that length, in milliseconds.
inline benchmark::internal::Benchmark *Fila(const std::string &nombre,
                                            const std::function<void(benchmark::State &)> &f,
                                            const Largo &largo = {}) {
    Registradas().push_back(nombre);
    return Aplicar(benchmark::RegisterBenchmark(nombre.c_str(), f)->Unit(benchmark::kMillisecond),
                   largo);
}

// Registers "<nombre>/embebida" and, when there is a server, "<nombre>/servidor".
inline std::vector<benchmark::internal::Benchmark *>
EnAmbos(const std::string &nombre, const std::function<void(benchmark::State &, bool)> &f,
        const Largo &largo = {}) {
    std::vector<benchmark::internal::Benchmark *> r;
    for (bool servidor : {false, true}) {
        if (servidor && !HayServidor())
            continue;
        r.push_back(Fila(
            nombre + (servidor ? "/servidor" : "/embebida"),
            [f, servidor](benchmark::State &s) { f(s, servidor); }, largo));
    }
    return r;
}

// After the usual table, one line per pair that ran: "<where>: <name> t, <floor> t, razón r
// (meta m)", "<where> cpu: ..." for a pair compared in CPU time (the engine's work in an
// embedded database, where the disk's commit cost swamps wall time); "(sin meta)" for a pair
// shown without a target (meta 0). With repetitions the
// times are each benchmark's median and the ratio is the median of the repetitions' ratios
// (the k-th repetition of the benchmark over the k-th of its floor), and a second line
// "<where>[ cpu] repeticiones: <name>/<floor> r1 r2 ..." gives each repetition's ratio, so a
// reader sees the spread. In rounds (`ronda`, see Principal) a run's repetition is its round.
class Razones : public benchmark::ConsoleReporter {
public:
    struct Par {
        std::string medido, piso; // benchmark names without the "/<where>" part
        double meta;
        bool cpu = false;
        // On the server the client's CPU time leaves out the engine's: such a pair compares
        // embedded only.
        bool soloEmbebida = false;
    };
    explicit Razones(std::vector<Par> pares) : pares_(std::move(pares)) {}
    const std::vector<Par> &pares() const { return pares_; }

    // Run by rounds: the runs that follow are that round's repetition, the table's heading is
    // printed once and the ratios when `terminar` says the last round ran.
    void ronda(int r) { ronda_ = r; }
    bool ReportContext(const Context &c) override {
        if (ronda_ >= 0 && std::exchange(contexto_, true))
            return true;
        return ConsoleReporter::ReportContext(c);
    }
    void terminar() {
        ronda_ = -1;
        Finalize();
    }

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // The registered name, without the "/iterations:N", "/min_time:T" and "/real_time" its
            // length adds.
            std::string n = r.run_name.function_name;
            if (!r.run_name.args.empty())
                n += "/" + r.run_name.args;
            if ((r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") ||
                (r.run_type == Run::RT_Iteration && !medianas_.count(n))) {
                tiempos_[n] = r.GetAdjustedRealTime();
                cpu_[n] = r.GetAdjustedCPUTime();
                if (r.run_type == Run::RT_Aggregate)
                    medianas_.insert(n);
            }
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                repeticiones_[n][ronda_ >= 0 ? ronda_ : r.repetition_index] = {
                    r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        if (ronda_ >= 0)
            return;
        ConsoleReporter::Finalize();
        // By rounds no run gives a median: each row's time is the median of its rounds'.
        for (const auto &[n, rs] : repeticiones_)
            if (rs.size() > 1 && !medianas_.count(n)) {
                std::vector<double> pared, cpu;
                for (const auto &[k, c] : rs) {
                    pared.push_back(c.pared);
                    cpu.push_back(c.cpu);
                }
                tiempos_[n] = Mediana(pared);
                cpu_[n] = Mediana(cpu);
            }
        for (const char *donde : {"embebida", "servidor"})
            for (const Par &p : pares_) {
                const std::string m = p.medido + "/" + donde, s = p.piso + "/" + donde;
                auto &t = p.cpu ? cpu_ : tiempos_;
                if (p.soloEmbebida && std::string(donde) != "embebida")
                    continue;
                if (!t.count(m) || !t.count(s) || t[s] <= 0)
                    continue;
                std::vector<double> razones;
                for (const auto &[k, a] : repeticiones_[m]) {
                    auto b = repeticiones_[s].find(k);
                    const double piso = b == repeticiones_[s].end() ? 0
                                        : p.cpu                     ? b->second.cpu
                                                                    : b->second.pared;
                    if (piso > 0)
                        razones.push_back((p.cpu ? a.cpu : a.pared) / piso);
                }
                const std::string que = std::string(donde) + (p.cpu ? " cpu" : "");
                std::cout << que << ": " << p.medido << " " << t[m] << ", " << p.piso << " " << t[s]
                          << ", razón " << (razones.size() > 1 ? Mediana(razones) : t[m] / t[s]);
                if (p.meta > 0)
                    std::cout << " (meta " << p.meta << ")\n";
                else
                    std::cout << " (sin meta)\n";
                if (razones.size() > 1) {
                    std::cout << que << " repeticiones: " << p.medido << "/" << p.piso;
                    for (double r : razones)
                        std::cout << " " << r;
                    std::cout << "\n";
                }
            }
    }

private:
    static double Mediana(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    struct Cifra {
        double pared, cpu;
    };
    std::vector<Par> pares_;
    int ronda_ = -1;
    bool contexto_ = false; // the heading printed, in rounds
    std::map<std::string, double> tiempos_, cpu_;
    std::set<std::string> medianas_;
    std::map<std::string, std::map<int64_t, Cifra>> repeticiones_;
};

// Interleaved repetitions (--benchmark_repetitions=N with
// --benchmark_enable_random_interleaving=true) run here in N rounds instead of the library's
// one shuffle of every repetition: each round runs every chosen row once, pairs in a random
// order, and a row next to its floor (a floor shared by several rows between them), so the
// two sides of a ratio meet the same moment of the machine. Those two options are taken off
// the command line; --benchmark_filter chooses the rows as it would. A row that sets its own
// repetitions runs in a pass without interleaving (as bench_anio's clean-up rows do).
struct Rondas {
    int n = 0;
    std::string filtro;
};
inline Rondas QuitarRondas(int &argc, char **argv) {
    Rondas r;
    int repeticiones = 0;
    bool mezcla = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valor = [&](const char *opcion) {
            const std::string o = std::string(opcion) + "=";
            return a.rfind(o, 0) == 0 ? std::optional<std::string>(a.substr(o.size()))
                                      : std::nullopt;
        };
        if (auto v = valor("--benchmark_repetitions"))
            repeticiones = std::atoi(v->c_str());
        else if (auto v = valor("--benchmark_enable_random_interleaving"))
            mezcla = *v == "true" || *v == "1" || *v == "yes";
        else if (auto v = valor("--benchmark_filter"))
            r.filtro = *v;
    }
    if (!mezcla || repeticiones < 2)
        return r;
    r.n = repeticiones;
    int k = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark_repetitions=", 0) != 0 &&
            a.rfind("--benchmark_enable_random_interleaving=", 0) != 0)
            argv[k++] = argv[i];
    }
    argc = k;
    return r;
}

// A round's order: groups of a floor and the rows measured against it (in a random order, the
// floor in the middle), then the rows in no pair, every group placed at random.
inline std::vector<std::string> OrdenRonda(const std::vector<std::string> &filas,
                                           const std::vector<Razones::Par> &pares,
                                           std::mt19937 &azar) {
    const std::set<std::string> hay(filas.begin(), filas.end());
    std::set<std::string> puestas;
    std::vector<std::vector<std::string>> grupos;
    std::map<std::string, std::vector<std::string>> porPiso;
    std::vector<std::string> pisos;
    for (const char *donde : {"/embebida", "/servidor"})
        for (const Razones::Par &p : pares) {
            const std::string m = p.medido + donde, s = p.piso + donde;
            if (!hay.count(m) || !hay.count(s))
                continue;
            auto &g = porPiso[s];
            if (g.empty())
                pisos.push_back(s);
            if (std::find(g.begin(), g.end(), m) == g.end())
                g.push_back(m);
        }
    for (const std::string &s : pisos) {
        std::vector<std::string> g;
        for (const std::string &m : porPiso[s])
            if (!puestas.count(m))
                g.push_back(m);
        if (puestas.count(s) || g.empty())
            continue;
        std::shuffle(g.begin(), g.end(), azar);
        // With one row the floor goes first or second at random.
        const std::size_t medio = g.size() == 1 ? azar() % 2 : g.size() / 2;
        g.insert(g.begin() + medio, s);
        puestas.insert(g.begin(), g.end());
        grupos.push_back(std::move(g));
    }
    for (const std::string &f : filas)
        if (!puestas.count(f))
            grupos.push_back({f});
    std::shuffle(grupos.begin(), grupos.end(), azar);
    std::vector<std::string> orden;
    for (const auto &g : grupos)
        orden.insert(orden.end(), g.begin(), g.end());
    return orden;
}

inline void CorrerRondas(Razones &razones, const Rondas &rondas) {
    // The rows the filter chooses, as the library reads it: an extended regular expression,
    // one that begins with "-" choosing the rows it does not match.
    const bool negado = !rondas.filtro.empty() && rondas.filtro[0] == '-';
    const std::string patron = negado ? rondas.filtro.substr(1) : rondas.filtro;
    const std::regex filtro(patron.empty() || patron == "all" ? "." : patron, std::regex::extended);
    std::vector<std::string> filas;
    for (const std::string &f : Registradas())
        if (std::regex_search(f, filtro) != negado)
            filas.push_back(f);
    std::mt19937 azar(std::random_device{}());
    for (int r = 0; r < rondas.n; ++r) {
        razones.ronda(r);
        for (const std::string &f : OrdenRonda(filas, razones.pares(), azar)) {
            std::string exacto = "^";
            for (char c : f) {
                if (std::string(".[]{}()\\*+?|^$").find(c) != std::string::npos)
                    exacto += '\\';
                exacto += c;
            }
            benchmark::RunSpecifiedBenchmarks(&razones, exacto + "(/|$)");
        }
    }
    razones.terminar();
}

// What a benchmark program needs of Qt: the core alone, painting (reports to PDF) or the
// screens, drawn offscreen with every question answered `respuesta`.
enum class Aplicacion { Nucleo, Pintura, Pantallas };

// Every benchmark program's main: its application, the benchmarks `registrar` registers (it
// gives the pairs to compare), the run with the ratio reporter, then `cerrar` (the shops),
// while the engine is still up.
inline int Principal(int argc, char **argv, Aplicacion a,
                     const std::function<std::vector<Razones::Par>()> &registrar,
                     const std::function<void()> &cerrar, bool respuesta = false) {
    if (a != Aplicacion::Nucleo)
        SinPantalla();
    std::unique_ptr<QCoreApplication> app;
    if (a == Aplicacion::Pantallas) {
        app = std::make_unique<QApplication>(argc, argv);
        Estilo::Instalar();
    } else if (a == Aplicacion::Pintura) {
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    SinPersona sinPersona(respuesta);
    if (a == Aplicacion::Pantallas)
        Dialogos::instalar(&sinPersona);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0)
            LargoDado() = true;
    std::vector<Razones::Par> pares = registrar();
    // Rounds know the rows registered through Fila; a program with none runs as the library does.
    const Rondas rondas = Registradas().empty() ? Rondas{} : QuitarRondas(argc, argv);
    benchmark::Initialize(&argc, argv);
    Razones razones(std::move(pares));
    if (rondas.n > 1)
        CorrerRondas(razones, rondas);
    else
        benchmark::RunSpecifiedBenchmarks(&razones);
    // The figures are out before the shops close: the engine has aborted the process while
    // closing them (Firebird::system_call_failed), and a buffered table went with it.
    std::cout << std::flush;
    cerrar();
    if (a == Aplicacion::Pantallas)
        Dialogos::instalar(nullptr);
    // The engine stops here, with the run's databases closed: left to the process's exit, its
    // threads could still hold a lock its own clean-up destroys, and the program aborted after
    // printing its results.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    return 0;
}

} // namespace bench
