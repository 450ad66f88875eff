/*
 * Interprets what the cashier types on the sale screen and turns it into sale rows. Clasificar and
 * CamposBusqueda sort the raw entry and choose the lookup fields, and DecodificaEtiqueta reads a
 * scale label. Decidir picks the next action from the entry and whether a product was found,
 * updating an EstadoEntrada so a pending quantity carries over to the next call. ValidaCantidad
 * and ChequeaNegativo check the quantity or value, and Fusionar merges it into a row. The
 * remaining functions handle surcharge hours, the taxable split and stock alerts.
 */
#include "sale_room/ReglasVenta.h"

#include <algorithm>

#include "platform/Dialogos.h"
#include "platform/Numero.h"
#include "platform/Redondeo.h"

#include <cmath>

namespace ReglasVenta {

namespace {
using Numero::Clase;
using Numero::Signo;

// A code that reads as a plain number (sign, digits, one separator): an unknown code of this
// kind may be a product to import or create.
bool numerico(const QString &s) {
    // Examples: "12,5" and "-40" pass, while "1.2.3", "+" and an empty text fail, since at least
    // one digit is needed.
    int i = s.startsWith('-') || s.startsWith('+') ? 1 : 0;
    bool digito = false, separador = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digito = true;
        else if ((s[i] == '.' || s[i] == ',') && !separador)
            separador = true;
        else
            return false;
    }
    return digito;
}
bool fraccion(double v) {
    return v != std::floor(v);
}
bool soloDigitos(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
} // namespace

ClaseEntrada Clasificar(const QString &texto, int ventana, bool cajaNota, bool terminalNota,
                        const QString &prefijoBalanza) {
    // A 12-character entry in window 1 is taken as a sale note only on a note cash box that is not
    // a note terminal, and this is checked before anything else.
    if (ventana == 1 && texto.size() == 12 && cajaNota && !terminalNota)
        return ClaseEntrada::NotaVenta;
    if (texto.isEmpty())
        return ClaseEntrada::Vacia;
    // Scale labels are recognised by their first two characters, only for entries over 7
    // characters and only when a prefix is set.
    if (texto.size() > 7 && !prefijoBalanza.isEmpty() && texto.left(2) == prefijoBalanza)
        return ClaseEntrada::EtiquetaBalanza;
    return ClaseEntrada::Codigo;
}

Campos CamposBusqueda(const QString &texto) {
    Campos c;
    int l = texto.size();
    // Exactly 4 characters search the basic code, 1 to 6 characters the extended code, and any
    // non-empty text the barcode.
    c.basico = l == 4;
    c.ampliado = l >= 1 && l <= 6;
    c.barra = l >= 1;
    return c;
}

std::optional<Etiqueta> DecodificaEtiqueta(const QString &texto, ModoEtiqueta modo) {
    if (texto.size() < 12)
        return std::nullopt;
    Etiqueta e;
    // Characters 3 to 6 are the product code and 7 to 11 the figures. For example, figures "01250"
    // give 1250 pesos by value, or 1 kilo 250 grams (1.25, shown as "1,250") by quantity.
    e.codigo = texto.mid(3, 4);
    e.porValor = modo != ModoEtiqueta::Cantidad;
    QString cifras = texto.mid(7, 5);
    if (!soloDigitos(cifras))
        return std::nullopt;
    if (e.porValor) {
        e.monto = cifras.toInt();
    } else {
        int kilos = cifras.left(2).toInt();
        int gramos = cifras.mid(2, 3).toInt();
        e.peso = kilos + gramos / 1000.0;
        e.textoPeso = QString::number(kilos) + ',' + cifras.mid(2, 3);
    }
    return e;
}

Accion Decidir(const QString &texto, bool encontrado, EstadoEntrada &e) {
    const int l = texto.size();
    // A found product ends any wait for a quantity. A quantity or value prompt sets the wait again
    // and treats the entry as not a product.
    if (encontrado)
        e.esperaCantidad = false;
    // A 4-character code not found at the product prompt is reported as missing at once.
    if (!encontrado && l == 4 && e.prompt == PromptProducto)
        return Accion::NoExiste;
    if (e.prompt == PromptCantidad || e.prompt == PromptValor) {
        e.esperaCantidad = true;
        encontrado = false;
    }
    if (e.esperaCantidad) {
        const bool valor = e.medida != "Unidad" && e.ventasPorValor;
        // A fraction has its own message, whatever else the field refuses.
        const auto d = Numero::Leer(texto, Clase::Decimal, Signo::ConNegativo);
        if (d && fraccion(*d) && e.medida == "Unidad")
            return Accion::SinFraccionUnidad;
        if (d && fraccion(*d) && valor)
            return Accion::SinFraccionValor;
        // Once fractions are handled, any text that does not read as pesos or a quantity is
        // refused.
        if (!LeerTecleado(texto, valor))
            return Accion::ValorInvalido;
    }
    if (encontrado)
        return Accion::MostrarProducto;
    // A pending quantity or line takes any entry except 0; a lone 0 always leads to Cotizar.
    if ((e.esperaCantidad || e.lineaPendiente) && texto != "0")
        return Accion::Cantidad;
    if (texto == "0")
        return Accion::Cotizar;
    // An unknown all-numeric code of 5 or more characters gives Desconocido; shorter or
    // non-numeric text is reported as not in the database.
    if (l >= 5 && numerico(texto))
        return Accion::Desconocido;
    return Accion::NoIngresado;
}

QString MensajeDe(Accion a) {
    switch (a) {
    case Accion::NoExiste:
        return "Este producto no existe";
    case Accion::ValorInvalido:
        return "Valor ingresado no es válido";
    case Accion::SinFraccionUnidad:
        return "No puede ingresar cantidad en fracciones.";
    case Accion::SinFraccionValor:
        return "No puede ingresar valores en fracciones.";
    case Accion::NoIngresado:
        return "Producto No Ingresado en la Base de Datos.";
    default:
        // Actions with no message give an empty string.
        return {};
    }
}

std::optional<double> LeerTecleado(const QString &texto, bool valor) {
    return Numero::Leer(texto, valor ? Clase::Pesos : Clase::Cantidad, Signo::ConNegativo);
}

bool ValidaEntero(const QString &texto) {
    return Numero::Leer(texto, Clase::Decimal).has_value();
}

bool EnVentanaRecargo(const QTime &ahora, const QTime &inicio, const QTime &fin) {
    // Seconds are dropped from the current time, and an invalid bound counts as midnight.
    QTime a(ahora.hour(), ahora.minute());
    QTime i = inicio.isValid() ? inicio : QTime(0, 0);
    QTime f = fin.isValid() ? fin : QTime(0, 0);
    // Equal bounds mean the surcharge applies all day.
    if (i == f)
        return true;
    if (i < f)
        return i <= a && a <= f;
    // A start after the end wraps past midnight: 22:00 to 06:00 covers 23:30 and 05:59 but not
    // 12:00.
    return a >= i || a <= f;
}

bool AplicaRecargo(const QTime &ahora, const QTime &inicio, const QTime &fin,
                   const QString &familia, const QString &familiasRecargo) {
    QString fam = familia.trimmed().toUpper();
    // The trimmed, upper-case family is searched for as text within the list string.
    return EnVentanaRecargo(ahora, inicio, fin) && !fam.isEmpty() && familiasRecargo.contains(fam);
}

ResultadoCantidad ValidaCantidad(const EntradaCantidad &e) {
    ResultadoCantidad r;
    QString texto = e.texto.trimmed();
    bool fuera = false;
    double cl;
    auto rechazo = [&](const QString &m) {
        r.aceptada = false;
        r.mensaje = m;
        return r;
    };
    if (texto.isEmpty()) {
        texto = Redondeo::Mascara(1, u"0.000");
        cl = 1;
    } else if (e.sobreescribe) {
        // Overwriting reads a plain quantity within ±999; text that does not read becomes -1000,
        // which falls outside that range.
        cl = LeerTecleado(texto, false).value_or(-1000);
        fuera = cl < -999 || cl > 999;
    } else {
        const bool valor = e.ventasPorValor && e.medida.trimmed() != "Unidad";
        const auto leido = LeerTecleado(texto, valor);
        cl = leido.value_or(-1000);
        if (valor) {
            // In value mode the typed pesos are divided by the shown price, so a zero price is
            // refused first.
            if (e.precioMostrado == 0)
                return rechazo(MensajePrecioCero);
            if (leido)
                cl /= e.precioMostrado;
        }
        fuera = !leido || cl < -999.999 || cl > 999.999;
    }
    r.textoCantidad = texto;
    r.cantidadLinea = cl;
    // An out-of-range entry is reported first, then a nonzero quantity without stock, then zero.
    if (!e.hayStock || cl == 0 || fuera) {
        if (fuera) {
            r.cantidadLinea = 1;
            return rechazo("Cantidad o Código no válido.");
        }
        if (cl != 0)
            return rechazo(Dialogos::ProblemasBase);
        return rechazo("Debe ingresar cantidades distintas de 0.");
    }
    // The amount is read again, now with value mode depending on EsPesable of the unit.
    const bool porValor = EsPesable(e.medida) && e.ventasPorValor;
    const auto leido =
        e.texto.trimmed().isEmpty() ? std::optional(1.0) : LeerTecleado(texto, porValor);
    if (!leido) {
        // A quantity typed over a scale label of a product sold by value: no whole amount.
        r.cantidadLinea = 1;
        return rechazo("Cantidad o Código no válido.");
    }
    cl = *leido;
    if (porValor) {
        if (e.precioMostrado == 0)
            return rechazo(MensajePrecioCero);
        r.subtotalLinea = Redondeo::Pesos(cl);
        // Example: 1500 pesos at 3000 a kilo gives 0.5, shown as "0.500", with a line subtotal of
        // 1500.
        cl = Redondeo::Cantidad(cl / e.precioMostrado);
        r.textoCantidad = Redondeo::Mascara(cl, u"0.000");
    } else {
        r.subtotalLinea = Redondeo::Pesos(e.precioUnitario * cl);
    }
    r.cantidadLinea = cl;
    r.aceptada = true;
    return r;
}

QString ChequeaNegativo(double valor, const QString &prompt, std::optional<double> cantidadFila,
                        std::optional<double> precioFila) {
    if (prompt == PromptValor) {
        if (cantidadFila) {
            double p = precioFila.value_or(0);
            // A value is turned into units at the row's price: with 2 units at 1000, a value of
            // -3000 would leave -1, so it is refused. With no price the check is skipped.
            if (p != 0 && *cantidadFila + valor / p < 0)
                return "No puede ingresar cantidad o valor negativa mayor a la cantidad o valor "
                       "de productos";
        } else if (valor < 0) {
            return "No puede ingresar cantidad o valor negativo a un nuevo producto";
        }
        return {};
    }
    // At the quantity prompt, the typed number is added to the row's quantity directly.
    if (cantidadFila) {
        if (valor + *cantidadFila < 0)
            return "No puede ingresar cantidad o valor negativo mayor a la cantidad o valor de "
                   "productos";
    } else if (valor < 0) {
        return "No puede ingresar cantidad negativa a un nuevo producto";
    }
    return {};
}

ResultadoFusion Fusionar(const std::optional<LineaVenta> &existente, const Linea &l) {
    ResultadoFusion r;
    if (!existente) {
        if (l.cantidad <= 0)
            return {Fusion::Rechazar, {}};
        r.accion = Fusion::Insertar;
        r.fila = {.codigo = l.codigo,
                  .descripcion = l.descripcion,
                  .precio = l.precio,
                  .cantidad = Redondeo::Cantidad(l.cantidad),
                  .subtotal = l.subtotal,
                  .descuento = 0,
                  .total = l.total};
        return r;
    }
    r.fila = *existente;
    // Taking off as many units as the row holds, or more, deletes the row.
    if (l.cantidad < 0 && existente->cantidad + l.cantidad <= 0) {
        r.accion = Fusion::Borrar;
        return r;
    }
    r.accion = Fusion::Actualizar;
    r.fila.cantidad = Redondeo::Cantidad(existente->cantidad + l.cantidad);
    r.fila.subtotal += l.subtotal;
    r.fila.total += l.total;
    // The row keeps its discount (a loaded note's, a spread one), so TOTAL stays SUBTOTAL -
    // DESCUENTO; units taken off never leave it above what is left to charge.
    if (r.fila.descuento > r.fila.subtotal) {
        r.fila.descuento = std::max(r.fila.subtotal, 0.0);
        r.fila.total = r.fila.subtotal - r.fila.descuento;
    }
    return r;
}

AfectoExento CalculaAfectoexento(const QVector<FilaImpuesto> &filas) {
    AfectoExento r;
    for (const auto &f : filas) {
        // Rows without a tax code are left out; code 2 counts as exempt.
        if (!f.impuesto)
            continue;
        (*f.impuesto == 2 ? r.exento : r.afecto) += f.total;
    }
    return r;
}

std::optional<QString> MensajeAlerta(int stock, int minimo) {
    // Stock equal to the minimum already alerts: with a minimum of 5, stock 6 gives nothing, 5
    // gives the low-stock message and -1 the negative one.
    if (stock > minimo)
        return std::nullopt;
    return stock < 0 ? QString("Con stock negativo") : QString("Stock bajo el mínimo");
}

} // namespace ReglasVenta
