// A year of a shop's history (bench/Anio.h: 9,999 products, 109,500 operations, 547,500 lines,
// 569,400 stock moves, 21,900 purchase lines, 109,500 cash journal rows), embedded and on the
// private server when the MORVANTA_TEST_FB_* variables name one. Each against its floor:
// CuadroMercaderia: the goods table over the year against a floor that reads the same groups
//   (stock moves, operation lines, purchase lines) and writes the same CUADRO rows; target
//   within 2x.
// CuadroDiaAnio: the goods table of one day on the year against CuadroDiaSolo, the same day
//   on a shop that holds only that day; target within 1.5x.
// VentasFamilia: the family sales over the year against one statement writing the same RANKFAM
//   rows from the period's lines grouped; target within 1.3x.
// InformeCajaAnio: the cash report's figures over the year against bench_informes' grouped
//   query of the box's rows over the year; target within 1.5x.
// RespaldoVerificado: a backup and its test restore against the engine's backup and test
//   restore alone; target within 2x.
// LimpiezaMedioAnio: the transaction clean-up of the first half year with its garbage pass
//   (a figure only); then InformeTrasLimpieza: the cash report over the rest, against the
//   same report on a shop that never held the removed rows; target within 1.2x.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_anio.

#include "back_office/Limpieza.h"
#include "bench/Anio.h"
#include "bench/Comun.h"
#include "core/Respaldo.h"
#include "core/Rutas.h"
#include "platform/Servicios.h"
#include "reports/Calculos.h"
#include "reports/Informes.h"

#include <QFile>

