/*
 * Reads and writes the VARIOS and VARIOSCORRE rows inside the caller's transaction and turns
 * VARIOS rows into the shop settings. Aplicar resets some settings, walks every row, matches named
 * items first, dispatches the remaining rows by type, and collects switch values to decide once
 * the loop ends. Color is shared by Aplicar, which only validates with it, and by callers that
 * need the QColor. Conversion failures are held back until every row is applied, and only the
 * first one is thrown.
 */
#include "core/Varios.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "platform/BaseDatos.h"
#include "platform/Redondeo.h"

#include <QHash>

#include <optional>

namespace {

constexpr int n(TipoVarios t) { return static_cast<int>(t); }

// A null VALOR counts as 0; any other value is rounded with Redondeo::Entero.
int redondeado(const QVariant &v) { return v.isNull() ? 0 : Redondeo::Entero(v.toDouble()); }
double numero(const QVariant &v) { return v.isNull() ? 0 : v.toDouble(); }

// Accepts "hh:mm" or "h:mm"; `ventana` is the whole window text, used only in the error message.
QTime hora(const QString &texto, const QString &ventana) {
    QTime t = QTime::fromString(texto, "hh:mm");
    if (!t.isValid())
        t = QTime::fromString(texto, "h:mm");
    if (!t.isValid())
        throw ErrorConversion(QStringLiteral("'%1' no es una hora válida").arg(ventana));
    return t;
}

} // namespace

namespace Varios {

// Tried in order: the Delphi-name table (trimmed, case-insensitive), then a "$" hex or a decimal
// number read as BGR, and last a Qt colour name.
QColor Color(const QString &texto) {
    static const QHash<QString, QRgb> delphi = {
        {"clblack", 0x000000},   {"clmaroon", 0x800000}, {"clgreen", 0x008000},
        {"clolive", 0x808000},   {"clnavy", 0x000080},   {"clpurple", 0x800080},
        {"clteal", 0x008080},    {"clgray", 0x808080},   {"clsilver", 0xC0C0C0},
        {"clred", 0xFF0000},     {"cllime", 0x00FF00},   {"clyellow", 0xFFFF00},
        {"clblue", 0x0000FF},    {"clfuchsia", 0xFF00FF}, {"claqua", 0x00FFFF},
        {"clwhite", 0xFFFFFF},   {"clltgray", 0xC0C0C0}, {"cldkgray", 0x808080},
        {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xA6CAF0}, {"clcream", 0xFFFBF0},
        {"clmedgray", 0xA0A0A4}, {"clwindowtext", 0x000000}, {"clbtntext", 0x000000}};
    QString t = texto.trimmed();
    auto it = delphi.find(t.toLower());
    if (it != delphi.end())
        return QColor::fromRgb(*it);
    bool ok = false;
    qlonglong n = 0;
    // A leading '-' lets negative numbers parse, so they fail the range check below instead of
    // reaching the name lookup.
    if (t.startsWith('$'))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && (t[0].isDigit() || t[0] == '-'))
        n = t.toLongLong(&ok, 10);
    // For example, "$00FF0000" gives n = 0xFF0000 and so QColor(0, 0, 255), pure blue.
    if (ok && n >= 0 && n <= 0xFFFFFF) // TColor keeps blue in the high byte
        return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
    QColor c = QColor::fromString(t);
    // Requiring !ok keeps a number that parsed but fell outside 0..0xFFFFFF from being reread as a
    // colour name; it is thrown instead.
    if (!t.isEmpty() && !ok && c.isValid())
        return c;
    throw ErrorConversion(QStringLiteral("'%1' no es un color válido").arg(texto));
}

