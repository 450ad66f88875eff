#pragma once
// The products of a benchmark's catalogue, made in the database in one statement.

#include "platform/BaseDatos.h"

namespace banco {

// Products 1..n with their stock rows: codes "0001".."9999", then "A000", "A001"...; barcode
// 7800000000000 + i; description "Producto <code> " and `marca` for every 1,000th product
// (i = 7, 1007, ...), "comun" for the others.
inline void LlenarCatalogo(bd::Transaccion &t, int n, const QString &marca = "Maravilla") {
    t.ejecutar(R"(
execute block (n integer = ?, marca varchar(20) = ?) as
  declare i integer = 1;
  declare k integer;
  declare c char(4);
  declare a varchar(36) = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';
begin
  while (i <= n) do begin
    if (i <= 9999) then
      c = lpad(i, 4, '0');
    else begin
      k = i - 10000;
      c = substring(a from 11 + k / 46656 for 1) || substring(a from 1 + mod(k / 1296, 36) for 1) ||
          substring(a from 1 + mod(k / 36, 36) for 1) || substring(a from 1 + mod(k, 36) for 1);
    end
    insert into MAESPRDT (CODIDBASICO, CODBARRA, DESCRIPCION, MEDIDA, IMPUESTO, COSTO, MARGEN,
                          PRECIOVENTA, ESTADO, FAMILIA)
      values (:c, 7800000000000 + :i,
              'Producto ' || :c || ' ' || iif(mod(:i, 1000) = 7, :marca, 'comun'), 'Unidad', 0,
              600, 50, 990, 'ACTIVO', 'ABARROTES');
    insert into MAESTOCK (CODIDBASICO, MINNEGOCIO, MAXNEGOCIO, MINSALA, MAXSALA, ACTUALNEGOCIO,
                          ACTUALSALA, ACTUALBOD)
      values (:c, 0, 0, 0, 0, 100, 100, 0);
    i = i + 1;
  end
end)",
               {n, marca});
}

} // namespace banco
