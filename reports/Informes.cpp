/*
 * Builds positional parameter lists for stored report definitions and runs all of them through
 * EjecutarInforme. That function loads the definition, applies an optional filter formula and the
 * parameters, closes the options dialog, generates against the main database and sends the
 * document to a PDF, a printer or a preview. Helpers parse typed dates and hours, map blank or
 * "TODAS" to the all-marker, and turn whole days into date-time bounds. The cash-journal part sums
 * journal rows by code and cause into 33 slots, then lays them out with the period and the box as
 * the cash movement report's parameters. Failures become a message dialog and a false result.
 */
#include "reports/Informes.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "core/Tipos.h"
#include "platform/Dialogos.h"
#include "platform/Reloj.h"
#include "reports/DatosInformes.h"
#include "reports/DialogoInforme.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace Informes {

QString ValorTodos(const QString &texto) {
    // The comparison is exact and case-sensitive: "todas" or "  " (two blanks) pass through
    // unchanged.
    if (texto.isEmpty() || texto == QLatin1String(" ") || texto == QLatin1String("TODAS"))
        return QString::fromLatin1(Todos);
    return texto;
}

std::optional<QDate> LeerFecha(const QString &texto) {
    // The pattern allows one or two digits for day and month, two or four for the year, and blanks
    // around the text; a three-digit year fails the match.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s*$)"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    int anio = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // Two-digit years fall within fifty years of today.
        const int hoy = Reloj::Hoy().year();
        // For example, with a current year of 2024, "85" gives 2085, which is more than 50 years
        // ahead, so it becomes 1985. "74" gives 2074, exactly 50 ahead, and stays. Four-digit
        // years skip this step.
        anio += hoy / 100 * 100;
        if (anio > hoy + 50)
            anio -= 100;
        else if (anio <= hoy - 50)
            anio += 100;
    }
    // QDate yields an invalid date for an impossible day, such as 31/2, and that input is then
    // rejected.
    const QDate d(anio, m.captured(2).toInt(), m.captured(1).toInt());
    // Dates before the system's day zero (30/12/1899) are negative there.
    if (!d.isValid() || d < QDate(1899, 12, 30))
        return std::nullopt;
    return d;
}

std::optional<QTime> LeerHora(const QString &texto) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    // QTime accepts only hours 0–23 and minutes and seconds 0–59, so "24:00" is rejected; missing
    // seconds count as 0.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                  m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QDateTime FechaHora(const QString &fecha, const QString &hora) {
    const auto d = LeerFecha(fecha);
    if (!d)
        return {};
    // An unreadable date gives a null QDateTime; an unreadable or empty hour falls back to
    // midnight.
    return QDateTime(*d, LeerHora(hora).value_or(QTime(0, 0)));
}

namespace {

// The hourglass for as long as the run lasts, whatever way it ends.
struct CursorEspera {
    // Qt stacks override cursors. The `activo` flag makes the restore pop this one exactly once,
    // whether it happens early in restaurar or at destruction.
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { restaurar(); }
    void restaurar() {
        if (activo)
            QGuiApplication::restoreOverrideCursor();
        activo = false;
    }
    bool activo = true;
};

} // namespace

bool EjecutarInforme(const QString &archivo, const QVector<Informe::Valor> &valores,
                     const QString &formula, const Destino &destino) {
    CursorEspera cursor;
    try {
        // Every run starts from the definition as stored.
        Informe::Ejecucion run(Informe::Definicion::Cargar(Rutas::CarpetaInformes(), archivo));
        // An empty formula leaves the definition's own selection in place.
        if (!formula.isEmpty())
            run.fijarFormula(formula);
        run.fijarParametros(valores);
        // The dialog is closed only once the parameters are set, and only if it exists and is
        // showing.
        if (DatosInforme && DatosInforme->isVisible())
            DatosInforme->close();
        // This is thrown as an Informe::Error so the first handler below reports it like any other
        // report failure.
        if (!MainDataModule)
            throw Informe::Error(QStringLiteral("No hay conexión con la base de datos."));
        const Informe::Documento doc = run.generar(MainDataModule->TendaroDB);
        switch (destino.salida) {
        case Informe::Salida::Pdf:
            Informe::GuardarPdf(doc, destino.archivoPdf);
            break;
        case Informe::Salida::Impresora:
            Informe::Imprimir(doc, destino.copias);
            break;
        case Informe::Salida::Ventana:
            // The preview is the user's: the hourglass goes before it opens.
            cursor.restaurar();
            Informe::Previsualizar(doc);
            break;
        }
        // For the preview, this is reached after Previsualizar returns.
        return true;
    } catch (const Informe::Error &e) {
        // Each handler restores the cursor before the message, so the dialog does not show the
        // hourglass. Exceptions of other types leave the function, and the destructor still
        // restores the cursor.
        cursor.restaurar();
        Dialogos::Error(e.mensaje());
    } catch (const bd::Error &e) {
        cursor.restaurar();
        Dialogos::Error(MensajeFalla(e));
    } catch (const std::exception &) {
        cursor.restaurar();
        Dialogos::Error(QStringLiteral("No se pudo emitir el informe %1.").arg(archivo));
    }
    return false;
}

