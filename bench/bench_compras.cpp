// Purchases: filing a 50-line purchase through DatosCompra::Registrar against the same rows
// written by one EXECUTE BLOCK prepared once, in one transaction (target within 1.2x), embedded and
// on the private server when the MORVANTA_TEST_FB_* variables name one; and a product's last
// purchase over a year of PRODCOMP (50,000 lines) against a product key lookup (target 2x).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_compras.

#include "back_office/DatosCompra.h"
#include "bench/Comun.h"


namespace {

const int Lineas = 50;
const int Productos = 1000;
const int LineasAnio = 50000;
const QString Caja = QStringLiteral("CAJA1");
const QDateTime Hora(QDate(2026, 3, 2), QTime(10, 0));

QString codigo(int i) {
    return QString("%1").arg(i, 4, 10, QChar('0'));
}

struct Tienda : bench::Base {
    explicit Tienda(bool servidor) : Base(servidor) {
        bd::Transaccion t(con);
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}}); // CAJA1
        for (int i = 1; i <= Productos; ++i) {
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION, IMPUESTO, COSTO, MARGEN, "
                       "PRECIOVENTA, COSTONETO, PRECIONETO) values (?, ?, 0, 1190, 10, 1309, "
                       "1000, 1100)",
                       {codigo(i), QString("Producto %1").arg(i)});
            t.ejecutar("insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) "
                       "values (?, 100, 50, 50)",
                       {codigo(i)});
        }
        t.ejecutar("insert into MAESPROV (RUT, RAZON, NOMBRE) values ('765432103', 'Sur', 'Sur')");
        // The work rows stay after filing, so every iteration files the same document.
        for (int i = 1; i <= Lineas; ++i)
            t.ejecutar("insert into PRODCOMPTEMP (CAJA, CODIDBASICO, FECHA, HORA, CANTIDAD, "
                       "ASALA, COSTOBRUTOUNITARIO, COSTONETO, MARGEN, PRECIOVENTA, PRECIONETO) "
                       "values (?, ?, ?, ?, 2, 1, 1250, 1050, 10, 1375, 1155)",
                       {Caja, codigo(i), Hora, Hora});
        t.commit();
    }
    // A year of filed lines, 50 per document.
    void historia() {
        bd::Transaccion t(con);
        for (int d = 0; d < LineasAnio / Lineas; ++d) {
            const int n = 100000 + d;
            const QDateTime h = Hora.addDays(-365).addSecs(d * 31536);
            t.ejecutar("insert into COMPRAS (NRODOC, FECHA, HORA, RUTPROVEEDOR, ESCOMPRA) values "
                       "(?, ?, ?, '765432103', 0)",
                       {n, h, h});
            for (int l = 0; l < Lineas; ++l)
                t.ejecutar("insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, HORA, CANTIDAD, "
                           "COSTOBRUTOUNITARIO) values (?, ?, ?, 1, 1200)",
                           {n, codigo(1 + (d * Lineas + l) % Productos), h});
        }
        t.commit();
    }
};

bench::Tiendas<Tienda> tiendas;

ReglasCompra::Tasas tasas() {
    ReglasCompra::Tasas t;
    t.iva = 0.19;
    return t;
}

