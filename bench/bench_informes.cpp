// The cash movements report over a day, a month and the whole of a 300,000-row journal (1,000
// rows a day over 300 days): its figures and its rendering to PDF, against a floor that groups
// the period's rows by code and cause in one query. Embedded, and on the private server when
// the MORVANTA_TEST_FB_* variables name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_informes. Target: within 1.5x of the
// floor.

#include "bench/Comun.h"
#include "core/Rutas.h"
#include "platform/Informe.h"
#include "reports/Informes.h"


namespace {

const int Dias = 300;
const int FilasPorDia = 1000;
const QDate Primero(2026, 1, 1);
// A day in the middle of the history, the month from it, and the whole history.
const QDate Dia = Primero.addDays(Dias / 2);
struct Periodo {
    QDate desde, hasta;
};
const Periodo Periodos[] = {
    {Dia, Dia}, {Dia, Dia.addDays(29)}, {Primero, Primero.addDays(Dias - 1)}};
const char *const NombresPeriodo[] = {"Dia", "Mes", "Todo"};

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
        for (const char *indice :
             {"IDX_TRXCAJA_CAJA", "IDX_TRXCAJA_MOMENTO", "IDX_TRXCAJA_MOMENTO_DESC"})
            t.ejecutar(QStringLiteral("set statistics index %1").arg(indice));
        t.commit();
    }
};

bench::Tiendas<Tienda> tiendas;

template <typename F> void correr(benchmark::State &state, bool servidor, F &&una) {
    bench::Correr(state, tiendas(servidor).con, bench::Fin::SoloLeer, una);
}

// The report as the menu runs it: the figures, then the definition rendered to a PDF.
void ConInforme(benchmark::State &state, bool servidor, int periodo) {
    const Periodo p = Periodos[periodo];
    QTemporaryDir salida;
    const QString pdf = salida.path() + "/caja.pdf";
    const QString carpeta = Rutas::CarpetaInstalacion() + "/rpt";
    bd::Conexion &con = tiendas(servidor).con;
    correr(state, servidor, [&](bd::Transaccion &t) {
        auto c = Informes::CifrasMovCaja(t, QDateTime(p.desde, QTime(0, 0)),
                                         QDateTime(p.hasta, QTime(23, 59)), 1);
        if (!c || (*c)[2] == 0)
            throw std::runtime_error("el periodo no tiene filas");
        Informe::Ejecucion run(Informe::Definicion::Cargar(carpeta, "InfMovCaja.rpt"));
        run.fijarParametros(
            Informes::ValoresMovCaja(*c, p.desde, p.hasta, QTime(0, 0), QTime(23, 59), 1));
        Informe::GuardarPdf(run.generar(con), pdf);
    });
}

// The floor: the period's rows grouped by code and cause in one query.
void Agrupado(benchmark::State &state, bool servidor, int periodo) {
    const Periodo p = Periodos[periodo];
    correr(state, servidor, [&](bd::Transaccion &t) {
        auto filas = t.consultar(
            "select CODOPERACION, CAUSA, sum(TOTAL), min(INICAJA), max(FINCAJA) from TRXCAJA "
            "where CAJA = ? and FECHA >= ? and FECHA < ? group by CODOPERACION, CAUSA",
            {1, QDateTime(p.desde, QTime(0, 0)), QDateTime(p.hasta.addDays(1), QTime(0, 0))});
        if (filas.isEmpty())
            throw std::runtime_error("el periodo no tiene filas");
        benchmark::DoNotOptimize(filas);
    });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pintura,
        [] {
            std::vector<bench::Razones::Par> pares;
            for (int i = 0; i < 3; ++i) {
                const std::string n = NombresPeriodo[i];
                bench::EnAmbos("InformeCaja" + n, [i](benchmark::State &s, bool servidor) {
                    ConInforme(s, servidor, i);
                });
                bench::EnAmbos("Agrupado" + n, [i](benchmark::State &s, bool servidor) {
                    Agrupado(s, servidor, i);
                });
                pares.push_back({"InformeCaja" + n, "Agrupado" + n, 1.5});
            }
            return pares;
        },
        [] { tiendas.clear(); });
}
