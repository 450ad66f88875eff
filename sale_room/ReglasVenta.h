#pragma once
// Rules of the sale entry with no widget and no database: code classification, scale labels,
// the night surcharge, quantity checks, the merge of a line into a sale and its tax split.

#include "core/Medida.h"
#include "core/Modos.h"
#include "sale_room/LineaVenta.h"

#include <QString>
#include <QTime>
#include <QVector>

#include <optional>

namespace ReglasVenta {

// The three prompts of a code box.
inline const char *const PromptProducto = "Producto:";
inline const char *const PromptCantidad = "Cantidad:";
inline const char *const PromptValor = "Valor:";

using Medida::EsPesable;

// ---- What the typed text is, before any lookup ----
enum class ClaseEntrada { NotaVenta, Vacia, EtiquetaBalanza, Codigo };
ClaseEntrada Clasificar(const QString &texto, int ventana, bool cajaNota, bool terminalNota,
                        const QString &prefijoBalanza);

// Which product columns a code is tried against, in order.
struct Campos {
    bool basico = false;   // CODIDBASICO (exactly 4 characters)
    bool ampliado = false; // CODIDAMPLIADO (1 to 6 characters)
    bool barra = true;     // CODBARRA (any code)
};
Campos CamposBusqueda(const QString &texto);

// ---- Scale labels ----
struct Etiqueta {
    QString codigo;    // positions 4-7
    bool porValor;     // mode "VAL"
    double peso = 0;   // mode "CAN": kilograms, built from the digits
    double monto = 0;  // mode "VAL": whole pesos
    QString textoPeso; // "1,500" (mode "CAN"), with the shop's decimal comma
};
// Nothing when the weight or amount positions are not digits.
std::optional<Etiqueta> DecodificaEtiqueta(const QString &texto, ModoEtiqueta modo);

// ---- What a code box does with a text once the lookup is done (steps after the label) ----
enum class Accion {
    NoExiste,          // "Este producto no existe"
    ValorInvalido,     // "Valor ingresado no es válido"
    SinFraccionUnidad, // "No puede ingresar cantidad en fracciones."
    SinFraccionValor,  // "No puede ingresar valores en fracciones."
    MostrarProducto,   // a product code: register what is pending, then show it
    Cantidad,          // the quantity or amount of the product in hand
    Cotizar,           // "0": price check, drops the product in hand
    Desconocido,       // import or creation question
    NoIngresado,       // "Producto No Ingresado en la Base de Datos."
};
struct EstadoEntrada {
    QString prompt = PromptProducto;
    bool esperaCantidad = false;
    bool lineaPendiente = false;
    QString medida; // the unit box of the product in hand
    bool ventasPorValor = false;
};
// `encontrado`: the lookup found a product. `esperaCantidad` may be changed as the steps say.
Accion Decidir(const QString &texto, bool encontrado, EstadoEntrada &e);
QString MensajeDe(Accion a);

// A number typed in a code box, through the one reader of typed numbers: a quantity (three
// decimals at most) or, with `valor`, an amount in whole pesos; either may be negative.
std::optional<double> LeerTecleado(const QString &texto, bool valor);

// TOprVenta.ValidaEntero: a number that is 0 or more.
bool ValidaEntero(const QString &texto);

// ---- Night surcharge ----
// `ahora` is taken to the minute. A window with start before end applies inside it (both ends
// included); one that crosses midnight applies at or after the start or at or before the end;
// with both ends equal it always applies.
bool EnVentanaRecargo(const QTime &ahora, const QTime &inicio, const QTime &fin);
bool AplicaRecargo(const QTime &ahora, const QTime &inicio, const QTime &fin,
                   const QString &familia, const QString &familiasRecargo);

// ---- Valida_Cantidad ----
struct EntradaCantidad {
    QString texto; // the Cantidad box
    bool sobreescribe = false;
    bool ventasPorValor = false;
    QString medida;
    double precioMostrado = 0; // the Precio box
    double precioUnitario = 0; // PRECIOVENTA, surcharged when it applies
    bool hayStock = true;      // the product has a MAESTOCK row
};
struct ResultadoCantidad {
    bool aceptada = false;
    QString mensaje; // refusal text
    double cantidadLinea = 1;
    double subtotalLinea = 0;
    QString textoCantidad; // what the Cantidad box shows afterwards
};
ResultadoCantidad ValidaCantidad(const EntradaCantidad &e);
inline const char *const MensajePrecioCero =
    "El producto tiene precio 0: no se puede vender por valor.";

// The negative-quantity checks of a typed quantity or amount, before validation.
// `cantidadFila`: the quantity of this cash box's row of the product, when there is one.
QString ChequeaNegativo(double valor, const QString &prompt, std::optional<double> cantidadFila,
                        std::optional<double> precioFila);

// ---- Merge of a line into the sale ----
using ::LineaVenta;
struct Linea {
    QString codigo;
    QString descripcion;
    double precio = 0;
    double cantidad = 0;
    double subtotal = 0;
    double total = 0;
};
enum class Fusion { Insertar, Actualizar, Borrar, Rechazar };
struct ResultadoFusion {
    Fusion accion;
    LineaVenta fila; // the row to insert or the updated row
};
inline const char *const MensajeSoloPositivas =
    "Sólo se permiten cantidades positivas a menos que el producto ya haya sido ingresado.";
// A merged row keeps its DESCUENTO (at most its new SUBTOTAL) and TOTAL = SUBTOTAL - DESCUENTO.
ResultadoFusion Fusionar(const std::optional<LineaVenta> &existente, const Linea &l);

// ---- Taxable and exempt parts ----
struct FilaImpuesto {
    double total = 0;
    std::optional<int> impuesto; // nothing: the product is missing
};
struct AfectoExento {
    double afecto = 0;
    double exento = 0;
};
AfectoExento CalculaAfectoexento(const QVector<FilaImpuesto> &filas);

// ---- Critical stock alert ----
// Nothing when no alert is due (stock above the minimum).
std::optional<QString> MensajeAlerta(int stock, int minimo);
inline const char *const CabeceraAlerta = "Fecha Alerta\tCodigo Producto\tCodigo Barra\tDescripcion"
                                          "\tSaldo Actual\tStock Minimo\tMensaje";

} // namespace ReglasVenta
