/*
 * Reads an attachment's engine id, and polls the monitoring tables from a read-only attachment of
 * its own until that id runs a statement whose text matches. The statement only counts when the
 * same id@timestamp mark is seen in two snapshots one after the other. The poll gives up at the
 * deadline.
 */
#include "tests/support/Espera.h"

#include <QDeadlineTimer>
#include <QThread>

namespace Espera {

qint64 idConexion(bd::Conexion &c) {
    bd::Transaccion t(c);
    const qint64 id = t.escalar("select current_connection from rdb$database").toLongLong();
    t.commit();
    return id;
}

bool bloqueada(const bd::ParametrosConexion &p, qint64 id, const QString &sentencia, int plazoMs) {
    bd::Conexion mon;
    mon.abrir(p);
    bd::Transaccion::Opciones o;
    o.soloLectura = true;
    bd::Transaccion t(mon, o);
    // A monitoring snapshot lasts as long as its transaction: each look starts another.
    auto activa = [&]() -> QString {
        t.iniciar();
        QString marca;
        // When several active statements match, the mark of the last row read is the one kept.
        for (const bd::Fila &f :
             t.consultar("select MON$STATEMENT_ID, MON$TIMESTAMP, MON$SQL_TEXT from "
                         "MON$STATEMENTS where MON$ATTACHMENT_ID = ? and MON$STATE = 1",
                         {id}))
            if (f[2].toString().contains(sentencia, Qt::CaseInsensitive))
                marca = f[0].toString() + '@' + f[1].toString();
        t.commit();
        return marca;
    };
    QDeadlineTimer plazo(plazoMs);
    QString antes;
    while (!plazo.hasExpired()) {
        const QString ahora = activa();
        // A statement that only passes through shows up once and does not count. An empty mark
        // (nothing matching is running) never counts. Two looks about 20 ms apart must give the
        // same id@timestamp.
        if (!ahora.isEmpty() && ahora == antes)
            return true;
        antes = ahora;
        QThread::msleep(20);
    }
    return false;
}

} // namespace Espera
