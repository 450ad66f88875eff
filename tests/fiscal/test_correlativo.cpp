/*
 * Tests the correction of a stored receipt's number, date and amount, with checks against the
 * printer counter shared by the boxes that VARIOSCORRE maps to it. The pure field parsers are
 * tested first. Then come the TFormCorre screen, which lists boxes, counters and receipts, and the
 * TFormModBoleta dialog with its validation and refusals. Two tests against a live server show
 * that a correction locks the counter row, so concurrent corrections and sales take turns. In the
 * dialog tests, the scripted responder r is told with espera which message should appear next.
 */
#include "fiscal/FormCorre.h"

#include "core/APICaja.h"
#include "core/ModeloTabla.h"
#include "platform/Pantallas.h"
#include "tests/support/Espera.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Respondedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace Correlativo;

namespace {

const QDateTime Emitida(QDate(2026, 12, 14), QTime(10, 11, 12));

// Both boxes are registered and mapped to printer IMP1, whose counter stands at 1600. Each box
// gets receipt 1520 for 4000, and box A also gets 1519 for 990, so a correction in A can be
// checked against an identical receipt in B.
class Correlativos : public BaseFresca {
protected:
    void SetUp() override {
        BaseFresca::SetUp();
        // Dialog calls are routed to r for the fixture's lifetime. TearDown detaches r before it
        // is destroyed.
        Dialogos::instalar(&r);
        cajaA = APICaja::RegistraCaja("PCA");
        cajaB = APICaja::RegistraCaja("PCB");
        // With the counter at 1600, any correction to a number above 1600 is refused in either
        // box.
        T().ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1600, 'IMP1')");
        for (const QString &c : {cajaA, cajaB}) {
            T().ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMP1', ?)",
                         {c});
            boleta(1520, 4000, c);
        }
        boleta(1519, 990, cajaA);
        T().commit();
    }
    void TearDown() override {
        Dialogos::instalar(nullptr);
        BaseFresca::TearDown();
    }
    void boleta(double numero, double monto, const QString &caja) {
        T().ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (?, ?, ?, 1, ?)",
                     {numero, Emitida, monto, caja});
    }
    // (number, amount, date) of a box's receipts, by number.
    QStringList filas(const QString &caja) {
        QStringList r;
        for (const auto &f : T().consultar("select BOLETA, MONTO, FECHA from BOLETAS where CAJA = ? "
                                           "order by BOLETA, MONTO",
                                           {caja}))
            r << QString("%1 %2 %3").arg(f[0].toDouble()).arg(f[1].toDouble())
                     .arg(TextoFecha(f[2].toDateTime()));
        T().commit();
        return r;
    }
    double contador() {
        // Reads the single counter row that SetUp inserted.
        const double c = T().escalar("select CORRELATIVO from CORRELATIVO").toDouble();
        T().commit();
        return c;
    }
    // The dialog on box A's receipt 1520, with the given texts typed in.
    void corregir(TFormModBoleta &d, const QString &numero, const QString &fecha,
                  const QString &monto) {
        // The dialog is loaded with box A's receipt 1520, and OKClick is called directly, skipping
        // the Enter-key navigation that CorregirElMontoCambiaUnaFila exercises.
        d.Cargar({1520, Emitida, 4000, cajaA});
        d.findChild<QLineEdit *>("EdtNumero")->setText(numero);
        d.findChild<QLineEdit *>("EdtFecha")->setText(fecha);
        d.findChild<QLineEdit *>("EdtMonto")->setText(monto);
        d.OKClick();
    }
    RespondedorGuion r;
    QString cajaA, cajaB;
};

} // namespace

