#pragma once
// The kinds the shop's rows keep as numbers: an operation's type, its payment kind, a
// customer's credit kind and state, the credit kind of one sale, the cash journal's codes and
// a sale note's state. Each value is the number stored in the database, which older rows hold
// too: never renumber.

#include <type_traits>

// An operation's type (TIPOOPERACION of TOTOPERC, TRXSTOCK, TRXDDBOL and OPDEUDA; the input
// TIPOVENTA of REGISTRAVENTA).
enum class TipoOperacion : int {
    VentaContado = 0,
    VentaCredito = 1, // also an event's bill and a table account
    Merma = 2,
    DevolucionContado = 3,
    Donacion = 4,
    UsoDueno = 5,
    EnvaseEntra = 6, // returnable containers come back: the deposit goes out of the drawer
    EnvaseSale = 7,  // containers leave with the goods: their deposit comes in
    Compra = 8,
    TraspasoSala = 9, // warehouse to sales floor
    AjustePositivo = 10,
    AjusteNegativo = 11,
    DevolucionProveedor = 12,
    NotaVenta = 16,
    DevolucionCredito = 25,
    VentaReportes = 27, // written by no screen; the reports count it as a sale
    CreditoEvento = 28, // a sale charged to an event; its rows are stored as a credit sale
};

// An operation's payment kind (FORMAPAGO of TOTOPERC; TIPOPAGO of REGISTRACREDITO), in the
// order of the operation screen's "Pago:" list.
enum class TipoPago : int {
    Mesa = 0,
    Contado = 1,
    Credito = 2,
    ContadoCredito = 3, // "Ctdo/Crdto": part cash, part receipt credit
};

// The credit a customer may take (TIPOCREDITO of MAESDEUR), in the order of its list.
enum class TipoCredito : int {
    Boleta = 0,  // amounts owed
    Libreta = 1, // goods owed, in the passbook
    BolLib = 2,
    Ninguno = 3,
};

// The state of a customer's credit (ESTADOCREDITO of MAESDEUR), in the order of its list.
enum class EstadoCredito : int {
    HabBoleta = 0,
    HabLibreta = 1,
    HabAmbos = 2,
    Cerrado = 3,
};

// The credit kind of one sale, handed from the operation screen to the credit dialog and
// given to REGISTRAVENTA as TIPOCREDITOAUX.
enum class TipoCreditoVenta : int {
    Boleta = 0, // receipt credit, also a table account
    Libreta = 1,
    ParteContado = 2, // part cash, part receipt credit
};

// The state of a sale note (TIPODOC of its TOTOPERC row).
enum class EstadoNota : int {
    Pendiente = 0,
    Procesada = 1, // charged at a till
    Anulada = 2,
};

// The code of a cash journal row (CODOPERACION of TRXCAJA). A sale-room operation books under
// its own type; the others under these.
enum class CodigoCaja : int {
    VentaContado = 0,
    VentaCredito = 1,
    DevolucionContado = 3, // money out
    EnvaseEntra = 6,       // money out
    EnvaseSale = 7,        // money in
    DevolucionCredito = 25,
    Salida = -1,      // an authorised cash adjustment out
    Entrada = 10,     // an authorised cash adjustment in
    PagoBoleta = 15,  // a payment of receipt credit, or of receipt and passbook debt at once
    PagoLibreta = 16, // a payment of passbook credit
    OtroIngreso = 17, // written by no screen; the cash report counts it as income
};

// The number a kind is stored as.
template <typename E>
    requires std::is_enum_v<E>
constexpr int Guardado(E tipo) {
    return static_cast<int>(tipo);
}

// Whether a stored number is one of the kinds named.
template <typename E, typename... Otros>
    requires(std::is_enum_v<E> && (std::is_same_v<E, Otros> && ...))
constexpr bool Es(int numero, E tipo, Otros... otros) {
    return numero == Guardado(tipo) || ((numero == Guardado(otros)) || ...);
}
