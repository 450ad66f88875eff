// Credit at the till against floors that write the same rows in one transaction: a 10-line
// passbook credit sale (REGISTRAVENTA then REGISTRACREDITO; the floor keeps the sale's
// procedure and writes the credit's rows in one EXECUTE BLOCK), the payment of a 1,000-line
// passbook valued at current prices (the floor one EXECUTE BLOCK), each target within 1.2x;
// and the bill of an event of 200 products among 30 crew members against one EXECUTE BLOCK
// that reads the consumption and the crew once each, target within 1.5x. Embedded.
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_credito.

#include "bench/Comun.h"
#include "core/MDataModule.h"
#include "sale_room/DatosCredito.h"
#include "sale_room/DatosEventos.h"


#include <memory>

namespace {

const QString Rut = QStringLiteral("11111111-1");
const QDateTime Momento(QDate(2026, 3, 2), QTime(12, 0));
const QDateTime Dia(QDate(2026, 3, 2), QTime(0, 0));

QString codigo(int i) {
    return QString("%1").arg(i, 4, 10, QChar('0'));
}

struct Tienda : bench::Modulo {
    Tienda()
        : Modulo(false, [](bd::Transaccion &t) {
              bench::CajaConImpresora(t);
              for (int i = 1; i <= 200; ++i) {
                  t.ejecutar("insert into MAESPRDT (CODIDBASICO, DESCRIPCION, MEDIDA, IMPUESTO, "
                             "COSTO, PRECIOVENTA, COSTONETO, PRECIONETO) values (?, ?, 'Unidad', "
                             "0, 600, 1000, 504, 840)",
                             {codigo(i), QString("Producto %1").arg(i)});
                  t.ejecutar(
                      "insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, "
                      "MAXSALA, ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD) values (?, 0, 0, 0, 0, "
                      "1e9, 1e9, 0)",
                      {codigo(i)});
              }
              for (int i = 1; i <= 10; ++i)
                  t.ejecutar("insert into TMPVENTA (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, "
                             "SUBTOTAL, DESCUENTO, TOTAL, CAJA) values (?, 'P', 1000, 1, 1000, 0, "
                             "1000, 'CAJA1')",
                             {codigo(i)});
              t.ejecutar("insert into MAESDEUR (ID, RUT, NOMBRE, TIPOCREDITO, ESTADOCREDITO, "
                         "DEUDAMAXBOLETA, DEUDAMAXLIBRETA, PRIFECHPAGO, SEGFECHPAGO) values (1, ?, "
                         "'Juan', 2, 2, 1e12, 1e12, 5, 0)",
                         {Rut});
              for (int i = 0; i < 30; ++i)
                  t.ejecutar("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) "
                             "values (?, 0, 0, 0)",
                             {i == 0 ? Rut : QString("2%1-1").arg(i, 7, 10, QChar('0'))});
          }) {}
};
std::unique_ptr<Tienda> tienda;

void venta(bd::Transaccion &t) {
    t.procedimiento("REGISTRAVENTA",
                    {{"TEMPORAL", 1},          {"TIPOVENTA", 1},      {"SUBTOTALVENTA", 10000},
                     {"DESCUENTOVENTA", 0},    {"TOTALVENTA", 10000}, {"VENDEDOR", "1"},
                     {"USUARIO", "ana"},       {"TIPOCREDITO", 2},    {"IDAUX", ""},
                     {"CAUSAAUX", ""},         {"OPERCONBOL", 0},     {"TIPOCREDITOAUX", 1},
                     {"TOTALCONBOL", 0},       {"CAJA", 1},           {"CODEVENTO", 0},
                     {"CODVENDEDOR", 1},       {"AFECTO", 10000},     {"DOCUMENTO", ""},
                     {"FORMAPAGO", "CREDITO"}, {"BOLETAFISCAL", 0},   {"PARTECREDITO", 0},
                     {"TIPOVENTA2", "BOLETA"}});
}

void VentaCredito(benchmark::State &state) {
    for (auto _ : state)
        tienda->dm.Guardar([](bd::Transaccion &t) {
            venta(t);
            t.procedimiento("REGISTRACREDITO", {{"DESCUENTOTOT", 0},
                                                {"RUT", Rut},
                                                {"CAJA", 1},
                                                {"TOTAL", 10000},
                                                {"REPRES", "Pedro"},
                                                {"TEMPORAL", 1},
                                                {"TIPO", 0},
                                                {"TIPOCREDITO", 1},
                                                {"TIPOPAGO", 2},
                                                {"PARTE", 0}});
        });
}

// The credit's rows in one EXECUTE BLOCK, prepared once (the data layer keeps it).
void VentaCreditoSentencias(benchmark::State &state) {
    for (auto _ : state)
        tienda->dm.Guardar([](bd::Transaccion &t) {
            venta(t);
            t.ejecutar(R"(
execute block (rut varchar(20) = ?, dia timestamp = ?, momento timestamp = ?) as
  declare oper integer;
begin
  oper = gen_id(GEN_TOTOPERC, 0);
  insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, PRECIO, SUBTOTAL)
    select :rut, :dia, :momento, :oper, CODIDBASICO, CANTIDAD, PRECIO, TOTAL
      from TMPVENTA where CAJA = 'CAJA1';
  update TOTDEUDA set DEUDALIBRETA = DEUDALIBRETA + 10000 where RUT = :rut;
  insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, MONTO, FECHA, HORA,
                       NROOPERVTA, REPRESENTANTE)
    values (next value for GEN_OPDEUDA, :rut, 1, 0, 10000, :dia, :momento, :oper, 'Pedro');
end)",
                       {Rut, Dia, Momento});
        });
}

