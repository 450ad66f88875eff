// The points dialog and the points a sale carries to its save.

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "sale_room/EntregaVuelto.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/GrabarOperacion.h"
#include "sale_room/Opventa.h"
#include "sale_room/Puntaje.h"
#include "sale_room/Puntos.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"
#include "tests/support/RespondedorLibre.h"
#include "tests/support/Semillas.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace {

// Shown when the typed discount is above the points the customer would reach.
const QString NoSupera = QStringLiteral("El descuento no puede superar el Puntaje Acumulado");

// Both helpers look up children by object name; findChild gives null when none matches.
QLineEdit *campo(QDialog *d, const char *n) { return d->findChild<QLineEdit *>(n); }
QPushButton *boton(QDialog *d, const char *n) { return d->findChild<QPushButton *>(n); }

// Types the text and confirms it with Return.
void teclear(QWidget *w, const QString &texto) {
    QTest::keyClicks(w, texto);
    QTest::keyClick(w, Qt::Key_Return);
}

// Seeds one customer whose internal code and barcode are the RUT. The value passed as segFechPago
// is the points count that the SEGFECHPAGO reads below return.
void clienteEn(bd::Transaccion &t, const QString &rut, const QString &nombre, qint64 puntos) {
    Semilla::Sembrar(t, Semilla::Cliente{.rut = rut,
                                         .codInterno = rut,
                                         .codBarra = rut,
                                         .nombre = nombre,
                                         .tipoCredito = 0,
                                         .estadoCredito = 0,
                                         .deudaMaxBoleta = 1000,
                                         .deudaMaxLibreta = 0,
                                         .priFechPago = 5,
                                         .segFechPago = puntos,
                                         .deuda = Semilla::Deuda{}});
}

} // namespace

class Puntaje : public TiendaOperacion {
protected:
    // Three customers with 120, 40 and 7 points, points on, one point per 100 of affected sale,
    // and a user with privilege 1.
    void SetUp() override {
        TiendaOperacion::SetUp();
        clienteEn(T(), "123456785", "Ana Rojas", 120);
        clienteEn(T(), "12345674", "Luis Soto", 40); // a 7-digit body as the customer screen keeps it
        // Stored with an upper-case K, which the lower-case case below must still reach.
        clienteEn(T(), "10000013K", "Eva Mora", 7);
        T().commit();
        Ajustes::Actual().tienda.PuntosActivos = true;
        Ajustes::Actual().tienda.FactorPuntos = 100;
        Sesion::Actual().PrivilegioActual = 1;
    }
    void TearDown() override {
        Ajustes::Actual().tienda.PuntosActivos = false;
        Ajustes::Actual().tienda.FactorPuntos = 0;
        TiendaOperacion::TearDown();
    }
    // Reads a customer's points by stored RUT; a null QVariant means there is no such row.
    QVariant puntos(const QString &rut) {
        const QVariant v = T().escalar("select SEGFECHPAGO from MAESDEUR where RUT = ?", {rut});
        T().commit();
        return v;
    }
    std::optional<Puntos::Cambio> dialogo(qint64 venta, bool diferido, Pantallas::Guion g) {
        Pantallas::encolarGuion(std::move(g));
        return TForm_Puntaje::Mostrar(venta, diferido, nullptr);
    }
};

// Points are the affected amount over the factor, with halves going to the even number: 1250 gives
// 12.5 → 12 and 1350 gives 13.5 → 14. A zero or negative factor, or a zero amount, gives 0.
TEST(PuntosDeLaVenta, FactorYRedondeo) {
    struct { double afecto, factor; qint64 puntos; } casos[] = {
        {1500, 100, 15}, {1250, 100, 12}, {1350, 100, 14}, {1000, 0, 0}, {1000, -5, 0}, {0, 10, 0}};
    for (auto c : casos)
        EXPECT_EQ(Puntos::DeLaVenta(c.afecto, c.factor), c.puntos) << c.afecto << " / " << c.factor;
}

