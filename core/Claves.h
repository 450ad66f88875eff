#pragma once
// Passwords: operator passwords and the discount permission code are kept as Argon2id hashes;
// the connection password of Config.Ini must be recoverable and keeps the reversible transform.

#include <QString>

namespace Claves {

// The reversible, position-dependent substitution over the program's 62-character alphabet.
// It is its own inverse for texts made only of alphabet characters; others become "*".
QString Transformar(const QString &texto);
// True when every character of the text belongs to the transform's alphabet.
bool EnAlfabeto(const QString &texto);

// Argon2id hash in the libsodium string form; empty when hashing fails.
QString Hash(const QString &clave);
// Compares a typed password with a stored hash; false for an empty or malformed hash.
bool Verificar(const QString &clave, const QString &hash);

} // namespace Claves
