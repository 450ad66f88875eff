/*
 * Checks that Guardado turns each value of the operation, payment, credit, credit state, credit
 * sale, note and cash-code kinds into its fixed stored number, and that Es matches a raw stored
 * number against one or more kinds. Each test builds a table of name, converted value and expected
 * number and passes it to revisar, which checks every entry. The cash-code test also requires the
 * six codes shared with operations to convert to the same number as their operation.
 */
#include "core/Tipos.h"

#include <gtest/gtest.h>

#include <utility>

// Every kind against the number the shop's rows keep for it: a renumbered kind would read old
// rows as another kind and write new ones that the reports and the procedures misread.

namespace {
// nombre labels a failure, valor is what Guardado gave, and guardado is the number the rows hold.
struct Caso {
    const char *nombre;
    int valor;
    int guardado;
};
// EXPECT rather than ASSERT, so every entry is checked and each mismatch is reported by its name.
void revisar(std::initializer_list<Caso> casos) {
    for (const Caso &c : casos)
        EXPECT_EQ(c.valor, c.guardado) << c.nombre;
}
} // namespace

TEST(Tipos, Operacion) {
    using T = TipoOperacion;
    // The numbers are not contiguous: 13 to 15, 17 to 24 and 26 have no kind in this list.
    revisar({{"VentaContado", Guardado(T::VentaContado), 0},
             {"VentaCredito", Guardado(T::VentaCredito), 1},
             {"Merma", Guardado(T::Merma), 2},
             {"DevolucionContado", Guardado(T::DevolucionContado), 3},
             {"Donacion", Guardado(T::Donacion), 4},
             {"UsoDueno", Guardado(T::UsoDueno), 5},
             {"EnvaseEntra", Guardado(T::EnvaseEntra), 6},
             {"EnvaseSale", Guardado(T::EnvaseSale), 7},
             {"Compra", Guardado(T::Compra), 8},
             {"TraspasoSala", Guardado(T::TraspasoSala), 9},
             {"AjustePositivo", Guardado(T::AjustePositivo), 10},
             {"AjusteNegativo", Guardado(T::AjusteNegativo), 11},
             {"DevolucionProveedor", Guardado(T::DevolucionProveedor), 12},
             {"NotaVenta", Guardado(T::NotaVenta), 16},
             {"DevolucionCredito", Guardado(T::DevolucionCredito), 25},
             {"VentaReportes", Guardado(T::VentaReportes), 27},
             {"CreditoEvento", Guardado(T::CreditoEvento), 28}});
}

// Several kinds reuse 0 to 3; each is its own enum, so the same number in two of them is no clash.
TEST(Tipos, PagoYCredito) {
    revisar({{"Pago Mesa", Guardado(TipoPago::Mesa), 0},
             {"Pago Contado", Guardado(TipoPago::Contado), 1},
             {"Pago Credito", Guardado(TipoPago::Credito), 2},
             {"Pago ContadoCredito", Guardado(TipoPago::ContadoCredito), 3},
             {"Credito Boleta", Guardado(TipoCredito::Boleta), 0},
             {"Credito Libreta", Guardado(TipoCredito::Libreta), 1},
             {"Credito BolLib", Guardado(TipoCredito::BolLib), 2},
             {"Credito Ninguno", Guardado(TipoCredito::Ninguno), 3},
             {"Estado HabBoleta", Guardado(EstadoCredito::HabBoleta), 0},
             {"Estado HabLibreta", Guardado(EstadoCredito::HabLibreta), 1},
             {"Estado HabAmbos", Guardado(EstadoCredito::HabAmbos), 2},
             {"Estado Cerrado", Guardado(EstadoCredito::Cerrado), 3},
             {"Venta Boleta", Guardado(TipoCreditoVenta::Boleta), 0},
             {"Venta Libreta", Guardado(TipoCreditoVenta::Libreta), 1},
             {"Venta ParteContado", Guardado(TipoCreditoVenta::ParteContado), 2},
             {"Nota Pendiente", Guardado(EstadoNota::Pendiente), 0},
             {"Nota Procesada", Guardado(EstadoNota::Procesada), 1},
             {"Nota Anulada", Guardado(EstadoNota::Anulada), 2}});
}

TEST(Tipos, CodigoCaja) {
    using C = CodigoCaja;
    // Salida is the only negative number here; Entrada's 10 and PagoLibreta's 16 equal
    // AjustePositivo and NotaVenta among operations, but they belong to a different kind.
    revisar({{"VentaContado", Guardado(C::VentaContado), 0},
             {"VentaCredito", Guardado(C::VentaCredito), 1},
             {"DevolucionContado", Guardado(C::DevolucionContado), 3},
             {"EnvaseEntra", Guardado(C::EnvaseEntra), 6},
             {"EnvaseSale", Guardado(C::EnvaseSale), 7},
             {"DevolucionCredito", Guardado(C::DevolucionCredito), 25},
             {"Salida", Guardado(C::Salida), -1},
             {"Entrada", Guardado(C::Entrada), 10},
             {"PagoBoleta", Guardado(C::PagoBoleta), 15},
             {"PagoLibreta", Guardado(C::PagoLibreta), 16},
             {"OtroIngreso", Guardado(C::OtroIngreso), 17}});
    // A sale-room operation books under its own type.
    using T = TipoOperacion;
    const std::pair<C, T> propios[] = {{C::VentaContado, T::VentaContado},
                                       {C::VentaCredito, T::VentaCredito},
                                       {C::DevolucionContado, T::DevolucionContado},
                                       {C::EnvaseEntra, T::EnvaseEntra},
                                       {C::EnvaseSale, T::EnvaseSale},
                                       {C::DevolucionCredito, T::DevolucionCredito}};
    // For example, DevolucionCredito must be 25 both as a cash code and as an operation; the
    // streamed number names a failing pair.
    for (const auto &[c, t] : propios)
        EXPECT_EQ(Guardado(c), Guardado(t)) << Guardado(t);
}

// Es takes a raw number and some kinds and is true when the number equals any of them: 0 and 1
// match the two sales, while 2, 16, 28 and -1 match neither.
TEST(Tipos, Es) {
    using T = TipoOperacion;
    struct {
        int numero;
        bool venta; // a cash or credit sale
    } casos[] = {{0, true}, {1, true}, {2, false}, {16, false}, {28, false}, {-1, false}};
    for (auto c : casos)
        EXPECT_EQ(Es(c.numero, T::VentaContado, T::VentaCredito), c.venta) << c.numero;
    // Es works with cash codes too: -1 is Salida, and 1 is not.
    EXPECT_TRUE(Es(-1, CodigoCaja::Salida));
    EXPECT_FALSE(Es(1, CodigoCaja::Salida));
}
