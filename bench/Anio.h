#pragma once
// A year of a shop's history, made in the database in one statement: 9,999 products in four
// families; 300 operations a day of 5 lines each (sales, credit sales, some paid part in cash,
// returns), each line with its stock move and each operation with its cash journal row; one
// 60-line purchase a day with its stock moves. Days `desde`..`hasta` (0 = the first day)
// always get the same rows, so a shop made from a later day holds exactly the rows of those
// days of a whole year. ArchivoAnio keeps each such shop as a file under the build folder, so
// only the first run makes it.

#include "bench/Catalogo.h"
#include "core/Esquema.h"
#include "tests/support/BaseSinRedondeo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <firebird/Interface.h>

namespace banco {

inline const QDate PrimerDia(2025, 1, 1);
inline const int DiasAnio = 365;

inline void LlenarAnio(bd::Transaccion &t, int desde = 0, int hasta = DiasAnio - 1) {
    LlenarCatalogo(t, 9999);
    t.ejecutar("update MAESPRDT set COSTONETO = 504, PRECIONETO = 832, FAMILIA = "
               "decode(mod(cast(CODIDBASICO as integer), 4), 0, 'ABARROTES', 1, 'LACTEOS', "
               "2, 'BEBIDAS', 'ASEO')");
    t.ejecutar("insert into MAESPROV (RUT, RAZON, NOMBRE) values ('765432103', 'Sur', 'Sur')");
    t.ejecutar(R"(
execute block (desde integer = ?, hasta integer = ?, primero date = ?) as
  declare d integer;
  declare o integer;
  declare l integer;
  declare n integer;
  declare q integer;
  declare c char(4);
  declare f timestamp;
  declare h timestamp;
  declare tipo smallint;
  declare monto double precision;
begin
  d = desde;
  while (d <= hasta) do begin
    f = dateadd(d day to cast(primero as timestamp));
    o = 0;
    while (o < 300) do begin
      n = d * 300 + o + 1;
      h = dateadd(8 * 3600 + o * 120 second to f);
      tipo = decode(mod(n, 20), 0, 3, 1, 1, 2, 1, 0);
      monto = 0;
      l = 0;
      while (l < 5) do begin
        c = lpad(1 + mod(n * 5 + l * 1999, 9999), 4, '0');
        q = 1 + mod(n + l, 3);
        insert into TRXSOPER (NROOPERACION, CODIDBASICO, CANTIDAD, COSTONETO, PRECIOVENTA,
                              PRECIONETO, DESCUENTO, CODOPERADOR, VENDEDOR, COSTOBRUTO, SUBTOTAL)
          values (:n, :c, :q, 504, 990, 832, iif(mod(:n + :l, 7) = 0, 50, 0), 1, 1, 600, 990 * :q);
        insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
          values (:f, :h, :tipo, :c, :q, 100, iif(:tipo = 3, 100 + :q, 100 - :q));
        monto = monto + 990 * q;
        l = l + 1;
      end
      insert into TOTOPERC (NROOPERACION, TIPOOPERACION, SUBTOTAL, DESCUENTO, TOTAL, FORMAPAGO,
                            TIPODOC, NRODOC, NROOPERCREDITO, IDCLIENTEDEVOLUCION, CAUSA, FECHA)
        values (:n, :tipo, :monto, 0, :monto, iif(:tipo = 1, iif(mod(:n, 40) = 1, 3, 2), 1), 0,
                :n, iif(:tipo = 1 and mod(:n, 40) = 1, 1000, 0), '1', 'ana', :f);
      insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, RESPONSABLE, CAUSA,
                           USUARIO, INICAJA, FINCAJA, CAJA, SECUENCIA)
        values (:f, :h, decode(mod(:n, 10), 7, 10, 8, -1, 9, 15, 0), :n, :monto, '',
                decode(mod(:n, 4), 0, 'EFECTIVO', 1, 'T. DEBITO', 2, 'REDONDEO', 'Retiro'), 'ana',
                :n * 3000.0, :n * 3000.0 + :monto, 1, next value for GEN_TRXCAJA);
      o = o + 1;
    end
    insert into COMPRAS (NRODOC, FECHA, HORA, TIPODOC, RUTPROVEEDOR, DESCUENTO, TOTAL, ESCOMPRA)
      values (:d + 1, :f, :f, 0, '765432103', 0, 60 * 7200, 0);
    l = 0;
    while (l < 60) do begin
      c = lpad(1 + mod(d * 60 + l, 9999), 4, '0');
      insert into PRODCOMP (NRODOCUMENTO, CODIDBASICO, FECHA, HORA, COSTOBRUTOUNITARIO, CANTIDAD,
                            DESCUENTO, MARGEN, PRECIOVENTA, ASALA, COSTONETO, PRECIONETO, PVENTAAUX)
        values (:d + 1, :c, :f, :f, 600, 12, 0, 65, 990, 12, 504, 832, 0);
      insert into TRXSTOCK (FECHA, HORA, TIPOOPERACION, CODIDBASICO, CANTIDAD, STOCKINI, STOCKFIN)
        values (:f, dateadd(7 * 3600 second to :f), 8, :c, 12, 100, 112);
      l = l + 1;
    end
    d = d + 1;
  end
end)",
               {desde, hasta, PrimerDia});
}

