/*
 * Reads and writes the rows of USUARIOS with the caller's transaction, so nothing here commits.
 * Modificar and Eliminar first count the other enabled SuperAdmin operators and return
 * SinSuperAdmin, writing nothing, when the change would leave none. AgregarPrimero tests for an
 * empty table and inserts in the same statement. PuedeAgregar only prepares the insert that
 * Agregar runs.
 */
#include "core/DatosOperadores.h"

#include "core/MDataModule.h"
#include "platform/BaseDatos.h"

namespace DatosOperadores {

namespace {

// Agregar runs this statement and PuedeAgregar prepares it, so the rights check is made on the
// very statement that will be run.
const char *const Inserta =
    "insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, RUT, NOMBRE, DIRECCION, FONO, ESTADO) "
    "values (?, ?, ?, ?, ?, ?, ?, ?)";

// Only estado 0 counts as enabled here, so a SuperAdmin with any other estado is already outside
// the guard.
bool superAdminHabilitado(const Operador &o) { return o.privilegio == SuperAdmin && o.estado == 0; }

// Enabled SuperAdmin operators other than `usuario`.
int otrosSuperAdmin(bd::Transaccion &t, const QString &usuario) {
    // The 3 is SuperAdmin's value. A row whose ESTADO is null does not match ESTADO = 0. For
    // example, with enabled SuperAdmins A and B, asking for A counts 1 (B), so A may be demoted or
    // removed.
    return t.escalar("select count(*) from USUARIOS where PRIVILEGIO = 3 and ESTADO = 0 and "
                     "USUARIO <> ?",
                     {usuario})
        .toInt();
}

} // namespace

bool HayOperadores(bd::Transaccion &t) {
    // Stops at the first row, so the cost does not grow with the table.
    return t.primera("select first 1 1 from USUARIOS").has_value();
}

std::optional<Operador> Leer(bd::Transaccion &t, const QString &usuario) {
    const auto f = t.primera("select USUARIO, RUT, NOMBRE, DIRECCION, FONO, PRIVILEGIO, ESTADO "
                             "from USUARIOS where USUARIO = ?",
                             {usuario});
    if (!f)
        return std::nullopt;
    // The columns are taken in select order, which is also Operador's member order. A null
    // PRIVILEGIO or ESTADO becomes 0 through toInt.
    return Operador{(*f)[0].toString(), (*f)[1].toString(), (*f)[2].toString(),
                    (*f)[3].toString(), (*f)[4].toString(), (*f)[5].toInt(),
                    (*f)[6].toInt()};
}

bool Existe(bd::Transaccion &t, const QString &usuario) {
    return t.primera("select 1 from USUARIOS where USUARIO = ?", {usuario}).has_value();
}

std::optional<Acceso> LeerHabilitado(bd::Transaccion &t, const QString &usuario) {
    // The coalesce makes a null ESTADO pass as enabled; only ESTADO 1 keeps the operator out.
    const auto f = t.primera("select USUARIO, PASSWORD, PRIVILEGIO from USUARIOS "
                             "where USUARIO = ? and coalesce(ESTADO, 0) <> 1",
                             {usuario});
    if (!f)
        return std::nullopt;
    return Acceso{(*f)[0].toString(), (*f)[1].toString(), (*f)[2].toInt()};
}

std::optional<int> Privilegio(bd::Transaccion &t, const QString &usuario) {
    const QVariant p =
        t.escalar("select PRIVILEGIO from USUARIOS where USUARIO = ?", {usuario});
    if (p.isNull())
        return std::nullopt;
    return p.toInt();
}

bool PuedeAgregar(bd::Transaccion &t) {
    // Building the Sentencia prepares the insert, where the engine checks rights; it goes out of
    // scope without being run. Errors other than a missing right are rethrown.
    try {
        bd::Sentencia s(t, QString::fromUtf8(Inserta));
    } catch (const bd::Error &e) {
        if (e.esSinPermiso())
            return false;
        throw;
    }
    return true;
}

namespace {
void exigirTextos(const Operador &o) {
    const std::pair<const QString &, const char *> campos[] = {{o.usuario, "Usuario"},
                                                               {o.rut, "RUT"},
                                                               {o.nombre, "Nombre"},
                                                               {o.direccion, "Dirección"},
                                                               {o.fono, "Fono"}};
    for (const auto &[texto, campo] : campos)
        ExigirTexto(texto, QString::fromUtf8(campo));
}
} // namespace

void Agregar(bd::Transaccion &t, const Operador &o, const QString &hash) {
    // Each of the five texts goes to ExigirTexto with its field label before anything is written.
    exigirTextos(o);
    t.ejecutar(QString::fromUtf8(Inserta),
               {o.usuario, hash, o.privilegio, o.rut, o.nombre, o.direccion, o.fono, o.estado});
}

bool AgregarPrimero(bd::Transaccion &t, const QString &usuario, const QString &hash) {
    // The select yields its one row from RDB$DATABASE only while USUARIOS is empty, so the test
    // and the insert are a single statement. The affected count is 1 when the row was added and 0
    // when some operator already existed.
    return t.ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) "
                      "select ?, ?, 3, 0 from RDB$DATABASE "
                      "where not exists (select 1 from USUARIOS)",
                      {usuario, hash}) > 0;
}

Resultado Modificar(bd::Transaccion &t, const Operador &antes, const Operador &o,
                    const QString &hash) {
    exigirTextos(o);
    // The guard applies only when the operator goes from enabled SuperAdmin to anything else, such
    // as a lower level or estado 1, and the other enabled SuperAdmins, counted without this login,
    // number zero.
    if (superAdminHabilitado(antes) && !superAdminHabilitado(o) &&
        otrosSuperAdmin(t, o.usuario) == 0)
        return Resultado::SinSuperAdmin;
    // An empty hash leaves PASSWORD as stored. USUARIO is only the key and RUT is never updated.
    if (hash.isEmpty())
        t.ejecutar("update USUARIOS set NOMBRE = ?, DIRECCION = ?, FONO = ?, "
                   "PRIVILEGIO = ?, ESTADO = ? where USUARIO = ?",
                   {o.nombre, o.direccion, o.fono, o.privilegio, o.estado, o.usuario});
    else
        t.ejecutar("update USUARIOS set NOMBRE = ?, DIRECCION = ?, FONO = ?, "
                   "PRIVILEGIO = ?, ESTADO = ?, PASSWORD = ? where USUARIO = ?",
                   {o.nombre, o.direccion, o.fono, o.privilegio, o.estado, hash, o.usuario});
    return Resultado::Grabado;
}

void FijarClave(bd::Transaccion &t, const QString &usuario, const QString &hash) {
    t.ejecutar("update USUARIOS set PASSWORD = ? where USUARIO = ?", {hash, usuario});
}

Resultado Eliminar(bd::Transaccion &t, const Operador &o) {
    // The same guard applies to a delete: the last enabled SuperAdmin cannot be removed.
    if (superAdminHabilitado(o) && otrosSuperAdmin(t, o.usuario) == 0)
        return Resultado::SinSuperAdmin;
    t.ejecutar("delete from USUARIOS where USUARIO = ?", {o.usuario});
    return Resultado::Grabado;
}

} // namespace DatosOperadores
