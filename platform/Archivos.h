#pragma once
// File operations the system relies on: atomic writes and plain copies. What they write is the
// shop's user's alone (0600; a copied program 0700).

#include <QByteArray>
#include <QString>

namespace archivos {
// Writes to a temporary file, flushes it to disk and renames it over `camino`.
bool escribirAtomico(const QString &camino, const QByteArray &datos, int modo = 0600);
// Copies a file, replacing the target; false when the copy fails.
bool copiar(const QString &origen, const QString &destino);
// Leaves `destino` with the bytes of `origen`: nothing is written when they are already there;
// a copy is renamed into place unsynced, for copies the source stays beside to be made again.
bool copiarSiDistinto(const QString &origen, const QString &destino);
// Makes `carpeta` and everything under it the user's alone: folders 0700, files without the
// group's and others' bits; symbolic links are not followed. From then on this process makes
// its files and folders so (umask 077).
void hacerPrivada(const QString &carpeta);
} // namespace archivos
