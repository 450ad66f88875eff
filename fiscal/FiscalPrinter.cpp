/*
 * Runs each fiscal-printer job as one exchange with a fresh control from the factory, or else the
 * emulator: open the port, check the state, close any document left open, send commands, close.
 * Most command answers pass through exigir, which turns a non-success into a Rechazo; that and
 * control faults are caught per routine, reported, and followed by an attempt to close the open
 * document and the port. Messages and questions go through an Interlocutor: the default shows
 * dialogs at once, while Registro stores them in an Impresion so that ImprimirBoleta's caller can
 * show them with Avisar, ask with Preguntar, then print again with the answers. Most report and
 * setup jobs share ejecutar; receipts go through emitir.
 */
#include "fiscal/FiscalPrinter.h"

#include "core/Rutas.h"
#include "fiscal/Helper.h"
#include "platform/Dialogos.h"
#include "platform/EmuladorFiscal.h"
#include "platform/Texto.h"

#include <QImage>

#include <iterator>
#include <optional>

namespace FiscalPrinter {

namespace {

// Empty until fijarFabrica sets one; crearControl then falls back to the emulator.
Fabrica fabrica;

// Each call yields a new control owned by the calling routine, so no port or state is shared
// between jobs.
std::unique_ptr<ImpresoraFiscal> crearControl() {
    if (fabrica)
        return fabrica();
    return std::make_unique<EmuladorFiscal>(Rutas::CarpetaFiscal());
}

// What each state means, in the operator's words: the constant's bare name (ESTADO_BF_PAGO)
// tells a cashier nothing, so TextoEstado shows these instead.
const char *const TextosEstado[] = {
    "Impresora fiscal sin jornada fiscal iniciada y sin documentos abiertos.",
    "Impresora fiscal con la jornada fiscal iniciada y sin documentos abiertos.",
    "La impresora fiscal tiene un documento no fiscal abierto.",
    "La impresora fiscal tiene abierto un documento no fiscal de medios de pago.",
    "La impresora fiscal tiene una boleta fiscal abierta, en el ingreso de productos.",
    "La impresora fiscal tiene una boleta fiscal abierta, en la fase de pago.",
    "La memoria fiscal de la impresora está llena.",
    "La impresora fiscal está emitiendo un informe Z por rango.",
    "La impresora fiscal está emitiendo un informe de transacciones por rango.",
    "La impresora fiscal está emitiendo un informe Z por fecha.",
    "La impresora fiscal está emitiendo un informe de transacciones por fecha.",
    "La impresora fiscal está cargando la imagen del logo.",
};

// Indexed by answer code: entry k names code k, so RESP_EXITO is entry 0 and RESP_24H_REQ_CIERRE_Z
// entry 35, matching the header's enum values.
const char *const NombresRespuesta[] = {
    "RESP_EXITO",
    "RESP_ERROR_INTERNO",
    "RESP_ERROR_DE_INICIALIZACION",
    "RESP_ERROR_DE_PROCESO",
    "RESP_INVALIDO_PARA_ESTADO",
    "RESP_INVALIDO_PARA_DOCUMENTO",
    "RESP_COMANDO_INVALIDO",
    "RESP_COMANDO_INCOMPLETO",
    "RESP_LARGO_COMANDO_INVALIDO",
    "RESP_RT_INVALIDO",
    "RESP_CODIGO_BARRA_INVALIDO",
    "RESP_CODIGO_BARRA_NO_PERMITIDO",
    "RESP_ERROR_DE_HARDWARE",
    "RESP_IMPRESORA_OFFLINE",
    "RESP_ERROR_DE_IMPRESION",
    "RESP_NO_HAY_PAPEL",
    "RESP_POCO_PAPEL",
    "RESP_COMANDO_NO_SOPORTADO",
    "RESP_FH_NO_CONFIGURADA",
    "RESP_ERROR_AL_CAMBIAR_FECHA",
    "RESP_FECHA_FUERA_DE_RANGO",
    "RESP_NUMERO_CAJA_INVALIDO",
    "RESP_RUT_INVALIDO",
    "RESP_NUMERO_LINEA_HC_INVALIDO",
    "RESP_DEMASIADAS_FISCALIZACIONES",
    "RESP_DEMASIADOS_TIPOS_DE_PAGOS",
    "RESP_TIPO_DE_PAGO_YA_DEFINIDO",
    "RESP_NUMERO_PAGO_INVALIDO",
    "RESP_DESCRIPCION_PAGO_INVALIDA",
    "RESP_MAXIMO_PORC_DESC_INVALIDO",
    "RESP_CLAVES_INVALIDA",
    "RESP_CLAVES_NO_CONFIGURADAS",
    "RESP_INVALIDO_FUERA_FISCAL",
    "RESP_INVALIDO_EN_FISCAL",
    "RESP_MEM_FISCAL_LLENA",
    "RESP_24H_REQ_CIERRE_Z",
    "RESP_PAGOS_NO_DEFINIDOS",
    "RESP_DEMASIADOS_PAGOS_EN_JFISCAL",
    "RESP_PERIODO_SIN_DATOS",
    "RESP_DEMASIADAS_DONACIONES",
    "RESP_DONACION_NO_ENCONTRADA",
    "RESP_TIPO_PAGO_NO_DEFINIDO",
    "RESP_TOTAL_DEBE_SER_MAYOR_CERO",
    "RESP_PAGO_NO_ENCONTRADO",
    "RESP_ITEM_NO_ENCONTRADO",
    "RESP_DEMASIADOS_PAGOS",
    "RESP_DEMASIADOS_DESC_RECARG",
    "RESP_DEMASIADAS_TASAS_IMP",
    "RESP_DEMASIADOS_ITEMS",
    "RESP_OVERFLOW",
    "RESP_UNDERFLOW",
    "RESP_NO_PERMIT_DESP_DESC_REC",
    "RESP_NO_PERMIT_DESP_FASE_PAGO",
    "RESP_TIPO_ITEM_INVALIDO",
    "RESP_DESCRIP_EN_BLANCO",
    "RESP_CANTIDAD_RESUL_MENOR_CERO",
    "RESP_CANTIDAD_RESUL_MAYOR_MAX",
    "RESP_PRECIO_MAYOR_MAX",
    "RESP_NO_PERMITIDO_ANTES_PAGO",
    "RESP_FASE_PAGO_NO_FINALIZADA",
    "RESP_FASE_PAGO_FINALIZADA",
    "RESP_MONTO_PAGO_NO_PERMITIDO",
    "RESP_MONTO_DESC_NO_PERMITIDO",
    "RESP_MONTO_DONA_NO_PERMITIDO",
    "RESP_VUELTO_NO_MAYOR_CERO",
    "RESP_NO_PERMITIDO_ANTES_ITEM",
    "RESP_NF_MAX_LINES",
};
// These counts are the bounds TextoRespuesta and TextoEstado check against; a name or state added
// or dropped without updating them stops the build here.
static_assert(std::size(NombresRespuesta) == 67);
static_assert(std::size(TextosEstado) == 12);

const char *const NoAccesible = "Impresora NO ACCESIBLE, revise la impresora.";

// A command the printer refused: its answer was not RESP_EXITO.
struct Rechazo {
    // The refused answer code, turned into its name by TextoRespuesta in the routine's catch.
    int codigo;
};
// Lets a routine list its commands in a straight line: the first refusal jumps to its catch and
// the remaining commands are never sent.
void exigir(int respuesta) {
    if (respuesta != RESP_EXITO)
        throw Rechazo{respuesta};
}

// Both the SinRespuesta marker (1000) and any negative value count as a printer that does not
// answer.
bool sinRespuesta(int estado) {
    return estado == SinRespuesta || estado < 0;
}

// The state after a fault; a control that raises again counts as not answering.
int estadoTrasError(ImpresoraFiscal &c) {
    // Asks the printer anew and returns what it then reports; a fault while asking becomes
    // SinRespuesta, so a catch block gets a value rather than a second exception.
    try {
        c.consultarestado();
        return c.estado();
    } catch (const ErrorImpresoraFiscal &) {
        return SinRespuesta;
    }
}

// Faults while closing are swallowed so this can run inside a catch; some paths close twice.
void cerrar(ImpresoraFiscal &c, int veces = 1) {
    for (int i = 0; i < veces; ++i) {
        try {
            c.cerrarpuerto();
        } catch (const ErrorImpresoraFiscal &) {
        }
    }
}

// Set by fijarAvisoAnulada; while empty, receipts closed as void are only reported in the
// operator's message.
AvisoAnulada avisoAnulada;

// Who a routine tells what happened: the operator at once, or, for a receipt printed while
// its caller holds rows, a record the caller shows later.
class Interlocutor {
public:
    virtual ~Interlocutor() = default;
    // Each message type goes to the dialog of the same kind.
    virtual void aviso(Dialogos::Tipo tipo, const QString &texto) {
        switch (tipo) {
        case Dialogos::Tipo::Informacion:
            Dialogos::Mensaje(texto);
            break;
        case Dialogos::Tipo::Advertencia:
            Dialogos::Advertencia(texto);
            break;
        case Dialogos::Tipo::Error:
            Dialogos::Error(texto);
            break;
        }
    }
    // Nothing when it cannot be asked now: the routine stops as on a No.
    virtual std::optional<bool> pregunta(Impresion::Pregunta, const QString &texto) {
        // The dialog yields a plain yes or no, so the operator's interlocutor always has an
        // answer.
        return Dialogos::Pregunta(texto);
    }
    // Forwards only when a hook is set.
    virtual void anulada(int numero, int monto) {
        if (avisoAnulada)
            avisoAnulada(numero, monto);
    }
};

// One shared, stateless instance, the default for every helper that takes an Interlocutor.
Interlocutor &alOperador() {
    static Interlocutor i;
    return i;
}

// Records instead of showing; a question is answered only as the operator already did.
class Registro : public Interlocutor {
public:
    // Both references are kept: in ImprimirBoleta the Impresion and the Respuestas outlive this
    // object for the whole printing.
    Registro(Impresion &i, const Respuestas &r) : i_(i), r_(r) {}
    void aviso(Dialogos::Tipo tipo, const QString &texto) override {
        // Appended in the order given, so Avisar replays them as they happened.
        i_.avisos.push_back({tipo, texto});
    }
    std::optional<bool> pregunta(Impresion::Pregunta p, const QString &texto) override {
        // A Yes the operator already gave is reused, so the second printing after Preguntar goes
        // past the question without stopping.
        if (p == Impresion::Pregunta::Continuar && r_.continuar)
            return true;
        if (p == Impresion::Pregunta::IniciarJornada && r_.iniciarJornada)
            return true;
        // Otherwise the question is stored and nothing returned; emitir treats that as a No and
        // stops, so at most one question is stored per printing.
        i_.pregunta = p;
        i_.textoPregunta = texto;
        return std::nullopt;
    }
    void anulada(int numero, int monto) override { i_.anuladas.push_back({numero, monto}); }

private:
    Impresion &i_;
    const Respuestas &r_;
};

// States are numbered from 1: ESTADO_JORNADA_FISCAL_NOINICIADA (ordinal 0) is state 1 and
// ESTADO_BF_PAGO (ordinal 5) is state 6.
int estadoDe(TImpresoraEstado e) {
    return static_cast<int>(e) + 1;
}
// A fiscal receipt is open while items are entered (state 5) or during payment (state 6).
bool boletaAbierta(int estado) {
    return estado == estadoDe(TImpresoraEstado::ESTADO_BF_ABIERTO) ||
           estado == estadoDe(TImpresoraEstado::ESTADO_BF_PAGO);
}
// Non-fiscal documents, plain (state 3) or of payment means (state 4), count as open too.
bool documentoAbierto(int estado) {
    return boletaAbierta(estado) || estado == estadoDe(TImpresoraEstado::ESTADO_NF_ABIERTO) ||
           estado == estadoDe(TImpresoraEstado::ESTADO_NFMP_ABIERTO);
}

// A document left open by an earlier fault or a killed program would make the printer refuse
// every later receipt and report: it is closed (a receipt as void, so its number and amount
// reach the cancelled-sales log) and the operator told. False, with the reason in words,
// when the printer does not let it be closed.
bool liberarDocumento(ImpresoraFiscal &c, int estado, Interlocutor &h = alOperador()) {
    if (!documentoAbierto(estado))
        return true;
    const bool boleta = boletaAbierta(estado);
    const QString que = boleta ? QStringLiteral("una boleta fiscal abierta")
                               : QStringLiteral("un documento no fiscal abierto");
    QString motivo;
    try {
        // The subtotal is read before cancelling and is the amount reported for the void receipt;
        // a non-fiscal document reports no amount.
        const int monto = boleta ? c.subtotal() : 0;
        const int r = c.cancelardocumento();
        if (r == RESP_EXITO) {
            if (!boleta) {
                h.aviso(Dialogos::Tipo::Advertencia,
                        QStringLiteral("La impresora fiscal tenía abierto un "
                                       "documento no fiscal sin terminar. Se cerró."));
                return true;
            }
            // Read after the cancel succeeded; this number goes into the message and to the
            // void-receipt log.
            const int numero = c.boleta();
            h.aviso(Dialogos::Tipo::Advertencia,
                    QString::fromUtf8("La impresora fiscal tenía abierta la boleta N° %1 por $%2, "
                                      "que quedó sin terminar. Se cerró como boleta anulada.")
                        .arg(numero)
                        .arg(monto));
            h.anulada(numero, monto);
            return true;
        }
        // A refusal names its code in the message, for example " (RESP_ERROR_DE_HARDWARE)".
        motivo = QStringLiteral(" (%1)").arg(TextoRespuesta(r));
    } catch (const ErrorImpresoraFiscal &) {
        // After a fault the reason stays empty unless the printer has stopped answering
        // altogether.
        if (sinRespuesta(estadoTrasError(c)))
            motivo = QStringLiteral(" (no responde)");
    }
    h.aviso(Dialogos::Tipo::Error,
            QStringLiteral("La impresora fiscal tiene %1 que no se pudo cerrar%2. Revise la "
                           "impresora e intente nuevamente.")
                .arg(que, motivo));
    return false;
}

// After a failure in the middle of a document: it is closed at once when the printer lets it,
// else the next routine closes it.
void liberarTrasFalla(ImpresoraFiscal &c, Interlocutor &h = alOperador()) {
    // When the state cannot be read it is SinRespuesta, which is no open document, so no cancel is
    // attempted.
    const int estado = estadoTrasError(c);
    if (documentoAbierto(estado))
        liberarDocumento(c, estado, h);
}

// Step 2 of every routine; false (with the message) when the port is not available.
bool abrirPuerto(ImpresoraFiscal &c, int puerto, int *respuesta = nullptr,
                 Interlocutor &h = alOperador()) {
    // An answer of 0 means the port is not available; a nonzero answer is also what PorApertura
    // routines and UltimaBoleta take as the printer's state.
    int r = c.abrirpuerto(static_cast<int16_t>(puerto));
    c.estado();
    if (respuesta)
        *respuesta = r;
    if (r == 0) {
        h.aviso(Dialogos::Tipo::Error, QStringLiteral(" Puerto serie COM") +
                                           QString::number(puerto) +
                                           QStringLiteral(" no se encuentra disponible"));
        cerrar(c, 2);
        return false;
    }
    return true;
}

// How a routine sees that the printer answers: by asking its state, or by the open-port answer.
enum class Alcance { PorEstado, PorApertura };

// The common shape of a routine: open, check, send, close; on a refused command or a fault
// of the control, tell the operator and fail.
bool ejecutar(int puerto, Alcance alcance, const QString &falla,
              const std::function<void(ImpresoraFiscal &)> &comandos) {
    std::unique_ptr<ImpresoraFiscal> c = crearControl();
    try {
        int apertura = 0;
        if (!abrirPuerto(*c, puerto, &apertura))
            return false;
        // PorEstado asks the printer for its state; PorApertura takes the open-port answer as the
        // state.
        int estado = alcance == Alcance::PorEstado ? c->consultarestado() : apertura;
        if (sinRespuesta(estado)) {
            Dialogos::Advertencia(QString::fromUtf8(NoAccesible));
            cerrar(*c, 2);
            return false;
        }
        // An open document that cannot be closed would block the job, so the routine stops before
        // sending any command.
        if (!liberarDocumento(*c, estado)) {
            cerrar(*c, 2);
            return false;
        }
        // Commands may throw a Rechazo or a control fault; the port is closed here only when all
        // of them succeeded.
        comandos(*c);
        c->cerrarpuerto();
        return true;
    } catch (const Rechazo &r) {
        // A refusal is reported by its code's name, a control fault by the printer's state in
        // words; both then try to release the open document and close the port once.
        Dialogos::Error(TextoRespuesta(r.codigo));
        liberarTrasFalla(*c);
        cerrar(*c);
    } catch (const ErrorImpresoraFiscal &) {
        Dialogos::Error(TextoEstado(estadoTrasError(*c)));
        liberarTrasFalla(*c);
        cerrar(*c);
    }
    c.reset();
    // An empty falla, as grabarLineas passes, adds no second message after the one from the catch.
    if (!falla.isEmpty())
        Dialogos::Error(falla);
    return false;
}

// Shared by all four Z reports, so their failures read alike.
const char *const FallaZ = "ha ocurrido un error al emitir InformeZ";

} // namespace

// An empty factory makes crearControl fall back to the emulator.
void fijarFabrica(Fabrica f) {
    fabrica = std::move(f);
}

void fijarAvisoAnulada(AvisoAnulada a) {
    avisoAnulada = std::move(a);
}

// Only the fourth character is read: "COM3" gives 3, "COM12" gives 1, and "LPT" (too short) gives
// 0.
int PuertoFiscal(const QString &puertoImpresora) {
    if (puertoImpresora.size() < 4 || !puertoImpresora[3].isDigit())
        return 0;
    return puertoImpresora[3].digitValue();
}

// Not-answering values are handled first; states 1 to 12 read TextosEstado at Estado - 1 (state 6
// reads entry 5, the payment phase), while 0 or 13 give the unknown-state text.
QString TextoEstado(int Estado) {
    if (sinRespuesta(Estado))
        return QStringLiteral("Impresora No responde. Revise Si esta conectada al PC y encendida");
    if (Estado < 1 || Estado > static_cast<int>(std::size(TextosEstado)))
        return QStringLiteral("Estado desconocido de la impresora: %1").arg(Estado);
    return QString::fromUtf8(TextosEstado[Estado - 1]);
}

// Codes 0 to 66 map to their names, so 35 gives "RESP_24H_REQ_CIERRE_Z"; anything else gives the
// unknown-answer text with the number.
QString TextoRespuesta(int Codigo) {
    if (Codigo < 0 || Codigo >= static_cast<int>(std::size(NombresRespuesta)))
        return QStringLiteral("Respuesta desconocida de la impresora: %1").arg(Codigo);
    return QString::fromLatin1(NombresRespuesta[Codigo]);
}

namespace {

// Returns the new receipt's number, or 0 on every path that stops; every message, question and
// void receipt goes through h, so the same steps serve both the interactive and the recorded
// printing.
int emitir(int Puerto, const QList<TProducto> &Productos, int Devolucion, int Recargo,
           int Descuento, int MontoPago, int Donacion, qint16 TipoPago, qint16 Cierre,
           qint16 Apertura, Interlocutor &h) {
    std::unique_ptr<ImpresoraFiscal> c = crearControl();
    try {
        if (!abrirPuerto(*c, Puerto, nullptr, h))
            return 0;
        int estado = c->consultarestado();
        if (sinRespuesta(estado)) {
            // When the printer does not answer the operator may go on, but the state is asked once
            // more and a second silence still stops.
            if (!h.pregunta(Impresion::Pregunta::Continuar,
                            QStringLiteral("Impresora NO ACCESIBLE, revise la impresora, desea "
                                           "continuar?"))
                     .value_or(false) ||
                sinRespuesta(estado = c->consultarestado())) {
                cerrar(*c);
                return 0;
            }
        }
        if (!liberarDocumento(*c, estado, h)) {
            cerrar(*c);
            return 0;
        }
        // The number must move past this one, or no receipt was printed.
        const int anterior = c->boleta();
        int r = c->abrirboleta(Apertura, 1);
        // The state right after opening decides below whether the answer r may be ignored.
        int abierta = c->consultarestado();
        // Code 35 means the fiscal day needs closing: with the operator's consent a Z report is
        // issued and the receipt opened again.
        if (r == RESP_24H_REQ_CIERRE_Z) {
            if (!h.pregunta(
                      Impresion::Pregunta::IniciarJornada,
                      QStringLiteral("No ha cerrado jornada fiscal o no se ha iniciado.Estado ") +
                          TextoRespuesta(r) + QStringLiteral(". Desea Iniciar la Jornada Fiscal?"))
                     .value_or(false)) {
                cerrar(*c);
                return 0;
            }
            // A refused Z report goes to the catch like any other refusal.
            exigir(c->emitirinformez());
            r = c->abrirboleta(Apertura, 1);
            if (sinRespuesta(c->estado())) {
                h.aviso(Dialogos::Tipo::Error,
                        QStringLiteral("Ocurrio un error al cerrar la Jornada Fiscal"));
                cerrar(*c);
                return 0;
            }
            abierta = c->estado();
        }
        // Another answer that comes with the receipt open is a warning (little paper left):
        // the sale goes on. One that opened no receipt stops here, told by its own name rather
        // than by the refusal of the first line.
        if (!boletaAbierta(abierta))
            exigir(r);
        // Items, then the return line, then a surcharge and a discount only when above 0, the
        // payment, a donation only when above 0, closing the payment and the receipt; a refusal at
        // any step skips the rest and the catch voids the open receipt.
        for (const TProducto &p : Productos)
            exigir(c->agregaritem(p.Descripcion, p.Cantidad, p.Milesimas, p.Precio));
        // Sent even when Devolucion is 0.
        exigir(c->agregardevolucion(QStringLiteral("devolucion"), Devolucion));
        if (Recargo > 0)
            exigir(c->agregarrecargo(QStringLiteral("Recargo"), Recargo));
        if (Descuento > 0)
            exigir(c->agregardescuento(QStringLiteral("Descuento"), Descuento));
        exigir(c->agregarpago(TipoPago, MontoPago));
        if (Donacion > 0)
            exigir(c->agregardonacion(QStringLiteral("donacion"), Donacion));
        exigir(c->cerrarpago(Cierre));
        exigir(c->cerrarboleta());
        // For example, with 1200 before, a printed receipt gives 1201; 1200 or less means none was
        // printed, so 0 is returned.
        const int numero = c->boleta();
        if (numero <= anterior) {
            h.aviso(Dialogos::Tipo::Error,
                    QStringLiteral("La impresora no entregó un número de boleta nuevo."));
            cerrar(*c);
            return 0;
        }
        // The receipt is printed: a fault while closing must not hide its number.
        cerrar(*c, 2);
        return numero;
    } catch (const Rechazo &r) {
        h.aviso(Dialogos::Tipo::Error, TextoRespuesta(r.codigo));
        // The receipt left open is closed as void, and handed to h.anulada, when the printer
        // allows it; otherwise the next routine closes it.
        liberarTrasFalla(*c, h);
        cerrar(*c);
    } catch (const ErrorImpresoraFiscal &) {
        h.aviso(Dialogos::Tipo::Error, TextoEstado(estadoTrasError(*c)));
        liberarTrasFalla(*c, h);
        cerrar(*c);
    }
    return 0;
}

} // namespace

// Shows messages and asks questions at once, through the operator's interlocutor.
int EmitirBoletaFiscal(int Puerto, const QList<TProducto> &Productos, int Devolucion, int Recargo,
                       int Descuento, int MontoPago, int Donacion, qint16 TipoPago, qint16 Cierre,
                       qint16 Apertura) {
    return emitir(Puerto, Productos, Devolucion, Recargo, Descuento, MontoPago, Donacion, TipoPago,
                  Cierre, Apertura, alOperador());
}

// Nothing is shown here: a numero of 0 with a stored question means the caller should ask it with
// Preguntar once it holds nothing, then call again with the updated Respuestas.
Impresion ImprimirBoleta(int Puerto, const QList<TProducto> &Productos, int Devolucion, int Recargo,
                         int Descuento, int MontoPago, int Donacion, qint16 TipoPago, qint16 Cierre,
                         qint16 Apertura, const Respuestas &respuestas) {
    Impresion i;
    Registro h(i, respuestas);
    i.numero = emitir(Puerto, Productos, Devolucion, Recargo, Descuento, MontoPago, Donacion,
                      TipoPago, Cierre, Apertura, h);
    return i;
}

// All messages first, then the void receipts, each in the recorded order.
void Avisar(const Impresion &i) {
    for (const Impresion::Aviso &a : i.avisos)
        alOperador().aviso(a.tipo, a.texto);
    for (const auto &[numero, monto] : i.anuladas)
        alOperador().anulada(numero, monto);
}

// Without a stored question nothing is asked and the result is false; otherwise the answer, No
// included, is stored in the field matching the question.
bool Preguntar(const Impresion &i, Respuestas &respuestas) {
    if (i.pregunta == Impresion::Pregunta::Ninguna)
        return false;
    const bool si = Dialogos::Pregunta(i.textoPregunta);
    if (i.pregunta == Impresion::Pregunta::Continuar)
        respuestas.continuar = si;
    else
        respuestas.iniciarJornada = si;
    return si;
}

// The open-port answer serves as the state; -1 when it is 0, shows no answer, or a document left
// open cannot be closed. The only messages come from closing such a document.
int UltimaBoleta(int Puerto) {
    std::unique_ptr<ImpresoraFiscal> c = crearControl();
    try {
        const int estado = c->abrirpuerto(static_cast<int16_t>(Puerto));
        int numero = -1;
        if (estado != 0 && !sinRespuesta(estado) && liberarDocumento(*c, estado))
            numero = c->boleta();
        cerrar(*c);
        return numero;
    } catch (const ErrorImpresoraFiscal &) {
        cerrar(*c);
        return -1;
    }
}

// Reports check the printer by asking its state before sending.
bool InformeX(int Puerto) {
    return ejecutar(Puerto, Alcance::PorEstado,
                    QStringLiteral("ha ocurrido un error al emitir InformeX"),
                    [](ImpresoraFiscal &c) { exigir(c.emitirinformex()); });
}

bool InformeZ(int Puerto) {
    return ejecutar(Puerto, Alcance::PorEstado, QString::fromUtf8(FallaZ),
                    [](ImpresoraFiscal &c) { exigir(c.emitirinformez()); });
}

bool InformeZPorRango(int Puerto, int Desde, int Hasta) {
    return ejecutar(Puerto, Alcance::PorEstado, QString::fromUtf8(FallaZ), [&](ImpresoraFiscal &c) {
        exigir(c.emitirinformezrango(Desde, Hasta, 1, QString()));
    });
}

bool InformeZPorFecha(int Puerto, const QString &Desde, const QString &Hasta) {
    return ejecutar(Puerto, Alcance::PorEstado, QString::fromUtf8(FallaZ), [&](ImpresoraFiscal &c) {
        exigir(c.emitirinformezfecha(Desde, Hasta, 1, QString()));
    });
}

bool InformeZPorTransacciones(int Puerto, int Desde, int Hasta) {
    return ejecutar(Puerto, Alcance::PorEstado, QString::fromUtf8(FallaZ), [&](ImpresoraFiscal &c) {
        exigir(c.emitirinformeztransacciones(Desde, Hasta, 1, QString()));
    });
}

bool InformeTransaccionesPorFecha(int Puerto, const QString &Desde, const QString &Hasta) {
    return ejecutar(Puerto, Alcance::PorEstado,
                    QStringLiteral("ha ocurrido un error al emitir informes de transacciones."),
                    [&](ImpresoraFiscal &c) {
                        exigir(c.emitirinformetransacciones(Desde, Hasta, 1, QString()));
                    });
}

// Each line is stripped of control characters before it is printed; the document is opened with
// the given type and closed after the last line.
bool ImprimirDocNoFiscal(int Puerto, const QStringList &Lineas, int Tipo) {
    return ejecutar(Puerto, Alcance::PorApertura,
                    QStringLiteral("Ha ocurrido un error al imprimir Doc No Fiscal."),
                    [&](ImpresoraFiscal &c) {
                        exigir(c.abrirnofiscal(static_cast<int16_t>(Tipo), 0));
                        for (const QString &l : Lineas)
                            exigir(c.imprimirlineanofiscal(Texto::SinControl(l)));
                        exigir(c.cerrarnofiscal(1));
                    });
}

// Unlike ejecutar, no open document is closed: the printer's state is only shown, in words, and
// the result is whether it answered. On a fault the state is asked after it, the port closed, and
// two errors shown.
bool ProbarImpresora(int Puerto) {
    std::unique_ptr<ImpresoraFiscal> c = crearControl();
    try {
        if (!abrirPuerto(*c, Puerto))
            return false;
        c->consultarestado();
        const int estado = c->estado();
        if (sinRespuesta(estado))
            Dialogos::Advertencia(QStringLiteral(
                "TIMEOUT. Causas del eror, la impresora puedes estar apagada ó sin papel."));
        else
            Dialogos::Mensaje(TextoEstado(estado));
        c->cerrarpuerto();
        return !sinRespuesta(estado);
    } catch (const ErrorImpresoraFiscal &) {
        const int estado = estadoTrasError(*c);
        cerrar(*c);
        Dialogos::Error(TextoEstado(estado));
        c.reset();
        Dialogos::Error(QStringLiteral("Ha ocurrido un error Probando Impresora."));
        return false;
    }
}

// The seconds go unchanged to the printer's clock adjustment, checked by the open-port answer.
bool AjustarHora(int Puerto, int Segundos) {
    return ejecutar(Puerto, Alcance::PorApertura,
                    QStringLiteral("ha ocurrido un error ajustando hora"),
                    [&](ImpresoraFiscal &c) { exigir(c.ajustarreloj(Segundos)); });
}

namespace {
bool grabarLineas(int puerto, const QString &texto, bool cabecera) {
    return ejecutar(puerto, Alcance::PorApertura, QString(), [&](ImpresoraFiscal &c) {
        const QString lineas[] = {QString(), Texto::SinControl(texto), QString()};
        for (int i = 0; i < 3; ++i)
            exigir(cabecera ? c.escribircabecera(static_cast<int16_t>(i + 1), lineas[i])
                            : c.escribirpie(static_cast<int16_t>(i + 1), lineas[i]));
    });
}
} // namespace

bool GrabarCabecera(int Puerto, const QString &Texto) {
    return grabarLineas(Puerto, Texto, true);
}
bool GrabarPie(int Puerto, const QString &Texto) {
    return grabarLineas(Puerto, Texto, false);
}

// The image is fitted to 200 by 110 on black, made grayscale and saved as a BMP in the images
// folder before being sent; a load or save failure is thrown as a control fault so it takes the
// same report path. Returns 1 on success, 0 otherwise.
int CargarLogo(int Puerto, const QString &RutaImagen) {
    const bool ok =
        ejecutar(Puerto, Alcance::PorEstado, QStringLiteral("Ha ocurrido un error al cargar logo"),
                 [&](ImpresoraFiscal &c) {
                     QImage imagen;
                     if (!imagen.load(RutaImagen))
                         throw ErrorImpresoraFiscal(QStringLiteral("Imagen ilegible"));
                     Helper::AjustarImagen(imagen, 200, 110, Qt::black);
                     Helper::EscalaGrises(imagen);
                     const QString logo = Rutas::En(Rutas::CarpetaImagenes(), "logoprint.bmp");
                     if (!imagen.save(logo, "BMP"))
                         throw ErrorImpresoraFiscal(QStringLiteral("No se pudo grabar el logo"));
                     exigir(c.cargarimagenlogo(logo));
                     Dialogos::Mensaje(
                         QStringLiteral("La carga de logo realizada con exito. Puede Continuar."));
                 });
    return ok ? 1 : 0;
}

} // namespace FiscalPrinter