// Only the fields reset here fall back to zero, false or empty when no row names them; every other
// setting keeps its previous value in that case.
void Aplicar(const QVector<FilaVarios> &filas, bool (*existeArchivoFuente)(const QString &)) {
    AjustesTienda &a = Ajustes::Actual().tienda;
    a.IVA = 0;
    a.TasaBebida = a.TasaCerveza = a.TasaVino = a.TasaPisco = a.TasaLicor = a.TasaWhisky = 0;
    a.MinimoBoleta = 0;
    a.RecargoNocturno = 0;
    a.RedondeoTotal = false;
    a.FamiliasRecargo.clear();
    a.VentanaRecargo.clear();

    // Switches are decided after the last row; a missing row leaves them off.
    QHash<int, int> interruptores;
    // A text that cannot be converted keeps its setting as it was and is reported at the end.
    std::optional<ErrorConversion> error;
    QString textoBalanza;
    bool hayBalanza = false;
    QString tipo14;
    // Indexed by TIPOITEM minus PrimeraFuente, so the eleven entries must stay in the order of
    // types 100 to 110.
    QString *fuentes[] = {&a.FuenteEtiquetas, &a.FuenteEdits,   &a.FuenteCombos,
                          &a.FuentePaneles,   &a.FuenteGrupos,  &a.FuenteChecks,
                          &a.FuenteReserva,   &a.FuenteGrillas, &a.FuenteFormularios,
                          &a.FuenteMascaras,  &a.FuenteBotones};

    constexpr int tasa = n(TipoVarios::Tasa);
    for (const FilaVarios &f : filas) {
        const QString &it = f.item;
        // Named tax rates and "Puntos" come only from type 0 rows, "MinBoleta" only from type 1,
        // so a family or other list entry of the same name cannot change a rate.
        bool nombrada = true;
        // Names are compared case-sensitively, except "COPIAS", which matches any case and any
        // type.
        if (it == "IVA" && f.tipo == tasa)
            a.IVA = numero(f.valor);
        else if (it.toUpper() == "COPIAS")
            a.CopiasBoleta = redondeado(f.valor);
        else if (it == "Bebida" && f.tipo == tasa)
            a.TasaBebida = numero(f.valor);
        else if (it == "Cerveza" && f.tipo == tasa)
            a.TasaCerveza = numero(f.valor);
        else if (it == "Vino" && f.tipo == tasa)
            a.TasaVino = numero(f.valor);
        else if (it == "Pisco" && f.tipo == tasa)
            a.TasaPisco = numero(f.valor);
        else if (it == "Licor" && f.tipo == tasa)
            a.TasaLicor = numero(f.valor);
        else if (it == "Whisky" && f.tipo == tasa)
            a.TasaWhisky = numero(f.valor);
        else if (it == "Bebidas 2" && f.tipo == tasa)
            a.TasaBebidas2 = numero(f.valor);
        else if (it == "Puntos" && f.tipo == tasa)
            a.FactorPuntos = numero(f.valor);
        else if (it == "MinBoleta" && f.tipo == n(TipoVarios::MinimoBoleta))
            a.MinimoBoleta = numero(f.valor);
        else if (it == "CodigoBalanza") {
            // When several CodigoBalanza rows exist, the last one decides.
            hayBalanza = true;
            textoBalanza = Redondeo::Formato(numero(f.valor), 3);
        } else
            nombrada = false;

        // Only rows not matched by name are dispatched by type; a type 0 row with another name
        // reaches the default branch and is ignored.
        if (!nombrada) {
            using enum TipoVarios;
            switch (static_cast<TipoVarios>(f.tipo)) {
            case NombreNegocio: a.NombreNegocio = it; break;
            case DireccionNegocio: a.DireccionNegocio = it; break;
            case DescuentoMaximo: a.DescuentoMaximo = redondeado(f.valor); break;
            case EnlaceAyuda1: a.EnlaceAyuda1 = it; break;
            case EnlaceAyuda2: a.EnlaceAyuda2 = it; break;
            case EnlaceAyuda3: a.EnlaceAyuda3 = it; break;
            case EditaFamilias: tipo14 = it; break;
            case ColorEtiquetas:
                try {
                    // Color is called only to validate; the setting keeps the text itself.
                    Color(it);
                    a.ColorEtiquetas = it;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            case PuertoImpresora: a.PuertoImpresora = it; break;
            case LargoBoleta: a.LargoBoleta = redondeado(f.valor); break;
            case PuertoGaveta: a.PuertoGaveta = it; break;
            case PermisoDescuento:
                a.PermisoDescuento = it;
                a.PorcDescuentoPermiso = redondeado(f.valor);
                break;
            case RecargoNocturno: {
                // An unreadable window charges no surcharge; the rows after it still apply.
                try {
                    // An empty text keeps the previous times but still sets the amount and clears
                    // the window. Otherwise the text is read as two five-character times; for
                    // example, "22:00-06:00" gives 22:00 and 06:00.
                    QTime inicio = a.InicioRecargo, fin = a.FinRecargo;
                    if (!it.isEmpty()) {
                        inicio = hora(it.mid(0, 5), it);
                        fin = hora(it.mid(6, 5), it);
                    }
                    a.RecargoNocturno = redondeado(f.valor);
                    // Nothing is assigned unless both times parsed, so a bad window leaves the
                    // reset values: surcharge 0 and no window.
                    a.VentanaRecargo = it;
                    a.InicioRecargo = inicio;
                    a.FinRecargo = fin;
                } catch (const ErrorConversion &e) {
                    if (!error)
                        error = e;
                }
                break;
            }
            case ValidarSaldo: case TipoImpresora: case TraspasoSinBodega: case VisorProductos:
            case MediosDePago: case ExportaArchivos: case ModoNotaVenta: case ModoBoletaFiscal:
            case RedondeoTotal: case TipoDeVenta: case VisorSaldos:
                // A later row of the same type overwrites an earlier one.
                interruptores[f.tipo] = redondeado(f.valor);
                break;
            default:
                if (f.tipo >= n(PrimeraFuente) && f.tipo <= n(UltimaFuente))
                    *fuentes[f.tipo - n(PrimeraFuente)] = it;
                break;
            }
        }
        // Checked for every row, matched by name or not; a marked family "Vinos" adds "VINOS " to
        // the list.
        if (f.tipo == n(TipoVarios::Familia) && redondeado(f.valor) == 1)
            a.FamiliasRecargo += it.toUpper() + ' ';
        // Recorded outside the switch, so these two switches are kept even when the row's name
        // matched above.
        if (f.tipo == n(TipoVarios::PuntosActivos) || f.tipo == n(TipoVarios::ListaCompras))
            interruptores[f.tipo] = redondeado(f.valor);
    }

    if (hayBalanza) {
        // For a text such as "0.250", this gives Cantidad and the prefix "25"; with no
        // CodigoBalanza row, the mode is Valor with no prefix.
        a.ModoBalanza = textoBalanza.startsWith('0') ? ModoEtiqueta::Cantidad : ModoEtiqueta::Valor;
        a.PrefijoBalanza = textoBalanza.mid(2, 2);
    } else {
        a.ModoBalanza = ModoEtiqueta::Valor;
        a.PrefijoBalanza.clear();
    }
    // A switch without a row reads 0.
    auto valor = [&](TipoVarios t) { return interruptores.value(n(t), 0); };
    auto igualUno = [&](TipoVarios t) { return valor(t) == 1; };
    auto noCero = [&](TipoVarios t) { return valor(t) != 0; };
    a.ValidarSaldo = igualUno(TipoVarios::ValidarSaldo);
    int tipoImp = valor(TipoVarios::TipoImpresora);
    a.TipoImpresora = tipoImp == 1   ? ModoImpresion::Texto
                      : tipoImp == 2 ? ModoImpresion::Fiscal
                                     : ModoImpresion::Informe;
    a.TraspasoSinBodega = igualUno(TipoVarios::TraspasoSinBodega);
    a.VisorProductos = igualUno(TipoVarios::VisorProductos);
    // noCero and igualUno differ for other values; for example, a value of 2 turns MediosDePago on
    // but leaves ValidarSaldo off.
    a.MediosDePago = noCero(TipoVarios::MediosDePago);
    a.ExportaArchivos = igualUno(TipoVarios::ExportaArchivos);
    a.ModoNotaVenta = igualUno(TipoVarios::ModoNotaVenta);
    a.ModoBoletaFiscal = igualUno(TipoVarios::ModoBoletaFiscal);
    a.RedondeoTotal = noCero(TipoVarios::RedondeoTotal);
    a.TipoDeVenta = noCero(TipoVarios::TipoDeVenta);
    a.VisorSaldos = igualUno(TipoVarios::VisorSaldos);
    a.PuntosActivos = igualUno(TipoVarios::PuntosActivos);
    a.ListaCompras = igualUno(TipoVarios::ListaCompras);
    a.EditaFamilias = tipo14 == "S";
    // A font whose text the callback reports as an existing file is replaced by
    // Ajustes::FuenteArchivo; a null callback leaves every font as it is.
    for (QString *f : fuentes)
        if (!f->isEmpty() && existeArchivoFuente && existeArchivoFuente(*f))
            *f = Ajustes::FuenteArchivo;
    // Thrown only after every row and switch is applied, so the settings already reflect all the
    // readable rows.
    if (error)
        throw *error;
}

} // namespace Varios

