// One scan at the till against its floor, at 9,999 and at 100,000 products: embedded, and on a
// server when MORVANTA_TEST_FB_PORT, MORVANTA_TEST_FB_PASSWORD and MORVANTA_TEST_FB_DATA name
// one (the private server of scripts/test).
// Escaneo: what the sale entry does for a scanned barcode: classify the code, look the product
// up with its stock row (read path), price it and merge it into this cash box's scratch table
// (one save). Piso: the barcode select, one scratch-row write and the commit, in one read-write
// transaction. The floor's select does what the entry must: it brings the columns the entry
// shows and checks, the stock row joined, and reads to the end of the barcode's rows (products
// may share a barcode; the lowest code wins).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_venta. Target: within 1.3x of the floor
// in wall time and within 1.15x in CPU time.

#include "bench/Catalogo.h"
#include "bench/Comun.h"
#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "sale_room/DatosVenta.h"
#include "sale_room/ReglasVenta.h"


namespace {

const int Escaneados = 50; // distinct products cycled through

struct Tienda : bench::Modulo {
    Tienda(bool servidor, int productos)
        : Modulo(servidor, [&](bd::Transaccion &t) { banco::LlenarCatalogo(t, productos); }) {}
};

bench::Tiendas<Tienda, std::pair<bool, int>> tiendas;
Tienda &tienda(bool servidor, int productos) {
    Tienda *t = &tiendas.de({servidor, productos}, servidor, productos);
    MainDataModule = &t->dm;
    Ajustes::Actual().caja.NombreCaja = "CAJA1";
    return *t;
}

QString barra(int i) {
    return QString::number(7800000000000LL + 1 + (i % Escaneados));
}

void Escaneo(benchmark::State &state, bool servidor, int productos) {
    Tienda &t = tienda(servidor, productos);
    DatosVenta::BorrarFilas(1);
    int i = 0;
    CifrasVenta cifras;
    for (auto _ : state) {
        const QString codigo = barra(i++);
        auto clase = ReglasVenta::Clasificar(codigo, 1, false, false, QString());
        benchmark::DoNotOptimize(clase);
        auto p =
            t.dm.Leer([&](bd::Transaccion &tr) { return DatosVenta::BuscaProducto(tr, codigo); });
        ReglasVenta::Linea l{p->codigo, p->descripcion, p->precio, 1, p->precio, p->precio};
        benchmark::DoNotOptimize(DatosVenta::RegistrarLinea(1, l, cifras));
    }
    DatosVenta::BorrarFilas(1);
}

void Piso(benchmark::State &state, bool servidor, int productos) {
    Tienda &t = tienda(servidor, productos);
    DatosVenta::BorrarFilas(1);
    bd::Transaccion tr(t.dm.TendaroDB);
    int i = 0;
    for (auto _ : state) {
        bd::Sentencia s(tr, "SELECT P.CODIDBASICO, P.DESCRIPCION, P.PRECIOVENTA, P.MEDIDA, "
                            "P.FAMILIA, S.CODIDBASICO, S.ACTUALNEGOCIO, S.MINNEGOCIO "
                            "FROM MAESPRDT P LEFT JOIN MAESTOCK S "
                            "ON S.CODIDBASICO = P.CODIDBASICO WHERE P.CODBARRA = ?");
        s.ejecutar({barra(i++)});
        std::optional<bd::Fila> f;
        while (s.siguiente())
            if (!f || s.fila()[0].toString() < (*f)[0].toString())
                f = s.fila();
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

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            std::vector<bench::Razones::Par> pares;
            for (int productos : {9999, 100000}) {
                const std::string n = std::to_string(productos);
                bench::EnAmbos("Escaneo/" + n, [productos](benchmark::State &s, bool servidor) {
                    Escaneo(s, servidor, productos);
                });
                bench::EnAmbos("Piso/" + n, [productos](benchmark::State &s, bool servidor) {
                    Piso(s, servidor, productos);
                });
                pares.push_back({"Escaneo/" + n, "Piso/" + n, 1.3});
                pares.push_back({"Escaneo/" + n, "Piso/" + n, 1.15, true});
            }
            return pares;
        },
        [] { tiendas.clear(); });
}