TEST(ReglasCorrelativo, LecturaDeLosCampos) {
    // Numbers must be positive integers, so 0 is refused. Amounts may be 0 but not fractional or
    // negative. A date typed without a time keeps the receipt's own time.
    EXPECT_EQ(LeerNumero("1520"), 1520);
    for (const char *t : {"15a0", "0", "-3", "12.5", "", " "})
        EXPECT_FALSE(LeerNumero(t)) << t;
    EXPECT_EQ(LeerMonto("0"), 0);
    EXPECT_EQ(LeerMonto("4500"), 4500);
    for (const char *t : {"10.5", "10,5", "-1", "abc", ""})
        EXPECT_FALSE(LeerMonto(t)) << t;
    const QTime hora(10, 11, 12);
    EXPECT_EQ(LeerFecha("02/12/2026 08:30:00", hora), QDateTime(QDate(2026, 12, 2), QTime(8, 30)));
    EXPECT_EQ(LeerFecha("2/12/2026", hora), QDateTime(QDate(2026, 12, 2), hora))
        << "a date without a time keeps the receipt's time";
    for (const char *t : {"31/02/2026", "12/2026", "02/12/2026 25:00", "hoy", ""})
        EXPECT_FALSE(LeerFecha(t, hora)) << t;
    EXPECT_EQ(TextoFecha(QDateTime(QDate(2026, 12, 2), QTime(8, 5, 9))), "02/12/2026 08:05:09");
}

TEST_F(Correlativos, CadaCajaUnaVezAlMostrarDosVeces) {
    TFormCorre f;
    auto *combo = f.findChild<QComboBox *>("ComboCaja");
    // The screen is shown twice to prove that refilling the box list on show does not add
    // duplicates. With no box chosen, all 3 receipts are listed: 2 from A and 1 from B.
    for (int vez = 0; vez < 2; ++vez) {
        f.show();
        QStringList vistas;
        for (int i = 0; i < combo->count(); ++i)
            vistas << combo->itemText(i);
        EXPECT_EQ(vistas, QStringList({cajaA, cajaB})) << vez;
        EXPECT_EQ(f.Correlativos().rowCount(), 1);
        EXPECT_EQ(f.Boletas().rowCount(), 3) << "no box chosen: every receipt";
        f.hide();
    }
    // Choosing index 1, box B, narrows the list to B's single receipt.
    combo->setCurrentIndex(1);
    ASSERT_EQ(f.Boletas().rowCount(), 1);
    EXPECT_EQ(f.Boletas().fila(0)["CAJA"].toString(), cajaB);
}

// The screen's path: box A chosen, Enter on receipt 1520, only the amount changed.
TEST_F(Correlativos, CorregirElMontoCambiaUnaFila) {
    TFormCorre f;
    f.show();
    f.findChild<QComboBox *>("ComboCaja")->setCurrentText(cajaA);
    auto *grilla = f.findChild<QTableView *>("DBGrid2");
    ASSERT_EQ(f.Boletas().rowCount(), 2);
    // The grid's row order is not assumed. Whichever of box A's two rows holds 1520 is selected.
    const int fila1520 = f.Boletas().fila(0)["BOLETA"].toDouble() == 1520 ? 0 : 1;
    grilla->setCurrentIndex(f.Boletas().index(fila1520, 0));
    ASSERT_EQ(f.Boletas().fila(fila1520)["BOLETA"].toDouble(), 1520);
    QStringList vistos;
    // The script runs once the dialog opens. It records the loaded texts, then presses Enter twice
    // to move focus from number to date to amount. It replaces 4000 with 4500 and confirms with
    // Enter on the OK button.
    Pantallas::encolarGuion([&](QDialog *d) {
        for (const char *n : {"EdtNumero", "EdtFecha", "EdtMonto"})
            vistos << d->findChild<QLineEdit *>(n)->text();
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
        auto *monto = d->findChild<QLineEdit *>("EdtMonto");
        EXPECT_EQ(d->focusWidget(), monto);
        monto->selectAll();
        QTest::keyClicks(monto, "4500");
        QTest::keyClick(monto, Qt::Key_Return);
        QTest::keyClick(d->focusWidget(), Qt::Key_Return); // OK
    });
    // Set before the grid's Enter opens the dialog, since the confirmation arrives while the
    // dialog is still modal.
    r.espera("valores cambiados");
    QTest::keyClick(grilla, Qt::Key_Return);
    EXPECT_EQ(vistos, QStringList({"1520", "14/12/2026 10:11:12", "4000"}));
    EXPECT_EQ(filas(cajaA), QStringList({"1519 990 14/12/2026 10:11:12",
                                         "1520 4500 14/12/2026 10:11:12"}));
    EXPECT_EQ(filas(cajaB), QStringList({"1520 4000 14/12/2026 10:11:12"}));
    // Correcting an amount never touches the printer counter.
    EXPECT_EQ(contador(), 1600);
    EXPECT_EQ(f.Boletas().fila(grilla->currentIndex().row())["MONTO"].toDouble(), 4500)
        << "the grid stays on the corrected receipt";
}

