/*
 * Tests the FiscalPrinter layer, the routines a program calls to print receipts, reports and
 * headers, against the printer emulator the fixture sets up. The tests read three things: the
 * recorded command list operaciones, the emulator's JSON memory and its printed paper. A
 * RespondedorGuion scripts the dialogs: pregunta gives the answer to a question, and espera names
 * a message the routine must show. Faults go into the fault file through fallas(), and
 * Reloj::fijar moves the clock. fijarFabrica replaces the emulator the layer builds, which lets
 * subclasses kill the process partway through a receipt or withhold the new number.
 */
#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Reloj.h"
#include "tests/fiscal/Impresora.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace FiscalPrinter;

namespace {

// Exact text of the question asked when the printer does not answer; a script must match it word
// for word to answer it.
const QString NoAccesibleContinuar =
    QStringLiteral("Impresora NO ACCESIBLE, revise la impresora, desea continuar?");
// Question asked when the printer needs a Z before a new day; answering Yes issues the Z.
const QString PreguntaZ = QStringLiteral(
    "No ha cerrado jornada fiscal o no se ha iniciado.Estado RESP_24H_REQ_CIERRE_Z. Desea Iniciar "
    "la Jornada Fiscal?");

// Two lines that total 2800, 2.5 x 1000 plus 1 x 300. The 2.5 reaches the printer as quantity 2
// with 500 thousandths.
QList<TProducto> dosLineas() {
    return {LineaFiscal("Queso", 2.5, 1000), LineaFiscal("Pan", 1, 300)};
}

// One receipt paid 3000 by payment code 0, with no return, surcharge, discount or donation. It
// gives the new receipt number, or 0 on failure.
int boletaSimple(int puerto = 1) {
    return EmitirBoletaFiscal(puerto, dosLineas(), 0, 0, 0, 3000, 0, 0, 1, 1);
}

} // namespace

using Capa = ImpresoraPrueba;

// Code 1000 and negative codes both read as a printer that does not answer. Codes without a text,
// such as 0 or 13, give the unknown-state message with the number.
TEST(FiscalTextos, EstadosYRespuestas) {
    struct Caso {
        int codigo;
        const char *texto;
    };
    for (const Caso &c : std::initializer_list<Caso>{
             {1, "Impresora fiscal sin jornada fiscal iniciada y sin documentos abiertos."},
             {2, "Impresora fiscal con la jornada fiscal iniciada y sin documentos abiertos."},
             {3, "La impresora fiscal tiene un documento no fiscal abierto."},
             {5,
              "La impresora fiscal tiene una boleta fiscal abierta, en el ingreso de productos."},
             {6, "La impresora fiscal tiene una boleta fiscal abierta, en la fase de pago."},
             {12, "La impresora fiscal está cargando la imagen del logo."},
             {1000, "Impresora No responde. Revise Si esta conectada al PC y encendida"},
             {-5, "Impresora No responde. Revise Si esta conectada al PC y encendida"},
             {0, "Estado desconocido de la impresora: 0"},
             {13, "Estado desconocido de la impresora: 13"}})
        EXPECT_EQ(TextoEstado(c.codigo).toStdString(), c.texto) << c.codigo;
    // Every state is told in words, never as the bare name of the constant.
    QStringList textos;
    for (int e = 1; e <= 12; ++e)
        textos << TextoEstado(e);
    EXPECT_TRUE(textos.filter("ESTADO_").isEmpty()) << textos.join('\n').toStdString();
    // The set proves the twelve texts are all distinct.
    EXPECT_EQ(QSet<QString>(textos.begin(), textos.end()).size(), 12);
    // Answers, unlike states, are shown as their constant names, and an unknown answer carries its
    // number.
    for (const Caso &c :
         std::initializer_list<Caso>{{0, "RESP_EXITO"},
                                     {15, "RESP_NO_HAY_PAPEL"},
                                     {34, "RESP_MEM_FISCAL_LLENA"},
                                     {35, "RESP_24H_REQ_CIERRE_Z"},
                                     {66, "RESP_NF_MAX_LINES"},
                                     {67, "Respuesta desconocida de la impresora: 67"}})
        EXPECT_EQ(TextoRespuesta(c.codigo).toStdString(), c.texto) << c.codigo;
}