// A passbook of 1,000 lines of 1,000 pesos, priced today at 1,000.
void libreta() {
    tienda->dm.Guardar([](bd::Transaccion &t) {
        t.ejecutar("delete from TRXDDLIB");
        bd::Sentencia s(t, "insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, "
                           "CANTIDAD, PRECIO, SUBTOTAL) values (?, ?, ?, 1, ?, 1, 900, 900)");
        for (int i = 0; i < 1000; ++i)
            s.ejecutar({Rut, Dia, Momento, codigo(1 + i % 200)});
        t.ejecutar("update TOTDEUDA set DEUDABOLETA = 0, DEUDALIBRETA = 900000, AUXDDLIB = 0 "
                   "where RUT = ?",
                   {Rut});
    });
}

void Pago(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        libreta();
        state.ResumeTiming();
        DatosCredito::Pago p;
        p.rut = Rut;
        p.tipo = ReglasCredito::TipoDeuda::Libreta;
        p.monto = 400000;
        p.precioActual = true;
        p.usuario = "ana";
        p.caja = 1;
        if (!DatosCredito::Pagar(p).hecho)
            state.SkipWithError("pago rechazado");
    }
}

void PagoSentencias(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        libreta();
        state.ResumeTiming();
        tienda->dm.Guardar([](bd::Transaccion &t) {
            t.ejecutar(R"(
execute block (rut varchar(20) = ?, dia timestamp = ?, momento timestamp = ?) as
  declare boleta double precision;
  declare v double precision;
begin
  select DEUDABOLETA from TOTDEUDA where RUT = :rut with lock into :boleta;
  select sum(coalesce(P.PRECIOVENTA * L.CANTIDAD, L.SUBTOTAL))
    from (select CODIDPROD, sum(CANTIDAD) CANTIDAD, sum(SUBTOTAL) SUBTOTAL from TRXDDLIB
          where RUT = :rut group by CODIDPROD) L
    left join MAESPRDT P on P.CODIDBASICO = L.CODIDPROD into :v;
  update TOTDEUDA set DEUDABOLETA = DEUDABOLETA + :boleta + :v - 400000, DEUDALIBRETA = 0
    where RUT = :rut;
  delete from TRXDDLIB where RUT = :rut;
  execute procedure AJUSTECAJA (cast(:momento as date), :momento, 16, 400000, '', '', 'ana', 1);
  insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, MONTO, FECHA, HORA,
                       NROOPERVTA)
    values (next value for GEN_OPDEUDA, :rut, 0, 1, 400000, :dia, :momento, 0);
end)",
                       {Rut, Dia, Momento});
        });
    }
}