TEST_F(Puntaje, CasosDelDialogo) {
    // Worked through the cases in order. conocido: 120 + 15 - 100 = 35. canje mayor: 35 + 15 = 50,
    // and 51 is refused, so 35 stays. siete digitos: reaches 12345674 with 40 + 5 = 45. puntos y
    // guion: dots and dash are dropped, 35 is shown and 35 - 20 = 15 is stored. k minuscula: 7 + 3
    // = 10.
    struct Caso {
        const char *nombre;
        const char *rut;        // as typed
        const char *cliente;    // the name typed for a new customer
        qint64 venta;
        const char *descuento;
        QStringList mensajes;
        const char *nuevo;      // Nuevo after the lookup
        const char *clave;      // the stored RUT it must reach
        QVariant guardado;      // SEGFECHPAGO afterwards (null: no row)
    } casos[] = { // in order: each case starts from what the one before stored
        {"conocido", "123456785", nullptr, 15, "100", {}, "135", "123456785", 35},
        {"canje mayor", "123456785", nullptr, 15, "51", {NoSupera}, "50", "123456785", 35},
        {"siete digitos", "1234567-4", nullptr, 5, "", {}, "45", "12345674", 45},
        {"puntos y guion", "12.345.678-5", nullptr, 0, "20", {}, "35", "123456785", 15},
        {"k minuscula", "10000013k", nullptr, 3, "", {}, "10", "10000013K", 10},
        {"digito errado", "111111112", nullptr, 10, "", {"Rut Incorrecto."}, "10", "111111112",
         QVariant()},
        {"nuevo", "111111111", "Pedro Paz", 10, "", {}, "10", "111111111", 10},
        {"vacio", "", nullptr, 10, "", {QString::fromUtf8("Debe Ingresar un Número de Rut.")}, "",
         "", QVariant()},
        {"sin digito", "12345678", nullptr, 10, "", {QString::fromUtf8("Rut No Válido.")}, "",
         "12345678", QVariant()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        RespondedorGuion r;
        for (const QString &m : c.mensajes)
            r.espera(m);
        QString nuevo;
        bool cerrado = false;
        dialogo(c.venta, false, [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Puntaje");
            EXPECT_EQ(campo(d, "Venta")->text(), QString::number(c.venta));
            // Return in the RUT field runs the lookup; focus moving to Nombre shows that it
            // succeeded.
            teclear(campo(d, "IngRutBox"), c.rut);
            nuevo = campo(d, "Nuevo")->text();
            auto *nombre = campo(d, "Nombre");
            // A refused RUT leaves the cursor in the RUT field, so the case cancels with BitBtn1
            // and stores nothing.
            if (d->focusWidget() != nombre) {
                EXPECT_EQ(d->focusWidget(), campo(d, "IngRutBox"));
                boton(d, "BitBtn1")->click();
                return;
            }
            // Nombre is editable only for a RUT not on file, where a name for the new customer
            // must be typed.
            EXPECT_EQ(nombre->isReadOnly(), c.cliente == nullptr);
            if (c.cliente)
                QTest::keyClicks(nombre, c.cliente);
            // Return walks the read-only fields in this order before it reaches Descuento.
            for (const char *n : {"Nombre", "Venta", "Acumulado", "Nuevo"}) {
                EXPECT_EQ(d->focusWidget(), campo(d, n));
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            }
            ASSERT_EQ(d->focusWidget(), campo(d, "Descuento"));
            teclear(campo(d, "Descuento"), c.descuento);
            ASSERT_EQ(d->focusWidget(), boton(d, "BtnOk"));
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            // A refused discount keeps the dialog open with the cursor back on Descuento, and the
            // case is cancelled.
            cerrado = !d->isVisible();
            if (!cerrado) {
                EXPECT_EQ(d->focusWidget(), campo(d, "Descuento"));
                boton(d, "BitBtn1")->click();
            }
        });
        // An ASSERT inside the script only leaves the lambda, so the loop is stopped here.
        if (HasFatalFailure()) // a screen script broke off
            return;
        EXPECT_EQ(nuevo, c.nuevo);
        // Each case closes the dialog exactly when it raises no message.
        EXPECT_EQ(cerrado, c.mensajes.isEmpty());
        EXPECT_EQ(puntos(c.clave), c.guardado);
    }
    // The new customer has its minimal data and its debt totals.
    auto n = T().primera("select * from MAESDEUR where RUT = '111111111'");
    ASSERT_TRUE(n);
    EXPECT_EQ((*n)["CODINTDEUDOR"].toString(), "111111111");
    EXPECT_EQ((*n)["CODBARRA"].toString(), "111111111");
    EXPECT_EQ((*n)["NOMBRE"].toString(), "Pedro Paz");
    EXPECT_EQ((*n)["DIRECCION"].toString(), "Completar direccion");
    EXPECT_EQ((*n)["FONO"].toString(), "Completar direccion");
    EXPECT_EQ((*n)["TIPOCREDITO"].toInt(), 2);
    EXPECT_EQ((*n)["ESTADOCREDITO"].toInt(), 3);
    EXPECT_GT((*n)["ID"].toInt(), 0);
    EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '111111111' and DEUDABOLETA = 0 "
                     "and DEUDALIBRETA = 0"),
              1);
    // Three seeded customers plus the new one; the refused RUTs added none.
    EXPECT_EQ(contar("select count(*) from MAESDEUR"), 4);
}

