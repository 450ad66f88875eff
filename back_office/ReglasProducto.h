#pragma once
// Product rules without widgets or database: net values by tax class, price and margin,
// and the form of the codes a product is entered with.

#include "core/Medida.h"

#include <QString>

#include <array>
#include <optional>

namespace ReglasProducto {

// Tax class names by IMPUESTO, in list order.
inline constexpr std::array<const char *, 9> NombresImpuesto = {
    "I.V.A.", "Bebida", "Exento", "Cerveza", "Vino", "Pisco", "Licor", "Whisky", "Bebidas 2"};
inline constexpr int ImpuestoIVA = 0;
inline constexpr int ImpuestoExento = 2;

// VAT and the additional rate of each drink class, as fractions of 1 (index = IMPUESTO).
struct Tasas {
    double iva = 0;
    std::array<double, 9> adicional{};
};
// The rates of the shared settings.
Tasas TasasActuales();

struct Netos {
    double costoNeto = 0;
    double precioNeto = 0;
};
// Net cost keeps the additional tax and drops only the VAT; net price drops the VAT.
Netos Calcula_CostoNeto(int impuesto, double costo, double precio, const Tasas &tasas);

// A typed cost, margin or price (a decimal number >= 0 through the one reader of typed numbers:
// nan, inf and overflow are no numbers); nothing otherwise.
std::optional<double> Monto(const QString &texto);
// The same, with a minus sign allowed (a margin computed from a price below the cost).
std::optional<double> MontoConSigno(const QString &texto);
// A typed stock quantity (three decimals at most, >= 0).
std::optional<double> Cantidad(const QString &texto);
// Monto, with text that is not such a number counted as -1, as the screens check it.
double Numero(const QString &texto);
// Price from cost and margin, unrounded, written with up to 15 significant digits and at most
// the decimals a typed amount may carry, so the price reads back as typed.
QString PrecioDesdeMargen(double costo, double margen);
// The same price rounded to whole pesos, ties to even.
double PrecioRedondeado(double costo, double margen);
inline constexpr double MargenMaximo = 32000;
// Margin in percent from cost and price, capped at 32000; a zero cost gives the cap.
// Nothing when the cost is negative or the price not above 0.
std::optional<double> MargenDesdePrecio(double costo, double precio);

// A new basic code: exactly four ASCII digits, 0001 to 9999.
bool CodigoBasicoValido(const QString &codigo);

using Medida::EsPesable;

// How a typed code is looked up, in this order.
struct FormasBusqueda {
    bool basico = false;   // 4 characters: CODIDBASICO
    bool ampliado = false; // 1 to 6 characters: CODIDAMPLIADO
    bool barra = false;    // any text: CODBARRA
};
FormasBusqueda FormasDeCodigo(const QString &texto);

// Widths of the typed text columns of MAESPRDT.
inline constexpr int AnchoBarra = 15;
inline constexpr int AnchoAmpliado = 6;
inline constexpr int AnchoDescripcion = 50;

inline const char *const CostoInvalido = "Debe ingresar un valor de Costo mayor o igual a 0.";
inline const char *const MargenInvalido = "Margen debe ser mayor que 0%.";

// The fields of the product screen a save checks.
enum class Campo {
    CodBarra,
    CodAmpliado,
    Descripcion,
    Medida,
    TipoActivo,
    Impuesto,
    Costo,
    Margen,
    Familia,
    PrecioVenta,
    Stock
};

// A product as typed: texts as in their boxes, list positions (-1 none chosen).
struct Ficha {
    QString codBarra, codAmpliado, descripcion;
    int medida = -1, tipoActivo = -1, impuesto = -1, familia = -1;
    QString costo, margen, precioVenta;
    bool stockIngresado = false;
};

struct Falla {
    Campo campo;
    QString mensaje;
};

// The first field that keeps the product from being saved, with its message; nothing when it
// can be saved. Empty fields come first, then amounts typed and never confirmed with Enter,
// then texts that do not fit their column or carry control characters.
std::optional<Falla> Revisar(const Ficha &f);

} // namespace ReglasProducto
