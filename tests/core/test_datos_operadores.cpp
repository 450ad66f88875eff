/*
 * Tests the operator functions of DatosOperadores against a fresh database from the BaseFresca
 * fixture. The functions covered are adding, reading, existence checks, modifying, password
 * changes, deleting and login lookup. Every write runs inside MainDataModule->Guardar with a
 * transaction lambda, and reads go through T(). Small raw-SQL helpers check the stored password
 * and the row count directly. Together the cases pin down these rules: a duplicate login stores
 * nothing, the first operator goes only into an empty table, and the table always keeps an enabled
 * SuperAdmin.
 */
#include "core/DatosOperadores.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using namespace DatosOperadores;

namespace {

// Builds an Operador with a fixed rut, address and phone and a name taken from the login. For
// example, operador("ana", 2) gives nombre "Nombre ana", privilegio 2 and estado 0. The brace
// order must match the fields of Operador as AgregarYLeer reads them back.
Operador operador(const char *usuario, int privilegio, int estado = 0) {
    return {usuario, "12345678-5", QStringLiteral("Nombre %1").arg(usuario), "Calle 1", "555",
            privilegio, estado};
}

} // namespace

class DatosOperadoresTest : public BaseFresca {
protected:
    // Each call is its own Guardar transaction. The default hash "h" is what later clave() checks
    // expect when a test passes none.
    void agregar(const Operador &o, const char *hash = "h") {
        MainDataModule->Guardar([&](bd::Transaccion &t) { Agregar(t, o, hash); });
    }
    // Reads PASSWORD with plain SQL, so tests can see what Agregar, Modificar and FijarClave wrote
    // without going through Leer.
    QString clave(const char *usuario) {
        return T().escalar("select PASSWORD from USUARIOS where USUARIO = ?", {usuario}).toString();
    }
    int cuantos() { return T().escalar("select count(*) from USUARIOS").toInt(); }
};

TEST_F(DatosOperadoresTest, AgregarYLeer) {
    EXPECT_FALSE(HayOperadores(T()));
    EXPECT_TRUE(PuedeAgregar(T()));
    EXPECT_EQ(cuantos(), 0) << "the rights check writes nothing";
    const Operador o = operador("ana", 2, 1);
    agregar(o, "hash-ana");
    EXPECT_TRUE(HayOperadores(T()));
    EXPECT_TRUE(Existe(T(), "ana"));
    EXPECT_FALSE(Existe(T(), "Ana")) << "logins keep their case";
    // Every field is compared, so a column that Agregar skips or Leer maps to the wrong member
    // shows up here.
    const auto leido = Leer(T(), "ana");
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->usuario, "ana");
    EXPECT_EQ(leido->rut, o.rut);
    EXPECT_EQ(leido->nombre, o.nombre);
    EXPECT_EQ(leido->direccion, o.direccion);
    EXPECT_EQ(leido->fono, o.fono);
    EXPECT_EQ(leido->privilegio, 2);
    EXPECT_EQ(leido->estado, 1);
    EXPECT_EQ(clave("ana"), "hash-ana");
    // An unknown login gives an empty optional rather than an error.
    EXPECT_FALSE(Leer(T(), "nadie"));
}

TEST_F(DatosOperadoresTest, LoginRepetidoNoGrabaNada) {
    agregar(operador("ana", 1));
    // The duplicate must throw a bd::Error flagged as a duplicate key; reaching FAIL means the
    // second row was accepted.
    try {
        agregar(operador("ana", 3), "otra");
        FAIL() << "a second operator with the same login was stored";
    } catch (const bd::Error &e) {
        EXPECT_TRUE(e.esClaveDuplicada());
    }
    // The first row is untouched: privilegio stays 1 and the hash stays "h", not 3 and "otra", so
    // the failed Guardar left nothing behind.
    EXPECT_EQ(cuantos(), 1);
    EXPECT_EQ(Leer(T(), "ana")->privilegio, 1);
    EXPECT_EQ(clave("ana"), "h");
}

TEST_F(DatosOperadoresTest, ElPrimeroSoloConLaTablaVacia) {
    // AgregarPrimero returns true only while USUARIOS is empty; the second call returns false and
    // adds no row.
    EXPECT_TRUE(MainDataModule->Guardar(
        [](bd::Transaccion &t) { return AgregarPrimero(t, "jefe", "h1"); }));
    EXPECT_FALSE(MainDataModule->Guardar(
        [](bd::Transaccion &t) { return AgregarPrimero(t, "otro", "h2"); }));
    EXPECT_EQ(cuantos(), 1);
    const auto jefe = Leer(T(), "jefe");
    ASSERT_TRUE(jefe);
    // The first operator is made SuperAdmin and enabled (estado 0) whatever the caller wants.
    EXPECT_EQ(jefe->privilegio, SuperAdmin);
    EXPECT_EQ(jefe->estado, 0);
}