// Only the character after COM is read, in either case: COM12 gives 1, and a missing or non-digit
// fourth character gives 0.
TEST(FiscalTextos, PuertoDeLaCuartaLetra) {
    struct Caso {
        const char *ajuste;
        int puerto;
    };
    for (const Caso &c : std::initializer_list<Caso>{
             {"COM1", 1}, {"COM3", 3}, {"COM12", 1}, {"com2", 2}, {"COM", 0}, {"", 0}, {"COMX", 0}})
        EXPECT_EQ(PuertoFiscal(c.ajuste), c.puerto) << c.ajuste;
}

// Each case lists the calls expected between the items and the payment, and after the payment. A
// return of 0 is still sent, while a zero surcharge, discount or donation is skipped.
TEST_F(Capa, SecuenciaDeUnaBoleta) {
    struct Caso {
        int devolucion, recargo, descuento, pago, donacion;
        QStringList enMedio, trasPago;
    };
    const QList<Caso> casos{
        {0, 0, 0, 3000, 0, {"agregardevolucion(devolucion,0)"}, {}},
        {100,
         300,
         200,
         5000,
         50,
         {"agregardevolucion(devolucion,100)", "agregarrecargo(Recargo,300)",
          "agregardescuento(Descuento,200)"},
         {"agregardonacion(donacion,50)"}},
    };
    int numero = 0;
    for (const Caso &c : casos) {
        // A fresh responder and an emptied command log for each case keep the expected sequence to
        // that one receipt.
        RespondedorGuion r;
        operaciones.clear();
        int b = EmitirBoletaFiscal(1, dosLineas(), c.devolucion, c.recargo, c.descuento, c.pago,
                                   c.donacion, 0, 1, 1);
        EXPECT_EQ(b, ++numero);
        // The state is checked after opening the port and again after opening the receipt, and the
        // port is closed twice at the end.
        QStringList esperado{"abrirpuerto(1)",
                             "consultarestado()",
                             "abrirboleta(1,1)",
                             "consultarestado()",
                             "agregaritem(Queso,2,500,1000)",
                             "agregaritem(Pan,1,0,300)"};
        esperado << c.enMedio << QStringLiteral("agregarpago(0,%1)").arg(c.pago) << c.trasPago
                 << "cerrarpago(1)"
                 << "cerrarboleta()"
                 << "cerrarpuerto()"
                 << "cerrarpuerto()";
        EXPECT_EQ(operaciones.join('\n').toStdString(), esperado.join('\n').toStdString());
    }
    // 2.5 x 1000 + 300 = 2800, then 2800 - 100 + 300 - 200 = 2800 for the second receipt.
    QJsonObject m = memoria();
    EXPECT_EQ(m["ultimaBoleta"].toInt(), 2);
    EXPECT_EQ(m["jornada"].toObject()["total"].toInt(), 5600);
    // Both payments used code 0, and the day keeps the amount sold, not the 3000 and 5000 paid.
    EXPECT_EQ(m["jornada"].toObject()["totales"].toObject()["0"].toInt(), 5600);
    EXPECT_TRUE(papel().contains("Queso 2.500 x 1000 2500"));
    EXPECT_TRUE(papel().contains("BOLETA N° 2"));
}

