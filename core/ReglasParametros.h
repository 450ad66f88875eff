#pragma once
// Rules of the shop settings screen without widgets: what keeps the settings from being saved.

#include <QString>

#include <optional>

namespace ReglasParametros {

// The fields a save checks, in the order it checks them.
enum class Campo { DescuentoMaximo, TipoImpresora, Puerto, LargoBoleta, PuertoGaveta, Descuento };

// The settings as typed.
struct Ficha {
    QString descuentoMaximo, tipoImpresora, puerto, largoBoleta, puertoGaveta;
    QString permisoDescuento; // the discount permission code box
    QString porcDescuento;    // the discount that code grants, in percent
    bool modoFiscal = false;  // receipts go to the fiscal printer
};

struct Falla {
    Campo campo;
    QString mensaje;
};

// The message refusing a receipt printer port; empty when the port is a port name (and, for the
// fiscal printer, names its COM number from the fourth character).
QString ErrorPuerto(const QString &puerto, bool modoFiscal);

// The first field that keeps the settings from being saved, with its message; nothing when they
// can be saved. The ports are read without their surrounding blanks.
std::optional<Falla> Revisar(const Ficha &f);

} // namespace ReglasParametros
