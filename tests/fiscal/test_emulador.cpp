/*
 * Drives the fiscal printer emulator directly, without the printing layer, and checks its answer
 * codes, its state after each command, and what it leaves in its fiscal memory and on its paper.
 * Each table-driven test runs its steps in order on one emulator, so every step's expected state
 * depends on all the steps before it. Faults are injected by writing lines to the fixture's fault
 * file through fallas(), and the emulator consults them as commands run; fallasActuales() shows
 * what is left of that file. The fixture's memoria() and papel() read back the stored JSON memory
 * and the printed text.
 */
#include "core/Rutas.h"
#include "tests/fiscal/Impresora.h"

#include <QJsonArray>

using Emulador = ImpresoraPrueba;

// The printer's own state machine, command by command.
TEST_F(Emulador, MaquinaDeEstados) {
    EmuladorFiscal e(Rutas::CarpetaFiscal());
    // One command of the script: a label for failure messages, the call, the code it must return
    // and the state consultarestado must report afterwards.
    struct Paso {
        const char *que;
        std::function<int()> orden;
        int respuesta;
        int estado; // after the command
    };
    // The receipt totals 148, because quantity 1 with 500 thousandths at price 99 is 148.5,
    // truncated. Paying 100 by code 0 leaves it short and moves it to state 6, which refuses more
    // items (60) and closing the payment (61). Paying 100 more by code 3 makes 200 and so 52
    // change; a donation of 53 exceeds the change (63) while 2 fits.
    const QList<Paso> pasos{
        {"item sin boleta", [&] { return e.agregaritem("A", 1, 0, 10); }, 4, 1},
        {"abre", [&] { return e.abrirboleta(1, 1); }, 0, 5},
        {"otra boleta", [&] { return e.abrirboleta(1, 1); }, 4, 5},
        {"no fiscal", [&] { return e.abrirnofiscal(1, 0); }, 4, 5},
        {"pago sin items", [&] { return e.agregarpago(0, 100); }, 65, 5},
        {"milesimas fuera", [&] { return e.agregaritem("A", 1, 1000, 10); }, 6, 5},
        {"sin descripcion", [&] { return e.agregaritem(" ", 1, 0, 10); }, 54, 5},
        {"item", [&] { return e.agregaritem("A", 1, 500, 99); }, 0, 5}, // 148.5 -> 148
        {"descuento mayor", [&] { return e.agregardescuento("Descuento", 149); }, 62, 5},
        {"donacion antes del pago", [&] { return e.agregardonacion("donacion", 1); }, 58, 5},
        {"cierra sin pago", [&] { return e.cerrarboleta(); }, 59, 5},
        {"pago corto", [&] { return e.agregarpago(0, 100); }, 0, 6},
        {"item tras pago", [&] { return e.agregaritem("B", 1, 0, 1); }, 60, 6},
        {"cierre corto", [&] { return e.cerrarpago(1); }, 61, 6},
        {"codigo de pago", [&] { return e.agregarpago(12, 100); }, 41, 6},
        {"pago", [&] { return e.agregarpago(3, 100); }, 0, 6},
        {"donacion mayor al vuelto", [&] { return e.agregardonacion("donacion", 53); }, 63, 6},
        {"donacion", [&] { return e.agregardonacion("donacion", 2); }, 0, 6},
        {"cierra pago", [&] { return e.cerrarpago(1); }, 0, 6},
        {"cierra", [&] { return e.cerrarboleta(); }, 0, 2},
        {"linea de cabecera", [&] { return e.escribircabecera(4, "X"); }, 23, 2},
        {"z", [&] { return e.emitirinformez(); }, 0, 1},
    };
    // A zero from abrirpuerto means the port could not be opened, so none of the steps would mean
    // anything.
    ASSERT_NE(e.abrirpuerto(1), 0);
    for (const Paso &p : pasos) {
        EXPECT_EQ(p.orden(), p.respuesta) << p.que;
        EXPECT_EQ(e.consultarestado(), p.estado) << p.que;
    }
    EXPECT_EQ(e.boleta(), 1);
    // The Z issued by the last step is the first record in registrosZ, and its total is the 148
    // sold, not the 200 paid.
    QJsonObject z = memoria()["registrosZ"].toArray().at(0).toObject();
    EXPECT_EQ(z["total"].toInt(), 148);
    // 200 paid, 52 change off the last payment (code 3): the day keeps 100 + 48.
    EXPECT_EQ(z["totales"].toObject()["0"].toInt(), 100);
    EXPECT_EQ(z["totales"].toObject()["3"].toInt(), 48);
}