TEST_F(Capa, NumeroCreceYSobreviveAlReinicio) {
    RespondedorGuion r;
    EXPECT_EQ(boletaSimple(), 1);
    EXPECT_EQ(boletaSimple(), 2);
    // A printer powered up again reads its number back from the fiscal memory.
    {
        // This emulator stands for the printer switched on again. Its life ends with the block,
        // which frees port 1 for the next receipt, since a port held by another emulator is
        // refused.
        EmuladorFiscal e(Rutas::CarpetaFiscal());
        ASSERT_NE(e.abrirpuerto(1), 0);
        EXPECT_EQ(e.boleta(), 2);
    }
    EXPECT_EQ(boletaSimple(), 3);
    // Each receipt adds one journal entry and one transaction.
    EXPECT_EQ(memoria()["diario"].toArray().size(), 3);
    EXPECT_EQ(memoria()["transacciones"].toInt(), 3);
    // No temporary file of the atomic writes is left behind.
    EXPECT_EQ(QDir(carpetaPuerto()).entryList({"*.tmp*"}, QDir::Files).size(), 0);
}

TEST_F(Capa, ImpresoraApagada) {
    // With no count, noresponde keeps the printer silent for the whole test.
    fallas("noresponde\n");
    {
        RespondedorGuion r;
        // Whether the operator answers Yes or No, no receipt is opened and 0 comes back.
        r.pregunta(NoAccesibleContinuar, true);
        EXPECT_EQ(boletaSimple(), 0);
    }
    {
        RespondedorGuion r;
        r.pregunta(NoAccesibleContinuar, false);
        EXPECT_EQ(boletaSimple(), 0);
    }
    EXPECT_FALSE(papel().contains("BOLETA"));
    EXPECT_FALSE(operaciones.contains("abrirboleta(1,1)"));
}

namespace {
// The operator switches the printer on before answering Yes.
class EnciendeYSigue : public RespondedorGuion {
public:
    // Path of the fault file to delete.
    explicit EnciendeYSigue(QString fallas) : fallas_(std::move(fallas)) {}
    using RespondedorGuion::pregunta;
    // Deleting the fault file before answering stands for switching the printer on, so the printer
    // answers once the question is answered.
    bool pregunta(const QString &texto) override {
        QFile::remove(fallas_);
        return RespondedorGuion::pregunta(texto);
    }

private:
    QString fallas_;
};
} // namespace

TEST_F(Capa, ImpresoraEncendidaDuranteLaPregunta) {
    fallas("noresponde\n");
    EnciendeYSigue r(QDir(carpetaPuerto()).filePath(EmuladorFiscal::ArchivoFallas));
    // Yes makes the layer try the printer again, which now answers, so the receipt prints as
    // number 1.
    r.pregunta(NoAccesibleContinuar, true);
    EXPECT_EQ(boletaSimple(), 1);
}

TEST_F(Capa, ZPendienteTras24Horas) {
    RespondedorGuion r;
    EXPECT_EQ(boletaSimple(), 1);
    // One second short of 24 hours after the first receipt the day is still open; one more second
    // makes the Z due and brings up the question.
    Reloj::fijar(Reloj::Ahora().addSecs(24 * 3600 - 1));
    EXPECT_EQ(boletaSimple(), 2); // still the same day
    Reloj::fijar(Reloj::Ahora().addSecs(1));

    // Refusing the Z refuses the receipt and issues no Z.
    r.pregunta(PreguntaZ, false);
    EXPECT_EQ(boletaSimple(), 0);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 0);

    // Accepting issues Z number 1 over receipts 1 and 2 (2 x 2800 = 5600) before receipt 3 is
    // printed.
    r.pregunta(PreguntaZ, true);
    EXPECT_EQ(boletaSimple(), 3);
    QJsonObject m = memoria();
    EXPECT_EQ(m["contadorZ"].toInt(), 1);
    QJsonObject z = m["registrosZ"].toArray().at(0).toObject();
    EXPECT_EQ(z["total"].toInt(), 5600);
    EXPECT_EQ(z["desdeBoleta"].toInt(), 1);
    EXPECT_EQ(z["hastaBoleta"].toInt(), 2);
    // The new day holds only the receipt printed after the Z.
    EXPECT_EQ(m["jornada"].toObject()["total"].toInt(), 2800);
    EXPECT_EQ(m["jornada"].toObject()["desdeBoleta"].toInt(), 3);
    const QString p = papel();
    // On paper the Z falls between receipt 2 and receipt 3.
    EXPECT_LT(p.indexOf("INFORME Z N° 1"), p.indexOf("BOLETA N° 3"));
    EXPECT_GT(p.indexOf("INFORME Z N° 1"), p.indexOf("BOLETA N° 2"));
}

