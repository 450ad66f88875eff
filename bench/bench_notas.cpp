// Sale notes and promotions at the till, each against the same rows by plain statements (the
// floor), embedded and on the private server when the MORVANTA_TEST_FB_* variables name one:
// CargaNota: CARGANOTAVENTA of a 50-line pending note into this box's sale, against one
// INSERT ... SELECT of its lines (target within 1.2x);
// ListaNotas: the sale-note list screen over a year of 50,000 notes with its total;
// RondaPromocion: one "&Aceptar" round applying a promotion 20 times on a 100-line sale,
// against the same rows in one EXECUTE BLOCK.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_notas. Target: within 1.5x.

#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/Definic.h"
#include "core/MDataModule.h"
#include "sale_room/MantGuias.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Promociones.h"

namespace {

const int Productos = 1000;
const int Notas = 50000;
const int LineasNota = 50;
const int LineasVenta = 100;
const int Aplicaciones = 20;
const QDate Primero(2026, 1, 1);
const char *const Caja = "CAJA1";

struct Tienda : bench::Modulo {
    explicit Tienda(bool servidor)
        : Modulo(servidor, [](bd::Transaccion &t) {
              t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
              t.ejecutar("execute block (N INTEGER = ?) as declare I integer = 1; "
                         "begin "
                         "  while (I <= N) do begin "
                         "    insert into MAESPRDT (CODIDBASICO, DESCRIPCION, PRECIOVENTA, COSTO) "
                         "      values (lpad(:I, 4, '0'), 'Producto ' || :I, 1000, 600); "
                         "    I = I + 1; "
                         "  end "
                         "end",
                         {Productos});
              // A year of notes in every state; note 1 is pending and has the lines.
              t.ejecutar(
                  "execute block (N INTEGER = ?, PRIMERO DATE = ?) as "
                  "declare I integer = 1; "
                  "begin "
                  "  while (I <= N) do begin "
                  "    insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, "
                  "      TOTAL, FORMAPAGO, TIPODOC, NRODOC, NROOPERCREDITO, FECHA) values "
                  "      (:I, 16, 5000 + mod(:I, 97), 0, 5000 + mod(:I, 97), 1, "
                  "       iif(:I = 1, 0, mod(:I, 3)), :I, 0, "
                  "       dateadd(mod(:I, 365) day to cast(:PRIMERO as timestamp))); "
                  "    I = I + 1; "
                  "  end "
                  "end",
                  {Notas, Primero});
              t.ejecutar(
                  "execute block (N INTEGER = ?) as declare I integer = 1; "
                  "begin "
                  "  while (I <= N) do begin "
                  "    insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, PRECIOVENTA, "
                  "      DESCUENTO, SUBTOTAL) values (1, lpad(:I * 7, 4, '0'), 2, 1000, "
                  "      mod(:I, 3) * 10, 2000); "
                  "    I = I + 1; "
                  "  end "
                  "end",
                  {LineasNota});
              // Sale 2 of this box: 100 lines; the promotion takes one of 0001 and two of 0002.
              t.ejecutar("execute block (N INTEGER = ?, A INTEGER = ?) as "
                         "declare I integer = 1; declare Q integer; "
                         "begin "
                         "  while (I <= N) do begin "
                         "    Q = decode(I, 1, A, 2, 2 * A, 1); "
                         "    insert into TMPVENT2 (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                         "      SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (lpad(:I, 4, '0'), "
                         "      'Producto ' || :I, 1000, :Q, 1000 * :Q, 0, 1000 * :Q, 'CAJA1'); "
                         "    I = I + 1; "
                         "  end "
                         "end",
                         {LineasVenta, Aplicaciones});
              t.ejecutar("insert into PROMOCION (CODIGO, NOMBRE) values ('P1', 'Pack')");
              t.ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                         "CANTIDAD) values ('P1', '0001', 1000, 500, 1)");
              t.ejecutar("insert into DETPROMOCION (CODIGO, CODIDBASICO, PRECIO, PRECIOPROMO, "
                         "CANTIDAD) values ('P1', '0002', 1000, 800, 2)");
          }) {
        dm.Guardar(
            [](bd::Transaccion &t) { t.ejecutar("set statistics index IDX_TOTOPERC_FECHA"); });
    }
};

bench::Tiendas<Tienda> tiendas;

Tienda &tienda(bool servidor) {
    Tienda &t = tiendas(servidor);
    MainDataModule = &t.dm;
    Definic::NombreCaja = Caja;
    Definic::NumeroCaja = 1;
    return t;
}

// Work that writes, undone after each iteration so every one starts from the same rows.
template <typename F> void Deshacer(benchmark::State &state, bool servidor, F &&una) {
    bench::Correr(state, tienda(servidor).dm.TendaroDB, bench::Fin::Deshacer, una);
}

void CargaNota(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        if (!NotasVenta::Cargar(t, "1").operacion)
            throw std::runtime_error("la nota no está pendiente");
    });
}

