/*
 * Turns a ticket code or typed number into a note number, tells whether that note is already in
 * the sale, and loads it through DatosNotasVenta for this box's NumeroCaja. The dialog and
 * CargarTicket both load through Cargar. DeLaVenta merges the ticket list and the dialog's note
 * into a single list with no repeats, and Pendientes checks that list inside the caller's
 * transaction. Lista builds the paged query for the note list screen, and InicioDia and FinDia
 * give the period bounds that query filters on.
 */
#include "sale_room/NotasVenta.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Tipos.h"
#include "platform/Dialogos.h"

#include <QRegularExpression>

#include <limits>

namespace NotasVenta {

QString TextoNota(const QString &codigo) {
    const QString c = codigo.trimmed();
    // The code is trimmed first. For example, "12345678901" (11 characters) becomes "1234567890",
    // while a 10-character code is kept whole.
    return c.size() > 10 ? c.left(c.size() - 1) : c;
}

std::optional<int> Numero(const QString &codigo) {
    // Capping at 18 digits keeps toLongLong from overflowing before the int check. A sign, inner
    // space or letter fails the match.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,18}$"));
    const QString t = TextoNota(codigo);
    if (!digitos.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // "0000012" gives 12. "2147483648" passes the pattern but is above the int maximum, so it
    // gives nothing.
    if (!ok || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

bool Cargada(const QString &codigo, const QStringList &listaTicket, const QString &operacionNota) {
    const auto n = Numero(codigo);
    // A code that is not a valid number counts as not loaded. Numero turns it down again when the
    // caller loads it.
    if (!n)
        return false;
    const QString texto = QString::number(*n);
    // Entries are compared as canonical numbers. The dialog's note is trimmed before the
    // comparison, but list entries are not.
    return listaTicket.contains(texto) || operacionNota.trimmed() == texto;
}

Carga Cargar(bd::Transaccion &t, const QString &codigo) {
    // The stripped text is passed rather than the parsed int, so leading zeros reach
    // DatosNotasVenta unchanged.
    return DatosNotasVenta::Cargar(t, TextoNota(codigo), Ajustes::Actual().caja.NumeroCaja);
}

void CargarTicket(const QString &codigo, QStringList &listaTicket) {
    // The number is checked before any transaction is opened, so a bad code never touches the
    // database.
    if (!Numero(codigo)) {
        Dialogos::Mensaje(QString::fromUtf8(NumeroIncorrecto));
        return;
    }
    Carga c;
    try {
        c = MainDataModule->Guardar([&](bd::Transaccion &t) { return Cargar(t, codigo); });
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeFalla(e));
        return;
    }
    // Only a load that returned an operation number adds to the list. Anything else just shows the
    // unavailable-note message.
    if (c.operacion)
        listaTicket << QString::number(*c.operacion);
    else
        Dialogos::Mensaje(QString::fromUtf8(NoDisponible));
}

QStringList DeLaVenta(const QStringList &listaTicket, const QString &operacionNota) {
    QStringList r;
    // Entries are trimmed, blanks are skipped and the first occurrence order is kept. For example,
    // {" 5", "5", ""} with note "7" gives {"5", "7"}.
    for (const QString &n : listaTicket)
        if (!n.trimmed().isEmpty() && !r.contains(n.trimmed()))
            r << n.trimmed();
    if (!operacionNota.trimmed().isEmpty() && !r.contains(operacionNota.trimmed()))
        r << operacionNota.trimmed();
    return r;
}

// Stops at the first entry that is not numeric or not pending. An empty list gives true.
bool Pendientes(bd::Transaccion &t, const QStringList &notas) {
    for (const QString &n : notas) {
        bool ok = false;
        const int numero = n.toInt(&ok);
        if (!ok || !DatosNotasVenta::Pendiente(t, numero))
            return false;
    }
    return true;
}

QString DescEstado(int tipodoc) {
    switch (tipodoc) {
    case Guardado(EstadoNota::Pendiente):
        return QStringLiteral("Pendiente");
    case Guardado(EstadoNota::Procesada):
        return QStringLiteral("Procesada");
    case Guardado(EstadoNota::Anulada):
        return QStringLiteral("Anulada");
    // Any other TIPODOC has no description and gives an empty text.
    default:
        return {};
    }
}

ListaPorClave Lista(const std::optional<Filtro> &filtro) {
    ListaPorClave l;
    l.columnas = QStringLiteral("NROOPERACION, NRODOC, SUBTOTAL, DESCUENTO, TOTAL, TIPODOC, FECHA");
    l.tabla = QStringLiteral("TOTOPERC");
    l.clave = QStringLiteral("NROOPERACION");
    l.filtro = QStringLiteral("TIPOOPERACION = 16");
    l.agregado = QStringLiteral("coalesce(sum(TOTAL), 0)");
    // With no filter only the fixed operation-type condition applies. The state filters only
    // together with both dates. Parameters are appended in the same order as their placeholders.
    if (filtro) {
        if (filtro->numero) {
            l.filtro += QStringLiteral(" and NROOPERACION = ?");
            l.params << *filtro->numero;
        }
        if (filtro->desde && filtro->hasta) {
            l.filtro += QStringLiteral(" and FECHA >= ? and FECHA <= ? and TIPODOC = ?");
            l.params << *filtro->desde << *filtro->hasta << filtro->estado;
        }
    }
    return l;
}

QDateTime InicioDia(const QDate &d) { return QDateTime(d, QTime(0, 0)); }
QDateTime FinDia(const QDate &d) { return QDateTime(d, QTime(23, 59)); }

} // namespace NotasVenta
