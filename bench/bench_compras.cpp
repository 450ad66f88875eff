// Purchases: filing a 50-line purchase through DatosCompra::Registrar against the rows it files
// written by one EXECUTE BLOCK prepared once, in one transaction (target within 1.2x), embedded and
// on the private server when the MORVANTA_TEST_FB_* variables name one; and a product's last
// purchase over a year of PRODCOMP (50,000 lines) against the same line found through its index
// in one select (target 2x).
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

// The floor: the rows the program files, costs computed the same way, in one EXECUTE BLOCK
// prepared once (the data layer keeps it): the box checked; the purchase lines written from the
// entered ones by one INSERT ... SELECT (cheaper than a statement per line); then the entered
// lines read once in code order as the program applies them (its lock order): each line's
// figures checked, its stock moved under the row's lock, its product's costs averaged
// over the stock it starts from with the margin and prices replaced, its stock move journalled
// and a DIFCOSTOS row written only where the program writes one (the net cost averaged and
// changed); then the header, whose totals come from the lines and their products' tax class as
// the program's do. It files the header straight into COMPRAS: the program's work copy of it
// (COMPRASTEMP) is the screen's, not the least filing takes.
const char *const Bloque = R"(
execute block (caja varchar(20) = ?, fecha timestamp = ?, hora timestamp = ?, rut varchar(12) = ?,
               iva double precision = ?, hoy date = ?) returns (n integer) as
  declare lineas integer = 0;
  declare bruto double precision = 0;
  declare neto double precision = 0;
  declare cod type of column PRODCOMPTEMP.CODIDBASICO;
  declare imp integer;
  declare f timestamp;
  declare h timestamp;
  declare q double precision;
  declare g double precision;
  declare a double precision;
  declare cn double precision;
  declare mg double precision;
  declare pv double precision;
  declare pn double precision;
  declare ini double precision;
  declare fin double precision;
  declare c double precision;
  declare m double precision;
  declare gan double precision;
  declare per double precision;
begin
  if (not exists (select 1 from CAJAS where NOMBRE = :caja)) then
    exception E_DATO 'caja';
  n = next value for GEN_COMPRAS;
  insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD,
                        DESCUENTO, MARGEN, PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX)
    select :n, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD, DESCUENTO, MARGEN,
           PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX
      from PRODCOMPTEMP where CAJA = :caja;
  for select P.CODIDBASICO, M.IMPUESTO, P.FECHA, P.HORA, P.CANTIDAD, P.COSTOBRUTOUNITARIO,
             P.ASALA, P.COSTONETO, P.MARGEN, P.PRECIOVENTA, P.PRECIONETO
        from PRODCOMPTEMP P join MAESPRDT M on M.CODIDBASICO = P.CODIDBASICO
        where P.CAJA = :caja order by P.CODIDBASICO
        into :cod, :imp, :f, :h, :q, :g, :a, :cn, :mg, :pv, :pn do
  begin
    if (not (q > 0 and q < 1e6 and coalesce(a, 0) >= 0 and coalesce(a, 0) < 1e6
             and coalesce(g, 0) >= 0 and coalesce(g, 0) < 1e9
             and coalesce(cn, 0) >= 0 and coalesce(cn, 0) < 1e9)) then
      exception E_DATO 'linea';
    lineas = lineas + 1;
    bruto = bruto + q * g;
    neto = neto + q * g / iif(imp = 0, 1 + :iva, 1);
    update MAESTOCK set ACTUALNEGOCIO = round(ACTUALNEGOCIO + :q, 3),
                        ACTUALSALA = round(ACTUALSALA + :a, 3),
                        ACTUALBOD = round(ACTUALBOD + :q - :a, 3)
      where CODIDBASICO = :cod returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO into :ini, :fin;
    update MAESPRDT set
        COSTO = iif(:ini <= 0, :g, iif(COSTO = :g, COSTO, (COSTO * :ini + :g * :q) / (:ini + :q))),
        COSTONETO = iif(:ini <= 0, :cn,
                        iif(COSTONETO = :cn, COSTONETO, (COSTONETO * :ini + :cn * :q) / (:ini + :q))),
        MARGEN = :mg, PRECIOVENTA = :pv, PRECIONETO = :pn
      where CODIDBASICO = :cod returning old.COSTONETO, new.COSTONETO into :c, :m;
    if (ini > 0 and c <> cn) then
    begin
      gan = 0;
      per = 0;
      if (c < m) then
      begin
        gan = (m - c) * ini;
        per = (cn - m) * q;
      end
      else if (c > m) then
      begin
        per = (c - m) * ini;
        gan = (m - cn) * q;
      end
      else if (cn > m) then
        per = (cn - m) * q;
      else
        gan = (m - cn) * q;
      insert into DIFCOSTOS (FECHA, GANANCIA, PERDIDA, OPERACION)
        values (cast(:hoy as timestamp), :gan, :per, 0);
    end
    insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
      values (:f, :h, 8, :cod, :q, :ini, :fin);
  end
  if (lineas = 0) then
    exception E_COMPRA 'Compra sin productos';
  insert into COMPRAS (NRODOC, FECHA, HORA, TIPODOC, IVA, RUTPROVEEDOR, DESCUENTO, TOTAL,
                       NROFACTURA, ESCOMPRA, IMPUESTO)
    values (:n, :fecha, :hora, 0, 0, :rut, 0, round(:neto), 0, 0, round(:bruto - :neto));
  suspend;
end)";

void Sentencias(benchmark::State &state, bool servidor) {
    bd::Transaccion t(tiendas(servidor).con);
    try {
        for (auto _ : state) {
            if (t.escalar(Bloque, {Caja, Hora, Hora, "765432103", tasas().iva, Hora.date()})
                    .isNull())
                throw std::runtime_error("el bloque no archivó la compra");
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

// The floor: the product's last purchase line found through the descending index on code, time
// and document (the scan stops at its first entry), with its document's supplier name by their
// keys, in one select. The program shows that cost and that name: nothing reads them with less.
void UltimaLineaIndice(benchmark::State &state) {
    bd::Transaccion t(tiendaConHistoria().con, {.soloLectura = true});
    int i = 0;
    for (auto _ : state) {
        auto f = t.primera("select first 1 P.COSTOBRUTOUNITARIO, V.NOMBRE from PRODCOMP P "
                           "join COMPRAS C on C.NRODOC = P.NRODOCUMENTO "
                           "left join MAESPROV V on V.RUT = C.RUTPROVEEDOR "
                           "where P.CODIDBASICO = ? "
                           "order by P.CODIDBASICO desc, P.HORA desc, P.NRODOCUMENTO desc",
                           {codigo(1 + (i++ * 37) % Productos)});
        if (!f)
            state.SkipWithError("falta la última compra");
        benchmark::DoNotOptimize(f);
    }
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Nucleo,
        [] {
            // Filing a purchase takes up to 20 ms on a loaded machine.
            const bench::Largo compra{.porIteracion = 0.02};
            bench::EnAmbos("RegistraCompra", Registrar, compra);
            bench::EnAmbos("SentenciasCompra", Sentencias, compra);
            bench::Fila("UltimaCompra/embebida", UltimaCompra);
            bench::Fila("UltimaLineaIndice/embebida", UltimaLineaIndice);
            return std::vector<bench::Razones::Par>{{"RegistraCompra", "SentenciasCompra", 1.2},
                                                    {"UltimaCompra", "UltimaLineaIndice", 2.0}};
        },
        [] { tiendas.clear(); });
}