TEST_F(Puntaje, SinConsultaNiPrivilegioNoGuarda) {
    // With privilege 0, any discount asks for another user.
    Sesion::Actual().PrivilegioActual = 0;
    RespondedorGuion r;
    r.espera("Debe consultar al cliente")
        .espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false)
        .espera("No tiene privilegios para realizar descuento")
        .espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), false)
        .espera("No tiene privilegios para realizar descuento");
    bool abierto = false;
    dialogo(0, false, [&](QDialog *d) {
        QTest::keyClick(campo(d, "IngRutBox"), Qt::Key_Escape); // Esc presses OK
        // Without a looked-up customer, OK is refused and the cursor stays in the RUT field.
        EXPECT_EQ(d->focusWidget(), campo(d, "IngRutBox"));
        teclear(campo(d, "IngRutBox"), "123456785");
        campo(d, "Descuento")->setFocus();
        // Return with a discount runs the privilege check: the refusal, an offer of another user
        // answered no, then the discount refusal, with the amount left selected.
        teclear(campo(d, "Descuento"), "50");
        EXPECT_EQ(d->focusWidget(), campo(d, "Descuento"));
        EXPECT_EQ(campo(d, "Descuento")->selectedText(), "50");
        boton(d, "BtnOk")->click(); // the mouse does not pass the check either
        // The dialog is still open after both tries, and cancelling leaves the 120 points
        // untouched.
        abierto = d->isVisible();
        boton(d, "BitBtn1")->click();
    });
    EXPECT_TRUE(abierto);
    EXPECT_EQ(puntos("123456785").toInt(), 120);
}

