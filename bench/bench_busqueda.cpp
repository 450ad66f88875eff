// The search dialog by word and opening the product screen on a code (embedded database,
// offscreen), in a shop of 9,999 products (codes "0001" to "9999", the most a shop holds) and
// 5,000 customers.
// Buscar/<word>/9999: the dialog's word search until its grid shows the first rows (the rest
// come as it scrolls); PrimeraPagina/9999: the floor, the first page of the unfiltered product
// list in the same order (description, code) read through the data layer. "maravilla" is in
// 10 descriptions, "producto" in every one. Target: within 2x of the floor for both words.
// The dialog matches in the descriptions it keeps in memory and reads them again only after
// a change: TrasCambio/<word>/9999 times the search right after another till renamed a
// product (the rename itself untimed); Descripciones/9999: its floor, every code and
// description read in description order through the data layer in one read-only
// transaction, the least a list that must hold the change can read. Target: within 2x.
// Buscar/<word>/100000: the same over 100,000 products, a stress row without a target.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_busqueda.

#include "back_office/Mantprod.h"
#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/BusquedaGral.h"
#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "platform/Pantallas.h"

#include <QLineEdit>

#include <functional>

namespace {

struct Tienda : bench::Modulo {
    explicit Tienda(int productos)
        : Modulo(false, [&](bd::Transaccion &t) {
              banco::LlenarCatalogo(t, productos);
              for (int i = 1; i <= 5000; ++i)
                  t.ejecutar("insert into MAESDEUR (ID, RUT, CODINTDEUDOR, NOMBRE, TIPOCREDITO, "
                             "ESTADOCREDITO) values (?, ?, ?, ?, 0, 0)",
                             {i, QString("%1K").arg(1000000 + i), QString::number(i),
                              QString("Cliente %1 Perez").arg(i)});
          }) {}
};

bench::Tiendas<Tienda, int> tiendas;

// The shop of `productos` products, made the data module of the run.
Tienda &tienda(int productos) {
    Tienda &t = tiendas.de(productos, productos);
    MainDataModule = &t.dm;
    return t;
}

// `antes` runs untimed before each search.
void Buscar(benchmark::State &state, int productos, TipoBusqueda tipo, const QString &palabra,
            const std::function<void()> &antes = {}) {
    tienda(productos);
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
        // Untimed: the program's first search over a catalogue reads it in (half a second at
        // 100,000 products), and timed it would set the row's iteration count.
        caja->setText(palabra);
        b->PalabraKeyDown();
        for (auto _ : state) {
            if (antes) {
                state.PauseTiming();
                antes();
                state.ResumeTiming();
            }
            caja->setText(palabra);
            b->PalabraKeyDown();
        }
        d->reject();
    });
    dialogo.Buscar(s);
}

// The floor: the first page of every product in the search's order, in a read-only
// transaction.
void PrimeraPagina(benchmark::State &state, int productos) {
    bd::Conexion &con = tienda(productos).dm.TendaroDB;
    bench::Correr(state, con, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
        bd::Sentencia s(t, "select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT "
                           "order by DESCRIPCION, CODIDBASICO");
        s.ejecutar();
        QVector<bd::Fila> filas;
        for (int i = 0; i < ModeloTabla::Tanda && s.siguiente(); ++i)
            filas.push_back(s.fila());
        benchmark::DoNotOptimize(filas);
    });
}

// The floor of a search after a change: the descriptions read again in description order.
void Descripciones(benchmark::State &state, int productos) {
    bd::Conexion &con = tienda(productos).dm.TendaroDB;
    bench::Correr(state, con, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
        bd::Sentencia s(t, "select CODIDBASICO, DESCRIPCION from MAESPRDT "
                           "order by DESCRIPCION, CODIDBASICO");
        s.ejecutar();
        QStringList codigos;
        QByteArray texto;
        while (s.siguiente()) {
            codigos << s.fila()[0].toString();
            texto += s.fila()[1].toString().toUtf8();
        }
        benchmark::DoNotOptimize(texto);
    });
}

void AbrirProductoPorCodigo(benchmark::State &state) {
    tienda(9999);
    TMantProductos pantalla;
    int i = 0;
    for (auto _ : state) {
        Mantprod::CodigoNuevoProducto = QString("%1").arg(1 + (i++ % 9999), 4, 10, QChar('0'));
        Pantallas::encolarGuion([](QDialog *d) { d->reject(); });
        Pantallas::MostrarModal(&pantalla);
    }
    Mantprod::CodigoNuevoProducto.clear();
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            auto registrar = [](const std::string &nombre, auto f, bench::Largo largo = {}) {
                bench::Fila(nombre, f, largo);
            };
            // Reading every description again: up to 45 ms on a loaded machine.
            const bench::Largo releer{.porIteracion = 0.045};
            for (int productos : {9999, 100000})
                for (const char *palabra : {"maravilla", "producto"})
                    registrar(std::string("Buscar/") + palabra + "/" + std::to_string(productos) +
                                  "/embebida",
                              [productos, palabra](benchmark::State &s) {
                                  Buscar(s, productos, TipoBusqueda::Productos,
                                         QString::fromLatin1(palabra));
                              });
            registrar("PrimeraPagina/9999/embebida",
                      [](benchmark::State &s) { PrimeraPagina(s, 9999); });
            for (const char *palabra : {"maravilla", "producto"})
                registrar(
                    std::string("TrasCambio/") + palabra + "/9999/embebida",
                    [palabra](benchmark::State &s) {
                        // Another till renames one product back and forth.
                        bd::Conexion otra;
                        otra.abrir(tienda(9999).dm.Parametros);
                        int vez = 0;
                        Buscar(s, 9999, TipoBusqueda::Productos, QString::fromLatin1(palabra), [&] {
                            bd::Transaccion t(otra);
                            t.ejecutar(
                                "update MAESPRDT set DESCRIPCION = ? where CODIDBASICO = "
                                "'0500'",
                                {QString("Producto 0500 comun%1").arg(vez++ % 2 ? "" : ".")});
                            t.commit();
                        });
                    },
                    releer);
            registrar(
                "Descripciones/9999/embebida", [](benchmark::State &s) { Descripciones(s, 9999); },
                releer);
            registrar("Clientes", [](benchmark::State &s) {
                Buscar(s, 9999, TipoBusqueda::Clientes, QStringLiteral("cliente 49"));
            });
            registrar("AbrirProductoPorCodigo", AbrirProductoPorCodigo);
            return std::vector<bench::Razones::Par>{
                {"Buscar/maravilla/9999", "PrimeraPagina/9999", 2},
                {"Buscar/producto/9999", "PrimeraPagina/9999", 2},
                {"TrasCambio/maravilla/9999", "Descripciones/9999", 2},
                {"TrasCambio/producto/9999", "Descripciones/9999", 2}};
        },
        [] { tiendas.clear(); });
}