namespace {

const QDate Desde = banco::PrimerDia;
const QDate Hasta = banco::PrimerDia.addDays(banco::DiasAnio - 1);
// The clean-up takes days 0 to 180; the shop without history starts on day 181.
const int DiasBorrados = 181;
const QDate Corte = banco::PrimerDia.addDays(DiasBorrados - 1);

// A copy of the kept shop of those days.
struct Tienda : bench::Base {
    Tienda(bool servidor, int desde, int hasta = banco::DiasAnio - 1)
        : Base(servidor, banco::ArchivoAnio(desde, hasta)) {}
};

bench::Tiendas<Tienda, std::pair<bool, int>> tiendas;
Tienda &anio(bool servidor) {
    return tiendas.de({servidor, 0}, servidor, 0);
}
Tienda &sinHistoria(bool servidor) {
    return tiendas.de({servidor, DiasBorrados}, servidor, DiasBorrados);
}

// A day in the middle of the year, and a shop that holds only that day.
const int DiaSolo = 200;
const QDate Dia = banco::PrimerDia.addDays(DiaSolo);
Tienda &soloElDia(bool servidor) {
    return tiendas.de({servidor, -DiaSolo}, servidor, DiaSolo, DiaSolo);
}

QDateTime inicio(const QDate &d) {
    return QDateTime(d, QTime(0, 0));
}

void cuadro(benchmark::State &state, Tienda &tienda, const QDate &desde, const QDate &hasta) {
    bench::Correr(state, tienda.con, bench::Fin::Deshacer, [&](bd::Transaccion &t) {
        if (Calculos::LlenarCuadro(t, desde, hasta, 0.19, false, false) !=
            Calculos::ResultadoCuadro::Listo)
            throw std::runtime_error("el periodo no tiene movimientos");
    });
}

void Cuadro(benchmark::State &state, bool servidor) {
    cuadro(state, anio(servidor), Desde, Hasta);
}

void CuadroDiaAnio(benchmark::State &state, bool servidor) {
    cuadro(state, anio(servidor), Dia, Dia);
}

void CuadroDiaSolo(benchmark::State &state, bool servidor) {
    cuadro(state, soloElDia(servidor), Dia, Dia);
}

// The floor: the groups the goods table sums, read in SQL (stock moves by product and type
// with their first and last moment, operation lines, purchase lines), and the catalogue's
// CUADRO rows written.
void LecturasAgrupadas(benchmark::State &state, bool servidor) {
    bench::Correr(state, anio(servidor).con, bench::Fin::Deshacer, [](bd::Transaccion &t) {
        const QVector<QVariant> periodo = {inicio(Desde), inicio(Hasta.addDays(1))};
        const auto stock = t.consultar(
            "select CODIDBASICO, TIPOOPERACION, sum(CANTIDAD), min(HORA), max(HORA) from "
            "TRXSTOCK where FECHA >= ? and FECHA < ? group by CODIDBASICO, TIPOOPERACION",
            periodo);
        const auto ventas = t.consultar(
            "select L.CODIDBASICO, O.TIPOOPERACION, sum(L.PRECIONETO * L.CANTIDAD - "
            "L.DESCUENTO), sum(L.COSTONETO * L.CANTIDAD) from TOTOPERC O join TRXSOPER L on "
            "L.NROOPERACION = O.NROOPERACION where O.FECHA >= ? and O.FECHA < ? "
            "group by L.CODIDBASICO, O.TIPOOPERACION",
            periodo);
        const auto compras = t.consultar(
            "select L.CODIDBASICO, sum(L.COSTONETO * L.CANTIDAD), sum(L.PRECIONETO * "
            "L.CANTIDAD) from COMPRAS P join PRODCOMP L on L.NRODOCUMENTO = P.NRODOC where "
            "P.FECHA >= ? and P.FECHA < ? group by L.CODIDBASICO",
            periodo);
        if (stock.isEmpty() || ventas.isEmpty() || compras.isEmpty())
            throw std::runtime_error("faltan filas");
        t.ejecutar("delete from CUADRO");
        const int filas = t.ejecutar(
            "insert into CUADRO (CODIGO, DESCRIPCION, UE, SALDOANT, PRIMERSALDOANT, MERMASDEV, "
            "COMPRASMES, TOTALEXIST, PRECIOCOSTO, EXISTPCOSTO, PRECIOVENTA, EXISTPVENTA, "
            "VENTASMES, VENTASPVENTA, VENTASPCOSTO, SALDOPROXMES, SALDOPCOSTO, SALDOPVENTA, "
            "OTRASENTRADAS, OTRASSALIDAS) select CODIDBASICO, DESCRIPCION, 'NR', 0, 0, 0, 0, 0, "
            "COSTONETO, 0, PRECIONETO, 0, 0, 0, 0, 0, 0, 0, 0, 0 from MAESPRDT "
            "where CODIDBASICO not in ('8000', '8010')");
        if (filas == 0)
            throw std::runtime_error("faltan productos");
    });
}

void VentasFamilia(benchmark::State &state, bool servidor) {
    bench::Correr(state, anio(servidor).con, bench::Fin::Deshacer, [](bd::Transaccion &t) {
        if (!Calculos::LlenarRankFam(t, Desde, Hasta, QString()))
            throw std::runtime_error("no hay productos");
    });
}

// The floor: the RANKFAM rows the program writes, by one statement after emptying the table:
// the period's lines summed by product and kind of operation, each line at its amount rounded
// to pesos (ties to the even neighbour, as the program rounds), the credit sales paid partly in
// cash giving each line its share of the cash part (the line over its operation's lines, read
// by their key only for those sales), the groups then spread over the four columns and joined
// to the products (the groups lead the join, as the program's do). The program gives the last
// line of such a sale what the others leave, and rounds a share's ties to the even neighbour,
// where the floor rounds each share on its own: the same reads, within a few pesos a sale.
void VentasAgrupadas(benchmark::State &state, bool servidor) {
    static const QString monto = Calculos::RedondeoSql("L.SUBTOTAL - L.DESCUENTO");
    static const QString sql =
        QStringLiteral(
            "insert into RANKFAM (CODIGO, DESCRIPCION, VTACTDO, VTACRED, DEVCTDO, DEVCRED) "
            "select P.CODIDBASICO, P.DESCRIPCION, G.CTDO, G.CRED, G.DEVCTDO, G.DEVCRED "
            "from (select X.COD, sum(iif(X.TIPO = 0, X.S, X.K)) CTDO, "
            "  sum(iif(X.TIPO = 1, X.S - X.K, 0)) CRED, sum(iif(X.TIPO = 3, X.S, 0)) DEVCTDO, "
            "  sum(iif(X.TIPO = 25, X.S, 0)) DEVCRED "
            " from (select L.CODIDBASICO COD, O.TIPOOPERACION TIPO, sum(%1) S, "
            "   sum(iif(O.TIPOOPERACION = 1 and coalesce(O.FORMAPAGO, 0) = 3, %2, 0)) K "
            "  from TOTOPERC O join TRXSOPER L on L.NROOPERACION = O.NROOPERACION "
            "  where O.FECHA >= ? and O.FECHA < ? and O.TIPOOPERACION in (0, 1, 3, 25) "
            "  group by L.CODIDBASICO, O.TIPOOPERACION) X "
            " group by X.COD) G "
            "left join MAESPRDT P on P.CODIDBASICO = G.COD "
            "where P.CODIDBASICO is not null and P.CODIDBASICO not in ('8000', '8010') "
            "and (G.CTDO <> 0 or G.CRED <> 0)")
            .arg(monto, QStringLiteral("round(O.NROOPERCREDITO * %1 / nullif((select sum(%2) "
                                       "from TRXSOPER M where M.NROOPERACION = L.NROOPERACION), "
                                       "0), 0)")
                            .arg(monto, Calculos::RedondeoSql("M.SUBTOTAL - M.DESCUENTO")));
    bench::Correr(state, anio(servidor).con, bench::Fin::Deshacer, [](bd::Transaccion &t) {
        t.ejecutar("delete from RANKFAM");
        if (t.ejecutar(sql, {inicio(Desde), inicio(Hasta.addDays(1))}) == 0)
            throw std::runtime_error("faltan filas");
    });
}

void informeCaja(benchmark::State &state, bd::Conexion &con, const QDate &desde) {
    bench::Correr(state, con, bench::Fin::SoloLeer, [&](bd::Transaccion &t) {
        auto c = Informes::CifrasMovCaja(t, inicio(desde), QDateTime(Hasta, QTime(23, 59)), 1);
        if (!c)
            throw std::runtime_error("el periodo no tiene filas");
        benchmark::DoNotOptimize(c);
    });
}

void InformeCajaAnio(benchmark::State &state, bool servidor) {
    informeCaja(state, anio(servidor).con, Desde);
}

// The floor: bench_informes' grouped query over the year, one statement through the box's
// index that sums the period's rows by code and cause with the first and last balances the
// report shows; the program reads the same range grouped and its two ends by their index.
void AgrupadoAnio(benchmark::State &state, bool servidor) {
    bench::Correr(state, anio(servidor).con, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
        const auto filas = t.consultar(
            "select CODOPERACION, CAUSA, sum(TOTAL), min(INICAJA), max(FINCAJA) from TRXCAJA "
            "where CAJA = ? and FECHA >= ? and FECHA < ? group by CODOPERACION, CAUSA",
            {1, inicio(Desde), inicio(Hasta.addDays(1))});
        if (filas.isEmpty())
            throw std::runtime_error("faltan filas");
    });
}

