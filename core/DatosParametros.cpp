/*
 * Stores the settings screen's values in VARIOS through Varios, turning each switch into 1 or 0.
 */
#include "core/DatosParametros.h"

#include "core/Varios.h"
#include "platform/BaseDatos.h"

namespace DatosParametros {

namespace {
int unoOCero(bool b) { return b ? 1 : 0; }
} // namespace

void Grabar(bd::Transaccion &t, const Parametros &p) {
    using enum TipoVarios;
    // Two of these entries also carry the name given to them.
    Varios::FijarValor(t, DescuentoMaximo, QStringLiteral("MAXDESC"), p.descuentoMaximo);
    Varios::FijarValor(t, TraspasoSinBodega, QStringLiteral("SinBodega"), unoOCero(p.sinBodega));
    Varios::FijarTexto(t, PuertoGaveta, p.puertoGaveta);
    Varios::FijarValor(t, MediosDePago, unoOCero(p.mediosDePago));
    Varios::FijarValor(t, TipoDeVenta, unoOCero(p.tipoDeVenta));
    Varios::FijarValor(t, TipoImpresora, p.tipoImpresora);
    Varios::FijarTexto(t, PuertoImpresora, p.puertoImpresora);
    Varios::FijarValor(t, LargoBoleta, p.largoBoleta);
    // The hash and its percentage go into one entry.
    Varios::FijarTextoYValor(t, PermisoDescuento, p.permisoDescuento, p.porcDescuentoPermiso);
}

bool ValidarSaldo(bd::Transaccion &t) {
    const QVariant v = Varios::Valor(t, TipoVarios::ValidarSaldo);
    // A missing entry reads as off; any stored number other than 0 reads as on.
    return !v.isNull() && v.toDouble() != 0;
}

void FijarValidarSaldo(bd::Transaccion &t, bool activo) {
    Varios::FijarValor(t, TipoVarios::ValidarSaldo, unoOCero(activo));
}

QString EnlaceWeb(bd::Transaccion &t) {
    if (auto f = t.primera("select ENLACEWEB from CONFIG"))
        return (*f)[0].toString();
    return {};
}

} // namespace DatosParametros
