#include "app/Pantallas.h"

#include "back_office/Mantprod.h"
#include "back_office/MenuMantencion.h"
#include "core/BusquedaGral.h"
#include "core/Pendientes.h"
#include "platform/Pantallas.h"
#include "platform/Sonido.h"
#include "reports/DatosInforme.h"
#include "reports/Informes.h"
#include "sale_room/Enlaces.h"

namespace {

TMantProductos *productos() {
    static TMantProductos *m = nullptr;
    if (!m)
        m = new TMantProductos;
    return m;
}

// One product search for the sale entry and the report options.
bool buscarProducto(TipoBusqueda tipo, QString &codigo) {
    TBusquedaGral b;
    bool pendiente = true;
    QString elegido;
    SolicitudBusqueda s;
    s.tipo = tipo;
    s.pendiente = &pendiente;
    s.codigo = &elegido;
    b.Buscar(s);
    if (pendiente)
        return false;
    codigo = elegido;
    return true;
}

} // namespace

namespace Programa {

void InstalarPantallas() {
    AbrirTMenuMantencion = [](QDialog *llamador) { MostrarTMenuMantencion(llamador); };

    Enlaces::Ganchos g;
    g.buscarProducto = [](QString &codigo) {
        return buscarProducto(TipoBusqueda::ProductosVenta, codigo);
    };
    g.crearProducto = [](const QString &) {
        Mantprod::NuevoDesdeVenta = true;
        Mantprod::ProductoCreado = false;
        Pantallas::MostrarModal(productos());
        Mantprod::NuevoDesdeVenta = false;
        return Mantprod::ProductoCreado;
    };
    g.revisarProducto = [](const QString &codigo) {
        Mantprod::CodigoNuevoProducto = codigo;
        Mantprod::ProductoCreado = false;
        Pantallas::MostrarModal(productos());
        Mantprod::CodigoNuevoProducto.clear();
        return Mantprod::ProductoCreado;
    };
    g.reproducirSonido = [](const QString &archivo) {
        Sonido::Reproductor &r = Sonido::Actual();
        r.cerrar();
        if (r.abrir(archivo))
            r.reproducir();
    };
    Enlaces::instalar(g);

    TDatosInforme::AbrirBusqueda = [](TDatosInforme &d) {
        QString codigo;
        if (buscarProducto(TipoBusqueda::Productos, codigo)) {
            Informes::CodigoInforme = codigo;
            d.BusquedaPendiente = false;
        }
    };
}

} // namespace Programa