TEST_F(Correlativos, NumeroYFechaNuevos) {
    TFormModBoleta d;
    r.espera("valores cambiados");
    // The date has no time, so the receipt keeps its time of day while its number changes to 1530.
    corregir(d, "1530", "15/12/2026", "4000");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.BoletaFinal, 1530);
    EXPECT_EQ(filas(cajaA), QStringList({"1519 990 14/12/2026 10:11:12",
                                         "1530 4000 15/12/2026 10:11:12"}));
    EXPECT_EQ(filas(cajaB).size(), 1);
    EXPECT_EQ(contador(), 1600);
}

// Each bad text: Enter in its field shows its message and keeps the focus; OK changes nothing.
TEST_F(Correlativos, EntradasMalas) {
    // Each case is run in a new dialog. The same message is expected twice: once from Enter in the
    // bad field and once from the OK button. Both times the focus must stay on that field.
    struct {
        const char *campo, *texto, *mensaje;
    } casos[] = {{"EdtNumero", "15a0", "El número ingresado no es válido"},
                 {"EdtNumero", "0", "El número ingresado no es válido"},
                 {"EdtFecha", "31/02/2026", "La fecha ingresada no es válida"},
                 {"EdtFecha", "ayer", "La fecha ingresada no es válida"},
                 {"EdtMonto", "4000.5", "El monto ingresado no es válido"},
                 {"EdtMonto", "-1", "El monto ingresado no es válido"}};
    for (const auto &c : casos) {
        TFormModBoleta d;
        d.show();
        d.Cargar({1520, Emitida, 4000, cajaA});
        auto *e = d.findChild<QLineEdit *>(c.campo);
        e->setText(c.texto);
        e->setFocus();
        r.espera(QString::fromUtf8(c.mensaje));
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), e) << c.texto;
        r.espera(QString::fromUtf8(c.mensaje));
        d.findChild<QPushButton *>("OK")->click();
        EXPECT_EQ(d.focusWidget(), e) << c.texto;
        EXPECT_TRUE(d.isVisible()) << c.texto;
    }
    EXPECT_EQ(filas(cajaA), QStringList({"1519 990 14/12/2026 10:11:12",
                                         "1520 4000 14/12/2026 10:11:12"}));
}

