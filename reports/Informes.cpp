#include "reports/Informes.h"

#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Reloj.h"
#include "reports/DatosInforme.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace Informes {

QString ValorTodos(const QString &texto) {
    if (texto.isEmpty() || texto == QLatin1String(" ") || texto == QLatin1String("TODAS"))
        return QString::fromLatin1(Todos);
    return texto;
}

std::optional<QDate> LeerFecha(const QString &texto) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s*$)"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    int anio = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // Two-digit years fall within fifty years of today.
        const int hoy = Reloj::Hoy().year();
        anio += hoy / 100 * 100;
        if (anio > hoy + 50)
            anio -= 100;
        else if (anio <= hoy - 50)
            anio += 100;
    }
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
    return QDateTime(*d, LeerHora(hora).value_or(QTime(0, 0)));
}

namespace {

// The hourglass for as long as the run lasts, whatever way it ends.
struct CursorEspera {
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
        if (!formula.isEmpty())
            run.fijarFormula(formula);
        run.fijarParametros(valores);
        if (DatosInforme && DatosInforme->isVisible())
            DatosInforme->close();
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
        return true;
    } catch (const Informe::Error &e) {
        cursor.restaurar();
        Dialogos::Error(e.mensaje());
    } catch (const bd::Error &) {
        cursor.restaurar();
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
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
    const bool todas = valor == QLatin1String(Todos);
    return EjecutarInforme(
        sala ? QStringLiteral("CompSala.rpt") : QStringLiteral("CompNeg.rpt"),
        {Informe::Valor::Texto(valor)},
        todas ? QString::fromUtf8(sala ? FormulaCompSala : FormulaCompNeg) : QString(), destino);
}

bool InformeStock(const QString &codigo, const QString &descripcion, const QDate &desde,
                  const QDate &hasta, const MovimientosStock &m, const Destino &destino) {
    using V = Informe::Valor;
    return EjecutarInforme(QStringLiteral("InfStock.rpt"),
                           {V::Texto(codigo), V::Fecha(desde), V::Fecha(hasta),
                            V::Texto(descripcion.left(20)), V::Numero(m.inicial),
                            V::Numero(m.compras), V::Numero(m.otrasEntradas), V::Numero(m.ventas),
                            V::Numero(m.otrasSalidas), V::Numero(m.final)},
                           {}, destino);
}

std::optional<CifrasCaja> CifrasMovCaja(bd::Transaccion &t, const QDateTime &desde,
                                        const QDateTime &hasta, int caja) {
    // Causes are compared without surrounding blanks.
    static const QString filas = QStringLiteral(
        "select CODOPERACION K, coalesce(trim(CAUSA), '') C, coalesce(TOTAL, 0) T, INICAJA, "
        "FINCAJA, cast(FECHA as date) + cast(HORA as time) M from TRXCAJA where CAJA = ? "
        "and cast(FECHA as date) + cast(HORA as time) between ? and ?");
    static const QString sumas =
        QStringLiteral("select count(*) N,"
                       " sum(case when K in (0, 1, 7, 10, 15, 16, 17) then T else 0 end),"
                       " sum(case when K in (0, 1) and C <> 'FIADO' then T else 0 end),"
                       " sum(case when K in (15, 16) then T else 0 end),"
                       " 0e0,"
                       " sum(case when K in (-1, 3, 6, 25) then T else 0 end),"
                       " sum(case when K = -1 and C = 'Retiro' then T else 0 end),"
                       " sum(case when K = -1 and C = 'Otras' then T else 0 end),"
                       " sum(case when K = 3 then T else 0 end),"
                       " sum(case when K = -1 and C = 'P. Factura' then T else 0 end),"
                       " sum(case when K = 6 then T else 0 end),"
                       " sum(case when K = -1 and C = 'Extravío' then T else 0 end),"
                       " sum(case when K = -1 and C = 'Hurto' then T else 0 end),"
                       " sum(case when K = 7 then T else 0 end),"
                       " sum(case when K = 10 and C = 'Sencillo' then T else 0 end),"
                       " sum(case when K = 10 and C = 'Custodia' then T else 0 end),"
                       " sum(case when K = 10 and C = 'Reposición' then T else 0 end),"
                       " sum(case when K = 17 then T else 0 end),"
                       " sum(case when K = -1 and C = 'Custodia' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'EFECTIVO' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'T. DEBITO' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'T. CREDITO' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'CHEQUE' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'O. COMPRA' then T else 0 end),"
                       " sum(case when K in (0, 1, 15, 16) and C = 'DOCUMENTO' then T else 0 end),"
                       " sum(case when K in (0, 1, 10) and C = 'REDONDEO' then T else 0 end),"
                       " sum(case when K in (0, 1) and C = 'FIADO' then T else 0 end)"
                       " from (%1)");
    const QVector<QVariant> p{caja, desde, hasta};
    const auto s = t.primera(sumas.arg(filas), p);
    if (!s || (*s)[0].toInt() == 0)
        return std::nullopt;
    CifrasCaja c{};
    for (int i = 2; i <= 19; ++i)
        c[i] = (*s)[i - 1].toDouble();
    for (int i = 25; i <= 32; ++i)
        c[i] = (*s)[i - 6].toDouble();
    const auto primera =
        t.primera(QStringLiteral("select first 1 INICAJA from (%1) order by M").arg(filas), p);
    const auto ultima =
        t.primera(QStringLiteral("select first 1 FINCAJA from (%1) order by M desc").arg(filas), p);
    c[0] = primera ? (*primera)[0].toDouble() : 0;
    c[1] = ultima ? (*ultima)[0].toDouble() : 0;
    return c;
}

bool InformeMovCaja(const CifrasCaja &cifras, const QDate &fechaDesde, const QDate &fechaHasta,
                    const QTime &horaDesde, const QTime &horaHasta, int numeroCaja,
                    const Destino &destino) {
    using V = Informe::Valor;
    QVector<V> v;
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
    return EjecutarInforme(QStringLiteral("InfMovCaja.rpt"), v, {}, destino);
}

} // namespace Informes
