/*
 * Tests archivos::copiarSiDistinto. Afterwards the target holds the source bytes, and it is
 * replaced by a new file only when its contents differ. The source is left unchanged and no
 * temporary file remains. A missing source makes the call fail and leaves the target as it was.
 * The helpers write a file, read one, and take its inode number to tell replacement from no
 * change.
 */
#include "platform/Archivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

void escribir(const QString &camino, const QByteArray &datos) {
    QFile f(camino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(datos), datos.size());
}

QByteArray leer(const QString &camino) {
    QFile f(camino);
    // A missing file yields a marker text, so it never matches the expected bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
}

// Returns 0 when stat fails, as for a missing file. A different number afterwards means a new file
// was put in place.
ino_t nodo(const QString &camino) {
    struct stat s {};
    return ::stat(QFile::encodeName(camino).constData(), &s) == 0 ? s.st_ino : 0;
}

} // namespace

TEST(CopiarSiDistinto, DejaElDestinoConLosBytesDelOrigen) {
    // The same length with different bytes must still be rewritten, so length alone cannot decide.
    struct Caso {
        const char *nombre;
        std::optional<QByteArray> destino; // what the target holds before; none: missing
        bool reescrito;                    // a new file put in place
    } casos[] = {
        {"sin destino", std::nullopt, true},
        {"igual", QByteArray("BM imagen"), false},
        {"mismo largo, otros bytes", QByteArray("BM imagfn"), true},
        {"otro largo", QByteArray("BM"), true},
        {"vacio", QByteArray(), true},
    };
    for (const Caso &c : casos) {
        QTemporaryDir dir;
        const QString origen = dir.filePath("Log1.Dat"), destino = dir.filePath("Log1.bmp");
        escribir(origen, "BM imagen");
        if (c.destino)
            escribir(destino, *c.destino);
        // A missing target gives 0, so any file created by the call counts as rewritten.
        const ino_t antes = nodo(destino);
        EXPECT_TRUE(archivos::copiarSiDistinto(origen, destino)) << c.nombre;
        EXPECT_EQ(leer(destino), QByteArray("BM imagen")) << c.nombre;
        EXPECT_EQ(nodo(destino) != antes, c.reescrito) << c.nombre;
        EXPECT_EQ(leer(origen), QByteArray("BM imagen")) << c.nombre;
        // Only the source and the target remain, so any temporary file used for the copy was
        // removed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << c.nombre; // no temp left
    }
}

// The old target bytes must survive a failed copy.
TEST(CopiarSiDistinto, SinOrigenFallaYNoTocaElDestino) {
    QTemporaryDir dir;
    const QString destino = dir.filePath("Ini1.bmp");
    escribir(destino, "BM viejo");
    EXPECT_FALSE(archivos::copiarSiDistinto(dir.filePath("Ini1.Dat"), destino));
    EXPECT_EQ(leer(destino), QByteArray("BM viejo"));
}
