#pragma once
// Fiscal receipts the printer printed that belong to no saved sale: one left open by a fault or
// a kill and closed void by the printer layer, one printed for a sale whose save failed and
// that was then abandoned, one printed just before the program was killed. Each goes to the
// cancelled-sales log with its number (and its amount when known), and the receipt counter of
// this cash box's printer follows the printer, so no number is handed out twice.

#include <QString>

namespace BoletasFiscales {

// The fiscal printer prints the receipts and owns their numbers.
bool ModoFiscal();

enum class Motivo { Anulada, VentaNoGrabada, SinVenta };
// One printed receipt without a sale, logged; the counter moves to it when it is the next one.
void Registrar(int numero, int monto, Motivo motivo);

// Hands the receipts the printer layer closes as void to Registrar.
void Instalar();

// Compares the printer's last receipt number with the counter: numbers above the counter
// without a receipt row of this cash box were printed with no sale; they are logged and shown,
// and the counter takes the printer's number. Silent when the printer cannot be reached.
void Conciliar();

} // namespace BoletasFiscales
