/*
 * Event data of the sale room: lists open events, moves a sale window's lines into an event's
 * consumption (TRXSEVENTO), keeps its crew (TRIPEVE) and bills the event. Consumption and crew
 * writes refuse an event that is no longer open (EVENTOS.ESTADO 0). Facturar claims the event by
 * turning ESTADO from 0 to 1, checks total and crew against what the screen showed, then
 * GrabaProdProrata writes the operation, its lines and stock moves, and AsignaCredito puts each
 * member's share on the passbook. Refusals are thrown as local types inside Guardar and caught
 * outside to build the result.
 */
#include "sale_room/DatosEventos.h"

#include "core/MDataModule.h"
#include "core/ModeloTabla.h"
#include "platform/Redondeo.h"
#include "sale_room/LineasVenta.h"
#include "sale_room/ReglasCredito.h"
#include "sale_room/ReglasEventos.h"

#include <algorithm>

namespace DatosEventos {

void CargarConsumo(bd::Transaccion &t, ModeloTabla &m, int codigo) {
    // `select *` hands every TRXSEVENTO column of the event to the grid.
    m.cargar(t, "select * from TRXSEVENTO where CODEVENTO = ?", {codigo});
}

void CargarTripulacion(bd::Transaccion &t, ModeloTabla &m, int codigo) {
    m.cargar(t, "select CODEVENTO, RUT, NOMBRE from TRIPEVE where CODEVENTO = ?", {codigo});
}

namespace {
// Leaves Guardar with a rollback; the result is then built outside.
struct Rechazo {
    ResultadoConsumo::Estado estado;
    QString producto;
};
// Carries a whole ResultadoFactura, with any total and crew already read, out of Guardar so the
// caller still sees them.
struct FacturaRechazada {
    ResultadoFactura r;
};

// Crew comes in the order the database returns it, with no ORDER BY; Facturar sorts the RUTs
// before comparing.
std::vector<Tripulante> leerTripulacion(bd::Transaccion &t, int codigo) {
    std::vector<Tripulante> r;
    for (const bd::Fila &f :
         t.consultar("select RUT, NOMBRE from TRIPEVE where CODEVENTO = ?", {codigo}))
        r.push_back({f[0].toString(), f[1].toString()});
    return r;
}
// What the till charged: each consumption row's subtotal less its discount.
double leerTotal(bd::Transaccion &t, int codigo) {
    // The inner coalesce counts a null DESCUENTO as 0 and the outer one gives an event without
    // rows 0: rows 1000/100 and 500/null total 1400.
    return t
        .escalar("select coalesce(sum(SUBTOTAL - coalesce(DESCUENTO, 0)), 0) from TRXSEVENTO "
                 "where CODEVENTO = ?",
                 {codigo})
        .toDouble();
}
bool abierto(bd::Transaccion &t, int codigo, bool bloquear) {
    // Only ESTADO 0 is open, and a missing event is not open; with bloquear the row stays locked
    // for the rest of the transaction.
    auto f = t.primera(bloquear ? "select ESTADO from EVENTOS where CODIGO = ? with lock"
                                : "select ESTADO from EVENTOS where CODIGO = ?",
                       {codigo});
    return f && (*f)[0].toInt() == 0;
}
QDateTime dia(const QDateTime &m) {
    // Drops the time of day: 14:30 on a date becomes that date at 00:00, the value written to
    // FECHA columns.
    return QDateTime(m.date(), QTime(0, 0));
}
} // namespace

std::vector<Evento> Abiertos(TMainDataModule &dm) {
    return dm.Leer([](bd::Transaccion &t) {
        std::vector<Evento> r;
        for (const bd::Fila &f : t.consultar(
                 "select CODIGO, DESCRIPCION from EVENTOS where ESTADO = 0 order by CODIGO"))
            r.push_back({Redondeo::Entero(f[0].toDouble()), f[1].toString()});
        return r;
    });
}

bool NombreUsado(TMainDataModule &dm, const QString &nombre) {
    return dm.Leer([&](bd::Transaccion &t) {
        // The name is cut to LargoNombre (40) characters, as RegistrarConsumo stores it, so two
        // names equal in their first 40 characters count as used.
        return t.primera("select 1 from EVENTOS where DESCRIPCION = ?", {nombre.left(LargoNombre)})
            .has_value();
    });
}

ResultadoConsumo RegistrarConsumo(TMainDataModule &dm, const Consumo &c) {
    ResultadoConsumo r;
    try {
        r.codigo = dm.Guardar([&](bd::Transaccion &t) {
            int codigo = c.codigo;
            // A non-null `nuevo` creates the event in this same transaction and c.codigo is
            // ignored; a null one charges the existing event.
            if (!c.nuevo.isNull()) {
                const QString nombre = c.nuevo.left(LargoNombre);
                ExigirTexto(nombre, QStringLiteral("Nombre del Evento"));
                // The name is checked again under the write, since an earlier NombreUsado read may
                // be stale when another till creates the same name.
                if (t.primera("select 1 from EVENTOS where DESCRIPCION = ?", {nombre}))
                    throw Rechazo{ResultadoConsumo::NombreUsado, {}};
                // The new code comes from GEN_EVENTOS and the event starts open, ESTADO 0.
                codigo = t.escalar("select next value for GEN_EVENTOS from RDB$DATABASE").toInt();
                t.ejecutar("insert into EVENTOS (CODIGO, DESCRIPCION, ESTADO) values (?, ?, 0)",
                           {codigo, nombre});
            } else if (!abierto(t, codigo, true)) {
                // The lock orders this consumption with a bill of the same event.
                throw Rechazo{ResultadoConsumo::Facturado, {}};
            }
            // The window's table name from LineasVenta::TablaVenta is spliced into the SQL, and
            // only this cash box's rows are read.
            const QString tabla = LineasVenta::TablaVenta(c.venta);
            for (const bd::Fila &l :
                 t.consultar(QStringLiteral("select CODIDBASICO, CANTIDAD, SUBTOTAL, TOTAL "
                                            "from %1 where CAJA = ?")
                                 .arg(tabla),
                             {c.caja})) {
                const QString cod = l[0].toString();
                const double cantidad = Redondeo::Cantidad(l[1].toDouble());
                // A line with SUBTOTAL 2000 and TOTAL 1800 adds 2000 to SUBTOTAL and 200 to
                // DESCUENTO, so leerTotal charges 1800.
                const double subtotal = l[2].toDouble();
                // The event is charged the line's total: what the till gave off it (typed
                // discount, promotion) goes with it.
                const double descuento = subtotal - l[3].toDouble();
                auto p = t.primera("select DESCRIPCION, COSTONETO, PRECIOVENTA, PRECIONETO, "
                                   "COSTO from MAESPRDT where CODIDBASICO = ?",
                                   {cod});
                // A product missing from MAESPRDT aborts the whole consumption, its trimmed code
                // going back for the message.
                if (!p)
                    throw Rechazo{ResultadoConsumo::FaltaProducto, cod.trimmed()};
                // Update first and insert only when no row matched, so repeated charges of a
                // product accumulate in one row per event and product; CODOPERADOR is written as
                // 1.
                if (t.ejecutar("update TRXSEVENTO set CANTIDAD = CANTIDAD + ?, "
                               "SUBTOTAL = SUBTOTAL + ?, DESCUENTO = coalesce(DESCUENTO, 0) + ? "
                               "where CODEVENTO = ? and CODIDBASICO = ?",
                               {cantidad, subtotal, descuento, codigo, cod}) == 0)
                    t.ejecutar("insert into TRXSEVENTO (CODEVENTO, CODIDBASICO, DESCRIPCION, "
                               "CANTIDAD, COSTONETO, PRECIOVENTA, PRECIONETO, DESCUENTO, "
                               "CODOPERADOR, VENDEDOR, COSTOBRUTO, SUBTOTAL) values "
                               "(?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
                               {codigo, cod, (*p)[0], cantidad, (*p)[1], (*p)[2], (*p)[3],
                                descuento, c.vendedor, (*p)[4], subtotal});
            }
            // The window's lines go only after every line was charged, in the same transaction, so
            // a failure leaves both the window and the event as they were.
            LineasVenta::Borrar(t, c.venta, c.caja);
            return codigo;
        });
    } catch (const Rechazo &x) {
        r.estado = x.estado;
        r.producto = x.producto;
    }
    return r;
}

std::vector<Tripulante> Tripulacion(TMainDataModule &dm, int codigo) {
    return dm.Leer([&](bd::Transaccion &t) { return leerTripulacion(t, codigo); });
}

double TotalConsumo(TMainDataModule &dm, int codigo) {
    return dm.Leer([&](bd::Transaccion &t) { return leerTotal(t, codigo); });
}

CambioTripulacion AgregarTripulante(TMainDataModule &dm, int codigo, const QString &rut,
                                    const QString &nombre) {
    return dm.Guardar([&](bd::Transaccion &t) {
        ExigirTexto(nombre, QStringLiteral("Nombre"));
        // This open check takes no lock, unlike the one of RegistrarConsumo.
        if (!abierto(t, codigo, false))
            return CambioTripulacion::Facturado;
        // A RUT already in the crew gives Repetido instead of a second row; the name is stored cut
        // to 30 characters.
        if (t.primera("select 1 from TRIPEVE where CODEVENTO = ? and RUT = ?", {codigo, rut}))
            return CambioTripulacion::Repetido;
        t.ejecutar("insert into TRIPEVE (CODEVENTO, RUT, NOMBRE) values (?, ?, ?)",
                   {codigo, rut, nombre.left(30)});
        return CambioTripulacion::Hecho;
    });
}

CambioTripulacion EliminarTripulante(TMainDataModule &dm, int codigo, const QString &rut) {
    return dm.Guardar([&](bd::Transaccion &t) {
        if (!abierto(t, codigo, false))
            return CambioTripulacion::Facturado;
        // Deleting no row gives Ausente.
        return t.ejecutar("delete from TRIPEVE where CODEVENTO = ? and RUT = ?", {codigo, rut}) > 0
                   ? CambioTripulacion::Hecho
                   : CambioTripulacion::Ausente;
    });
}

int GrabaProdProrata(bd::Transaccion &t, const Factura &f, double total, const QDateTime &ahora) {
    const QString nombre = f.nombre.left(30);
    const QDateTime hoy = dia(ahora);
    // The operation number is drawn first from GEN_TOTOPERC so the lines and the header share it.
    const int operacion = t.escalar("select next value for GEN_TOTOPERC from RDB$DATABASE").toInt();
    double subtotal = 0;
    for (const bd::Fila &l :
         t.consultar("select CODIDBASICO, CANTIDAD, COSTONETO, PRECIOVENTA, PRECIONETO, "
                     "DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, SUBTOTAL "
                     "from TRXSEVENTO where CODEVENTO = ?",
                     {f.codigo})) {
        // Each consumption row is copied to TRXSOPER as stored, and its subtotal summed for the
        // header.
        t.ejecutar("insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, "
                   "COSTONETO, PRECIOVENTA, PRECIONETO, DESCUENTO, CODOPERADOR, "
                   "VENDEDOR, COSTOBRUTO, SUBTOTAL) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?)",
                   {operacion, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9]});
        subtotal += l[9].toDouble();
        const double cantidad = l[1].toDouble();
        // Relative: another till's sale of the product meanwhile is kept.
        bd::Sentencia s(t, "update MAESTOCK set ACTUALSALA = round(ACTUALSALA - ?, 3), "
                           "ACTUALNEGOCIO = round(ACTUALNEGOCIO - ?, 3) where CODIDBASICO = ? "
                           "returning old.ACTUALNEGOCIO, new.ACTUALNEGOCIO");
        s.ejecutar({cantidad, cantidad, l[0]});
        // A TRXSTOCK row is written only when a MAESTOCK row matched and its old ACTUALNEGOCIO was
        // not null; a product without a stock row is billed with no stock move.
        if (s.filasAfectadas() > 0 && !s.fila()[0].isNull())
            t.ejecutar("insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, "
                       "CANTIDAD, STOCKINI, STOCKFIN) values (?, ?, 1, ?, ?, ?, ?)",
                       {hoy, ahora, l[0], cantidad, s.fila()[0], s.fila()[1]});
    }
    // The header agrees with its lines, which keep their subtotal and discount.
    subtotal = Redondeo::Pesos(subtotal);
    // DESCUENTO is the rounded line subtotal less the charged total, so 10000 and 9000 give 1000;
    // the event name goes to IDCLIENTEDEVOLUCION and the user to CAUSA, both cut to 30 characters.
    t.ejecutar("insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, "
               "TOTAL, FORMAPAGO, TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, "
               "CAUSA, FECHA) values (?, 1, ?, ?, ?, 3, 0, 0, 0, ?, ?, ?)",
               {operacion, subtotal, subtotal - total, total, nombre, f.usuario.left(30), hoy});
    return operacion;
}

