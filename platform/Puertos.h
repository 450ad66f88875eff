#pragma once
// Device ports: the receipt printer and the cash drawer are logical ports ("COM1", "LPT1")
// that Config.Ini [Puertos] maps to a device path. A setting from the database only names
// the port; it never names a path.
//
//   [Puertos]
//   LPT1=/dev/usb/lp0            a device: written in place, never created nor truncated
//   COM1=archivo:/var/tmp/c.txt  a regular file on purpose: created when missing, appended

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Puertos {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &m) : std::runtime_error(m.toStdString()) {}
    QString mensaje() const { return QString::fromUtf8(what()); }
};

// A logical port name: letters followed by digits ("COM1", "LPT2"), at most 8 characters.
bool NombreValido(const QString &puerto);

struct Destino {
    QString camino;
    bool archivo = false; // a regular file named on purpose
};
// The mapping of the port in the given Config.Ini; throws when the name is not a port name
// or the port is not mapped.
Destino Resolver(const QString &puerto, const QString &configIni);

// Writes the bytes to the port in one go; throws on any failure.
void Escribir(const QString &puerto, const QByteArray &bytes, const QString &configIni);

} // namespace Puertos
