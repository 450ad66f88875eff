/*
 * Installs new copies of the separate updater program only after their Ed25519 signature checks
 * out against a key file, then starts and stops that program. InstalarNuevaCopia copies the file,
 * verifies the copy, sets permissions and renames it into place. Iniciar and Detener share one
 * file-level QProcess pointer: Iniciar replaces it, and Detener ends and clears it.
 */
#include "core/Actualizador.h"

#include "core/Rutas.h"
#include "platform/Archivos.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sodium.h>

namespace {
// Null whenever no started process is held, so Detener is then a no-op.
QProcess *proceso = nullptr;

// An unreadable or missing file gives an empty array, which the later size checks reject.
QByteArray leer(const QString &camino) {
    QFile f(camino);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

namespace Actualizador {

bool FirmaValida(const QByteArray &datos, const QByteArray &firma, const QByteArray &clave) {
    // libsodium must be initialised before any verification; a failed init counts as an invalid
    // signature.
    if (sodium_init() < 0)
        return false;
    // Sizes are checked first, so the verifier never reads past either buffer.
    if (firma.size() != crypto_sign_BYTES || clave.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(firma.constData()),
                                       reinterpret_cast<const unsigned char *>(datos.constData()),
                                       datos.size(),
                                       reinterpret_cast<const unsigned char *>(clave.constData())) ==
           0;
}

QByteArray ClavePublica() {
    QByteArray hex = leer(Rutas::En(Rutas::Utilitarios(), "actualizador.pub")).trimmed();
    QByteArray clave = QByteArray::fromHex(hex);
    // A key of the wrong length after hex decoding is treated as no key at all.
    return clave.size() == crypto_sign_PUBLICKEYBYTES ? clave : QByteArray();
}

bool InstalarNuevaCopia() {
    const QString nuevo = Rutas::ActualizadorNuevo();
    if (!QFileInfo::exists(nuevo))
        return false;
    QByteArray clave = ClavePublica();
    if (clave.isEmpty())
        return false;
    QByteArray firma = leer(Rutas::FirmaActualizadorNuevo());
    // The signature file may hold 64 raw bytes or 128 hex characters, optionally with whitespace.
    // For example, 128 hex characters plus a newline trim to 128 and decode to 64 bytes.
    if (firma.size() == 2 * crypto_sign_BYTES || firma.trimmed().size() == 2 * crypto_sign_BYTES)
        firma = QByteArray::fromHex(firma.trimmed());
    const QString destino = Rutas::Actualizador();
    const QString temporal = destino + ".nuevo";
    // Clears a leftover from an interrupted attempt before copying.
    QFile::remove(temporal);
    if (!archivos::copiar(nuevo, temporal))
        return false;
    // Verify what was copied, not the source, so a file swapped meanwhile is never run.
    if (!FirmaValida(leer(temporal), firma, clave)) {
        QFile::remove(temporal);
        return false;
    }
    // Owner rwx, group rx, others nothing, set before the rename so the file appears at its final
    // path already executable.
    QFile::setPermissions(temporal, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup);
    // The temporary file sits beside the destination, so rename replaces it in one step on the
    // same filesystem.
    if (::rename(QFile::encodeName(temporal).constData(),
                 QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(temporal);
        return false;
    }
    // The source and its signature are removed only on success; after any failure they stay for
    // the next start.
    QFile::remove(nuevo);
    QFile::remove(Rutas::FirmaActualizadorNuevo());
    return true;
}

void Iniciar() {
    const QString programa = Rutas::Actualizador();
    if (!QFileInfo(programa).isExecutable())
        return;
    // Any previously held process object is deleted before a new one is made.
    delete proceso;
    proceso = new QProcess;
    proceso->setProgram(programa);
    proceso->setWorkingDirectory(Rutas::Utilitarios());
    proceso->setProcessChannelMode(QProcess::ForwardedChannels);
    proceso->start();
    // A start that fails within 3 s leaves the pointer null.
    if (!proceso->waitForStarted(3000)) {
        delete proceso;
        proceso = nullptr;
    }
}

void Detener() {
    if (!proceso)
        return;
    // Polite stop first, 2 s grace, then kill with 1 s more.
    if (proceso->state() != QProcess::NotRunning) {
        proceso->terminate();
        if (!proceso->waitForFinished(2000)) {
            proceso->kill();
            proceso->waitForFinished(1000);
        }
    }
    delete proceso;
    proceso = nullptr;
}

} // namespace Actualizador