bool InformeSimple(const QString &archivo, const Destino &destino) {
    return EjecutarInforme(archivo, {}, {}, destino);
}

bool InformeCompras(bool sala, const QString &familia, const Destino &destino) {
    const QString valor = ValorTodos(familia);
    // With all families the low-stock formula of the chosen place (active products at or under
    // their minimum) replaces the definition's. With one family no formula is set, and the family
    // travels as the parameter. For example, sala false with "" gives "-4000" and FormulaCompNeg.
    const bool todas = valor == QLatin1String(Todos);
    return EjecutarInforme(
        sala ? QStringLiteral("CompSala.rpt") : QStringLiteral("CompNeg.rpt"),
        {Informe::Valor::Texto(valor)},
        todas ? QString::fromUtf8(sala ? FormulaCompSala : FormulaCompNeg) : QString(), destino);
}

bool InformeStock(const QString &codigo, const QString &descripcion, const QDate &desde,
                  const QDate &hasta, const MovimientosStock &m, const Destino &destino) {
    using V = Informe::Valor;
    // The parameter order is fixed by the definition: code, both dates, the description cut to its
    // first 20 characters, then the six movement figures.
    return EjecutarInforme(QStringLiteral("InfStock.rpt"),
                           {V::Texto(codigo), V::Fecha(desde), V::Fecha(hasta),
                            V::Texto(descripcion.left(20)), V::Numero(m.inicial),
                            V::Numero(m.compras), V::Numero(m.otrasEntradas), V::Numero(m.ventas),
                            V::Numero(m.otrasSalidas), V::Numero(m.final)},
                           {}, destino);
}

QDateTime InicioDia(const QDate &d) {
    return QDateTime(d, QTime(0, 0));
}

QDateTime FinDia(const QDate &d) {
    // The day after at 00:00: for a `hasta` on the 5th the bound is the start of the 6th, so a "<"
    // comparison takes in all of the 5th.
    return QDateTime(d.addDays(1), QTime(0, 0));
}

bool InformeFechas(const QString &archivo, const QDate &desde, const QDate &hasta,
                   const Destino &destino) {
    using V = Informe::Valor;
    // The file name is compared ignoring case, so "listdeudor.rpt" also takes the date-time
    // bounds.
    if (archivo.compare(QLatin1String("ListDeudor.rpt"), Qt::CaseInsensitive) == 0)
        return EjecutarInforme(archivo, {V::FechaHora(InicioDia(desde)), V::FechaHora(FinDia(hasta))},
                               {}, destino);
    return EjecutarInforme(archivo, {V::Fecha(desde), V::Fecha(hasta)}, {}, destino);
}

bool InformeAjustesCaja(const QDateTime &desde, const QDateTime &hasta, const QString &caja,
                        const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(QStringLiteral("InfAjuCaja.rpt"),
                           {V::FechaHora(desde), V::FechaHora(hasta), V::Texto(caja)}, {},
                           destino);
}

bool InformeAjustesStock(const QDate &desde, const QDate &hasta, int tipoOperacion,
                         const Destino &destino) {
    using V = Informe::Valor;
    // Both bounds are the start of their own day, and the operation type is sent as its decimal
    // text.
    return EjecutarInforme(QStringLiteral("infajusStock.rpt"),
                           {V::FechaHora(InicioDia(desde)), V::FechaHora(InicioDia(hasta)),
                            V::Texto(QString::number(tipoOperacion))},
                           {}, destino);
}

bool InformeInventario(const QString &archivo, const QString &familia, const Destino &destino) {
    using V = Informe::Valor;
    const QString valor = ValorTodos(familia);
    // One reading of the clock fills both date-time parameters, so they hold the same instant.
    const QDateTime ahora = Reloj::Ahora();
    return EjecutarInforme(archivo, {V::FechaHora(ahora), V::FechaHora(ahora), V::Texto(valor)},
                           valor == QLatin1String(Todos) ? QString() : QString::fromUtf8(FormulaFamilia),
                           destino);
}

