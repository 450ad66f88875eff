// The search dialog by word over 9,999 products and 5,000 customers, and opening the product
// screen on a code (embedded database, offscreen). Build with -DMORVANTA_BENCH=ON; run
// build/bench/bench_busqueda.

#include "back_office/Mantprod.h"
#include "core/BusquedaGral.h"
#include "core/Esquema.h"
#include "core/MDataModule.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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

struct Tienda {
    QTemporaryDir dir;
    TMainDataModule dm;
    Tienda() {
        QDir().mkpath(dir.path() + "/lock");
        bd::fijarCarpetaBloqueos(dir.path() + "/lock");
        dm.Parametros.baseDatos = dir.path() + "/bench.fdb";
        Esquema::CrearBase(dm.Parametros);
        dm.Abrir();
        MainDataModule = &dm;
        dm.Guardar([](bd::Transaccion &t) {
            for (int i = 1; i <= 9999; ++i) {
                QString cod = QString("%1").arg(i, 4, 10, QChar('0'));
                t.ejecutar("insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, "
                           "IMPUESTO, COSTO, MARGEN, PRECIOVENTA, ESTADO, FAMILIA) values "
                           "(?, ?, ?, 'Unidad', 0, 600, 50, 900, 'ACTIVO', 'ABARROTES')",
                           {cod, QString::number(7800000000000LL + i),
                            QString("aceite %1 producto").arg(cod)});
                t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, "
                           "MAXSALA, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values "
                           "(?, 0, 0, 0, 0, 10, 10, 0)",
                           {cod});
            }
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
BENCHMARK_CAPTURE(Buscar, productos, TipoBusqueda::Productos, QStringLiteral("aceite 12"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Buscar, clientes, TipoBusqueda::Clientes, QStringLiteral("cliente 49"))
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SinPersona sinPersona;
    Dialogos::instalar(&sinPersona);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
