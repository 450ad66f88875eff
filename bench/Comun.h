#pragma once
// What the database benchmarks share: a new shop database, embedded or on the private server
// that the MORVANTA_TEST_FB_* variables name (scripts/test sets them), and a reporter that
// prints each measured benchmark against its floor.

#include "core/Esquema.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

// Every message is answered "No" so nothing waits for a person.
class SinPersona : public Dialogos::Respondedor {
public:
    void mensaje(const QString &, Dialogos::Tipo) override {}
    bool pregunta(const QString &) override { return false; }
    std::optional<QString> entrada(const QString &, const QString &, const QString &,
                                   bool) override {
        return std::nullopt;
    }
};

inline bool HayServidor() {
    return !qEnvironmentVariableIsEmpty("MORVANTA_TEST_FB_PORT");
}

// Creates a shop database (in `dir` when embedded) and returns its parameters.
inline bd::ParametrosConexion BaseNueva(const QTemporaryDir &dir, bool servidor) {
    bd::ParametrosConexion p;
    if (servidor) {
        p.baseDatos = QStringLiteral("127.0.0.1/%1:%2/bench-%3.fdb")
                          .arg(qEnvironmentVariable("MORVANTA_TEST_FB_PORT"),
                               qEnvironmentVariable("MORVANTA_TEST_FB_DATA"),
                               QUuid::createUuid().toString(QUuid::WithoutBraces));
        p.clave = qEnvironmentVariable("MORVANTA_TEST_FB_PASSWORD");
    } else {
        QDir().mkpath(dir.path() + "/lock");
        bd::fijarCarpetaBloqueos(dir.path() + "/lock");
        p.baseDatos = dir.path() + "/bench.fdb";
    }
    Esquema::CrearBase(p);
    return p;
}

// After the usual table, one line per pair that ran: "<where>: <name> t, <floor> t, razón r
// (meta m)". With repetitions the median stands for a benchmark.
class Razones : public benchmark::ConsoleReporter {
public:
    struct Par {
        std::string medido, piso; // benchmark names without the "/<where>" part
        double meta;
    };
    explicit Razones(std::vector<Par> pares) : pares_(std::move(pares)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            const std::string n = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                tiempos_[n] = r.GetAdjustedRealTime();
                medianas_.insert(n);
            } else if (r.run_type == Run::RT_Iteration && !medianas_.count(n)) {
                tiempos_[n] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *donde : {"embebida", "servidor"})
            for (const Par &p : pares_) {
                const std::string m = p.medido + "/" + donde, s = p.piso + "/" + donde;
                if (tiempos_.count(m) && tiempos_.count(s) && tiempos_[s] > 0)
                    std::cout << donde << ": " << p.medido << " " << tiempos_[m] << ", " << p.piso
                              << " " << tiempos_[s] << ", razón " << tiempos_[m] / tiempos_[s]
                              << " (meta " << p.meta << ")\n";
            }
    }

private:
    std::vector<Par> pares_;
    std::map<std::string, double> tiempos_;
    std::set<std::string> medianas_;
};

} // namespace bench
