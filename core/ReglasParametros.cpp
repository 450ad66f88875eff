/*
 * Checks typed shop settings and the receipt printer port, returning the first failing field with
 * its message.
 */
#include "core/ReglasParametros.h"

#include "platform/Numero.h"
#include "platform/Puertos.h"

namespace ReglasParametros {

namespace {
const char *const ValorPuerto = "Debe ingresar un valor válido para Puerto.";
}

QString ErrorPuerto(const QString &puerto, bool modoFiscal) {
    bool valido = Puertos::NombreValido(puerto);
    // The fiscal printer's COM number is read from the fourth character.
    if (valido && modoFiscal)
        valido = puerto.size() >= 4 && puerto.at(3).isDigit();
    return valido ? QString() : QString::fromUtf8(ValorPuerto);
}

std::optional<Falla> Revisar(const Ficha &f) {
    using Numero::Clase;
    const QString gaveta = f.puertoGaveta.trimmed();
    const char *const sinPorcentaje =
        "Si ingreso un permiso de descuento, debe ingresar un % de descuento";
    // Every check is evaluated while the table is built, and its order, which is the Campo order,
    // decides which failure is reported; an empty drawer port passes.
    const struct {
        bool valido;
        Campo campo;
        const char *mensaje;
    } casos[] = {
        {Numero::Leer(f.descuentoMaximo, Clase::Decimal).has_value(), Campo::DescuentoMaximo,
         "Valor de Descuento Incorrecto."},
        {Numero::Leer(f.tipoImpresora, Clase::Pesos).has_value(), Campo::TipoImpresora,
         "Debe ingresar un valor válido para Tipo."},
        {ErrorPuerto(f.puerto.trimmed(), f.modoFiscal).isEmpty(), Campo::Puerto, ValorPuerto},
        {Numero::Leer(f.largoBoleta, Clase::Pesos).has_value(), Campo::LargoBoleta,
         "Debe ingresar un valor válido para Largo."},
        {gaveta.isEmpty() || Puertos::NombreValido(gaveta), Campo::PuertoGaveta,
         "Debe ingresar un valor válido para Puerto Gaveta."},
        {f.permisoDescuento.isEmpty() || !f.porcDescuento.trimmed().isEmpty(), Campo::Descuento,
         sinPorcentaje},
        {Numero::LeerOCero(f.porcDescuento, Clase::Decimal).has_value(), Campo::Descuento,
         sinPorcentaje},
    };
    // Only the first false entry is returned. The two Descuento entries share a message: a
    // permission code needs a percentage, and the percentage must read through LeerOCero.
    for (const auto &c : casos)
        if (!c.valido)
            return Falla{c.campo, QString::fromUtf8(c.mensaje)};
    return std::nullopt;
}

} // namespace ReglasParametros
