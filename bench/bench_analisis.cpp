// The stock analysis of 2,000 products over 90 days with a year of stock journal (500,000
// rows) against its floor: the period's journal grouped by product and the 2,000 work-table
// rows in one EXECUTE BLOCK, in one transaction. Embedded, and on the private server when the
// MORVANTA_TEST_FB_* variables name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_analisis. Target: within 1.5x of the
// floor.

#include "back_office/AnalisisStock.h"
#include "bench/Comun.h"


namespace {

const int Productos = 2000;
const int Filas = 500000;
const QDate Primero(2026, 1, 1);
const QDate Hasta = Primero.addDays(364);
const QDate Desde = Hasta.addDays(-89);

struct Tienda : bench::Base {
    explicit Tienda(bool servidor) : Base(servidor) {
        bd::Transaccion t(con);
        t.ejecutar("execute block (N INTEGER = ?) as declare I integer = 1; declare C char(4); "
                   "begin "
                   "  while (I <= N) do begin "
                   "    C = lpad(I, 4, '0'); "
                   "    insert into MAESPRDT (CODIDBASICO, DESCRIPCION, FAMILIA, COSTO) "
                   "      values (:C, 'Producto ' || :C, 'ABARROTES', 100 + mod(:I, 50)); "
                   "    insert into MAESTOCK (CODIDBASICO, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) "
                   "      values (:C, mod(:I, 90), mod(:I, 30), 0); "
                   "    I = I + 1; "
                   "  end "
                   "end",
                   {Productos});
        t.ejecutar("execute block (N INTEGER = ?, P INTEGER = ?, PRIMERO DATE = ?) as "
                   "declare I integer = 0; declare D timestamp; "
                   "begin "
                   "  while (I < N) do begin "
                   "    D = dateadd(mod(I * 7, 365) day to cast(:PRIMERO as timestamp)); "
                   "    insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                   "      STOCKINI, STOCKFIN) values (:D, :D, decode(mod(:I, 5), 0, 8, 1, 3, 0), "
                   "      lpad(mod(:I, :P) + 1, 4, '0'), 1 + mod(:I, 3), 0, 0); "
                   "    I = I + 1; "
                   "  end "
                   "end",
                   {Filas, Productos, Primero});
        t.commit();
        t.ejecutar("set statistics index IDX_TRXSTOCK_PRODUCTO");
        t.commit();
    }
};

bench::Tiendas<Tienda> tiendas;

template <typename F> void correr(benchmark::State &state, bool servidor, F &&una) {
    bench::Correr(state, tiendas(servidor).con, bench::Fin::Confirmar, una);
}

void Analisis(benchmark::State &state, bool servidor) {
    correr(state, servidor, [](bd::Transaccion &t) {
        AnalisisStock::Parametros p;
        p.desde = Desde;
        p.hasta = Hasta;
        if (AnalisisStock::Analizar(t, p) != Productos)
            throw std::runtime_error("faltan productos");
    });
}

// The floor: the same reads and rows in one round trip: the period's journal grouped by
// product (the program's own pass) merged in code order with the products, one work-table row
// each, in one EXECUTE BLOCK.
void Agrupado(benchmark::State &state, bool servidor) {
    correr(state, servidor, [](bd::Transaccion &t) {
        t.ejecutar(R"(
execute block (desde timestamp = ?, hasta timestamp = ?) as
  declare c type of column MAESPRDT.CODIDBASICO;
  declare d type of column MAESPRDT.DESCRIPCION;
  declare saldo double precision;
  declare mc type of column TRXSTOCK.CODIDBASICO;
  declare venta double precision;
  declare merma double precision;
  declare dias integer;
  declare hay smallint = 1;
  declare m cursor for (
    select CODIDBASICO, sum(iif(TIPOOPERACION in (0, 1), CANTIDAD, 0)) as VENTA,
           sum(iif(TIPOOPERACION in (3, 25), CANTIDAD, 0)) as MERMA,
           count(distinct cast(FECHA as date)) as DIAS
      from TRXSTOCK where FECHA >= :desde and FECHA < :hasta
      group by CODIDBASICO order by CODIDBASICO);
begin
  delete from GESTIONSTOCK;
  open m;
  fetch m into :mc, :venta, :merma, :dias;
  if (row_count = 0) then hay = 0;
  for select P.CODIDBASICO, P.DESCRIPCION, coalesce(S.ACTUALNEGOCIO, 0)
        from MAESPRDT P join MAESTOCK S on S.CODIDBASICO = P.CODIDBASICO
        order by P.CODIDBASICO into :c, :d, :saldo do
  begin
    while (hay = 1 and mc < c) do
    begin
      fetch m into :mc, :venta, :merma, :dias;
      if (row_count = 0) then hay = 0;
    end
    insert into GESTIONSTOCK (CODIGO, DESCRIPCION, VENTA, DIASSTOCK, DIASSINSTOCK, VTAPROM,
                              DIASINV, VTAPERDIDA, CAPITALIN, SALDO, STOCKMIN, STOCKMAX)
      values (:c, :d, iif(:hay = 1 and :mc = :c, :venta, 0), iif(:hay = 1 and :mc = :c, :dias, 0),
              0, 0, 0, 0, 0, :saldo, 0, 0);
  end
  close m;
end)",
                   {QDateTime(Desde, QTime(0, 0)), QDateTime(Hasta.addDays(1), QTime(0, 0))});
    });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            // Half a second each: three per repetition.
            bench::EnAmbos("AnalisisStock", Analisis, {.iteraciones = 3});
            bench::EnAmbos("AgrupadoEInsertos", Agrupado, {.iteraciones = 3});
            return std::vector<bench::Razones::Par>{{"AnalisisStock", "AgrupadoEInsertos", 1.5}};
        },
        [] { tiendas.clear(); });
}
