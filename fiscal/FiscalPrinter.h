#pragma once
// Every job of the fiscal printer, each one self-contained exchange with the printer's control:
// create the control, open the port, check that the printer answers, send, close, release.

#include "fiscal/ReglasFiscal.h"
#include "platform/Dialogos.h"
#include "platform/ImpresoraFiscal.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace FiscalPrinter {

// State k of the printer is the value of ordinal k - 1.
enum class TImpresoraEstado {
    ESTADO_JORNADA_FISCAL_NOINICIADA,
    ESTADO_JORNADA_FISCAL_INICIADA,
    ESTADO_NF_ABIERTO,
    ESTADO_NFMP_ABIERTO,
    ESTADO_BF_ABIERTO,
    ESTADO_BF_PAGO,
    ESTADO_MEMORIA_LLENA,
    ESTADO_INFO_RANGO_Z,
    ESTADO_INFO_TRANSAC_RANGO,
    ESTADO_INFO_FECHA_Z,
    ESTADO_INFO_TRANSAC_FECHA,
    ESTADO_LOAD_BIT_IMG,
};

// Answer codes of the control's commands (code = ordinal).
enum TRespuestas : int {
    RESP_EXITO = 0,
    RESP_24H_REQ_CIERRE_Z = 35,
};

inline constexpr int SinRespuesta = 1000;

// A control instance for each routine; tests put their own in place.
using Fabrica = std::function<std::unique_ptr<ImpresoraFiscal>()>;
void fijarFabrica(Fabrica f); // an empty one restores the emulator under Rutas::CarpetaFiscal()

// Every routine first closes a document an earlier fault or kill left open on the printer, so
// the printer never stays blocked; a receipt is closed as void, and its number and amount are
// handed here for the cancelled-sales log.
using AvisoAnulada = std::function<void(int numero, int monto)>;
void fijarAvisoAnulada(AvisoAnulada a);

// The serial port of the fiscal printer: the fourth character of the receipt printer port
// setting read as a number ("COM3" gives 3); 0 when it is not a digit.
int PuertoFiscal(const QString &puertoImpresora);
int EmitirBoletaFiscal(int Puerto, const QList<TProducto> &Productos, int Devolucion, int Recargo,
                       int Descuento, int MontoPago, int Donacion, qint16 TipoPago, qint16 Cierre,
                       qint16 Apertura);
// A fiscal receipt printed for a caller that holds rows while it prints (the sale's save):
// nothing is shown or asked there. What the operator must be shown and the question the
// printer needs answered come back; the caller shows and asks once it holds nothing, then
// prints again with the answer.
struct Respuestas {
    bool continuar = false;      // "Impresora NO ACCESIBLE, ..., desea continuar?": Yes
    bool iniciarJornada = false; // "... Desea Iniciar la Jornada Fiscal?": Yes
};
struct Impresion {
    int numero = 0; // the receipt printed, 0 when none was
    enum class Pregunta { Ninguna, Continuar, IniciarJornada } pregunta = Pregunta::Ninguna;
    QString textoPregunta;
    struct Aviso {
        Dialogos::Tipo tipo;
        QString texto;
    };
    QList<Aviso> avisos;             // in the order the printer gave them
    QList<QPair<int, int>> anuladas; // receipts left open and closed void: number, amount
};
Impresion ImprimirBoleta(int Puerto, const QList<TProducto> &Productos, int Devolucion, int Recargo,
                         int Descuento, int MontoPago, int Donacion, qint16 TipoPago, qint16 Cierre,
                         qint16 Apertura, const Respuestas &respuestas);
// Shows an Impresion's messages and hands its void receipts on, in order.
void Avisar(const Impresion &i);
// Asks an Impresion's question; the answer goes into `respuestas`. False for No.
bool Preguntar(const Impresion &i, Respuestas &respuestas);
// The number of the last receipt the printer closed (after closing a document left open);
// -1, silently, when the printer cannot be reached.
int UltimaBoleta(int Puerto);
bool InformeX(int Puerto);
bool InformeZ(int Puerto);
bool InformeZPorRango(int Puerto, int Desde, int Hasta);
bool InformeZPorFecha(int Puerto, const QString &Desde, const QString &Hasta);
bool InformeZPorTransacciones(int Puerto, int Desde, int Hasta);
bool InformeTransaccionesPorFecha(int Puerto, const QString &Desde, const QString &Hasta);
// The routines below report failures to the operator; their result lets a caller know.
bool ImprimirDocNoFiscal(int Puerto, const QStringList &Lineas, int Tipo);
bool ProbarImpresora(int Puerto);
bool AjustarHora(int Puerto, int Segundos);
bool GrabarCabecera(int Puerto, const QString &Texto);
bool GrabarPie(int Puerto, const QString &Texto);
int CargarLogo(int Puerto, const QString &RutaImagen);

QString TextoEstado(int Estado);
QString TextoRespuesta(int Codigo);

} // namespace FiscalPrinter