TEST_F(DatosOperadoresTest, ModificarConYSinClave) {
    const Operador antes = operador("ana", 1);
    agregar(antes, "vieja");
    Operador o = antes;
    o.nombre = "Ana María";
    o.privilegio = 2;
    // Modificar takes the operator as it was, as it should be, and a hash. It returns
    // Resultado::Grabado on success, and an empty hash leaves PASSWORD alone.
    EXPECT_EQ(MainDataModule->Guardar([&](bd::Transaccion &t) { return Modificar(t, antes, o, ""); }),
              Resultado::Grabado);
    EXPECT_EQ(Leer(T(), "ana")->nombre, "Ana María");
    EXPECT_EQ(Leer(T(), "ana")->privilegio, 2);
    EXPECT_EQ(clave("ana"), "vieja") << "an empty hash keeps the password";
    // Passing the same operator as before and after with a non-empty hash changes only the
    // password.
    MainDataModule->Guardar([&](bd::Transaccion &t) { Modificar(t, o, o, "nueva"); });
    EXPECT_EQ(clave("ana"), "nueva");
    // FijarClave replaces the password and leaves the other columns as Modificar left them.
    MainDataModule->Guardar([&](bd::Transaccion &t) { FijarClave(t, "ana", "otra"); });
    EXPECT_EQ(clave("ana"), "otra");
    EXPECT_EQ(Leer(T(), "ana")->nombre, "Ana María");
}

TEST_F(DatosOperadoresTest, SiempreQuedaUnSuperAdminHabilitado) {
    const Operador jefe = operador("jefe", SuperAdmin);
    agregar(jefe);
    // "dormido" is a SuperAdmin with estado 1, so "jefe" is the only enabled one.
    agregar(operador("dormido", SuperAdmin, 1));
    struct Caso {
        const char *que;
        Operador despues;
    };
    Operador bajado = jefe, deshabilitado = jefe;
    bajado.privilegio = 2;
    deshabilitado.estado = 1;
    // Both cases start from the same stored jefe, because each refused change must leave the row
    // exactly as it was.
    for (const Caso &c : {Caso{"bajado de nivel", bajado}, Caso{"deshabilitado", deshabilitado}}) {
        EXPECT_EQ(MainDataModule->Guardar(
                      [&](bd::Transaccion &t) { return Modificar(t, jefe, c.despues, "x"); }),
                  Resultado::SinSuperAdmin)
            << c.que;
        EXPECT_EQ(Leer(T(), "jefe")->privilegio, SuperAdmin) << c.que;
        EXPECT_EQ(Leer(T(), "jefe")->estado, 0) << c.que;
        // The hash "x" sent with the refused change is not stored either, so the refusal undoes
        // the whole Modificar.
        EXPECT_EQ(clave("jefe"), "h") << c.que;
    }
    // Deleting the only enabled SuperAdmin is refused the same way, and the row stays.
    EXPECT_EQ(MainDataModule->Guardar([&](bd::Transaccion &t) { return Eliminar(t, jefe); }),
              Resultado::SinSuperAdmin);
    EXPECT_TRUE(Existe(T(), "jefe"));
    // The disabled SuperAdmin goes; with a second enabled one the first may go too.
    EXPECT_EQ(MainDataModule->Guardar(
                  [&](bd::Transaccion &t) { return Eliminar(t, *Leer(t, "dormido")); }),
              Resultado::Grabado);
    agregar(operador("segundo", SuperAdmin));
    // With "segundo" enabled as SuperAdmin, jefe may go; the final count of 1 is that second
    // operator.
    EXPECT_EQ(MainDataModule->Guardar([&](bd::Transaccion &t) { return Eliminar(t, jefe); }),
              Resultado::Grabado);
    EXPECT_FALSE(Existe(T(), "jefe"));
    EXPECT_FALSE(Existe(T(), "dormido"));
    EXPECT_EQ(cuantos(), 1);
}

TEST_F(DatosOperadoresTest, AccesoYPrivilegio) {
    agregar(operador("ana", 2), "hash-ana");
    agregar(operador("beto", 3, 1), "hash-beto");
    // A raw row with only login and password leaves the state and level null, which the checks
    // below rely on.
    T().ejecutar("insert into USUARIOS (USUARIO, PASSWORD) values ('cris', 'hash-cris')");
    T().commit();
    const auto ana = LeerHabilitado(T(), "ana");
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->usuario, "ana");
    EXPECT_EQ(ana->hash, "hash-ana");
    EXPECT_EQ(ana->privilegio, 2);
    EXPECT_FALSE(LeerHabilitado(T(), "beto")) << "a disabled operator does not log in";
    // The null state is read as enabled, but Privilegio gives nullopt for the null level.
    EXPECT_TRUE(LeerHabilitado(T(), "cris")) << "no state counts as enabled";
    EXPECT_FALSE(LeerHabilitado(T(), "nadie"));
    EXPECT_EQ(Privilegio(T(), "ana"), 2);
    EXPECT_EQ(Privilegio(T(), "beto"), 3) << "the level is read whatever the state";
    EXPECT_EQ(Privilegio(T(), "cris"), std::nullopt);
    EXPECT_EQ(Privilegio(T(), "nadie"), std::nullopt);
}
