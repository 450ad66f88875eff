#include "back_office/DatosVarios.h"

namespace DatosVarios {

QVector<FilaVarios> Filas(bd::Transaccion &t) {
    QVector<FilaVarios> r;
    for (const bd::Fila &f : t.consultar("select ITEM, VALOR, TIPOITEM from VARIOS"))
        r.push_back({f[0].toString(), f[1], f[2].toInt()});
    return r;
}

void Grabar(bd::Transaccion &t, const Cambios &c) {
    if (c.minimo)
        t.ejecutar("update VARIOS set VALOR = ? where TIPOITEM = 1", {*c.minimo});
    if (c.nombre)
        t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = 5", {*c.nombre});
    if (c.direccion)
        t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = 6", {*c.direccion});
    for (const auto &[item, valor] : c.tasas)
        t.ejecutar("update VARIOS set VALOR = ? where ITEM = ? and TIPOITEM = 0", {valor, item});
}

bool FamiliaConProductos(bd::Transaccion &t, const QString &nombre) {
    return t.primera("select first 1 1 from MAESPRDT where FAMILIA = ?", {nombre}).has_value();
}

ResultadoBorrar BorrarFamilia(bd::Transaccion &t, const QString &nombre) {
    if (FamiliaConProductos(t, nombre))
        return ResultadoBorrar::ConProductos;
    return t.ejecutar("delete from VARIOS where TIPOITEM = 2 and ITEM = ?", {nombre}) > 0
               ? ResultadoBorrar::Borrada
               : ResultadoBorrar::SinFila;
}

void RenombrarFamilia(bd::Transaccion &t, const QString &anterior, const QString &nuevo) {
    t.ejecutar("update VARIOS set ITEM = ? where TIPOITEM = 2 and ITEM = ?", {nuevo, anterior});
    t.ejecutar("update MAESPRDT set FAMILIA = ? where FAMILIA = ?", {nuevo, anterior});
}

void AgregarFamilia(bd::Transaccion &t, const QString &nombre) {
    t.ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values (?, null, 2)", {nombre});
}

} // namespace DatosVarios
