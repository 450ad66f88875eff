/*
 * Implements the product rules. Rates from the shared shop settings feed the net cost and price,
 * typed amounts are read through Numero::Leer, and price and margin are derived from each other.
 * Revisar checks a typed product in two passes: first empty or unreadable fields, then texts
 * against their column widths. Nothing here keeps state, and TasasActuales reads the settings on
 * each call.
 */
#include "back_office/ReglasProducto.h"

#include "core/Ajustes.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"
#include "platform/Texto.h"

namespace ReglasProducto {

namespace {
// The decimals a typed decimal amount may carry (Numero::Clase::Decimal).
constexpr int DecimalesPrecio = 6;
} // namespace

Tasas TasasActuales() {
    const AjustesTienda &a = Ajustes::Actual().tienda;
    Tasas t;
    t.iva = a.IVA;
    // Indexed by IMPUESTO in NombresImpuesto order; I.V.A. (0) and Exento (2) have no additional
    // rate, so their slots are 0.
    t.adicional = {0,           a.TasaBebida, 0,           a.TasaCerveza, a.TasaVino,
                   a.TasaPisco, a.TasaLicor,  a.TasaWhisky, a.TasaBebidas2};
    return t;
}

Netos Calcula_CostoNeto(int impuesto, double costo, double precio, const Tasas &tasas) {
    // Exento, or any class outside 0..8, leaves both values as typed; this range check also keeps
    // the array index below in bounds.
    if (impuesto == ImpuestoExento || impuesto < 0 || impuesto > 8)
        return {costo, precio};
    if (impuesto == ImpuestoIVA)
        return {costo / (1 + tasas.iva), precio / (1 + tasas.iva)};
    double t = tasas.adicional[impuesto];
    // For drinks the cost divides out VAT plus the additional rate and then puts the additional
    // rate back. Example with iva 0.19 and t 0.1: cost 1290 gives 1290 / 1.29 * 1.1 = 1100, and
    // price 1190 gives 1000.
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
    // Any text Monto rejects, including an empty one, gives -1.
    return Monto(texto).value_or(-1);
}

QString PrecioDesdeMargen(double costo, double margen) {
    const double precio = costo * (1 + margen / 100);
    // 15 significant digits are tried first. A form with an exponent or more than six decimals is
    // rewritten with six fixed decimals, then trailing zeros and a bare point are dropped.
    // Example: cost 100 and margin 33.3333333 give 133.3333333, which is written as 133.333333.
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
    // With a zero cost any positive price means an unbounded margin, so the cap is returned.
    if (costo == 0)
        return MargenMaximo;
    // Example: cost 1000 and price 1250 give (1.25 - 1) * 100 = 25. A price below the cost gives a
    // negative margin, which has no lower cap.
    double m = (precio / costo - 1) * 100;
    return m > MargenMaximo ? MargenMaximo : m;
}

bool CodigoBasicoValido(const QString &codigo) {
    if (codigo.size() != 4)
        return false;
    // Only ASCII 0-9 pass, and 0000 is the only all-digit code refused.
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return false;
    return codigo != QLatin1String("0000");
}

FormasBusqueda FormasDeCodigo(const QString &texto) {
    FormasBusqueda f;
    // The forms overlap: a four-character text is tried in all three forms, a seven-character one
    // only as a barcode, and an empty one in none.
    f.basico = texto.size() == 4;
    f.ampliado = texto.size() >= 1 && texto.size() <= 6;
    f.barra = !texto.isEmpty();
    return f;
}

std::optional<Falla> Revisar(const Ficha &f) {
    const struct {
        bool falta;
        Campo campo;
        const char *mensaje;
    } faltas[] = {
        {f.codBarra.isEmpty(), Campo::CodBarra, "Debe ingresar el Código de Barra."},
        {f.codAmpliado.isEmpty(), Campo::CodAmpliado,
         "Debe ingresar el Código de Identificación Ampliado."},
        {f.descripcion.isEmpty(), Campo::Descripcion, "Debe ingresar la Descripción del Producto."},
        {f.medida < 0, Campo::Medida, "Debe seleccionar la Medida del Producto."},
        {f.tipoActivo < 0, Campo::TipoActivo,
         "Debe seleccionar el el Tipo de Activo del Producto."},
        {f.impuesto < 0, Campo::Impuesto, "Debe ingresar Impuesto a aplicar al Producto."},
        {f.costo.isEmpty(), Campo::Costo, "Debe ingresar el Costo del Producto."},
        {f.margen.isEmpty(), Campo::Margen, "Debe ingresar Margen de ganancia del Producto."},
        {f.familia < 0, Campo::Familia,
         "Debe asignarle una Familia al Producto y presionar Enter."},
        {f.precioVenta.isEmpty(), Campo::PrecioVenta, "Debe asignarle un Precio de Venta."},
        // nan, inf and overflow are no amounts.
        {!Monto(f.costo), Campo::Costo, CostoInvalido},
        {!MontoConSigno(f.margen), Campo::Margen, MargenInvalido},
        {!Monto(f.precioVenta), Campo::PrecioVenta, "Debe asignarle un Precio de Venta."},
        {!f.stockIngresado, Campo::Stock, "No ha Ingresado el Stock."},
    };
    // Only the first true entry in table order is reported, so an empty field is named before an
    // unreadable one. For example, an empty cost gets the empty-cost message, not CostoInvalido.
    for (const auto &c : faltas)
        if (c.falta)
            return Falla{c.campo, QString::fromUtf8(c.mensaje)};
    // Texts are saved whole or not at all: what does not fit is named and left to be corrected.
    const struct {
        const QString &texto;
        Campo campo;
        const char *nombre;
        int ancho;
    } textos[] = {
        {f.codBarra, Campo::CodBarra, "Código de Barra", AnchoBarra},
        {f.codAmpliado, Campo::CodAmpliado, "Código de Identificación Ampliado", AnchoAmpliado},
        {f.descripcion, Campo::Descripcion, "Descripción", AnchoDescripcion},
    };
    for (const auto &c : textos) {
        // A non-empty result is taken as the failure's message.
        QString falla = Texto::Revisar(QString::fromUtf8(c.nombre), c.texto, c.ancho);
        if (!falla.isEmpty())
            return Falla{c.campo, falla};
    }
    return std::nullopt;
}

} // namespace ReglasProducto