TEST_F(Puntaje, BusquedaDeClientes) {
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Ningún Cliente Elegido."));
    QString titulo, rut;
    dialogo(3, false, [&](QDialog *d) {
        // The first search is cancelled, so no customer is chosen and the name stays empty.
        Pantallas::encolarGuion([](QDialog *b) { b->reject(); });
        // Keypad plus in the RUT field opens the customer search.
        QTest::keyClick(campo(d, "IngRutBox"), Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_TRUE(campo(d, "Nombre")->text().isEmpty());
        Pantallas::encolarGuion([&](QDialog *b) {
            titulo = b->windowTitle();
            // Searches by name, moves from the list to the choose button and presses it.
            teclear(b->focusWidget(), "Luis");
            QTest::keyClick(b->focusWidget(), Qt::Key_Return); // list -> "Elegir"
            QTest::keyClick(b->focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(campo(d, "IngRutBox"), Qt::Key_Plus, Qt::KeypadModifier);
        // The chosen RUT comes back formatted, its 7-digit body shown as 12.345.67-4, and the
        // points shown are 40 + 3 = 43.
        rut = campo(d, "IngRutBox")->text();
        EXPECT_EQ(campo(d, "Nombre")->text(), "Luis Soto");
        EXPECT_EQ(campo(d, "Acumulado")->text(), "40");
        EXPECT_EQ(campo(d, "Nuevo")->text(), "43");
        EXPECT_EQ(d->focusWidget(), campo(d, "Nombre"));
        // OK stores 43 under the plain stored RUT 12345674.
        boton(d, "BtnOk")->click();
    });
    EXPECT_EQ(titulo, QString::fromUtf8("Puntaje - Búsqueda Cliente"));
    EXPECT_EQ(rut, "12.345.67-4");
    EXPECT_EQ(puntos("12345674").toInt(), 43);
}

// From the change dialog OK only leaves the change: the sale's save writes it.
TEST_F(Puntaje, DelVueltoSoloConLaVenta) {
    TEntregaVuelto v;
    auto pagarConPuntos = [&](bool paga) {
        v.VentaCancelada = false;
        // An affected amount of 1500 with factor 100 gives the 15 points the points dialog shows.
        v.Preparar(1500, 400, 1900);
        Pantallas::encolarGuion([&, paga](QDialog *d) {
            auto *dinero = campo(d, "Dinero");
            QTest::keyClicks(dinero, "77");
            Pantallas::encolarGuion([](QDialog *p) {
                EXPECT_EQ(campo(p, "Venta")->text(), "15");
                teclear(campo(p, "IngRutBox"), "123456785");
                boton(p, "BtnOk")->click();
            });
            // Keypad plus in Dinero opens the points dialog; the 77 typed before is cleared, and
            // the cursor returns to Dinero.
            QTest::keyClick(dinero, Qt::Key_Plus, Qt::KeypadModifier);
            EXPECT_TRUE(dinero->text().isEmpty());
            EXPECT_EQ(d->focusWidget(), dinero);
            // Rejecting the change dialog cancels the sale and drops the points change.
            if (!paga) {
                d->reject();
                return;
            }
            teclear(dinero, "2000");
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        });
        Pantallas::MostrarModal(&v);
    };
    pagarConPuntos(false);
    EXPECT_TRUE(v.VentaCancelada);
    EXPECT_FALSE(v.PuntosPendientes);
    pagarConPuntos(true);
    // Accepting keeps the change pending on the dialog object, with the stored RUT and 15 points
    // added.
    ASSERT_TRUE(v.PuntosPendientes);
    EXPECT_EQ(v.PuntosPendientes->rut, "123456785");
    EXPECT_EQ(v.PuntosPendientes->sumados, 15);
    EXPECT_EQ(puntos("123456785").toInt(), 120) << "nothing written before the save";
    // A later opening starts without the last sale's points.
    Pantallas::encolarGuion([](QDialog *d) { d->reject(); });
    Pantallas::MostrarModal(&v);
    EXPECT_FALSE(v.PuntosPendientes);

    // A second opening in the same payment replaces the first one's change.
    Pantallas::encolarGuion([&](QDialog *d) {
        // Two points dialogs in one payment; the second, for 1234567-4, is left pending as
        // 12345674.
        for (const char *rut : {"123456785", "1234567-4"}) {
            Pantallas::encolarGuion([rut](QDialog *p) {
                teclear(campo(p, "IngRutBox"), rut);
                boton(p, "BtnOk")->click();
            });
            QTest::keyClick(campo(d, "Dinero"), Qt::Key_Plus, Qt::KeypadModifier);
        }
        teclear(campo(d, "Dinero"), "2000");
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    Pantallas::MostrarModal(&v);
    ASSERT_TRUE(v.PuntosPendientes);
    EXPECT_EQ(v.PuntosPendientes->rut, "12345674");

    // With factor 0, the sale is worth 0 points; the cancelled points dialog and the rejected
    // change dialog end this opening.
    Ajustes::Actual().tienda.FactorPuntos = 0;
    Pantallas::encolarGuion([&](QDialog *d) {
        Pantallas::encolarGuion([](QDialog *p) {
            EXPECT_EQ(campo(p, "Venta")->text(), "0");
            boton(p, "BitBtn1")->click();
        });
        QTest::keyClick(campo(d, "Dinero"), Qt::Key_Plus, Qt::KeypadModifier);
        d->reject();
    });
    Pantallas::MostrarModal(&v);
}

class PuntosGrabar : public Puntaje {
protected:
    // Builds a one-line sale of 2 × 1000 with a -4 REDONDEO drawer line and the given points
    // change.
    DatosOperacion venta(std::optional<Puntos::Cambio> p) {
        T().ejecutar("delete from TMPVENTA"); // a failed save leaves its lines
        linea(1, "0001", 2, 1000);
        DatosOperacion d;
        d.afectoVenta = 2000;
        d.subtotal = d.total = d.afectoOperacion = 2000;
        d.tipoDocumento = "BOLETA";
        d.lineasCaja = {{"REDONDEO", -4}};
        d.puntos = std::move(p);
        return d;
    }
    // Adds a trigger named ROTO on the table that raises E_PRUEBA with the given timing and
    // condition. The exception is committed before the trigger is created, and asegurarActiva is
    // called before each statement that follows a commit.
    void romper(const char *tabla, const char *cuando) {
        T().asegurarActiva();
        T().ejecutar("create exception E_PRUEBA 'falla de prueba'");
        T().commit();
        T().asegurarActiva();
        T().ejecutar(QString("create trigger ROTO for %1 %2 exception E_PRUEBA; end")
                         .arg(tabla, cuando));
        T().commit();
    }
    // One GrabarOperacion shared by every save in a test.
    GrabarOperacion g;
};

TEST_F(PuntosGrabar, ConLaVentaOJuntoConElla) {
    // Ana adds 20 and redeems 50: 120 + 20 - 50 = 90.
    const Puntos::Cambio conocido{"123456785", "Ana Rojas", 20, 50, false};
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(conocido)).estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(puntos("123456785").toInt(), 90);
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 1);
    // Redeeming more than is stored now (another till redeemed meanwhile) stops at 0.
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(Puntos::Cambio{"123456785", "Ana Rojas", 0, 500, false})).estado,
              ResultadoGrabacion::Grabada);
    // 90 - 500 would be negative, so the stored points stop at 0.
    EXPECT_EQ(puntos("123456785").toInt(), 0);
    // A new customer registered meanwhile by another till is updated, not inserted again.
    const Puntos::Cambio nuevo{"12345674", "Otro Nombre", 7, 0, true};
    // 12345674 is already on file though marked new: it gets 40 + 7 = 47 and keeps its name.
    EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(nuevo)).estado, ResultadoGrabacion::Grabada);
    EXPECT_EQ(puntos("12345674").toInt(), 47);
    EXPECT_EQ(T().escalar("select NOMBRE from MAESDEUR where RUT = '12345674'").toString(),
              "Luis Soto");
    // One TOTOPERC row per saved sale: three saves, three rows.
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 3);
}