// Bump when the rows LlenarAnio writes change (the catalogue's too): kept files of another
// version are then not used.
inline const int VersionAnio = 2;

// Turns the engine's forced writes of the closed database `archivo` on or off, by an
// attachment of its own that asks for it.
inline void EscrituraForzada(const QString &archivo, bool forzada) {
    using namespace Firebird;
    IMaster *m = fb_get_master_interface();
    IStatus *st = m->getStatus();
    CheckStatusWrapper w(st);
    IXpbBuilder *b = m->getUtilInterface()->getXpbBuilder(&w, IXpbBuilder::DPB, nullptr, 0);
    b->insertString(&w, isc_dpb_user_name, "SYSDBA");
    b->insertInt(&w, isc_dpb_force_write, forzada ? 1 : 0);
    IProvider *prov = m->getDispatcher();
    const QByteArray nombre = archivo.toUtf8();
    IAttachment *a = prov->attachDatabase(&w, nombre.constData(), b->getBufferLength(&w),
                                          b->getBuffer(&w));
    if (a)
        a->detach(&w);
    prov->release();
    b->dispose();
    const bool fallo = w.getState() & IStatus::STATE_ERRORS;
    const bd::Error e = fallo ? bd::ErrorDeEstado(st->getErrors()) : bd::Error(QString());
    st->dispose();
    if (fallo)
        throw e;
}

// Index statistics as a shop's routine upkeep leaves them.
inline void Estadisticas(bd::Conexion &con) {
    bd::Transaccion t(con);
    for (const bd::Fila &f :
         t.consultar("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$SYSTEM_FLAG = 0"))
        t.ejecutar("set statistics index " + f[0].toString());
    t.commit();
}

// The closed file of a new shop holding days `desde`..`hasta`, with its index statistics.
// Made once for each version of these rows and of the schema, and kept in the build folder
// (delete bench/anio there to make it again); a benchmark works on a copy. The engine's
// forced writes, which make the filling wait on the disk for every page, are off while it
// fills and on again after, as a new shop has them.
inline QString ArchivoAnio(int desde, int hasta) {
    const QString carpeta = QCoreApplication::applicationDirPath() + "/anio";
    const QString archivo = QStringLiteral("%1/anio-v%2-esquema%3-dias%4-%5.fdb")
                                .arg(carpeta)
                                .arg(VersionAnio)
                                .arg(Esquema::VersionPrograma())
                                .arg(desde)
                                .arg(hasta);
    if (QFile::exists(archivo))
        return archivo;
    QDir().mkpath(carpeta + "/lock");
    bd::fijarCarpetaBloqueos(carpeta + "/lock");
    QTemporaryDir dir(carpeta + "/haciendo-XXXXXX");
    bd::ParametrosConexion p;
    p.baseDatos = dir.path() + "/anio.fdb";
    CrearBaseSinRedondeo(p);
    EscrituraForzada(p.baseDatos, false);
    {
        bd::Conexion con;
        con.abrir(p);
        bd::Transaccion t(con);
        LlenarAnio(t, desde, hasta);
        t.commit();
        Estadisticas(con);
    }
    EscrituraForzada(p.baseDatos, true);
    // Another run may have kept the same file meanwhile: either serves.
    if (!QFile::rename(p.baseDatos, archivo) && !QFile::exists(archivo))
        throw std::runtime_error("no se pudo guardar " + archivo.toStdString());
    return archivo;
}

} // namespace banco
