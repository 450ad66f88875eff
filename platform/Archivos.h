#pragma once
// File operations the system relies on: atomic writes and plain copies.

#include <QByteArray>
#include <QString>

namespace archivos {
// Writes to a temporary file, flushes it to disk and renames it over `camino`.
bool escribirAtomico(const QString &camino, const QByteArray &datos, int modo = 0644);
// Copies a file, replacing the target; false when the copy fails.
bool copiar(const QString &origen, const QString &destino);
// Leaves `destino` with the bytes of `origen`: nothing is written when they are already there;
// a copy is renamed into place unsynced, for copies the source stays beside to be made again.
bool copiarSiDistinto(const QString &origen, const QString &destino);
} // namespace archivos