namespace Varios {

QVector<FilaVarios> Filas(bd::Transaccion &t) {
    QVector<FilaVarios> filas;
    // The query has no order by clause, so rows come in the order the database returns them.
    for (const bd::Fila &f : t.consultar("select ITEM, VALOR, TIPOITEM from VARIOS"))
        filas.push_back({f[0].toString(), f[1], f[2].toInt()});
    return filas;
}

QStringList ArchivosFuente(bd::Transaccion &t) {
    QStringList r;
    // There is no upper bound, so any type from PrimeraFuente up counts; group by makes each text
    // appear once.
    for (const bd::Fila &f : t.consultar(
             "select ITEM from VARIOS where TIPOITEM >= ? group by ITEM",
             {n(TipoVarios::PrimeraFuente)}))
        r << f[0].toString();
    return r;
}

QStringList Familias(bd::Transaccion &t) {
    QStringList r;
    for (const bd::Fila &f :
         t.consultar("select ITEM from VARIOS where TIPOITEM = ?", {n(TipoVarios::Familia)}))
        r << f[0].toString();
    return r;
}

QVariant Valor(bd::Transaccion &t, TipoVarios tipo) {
    return t.escalar("select VALOR from VARIOS where TIPOITEM = ?", {n(tipo)});
}

QVariant Copias(bd::Transaccion &t) {
    // Matches the item 'Copias' as the database compares it, while Aplicar accepts any case.
    return t.escalar("select first 1 VALOR from VARIOS where ITEM = 'Copias'");
}

int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QVariant &valor) {
    return t.ejecutar("update VARIOS set VALOR = ? where TIPOITEM = ?", {valor, n(tipo)});
}

