#pragma once
// The printers' receipt counters (CORRELATIVO) and the issued receipts (BOLETAS) as the
// counters screen shows and corrects them.

#include <QDateTime>
#include <QString>

#include <optional>

namespace bd {
class Conexion;
class Transaccion;
}
class ModeloTabla;

namespace DatosCorrelativos {

struct Boleta {
    double numero = 0;
    QDateTime fecha;
    double monto = 0;
    QString caja;
};

enum class Resultado { Cambiada, SinFila, Repetida, NumeroUsado, SobreContador };

// Corrects the one receipt `antes` (number, date, amount and box) to `despues` in `t`, holding
// the lock of the box's receipt-counter row from before its checks until `t` ends. A new number
// must be free in every box that shares that counter. A refused or failed correction leaves no
// change in `t` (the caller commits only a Cambiada).
Resultado Corregir(bd::Transaccion &t, const Boleta &antes, const Boleta &despues);

// The printer's counter as it stands (none without a counter row).
std::optional<double> Contador(bd::Transaccion &t, const QString &impresora);
// The last receipt printer `impresora` issued (0 without a counter).
double Ultima(bd::Transaccion &t, const QString &impresora);
// Makes `siguiente` the printer's next receipt only while its counter is below it, checked by
// the update itself so that a receipt another till takes meanwhile is never handed out again.
// False when the counter already reached it (or is missing).
bool FijarSiguiente(bd::Transaccion &t, const QString &impresora, double siguiente);

// The grid of counters (CORRELATIVO, IMPRESORA) by printer.
void AbrirContadores(ModeloTabla &m, bd::Conexion &c);
// The grid of receipts (BOLETA, FECHA, MONTO, CAJA) in the order the table keeps them (the
// order they were issued in): sorting a year of a box's receipts would cost more than
// reading them. Every box's when `caja` is empty.
void AbrirBoletas(ModeloTabla &m, bd::Conexion &c, const std::optional<QString> &caja);

} // namespace DatosCorrelativos
