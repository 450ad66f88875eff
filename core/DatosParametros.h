#pragma once
// The shop's operating settings that the settings screen stores in VARIOS, and the web panel's
// address.

#include <QString>

namespace bd {
class Transaccion;
}

namespace DatosParametros {

// What the settings screen saves when it closes.
struct Parametros {
    double descuentoMaximo = 0;
    bool sinBodega = false;
    QString puertoGaveta;
    bool mediosDePago = false;
    bool tipoDeVenta = false;
    double tipoImpresora = 0;
    QString puertoImpresora;
    double largoBoleta = 0;
    QString permisoDescuento; // the code's hash, or empty for none
    double porcDescuentoPermiso = 0;
};

// Writes every setting inside the caller's transaction: all of them commit or none.
void Grabar(bd::Transaccion &t, const Parametros &p);

// The stored stock-balance check switch.
bool ValidarSaldo(bd::Transaccion &t);
void FijarValidarSaldo(bd::Transaccion &t, bool activo);

// The web panel's address (CONFIG.ENLACEWEB); empty when there is none.
QString EnlaceWeb(bd::Transaccion &t);

} // namespace DatosParametros
