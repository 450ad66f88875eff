#pragma once
// Sale notes charged at a sale-note cash box: the note number of a ticket or a typed number,
// loading a pending note into this box's first sale, and the check that the notes of a sale
// are still pending. Their rows are read and written by DatosNotasVenta.

#include "core/ModeloTabla.h"
#include "platform/BaseDatos.h"
#include "sale_room/DatosNotasVenta.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QStringList>

#include <optional>

namespace NotasVenta {

inline const char *const NoDisponible = "NOTA DE VENTA NO ESTA DISPONIBLE O YA FUE PROCESADA\n"
                                        "POR FAVOR GENERAR UNA NUEVA NOTA DE VENTA";
inline const char *const NumeroIncorrecto = "El número es incorrecto";
inline const char *const YaCargada = "La nota de venta ya fue cargada.";

// The note number of a ticket or a typed number: without its last character (the check
// digit) when longer than 10 characters. Leading zeros are kept.
QString TextoNota(const QString &codigo);
// That number, when it is a whole number within the integer range.
std::optional<int> Numero(const QString &codigo);

// Whether the note of `codigo` is already in the sale: one of the ticket list or the note
// the dialog loaded.
bool Cargada(const QString &codigo, const QStringList &listaTicket, const QString &operacionNota);

using DatosNotasVenta::Carga;
// The note of a ticket or a typed number loaded in the caller's transaction, for this cash box.
Carga Cargar(bd::Transaccion &t, const QString &codigo);

// A ticket read in the sale entry (CargarNotaVenta): the note is loaded and its operation
// number joins `listaTicket`; otherwise the reason is shown.
void CargarTicket(const QString &codigo, QStringList &listaTicket);

// The operation numbers the sale charges: the tickets, then the dialog's note, each once.
QStringList DeLaVenta(const QStringList &listaTicket, const QString &operacionNota);
// True when every one of them is still a pending note.
bool Pendientes(bd::Transaccion &t, const QStringList &notas);

// ---- The sale-note list ----

inline const char *const SoloPendientes = "Solo se puede Anular las Nota de Ventas Pendientes...";

// "Pendiente", "Procesada" or "Anulada" for TIPODOC 0, 1, 2.
QString DescEstado(int tipodoc);

struct Filtro {
    std::optional<int> numero;          // NROOPERACION
    std::optional<QDateTime> desde, hasta; // with the state, when both dates are given
    int estado = 0;                     // TIPODOC
};
// The notes the filter lets through (all notes for an empty filter), by NROOPERACION:
// NROOPERACION, NRODOC, SUBTOTAL, DESCUENTO, TOTAL, TIPODOC, FECHA, read a page at a time;
// its aggregate is the sum of their TOTAL.
ListaPorClave Lista(const std::optional<Filtro> &filtro);
// The list screen annuls a note and reads its lines through these names.
using DatosNotasVenta::Anular;
// The period bounds the list and its report use: the first day at 00:00, the last at 23:59.
QDateTime InicioDia(const QDate &d);
QDateTime FinDia(const QDate &d);

using DatosNotasVenta::Detalle;

} // namespace NotasVenta