// The floor: the note's lines with their descriptions, one insert each.
// The floor: the note's lines into the sale in one statement, prepared once.
void SentenciasCarga(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        const int n = t.ejecutar(
            "insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
            "DESCUENTO, TOTAL, CAJA) select L.CODIDBASICO, P.DESCRIPCION, L.PRECIOVENTA, "
            "L.CANTIDAD, L.SUBTOTAL, L.DESCUENTO, L.SUBTOTAL - L.DESCUENTO, ? from TRXSOPER L "
            "left join MAESPRDT P on P.CODIDBASICO = L.CODIDBASICO where L.NROOPERACION = ?",
            {Caja, 1});
        if (n != LineasNota)
            throw std::runtime_error("la nota no tiene sus líneas");
    });
}

void ListaNotas(benchmark::State &state, bool servidor) {
    tienda(servidor);
    TMantGuias pantalla;
    for (auto _ : state)
        pantalla.ListarEnter();
}

// The floor: the shown columns of every note and their total.
void SelectNotas(benchmark::State &state, bool servidor) {
    bench::Correr(
        state, tienda(servidor).dm.TendaroDB, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
            const auto filas =
                t.consultar("select NROOPERACION, NRODOC, SUBTOTAL, DESCUENTO, TOTAL, TIPODOC, "
                            "FECHA from TOTOPERC where TIPOOPERACION = 16 order by NROOPERACION");
            double total = 0;
            for (const bd::Fila &f : filas)
                total += f[4].toDouble();
            if (filas.size() != Notas)
                throw std::runtime_error("faltan notas");
            benchmark::DoNotOptimize(total);
        });
}

void RondaPromocion(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        if (Promociones::AplicarRonda(t, "P1", 2).aplicaciones != Aplicaciones)
            throw std::runtime_error("la ronda no aplicó la promoción 20 veces");
    });
}

// The floor: the promotion's lines and the sale's, then each application's rows.
// The floor: the same rows in one EXECUTE BLOCK prepared once, then the sale's total.
void SentenciasPromocion(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        t.ejecutar(R"(
execute block (caja char(20) = ?, codigo varchar(10) = ?, veces integer = ?) as
  declare i integer = 0;
  declare c type of column DETPROMOCION.CODIDBASICO;
  declare q double precision;
  declare p double precision;
  declare e double precision;
begin
  while (i < veces) do
  begin
    for select D.CODIDBASICO, D.CANTIDAD, D.PRECIOPROMO, (V.PRECIO - D.PRECIOPROMO) * D.CANTIDAD
          from DETPROMOCION D join TMPVENT2 V on V.CODIDBASICO = D.CODIDBASICO and V.CAJA = :caja
          where D.CODIGO = :codigo into :c, :q, :p, :e do
    begin
      insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA, VENTA)
        values (:c, :q, :p, :caja, 2);
      update TMPVENT2 set DESCUENTO = DESCUENTO + :e, TOTAL = PRECIO * CANTIDAD - (DESCUENTO + :e)
        where CODIDBASICO = :c and CAJA = :caja;
    end
    i = i + 1;
  end
end)",
                   {Caja, "P1", Aplicaciones});
        benchmark::DoNotOptimize(
            t.escalar("select sum(TOTAL) from TMPVENT2 where CAJA = ?", {Caja}));
    });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pantallas,
        [] {
            bench::EnAmbos("CargaNota", CargaNota);
            bench::EnAmbos("SentenciasCarga", SentenciasCarga);
            bench::EnAmbos("ListaNotas", ListaNotas);
            bench::EnAmbos("SelectNotas", SelectNotas);
            bench::EnAmbos("RondaPromocion", RondaPromocion);
            bench::EnAmbos("SentenciasPromocion", SentenciasPromocion);
            return std::vector<bench::Razones::Par>{{"CargaNota", "SentenciasCarga", 1.2},
                                                    {"ListaNotas", "SelectNotas", 1.5},
                                                    {"RondaPromocion", "SentenciasPromocion", 1.5}};
        },
        [] { tiendas.clear(); });
}
