#include "back_office/ReglasProducto.h"

#include "core/Definic.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"

namespace ReglasProducto {

namespace {
// The decimals a typed decimal amount may carry (Numero::Clase::Decimal).
constexpr int DecimalesPrecio = 6;
} // namespace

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

std::optional<double> Monto(const QString &texto) {
    return ::Numero::Leer(texto, ::Numero::Clase::Decimal);
}

std::optional<double> MontoConSigno(const QString &texto) {
    return ::Numero::Leer(texto, ::Numero::Clase::Decimal, ::Numero::Signo::ConNegativo);
}

std::optional<double> Cantidad(const QString &texto) {
    return ::Numero::Leer(texto, ::Numero::Clase::Cantidad);
}

double Numero(const QString &texto) {
    return Monto(texto).value_or(-1);
}

QString PrecioDesdeMargen(double costo, double margen) {
    const double precio = costo * (1 + margen / 100);
    QString t = QString::number(precio, 'g', 15);
    const qsizetype punto = t.indexOf(u'.');
    if (t.contains(u'e') || (punto >= 0 && t.size() - punto - 1 > DecimalesPrecio)) {
        t = QString::number(precio, 'f', DecimalesPrecio);
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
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
