#pragma once
// The event data: events, their consumption and crew, and the bill that splits the
// consumption among the crew as passbook credit. Each write is one transaction of the data
// module it is given; database errors reach the caller with nothing written.

#include <QDateTime>
#include <QString>

#include <vector>

class TMainDataModule;
class ModeloTabla;
namespace bd {
class Transaccion;
}

namespace DatosEventos {

struct Evento {
    int codigo = 0;
    QString nombre;
};
// The grids of the pro-rata screen: an event's consumed products (TRXSEVENTO, every column)
// and its crew (code, RUT, name).
void CargarConsumo(bd::Transaccion &t, ModeloTabla &m, int codigo);
void CargarTripulacion(bd::Transaccion &t, ModeloTabla &m, int codigo);

// The open events (ESTADO 0) in order of creation.
std::vector<Evento> Abiertos(TMainDataModule &dm);
// An event, open or billed, already has this name (letter case counts).
bool NombreUsado(TMainDataModule &dm, const QString &nombre);

// Longest event name stored.
inline constexpr int LargoNombre = 40;

struct Consumo {
    int codigo = 0; // the event chosen; ignored when `nuevo` is set
    QString nuevo;  // name of an event created together with this consumption
    int venta = 1;  // the sale window whose lines are charged
    QString caja;   // this cash box's name
    int vendedor = 0;
};
struct ResultadoConsumo {
    enum Estado {
        Registrado,
        Facturado,     // the event was billed meanwhile
        NombreUsado,   // another till created an event of that name meanwhile
        FaltaProducto, // a line's product is not in the catalogue
    } estado = Registrado;
    int codigo = 0;   // the event charged
    QString producto; // the missing product
};
// The sale window's lines of this cash box become the event's consumption, all or none: each
// product's row grows by the line (relative update) or is added, its discount being the line's
// SUBTOTAL less its TOTAL; the window's lines and its promotion quantities go. No operation,
// stock, receipt or cash row is written.
ResultadoConsumo RegistrarConsumo(TMainDataModule &dm, const Consumo &c);

struct Tripulante {
    QString rut, nombre;
};
std::vector<Tripulante> Tripulacion(TMainDataModule &dm, int codigo);
// What the event's consumption was charged: its SUBTOTAL less its DESCUENTO.
double TotalConsumo(TMainDataModule &dm, int codigo);

enum class CambioTripulacion { Hecho, Repetido, Ausente, Facturado };
// Crew changes commit at once; a billed event's crew does not change.
CambioTripulacion AgregarTripulante(TMainDataModule &dm, int codigo, const QString &rut,
                                    const QString &nombre);
CambioTripulacion EliminarTripulante(TMainDataModule &dm, int codigo, const QString &rut);

struct Factura {
    int codigo = 0;
    QString nombre;
    double total = 0;          // the total the screen showed
    std::vector<QString> ruts; // the crew the screen showed
    QString usuario;
};
struct ResultadoFactura {
    enum Estado {
        Facturada,
        YaFacturada, // billed meanwhile (by another till)
        Cambiada,    // consumption or crew differ from the screen: nothing written
        SinTripulantes,
    } estado = Facturada;
    int operacion = 0;                   // the bill's operation number
    double total = 0;                    // the consumption's total as read in the transaction
    std::vector<Tripulante> tripulacion; // the crew as read there
};
// One transaction: the event goes from open to billed (only while open), consumption and crew
// are read there and compared with the screen's, the operation (type 1, payment kind 3) with
// its lines from the consumption, stock lowered by relative updates with their TRXSTOCK rows,
// and each member's share as a passbook line, a raised debt (a TOTDEUDA row made when
// missing) and a log row. Numbers come from GEN_TOTOPERC and GEN_OPDEUDA.
ResultadoFactura Facturar(TMainDataModule &dm, const Factura &f);

// The two halves of the bill, inside its transaction: the operation with its lines and stock
// moves (its number returned), then the members' shares.
int GrabaProdProrata(bd::Transaccion &t, const Factura &f, double total, const QDateTime &ahora);
void AsignaCredito(bd::Transaccion &t, const Factura &f, int operacion, double total,
                   const std::vector<Tripulante> &tripulacion, const QDateTime &ahora);

} // namespace DatosEventos
