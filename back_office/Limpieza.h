#pragma once
// The history clean-up and the product review of the maintenance menu. Each clean-up scope
// is one transaction: all its tables thin or none. "Up to the cut-off day" takes the whole
// day: rows timed before the next midnight go.

#include "platform/BaseDatos.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace Limpieza {

struct Conteo {
    QString tabla;
    int filas = 0;
};
using Conteos = QVector<Conteo>;

// Cash journal, stock moves, operation lines of the removed headers, then the headers; last
// the lines no header holds below the lowest header kept (every line when none is kept).
Conteos Transacciones(bd::Transaccion &t, const QDate &corte);
// Debt history (OPDEUDA, TRXDDBOL); the passbook instalments and totals still owed stay.
Conteos Deudas(bd::Transaccion &t, const QDate &corte);
// Purchase lines with their documents, then the documents.
Conteos Compras(bd::Transaccion &t, const QDate &corte);

// The complete clean-up's product pass: each product of MAESPRDT2 with no stock move after
// the cut-off day and no stock on hand goes, with its stock row, its code back in the pool,
// in one commit per product. `aviso` shows progress. Returns the products removed.
int Productos(const QDate &corte, const std::function<void(const QString &)> &aviso);
// Every pool code no product holds is free again.
void LiberarCodigos(bd::Transaccion &t);
// Reads every cleaned table through, so the engine collects the removed rows now.
void Recolectar(bd::Transaccion &t);

// Makes products, stock rows and the pool agree; each product it had to repair is logged in
// Rutas::LogProductos(), which is opened when this run logged any. Throws bd::Error.
int RevisaDatosProductos();
// Opens a file for the operator (tests replace it).
void fijarAbrirArchivo(std::function<void(const QString &)> abrir);

// Tests run `f` between the statements of a scope, with the table just cleaned.
void fijarEntrePasos(std::function<void(const QString &)> f);

} // namespace Limpieza
