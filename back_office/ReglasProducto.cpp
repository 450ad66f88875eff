#include "back_office/ReglasProducto.h"

#include "core/Definic.h"
#include "platform/Redondeo.h"

namespace ReglasProducto {

Tasas TasasActuales() {
    using namespace Definic;
    Tasas t;
    t.iva = IVA;
    t.adicional = {0,         TasaBebida, 0,          TasaCerveza, TasaVino,
                   TasaPisco, TasaLicor,  TasaWhisky, TasaBebidas2};
    return t;
}

Netos Calcula_CostoNeto(int impuesto, double costo, double precio, const Tasas &tasas) {
    if (impuesto == ImpuestoExento || impuesto < 0 || impuesto > 8)
        return {costo, precio};
    if (impuesto == ImpuestoIVA)
        return {costo / (1 + tasas.iva), precio / (1 + tasas.iva)};
    double t = tasas.adicional[impuesto];
    return {costo / (1 + tasas.iva + t) * (1 + t), precio / (1 + tasas.iva)};
}

double Numero(const QString &texto) {
    bool ok = false;
    double v = texto.trimmed().toDouble(&ok);
    return ok ? v : -1;
}

QString PrecioDesdeMargen(double costo, double margen) {
    return QString::number(costo * (1 + margen / 100), 'g', 15);
}

double PrecioRedondeado(double costo, double margen) {
    return Redondeo::Pesos(costo * (1 + margen / 100));
}

std::optional<double> MargenDesdePrecio(double costo, double precio) {
    if (costo < 0 || precio <= 0)
        return std::nullopt;
    if (costo == 0)
        return MargenMaximo;
    double m = (precio / costo - 1) * 100;
    return m > MargenMaximo ? MargenMaximo : m;
}

bool CodigoBasicoValido(const QString &codigo) {
    if (codigo.size() != 4)
        return false;
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    return codigo != QLatin1String("0000");
}

FormasBusqueda FormasDeCodigo(const QString &texto) {
    FormasBusqueda f;
    f.basico = texto.size() == 4;
    f.ampliado = texto.size() >= 1 && texto.size() <= 6;
    f.barra = !texto.isEmpty();
    return f;
}

} // namespace ReglasProducto
