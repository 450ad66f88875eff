/*
 * Keeps the reversible transform for the stored connection password and wraps libsodium's password
 * hashing for other passwords. The library is initialised once, on first use.
 */
#include "core/Claves.h"

#include <sodium.h>

namespace {

// Stored connection passwords depend on this order: it never changes.
const QString alfabeto =
    QStringLiteral("Q7wE2rTy9UiO4pAs1DfG8hJk3LzX6cVb0NmMqW5eRtYuIoPaSdFgHjKlZxCvBn");

bool iniciarSodio() {
    // A function-local static runs sodium_init only once. If that start fails, it stays failed and
    // every later Hash or Verificar call gives up.
    static const bool listo = sodium_init() >= 0;
    return listo;
}

} // namespace

namespace Claves {

QString Transformar(const QString &texto) {
    const int n = alfabeto.size();
    QString r;
    r.reserve(texto.size());
    for (int i = 1; i <= texto.size(); ++i) {
        int j = alfabeto.indexOf(texto.at(i - 1)) + 1;
        if (j == 0) {
            r += '*';
            continue;
        }
        // With n = 62, the 5th alphabet character at position 1 gives (5 + 2) % 62 = 7 and k = 55.
        // A sum that is a multiple of 62 gives k = 62, the last character.
        int k = n - ((j + 2 * i) % n); // 1-based, 1..n
        r += alfabeto.at(k - 1);
    }
    return r;
}

bool EnAlfabeto(const QString &texto) {
    for (QChar c : texto)
        if (!alfabeto.contains(c))
            return false;
    return true;
}

QString Hash(const QString &clave) {
    if (!iniciarSodio())
        return {};
    QByteArray c = clave.toUtf8();
    char salida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(salida, c.constData(), c.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(salida);
}

bool Verificar(const QString &clave, const QString &hash) {
    if (hash.isEmpty() || !iniciarSodio())
        return false;
    QByteArray h = hash.toLatin1();
    // The stored string must fit libsodium's buffer together with its terminating zero, so a
    // longer one is refused before verification.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    QByteArray c = clave.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), c.constData(), c.size()) == 0;
}

} // namespace Claves
