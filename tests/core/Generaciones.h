#pragma once
// What a database or a backup file holds, read for the backup tests.

#include "platform/BaseDatos.h"
#include "platform/Servicios.h"

#include <QFile>
#include <QStringList>

// The product codes of a database, in order.
inline QStringList ProductosEn(const bd::ParametrosConexion &p) {
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    t.iniciar();
    QStringList r;
    for (const bd::Fila &f : t.consultar("select CODIDBASICO from MAESPRDT order by 1"))
        r << f[0].toString();
    t.rollback();
    c.cerrar();
    return r;
}

// The product codes of a backup file, restored into the embedded file `temporal`.
inline QStringList ProductosDelRespaldo(const QString &fbk, const QString &temporal) {
    bd::ParametrosConexion p;
    p.baseDatos = temporal;
    QFile::remove(temporal);
    bd::Restaurar(fbk, p, false);
    QStringList r = ProductosEn(p);
    QFile::remove(temporal);
    return r;
}
