#pragma once
// A new shop as the tests and the benchmarks know it: cash totals are not rounded unless a test
// says so, whatever a new shop's seed sets.

#include "core/Esquema.h"
#include "platform/BaseDatos.h"

inline void CrearBaseSinRedondeo(const bd::ParametrosConexion &p) {
    Esquema::CrearBase(p);
    bd::Conexion c;
    c.abrir(p);
    bd::Transaccion t(c);
    t.ejecutar("update VARIOS set VALOR = 0 where TIPOITEM = 32");
    t.commit();
}
