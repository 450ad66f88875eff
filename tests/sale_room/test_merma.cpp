// The cause dialog of non-sale movements: its texts per type, and what the operation screen
// saves with the cause and the responsible operator.

#include "core/Claves.h"
#include "core/Ingclave.h"
#include "core/Sesion.h"
#include "platform/Pantallas.h"
#include "sale_room/EnlacesOperacion.h"
#include "sale_room/EstadoVenta.h"
#include "sale_room/Merma.h"
#include "sale_room/Opventa.h"
#include "tests/sale_room/TiendaOperacion.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Looks up a child of the dialog by object name, with QLineEdit as the default type; findChild
// gives nullptr when no child matches.
template <typename T = QLineEdit> T *w(QDialog *d, const char *n) {
    return d->findChild<T *>(n);
}

void enter(QWidget *x) {
    QTest::keyClick(x, Qt::Key_Return);
}

// Pumps the event loop in 20 ms slices until the condition holds or about 3000 ms pass; a timeout
// returns silently, so the assertions that follow report the failure.
void esperar(const std::function<bool()> &listo) {
    QElapsedTimer t;
    t.start();
    while (!listo() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Copies the combo texts in display order so the whole list can be compared with one expected
// QStringList.
QStringList items(QComboBox *c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Expected texts for one movement type: the type string, the window caption, the title label and
// the causes in combo order.
struct Tipo {
    const char *tipo, *caption, *titulo;
    QStringList causas;
};
// Array order matches operation-screen types 1 to 4; for example, Merma cause row 3 is "Hurto",
// which the saving test picks.
const Tipo Tipos[] = {
    {"Merma",
     "Operación Merma",
     "Merma",
     {"Vencimiento", "Deterioro Natural", "Descuido", "Hurto", "Otra"}},
    {"Dev.Contado",
     "Operación Devolución",
     "Devolución",
     {"Vencimiento", "Mal Estado", "Arrepentimiento", "Otra"}},
    {"Donación", "Operación Donación", "Donación", {"Donación"}},
    {"Dueño", "Operación Retiro Dueño", "Reservado", {"Retiro Dueño"}},
};

// The cause dialog's script: the cause `fila` by keys, then OK by Enter.
Pantallas::Guion elegirCausa(int fila, QString *responsable = nullptr) {
    // Captures the row and the pointer by value. Responsable is read before OK so the caller sees
    // the name shown. Enter on the combo moves focus to OK, and the second Enter presses it.
    return [=](QDialog *d) {
        auto *c = w<QComboBox>(d, "ComboCausa");
        for (int i = 0; i < fila; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        if (responsable)
            *responsable = w(d, "Responsable")->text();
        enter(c);
        enter(d->focusWidget());
    };
}

} // namespace

TEST(MermaDialogo, TextosYCausasPorTipo) {
    // Set before any dialog opens, because each dialog fills Responsable from the session.
    Sesion::Actual().UsuarioResponsable = "jefa";
    for (const Tipo &t : Tipos) {
        const QString tipo = QString::fromUtf8(t.tipo);
        TMerma m;
        m.AsignarCausas(tipo);
        // Runs while the modal is open; it captures t and m by reference, which stay alive until
        // MostrarModal returns.
        Pantallas::encolarGuion([&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(t.caption)) << t.tipo;
            EXPECT_EQ(w<QLabel>(d, "Titulo")->text(), QString::fromUtf8(t.titulo)) << t.tipo;
            auto *c = w<QComboBox>(d, "ComboCausa");
            EXPECT_EQ(items(c), t.causas) << t.tipo;
            EXPECT_EQ(c->currentIndex(), 0);
            EXPECT_EQ(d->focusWidget(), c);
            EXPECT_EQ(w(d, "Responsable")->text(), "jefa");
            EXPECT_EQ(w<QPushButton>(d, "Terminar")->text(), "Cancelar");
            enter(c);
            EXPECT_EQ(d->focusWidget(), w<QPushButton>(d, "OK"));
            QTest::keyClick(d, Qt::Key_Escape);
            // Escape both rejects and clears the cause list, so a cancelled dialog keeps no
            // choices.
            EXPECT_EQ(c->count(), 0) << "cancel empties the list";
        });
        // A rejected dialog must leave CausaAux empty, so no cause leaks into a later save.
        EXPECT_EQ(Pantallas::MostrarModal(&m), QDialog::Rejected);
        EXPECT_EQ(m.CausaAux, "");
    }
    // Every queued script must have been consumed; a leftover means a dialog never opened.
    EXPECT_EQ(Pantallas::guionesPendientes(), 0);
}

class MermaOperacion : public TiendaOperacion {
protected:
    void SetUp() override {
        TiendaOperacion::SetUp();
        // User jefa gets privilege 2 and a hashed password, so the supervisor login in
        // ResponsableEsQuienAutorizo can succeed.
        T().ejecutar("insert into USUARIOS (USUARIO, PASSWORD, PRIVILEGIO, ESTADO) values "
                     "('jefa', ?, 2, 0)",
                     {Claves::Hash("clave-jefa")});
        T().commit();
        using namespace EnlacesOperacion;
        // Every entry brings one unit of 0001 and goes to the grid.
        MostrarIngresoProductoVenta = [this](int v, TotalesVentas &totales) {
            // Each call counts one return to product entry, and the tests wait on this counter;
            // totales is indexed by v - 1, so v is 1-based.
            ++entradas;
            linea(v, "0001", 1, 1000);
            totales[v - 1].afecto = 1000;
            return SalidaIngreso{.revisarLineas = true};
        };
        MostrarMerma = MostrarTMerma;
        ingreso = std::make_unique<TIngresoClave>();
        // The global points at the fixture-owned object. TearDown nulls it before freeing that
        // object.
        IngresoClave = ingreso.get();
        opr = std::make_unique<TOprVenta>();
    }
    void TearDown() override {
        // The screen is destroyed first, then the global is cleared, then ingreso is freed. The
        // hooks go back to stubs that end entry and refuse the cause dialog.
        opr.reset();
        IngresoClave = nullptr;
        ingreso.reset();
        using namespace EnlacesOperacion;
        MostrarIngresoProductoVenta = [](int, TotalesVentas &) {
            return SalidaIngreso{.continua = false};
        };
        MostrarMerma = [](const QString &, QString &, QString &) { return false; };
        TiendaOperacion::TearDown();
    }
    void abrir(Pantallas::Guion g) {
        Pantallas::encolarGuion([this, g](QDialog *d) {
            // Acts only after the first product entry, so the screen has finished opening before
            // the script touches it.
            esperar([this] { return entradas >= 1; });
            g(d);
        });
        Pantallas::MostrarModal(opr.get());
    }
    // Chooses type `indice` in the operation screen and confirms it with Enter.
    void tipo(QDialog *d, int indice) {
        // Moves down from the current index only. ASSERT_EQ in this void helper returns from tipo,
        // not from the test.
        auto *c = w<QComboBox>(d, "ComboTipo");
        c->setFocus();
        for (int i = c->currentIndex(); i < indice; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), indice);
        enter(c);
    }
    std::unique_ptr<TIngresoClave> ingreso;
    std::unique_ptr<TOprVenta> opr;
    // Number of product-entry calls seen so far.
    int entradas = 0;
};

TEST_F(MermaOperacion, CancelarNoGrabaYVuelveAlTipo) {
    // Privilege 2 skips the level check, so the cause dialog opens directly.
    Sesion::Actual().PrivilegioActual = 2;
    abrir([&](QDialog *d) {
        Pantallas::encolarGuion(
            [](QDialog *m) { QTest::keyClick(w<QComboBox>(m, "ComboCausa"), Qt::Key_Escape); });
        tipo(d, 1);
        // After a cancel, focus returns to the type combo, and no header or stock change is
        // written.
        EXPECT_EQ(d->focusWidget(), w<QComboBox>(d, "ComboTipo"));
    });
    EXPECT_EQ(contar("select count(*) from TOTOPERC"), 0);
    EXPECT_DOUBLE_EQ(stock("0001"), 10);
}

// Types 2 to 5 are saved with the cause chosen and the operator who passed the level check.
TEST_F(MermaOperacion, OKGrabaCadaTipoConCausaYResponsable) {
    Sesion::Actual().PrivilegioActual = 2;
    RespondedorGuion r;
    // One success message is expected per saved type, four in all.
    for (int i = 0; i < 4; ++i)
        r.espera(QString::fromUtf8("Operación Exitosa."));
    abrir([&](QDialog *d) {
        for (int k = 1; k <= 4; ++k) {
            // Waits for the next entry, meaning the screen has saved and returned to product entry
            // before the next type is chosen.
            const int antes = entradas;
            Pantallas::encolarGuion(elegirCausa(k == 1 ? 3 : 0));
            tipo(d, k);
            esperar([&] { return entradas > antes; });
        }
    });
    auto filas = T().consultar("select TIPOOPERACION, CAUSA, IDCLIENTEDEVOLUCION from TOTOPERC "
                               "order by NROOPERACION");
    ASSERT_EQ(filas.size(), 4);
    const char *causas[] = {"Hurto", "Vencimiento", "Donación", "Retiro Dueño"};
    for (int k = 0; k < 4; ++k) {
        // Type combo index 1..4 is saved as TIPOOPERACION 2..5.
        EXPECT_EQ(filas[k][0].toInt(), k + 2);
        EXPECT_EQ(filas[k][1].toString(), QString::fromUtf8(causas[k])) << k;
        // With enough privilege, the responsible saved is the session user "ana".
        EXPECT_EQ(filas[k][2].toString(), "ana") << k;
    }
}

// A cashier without the level: a supervisor logs in for the operation and is the one saved.
TEST_F(MermaOperacion, ResponsableEsQuienAutorizo) {
    // Privilege 0 triggers the no-privilege message and the offer to log in another user.
    Sesion::Actual().PrivilegioActual = 0;
    RespondedorGuion r;
    r.espera(QString::fromUtf8("Usuario Sin Privilegio para esta Operación."))
        .pregunta(QString::fromUtf8("Desea Ingresar Otro Usuario para esta Operación?"), true)
        .espera(QString::fromUtf8("Operación Exitosa."));
    QString mostrado;
    abrir([&](QDialog *d) {
        // Queued ahead of the cause script because the login dialog opens first.
        Pantallas::encolarGuion([](QDialog *c) { // the other operator's login
            auto *u = w(c, "User");
            // Clears any prefilled user before typing.
            u->clear();
            QTest::keyClicks(u, "jefa");
            enter(u);
            QTest::keyClicks(w(c, "Password"), "clave-jefa");
            enter(w(c, "Password"));
        });
        // Row 1 of Merma is "Deterioro Natural"; the shown responsible is captured for checking.
        Pantallas::encolarGuion(elegirCausa(1, &mostrado));
        tipo(d, 1);
        // The second entry marks the return to product entry after the save.
        esperar([&] { return entradas >= 2; });
    });
    EXPECT_EQ(mostrado, "jefa");
    auto h = T().primera("select TIPOOPERACION, CAUSA, IDCLIENTEDEVOLUCION from TOTOPERC");
    ASSERT_TRUE(h);
    EXPECT_EQ((*h)[0].toInt(), 2);
    EXPECT_EQ((*h)[1].toString(), "Deterioro Natural");
    EXPECT_EQ((*h)[2].toString(), "jefa");
    // The supervisor applies only to this operation; the session user stays "ana".
    EXPECT_EQ(Sesion::Actual().UsuarioActual, "ana");
}
