// The cash movements report over one day of a 300,000-row journal (1,000 rows a day over 300
// days) against its floor, an indexed range select of the same day's rows, and against the
// period test on a date-plus-time expression that the report used before (it reads the box's
// whole history). Embedded, and on the private server when the MORVANTA_TEST_FB_* variables
// name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_informes. Target: within 2x of the floor.

#include "bench/Comun.h"
#include "reports/Informes.h"

#include <QCoreApplication>

namespace {

const int Dias = 300;
const int FilasPorDia = 1000;
const QDate Primero(2026, 1, 1);
// A day in the middle of the history.
const QDate Dia = Primero.addDays(Dias / 2);

struct Tienda : bench::Base {
    explicit Tienda(bool servidor) : Base(servidor) {
        bd::Transaccion t(con);
        // The rows of one sale share a timestamp: ten rows per second of the day's hours.
        t.ejecutar("execute block (PRIMERO DATE = ?, DIAS INTEGER = ?, POR_DIA INTEGER = ?) as "
                   "declare D integer = 0; declare I integer; declare SALDO double precision = 0; "
                   "declare CAUSA varchar(10); declare COD integer; "
                   "begin "
                   "  while (D < DIAS) do begin "
                   "    I = 0; "
                   "    while (I < POR_DIA) do begin "
                   "      COD = decode(mod(I, 10), 7, 10, 8, -1, 9, 15, 0); "
                   "      CAUSA = decode(mod(I, 4), 0, 'EFECTIVO', 1, 'T. DEBITO', 2, 'REDONDEO', "
                   "                     'Retiro'); "
                   "      insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                   "        RESPONSABLE, CAUSA, USUARIO, INICAJA, FINCAJA, CAJA) "
                   "      values (dateadd(:D day to cast(:PRIMERO as timestamp)), "
                   "        dateadd(8 * 3600 + :I / 10 second to "
                   "          dateadd(:D day to cast(:PRIMERO as timestamp))), "
                   "        :COD, :D * :POR_DIA + :I, 100 + mod(:I, 7), '', :CAUSA, 'ana', :SALDO, "
                   "        :SALDO + 100 + mod(:I, 7), 1); "
                   "      SALDO = SALDO + 100 + mod(I, 7); "
                   "      I = I + 1; "
                   "    end "
                   "    D = D + 1; "
                   "  end "
                   "end",
                   {Primero, Dias, FilasPorDia});
        t.commit();
        t.ejecutar("set statistics index IDX_TRXCAJA_CAJA");
        t.commit();
    }
};

bench::Tiendas<Tienda> tiendas;

template <typename F> void correr(benchmark::State &state, bool servidor, F &&una) {
    bench::Correr(state, tiendas(servidor).con, bench::Fin::SoloLeer, una);
}

void ConInforme(benchmark::State &state, bool servidor) {
    correr(state, servidor, [](bd::Transaccion &t) {
        auto c = Informes::CifrasMovCaja(t, QDateTime(Dia, QTime(0, 0)),
                                         QDateTime(Dia, QTime(23, 59)), 1);
        if (!c || (*c)[2] == 0)
            throw std::runtime_error("el día no tiene filas");
        benchmark::DoNotOptimize(c);
    });
}

// The floor: the same day's rows through the box's index.
void Rango(benchmark::State &state, bool servidor) {
    correr(state, servidor, [](bd::Transaccion &t) {
        auto filas =
            t.consultar("select CODOPERACION, CAUSA, TOTAL, INICAJA, FINCAJA from TRXCAJA "
                        "where CAJA = ? and FECHA >= ? and FECHA < ?",
                        {1, QDateTime(Dia, QTime(0, 0)), QDateTime(Dia.addDays(1), QTime(0, 0))});
        if (filas.size() != FilasPorDia)
            throw std::runtime_error("el día no tiene sus filas");
        benchmark::DoNotOptimize(filas);
    });
}

// The period test the report made before: on an expression, so every row of the box is read.
void Expresion(benchmark::State &state, bool servidor) {
    correr(state, servidor, [](bd::Transaccion &t) {
        auto filas = t.consultar("select CODOPERACION, CAUSA, TOTAL, INICAJA, FINCAJA from TRXCAJA "
                                 "where CAJA = ? and cast(FECHA as date) + cast(HORA as time) "
                                 "between ? and ?",
                                 {1, QDateTime(Dia, QTime(0, 0)), QDateTime(Dia, QTime(23, 59))});
        benchmark::DoNotOptimize(filas);
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::EnAmbos("InformeCaja", ConInforme);
    bench::EnAmbos("RangoIndexado", Rango);
    bench::EnAmbos("PorExpresion", Expresion);
    bench::Razones razones({{"InformeCaja", "RangoIndexado", 2}});
    benchmark::RunSpecifiedBenchmarks(&razones);
    tiendas.clear();
    return 0;
}
