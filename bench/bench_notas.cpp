// Sale notes and promotions at the till, each against the least the same work can be done in
// (the floor), embedded and on the private server when the MORVANTA_TEST_FB_* variables name one:
// CargaNota: CARGANOTAVENTA of a 50-line pending note into this box's sale, against one MERGE
// that checks the note is pending and merges its lines with the sale's (target within 1.2x);
// ListaNotas: the sale-note list over a year of 50,000 notes listed until its grid shows its
// rows and its total, against one page of the notes and one sum() (target within 2x);
// RondaPromocion: one "&Aceptar" round applying a promotion 20 times on a 100-line sale,
// against its VENTAPROMO rows and one update per line of the sale (target within 1.2x).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_notas.

#include "bench/Comun.h"
#include "bench/Pantallas.h"
#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "platform/Redondeo.h"
#include "sale_room/MantGuias.h"
#include "sale_room/NotasVenta.h"
#include "sale_room/Promociones.h"

#include <QLineEdit>
#include <QTableView>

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
    Ajustes::Actual().caja.NombreCaja = Caja;
    Ajustes::Actual().caja.NumeroCaja = 1;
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

// The floor: one MERGE, prepared once, of the note's lines into this box's sale: its source is
// the note joined to its lines only while it is a pending note (the check the procedure makes),
// each line with its product's description; a product already in the sale gets the amounts
// added, any other a new row, as CARGANOTAVENTA merges them. The box's name is the till's own,
// so the floor reads no CAJAS row. Nothing less reads the note and merges its lines.
void SentenciasCarga(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        const int n = t.ejecutar(
            "merge into TMPVENTA T using (select L.CODIDBASICO, coalesce(L.CANTIDAD, 0) Q, "
            "coalesce(L.PRECIOVENTA, 0) PRECIO, coalesce(L.DESCUENTO, 0) D, "
            "coalesce(L.SUBTOTAL, 0) S, P.DESCRIPCION from TOTOPERC O join TRXSOPER L on "
            "L.NROOPERACION = O.NROOPERACION left join MAESPRDT P on P.CODIDBASICO = "
            "L.CODIDBASICO where O.NROOPERACION = ? and O.TIPOOPERACION = 16 and O.TIPODOC = 0) N "
            "on T.CODIDBASICO = N.CODIDBASICO and T.CAJA = ? "
            "when matched then update set T.CANTIDAD = round(coalesce(T.CANTIDAD, 0) + N.Q, 3), "
            "T.SUBTOTAL = coalesce(T.SUBTOTAL, 0) + N.S, "
            "T.DESCUENTO = coalesce(T.DESCUENTO, 0) + N.D, "
            "T.TOTAL = coalesce(T.TOTAL, 0) + N.S - N.D "
            "when not matched then insert (CODIDBASICO, DESCRIPCION, PRECIO, CANTIDAD, SUBTOTAL, "
            "DESCUENTO, TOTAL, CAJA) values (N.CODIDBASICO, N.DESCRIPCION, N.PRECIO, "
            "round(N.Q, 3), N.S, N.D, N.S - N.D, ?)",
            {1, Caja, Caja});
        if (n != LineasNota)
            throw std::runtime_error("la nota no tiene sus líneas");
    });
}

// The list as the screen shows it when asked for every note: until its grid has painted the
// rows it shows and the total is on the screen, whatever the screen reads to show them.
void ListaNotas(benchmark::State &state, bool servidor) {
    Tienda &t = tienda(servidor);
    const double suma = t.dm.Leer([](bd::Transaccion &tr) {
        return tr.escalar("select sum(TOTAL) from TOTOPERC where TIPOOPERACION = 16").toDouble();
    });
    const QString total = Redondeo::Mascara(suma, u"#,##0.00");
    TMantGuias pantalla;
    pantalla.show();
    QCoreApplication::processEvents();
    auto *grilla = pantalla.findChild<QTableView *>("Grilla");
    auto *etiqueta = pantalla.findChild<QLineEdit *>("Total");
    for (auto _ : state) {
        pantalla.ListarEnter();
        // The grid lays out and paints what it shows, reading any rows it lacks.
        QCoreApplication::processEvents();
        grilla->viewport()->repaint();
        if (grilla->model()->rowCount() == 0 || !etiqueta || etiqueta->text() != total) {
            state.SkipWithError("la lista no muestra las notas y su total");
            break;
        }
    }
    pantalla.hide();
}