// Refused corrections: nothing changes, whatever the dialog held.
TEST_F(Correlativos, CorreccionesRechazadas) {
    // The cases run in order on the same rows. The third inserts a second 1520 in box A with the
    // same date and amount, so the correction cannot tell the two apart and is refused. The fourth
    // then deletes both 1520 rows, leaving nothing to correct. `antes` is re-read each time to
    // include these changes.
    struct {
        const char *numero;
        const char *mensaje;
        const char *antes; // SQL run before OK
    } casos[] = {
        {"1519", "Ese número de boleta ya existe en esta caja.", nullptr},
        {"1601", "El número es mayor que el correlativo de la impresora de esta caja.", nullptr},
        {"1520", "Hay más de una boleta con ese número en esta caja; no se realizaron cambios.",
         "insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (1520, "
         "'2026-12-14 10:11:12', 4000, 2, ?)"},
        {"1520", "No se encontró la boleta; no se realizaron cambios.",
         "delete from BOLETAS where BOLETA = 1520 and CAJA = ?"},
    };
    for (const auto &c : casos) {
        if (c.antes) {
            T().ejecutar(c.antes, {cajaA});
            T().commit();
        }
        const QStringList antes = filas(cajaA);
        TFormModBoleta d;
        r.espera(QString::fromUtf8(c.mensaje));
        corregir(d, c.numero, "14/12/2026", "7777");
        EXPECT_EQ(filas(cajaA), antes) << c.mensaje;
        EXPECT_EQ(filas(cajaB), QStringList({"1520 4000 14/12/2026 10:11:12"}));
        EXPECT_EQ(contador(), 1600);
        EXPECT_EQ(d.BoletaFinal, 1520);
        // The success message must never appear for a refused correction.
        EXPECT_EQ(r.vistos.count(QString::fromUtf8("valores cambiados")), 0);
    }
}