int FijarValor(bd::Transaccion &t, TipoVarios tipo, const QString &item, const QVariant &valor) {
    return t.ejecutar("update VARIOS set VALOR = ? where ITEM = ? and TIPOITEM = ?",
                      {valor, item, n(tipo)});
}

int FijarTexto(bd::Transaccion &t, TipoVarios tipo, const QString &texto) {
    // The text goes through ExigirTexto before any row is changed.
    ExigirTexto(texto, QStringLiteral("Texto"));
    return t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = ?", {texto, n(tipo)});
}

int FijarTextoYValor(bd::Transaccion &t, TipoVarios tipo, const QString &texto,
                     const QVariant &valor) {
    ExigirTexto(texto, QStringLiteral("Texto"));
    return t.ejecutar("update VARIOS set ITEM = ?, VALOR = ? where TIPOITEM = ?",
                      {texto, valor, n(tipo)});
}

void AgregarFamilia(bd::Transaccion &t, const QString &nombre) {
    ExigirTexto(nombre, QStringLiteral("Familia"));
    t.ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values (?, null, ?)",
               {nombre, n(TipoVarios::Familia)});
}

int RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo) {
    return t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = ? and ITEM = ?",
                      {nuevo, n(TipoVarios::Familia), anterior});
}

int EliminarFamilia(bd::Transaccion &t, const QString &nombre) {
    return t.ejecutar("delete from VARIOS where TIPOITEM = ? and ITEM = ?",
                      {n(TipoVarios::Familia), nombre});
}

std::optional<QVariant> DeCaja(bd::Transaccion &t, ItemCaja item, const QString &caja) {
    // The outer optional says whether the row exists; the value inside it may still be null.
    if (auto f = t.primera("select VALORTEXTO from VARIOSCORRE where ITEM = ? and CAJA = ?",
                           {static_cast<int>(item), caja}))
        return (*f)[0];
    return std::nullopt;
}

void AsegurarImpresoraDeCaja(bd::Transaccion &t, const QString &caja, const QString &impresora,
                             const QString &descripcion) {
    const int item = static_cast<int>(ItemCaja::Impresora);
    const auto actual = DeCaja(t, ItemCaja::Impresora, caja);
    // No row means insert, a row with null text means update, and a row with text is left
    // unchanged.
    if (!actual)
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA, DESCRIPCION) "
                   "values (?, ?, ?, ?)",
                   {item, impresora, caja, descripcion});
    else if (actual->isNull())
        t.ejecutar("update VARIOSCORRE set VALORTEXTO = ? where ITEM = ? and CAJA = ?",
                   {impresora, item, caja});
}

} // namespace Varios