// The floor: what the screen shows, read in one read-only transaction: the first page of notes
// in number order (the rows a grid brings per step) and the total of every note by one sum().
// The screen cannot show its first rows and the total with less.
void SelectNotas(benchmark::State &state, bool servidor) {
    bench::Correr(
        state, tienda(servidor).dm.TendaroDB, bench::Fin::SoloLeer, [](bd::Transaccion &t) {
            const auto filas =
                t.consultar("select first ? NROOPERACION, NRODOC, SUBTOTAL, DESCUENTO, TOTAL, "
                            "TIPODOC, FECHA from TOTOPERC where TIPOOPERACION = 16 "
                            "order by NROOPERACION",
                            {ModeloTabla::Tanda});
            const QVariant total =
                t.escalar("select sum(TOTAL) from TOTOPERC where TIPOOPERACION = 16");
            if (filas.size() != ModeloTabla::Tanda || total.isNull())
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

// The floor: one EXECUTE BLOCK prepared once, then the sale's total as the round reads it. The
// block reads the promotion's lines with the sale's line of each product and what promotions
// already took of it, works out how many applications fit (up to the round's 20), writes each
// application's VENTAPROMO rows and updates each line of the sale once with the discount the
// applications add (each rounded to the cent, as the screen rounds it). The rows a round
// writes are those; nothing reads the promotion, the sale and what was taken with less.
void SentenciasPromocion(benchmark::State &state, bool servidor) {
    Deshacer(state, servidor, [](bd::Transaccion &t) {
        const QVariant veces = t.escalar(R"(
execute block (caja varchar(20) = ?, codigo varchar(10) = ?, venta smallint = ?, tope integer = ?)
returns (veces integer) as
  declare c type of column DETPROMOCION.CODIDBASICO;
  declare q double precision;
  declare p double precision;
  declare e double precision;
  declare i integer;
  declare lineas integer;
  declare enventa integer;
begin
  -- Every line of the promotion must be in the sale; the fewest free units decide.
  select min(floor((V.CANTIDAD - coalesce((select sum(X.CANTIDAD) from VENTAPROMO X
                                           where X.CAJA = :caja and X.VENTA = :venta
                                             and X.CODIDBASICO = D.CODIDBASICO), 0) + 1e-9)
                   / D.CANTIDAD)), count(*), count(iif(D.CANTIDAD > 0, V.CODIDBASICO, null))
    from DETPROMOCION D left join TMPVENT2 V on V.CODIDBASICO = D.CODIDBASICO and V.CAJA = :caja
    where D.CODIGO = :codigo into :veces, :lineas, :enventa;
  veces = iif(lineas = 0 or enventa < lineas, 0, minvalue(coalesce(veces, 0), tope));
  if (veces > 0) then
    for select D.CODIDBASICO, D.CANTIDAD, D.PRECIOPROMO,
               round((V.PRECIO - D.PRECIOPROMO) * D.CANTIDAD, 2)
          from DETPROMOCION D join TMPVENT2 V on V.CODIDBASICO = D.CODIDBASICO and V.CAJA = :caja
          where D.CODIGO = :codigo into :c, :q, :p, :e do
    begin
      i = 0;
      while (i < veces) do
      begin
        insert into VENTAPROMO (CODIDBASICO, CANTIDAD, PRECIO, CAJA, VENTA)
          values (:c, :q, :p, :caja, :venta);
        i = i + 1;
      end
      update TMPVENT2 set DESCUENTO = DESCUENTO + :veces * :e,
                          TOTAL = PRECIO * CANTIDAD - (DESCUENTO + :veces * :e)
        where CODIDBASICO = :c and CAJA = :caja;
    end
  suspend;
end)",
                                         {Caja, "P1", 2, Aplicaciones});
        if (veces.toInt() != Aplicaciones)
            throw std::runtime_error("el bloque no aplicó la promoción 20 veces");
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
            // A list of the year's notes takes up to 30 ms on a loaded machine.
            const bench::Largo lista{.porIteracion = 0.03};
            bench::EnAmbos("ListaNotas", ListaNotas, lista);
            bench::EnAmbos("SelectNotas", SelectNotas, lista);
            bench::EnAmbos("RondaPromocion", RondaPromocion);
            bench::EnAmbos("SentenciasPromocion", SentenciasPromocion);
            return std::vector<bench::Razones::Par>{{"CargaNota", "SentenciasCarga", 1.2},
                                                    {"ListaNotas", "SelectNotas", 2.0},
                                                    {"RondaPromocion", "SentenciasPromocion", 1.2}};
        },
        [] { tiendas.clear(); });
}
