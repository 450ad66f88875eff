#pragma once
// The VARIOS settings rows: their kinds, the one place that reads and writes them, and how
// they become the shop's settings (Ajustes). Also the per-box rows of VARIOSCORRE.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <stdexcept>

namespace bd {
class Transaccion;
}

// The kind of a VARIOS row (its TIPOITEM).
enum class TipoVarios : int {
    Tasa = 0, // the named tax rates and "Puntos"
    MinimoBoleta = 1,
    Familia = 2,
    Copias = 3,
    CodigoBalanza = 4,
    NombreNegocio = 5,
    DireccionNegocio = 6,
    ValidarSaldo = 7,
    DescuentoMaximo = 8,
    EnlaceAyuda1 = 9,
    EnlaceAyuda2 = 10,
    EnlaceAyuda3 = 11,
    EditaFamilias = 14,
    PuntosActivos = 15,
    ListaCompras = 16,
    TipoImpresora = 17,
    ColorEtiquetas = 18,
    TraspasoSinBodega = 19,
    PuertoImpresora = 22,
    LargoBoleta = 23,
    PuertoGaveta = 24,
    VisorProductos = 25,
    MediosDePago = 26,
    ExportaArchivos = 27,
    PermisoDescuento = 28,
    ModoNotaVenta = 29,
    ModoBoletaFiscal = 30,
    RecargoNocturno = 31,
    RedondeoTotal = 32,
    TipoDeVenta = 33,
    VisorSaldos = 34,
    PrimeraFuente = 100, // the font rows run from here to UltimaFuente
    UltimaFuente = 110,
};

// The item of a VARIOSCORRE row (one row per box and item).
enum class ItemCaja : int {
    Impresora = 1, // the printer whose receipt counter the box uses
};

struct FilaVarios {
    QString item;
    QVariant valor; // null allowed
    int tipo = 0;   // a TipoVarios; kept as the stored number, unknown kinds included
};

// A setting whose text cannot be converted stops the load with this error.
class ErrorConversion : public std::runtime_error {
public:
    explicit ErrorConversion(const QString &m) : std::runtime_error(m.toStdString()) {}
    QString mensaje() const { return QString::fromUtf8(what()); }
};

namespace Varios {

// Reads. Each works inside the caller's transaction.

// Every row in table order.
QVector<FilaVarios> Filas(bd::Transaccion &t);
// The distinct texts of the font rows.
QStringList ArchivosFuente(bd::Transaccion &t);
// The family names in table order.
QStringList Familias(bd::Transaccion &t);
// The value of the first row of this kind; null when there is none.
QVariant Valor(bd::Transaccion &t, TipoVarios tipo);
// The receipt copies (the "Copias" row, whatever its kind); null when there is none.
QVariant Copias(bd::Transaccion &t);

// Writes. Each works inside the caller's transaction, so a save that changes several rows
// commits them together or not at all. Each returns the rows it changed.

// VALOR of every row of this kind.
int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QVariant &valor);
// VALOR of the row of this kind named `item`.
int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QString &item, const QVariant &valor);
// ITEM (the row's text) of every row of this kind.
int FijarTexto(bd::Transaccion &t, TipoVarios tipo, const QString &texto);
// ITEM and VALOR of every row of this kind.
int FijarTextoYValor(bd::Transaccion &t, TipoVarios tipo, const QString &texto,
                     const QVariant &valor);

// Families: a new one has no surcharge mark (null VALOR).
void AgregarFamilia(bd::Transaccion &t, const QString &nombre);
int RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo);
int EliminarFamilia(bd::Transaccion &t, const QString &nombre);

// VARIOSCORRE: the box's row of `item`; nullopt when the box has none (its text may be null).
std::optional<QVariant> DeCaja(bd::Transaccion &t, ItemCaja item, const QString &caja);
// Gives the box a printer when it has no row, or a row without text; a set one stays.
void AsegurarImpresoraDeCaja(bd::Transaccion &t, const QString &caja, const QString &impresora,
                             const QString &descripcion);

// Applies the rows in table order. A bad colour (type 18) or a bad surcharge window (type 31)
// leaves its own setting as it was (no surcharge for a bad window), every other row is still
// applied, and then the first such error is thrown as ErrorConversion.
// `existeArchivoFuente` tells whether a font setting names a file in the utilities folder.
void Aplicar(const QVector<FilaVarios> &filas, bool (*existeArchivoFuente)(const QString &));

// A colour as the settings write it: a Delphi name ("clNavy"), a number (BGR) or "$00BBGGRR",
// or a Qt name / "#rrggbb". Throws ErrorConversion when it is none of them.
QColor Color(const QString &texto);

} // namespace Varios