TEST_F(Capa, ZPendienteInyectadaYFallaAlCerrarLaJornada) {
    RespondedorGuion r;
    // zpendiente forces the Z question without moving the clock, and once the Z is done the fault
    // is gone from the file.
    fallas("zpendiente\n");
    r.pregunta(PreguntaZ, true);
    EXPECT_EQ(boletaSimple(), 1);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
    EXPECT_TRUE(fallasActuales().isEmpty()); // the Z was done

    // This time the Z itself answers 15 (no paper), so the receipt is not printed and the Z
    // counter stays 1.
    fallas("zpendiente\nrespuesta emitirinformez 15\n");
    r.pregunta(PreguntaZ, true).espera("RESP_NO_HAY_PAPEL");
    EXPECT_EQ(boletaSimple(), 0);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
}

// A refused or failed receipt gives 0, never the number before it; one that failed after it
// was opened is closed at once as void, so the printer takes the next receipt.
TEST_F(Capa, RespuestasYErroresNoDevuelvenElNumeroAnterior) {
    {
        RespondedorGuion r;
        // Receipt 1 gives each later failure an earlier number that it must not return.
        ASSERT_EQ(boletaSimple(), 1);
    }
    struct Caso {
        const char *falla;
        const char *mensaje;
        int anulada; // amount of the receipt closed as void, -1 when none was opened
    };
    // Follows the last number used, since each receipt closed as void takes one.
    int numero = 1;
    // A refused opening takes no number and sends no item. A refused first item voids the receipt
    // with amount 0. A refused or thrown close voids it with the full 2800, and a thrown error is
    // reported through the state text of the payment phase. Paper and memory faults stop the
    // receipt before it opens.
    for (const Caso &c : std::initializer_list<Caso>{
             {"respuesta abrirboleta 3 1", "RESP_ERROR_DE_PROCESO", -1},
             {"respuesta agregaritem 57 1", "RESP_PRECIO_MAYOR_MAX", 0},
             {"respuesta cerrarboleta 14 1", "RESP_ERROR_DE_IMPRESION", 2800},
             {"error cerrarboleta 1",
              "La impresora fiscal tiene una boleta fiscal abierta, en la fase de pago.", 2800},
             {"sinpapel", "RESP_NO_HAY_PAPEL", -1},
             {"memorialena", "RESP_MEM_FISCAL_LLENA", -1}}) {
        fallas(QString::fromLatin1(c.falla) + "\n");
        RespondedorGuion r;
        r.espera(c.mensaje);
        // The void message names the next number and the amount, and the expected number advances
        // with it.
        if (c.anulada >= 0)
            r.espera(QString::fromUtf8("La impresora fiscal tenía abierta la boleta N° %1 por $%2, "
                                       "que quedó sin terminar. Se cerró como boleta anulada.")
                         .arg(++numero)
                         .arg(c.anulada));
        operaciones.clear();
        EXPECT_EQ(boletaSimple(), 0) << c.falla;
        EXPECT_EQ(memoria()["ultimaBoleta"].toInt(), numero) << c.falla;
        // After any failure, no document stays recorded as open.
        EXPECT_TRUE(memoria()["documento"].isNull()) << c.falla;
        if (QString(c.falla).contains("abrirboleta")) {
            EXPECT_FALSE(operaciones.join(' ').contains("agregaritem")) << c.falla;
        }
        // Clearing the fault lets the next case start from a printer without faults.
        fallas("");
    }
    // Only the first receipt was a sale.
    EXPECT_EQ(memoria()["jornada"].toObject()["boletas"].toInt(), 1);
    RespondedorGuion r;
    // After all the failures, the next good receipt takes the number after the last void one.
    EXPECT_EQ(boletaSimple(), numero + 1);
}

