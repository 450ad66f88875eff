/*
 * Checks for, and creates, the per-printer row of the CORRELATIVO table, always inside a
 * transaction the caller supplies.
 */
#include "core/DatosArranque.h"

#include "platform/BaseDatos.h"

namespace DatosArranque {

bool HayContador(bd::Transaccion &t, const QString &impresora) {
    return t.escalar("select count(*) from CORRELATIVO where IMPRESORA = ?", {impresora}).toInt() !=
           0;
}

void CrearContador(bd::Transaccion &t, const QString &impresora) {
    // Inserts counter 1 only when the printer has no row, and swallows a duplicate-key error. A
    // concurrent insert for the same printer therefore leaves a single row, and this call does not
    // fail.
    t.ejecutar("execute block (IMPRESORA varchar(25) = ?) as "
               "begin "
               "  if (not exists (select 1 from CORRELATIVO where IMPRESORA = :IMPRESORA)) then "
               "    insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1, :IMPRESORA); "
               "  when gdscode unique_key_violation, gdscode no_dup do "
               "  begin "
               "  end "
               "end",
               {impresora});
}

} // namespace DatosArranque