void Registrar(benchmark::State &state, bool servidor) {
    bd::Transaccion t(tiendas(servidor).con);
    DatosCompra::Documento d;
    d.caja = Caja;
    d.fecha = Hora;
    d.hora = Hora;
    d.rut = "765432103";
    try {
        for (auto _ : state) {
            auto r = DatosCompra::Registrar(t, d, tasas(), Hora.date());
            t.commit();
            benchmark::DoNotOptimize(r);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

// The floor: the same rows, costs computed the same way, in the fewest round trips: one
// EXECUTE BLOCK of the plainest statements, prepared once (the data layer keeps it). The
// header's totals come from the lines and their products' tax class, as the program's do.
const char *const Bloque = R"(
execute block (caja varchar(20) = ?, hora timestamp = ?, iva double precision = ?) as
  declare n integer;
  declare bruto double precision;
  declare neto double precision;
  declare cod type of column PRODCOMPTEMP.CODIDBASICO;
  declare q double precision;
  declare g double precision;
  declare a double precision;
  declare cn double precision;
  declare mg double precision;
  declare pv double precision;
  declare pn double precision;
  declare mc double precision;
  declare mcn double precision;
  declare ini double precision;
  declare fin double precision;
begin
  select sum(P.CANTIDAD * P.COSTOBRUTOUNITARIO),
         sum(P.CANTIDAD * P.COSTOBRUTOUNITARIO / iif(M.IMPUESTO = 0, 1 + :iva, 1))
    from PRODCOMPTEMP P join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO
    where P.CAJA = :caja into :bruto, :neto;
  delete from COMPRASTEMP where CAJA = :caja;
  insert into COMPRASTEMP (CAJA, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, DESCUENTO, TOTAL,
                           NROFACTURA, ESCOMPRA, IMPUESTO)
    values (:caja, :hora, :hora, 0, 0, '765432103', 0, round(:neto), 0, 0, round(:bruto - :neto));
  n = next value for GEN_COMPRAS;
  insert into COMPRAS (NRODOC, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, DESCUENTO, TOTAL,
                       NROFACTURA, ESCOMPRA, IMPUESTO)
    select :n, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, DESCUENTO, TOTAL, NROFACTURA, ESCOMPRA,
           IMPUESTO from COMPRASTEMP where CAJA = :caja;
  insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD,
                        DESCUENTO, MARGEN, PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX)
    select :n, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD, DESCUENTO, MARGEN,
           PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX
      from PRODCOMPTEMP where CAJA = :caja;
  for select P.CODIDBASICO, P.CANTIDAD, P.COSTOBRUTOUNITARIO, P.ASALA, P.COSTONETO, P.MARGEN,
             P.PRECIOVENTA, P.PRECIONETO, M.COSTO, M.COSTONETO
        from PRODCOMPTEMP P join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO
        where P.CAJA = :caja
        into :cod, :q, :g, :a, :cn, :mg, :pv, :pn, :mc, :mcn do
  begin
    update MAESTOCK set ACTUALNEGOCIO = ACTUALNEGOCIO + :q, ACTUALSALA = ACTUALSALA + :a,
                        ACTUALBOD = ACTUALBOD + :q - :a
      where CODIDBASICO = :cod returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO into :ini, :fin;
    update MAESPRDT set COSTO = (:mc * :ini + :g * :q) / (:ini + :q),
                        COSTONETO = (:mcn * :ini + :cn * :q) / (:ini + :q), MARGEN = :mg,
                        PRECIOVENTA = :pv, PRECIONETO = :pn
      where CODIDBASICO = :cod;
    insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
      values (:hora, :hora, 8, :cod, :q, :ini, :fin);
    insert into DIFCOSTOS (FECHA, GANANCIA, PERDIDA, OPERACION) values (:hora, 1, 1, 0);
  end
end)";

void Sentencias(benchmark::State &state, bool servidor) {
    bd::Transaccion t(tiendas(servidor).con);
    try {
        for (auto _ : state) {
            t.ejecutar(Bloque, {Caja, Hora, tasas().iva});
            t.commit();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

bool conHistoria = false;
Tienda &tiendaConHistoria() {
    Tienda &t = tiendas(false);
    if (!conHistoria) {
        t.historia();
        conHistoria = true;
    }
    return t;
}

void UltimaCompra(benchmark::State &state) {
    bd::Transaccion t(tiendaConHistoria().con, {.soloLectura = true});
    int i = 0;
    for (auto _ : state) {
        auto u = DatosCompra::UltimaCompraDe(t, codigo(1 + (i++ * 37) % Productos));
        benchmark::DoNotOptimize(u);
    }
}

void ClaveProducto(benchmark::State &state) {
    bd::Transaccion t(tiendaConHistoria().con, {.soloLectura = true});
    int i = 0;
    for (auto _ : state) {
        auto f = t.primera("select COSTO, DESCRIPCION from MAESPRDT where CODIDBASICO = ?",
                           {codigo(1 + (i++ * 37) % Productos)});
        benchmark::DoNotOptimize(f);
    }
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            bench::EnAmbos("RegistraCompra", Registrar);
            bench::EnAmbos("SentenciasCompra", Sentencias);
            benchmark::RegisterBenchmark("UltimaCompra/embebida", UltimaCompra);
            benchmark::RegisterBenchmark("ClaveProducto/embebida", ClaveProducto);
            return std::vector<bench::Razones::Par>{{"RegistraCompra", "SentenciasCompra", 1.2},
                                                    {"UltimaCompra", "ClaveProducto", 2.0}};
        },
        [] { tiendas.clear(); });
}