// Two tills correct two receipts of one box to the same number at once: the second waits on
// the box's counter row while the first holds it, then finds the number used.
TEST(CorrelativoServidor, DosCorreccionesAlMismoNumeroSeTurnan) {
    // Uses three connections to one new database: a plays the first till, mirar watches the
    // monitoring tables, and b is the second till's data module.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const auto p = ServidorPrueba::crearBase("correlativo");
    bd::Conexion a, mirar;
    a.abrir(p);
    mirar.abrir(p);
    TMainDataModule b;
    b.Parametros = p;
    b.Abrir();
    {
        bd::Transaccion t(a);
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1600, 'IMP1')");
        t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, 'IMP1', 'CAJA1')");
        for (double n : {1519.0, 1520.0})
            t.ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) "
                       "values (?, ?, 1000, 1, 'CAJA1')",
                       {n, Emitida});
        t.commit();
    }
    const Boleta de1519{1519, Emitida, 1000, "CAJA1"}, de1520{1520, Emitida, 1000, "CAJA1"};
    auto a1530 = [](Boleta x) {
        x.numero = 1530;
        return x;
    };
    bd::Transaccion ta(a);
    // The first correction, 1519 to 1530, stays uncommitted, so ta holds the counter row until it
    // commits.
    ASSERT_EQ(Corregir(ta, de1519, a1530(de1519)), Resultado::Cambiada);

    // Not waiting, the second till meets the first's lock before it reads the receipts.
    {
        // A transaction that does not wait must fail with a lock conflict at once. This shows the
        // counter row is locked before the receipts are read.
        bd::Transaccion sinEspera(b.TendaroDB, {.espera = false});
        try {
            Corregir(sinEspera, de1520, a1530(de1520));
            ADD_FAILURE() << "the counter row was not locked";
        } catch (const bd::Error &e) {
            EXPECT_TRUE(e.esConflicto()) << e.mensaje().toStdString();
        }
    }
    b.DefaultTrans.commit(); // the save below starts its own
    int idB = 0;
    {
        bd::Transaccion t(b.TendaroDB, {.soloLectura = true});
        // The attachment id of b's connection, used to pick out its statements among the
        // monitoring rows.
        idB = t.escalar("select current_connection from rdb$database").toInt();
    }

    std::optional<Resultado> segundo;
    std::string error;
    std::thread otra([&] {
        try {
            segundo =
                b.Guardar([&](bd::Transaccion &t) { return Corregir(t, de1520, a1530(de1520)); });
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
    });
    // The monitoring tables show its statement at work on the locked row.
    bool espera = false;
    // Polls up to 3000 times, 5 ms apart, for a statement of b's attachment with MON$STATE = 1
    // whose text contains 'with lock'.
    for (int i = 0; i < 3000 && !espera; ++i) {
        bd::Transaccion tm(mirar, {.soloLectura = true});
        espera = tm.escalar("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = ? "
                            "and MON$STATE = 1 and MON$SQL_TEXT containing 'with lock'",
                            {idB})
                     .toInt() > 0;
        tm.commit();
        if (!espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(espera) << "the second correction did not wait";
    // Committing releases the counter row. The second correction then finds 1530 taken and changes
    // nothing, so 1520 remains and the counter stays at 1600.
    ta.commit();
    otra.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(segundo, Resultado::NumeroUsado);
    bd::Transaccion t(mirar);
    EXPECT_EQ(
        t.escalar("select count(*) from BOLETAS where BOLETA = 1530 and CAJA = 'CAJA1'").toInt(),
        1);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS where BOLETA = 1520").toInt(), 1);
    EXPECT_EQ(t.escalar("select CORRELATIVO from CORRELATIVO").toInt(), 1600);
}

// Every box takes its receipts from the printer's one counter: a correction in CAJA2 to the
// number a sale of CAJA1 is taking at that moment waits for the sale on the counter row, then
// finds the number used in CAJA1 and changes nothing.
TEST(CorrelativoServidor, ElNumeroSeBuscaEnTodaLaSerieDeLaImpresora) {
    // CAJA1 and CAJA2 share counter IMPRESORA1 at 1502, and CAJA2 holds 1501. Before the sale
    // commits, the counter reads 1502, so 1503 would count as above the counter. Only after
    // waiting does the correction see 1503 as the counter and as a number used in CAJA1. That
    // proves the used-number check covers every box of the printer, not just CAJA2.
    if (!ServidorPrueba::disponible())
        GTEST_SKIP() << "needs the private server that scripts/test starts";
    const auto p = ServidorPrueba::crearBase("correlativo_serie");
    bd::Conexion a;
    a.abrir(p);
    TMainDataModule b;
    b.Parametros = p;
    b.Abrir();
    {
        bd::Transaccion t(a);
        t.ejecutar("insert into CORRELATIVO (CORRELATIVO, IMPRESORA) values (1502, 'IMPRESORA1')");
        for (const char *caja : {"CAJA1", "CAJA2"})
            t.ejecutar("insert into VARIOSCORRE (ITEM, VALORTEXTO, CAJA) values (1, "
                       "'IMPRESORA1', ?)",
                       {caja});
        t.ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (1501, ?, "
                   "1000, 1, 'CAJA2')",
                   {Emitida});
        t.commit();
    }
    // CAJA1's sale takes 1503 as the sale procedure does, and has not committed yet.
    bd::Transaccion ta(a);
    ta.ejecutar("update CORRELATIVO set CORRELATIVO = CORRELATIVO + 1 where IMPRESORA = "
                "'IMPRESORA1'");
    ta.ejecutar("insert into BOLETAS (BOLETA, FECHA, MONTO, NROOPER, CAJA) values (1503, ?, 700, "
                "2, 'CAJA1')",
                {Emitida});
    const qint64 idB = Espera::idConexion(b.TendaroDB);
    std::optional<Resultado> r;
    std::string error;
    std::thread otra([&] {
        try {
            r = b.Guardar([&](bd::Transaccion &t) {
                return DatosCorrelativos::Corregir(t, {1501, Emitida, 1000, "CAJA2"},
                                                   {1503, Emitida, 1000, "CAJA2"});
            });
        } catch (const bd::Error &e) {
            error = e.mensaje().toStdString();
        }
    });
    // The correction must be seen blocked on a statement with 'with lock' before the sale commits.
    EXPECT_TRUE(Espera::bloqueada(p, idB, "with lock")) << "the correction did not wait";
    ta.commit();
    otra.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(r, Resultado::NumeroUsado);
    bd::Transaccion t(a);
    // Each of 1503 and 1501 still exists exactly once: the sale's receipt stands and CAJA2's
    // receipt was not renumbered.
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS where BOLETA = 1503").toInt(), 1);
    EXPECT_EQ(t.escalar("select count(*) from BOLETAS where BOLETA = 1501").toInt(), 1);
}