// A receipt that opens with a warning (little paper left) is printed: the sale goes on.
TEST_F(Capa, PocoPapelAlAbrirNoDetieneLaBoleta) {
    RespondedorGuion r;
    fallas("pocopapel\n");
    operaciones.clear();
    EXPECT_EQ(boletaSimple(), 1);
    // The items were still sent and the receipt counted as a sale of the day.
    EXPECT_TRUE(operaciones.join(' ').contains("agregaritem"));
    EXPECT_TRUE(memoria()["documento"].isNull());
    EXPECT_EQ(memoria()["jornada"].toObject()["boletas"].toInt(), 1);
}

namespace {
// The number and amount of every receipt the layer closed as void.
struct Anuladas {
    // Registers a callback that records each void receipt's number and amount. The destructor
    // removes it, so the layer never calls into a destroyed list.
    Anuladas() {
        fijarAvisoAnulada([this](int n, int m) { lista << qMakePair(n, m); });
    }
    ~Anuladas() { fijarAvisoAnulada({}); }
    QList<QPair<int, int>> lista;
};

// A printer control that dies with its program right after `tras` has answered.
class MuereTras : public EmuladorFiscal {
public:
    // tras names the command after whose answer the process dies.
    MuereTras(const QString &carpeta, QString tras)
        : EmuladorFiscal(carpeta), tras_(std::move(tras)) {}
    int agregaritem(const QString &d, int32_t c, int32_t m, int32_t p) override {
        // Each override lets the emulator answer first, so the printer's state is already stored
        // when the process dies.
        return morir("agregaritem", EmuladorFiscal::agregaritem(d, c, m, p));
    }
    int agregarpago(int16_t c, int32_t m) override {
        return morir("agregarpago", EmuladorFiscal::agregarpago(c, m));
    }
    int cerrarboleta() override { return morir("cerrarboleta", EmuladorFiscal::cerrarboleta()); }
    int imprimirlineanofiscal(const QString &t) override {
        return morir("imprimirlineanofiscal", EmuladorFiscal::imprimirlineanofiscal(t));
    }

private:
    // SIGKILL cannot be caught, so none of the layer's cleanup runs, just as when a program is
    // killed.
    int morir(const char *op, int r) {
        if (tras_ == QLatin1String(op))
            ::raise(SIGKILL);
        return r;
    }
    QString tras_;
};

// Runs `trabajo` in a child process killed from inside the control after `tras`.
void matarDurante(const QString &tras, const std::function<void()> &trabajo) {
    // The child installs the killing emulator and runs the work. The parent requires it to end by
    // SIGKILL, so a child that reaches _exit(0) or is ended by the alarm fails the test.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20); // a child that hangs is ended anyway, and the test sees it
        // Only the child's layer builds MuereTras in place of the plain emulator.
        fijarFabrica([tras] { return std::make_unique<MuereTras>(Rutas::CarpetaFiscal(), tras); });
        trabajo();
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGKILL);
}
} // namespace

