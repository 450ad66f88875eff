// Screens that keep their own database message: a save or read the engine refused for lack of
// disk space is told as a full disk, with the folder and the room left; any other refusal (a
// lock conflict, another I/O error) keeps the screen's message. Nothing is written either way.

#include "back_office/MantPromocion.h"
#include "core/APICaja.h"
#include "core/Ajustes.h"
#include "core/BusquedaGral.h"
#include "core/Sesion.h"
#include "platform/Disco.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"
#include "reports/Informes.h"
#include "sale_room/AjusteCaja.h"
#include "tests/back_office/Teclado.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"
#include "tests/support/Semillas.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <cerrno>
#include <functional>
#include <ibase.h>

#include <gtest/gtest.h>

using namespace teclado;

namespace {

// The message each screen keeps when the engine refuses for any reason other than disk space; the
// permission and lock cases must still show it.
const char *const ProblemasBase = "Problemas con la Base. Contacte su Distribuidor.";
// The full-disk wording expected instead: it names the database folder and the room the probe in
// SetUp reports there, 5 << 20 bytes, shown as 5 MB.
const char *const DiscoLleno = "No queda espacio libre en el disco de /datos/tienda (quedan 5 MB). "
                               "Libere espacio y vuelva a intentarlo.";

// Each screen is driven through all three refusals, and only SinEspacio may change its message.
enum class Motivo { SinEspacio, Permiso, Bloqueo };

// The engine's status for each refusal, as it reports a failed page write or a kept row.
bd::Error errorDelMotor(Motivo m) {
    // Static, so these strings outlive the call: the status vector below holds only their
    // addresses, cast to intptr_t.
    static const char *operacion = "write", *archivo = "/datos/tienda/tendaro.fdb";
    // A lock conflict carries no operating-system error number, so it gets its own two-code vector
    // ended by isc_arg_end.
    if (m == Motivo::Bloqueo) {
        const intptr_t estado[] = {isc_arg_gds, isc_lock_conflict, isc_arg_gds,
                                   isc_concurrent_transaction, isc_arg_end};
        return bd::ErrorDeEstado(estado);
    }
    // An I/O write failure with the operation and file as string arguments, then the errno after
    // isc_arg_unix; SinEspacio and Permiso differ only in that number (ENOSPC or EACCES), so a
    // screen must read it to tell a full disk from another I/O error.
    const intptr_t estado[] = {isc_arg_gds,    isc_io_error,
                               isc_arg_string, reinterpret_cast<intptr_t>(operacion),
                               isc_arg_string, reinterpret_cast<intptr_t>(archivo),
                               isc_arg_gds,    isc_io_write_err,
                               isc_arg_unix,   m == Motivo::SinEspacio ? ENOSPC : EACCES,
                               isc_arg_end};
    return bd::ErrorDeEstado(estado);
}

// Fresh database with one product and one supplier, two registered tills, a signed-in session with
// an authoriser, a fixed clock and a fake disk probe, all undone in TearDown.
class DiscoLlenoPantallas : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        dm->EsperaBloqueo = 1; // a kept row is given up on soon
        Semilla::Sembrar(T(), Semilla::Producto{.codigo = "0001",
                                                .barra = "0001",
                                                .descripcion = "Harina",
                                                .medida = "Unidad",
                                                .impuesto = 0,
                                                .costo = 300,
                                                .precioVenta = 900,
                                                .costoNeto = 300,
                                                .precioNeto = 900});
        Semilla::Sembrar(T(), Semilla::Proveedor{.rut = "76123456K", .nombre = "Distribuidora"});
        // Commits the seeds before any screen opens its own work.
        T().commit();
        for (const char *pc : {"PC1", "PC2"})
            APICaja::RegistraCaja(pc);
        Ajustes::Actual().caja.NumeroCaja = 1;
        Ajustes::Actual().tienda.PuertoGaveta.clear();
        Sesion::Actual().UsuarioActual = "ana";
        Sesion::Actual().PrivilegioActual = 3;
        Sesion::Actual().UsuarioResponsable = "jefe";
        Sesion::Actual().UsuarioAutoriza = "jefe";
        Sesion::Actual().PrivilegioAutoriza = 1;
        Sesion::Actual().OtroUsuarioValidado = true;
        Reloj::fijar(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        // Drops dialog scripts left by an earlier test, so only the ones queued here drive the
        // screens.
        Pantallas::limpiarGuiones();
        // The probe answers 5 << 20 = 5,242,880 free bytes for the database folder and 900 << 20
        // for any other path, so only that folder reads as nearly full; the previous probe is kept
        // to restore it.
        sondaAntes = disco::fijarSonda(
            [](const QString &c) { return c == "/datos/tienda" ? 5LL << 20 : 900LL << 20; });
    }
    void TearDown() override {
        // The fault hook is cleared first, so no statement run during clean-up is refused.
        bd::fijarFalla({});
        disco::fijarSonda(sondaAntes);
        // Every queued script must have been used; one left over means a dialog the test drove
        // never opened.
        EXPECT_EQ(Pantallas::guionesPendientes(), 0);
        Pantallas::limpiarGuiones();
        Reloj::fijar({});
        BaseFresca::TearDown();
    }
    // Commits first, so the count runs in a new transaction and sees what the screens left.
    int contar(const char *sql) {
        T().commit();
        return T().escalar(sql).toInt();
    }
    disco::Sonda sondaAntes;
};

} // namespace