TEST_F(Emulador, FallasInyectadas) {
    EmuladorFiscal e(Rutas::CarpetaFiscal());
    EXPECT_EQ(e.abrirpuerto(3), 0); // no folder, no port
    // Commands on an emulator whose port never opened throw instead of returning a code.
    EXPECT_THROW(e.abrirboleta(1, 1), ErrorImpresoraFiscal);

    // The count after noresponde limits how many calls go unanswered. Calls that hit it wear it
    // down, and the line leaves the fault file when it runs out, after which the printer answers
    // with state 1 again.
    fallas("noresponde 2\n");
    EXPECT_EQ(e.abrirpuerto(1), 1000);
    EXPECT_THROW(e.abrirboleta(1, 1), ErrorImpresoraFiscal);
    EXPECT_EQ(e.consultarestado(), 1000);
    EXPECT_EQ(fallasActuales(), "noresponde 1");
    EXPECT_EQ(e.consultarestado(), 1000);
    EXPECT_EQ(e.consultarestado(), 1); // answers again
    EXPECT_TRUE(fallasActuales().isEmpty());

    // The leading # line is a remark. The fault lines are used in file order and once each: the
    // first abrirboleta throws, the second returns 13, and the third succeeds and opens the
    // receipt.
    fallas("# a raised error, then a one-off answer\nerror abrirboleta 1\nrespuesta abrirboleta 13 "
           "1\n");
    EXPECT_THROW(e.abrirboleta(1, 1), ErrorImpresoraFiscal);
    EXPECT_EQ(e.abrirboleta(1, 1), 13);
    EXPECT_EQ(e.abrirboleta(1, 1), 0);
    EXPECT_EQ(e.consultarestado(), 5);

    fallas("memorialena\n");
    EXPECT_EQ(e.consultarestado(), 5) << "an open document shows before a full memory";
    // The faults are cleared so the restarted emulator is judged only on the receipt it finds
    // stored.
    fallas("");
    // The open receipt survives a restart of the printer.
    e.cerrarpuerto();
    EmuladorFiscal otra(Rutas::CarpetaFiscal());
    EXPECT_EQ(otra.abrirpuerto(1), 5);
    // It refuses a non-fiscal document with 4, as the first emulator did while the receipt was
    // open.
    EXPECT_EQ(otra.abrirnofiscal(1, 0), 4);
}

// Closing whatever is open: a receipt in any phase becomes void with its number, out of the
// day's sales; a non-fiscal document just ends.
TEST_F(Emulador, CancelarDocumento) {
    EmuladorFiscal e(Rutas::CarpetaFiscal());
    // Besides the state, each step checks the receipt number and the running subtotal afterwards.
    struct Paso {
        const char *que;
        std::function<int()> orden;
        int respuesta;
        int estado, boleta, subtotal; // after the command
    };
    // A receipt's number is only taken when it ends. The void first receipt becomes number 1 and
    // drops its 148 from the subtotal, while the second stays unnumbered (boleta still 1) until it
    // is voided too.
    const QList<Paso> pasos{
        {"nada abierto", [&] { return e.cancelardocumento(); }, 4, 1, 0, 0},
        {"abre", [&] { return e.abrirboleta(1, 1); }, 0, 5, 0, 0},
        {"item", [&] { return e.agregaritem("A", 1, 500, 99); }, 0, 5, 0, 148},
        {"anula en items", [&] { return e.cancelardocumento(); }, 0, 2, 1, 0},
        {"no fiscal", [&] { return e.abrirnofiscal(1, 0); }, 0, 3, 1, 0},
        {"cierra no fiscal", [&] { return e.cancelardocumento(); }, 0, 2, 1, 0},
        {"otra", [&] { return e.abrirboleta(1, 1); }, 0, 5, 1, 0},
        {"item", [&] { return e.agregaritem("B", 2, 0, 100); }, 0, 5, 1, 200},
        {"pago", [&] { return e.agregarpago(0, 500); }, 0, 6, 1, 200},
        {"cierra pago", [&] { return e.cerrarpago(1); }, 0, 6, 1, 200},
        {"sin papel",
         [&] {
             // With no paper and a full memory together, the paper fault wins: the cancel returns
             // 15 and the receipt stays in the payment phase.
             fallas("sinpapel\nmemorialena\n");
             return e.cancelardocumento();
         },
         15, 6, 1, 200},
        {"memoria llena",
         [&] {
             // A full memory alone does not stop the cancel, which voids receipt 2 and leaves
             // state 7.
             fallas("memorialena\n");
             return e.cancelardocumento();
         },
         0, 7, 2, 0},
        {"z",
         [&] {
             // With the faults cleared, the Z closes the day back to state 1.
             fallas("");
             return e.emitirinformez();
         },
         0, 1, 2, 0},
    };
    ASSERT_NE(e.abrirpuerto(1), 0);
    for (const Paso &p : pasos) {
        EXPECT_EQ(p.orden(), p.respuesta) << p.que;
        EXPECT_EQ(e.consultarestado(), p.estado) << p.que;
        EXPECT_EQ(e.boleta(), p.boleta) << p.que;
        EXPECT_EQ(e.subtotal(), p.subtotal) << p.que;
    }
    QJsonObject z = memoria()["registrosZ"].toArray().at(0).toObject();
    EXPECT_EQ(z["total"].toInt(), 0) << "void receipts sell nothing";
    EXPECT_EQ(z["desdeBoleta"].toInt(), 1);
    EXPECT_EQ(z["hastaBoleta"].toInt(), 2);
    // The journal holds one entry per receipt, and the second void receipt keeps its 200 amount
    // there though it sold nothing.
    const QJsonArray diario = memoria()["diario"].toArray();
    ASSERT_EQ(diario.size(), 2);
    EXPECT_TRUE(diario[0].toObject()["anulada"].toBool());
    EXPECT_EQ(diario[1].toObject()["total"].toInt(), 200);
    EXPECT_TRUE(papel().contains(QString::fromUtf8("BOLETA N° 2 ANULADA\nTOTAL ANULADO 200")));
}
