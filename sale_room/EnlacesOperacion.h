#pragma once
// What the operation screen needs from screens built elsewhere (sale entry, receipts, sounds,
// the cancelled-sales log, sale notes, points, credit). The program's wiring installs every
// one (a test checks it) and tests put doubles in place; the defaults of the screens report
// the programming error, the others do nothing harmful.

#include "core/Modos.h"
#include "core/Pendientes.h"
#include "platform/Dialogos.h"
#include "sale_room/EstadoVenta.h"

#include <QString>

#include <functional>

namespace EnlacesOperacion {

// Shows the sale-entry screen modally on sale 1..3, adding its lines to the sale's figures in
// `totales`; returns how it ended.
inline std::function<SalidaIngreso(int venta, TotalesVentas &totales)> MostrarIngresoProductoVenta =
    [](int, TotalesVentas &) {
        Ganchos::SinInstalar("MostrarIngresoProductoVenta");
        return SalidaIngreso{.continua = false};
    };
// The seller code typed in the window of sale 1..3 of the sale-entry screen.
inline std::function<QString(int venta)> VendedorVenta = [](int) { return QStringLiteral("1"); };
// True when the sale-entry screen shows a subtotal for sale 1..3.
inline std::function<bool(int venta)> SubtotalVisible = [](int) { return false; };
// The sale-entry screen's "&Imprimir Boleta" box.
inline std::function<bool()> ImprimirBoletaMarcada = [] { return false; };
// Prints the receipt of the operation just saved, by TipoImpresora. Returns false when the
// text receipt printer failed.
inline std::function<bool(ModoImpresion tipoImpresora)> ImprimirPendiente = [](ModoImpresion) {
    return true;
};
// The sale-note ticket of a sale-note terminal.
inline std::function<void(double total, int boleta, int nota, int venta)> ImprimirTicketNota =
    [](double, int, int, int) {};
// Appends this cash box's lines of sale 1..3 to the cancelled-sales log.
inline std::function<void(int venta)> RegistrarVentaAnulada = [](int) {};
inline std::function<void()> SonarAborto = [] {};
inline std::function<void()> SonarGrabar = [] {};
inline std::function<void()> SonarCotizacion = [] {};
// The after-sale jingle; returns false when it could not be played.
inline std::function<bool()> SonarMusicaEspecial = [] { return true; };
// Opens the cash drawer (the operation screen's Timer3 calls it).
inline std::function<void()> AbrirGaveta = [] {};
// The cause dialog of a non-sale movement of the type shown ("Merma", "Dev.Contado", ...);
// true when accepted (it leaves the responsible operator and the cause).
MORVANTA_ENLACE(MostrarMerma, bool(const QString &tipo, QString &idAux, QString &causaAux));
// Changes the proposed receipt number (F2 in Boleta).
MORVANTA_ENLACE(CambiarBoleta, void(QString &boleta));
// Last-operation window (F5), sale-note dialog (Ctrl+F8, F12), promotions (F2 in the grid).
MORVANTA_ENLACE(MostrarUltimoVuelto, void());
MORVANTA_ENLACE(MostrarNotaVenta, void());
MORVANTA_ENLACE(MostrarPromociones, void());
// Asks "¿ IMPRIMIR NOTA DE VENTA?" on a sale-note terminal; true for "&Si".
inline std::function<bool()> AceptarNotaVenta = [] {
    return Dialogos::Pregunta(QString::fromUtf8("¿ IMPRIMIR NOTA DE VENTA?"));
};
// Help map with a screen code.
inline std::function<void(int codigo)> MostrarAyuda = [](int) {};

// The hooks above with a default of their own, on the list the wiring test checks.
inline const bool Registrados =
    Ganchos::Registrar("MostrarIngresoProductoVenta", MostrarIngresoProductoVenta) &&
    Ganchos::Registrar("VendedorVenta", VendedorVenta) &&
    Ganchos::Registrar("SubtotalVisible", SubtotalVisible) &&
    Ganchos::Registrar("ImprimirBoletaMarcada", ImprimirBoletaMarcada) &&
    Ganchos::Registrar("ImprimirPendiente", ImprimirPendiente) &&
    Ganchos::Registrar("ImprimirTicketNota", ImprimirTicketNota) &&
    Ganchos::Registrar("RegistrarVentaAnulada", RegistrarVentaAnulada) &&
    Ganchos::Registrar("SonarAborto", SonarAborto) &&
    Ganchos::Registrar("SonarGrabar", SonarGrabar) &&
    Ganchos::Registrar("SonarCotizacion", SonarCotizacion) &&
    Ganchos::Registrar("SonarMusicaEspecial", SonarMusicaEspecial) &&
    Ganchos::Registrar("AbrirGaveta", AbrirGaveta) &&
    Ganchos::Registrar("AceptarNotaVenta", AceptarNotaVenta) &&
    Ganchos::Registrar("MostrarAyuda", MostrarAyuda);

} // namespace EnlacesOperacion