void RespaldoVerificado(benchmark::State &state, bool servidor) {
    Tienda &t = anio(servidor);
    Rutas::fijarRaiz(t.dir.path());
    for (auto _ : state) {
        QString error;
        if (!Respaldo::Hacer(t.con.parametros(), QStringLiteral("01/01/2026 10:00"), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}

// The floor: the engine's backup to a file and its test restore (indexes left inactive, as the
// program's check restores), nothing more.
void RespaldoServicio(benchmark::State &state, bool servidor) {
    Tienda &t = anio(servidor);
    const QString archivo = t.dir.path() + "/piso.fbk";
    bd::ParametrosConexion prueba;
    prueba.baseDatos = t.dir.path() + "/piso.fdb";
    try {
        for (auto _ : state) {
            QFile::remove(archivo);
            QFile::remove(prueba.baseDatos);
            bd::Respaldar(t.con.parametros(), archivo);
            bd::Restaurar(archivo, prueba, false, true);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    QFile::remove(archivo);
    QFile::remove(prueba.baseDatos);
}

void LimpiezaMedioAnio(benchmark::State &state, bool servidor) {
    Tienda &t = anio(servidor);
    try {
        for (auto _ : state) {
            bd::Transaccion tr(t.con);
            benchmark::DoNotOptimize(Limpieza::Transacciones(tr, Corte));
            tr.commit();
            Limpieza::Recolectar(tr);
            tr.commit();
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void InformeTrasLimpieza(benchmark::State &state, bool servidor) {
    informeCaja(state, anio(servidor).con, Corte.addDays(1));
}

void InformeSinHistoria(benchmark::State &state, bool servidor) {
    informeCaja(state, sinHistoria(servidor).con, Corte.addDays(1));
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            // Each iteration over the year is long: the goods table, the family sales and the
            // backup (seconds) once per repetition, the day's goods table and the cash report
            // (a quarter of a second) three times.
            const bench::Largo anual{.iteraciones = 1}, corto{.iteraciones = 3};
            bench::EnAmbos("CuadroMercaderia", Cuadro, anual);
            bench::EnAmbos("LecturasAgrupadas", LecturasAgrupadas, anual);
            bench::EnAmbos("CuadroDiaAnio", CuadroDiaAnio, corto);
            bench::EnAmbos("CuadroDiaSolo", CuadroDiaSolo, corto);
            bench::EnAmbos("VentasFamilia", VentasFamilia, anual);
            bench::EnAmbos("VentasAgrupadas", VentasAgrupadas, anual);
            bench::EnAmbos("InformeCajaAnio", InformeCajaAnio, corto);
            bench::EnAmbos("AgrupadoAnio", AgrupadoAnio, corto);
            bench::EnAmbos("RespaldoVerificado", RespaldoVerificado, anual);
            bench::EnAmbos("RespaldoServicio", RespaldoServicio, anual);
            // Once each, whatever repetitions the run asks for: the clean-up changes the shop,
            // and the first report after it is the one that would meet the removed rows'
            // garbage.
            for (auto *b : bench::EnAmbos("LimpiezaMedioAnio", LimpiezaMedioAnio, anual))
                b->Repetitions(1);
            for (auto *b : bench::EnAmbos("InformeTrasLimpieza", InformeTrasLimpieza, anual))
                b->Repetitions(1);
            for (auto *b : bench::EnAmbos("InformeSinHistoria", InformeSinHistoria, anual))
                b->Repetitions(1);
            return std::vector<bench::Razones::Par>{
                {"CuadroMercaderia", "LecturasAgrupadas", 2},
                {"CuadroDiaAnio", "CuadroDiaSolo", 1.5},
                {"VentasFamilia", "VentasAgrupadas", 1.3},
                {"InformeCajaAnio", "AgrupadoAnio", 1.5},
                {"RespaldoVerificado", "RespaldoServicio", 2},
                {"InformeTrasLimpieza", "InformeSinHistoria", 1.2}};
        },
        [] { tiendas.clear(); });
}
