/*
 * Writes files by building a temporary copy beside the target and renaming it over the target, so
 * a reader sees either the old bytes or the new ones. escribirAtomico flushes the copy to disk
 * before the rename. copiarSiDistinto compares the bytes first and skips the flush. hacerPrivada
 * tightens the modes of an existing tree.
 */
#include "platform/Archivos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archivos {

namespace {

// Writes a temporary file beside `camino` and renames it over; `sincronizar` flushes it to
// disk first.
bool escribirYRenombrar(const QString &camino, const QByteArray &datos, int modo,
                        bool sincronizar) {
    QByteArray destino = QFile::encodeName(camino);
    // The pid suffix keeps two processes that write the same target from sharing a temporary.
    // Being in the same folder keeps the rename within one file system.
    QByteArray temp = destino + ".tmp" + QByteArray::number(getpid());
    int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, modo);
    if (fd < 0)
        return false;
    // fchmod sets the mode even when the umask stripped bits, or when a stale temporary of the
    // same name already existed, because O_CREAT's mode applies only to new files.
    fchmod(fd, modo);
    const char *p = datos.constData();
    qsizetype resta = datos.size();
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped. A zero
    // or failed write removes the temporary.
    while (resta > 0) {
        ssize_t n = ::write(fd, p, resta);
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.constData());
            return false;
        }
        p += n;
        resta -= n;
    }
    // When the flush or the close fails, the target is left untouched and the temporary is
    // removed.
    if ((sincronizar && ::fsync(fd) != 0) || ::close(fd) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // rename replaces the target in one step.
    if (::rename(temp.constData(), destino.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace

bool escribirAtomico(const QString &camino, const QByteArray &datos, int modo) {
    return escribirYRenombrar(camino, datos, modo, true);
}

bool copiar(const QString &origen, const QString &destino) {
    QFile f(origen);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray datos = f.readAll();
    // The copy gets 0700 only when the source is executable for this user, and 0600 otherwise.
    int modo = QFileInfo(origen).isExecutable() ? 0700 : 0600;
    return escribirAtomico(destino, datos, modo);
}

bool copiarSiDistinto(const QString &origen, const QString &destino) {
    QFile f(origen);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray datos = f.readAll();
    QFile actual(destino);
    // The sizes are compared before the target is read. A missing target has size 0, so an empty
    // source reaches the open, which fails, and the write then goes ahead.
    if (actual.size() == datos.size() && actual.open(QIODevice::ReadOnly) &&
        actual.readAll() == datos)
        return true;
    actual.close();
    return escribirYRenombrar(destino, datos, 0600, false);
}

void hacerPrivada(const QString &carpeta) {
    ::umask(077);
    const QByteArray raiz = QFile::encodeName(carpeta);
    struct stat st;
    // lstat does not follow links, so a link standing in for the folder is left alone.
    if (::lstat(raiz.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    ::chmod(raiz.constData(), 0700);
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray c = QFile::encodeName(it.next());
        if (::lstat(c.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        // Folders become 0700 and other entries keep only their owner bits, so 0755 becomes 0700
        // and 0644 becomes 0600. Because the comparison uses 07777, setuid and sticky bits are
        // cleared too. chmod runs only when the mode changes.
        const mode_t modo = S_ISDIR(st.st_mode) ? 0700 : (st.st_mode & 0700);
        if ((st.st_mode & 07777) != modo)
            ::chmod(c.constData(), modo);
    }
}

} // namespace archivos