bool InformeUtilProducto(const QString &codigo, const QDateTime &desde, const QDateTime &hasta,
                         const Destino &destino) {
    using V = Informe::Valor;
    // Only an empty code or one blank means all products; unlike ValorTodos, "TODAS" is passed
    // through as a code.
    const bool blanco = codigo.isEmpty() || codigo == QLatin1String(" ");
    const QString valor = blanco ? QString::fromLatin1(Todos) : codigo;
    return EjecutarInforme(QStringLiteral("ReplUtilPr.rpt"),
                           {V::Texto(valor), V::FechaHora(desde), V::FechaHora(hasta)},
                           valor == QLatin1String(Todos) ? QString::fromUtf8(FormulaPeriodo)
                                                         : QString(),
                           destino);
}

bool InformeCartola(const ClienteCartola &c, const QDateTime &desde, const QDateTime &hasta,
                    const Destino &destino) {
    using V = Informe::Valor;
    // A code already equal to "-4000" also counts as all customers and brings in the period
    // formula.
    const bool todos = c.codigo.isEmpty() || c.codigo == QLatin1String(" ") ||
                       c.codigo == QLatin1String(Todos);
    return EjecutarInforme(QStringLiteral("infCartolaC.rpt"),
                           {V::Texto(c.rut), V::FechaHora(desde), V::FechaHora(hasta),
                            V::Texto(todos ? QString::fromLatin1(Todos) : c.codigo),
                            V::Texto(c.nombre), V::Texto(c.fono), V::Texto(c.direccion),
                            V::Numero(c.primerPago), V::Numero(c.segundoPago)},
                           todos ? QString::fromUtf8(FormulaPeriodo) : QString(), destino);
}

bool InformeVentasBrutas(const QDate &desde, const QDate &hasta, const QString &vendedor,
                         const QString &rango, const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(QStringLiteral("InfVtas.rpt"),
                           {V::Fecha(desde), V::Fecha(hasta), V::Texto(vendedor),
                            V::Texto(rango.isEmpty() ? QStringLiteral("Todas") : rango)},
                           {}, destino);
}

bool InformeRanking(const QString &desde, const QString &hasta, const QString &familia,
                    const Destino &destino) {
    using V = Informe::Valor;
    // The dates go as the texts the caller holds, not as parsed dates.
    return EjecutarInforme(QStringLiteral("ranking.rpt"),
                           {V::Texto(desde), V::Texto(hasta), V::Texto(familia)}, {}, destino);
}

bool InformeVentasFamilia(const QString &desde, const QString &hasta, const QString &familia,
                          const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(QStringLiteral("VtasFamilia.rpt"),
                           {V::Texto(desde), V::Texto(hasta), V::Texto(familia)}, {}, destino);
}

bool InformeCuadro(const QString &archivo, const QDate &desde, const QDate &hasta,
                   const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(archivo, {V::FechaHora(InicioDia(desde)), V::FechaHora(InicioDia(hasta))},
                           {}, destino);
}

bool InformeDetalleOperacion(const CabeceraOperacion &c, const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(QStringLiteral("detopvta.rpt"),
                           {V::Numero(c.operacion), V::Numero(c.documento), V::FechaHora(c.fecha),
                            V::Numero(c.subtotal), V::Numero(c.descuento), V::Numero(c.total)},
                           {}, destino);
}

namespace {
using Causas = std::initializer_list<std::pair<QStringView, int>>;
} // namespace