// An open event of 200 products and 30 crew members; its code. The events before it are taken
// away first, so the bill and its floor read tables of the same size whichever runs later
// (neither table has an index on the event).
int evento() {
    static int n = 0;
    const int cod = ++n;
    tienda->dm.Guardar([&](bd::Transaccion &t) {
        t.ejecutar("delete from TRXSEVENTO");
        t.ejecutar("delete from TRIPEVE");
    });
    // The deleted rows' garbage collected here, not in the measured reads.
    tienda->dm.Leer([](bd::Transaccion &t) {
        t.escalar("select count(*) from TRXSEVENTO");
        t.escalar("select count(*) from TRIPEVE");
    });
    tienda->dm.Guardar([&](bd::Transaccion &t) {
        t.ejecutar("insert into EVENTOS (CODIGO, DESCRIPCION, ESTADO) values (?, ?, 0)",
                   {cod, QString("Evento %1").arg(cod)});
        bd::Sentencia s(t, "insert into TRXSEVENTO (CODEVENTO, CODIDBASICO, DESCRIPCION, "
                           "CANTIDAD, COSTONETO, PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR, "
                           "VENDEDOR, COSTOBRUTO, SUBTOTAL) values (?, ?, 'P', 3, 504, 1000, 840, "
                           "0, 1, 1, 600, 3000)");
        for (int i = 1; i <= 200; ++i)
            s.ejecutar({cod, codigo(i)});
        for (int i = 0; i < 30; ++i)
            t.ejecutar("insert into TRIPEVE (CODEVENTO, RUT, NOMBRE) values (?, ?, 'Socio')",
                       {cod, i == 0 ? Rut : QString("2%1-1").arg(i, 7, 10, QChar('0'))});
    });
    return cod;
}

std::vector<QString> tripulacion() {
    std::vector<QString> r{Rut};
    for (int i = 1; i < 30; ++i)
        r.push_back(QString("2%1-1").arg(i, 7, 10, QChar('0')));
    return r;
}

void Factura(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        DatosEventos::Factura f;
        f.codigo = evento();
        f.nombre = QString("Evento %1").arg(f.codigo);
        f.total = 600000;
        f.ruts = tripulacion();
        f.usuario = "ana";
        state.ResumeTiming();
        if (DatosEventos::Facturar(tienda->dm, f).estado !=
            DatosEventos::ResultadoFactura::Facturada)
            state.SkipWithError("factura rechazada");
    }
}

