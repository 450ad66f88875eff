#pragma once
// Report runs: the one run sequence every screen follows (EjecutarInforme), reading what the
// options dialog gave, and the runners of the reports this version ships.

#include "platform/Informe.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>

#include <array>
#include <optional>

namespace bd {
class Transaccion;
}

namespace Informes {

// The parameter value that stands for all families, products or customers.
inline const char *const Todos = "-4000";
// "-4000" for "TODAS", an empty text or a single blank; the text itself otherwise.
QString ValorTodos(const QString &texto);

// Dates are typed day/month/year, the year with two or four digits; hours as h:mm[:ss].
std::optional<QDate> LeerFecha(const QString &texto);
std::optional<QTime> LeerHora(const QString &texto);
// A typed date with a typed hour; an empty or invalid hour means 00:00.
QDateTime FechaHora(const QString &fecha, const QString &hora = {});

struct Destino {
    Informe::Salida salida = Informe::Salida::Ventana;
    int copias = 1;
    QString archivoPdf; // for Salida::Pdf
};

// Runs a report of the report folder: hourglass, definition as stored, output, the formula
// when given (an alternative of the definition), the parameters by position, the options
// dialog closed, the run, the default cursor back. An error is shown and false returned.
bool EjecutarInforme(const QString &archivo, const QVector<Informe::Valor> &valores,
                     const QString &formula = {}, const Destino &destino = {});

// Runners of the reports shipped with this version.
inline const char *const FormulaCompNeg =
    R"({MAESPRDT.ESTADO} = "ACTIVO" and {MAESTOCK.ACTUALNEGOCIO} <= {MAESTOCK.MINNEGOCIO})";
inline const char *const FormulaCompSala =
    R"({MAESPRDT.ESTADO} = "ACTIVO" and {MAESTOCK.ACTUALSALA} <= {MAESTOCK.MINSALA})";

bool InformeSimple(const QString &archivo, const Destino &destino = {});
// "CompNeg.rpt" (shop) or "CompSala.rpt" (sales floor) for one family or all of them.
bool InformeCompras(bool sala, const QString &familia, const Destino &destino = {});

struct MovimientosStock {
    double inicial = 0, compras = 0, otrasEntradas = 0, ventas = 0, otrasSalidas = 0, final = 0;
};
bool InformeStock(const QString &codigo, const QString &descripcion, const QDate &desde,
                  const QDate &hasta, const MovimientosStock &m, const Destino &destino = {});

// Date-range reports: "FechaDesde" and "FechaHasta" as dates; "ListDeudor.rpt" takes whole
// days as date-times instead (from 00:00 up to, not including, 00:00 of the day after).
bool InformeFechas(const QString &archivo, const QDate &desde, const QDate &hasta,
                   const Destino &destino = {});
// A period of whole days as the date-times the reports compare with "<" at its end.
QDateTime InicioDia(const QDate &d);
QDateTime FinDia(const QDate &d);
bool InformeAjustesCaja(const QDateTime &desde, const QDateTime &hasta, const QString &caja,
                        const Destino &destino = {});
bool InformeAjustesStock(const QDate &desde, const QDate &hasta, int tipoOperacion,
                         const Destino &destino = {});
// "InfInven.rpt" or "InfCodi.rpt" for one family or all of them.
inline const char *const FormulaFamilia = "{MAESPRDT.FAMILIA} = {?Familia}";
bool InformeInventario(const QString &archivo, const QString &familia,
                       const Destino &destino = {});
// The period formula of the reports run for every product or customer.
inline const char *const FormulaPeriodo =
    "({TOTOPERC.FECHA} >= {?FechaIni}) and ({TOTOPERC.FECHA} <= {?FechaFin})";
bool InformeUtilProducto(const QString &codigo, const QDateTime &desde, const QDateTime &hasta,
                         const Destino &destino = {});
struct ClienteCartola {
    QString rut, codigo, nombre, fono, direccion;
    int primerPago = 0, segundoPago = 0;
};
bool InformeCartola(const ClienteCartola &c, const QDateTime &desde, const QDateTime &hasta,
                    const Destino &destino = {});
bool InformeVentasBrutas(const QDate &desde, const QDate &hasta, const QString &vendedor,
                         const QString &rango, const Destino &destino = {});
bool InformeRanking(const QString &desde, const QString &hasta, const QString &familia,
                    const Destino &destino = {});
bool InformeVentasFamilia(const QString &desde, const QString &hasta, const QString &familia,
                          const Destino &destino = {});
// "cuadrome.rpt" or "prodvendidos.rpt".
bool InformeCuadro(const QString &archivo, const QDate &desde, const QDate &hasta,
                   const Destino &destino = {});
struct CabeceraOperacion {
    int operacion = 0, documento = 0;
    QDateTime fecha;
    double subtotal = 0, descuento = 0, total = 0;
};
bool InformeDetalleOperacion(const CabeceraOperacion &c, const Destino &destino = {});

// The cash journal figures of one box between two date-times, positions 0 to 19 and 25 to 32
// of "InfMovCaja.rpt" (20 to 24 are the period and the cash box number). Nothing when the
// period has no rows.
using CifrasCaja = std::array<double, 33>;
// Where one journal row (or the sum of a code and cause) counts: its code's totals, then the
// figure of its cause.
void SumarMovCaja(CifrasCaja &c, int codigo, QStringView causa, double total);
std::optional<CifrasCaja> CifrasMovCaja(bd::Transaccion &t, const QDateTime &desde,
                                        const QDateTime &hasta, int caja);
// The parameter values of "InfMovCaja.rpt", by position: the 33 figures, the number of the box
// shown at 24, and its name after them (33).
QVector<Informe::Valor> ValoresMovCaja(const CifrasCaja &cifras, const QDate &fechaDesde,
                                       const QDate &fechaHasta, const QTime &horaDesde,
                                       const QTime &horaHasta, int numeroCaja,
                                       const QString &nombreCaja);
bool InformeMovCaja(const CifrasCaja &cifras, const QDate &fechaDesde, const QDate &fechaHasta,
                    const QTime &horaDesde, const QTime &horaHasta, int numeroCaja,
                    const QString &nombreCaja, const Destino &destino = {});

// The voucher of a filed purchase or return ("ComprobanteCompra.rpt" or
// "ComprobanteDevolucion.rpt"): the shop's name and address, the document number and the name,
// address and telephone of the supplier with this RUT (empty when there is none), every text in
// upper case.
bool ImprimeComprobante(int numero, const QString &rut, const QString &reporte,
                        const Destino &destino = {});

} // namespace Informes