TEST_F(DiscoLlenoPantallas, SinEspacioSeDiceYOtraFallaGuardaSuMensaje) {
    const QString pdf = dir->path() + "/proveedores.pdf";
    struct Pantalla {
        const char *nombre;
        const char *sentencia; // the statements the engine refuses
        std::function<void(RespondedorGuion &, const QString &)> usar;
        const char *filasGuardadas; // what a refused save must leave as it was
        // The count a refused save must leave; 0 for both screens that save, as nothing was seeded
        // in those tables.
        int filasAntes;
    } pantallas[] = {
        {"promoción nueva", "insert into PROMOCION",
         [](RespondedorGuion &r, const QString &esperado) {
             r.espera(QString::fromUtf8("Identificación de Promoción Aceptada."))
                 .espera(QString::fromUtf8("Producto agregado a la promoción"))
                 .espera(esperado);
             TMantPromocion m;
             Pantallas::encolarGuion([](QDialog *d) {
                 hijo<QPushButton>(d, "Nuevo")->click();
                 escribeEnter(d, "PIZ-1");
                 escribeEnter(d, "Pizza familiar");
                 Pantallas::encolarGuion([](QDialog *l) {
                     escribeEnter(l, "0001");
                     escribeEnter(l, "750");
                     escribeEnter(l, "2");
                     enter(l);
                     hijo<QPushButton>(l, "Terminar")->click();
                 });
                 enter(d);
                 hijo<QPushButton>(d, "Grabar")->click();
                 // A refused save must keep the promotion dialog open with what was typed.
                 EXPECT_TRUE(d->isVisible()) << "the promotion stays to be saved again";
             });
             Pantallas::MostrarModal(&m);
         },
         "select count(*) from PROMOCION", 0},
        {"informe de proveedores", "from MAESPROV",
         [&pdf](RespondedorGuion &r, const QString &esperado) {
             r.espera(esperado);
             // The report must return false and leave no PDF when its supplier query is refused.
             EXPECT_FALSE(Informes::InformeSimple("infprov.rpt", {Informe::Salida::Pdf, 1, pdf}));
             EXPECT_FALSE(QFile::exists(pdf));
         },
         nullptr, 0},
        {"búsqueda de productos", "from MAESPRDT",
         [](RespondedorGuion &r, const QString &esperado) {
             r.espera(esperado);
             bool pendiente = true;
             QString codigo = "previo";
             SolicitudBusqueda s;
             s.pendiente = &pendiente;
             s.codigo = &codigo;
             TBusquedaGral b;
             Pantallas::encolarGuion([](QDialog *d) { hijo<QPushButton>(d, "Cancelar")->click(); });
             b.Buscar(s);
             // A refused search must leave the caller's pending flag and code as they were.
             EXPECT_TRUE(pendiente);
             EXPECT_EQ(codigo, "previo");
         },
         nullptr, 0},
        {"ajuste de caja", "AJUSTECAJA",
         [](RespondedorGuion &r, const QString &esperado) {
             r.espera(esperado);
             TAjusteCaja a;
             Pantallas::encolarGuion([](QDialog *d) {
                 // Selects the field first, so the typed text replaces what it held.
                 auto escribir = [](QLineEdit *e, const QString &texto) {
                     e->selectAll();
                     QTest::keyClicks(e, texto);
                     QTest::keyClick(e, Qt::Key_Return);
                 };
                 escribir(hijo<QLineEdit>(d, "Monto"), "800");
                 QTest::keyClick(hijo<QComboBox>(d, "ComboTipo"), Qt::Key_Return); // money in
                 escribir(hijo<QLineEdit>(d, "Responsable"), "nota");
                 auto *causas = hijo<QComboBox>(d, "ComboCausaPos");
                 QTest::keyClick(causas, Qt::Key_Down);
                 QTest::keyClick(causas, Qt::Key_Return);
                 QTest::keyClick(d->focusWidget(), Qt::Key_Return); // OK
                 EXPECT_TRUE(d->isVisible()) << "what was typed stays";
                 // Closes the dialog the refusal left open, so MostrarModal returns and the next
                 // run can start.
                 if (d->isVisible())
                     tecla(d, Qt::Key_Escape);
             });
             Pantallas::MostrarModal(&a);
         },
         "select count(*) from TRXCAJA", 0},
    };
    const struct {
        Motivo motivo;
        const char *nombre;
        const char *esperado;
    } motivos[] = {{Motivo::SinEspacio, "sin espacio", DiscoLleno},
                   {Motivo::Permiso, "permiso", ProblemasBase},
                   {Motivo::Bloqueo, "bloqueo", ProblemasBase}};
    // Four screens by three refusals gives twelve runs, each named in failures by SCOPED_TRACE.
    for (const Pantalla &p : pantallas) {
        for (const auto &m : motivos) {
            SCOPED_TRACE(std::string(p.nombre) + " / " + m.nombre);
            int rechazos = 0;
            // The hook sees each statement's SQL; one containing the screen's fragment, in any
            // case, is counted and thrown as the engine error, and every other runs normally.
            bd::fijarFalla([&](const QString &sql) {
                if (sql.contains(QLatin1String(p.sentencia), Qt::CaseInsensitive)) {
                    ++rechazos;
                    throw errorDelMotor(m.motivo);
                }
            });
            {
                // A fresh responder per run, expecting only that run's message, and ended before
                // the checks below.
                RespondedorGuion r;
                p.usar(r, QString::fromUtf8(m.esperado));
            }
            // Cleared before the count, so the checks and the next run start without a refusal
            // pending.
            bd::fijarFalla({});
            // A count above 0 shows the message came from the refused statement and not from an
            // earlier failure.
            EXPECT_GT(rechazos, 0) << "the screen reached the refused statement";
            // The report and the search save nothing, so they have no rows to count.
            if (p.filasGuardadas) {
                EXPECT_EQ(contar(p.filasGuardadas), p.filasAntes);
            }
        }
    }
}