TEST_F(PuntosGrabar, UnaFallaNoGuardaNiVentaNiPuntos) {
    // The rounding line is written after the points; the points after the sale.
    struct { const char *tabla, *cuando; } fallas[] = {
        {"TRXCAJA", "before insert as begin if (new.CAUSA = 'REDONDEO') then"},
        {"MAESDEUR", "before insert or update as begin if (1 = 1) then"}};
    // Answers whatever messages the failed saves show.
    RespondedorLibre r;
    for (auto f : fallas) {
        SCOPED_TRACE(f.tabla);
        romper(f.tabla, f.cuando);
        // Both a known customer's update and a new customer's insert end in ErrorBase at either
        // failure point.
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(Puntos::Cambio{"123456785", "Ana Rojas", 20, 0, false})).estado,
                  ResultadoGrabacion::ErrorBase);
        EXPECT_EQ(TOprVenta::GrabarConAvisos(g, venta(Puntos::Cambio{"111111111", "Pedro", 20, 0, true})).estado,
                  ResultadoGrabacion::ErrorBase);
        // Nothing of the failed saves remains: points stay at 120, and there is no new customer,
        // debt row or sale total.
        EXPECT_EQ(puntos("123456785").toInt(), 120);
        EXPECT_EQ(contar("select count(*) from MAESDEUR where RUT = '111111111'"), 0);
        EXPECT_EQ(contar("select count(*) from TOTDEUDA where RUT = '111111111'"), 0);
        EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
        // Removes the trigger and the exception so the next failure point can create its own.
        T().asegurarActiva();
        T().ejecutar("drop trigger ROTO");
        T().ejecutar("drop exception E_PRUEBA");
        T().commit();
    }
}