// However a document was left open (a fault whose immediate close the printer also refused,
// a program killed in the middle), the next routine of any kind closes it, says so in words,
// hands a void receipt's number and amount on, and does its own work.
TEST_F(Capa, DocumentoAbiertoSeCierraYLaImpresoraSigue) {
    // %1 takes the void amount; the number is always 1 because the port folder is wiped before
    // each pair.
    const QString anulada = QString::fromUtf8(
        "La impresora fiscal tenía abierta la boleta N° 1 por $%1, que quedó sin terminar. Se "
        "cerró como boleta anulada.");
    const QString noFiscal = QStringLiteral(
        "La impresora fiscal tenía abierto un documento no fiscal sin terminar. Se cerró.");
    struct Abierto {
        const char *como;
        std::function<void()> dejar;
        int monto; // -1: a non-fiscal document
    };
    // A payment refused with 61 plus a cancel that throws leaves the full 2800 open. A kill after
    // the first item leaves only Queso's 2500, and a kill after the payment leaves 2800.
    const QList<Abierto> abiertos{
        {"falla y cierre rechazado",
         [this] {
             fallas("respuesta agregarpago 61 1\nerror cancelardocumento 1\n");
             RespondedorGuion r;
             r.espera("RESP_MONTO_PAGO_NO_PERMITIDO")
                 .espera("La impresora fiscal tiene una boleta fiscal abierta que no se pudo "
                         "cerrar. Revise la impresora e intente nuevamente.");
             EXPECT_EQ(boletaSimple(), 0);
         },
         2800},
        {"muerte tras un item", [] { matarDurante("agregaritem", [] { boletaSimple(); }); }, 2500},
        {"muerte tras el pago", [] { matarDurante("agregarpago", [] { boletaSimple(); }); }, 2800},
        {"muerte en un documento no fiscal",
         [] {
             matarDurante("imprimirlineanofiscal", [] {
                 ImprimirDocNoFiscal(1, {"primera", "segunda"}, 1);
             });
         },
         -1},
    };
    struct Siguiente {
        const char *que;
        std::function<bool()> hacer;
    };
    // One routine of each kind, each reduced to success or failure.
    const QList<Siguiente> siguientes{
        {"boleta", [] { return boletaSimple() > 0; }},
        {"informe Z", [] { return InformeZ(1); }},
        {"informe X", [] { return InformeX(1); }},
        {"cabecera", [] { return GrabarCabecera(1, "LA ESQUINA"); }},
        {"no fiscal", [] { return ImprimirDocNoFiscal(1, {"hola"}, 1); }},
        {"ultima boleta", [] { return UltimaBoleta(1) >= 0; }},
    };
    // Every way of leaving a document open is paired with every routine.
    for (const Abierto &a : abiertos) {
        for (const Siguiente &s : siguientes) {
            SCOPED_TRACE(std::string(a.como) + " / " + s.que);
            // Wiping the port folder removes the emulator's stored files, so each pair starts from
            // a new printer.
            QDir(carpetaPuerto()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(carpetaPuerto()));
            a.dejar();
            // Before the next routine runs, the memory must still show an open document of the
            // expected kind.
            EXPECT_EQ(memoria()["documento"].toObject()["tipo"].toString(),
                      a.monto < 0 ? "nofiscal" : "boleta");
            Anuladas anuladas;
            {
                RespondedorGuion r;
                r.espera(a.monto < 0 ? noFiscal : anulada.arg(a.monto));
                // The routine closes the leftover document, shows its message and still succeeds
                // at its own work.
                EXPECT_TRUE(s.hacer());
            }
            EXPECT_TRUE(memoria()["documento"].isNull());
            if (a.monto < 0) {
                EXPECT_TRUE(anuladas.lista.isEmpty());
            } else {
                EXPECT_EQ(anuladas.lista, (QList<QPair<int, int>>{{1, a.monto}}));
                EXPECT_TRUE(papel().contains(QString::fromUtf8("BOLETA N° 1 ANULADA")));
            }
        }
    }
}

// A receipt printed just before its program was killed stays printed with its number.
TEST_F(Capa, MuerteTrasImprimirDejaLaBoletaNumerada) {
    // The kill comes after the printer answered the close, so receipt 1 is printed and numbered
    // though the layer never saw the answer.
    matarDurante("cerrarboleta", [] { boletaSimple(); });
    RespondedorGuion r;
    EXPECT_EQ(UltimaBoleta(1), 1);
    EXPECT_TRUE(memoria()["documento"].isNull());
    EXPECT_EQ(boletaSimple(), 2);
}

