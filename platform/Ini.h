#pragma once
// Small INI layer: case-insensitive section and key names, raw values (backslashes, commas
// and case kept), every other line of the file kept, one key written at a time.

#include <QString>

class ArchivoIni {
public:
    explicit ArchivoIni(QString camino) : camino_(std::move(camino)) {}
    const QString &camino() const { return camino_; }
    // The value as written, or `porDefecto` when the file, section or key is missing.
    QString leer(const QString &seccion, const QString &clave, const QString &porDefecto = {}) const;
    // Writes one key, creating the file (mode 0600) and section when missing.
    // Returns false when the file cannot be written.
    bool escribir(const QString &seccion, const QString &clave, const QString &valor);

private:
    QString camino_;
};