// The floor: the bill in one EXECUTE BLOCK prepared once, reading each table once: the event
// turned from open to billed; the consumption rows read once, each written as a line of the
// operation with its stock move, their sum checked against the screen's total only then (a
// bill that differs is refused and the block's writes go with it, as the program writes
// nothing); the header; the crew read once, each member charged a share (the last what the
// others leave) with its passbook line, debt and debt operation, and their count checked
// against the screen's. The program reads the consumption once more, for its total before it
// writes; that is its cost, not the floor's.
void FacturaSentencias(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        const int cod = evento();
        state.ResumeTiming();
        tienda->dm.Guardar([&](bd::Transaccion &t) {
            t.ejecutar(R"(
execute block (cod integer = ?, total double precision = ?, tripulantes integer = ?,
               nombre varchar(30) = ?, usuario varchar(30) = ?) as
  declare oper integer;
  declare ahora timestamp;
  declare hoy timestamp;
  declare c type of column TRXSEVENTO.CODIDBASICO;
  declare q double precision;
  declare cn double precision;
  declare pv double precision;
  declare pn double precision;
  declare d double precision;
  declare op integer;
  declare ve integer;
  declare cb double precision;
  declare st double precision;
  declare subtotal double precision = 0;
  declare cobrado double precision = 0;
  declare ini double precision;
  declare fin double precision;
  declare cuota double precision;
  declare cargo double precision;
  declare i integer = 0;
  declare rut type of column TRIPEVE.RUT;
begin
  update EVENTOS set ESTADO = 1 where CODIGO = :cod and ESTADO = 0;
  if (row_count = 0) then
    exception E_DATO 'facturado';
  ahora = current_timestamp;
  hoy = cast(cast(ahora as date) as timestamp);
  oper = next value for GEN_TOTOPERC;
  for select CODIDBASICO, CANTIDAD, COSTONETO, PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR,
             VENDEDOR, COSTOBRUTO, SUBTOTAL
        from TRXSEVENTO where CODEVENTO = :cod
        into :c, :q, :cn, :pv, :pn, :d, :op, :ve, :cb, :st do
  begin
    insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, COSTONETO, PRECIOVENTA, PRECIONETO,
                          DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, SUBTOTAL)
      values (:oper, :c, :q, :cn, :pv, :pn, :d, :op, :ve, :cb, :st);
    subtotal = subtotal + st;
    cobrado = cobrado + st - coalesce(d, 0);
    update MAESTOCK set ACTUALSALA = round(ACTUALSALA - :q, 3),
                        ACTUALNEGOCIO = round(ACTUALNEGOCIO - :q, 3)
      where CODIDBASICO = :c returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO into :ini, :fin;
    if (row_count > 0 and ini is not null) then
      insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
        values (:hoy, :ahora, 1, :c, :q, :ini, :fin);
  end
  if (round(cobrado) <> round(total)) then
    exception E_DATO 'consumo cambiado';
  subtotal = round(subtotal);
  insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, FORMAPAGO,
                        TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, CAUSA, FECHA)
    values (:oper, 1, :subtotal, :subtotal - :total, :total, 3, 0, 0, 0, :nombre, :usuario, :hoy);
  cuota = round(total / tripulantes);
  for select RUT from TRIPEVE where CODEVENTO = :cod into :rut do
  begin
    i = i + 1;
    cargo = iif(i = tripulantes, total - cuota * (tripulantes - 1), cuota);
    insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, CANTIDAD, PRECIO, SUBTOTAL)
      values (:rut, :hoy, :ahora, :oper, '8010', 1, :cuota, :cargo);
    update TOTDEUDA set DEUDALIBRETA = coalesce(DEUDALIBRETA, 0) + :cargo where RUT = :rut;
    if (row_count = 0) then
      insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) values (:rut, 0, :cargo, 0);
    insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, MONTO, FECHA, HORA,
                         NROOPERVTA, REPRESENTANTE)
      values (next value for GEN_OPDEUDA, :rut, 1, 0, :cargo, :hoy, :ahora, :oper, :nombre);
  end
  if (i <> tripulantes) then
    exception E_DATO 'tripulacion cambiada';
end)",
                       {cod, 600000, 30, QString("Evento %1").arg(cod), "ana"});
        });
    }
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            tienda = std::make_unique<Tienda>();
            // A bill takes up to 20 ms on a loaded machine.
            const bench::Largo factura{.porIteracion = 0.02};
            bench::Fila("VentaCredito/embebida", VentaCredito);
            bench::Fila("VentaCreditoSentencias/embebida", VentaCreditoSentencias);
            bench::Fila("PagoLibreta/embebida", Pago);
            bench::Fila("PagoLibretaSentencias/embebida", PagoSentencias);
            bench::Fila("FacturaEvento/embebida", Factura, factura);
            bench::Fila("FacturaEventoSentencias/embebida", FacturaSentencias, factura);
            return std::vector<bench::Razones::Par>{
                {"VentaCredito", "VentaCreditoSentencias", 1.2},
                {"PagoLibreta", "PagoLibretaSentencias", 1.2},
                {"FacturaEvento", "FacturaEventoSentencias", 1.5}};
        },
        [] { tienda.reset(); });
}