TEST_F(Capa, PuertoFaltanteOcupado) {
    RespondedorGuion r;
    // COM2 has no folder, so it is unavailable; the expected message begins with a space.
    r.espera(" Puerto serie COM2 no se encuentra disponible");
    EXPECT_EQ(boletaSimple(2), 0);
    r.espera(" Puerto serie COM2 no se encuentra disponible");
    EXPECT_FALSE(GrabarCabecera(2, "X"));
    // Each of the two routines closed the port twice though it never opened it, which makes four
    // closes.
    EXPECT_EQ(operaciones.count("cerrarpuerto()"), 4);

    // One routine at a time: a port held elsewhere is not available.
    EmuladorFiscal otro(Rutas::CarpetaFiscal());
    ASSERT_NE(otro.abrirpuerto(1), 0);
    r.espera(" Puerto serie COM1 no se encuentra disponible");
    EXPECT_FALSE(InformeX(1));
    otro.cerrarpuerto();
    EXPECT_TRUE(InformeX(1));
}

TEST_F(Capa, CabeceraYPie) {
    RespondedorGuion r;
    EXPECT_TRUE(GrabarCabecera(1, "MINIMARKET LA ESQUINA"));
    EXPECT_TRUE(GrabarPie(1, "GRACIAS POR SU COMPRA"));
    EXPECT_EQ(
        operaciones.mid(1, 3).join('|').toStdString(),
        "escribircabecera(1,)|escribircabecera(2,MINIMARKET LA ESQUINA)|escribircabecera(3,)");
    QJsonObject m = memoria();
    EXPECT_EQ(m["cabecera"].toArray().at(1).toString(), "MINIMARKET LA ESQUINA");
    EXPECT_EQ(m["pie"].toArray().at(1).toString(), "GRACIAS POR SU COMPRA");
    EXPECT_TRUE(papel().contains("CABECERA 2: MINIMARKET LA ESQUINA"));
    EXPECT_TRUE(papel().contains("PIE 2: GRACIAS POR SU COMPRA"));
    // Every receipt carries them.
    ASSERT_EQ(boletaSimple(), 1);
    const QString p = papel();
    const int boleta = p.indexOf("BOLETA FISCAL");
    // The header line is printed before the receipt heading, and the footer after the receipt
    // number.
    EXPECT_GT(boleta, p.lastIndexOf("\nMINIMARKET LA ESQUINA\n", boleta));
    EXPECT_GT(p.lastIndexOf("\nGRACIAS POR SU COMPRA\n"), p.indexOf("BOLETA N° 1"));

    fallas("noresponde\n");
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(GrabarPie(1, "OTRO"));
    // A failed write leaves the stored footer unchanged.
    EXPECT_EQ(memoria()["pie"].toArray().at(1).toString(), "GRACIAS POR SU COMPRA");
}

