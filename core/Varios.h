#pragma once
// Reads the VARIOS rows into the shared settings of Definic.

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVector>

#include <stdexcept>

struct FilaVarios {
    QString item;
    QVariant valor; // null allowed
    int tipo = 0;
};

// A setting whose text cannot be converted stops the load with this error.
class ErrorConversion : public std::runtime_error {
public:
    explicit ErrorConversion(const QString &m) : std::runtime_error(m.toStdString()) {}
    QString mensaje() const { return QString::fromUtf8(what()); }
};

namespace Varios {

// Applies the rows in table order. A bad colour (type 18) or a bad surcharge window (type 31)
// leaves its own setting as it was (no surcharge for a bad window), every other row is still
// applied, and then the first such error is thrown as ErrorConversion.
// `existeArchivoFuente` tells whether a font setting names a file in the utilities folder.
void Aplicar(const QVector<FilaVarios> &filas, bool (*existeArchivoFuente)(const QString &));

// A colour as the settings write it: a Delphi name ("clNavy"), a number (BGR) or "$00BBGGRR",
// or a Qt name / "#rrggbb". Throws ErrorConversion when it is none of them.
QColor Color(const QString &texto);

} // namespace Varios
