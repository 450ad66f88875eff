#include "fiscal/ReglasFiscal.h"

#include "platform/Redondeo.h"
#include "platform/Texto.h"

namespace FiscalPrinter {

TProducto LineaFiscal(const QString &descripcion, double cantidad, double precio) {
    // Thousandths from the three-decimal text, so the split never meets binary fractions.
    const QString texto = Redondeo::Formato(cantidad, 3);
    const bool negativa = texto.startsWith('-');
    const QString cifras = negativa ? texto.mid(1) : texto;
    qint64 milesimas =
        cifras.section('.', 0, 0).toLongLong() * 1000 + cifras.section('.', 1, 1).toLongLong();
    if (negativa)
        milesimas = -milesimas;
    qint64 unidades = milesimas / 1000;
    if (milesimas % 1000 < 0)
        --unidades; // the whole part goes down, so the thousandths stay 0-999
    TProducto p;
    p.Descripcion = Texto::SinControl(descripcion); // no control bytes from data to the printer
    p.Cantidad = static_cast<int>(unidades);
    p.Milesimas = static_cast<int>(milesimas - unidades * 1000);
    p.Precio = Redondeo::Entero(precio);
    return p;
}

} // namespace FiscalPrinter
