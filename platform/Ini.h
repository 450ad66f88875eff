#pragma once
// Small INI layer: case-insensitive section and key names, raw values (backslashes, commas
// and case kept; blanks around them dropped), every other line of the file kept. The file is
// read once, when first asked; every write replaces it as a whole (temporary file, renamed).

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class ArchivoIni {
public:
    explicit ArchivoIni(QString camino) : camino_(std::move(camino)) {}
    const QString &camino() const { return camino_; }
    // The value as written, or `porDefecto` when the file, section or key is missing.
    QString leer(const QString &seccion, const QString &clave,
                 const QString &porDefecto = {}) const;
    bool tieneSeccion(const QString &seccion) const;
    // Whether the section holds the key, even with an empty value.
    bool tieneClave(const QString &seccion, const QString &clave) const;
    // False when the file is there but cannot be read (a missing file reads as empty).
    bool legible() const;
    // Writes one key, creating the file (mode 0600) and section when missing.
    // Returns false when the file cannot be read or written.
    bool escribir(const QString &seccion, const QString &clave, const QString &valor);
    // Writes several keys of one section in one replacement of the file.
    bool escribir(const QString &seccion, const QVector<QPair<QString, QString>> &claves);

private:
    const QStringList &lineas() const;
    QString camino_;
    mutable std::optional<QStringList> lineas_;
    mutable bool ilegible_ = false;
};