TEST_F(Capa, Informes) {
    RespondedorGuion r;
    ASSERT_EQ(boletaSimple(), 1);
    EXPECT_TRUE(InformeX(1));
    EXPECT_TRUE(papel().contains("INFORME X"));
    EXPECT_TRUE(InformeZ(1));
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
    EXPECT_FALSE(memoria()["jornada"].toObject()["abierta"].toBool());
    // After the Z, the reports by range, by transaction and by date over receipt 1 all succeed.
    // The range call carries a trailing empty argument.
    EXPECT_TRUE(InformeZPorRango(1, 1, 1));
    EXPECT_TRUE(InformeZPorTransacciones(1, 1, 1));
    EXPECT_TRUE(InformeZPorFecha(1, "20260302000000", "20260302235959"));
    EXPECT_TRUE(InformeTransaccionesPorFecha(1, "20260302000000", "20260302235959"));
    EXPECT_EQ(operaciones.filter("emitirinformezrango").join("").toStdString(),
              "emitirinformezrango(1,1,1,)");
    EXPECT_TRUE(papel().contains("TRX 1 BOLETA 1"));

    // A range or date span with no data fails with RESP_PERIODO_SIN_DATOS, followed by the
    // routine's own message.
    r.espera("RESP_PERIODO_SIN_DATOS").espera("ha ocurrido un error al emitir InformeZ");
    EXPECT_FALSE(InformeZPorRango(1, 5, 9));
    r.espera("RESP_PERIODO_SIN_DATOS")
        .espera("ha ocurrido un error al emitir informes de transacciones.");
    EXPECT_FALSE(InformeTransaccionesPorFecha(1, "20250101000000", "20250102000000"));

    fallas("sinpapel\n");
    r.espera("RESP_NO_HAY_PAPEL").espera("ha ocurrido un error al emitir InformeX");
    EXPECT_FALSE(InformeX(1));
    fallas("error emitirinformez\n");
    // A thrown error on the Z is reported through the current state text, here state 1 after the
    // earlier Z.
    r.espera("Impresora fiscal sin jornada fiscal iniciada y sin documentos abiertos.")
        .espera("ha ocurrido un error al emitir InformeZ");
    EXPECT_FALSE(InformeZ(1));
    fallas("noresponde\n");
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(InformeZ(1));
    // None of the failed attempts issued a Z, so the counter stays 1.
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
}

TEST_F(Capa, DocumentoNoFiscalPruebaYHora) {
    RespondedorGuion r;
    EXPECT_TRUE(ImprimirDocNoFiscal(1, {"primera", "segunda"}, 2));
    EXPECT_TRUE(papel().contains("DOCUMENTO NO FISCAL"));
    EXPECT_TRUE(papel().contains("primera\nsegunda\nFIN DOCUMENTO NO FISCAL"));
    // The last argument of ImprimirDocNoFiscal reaches abrirnofiscal as its first parameter.
    EXPECT_TRUE(operaciones.contains("abrirnofiscal(2,0)"));
    EXPECT_TRUE(operaciones.contains("cerrarnofiscal(1)"));

    r.espera("Impresora fiscal sin jornada fiscal iniciada y sin documentos abiertos.");
    // ProbarImpresora succeeds by showing the state text, and reports a timeout when the printer
    // is silent.
    EXPECT_TRUE(ProbarImpresora(1));
    fallas("noresponde\n");
    r.espera("TIMEOUT. Causas del eror, la impresora puedes estar apagada ó sin papel.");
    EXPECT_FALSE(ProbarImpresora(1));
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(AjustarHora(1, 3600));
    fallas("");

    EXPECT_TRUE(AjustarHora(1, 3600)); // the printer says 01:00 while the PC says 09:00
    ASSERT_EQ(boletaSimple(), 1);
    EXPECT_TRUE(papel().contains("02/03/2026 01:00:00"));
    // An offset of a full day is refused as out of range.
    r.espera("RESP_FECHA_FUERA_DE_RANGO").espera("ha ocurrido un error ajustando hora");
    EXPECT_FALSE(AjustarHora(1, 86400));
}

namespace {
// A printer that accepts the closing but keeps its number.
class SinNumeroNuevo : public EmuladorFiscal {
public:
    using EmuladorFiscal::EmuladorFiscal;
    // Reports success without closing, so the receipt number never advances.
    int cerrarboleta() override { return RESP_EXITO; }
};
} // namespace

TEST_F(Capa, BoletaSinNumeroNuevoNoCuenta) {
    RespondedorGuion r;
    ASSERT_EQ(boletaSimple(), 1);
    fijarFabrica([] { return std::make_unique<SinNumeroNuevo>(Rutas::CarpetaFiscal()); });
    // When no new number appears after the close, the layer shows this message and gives 0.
    r.espera("La impresora no entregó un número de boleta nuevo.");
    EXPECT_EQ(boletaSimple(), 0);
}