void AsignaCredito(bd::Transaccion &t, const Factura &f, int operacion, double total,
                   const std::vector<Tripulante> &tripulacion, const QDateTime &ahora) {
    const QString nombre = f.nombre.left(30);
    const QDateTime hoy = dia(ahora);
    // Repartir gives a charge and a price per member by index, so rep.cargos[i] and rep.precios[i]
    // belong to tripulacion[i].
    const ReglasEventos::Reparto rep = ReglasEventos::Repartir(total, int(tripulacion.size()));
    for (size_t i = 0; i < tripulacion.size(); ++i) {
        const QString &rut = tripulacion[i].rut;
        const double c = rep.cargos[i];
        t.ejecutar("insert into TRXDDLIB (RUT, FECHA, HORA, NROOPERVTA, CODIDPROD, "
                   "CANTIDAD, PRECIO, SUBTOTAL) values (?, ?, ?, ?, ?, 1, ?, ?)",
                   {rut, hoy, ahora, operacion, QString::fromLatin1(ReglasCredito::CodigoEvento),
                    rep.precios[i], c});
        // A member with a totals row has the passbook debt raised relatively; one without gets a
        // new row holding only this share.
        if (t.ejecutar("update TOTDEUDA set DEUDALIBRETA = coalesce(DEUDALIBRETA, 0) + ? "
                       "where RUT = ?",
                       {c, rut}) == 0)
            t.ejecutar("insert into TOTDEUDA (RUT, DEUDABOLETA, DEUDALIBRETA, AUXDDLIB) "
                       "values (?, 0, ?, 0)",
                       {rut, c});
        // NROOPERVTA ties the log row to the bill's operation and REPRESENTANTE records the event
        // name.
        t.ejecutar("insert into OPDEUDA (NROOPERDEUDA, RUT, TIPOCREDITO, TIPOOPERACION, "
                   "MONTO, FECHA, HORA, NROOPERVTA, REPRESENTANTE) values "
                   "(next value for GEN_OPDEUDA, ?, 1, 0, ?, ?, ?, ?, ?)",
                   {rut, c, hoy, ahora, operacion, nombre});
    }
}

