#pragma once
// Paradox tables (.db) through pxlib: reading whole records, and writing a small table.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace paradox {

using Registro = QHash<QString, QVariant>; // field name -> value (null for a null field)

struct Campo {
    enum Tipo { Alfa, Corto, Largo, Numero, Logico };
    QString nombre;
    Tipo tipo = Alfa;
    int largo = 0; // Alpha only
};

// The first record whose key field (the table's first field) equals `clave`; trailing blanks
// are ignored. Nothing when the file cannot be read or the key is absent; `error` says which.
std::optional<Registro> Buscar(const QString &archivo, const QString &clave,
                               QString *error = nullptr);

// All records of a table.
std::optional<QVector<Registro>> Leer(const QString &archivo, QString *error = nullptr);

// Creates a keyed table (first field the primary key) with the given records, in order.
bool Crear(const QString &archivo, const QVector<Campo> &campos,
           const QVector<QVector<QVariant>> &filas, QString *error = nullptr);

} // namespace paradox
