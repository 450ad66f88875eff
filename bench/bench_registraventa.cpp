// Saving a sale of 1, 10, 50 and 200 lines: one REGISTRAVENTA call against the floor, the same
// rows written by one EXECUTE BLOCK prepared once, in one transaction. Embedded, and on the
// private server when the MORVANTA_TEST_FB_* variables name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_registraventa. Target: within 1.2x at
// every size, in wall time and (embedded) in CPU time, so a line costs the program what it
// costs the floor.

#include "bench/Comun.h"

#include <tuple>

namespace {

const int Tamanos[] = {1, 10, 50, 200};

// A shop whose till holds a sale of `lineas` lines, one unit of a product at $1,000 each.
struct Tienda : bench::Base {
    Tienda(bool servidor, int lineas) : Base(servidor) {
        bd::Transaccion t(con);
        bench::CajaConImpresora(t);
        for (int i = 1; i <= lineas; ++i) {
            const QString cod = QString("%1").arg(i, 4, 10, QChar('0'));
            t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION, MEDIDA, IMPUESTO, COSTO, "
                       "PRECIOVENTA, COSTONETO, PRECIONETO) values (?, ?, 'Unidad', 0, 600, 1000, "
                       "504, 840)",
                       {cod, QString("Producto %1").arg(i)});
            t.ejecutar("insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, "
                       "ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values (?, 0, 0, 0, 0, 1e9, 1e9, 0)",
                       {cod});
            // The scratch rows stay after a save, so every iteration saves the same sale.
            t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
                       "DESCUENTO, TOTAL, CAJA) values (?, ?, 1000, 1, 1000, 0, 1000, 'CAJA1')",
                       {cod, QString("Producto %1").arg(i)});
        }
        t.commit();
    }
};

// The program and the floor each save into a shop of their own: every sale adds its rows to
// the journals it writes, so on one shared shop each side's repetitions would run on the other's
// history too, more of it the later they come in the interleaved order.
enum class Lado { Programa, Piso };
bench::Tiendas<Tienda, std::tuple<bool, int, Lado>> tiendas;

Tienda &tienda(bool servidor, int lineas, Lado lado) {
    return tiendas.de({servidor, lineas, lado}, servidor, lineas);
}

void procedimiento(benchmark::State &state, bd::Transaccion &t, double total);

