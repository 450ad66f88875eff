#pragma once
// What a database or a backup file holds, read for the backup tests.

#include "core/Respaldo.h"
#include "platform/BaseDatos.h"
#include "platform/Servicios.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

// Every table's row count and a few sums of a database, to compare two of them.
inline QMap<QString, QString> EstadoDe(const bd::ParametrosConexion &p) {
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c, {true, false, 0});
    t.iniciar();
    QMap<QString, QString> r;
    for (const bd::Fila &f : t.consultar("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and "
                                         "RDB$VIEW_BLR is null"))
        r[f[0].toString()] = t.escalar("select count(*) from " + f[0].toString()).toString();
    r["suma MAESPRDT.PRECIOVENTA"] = t.escalar("select sum(PRECIOVENTA) from MAESPRDT").toString();
    r["suma MAESTOCK.ACTUALNEGOCIO"] =
        t.escalar("select sum(ACTUALNEGOCIO) from MAESTOCK").toString();
    r["suma TRXCAJA.TOTAL"] = t.escalar("select sum(TOTAL) from TRXCAJA").toString();
    t.rollback();
    c.cerrar();
    return r;
}

// The bytes of every file under `carpeta`, by relative path.
inline QMap<QString, QByteArray> ArchivosDe(const QString &carpeta) {
    QMap<QString, QByteArray> r;
    QDirIterator it(carpeta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile a(f);
        r[QDir(carpeta).relativeFilePath(f)] = a.open(QIODevice::ReadOnly) ? a.readAll() : "?";
    }
    return r;
}

inline void Escribir(const QString &archivo, const QByteArray &datos) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

inline QByteArray Leer(const QString &archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backup, with its content list, of a small database that is not a shop's.
inline QString RespaldoDeOtraBase(const QString &carpeta) {
    bd::ParametrosConexion p;
    p.baseDatos = carpeta + "/otra.fdb";
    QFile::remove(p.baseDatos);
    bd::Conexion c;
    c.crear(p);
    {
        bd::Transaccion t(c);
        t.iniciar();
        t.ejecutar("create table CLIENTES (ID integer, NOMBRE varchar(20))");
        t.commit();
        bd::Transaccion u(c);
        u.iniciar();
        u.ejecutar("insert into CLIENTES values (1, 'Ana')");
        u.commit();
    }
    c.cerrar();
    const QString fbk = carpeta + "/otra.fbk";
    const bd::Cuentas filas = bd::Respaldar(p, fbk);
    EXPECT_TRUE(Respaldo::EscribirContenido(fbk, filas));
    return fbk;
}

inline void CortarALaMitad(const QString &f) {
    Escribir(f, Leer(f).left(int(QFileInfo(f).size() / 2)));
}

// The ways a backup file turns up damaged. `otra` is a backup of another database, copied
// with its own list.
struct Dano {
    const char *nombre;
    std::function<void(const QString &fbk)> aplicar;
};
inline std::vector<Dano> Danos(const QString &otra) {
    return {
        {"cortado a la mitad", CortarALaMitad},
        {"bytes cambiados al medio",
         [](const QString &f) {
             QByteArray b = Leer(f);
             for (qsizetype i = b.size() / 2; i < b.size() / 2 + 64 && i < b.size(); ++i)
                 b[i] = char(b[i] ^ 0x5a);
             Escribir(f, b);
         }},
        {"vacio", [](const QString &f) { Escribir(f, {}); }},
        {"bytes al azar",
         [](const QString &f) {
             QByteArray b(int(QFileInfo(f).size()), 0);
             for (char &c : b)
                 c = char(QRandomGenerator::global()->bounded(256));
             Escribir(f, b);
         }},
        {"respaldo de otra base",
         [otra](const QString &f) {
             Escribir(f, Leer(otra));
             Escribir(f + ".cuentas", Leer(otra + ".cuentas"));
         }},
    };
}
