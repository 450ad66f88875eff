// Saving a 10-line sale: one REGISTRAVENTA call against the floor, the same rows written by
// plain statements in one transaction. Embedded, and on the private server when the
// MORVANTA_TEST_FB_* variables name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_registraventa. Target: within 1.5x.

#include "bench/Comun.h"

#include <QCoreApplication>

namespace {

const int Lineas = 10;

struct Tienda : bench::Base {
    explicit Tienda(bool servidor) : Base(servidor) {
        bd::Transaccion t(con);
        t.procedimiento("REGISTRACAJA", {{"NOMBREPC", "PC1"}});
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (0, 'IMPRESORA1')");
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMPRESORA1', 'CAJA1')");
        for (int i = 1; i <= Lineas; ++i) {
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

bench::Tiendas<Tienda> tiendas;

void procedimiento(benchmark::State &state, bd::Transaccion &t);

void ConProcedimiento(benchmark::State &state, bool servidor) {
    bd::Transaccion t(tiendas(servidor).con);
    try {
        procedimiento(state, t);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void procedimiento(benchmark::State &state, bd::Transaccion &t) {
    for (auto _ : state) {
        bd::Fila r = t.procedimiento(
            "REGISTRAVENTA",
            {{"TEMPORAL", 1},     {"TIPOVENTA", 0},      {"SUBTOTALVENTA", 10000.0},
             {"DESCUENTOVENTA", 0.0}, {"TOTALVENTA", 10000.0}, {"VENDEDOR", "1"},
             {"USUARIO", "ana"},  {"TIPOCREDITO", 1},    {"IDAUX", ""},
             {"CAUSAAUX", ""},    {"OPERCONBOL", 1},     {"TIPOCREDITOAUX", 0},
             {"TOTALCONBOL", 0.0}, {"CAJA", 1},          {"CODEVENTO", 0},
             {"CODVENDEDOR", 1},  {"AFECTO", 10000.0},   {"DOCUMENTO", ""},
             {"FORMAPAGO", "EFECTIVO"}, {"BOLETAFISCAL", 0.0}, {"PARTECREDITO", 0.0},
             {"TIPOVENTA2", "BOLETA"}});
        t.commit();
        benchmark::DoNotOptimize(r);
    }
}

void sentencias(benchmark::State &state, bd::Transaccion &t);

// An UPDATE ... RETURNING: its values come back like a procedure's outputs.
bd::Fila retorno(bd::Transaccion &t, const QString &sql, const QVector<QVariant> &p = {}) {
    bd::Sentencia s(t, sql);
    s.ejecutar(p);
    return s.fila();
}

// The floor: the rows REGISTRAVENTA writes, by plain statements from the client.
void ConSentencias(benchmark::State &state, bool servidor) {
    bd::Transaccion t(tiendas(servidor).con);
    try {
        sentencias(state, t);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void sentencias(benchmark::State &state, bd::Transaccion &t) {
    for (auto _ : state) {
        const int oper = t.escalar("select next value for GEN_TOTOPERC from RDB$DATABASE").toInt();
        t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, "
                   "FORMAPAGO, TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, CAUSA, FECHA) "
                   "values (?, 0, 10000, 0, 10000, 1, 0, 0, 0, '1', 'ana', current_date)",
                   {oper});
        const auto lineas = t.consultar(
            "select T.CODIDBASICO, T.CANTIDAD, T.DESCUENTO, T.SUBTOTAL, P.COSTONETO, P.PRECIOVENTA, "
            "P.PRECIONETO, P.COSTO from TMPVENTA T left join MAESPRDT P on P.CODIDBASICO = "
            "T.CODIDBASICO where T.CAJA = 'CAJA1'");
        for (const bd::Fila &l : lineas) {
            t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, COSTONETO, "
                       "PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, "
                       "SUBTOTAL) values (?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?)",
                       {oper, l[0], l[1], l[4], l[5], l[6], l[2], l[7], l[3]});
            bd::Fila s = retorno(t, "update MAESTOCK set ACTUALSALA = ACTUALSALA - ?, ACTUALNEGOCIO = "
                               "ACTUALNEGOCIO - ? where CODIDBASICO = ? "
                               "returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO",
                               {l[1], l[1], l[0]});
            t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, "
                       "STOCKINI, STOCKFIN) values (current_date, current_timestamp, 0, ?, ?, ?, ?)",
                       {l[0], l[1], s[0], s[1]});
        }
        bd::Fila b = retorno(t, "update CORRELATIVO set CORRELATIVO = CORRELATIVO + 1 where IMPRESORA = "
                           "'IMPRESORA1' returning CORRELATIVO");
        t.ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (?, "
                   "current_timestamp, 10000, ?, 'CAJA1')",
                   {b[0], oper});
        t.ejecutar("update TOTOPERC set NRODOC = ? where NROOPERACION = ?", {b[0], oper});
        bd::Fila c = retorno(t, "update MAESTCJ set TOTALCAJA = coalesce(TOTALCAJA, 0) + 10000 where "
                           "ID = 1 returning coalesce(old.TOTALCAJA, 0)");
        double ini = 0;
        if (c.columnas() > 0 && !c[0].isNull())
            ini = c[0].toDouble();
        else
            t.ejecutar("insert into MAESTCJ (ID, FECHA, TOTALCAJA, CAJA) values (1, "
                       "current_timestamp, 10000, 1)");
        t.ejecutar("insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                   "RESPONSABLE, CAUSA, USUARIO, INICAJA, FINCAJA, CAJA) values (current_date, "
                   "current_timestamp, 0, ?, 10000, '', 'EFECTIVO', 'ana', ?, ?, 1)",
                   {oper, ini, ini + 10000});
        t.commit();
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::EnAmbos("RegistraVenta", ConProcedimiento);
    bench::EnAmbos("Sentencias", ConSentencias);
    bench::Razones razones({{"RegistraVenta", "Sentencias", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&razones);
    tiendas.clear();
    return 0;
}
