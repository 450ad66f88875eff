/*
 * Builds a fresh shop database for the warehouse-screen tests. SetUp fixes the clock, registers
 * two PCs and four operators, commits them, sets this computer's box settings, and creates the
 * login and start objects that the globals IngresoClave and Inicio point at. Tests seed data with
 * producto, familia and stock, read it back with stockDe and consultar, and log in either directly
 * with entrar or by scripting the login dialog with teclear. TearDown first checks that every
 * queued screen script was used. It then clears the globals and the session before the base
 * teardown runs.
 */
#pragma once
// A shop for the warehouse screens: two cash boxes, operators of every level, products with
// stock rows, the start form and the login dialog, this computer as CAJA1.

#include "core/Ajustes.h"
#include "core/Claves.h"
#include "core/Ingclave.h"
#include "core/Iniciolb.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Semillas.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

class TiendaBodega : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Dates written by the code under test can be compared exactly against this moment;
        // TearDown lifts it by passing an empty QDateTime.
        Reloj::fijar(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        for (const char *pc : {"PC1", "PC2"})
            T().procedimiento("REGISTRACAJA", {{"NOMBREPC", pc}});
        struct {
            const char *u;
            int nivel;
        } ops[] = {{"cajero", 0}, {"super", 1}, {"duena", 2}, {"admin", 3}};
        for (auto o : ops)
            T().ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values "
                         "(?, ?, ?, 0)",
                         {o.u, hash(o.u), o.nivel});
        T().commit();
        Ajustes::Actual().caja.NombreCaja = "CAJA1";
        Ajustes::Actual().caja.NumeroCaja = 1;
        Ajustes::Actual().tienda.TraspasoSinBodega = false;
        ingreso = std::make_unique<TIngresoClave>();
        // The global only borrows the object owned by ingreso. TearDown nulls the global before
        // resetting the owner, so it never points at a freed object.
        IngresoClave = ingreso.get();
        inicio = std::make_unique<TInicio>();
        Inicio = inicio.get();
        // Drops scripts left over from an earlier test so each test starts with an empty queue.
        Pantallas::limpiarGuiones();
    }
    // Password hashes are slow on purpose: made once per test program.
    static QString hash(const QString &usuario) {
        // A function-local static keeps its entries across every test in the program, keyed by
        // user name, so each user is hashed only once.
        static QHash<QString, QString> hechos;
        if (!hechos.contains(usuario))
            hechos.insert(usuario, Claves::Hash(usuario + "-clave"));
        return hechos.value(usuario);
    }
    void TearDown() override {
        // A leftover script means a dialog the test expected never opened, or opened fewer times
        // than scripted.
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        Pantallas::limpiarGuiones();
        Inicio = nullptr;
        IngresoClave = nullptr;
        inicio.reset();
        ingreso.reset();
        // Undoes what entrar set, so the next test starts with no user, level 0 and no responsible
        // operator.
        Sesion::Actual().UsuarioActual.clear();
        Sesion::Actual().PrivilegioActual = 0;
        Sesion::Actual().UsuarioResponsable.clear();
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // A product with its stock row (shop, floor, warehouse, floor maximum).
    void producto(const QString &cod, const QString &desc, double negocio, double sala,
                  double bodega, const QString &medida = "Unidad", double precio = 1000,
                  double costo = 600, const QString &familia = "ABARROTES", double maxSala = 100) {
        // The barcode is "780" followed by the code, so product 0001 scans as 7800001. Net cost
        // and net price divide out a 19 % tax, so a price of 1000 gives about 840.34.
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            Semilla::Sembrar(
                t, Semilla::Producto{.codigo = cod,
                                     .barra = "780" + cod,
                                     .descripcion = desc,
                                     .medida = medida,
                                     .impuesto = 0,
                                     .costo = costo,
                                     .margen = 25,
                                     .precioVenta = precio,
                                     .costoNeto = costo / 1.19,
                                     .precioNeto = precio / 1.19,
                                     .estado = "ACTIVO",
                                     .familia = familia,
                                     .stock = existencias(desc, negocio, sala, bodega, maxSala)});
        });
    }
    static void familia(const QString &nombre) {
        MainDataModule->Guardar([&](bd::Transaccion &t) {
            t.ejecutar("insert into VARIOS (ITEM, VALOR, TIPOITEM) values (?, 0, 2)", {nombre});
        });
    }
public:
    static void stock(bd::Transaccion &t, const QString &cod, const QString &desc, double negocio,
                      double sala, double bodega, double maxSala = 100) {
        // Static and public so a test holding only a transaction, outside this fixture's methods,
        // can seed a stock row.
        Semilla::Sembrar(t, cod, existencias(desc, negocio, sala, bodega, maxSala));
    }
    // A stock row: shop, floor, warehouse, floor maximum; the other limits 0.
    static Semilla::Stock existencias(const QString &desc, double negocio, double sala,
                                      double bodega, double maxSala = 100) {
        // Only the floor maximum is settable; minimums and the shop maximum stay 0.
        return {.descripcion = desc,
                .minNegocio = 0,
                .maxNegocio = 0,
                .minSala = 0,
                .maxSala = maxSala,
                .actualNegocio = negocio,
                .actualSala = sala,
                .actualBod = bodega};
    }

protected:
    bd::Fila stockDe(const QString &cod) {
        // Dereferences the optional row unchecked, so the code must already have a MAESTOCK row.
        // Columns 0, 1 and 2 are shop, floor and warehouse.
        return *MainDataModule->Leer([&](bd::Transaccion &t) {
            return t.primera("select ACTUALNEGOCIO, ACTUALSALA, ACTUALBOD from MAESTOCK where "
                             "CODIDBASICO = ?",
                             {cod});
        });
    }
    QVector<bd::Fila> consultar(const QString &sql, const QVector<QVariant> &p = {}) {
        return MainDataModule->Leer([&](bd::Transaccion &t) { return t.consultar(sql, p); });
    }
    static void entrar(const QString &usuario, int nivel) {
        // The same user is both the current and the responsible operator.
        Sesion::Actual().UsuarioActual = usuario;
        Sesion::Actual().PrivilegioActual = nivel;
        Sesion::Actual().UsuarioResponsable = usuario;
    }
    // Types a login into the dialog with real keys and presses Enter in the password box.
    static Pantallas::Guion teclear(const QString &usuario) {
        // Captures the user by value because the script runs later, when the login dialog opens,
        // after teclear has returned.
        return [=](QDialog *d) {
            auto *u = d->findChild<QLineEdit *>("User");
            auto *p = d->findChild<QLineEdit *>("Password");
            // Clears any name already in the box, since keyClicks would otherwise append to it.
            u->clear();
            QTest::keyClicks(u, usuario);
            // Enter in the user box comes before the password is typed, as an operator would move
            // between the fields.
            QTest::keyClick(u, Qt::Key_Return);
            QTest::keyClicks(p, usuario + "-clave");
            QTest::keyClick(p, Qt::Key_Return);
        };
    }
    std::unique_ptr<TIngresoClave> ingreso;
    std::unique_ptr<TInicio> inicio;
};