void ConProcedimiento(benchmark::State &state, bool servidor, int lineas) {
    bd::Transaccion t(tienda(servidor, lineas, Lado::Programa).con);
    try {
        procedimiento(state, t, 1000.0 * lineas);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void procedimiento(benchmark::State &state, bd::Transaccion &t, double total) {
    for (auto _ : state) {
        bd::Fila r = t.procedimiento(
            "REGISTRAVENTA",
            {{"TEMPORAL", 1},     {"TIPOVENTA", 0},      {"SUBTOTALVENTA", total},
             {"DESCUENTOVENTA", 0.0}, {"TOTALVENTA", total}, {"VENDEDOR", "1"},
             {"USUARIO", "ana"},  {"TIPOCREDITO", 1},    {"IDAUX", ""},
             {"CAUSAAUX", ""},    {"OPERCONBOL", 1},     {"TIPOCREDITOAUX", 0},
             {"TOTALCONBOL", 0.0}, {"CAJA", 1},          {"CODEVENTO", 0},
             {"CODVENDEDOR", 1},  {"AFECTO", total},   {"DOCUMENTO", ""},
             {"FORMAPAGO", "EFECTIVO"}, {"BOLETAFISCAL", 0.0}, {"PARTECREDITO", 0.0},
             {"TIPOVENTA2", "BOLETA"}});
        t.commit();
        benchmark::DoNotOptimize(r);
    }
}

void sentencias(benchmark::State &state, bd::Transaccion &t, const QString &bloque);

// The floor: the rows REGISTRAVENTA writes, by the fewest round trips: one EXECUTE BLOCK of the
// same statements, prepared once (the data layer keeps it) and run once per sale. It does the
// procedure's checks too, each in its cheapest form: the box's name and printer looked up, the
// figures tested in one condition, each line's product found by the join that reads it, the
// lines summed against the header. The sale's total is written into the block as a literal
// (for "@TOTAL"), as a caller that knows it could.
const char *const Bloque = R"(
execute block as
  declare oper integer;
  declare cod type of column TMPVENTA.CODIDBASICO;
  declare cant double precision;
  declare des double precision;
  declare sub double precision;
  declare cn double precision;
  declare pv double precision;
  declare pn double precision;
  declare co double precision;
  declare ini double precision;
  declare fin double precision;
  declare boleta integer;
  declare caja varchar(20);
  declare impresora varchar(25);
  declare prod char(4);
  declare suma double precision = 0;
begin
  select first 1 NOMBRE from CAJAS where CAJA_ID = 1 into :caja;
  if (caja is null) then exception E_DATO;
  if (not (@TOTALe0 < 1e9 and 0e0 < 1e9 and @TOTALe0 >= 0)) then exception E_DATO;
  oper = next value for GEN_TOTOPERC;
  insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, FORMAPAGO,
                        TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, CAUSA, FECHA)
    values (:oper, 0, @TOTAL, 0, @TOTAL, 1, 0, 0, 0, '1', 'ana', current_date);
  for select T.CODIDBASICO, T.CANTIDAD, T.DESCUENTO, T.SUBTOTAL, P.CODIDBASICO, P.COSTONETO,
             P.PRECIOVENTA, P.PRECIONETO, P.COSTO
        from TMPVENTA T left join MAESPRDT P on P.CODIDBASICO = T.CODIDBASICO
        where T.CAJA = :caja
        into :cod, :cant, :des, :sub, :prod, :cn, :pv, :pn, :co do
  begin
    if (prod is null or not (cant > -1e6 and cant < 1e6)) then exception E_VENTA;
    suma = suma + sub;
    insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, COSTONETO, PRECIOVENTA,
                          PRECIONETO, DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, SUBTOTAL)
      values (:oper, :cod, :cant, :cn, :pv, :pn, :des, 1, 1, :co, :sub);
    update MAESTOCK set ACTUALSALA = ACTUALSALA - :cant, ACTUALNEGOCIO = ACTUALNEGOCIO - :cant
      where CODIDBASICO = :cod returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO into :ini, :fin;
    insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
      values (current_date, current_timestamp, 0, :cod, :cant, :ini, :fin);
  end
  if (abs(@TOTALe0 - suma) > 1) then exception E_DATO;
  select first 1 VALORTEXTO from VARIOSCORRE where ITEM = 1 and CAJA = :caja into :impresora;
  update CORRELATIVO set CORRELATIVO = CORRELATIVO + 1 where IMPRESORA = :impresora
    returning CORRELATIVO into :boleta;
  insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA)
    values (:boleta, current_timestamp, @TOTAL, :oper, :caja);
  update TOTOPERC set NRODOC = :boleta where NROOPERACION = :oper;
  ini = null;
  update MAESTCJ set TOTALCAJA = coalesce(TOTALCAJA, 0) + @TOTAL, FECHA = current_timestamp
    where ID = 1
    returning coalesce(old.TOTALCAJA, 0) into :ini;
  if (ini is null) then
  begin
    ini = 0;
    insert into MAESTCJ (ID, FECHA, TOTALCAJA, CAJA) values (1, current_timestamp, @TOTAL, 1);
  end
  insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, RESPONSABLE, CAUSA,
                       USUARIO, INICAJA, FINCAJA, CAJA)
    values (current_date, current_timestamp, 0, :oper, @TOTAL, '', 'EFECTIVO', 'ana', :ini,
            :ini + @TOTAL, 1);
end)";

void ConSentencias(benchmark::State &state, bool servidor, int lineas) {
    bd::Transaccion t(tienda(servidor, lineas, Lado::Piso).con);
    try {
        sentencias(state, t,
                   QString::fromLatin1(Bloque).replace("@TOTAL", QString::number(1000 * lineas)));
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void sentencias(benchmark::State &state, bd::Transaccion &t, const QString &bloque) {
    for (auto _ : state) {
        t.ejecutar(bloque);
        t.commit();
    }
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            std::vector<bench::Razones::Par> pares;
            // A sale's commit waits on the disk: up to 25 ms on a loaded machine.
            const bench::Largo venta{.porIteracion = 0.025};
            for (int n : Tamanos) {
                const std::string lineas = "/" + std::to_string(n);
                bench::EnAmbos(
                    "RegistraVenta" + lineas,
                    [n](benchmark::State &s, bool servidor) { ConProcedimiento(s, servidor, n); },
                    venta);
                bench::EnAmbos(
                    "Sentencias" + lineas,
                    [n](benchmark::State &s, bool servidor) { ConSentencias(s, servidor, n); },
                    venta);
                // Embedded, the commit's disk wait swamps the wall time: CPU time too.
                pares.push_back({"RegistraVenta" + lineas, "Sentencias" + lineas, 1.2});
                pares.push_back({"RegistraVenta" + lineas, "Sentencias" + lineas, 1.2, true, true});
            }
            return pares;
        },
        [] { tiendas.clear(); });
}