TEST(PuntosServidor, DosCajasSumanAlMismoCliente) {
    // Needs a live test server; without one, the test is skipped.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "sin servidor de prueba";
    auto p = ServidorPrueba::crearBase("puntos");
    // Two data modules on the same database act as two tills.
    TMainDataModule a, b;
    a.Parametros = p;
    b.Parametros = p;
    a.Abrir();
    b.Abrir();
    a.Guardar([](bd::Transaccion &t) { clienteEn(t, "123456785", "Ana Rojas", 100); });
    // Till a holds the customer's row and a new customer's key while till b writes both.
    a.DefaultTrans.asegurarActiva();
    // Till a changes Ana and adds Pedro in its open transaction, without committing.
    Puntos::Aplicar(a.DefaultTrans, {"123456785", "Ana Rojas", 10, 0, false});
    Puntos::Aplicar(a.DefaultTrans, {"111111111", "Pedro Paz", 7, 0, true});
    std::string falla;
    // Till b's save runs in another thread and writes Pedro first, then Ana; any exception is kept
    // as text.
    std::thread otra([&] {
        try {
            b.Guardar([](bd::Transaccion &t) {
                Puntos::Aplicar(t, {"111111111", "Pedro Paz", 3, 1, true});
                Puntos::Aplicar(t, {"123456785", "Ana Rojas", 5, 2, false});
            });
        } catch (const std::exception &e) {
            falla = e.what();
        }
    });
    // Gives till b time to meet the locks; the result does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.DefaultTrans.commit();
    otra.join();
    // b's save must end without an error.
    EXPECT_EQ(falla, "");
    auto leer = [&](const char *sql) {
        return a.Guardar([&](bd::Transaccion &t) { return t.escalar(sql).toInt(); });
    };
    // Ana: 100 + 10 + 5 - 2 = 113. Pedro: 7 + 3 - 1 = 9, with b's new-customer insert becoming an
    // update, which leaves 2 customers and one debt-total row.
    EXPECT_EQ(leer("select SEGFECHPAGO from MAESDEUR where RUT = '123456785'"), 113);
    EXPECT_EQ(leer("select SEGFECHPAGO from MAESDEUR where RUT = '111111111'"), 9);
    EXPECT_EQ(leer("select count(*) from MAESDEUR"), 2);
    EXPECT_EQ(leer("select count(*) from TOTDEUDA where RUT = '111111111'"), 1);
}
