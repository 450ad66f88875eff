#include "reports/Calculos.h"

#include "core/Rutas.h"
#include "core/Tipos.h"
#include "platform/BaseDatos.h"
#include "platform/Paradox.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <iterator>

namespace Calculos {

namespace {

QDateTime inicio(const QDate &d) {
    return Informes::InicioDia(d);
}
QDateTime fin(const QDate &d) {
    return Informes::FinDia(d);
}

} // namespace

std::optional<Informes::MovimientosStock> MovimientosDeStock(bd::Transaccion &t,
                                                             const QString &codigo,
                                                             const QDate &desde,
                                                             const QDate &hasta) {
    // Exact duplicates count once; rows of one moment keep the order they were written in.
    const QVector<bd::Fila> filas = t.consultar(
        "select distinct FECHA, HORA, TIPOOPERACION, CANTIDAD, STOCKINI, STOCKFIN "
        "from TRXSTOCK where CODIDBASICO = ? and FECHA >= ? and FECHA < ? order by 1, 2",
        {codigo, inicio(desde), fin(hasta)});
    if (filas.isEmpty())
        return std::nullopt;
    Informes::MovimientosStock m;
    m.inicial = filas.first()[4].toDouble();
    m.final = filas.last()[5].toDouble();
    for (const bd::Fila &f : filas) {
        const double c = f[3].toDouble();
        switch (f[2].toInt()) {
        case 8:
            m.compras += c;
            break;
        case 3:
        case 6:
        case 10:
        case 25:
            m.otrasEntradas += c;
            break;
        case 0:
        case 1:
        case 27:
        case 28:
            m.ventas += c;
            break;
        case 2:
        case 4:
        case 5:
        case 7:
        case 11:
        case 12:
            m.otrasSalidas += c;
            break;
        default:
            break;
        }
    }
    return m;
}

std::optional<ProductoInforme> Producto(bd::Transaccion &t, const QString &codigo) {
    const auto f = t.primera("select CODIDBASICO, coalesce(DESCRIPCION, '') from MAESPRDT "
                             "where CODIDBASICO = ?",
                             {codigo});
    if (!f)
        return std::nullopt;
    return ProductoInforme{(*f)[0].toString().trimmed(), (*f)[1].toString()};
}

std::optional<Informes::CabeceraOperacion> DetalleOperacion(bd::Transaccion &t, int operacion,
                                                            int caja) {
    t.procedimiento(QStringLiteral("DETALLEOPERVTA"),
                    {{QStringLiteral("OPERACION"), QVariant(operacion)},
                     {QStringLiteral("CAJA"), QVariant(caja)}});
    const auto f = t.primera("select NROOPERACION, coalesce(NRODOC, 0), FECHA, coalesce(SUBTOTAL, 0), "
                             "coalesce(DESCUENTO, 0), coalesce(TOTAL, 0) from TOTOPERC "
                             "where NROOPERACION = ?",
                             {operacion});
    if (!f)
        return std::nullopt;
    Informes::CabeceraOperacion c;
    c.operacion = operacion;
    c.documento = (*f)[1].toInt();
    c.fecha = (*f)[2].toDateTime();
    c.subtotal = (*f)[3].toDouble();
    c.descuento = (*f)[4].toDouble();
    c.total = (*f)[5].toDouble();
    return c;
}

std::optional<Informes::ClienteCartola> ClienteDeCartola(bd::Transaccion &t, const QString &codigo) {
    const auto f = t.primera("select RUT, CODINTDEUDOR, coalesce(NOMBRE, ''), coalesce(FONO, ''), "
                             "coalesce(DIRECCION, ''), coalesce(PRIFECHPAGO, 0), "
                             "coalesce(SEGFECHPAGO, 0) from MAESDEUR where CODINTDEUDOR = ?",
                             {codigo});
    if (!f)
        return std::nullopt;
    Informes::ClienteCartola c;
    c.rut = (*f)[0].toString();
    c.codigo = (*f)[1].toString();
    c.nombre = (*f)[2].toString();
    c.fono = (*f)[3].toString();
    c.direccion = (*f)[4].toString();
    c.primerPago = (*f)[5].toInt();
    c.segundoPago = (*f)[6].toInt();
    return c;
}

int TipoAjuste(int posicion) {
    using T = TipoOperacion;
    static constexpr T tipos[] = {T::Merma,    T::DevolucionContado, T::Donacion,
                                  T::UsoDueno, T::AjustePositivo,    T::AjusteNegativo};
    if (posicion < 0 || posicion >= int(std::size(tipos)))
        return -4000;
    return Guardado(tipos[posicion]);
}

QString RedondeoSql(const QString &x) {
    // The engine's ROUND takes ties away from zero; an exact tie goes to the even neighbour.
    return QStringLiteral("(case when (%1) - floor(%1) = 0.5 then 2 * round((%1) / 2, 0) "
                          "else round(%1, 0) end)")
        .arg(x);
}

void VaciarCuadro(bd::Transaccion &t) {
    t.ejecutar("delete from CUADRO");
}

ResultadoCuadro LlenarCuadro(bd::Transaccion &t, const QDate &desde, const QDate &hasta,
                             double iva, bool oficial, bool soloVendidos) {
    const QDateTime d = inicio(desde), h = fin(hasta);
    VaciarCuadro(t);
    static const QString columnas = QStringLiteral(
        "insert into CUADRO (CODIGO, DESCRIPCION, UE, SALDOANT, PRIMERSALDOANT, MERMASDEV, "
        "COMPRASMES, TOTALEXIST, PRECIOCOSTO, EXISTPCOSTO, PRECIOVENTA, EXISTPVENTA, "
        "VENTASMES, VENTASPVENTA, VENTASPCOSTO, SALDOPROXMES, SALDOPCOSTO, SALDOPVENTA, "
        "OTRASENTRADAS, OTRASSALIDAS) ");
    // The stock moves of the period are a range of the FECHA index.
    if (!t.primera("select first 1 1 from TRXSTOCK where FECHA >= ? and FECHA < ?", {d, h})) {
        t.ejecutar(columnas + "select CODIDBASICO, DESCRIPCION, 'NR', 0, 0, 0, 0, 0, "
                              "coalesce(COSTONETO, 0), 0, coalesce(PRECIONETO, 0), 0, 0, 0, 0, "
                              "0, 0, 0, 0, 0 from MAESPRDT "
                              "where CODIDBASICO not in ('8000', '8010')");
        return ResultadoCuadro::SinMovimientos;
    }

    // One row per product in one statement, from the period's groups: stock moves (opening
    // stock of the first, closing stock of the last, sums by type), the lines of sales,
    // customer returns and shrinkage (each line rounded), and purchase lines. A product
    // without moves opens and closes at its current shop stock, rounded; its opening stock is
    // valued at its frozen values when it has them, else at its current net cost and price.
    // Each group is summed once and the products join them in one more grouping: a product
    // left-joined to a grouped table would have the engine sum that table again for every
    // product. The moves are summed by product and type first (a grouping by product alone
    // would walk the product's index over the whole table, a period of a day too); the first
    // and last move of a product are looked up on its first and last day through that index.
    const QString vpv = RedondeoSql("X.V"), vpc = RedondeoSql("X.C"), mv = RedondeoSql("X.P");
    const QString pc = RedondeoSql("coalesce(L.COSTONETO, 0) * coalesce(L.CANTIDAD, 0)");
    const QString pv =
        QStringLiteral("(case when coalesce(L.PVENTAAUX, 0) <> 0 then %1 else %2 end)")
            .arg(RedondeoSql("L.PVENTAAUX * coalesce(L.CANTIDAD, 0)"),
                 RedondeoSql("coalesce(L.CANTIDAD, 0) * coalesce(L.COSTONETO, 0) * "
                             "(1 + coalesce(L.MARGEN, 0) / 100)"));
    const QString actual = RedondeoSql("coalesce(T.ACTUALNEGOCIO, 0)");
    const QString saldoAnt = QStringLiteral("(case when G.MOV = 1 then coalesce(G.INI, 0) "
                                            "when G.STK = 1 then G.ACTUAL else 0 end)");
    const QString saldoProx = QStringLiteral("(case when G.MOV = 1 then coalesce(G.FIN, 0) "
                                             "when G.STK = 1 then G.ACTUAL else 0 end)");
    const QString congelado = QStringLiteral("G.EPC <> 0");
    // The branches of U, column by column: COD, ES (a product), DESCRIPCION, COSTO, PRECIO,
    // EPC, EPV (frozen values), STK (a stock row), ACTUAL, MOV (stock moves), INI, FIN,
    // VENTAS, COMPRAS, MERMAS, SALIDAS, ENTRADAS, VPV, VPC, MC, MV, VC, VP.
    const QString sql =
        columnas +
        QStringLiteral(
            "select G.COD, G.DESCRIPCION, 'NR', %1, iif(G.MOV = 1 or G.STK = 1, 1, 0),"
            " G.MERMAS, G.COMPRAS, %1 + G.COMPRAS - G.MERMAS, G.COSTO,"
            " (-G.MC + G.VC) + %1 * (case when %3 then G.EPC else G.COSTO end), G.PRECIO,"
            " (-G.MV + G.VP) + %1 * (case when %3 then G.EPV else G.PRECIO end),"
            " G.VENTAS, G.VPV, G.VPC, %2, %2 * G.COSTO, %2 * G.PRECIO, G.ENTRADAS, G.SALIDAS "
            "from (select U.COD, max(U.ES) ES, max(U.DESCRIPCION) DESCRIPCION, max(U.COSTO) COSTO,"
            "  max(U.PRECIO) PRECIO, max(U.EPC) EPC, max(U.EPV) EPV, max(U.STK) STK,"
            "  max(U.ACTUAL) ACTUAL, max(U.MOV) MOV, max(U.INI) INI, max(U.FIN) FIN,"
            "  sum(U.VENTAS) VENTAS, sum(U.COMPRAS) COMPRAS, sum(U.MERMAS) MERMAS,"
            "  sum(U.SALIDAS) SALIDAS, sum(U.ENTRADAS) ENTRADAS, sum(U.VPV) VPV, sum(U.VPC) VPC,"
            "  sum(U.MC) MC, sum(U.MV) MV, sum(U.VC) VC, sum(U.VP) VP"
            " from ("
            "  select P.CODIDBASICO COD, 1 ES, P.DESCRIPCION, coalesce(P.COSTONETO, 0) COSTO,"
            "   coalesce(P.PRECIONETO, 0) PRECIO, coalesce(P.EXISTPCOSTO, 0) EPC,"
            "   coalesce(P.EXISTPVENTA, 0) EPV, iif(T.CODIDBASICO is not null, 1, 0) STK,"
            "   %4 ACTUAL, 0 MOV, cast(null as double precision) INI,"
            "   cast(null as double precision) FIN, 0 VENTAS, 0 COMPRAS, 0 MERMAS, 0 SALIDAS,"
            "   0 ENTRADAS, 0 VPV, 0 VPC, 0 MC, 0 MV, 0 VC, 0 VP"
            "  from MAESPRDT P left join MAESTOCK T on T.CODIDBASICO = P.CODIDBASICO"
            "  where P.CODIDBASICO not in ('8000', '8010')"
            "  union all"
            "  select M.COD, 0, null, 0, 0, 0, 0, 0, 0, 1,"
            "   (select first 1 S.STOCKINI from TRXSTOCK S where S.CODIDBASICO = M.COD"
            "    and S.FECHA = M.PRIMERO order by S.HORA, S.RDB$DB_KEY),"
            "   (select first 1 S.STOCKFIN from TRXSTOCK S where S.CODIDBASICO = M.COD"
            "    and S.FECHA = M.ULTIMO order by S.HORA desc, S.RDB$DB_KEY desc),"
            "   M.VENTAS, M.COMPRAS, M.MERMAS, M.SALIDAS, M.ENTRADAS, 0, 0, 0, 0, 0, 0"
            "  from (select X.COD, min(X.PRIMERO) PRIMERO, max(X.ULTIMO) ULTIMO,"
            "    sum(case when X.TIPO in (0, 1, 27, 28) then X.CANT"
            "        when X.TIPO in (3, 25) then -X.CANT else 0 end) VENTAS,"
            "    sum(case when X.TIPO = 8 then X.CANT else 0 end) COMPRAS,"
            "    sum(case when X.TIPO in (2, 12) then X.CANT else 0 end) MERMAS,"
            "    sum(case when X.TIPO in (4, 5, 11) then X.CANT else 0 end) SALIDAS,"
            "    sum(case when X.TIPO = 10 then X.CANT else 0 end) ENTRADAS"
            "   from (select S.CODIDBASICO COD, S.TIPOOPERACION TIPO, sum(S.CANTIDAD) CANT,"
            "     min(S.FECHA) PRIMERO, max(S.FECHA) ULTIMO"
            "    from TRXSTOCK S where S.FECHA >= ? and S.FECHA < ?"
            "    group by S.CODIDBASICO, S.TIPOOPERACION) X"
            "   group by X.COD) M"
            "  union all"
            "  select X.COD, 0, null, 0, 0, 0, 0, 0, 0, 0, null, null, 0, 0, 0, 0, 0,"
            "   sum(case when X.TIPO in (0, 1, 27, 28) then %5"
            "       when X.TIPO in (3, 25) then -%5 else 0 end),"
            "   sum(case when X.TIPO in (0, 1, 27, 28) then %6"
            "       when X.TIPO in (3, 25) then -%6 else 0 end),"
            "   sum(case when X.TIPO = 2 then %6 else 0 end),"
            "   sum(case when X.TIPO = 2 then %7 else 0 end), 0, 0"
            "  from (select L.CODIDBASICO COD, O.TIPOOPERACION TIPO,"
            "    coalesce(L.PRECIONETO, 0) * coalesce(L.CANTIDAD, 0) -"
            "    coalesce(L.DESCUENTO, 0) / (1 + cast(? as double precision)) V,"
            "    coalesce(L.COSTONETO, 0) * coalesce(L.CANTIDAD, 0) C,"
            "    coalesce(L.PRECIONETO, 0) * coalesce(L.CANTIDAD, 0) P"
            "   from TOTOPERC O join TRXSOPER L on L.NROOPERACION = O.NROOPERACION"
            "   where O.FECHA >= ? and O.FECHA < ?"
            "    and O.TIPOOPERACION in (0, 1, 27, 28, 3, 25, 2)) X"
            "  group by X.COD"
            "  union all"
            "  select L.CODIDBASICO, 0, null, 0, 0, 0, 0, 0, 0, 0, null, null, 0, 0, 0, 0, 0,"
            "   0, 0, 0, 0,"
            "   sum(case when coalesce(C.ESCOMPRA, 0) <> 0 then -%8 else %8 end),"
            "   sum(case when coalesce(C.ESCOMPRA, 0) <> 0 then -%9 else %9 end)"
            "  from COMPRAS C join PRODCOMP L on L.NRODOCUMENTO = C.NRODOC"
            "  where C.FECHA >= ? and C.FECHA < ? group by L.CODIDBASICO"
            " ) U group by U.COD) G "
            "where G.ES = 1")
            .arg(saldoAnt, saldoProx, congelado, actual, vpv, vpc, mv, pc, pv);
    t.ejecutar(sql, {d, h, iva, d, h, d, h});
    if (oficial)
        t.ejecutar("update MAESPRDT set EXISTPCOSTO = COSTONETO, EXISTPVENTA = PRECIONETO "
                   "where CODIDBASICO not in ('8000', '8010')");
    if (soloVendidos)
        t.ejecutar("delete from CUADRO where VENTASMES = 0");
    return ResultadoCuadro::Listo;
}

void VaciarRankFam(bd::Transaccion &t) {
    t.ejecutar("delete from RANKFAM");
}

bool LlenarRankFam(bd::Transaccion &t, const QDate &desde, const QDate &hasta,
                   const QString &familia) {
    VaciarRankFam(t);
    // One statement: the period's lines summed by product and kind of operation, each line at
    // its rounded amount, the operations paid partly in cash left to REPARTOCONTADO, which
    // spreads their cash part over their lines; a row for each product of the list that sold.
    // The groups lead the join: a product read first would have the engine sum them again
    // for each product. Nearly every line has all its figures, so the plain product comes
    // first and the rounding does not repeat the three coalesces.
    // A line counts as charged (its SUBTOTAL less its DESCUENTO), never at the product's price.
    const QString monto =
        RedondeoSql("coalesce(L.SUBTOTAL - L.DESCUENTO, coalesce(L.SUBTOTAL, coalesce(L.CANTIDAD, "
                    "0) * coalesce(L.PRECIOVENTA, 0)) - coalesce(L.DESCUENTO, 0))");
    const QString productos = familia.isEmpty()
                                  ? QStringLiteral("P.CODIDBASICO not in ('8000', '8010')")
                                  : QStringLiteral("P.FAMILIA = ?");
    QVector<QVariant> valores = {inicio(desde), fin(hasta), inicio(desde), fin(hasta)};
    if (!familia.isEmpty())
        valores << familia;
    const int filas = t.ejecutar(
        QStringLiteral(
            "insert into RANKFAM (CODIGO, DESCRIPCION, VTACTDO, VTACRED, DEVCTDO, DEVCRED) "
            "select P.CODIDBASICO, P.DESCRIPCION, G.CTDO, G.CRED, G.DEVCTDO, G.DEVCRED "
            "from (select U.COD, sum(U.CTDO) CTDO, sum(U.CRED) CRED, sum(U.DEVCTDO) DEVCTDO,"
            "  sum(U.DEVCRED) DEVCRED"
            " from (select X.COD, iif(X.TIPO = 0, X.S, 0) CTDO, iif(X.TIPO = 1, X.S, 0) CRED,"
            "   iif(X.TIPO = 3, X.S, 0) DEVCTDO, iif(X.TIPO = 25, X.S, 0) DEVCRED"
            "  from (select L.CODIDBASICO COD, O.TIPOOPERACION TIPO, sum(%1) S"
            "   from TOTOPERC O join TRXSOPER L on L.NROOPERACION = O.NROOPERACION"
            "   where O.FECHA >= ? and O.FECHA < ? and O.TIPOOPERACION in (0, 1, 3, 25)"
            "    and not (O.TIPOOPERACION = 1 and coalesce(O.FORMAPAGO, 0) = 3)"
            "   group by L.CODIDBASICO, O.TIPOOPERACION) X"
            "  union all"
            "  select R.CODIGO, R.CONTADO, R.CREDITO, 0, 0 from REPARTOCONTADO(?, ?) R) U"
            " group by U.COD) G "
            "left join MAESPRDT P on P.CODIDBASICO = G.COD "
            "where P.CODIDBASICO is not null and %2 and (G.CTDO <> 0 or G.CRED <> 0)")
            .arg(monto, productos),
        valores);
    return filas > 0 || familia.isEmpty() ||
           t.primera("select first 1 1 from MAESPRDT where FAMILIA = ?", {familia});
}

QVector<Turno> TurnosDelMes(bd::Transaccion &t, const QDate &hoy) {
    QVector<Turno> turnos = {{QStringLiteral("1er Turno"), QStringLiteral("10:00 - 14:00"), {}},
                             {QStringLiteral("2do Turno"), QStringLiteral("14:00 - 18:00"), {}},
                             {QStringLiteral("3er Turno"), QStringLiteral("18:00 - 22:00"), {}}};
    const QDate primero(hoy.year(), hoy.month(), 1);
    const QVector<bd::Fila> filas = t.consultar(
        "select D, T, sum(TOTAL) from ("
        " select extract(day from FECHA) D, coalesce(TOTAL, 0) TOTAL,"
        "  case when cast(HORA as time) >= time '10:00:00' and cast(HORA as time) < time "
        "'14:00:00' then 0"
        "   when cast(HORA as time) >= time '14:00:00' and cast(HORA as time) < time "
        "'18:00:00' then 1"
        "   when cast(HORA as time) >= time '18:00:00' and cast(HORA as time) < time "
        "'22:00:00' then 2 end T"
        " from TRXCAJA where FECHA >= ? and FECHA < ?) X "
        "where T is not null group by D, T",
        {QDateTime(primero, QTime(0, 0)), QDateTime(primero.addMonths(1), QTime(0, 0))});
    for (const bd::Fila &f : filas) {
        const int dia = f[0].toInt(), turno = f[1].toInt();
        if (dia >= 1 && dia <= 31 && turno >= 0 && turno < 3)
            turnos[turno].dias[dia - 1] += f[2].toDouble();
    }
    return turnos;
}

bool EscribirTurnos(const QString &carpeta, const QVector<Turno> &turnos, QString *error) {
    QVector<paradox::Campo> campos = {{QStringLiteral("Turno"), paradox::Campo::Alfa, 50},
                                      {QStringLiteral("Horas"), paradox::Campo::Alfa, 100}};
    for (int d = 1; d <= 31; ++d)
        campos.push_back({QString::number(d), paradox::Campo::Numero, 0});
    QVector<QVector<QVariant>> filas;
    for (const Turno &t : turnos) {
        QVector<QVariant> f = {t.nombre, t.horas};
        for (double x : t.dias)
            f << x;
        filas << f;
    }
    QDir().mkpath(carpeta);
    const QString destino = QDir(carpeta).filePath(QStringLiteral("Turnos.DB"));
    const QString temporal = QDir(carpeta).filePath(QStringLiteral("Turnos.DB.nuevo"));
    QFile::remove(temporal);
    if (!paradox::Crear(temporal, campos, filas, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("No se pudo escribir %1.").arg(destino);
        QFile::remove(temporal);
        return false;
    }
    // rename() replaces the former table in one step: a reader sees the old or the new one.
    if (std::rename(QFile::encodeName(temporal).constData(),
                    QFile::encodeName(destino).constData()) != 0) {
        if (error)
            *error = QStringLiteral("No se pudo reemplazar %1.").arg(destino);
        QFile::remove(temporal);
        return false;
    }
    return true;
}

} // namespace Calculos