ResultadoFactura Facturar(TMainDataModule &dm, const Factura &f) {
    // The screen's total must be positive before the transaction starts.
    ExigirValor(f.total, Numero::Clase::Decimal, Numero::Signo::SoloPositivo,
                QStringLiteral("el total del evento"));
    try {
        return dm.Guardar([&](bd::Transaccion &t) {
            ResultadoFactura r;
            // Only one till turns the event from open to billed.
            if (t.ejecutar("update EVENTOS set ESTADO = 1 where CODIGO = ? and ESTADO = 0",
                           {f.codigo}) != 1) {
                r.estado = ResultadoFactura::YaFacturada;
                throw FacturaRechazada{r};
            }
            r.total = Redondeo::Pesos(leerTotal(t, f.codigo));
            r.tripulacion = leerTripulacion(t, f.codigo);
            // Both RUT lists are sorted so the comparison ignores order but still counts each
            // repeated RUT.
            std::vector<QString> leidos, vistos = f.ruts;
            for (const auto &m : r.tripulacion)
                leidos.push_back(m.rut);
            std::sort(leidos.begin(), leidos.end());
            std::sort(vistos.begin(), vistos.end());
            // Both totals pass through Redondeo::Pesos, so only a difference that survives that
            // rounding counts as a change.
            if (r.total != Redondeo::Pesos(f.total) || leidos != vistos) {
                r.estado = ResultadoFactura::Cambiada;
                throw FacturaRechazada{r};
            }
            // Checked after the comparison, so an empty crew that matches an empty screen list
            // gives SinTripulantes.
            if (r.tripulacion.empty()) {
                r.estado = ResultadoFactura::SinTripulantes;
                throw FacturaRechazada{r};
            }
            // Dated by the database: the bill's rows sort with every other till's.
            const QDateTime ahora = AhoraBase(t);
            r.operacion = GrabaProdProrata(t, f, r.total, ahora);
            AsignaCredito(t, f, r.operacion, r.total, r.tripulacion, ahora);
            return r;
        });
    } catch (const FacturaRechazada &x) {
        return x.r;
    }
}

} // namespace DatosEventos