void SumarMovCaja(CifrasCaja &c, int codigo, QStringView causa, double total) {
    // Adds the total to the slot of the first cause that matches exactly and case-sensitively; an
    // unmatched cause adds nothing to any slot.
    auto porCausa = [&](Causas lista) {
        for (const auto &[texto, pos] : lista)
            if (causa == texto) {
                c[pos] += total;
                return;
            }
    };
    // Payment forms fill slots 25 to 30 for both sales and receipt or book payments.
    static constexpr Causas formas = {{u"EFECTIVO", 25}, {u"T. DEBITO", 26}, {u"T. CREDITO", 27},
                                      {u"CHEQUE", 28},   {u"O. COMPRA", 29}, {u"DOCUMENTO", 30}};
    using C = CodigoCaja;
    // Codes that are not listed reach the default and leave every slot unchanged.
    switch (C(codigo)) {
    case C::VentaContado:
    case C::VentaCredito:
        // Slot 2 gathers every incoming total and slot 6 every outgoing one. For example, a
        // "FIADO" sale of 100 adds 100 to slots 2 and 32 but not to 3; an "EFECTIVO" sale of 500
        // adds 500 to slots 2, 3 and 25.
        c[2] += total;
        if (causa != u"FIADO")
            c[3] += total;
        porCausa(formas);
        porCausa({{u"REDONDEO", 31}, {u"FIADO", 32}});
        break;
    case C::PagoBoleta:
    case C::PagoLibreta:
        c[2] += total;
        c[4] += total;
        porCausa(formas);
        break;
    case C::EnvaseSale:
        c[2] += total;
        c[14] += total;
        break;
    case C::OtroIngreso:
        c[2] += total;
        c[18] += total;
        break;
    case C::Entrada:
        c[2] += total;
        // Rounding counts in slot 31 here as it does for sales, while "Custodia" goes to 16, not
        // to 19 as it does for withdrawals.
        porCausa({{u"Sencillo", 15}, {u"Custodia", 16}, {u"Reposición", 17}, {u"REDONDEO", 31}});
        break;
    case C::Salida:
        c[6] += total;
        porCausa({{u"Retiro", 7},
                  {u"Otras", 8},
                  {u"P. Factura", 10},
                  {u"Extravío", 12},
                  {u"Hurto", 13},
                  {u"Custodia", 19}});
        break;
    case C::DevolucionContado:
        c[6] += total;
        c[9] += total;
        break;
    case C::EnvaseEntra:
        c[6] += total;
        c[11] += total;
        break;
    case C::DevolucionCredito:
        c[6] += total;
        // Credit returns count only in the outgoing total, with no slot of their own.
        break;
    default:
        break;
    }
}

std::optional<CifrasCaja> CifrasMovCaja(bd::Transaccion &t, const QDateTime &desde,
                                        const QDateTime &hasta, int caja) {
    const auto m = DatosInformes::LeerMovCaja(t, desde, hasta, caja);
    if (!m)
        return std::nullopt;
    // Value-initialisation zeroes all 33 slots. Slots 20 to 24 stay zero because ValoresMovCaja
    // replaces them.
    CifrasCaja c{};
    c[0] = m->apertura;
    c[1] = m->cierre;
    for (const bd::Fila &f : m->sumas)
        SumarMovCaja(c, f[0].toInt(), f[1].toString(), f[2].toDouble());
    return c;
}

QVector<Informe::Valor> ValoresMovCaja(const CifrasCaja &cifras, const QDate &fechaDesde,
                                       const QDate &fechaHasta, const QTime &horaDesde,
                                       const QTime &horaHasta, int numeroCaja,
                                       const QString &nombreCaja) {
    using V = Informe::Valor;
    QVector<V> v;
    // Slots 20 to 24 are replaced by the two dates, the two hours and the box number; every other
    // slot passes its figure.
    for (int i = 0; i < 33; ++i) {
        switch (i) {
        case 20:
            v << V::Fecha(fechaDesde);
            break;
        case 21:
            v << V::Fecha(fechaHasta);
            break;
        case 22:
            v << V::Hora(horaDesde);
            break;
        case 23:
            v << V::Hora(horaHasta);
            break;
        case 24:
            v << V::Numero(numeroCaja);
            break;
        default:
            v << V::Numero(cifras[i]);
            break;
        }
    }
    // The box name is the 34th value, after the 33 positions.
    v << V::Texto(nombreCaja);
    return v;
}

bool InformeMovCaja(const CifrasCaja &cifras, const QDate &fechaDesde, const QDate &fechaHasta,
                    const QTime &horaDesde, const QTime &horaHasta, int numeroCaja,
                    const QString &nombreCaja, const Destino &destino) {
    return EjecutarInforme(QStringLiteral("InfMovCaja.rpt"),
                           ValoresMovCaja(cifras, fechaDesde, fechaHasta, horaDesde, horaHasta,
                                          numeroCaja, nombreCaja),
                           {}, destino);
}

bool ImprimeComprobante(int numero, const QString &rut, const QString &reporte,
                        const Destino &destino) {
    // The supplier stays default-constructed when there is no module or no supplier with this RUT.
    DatosInformes::Proveedor p;
    try {
        if (MainDataModule)
            if (auto f = MainDataModule->Leer(
                    [&](bd::Transaccion &t) { return DatosInformes::LeerProveedor(t, rut); }))
                p = *f;
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return false;
    }
    using V = Informe::Valor;
    // With no module, EjecutarInforme then reports that there is no database connection.
    return EjecutarInforme(reporte,
                           {V::Texto(Ajustes::Actual().tienda.NombreNegocio.toUpper()),
                            V::Texto(Ajustes::Actual().tienda.DireccionNegocio.toUpper()),
                            V::Numero(numero), V::Texto(p.nombre.toUpper()),
                            V::Texto(p.direccion.toUpper()), V::Texto(p.fono.toUpper())},
                           {}, destino);
}

} // namespace Informes
