#pragma once
// The screen hooks of core/Pendientes.h replaced by stand-ins, for a test that runs menus
// without the program's wiring; the previous hooks come back at the end of the scope.

#include "core/Pendientes.h"

#include <functional>
#include <tuple>

namespace ganchos_prueba {
inline auto todos() {
    return std::tie(AbrirTOprVenta, AbrirTModPrecio, AbrirTCancelaCredCli, AbrirTCancelaProratas,
                    AbrirTAjusteCaja, AbrirTFormMenuBoletas, AbrirTMenuBodega, AbrirTMenuMantencion,
                    AbrirTMenuInformes, AbrirTOperacionCompra, AbrirTIngresoProductosCompraRapida,
                    AbrirTMantGuias, AbrirTFormCorre);
}
using Copias = decltype(std::apply([](auto &...g) { return std::make_tuple(g...); }, todos()));
} // namespace ganchos_prueba

class GanchosSuplentes {
public:
    // Every hook runs `suplente` instead of its screen.
    explicit GanchosSuplentes(const std::function<void()> &suplente)
        : copias_(std::apply([](auto &...g) { return std::make_tuple(g...); },
                             ganchos_prueba::todos())) {
        std::apply([&](auto &...g) { (poner(g, suplente), ...); }, ganchos_prueba::todos());
    }
    ~GanchosSuplentes() { ganchos_prueba::todos() = copias_; }
    GanchosSuplentes(const GanchosSuplentes &) = delete;
    GanchosSuplentes &operator=(const GanchosSuplentes &) = delete;

private:
    template <typename... A>
    static void poner(std::function<void(A...)> &g, const std::function<void()> &suplente) {
        g = [suplente](A...) { suplente(); };
    }
    ganchos_prueba::Copias copias_;
};
