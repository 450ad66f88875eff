/*
 * Emulates a fiscal printer with files in one folder per port: a JSON fiscal memory, a text paper
 * roll that printed lines are appended to, and a faults file that tests edit to make the printer
 * fail. abrirpuerto takes an exclusive lock on the port folder, so only one process drives a port
 * at a time, and the commands that print or change memory need that lock. Each such command goes
 * through antesDe, which applies injected faults and reloads the memory. It then checks the
 * document and its phase, changes mem_, writes the memory back atomically and only then appends to
 * the paper. A receipt runs abrirboleta, items and adjustments, payments, cerrarpago, then
 * cerrarboleta; non-fiscal documents and reports need no document open.
 */
#include "platform/EmuladorFiscal.h"

#include "platform/Archivos.h"
#include "platform/Reloj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Answer codes the printer gives (the order of the control's answer list).
enum : int {
    EXITO = 0,
    ERROR_DE_PROCESO = 3,
    INVALIDO_PARA_ESTADO = 4,
    INVALIDO_PARA_DOCUMENTO = 5,
    COMANDO_INVALIDO = 6,
    NO_HAY_PAPEL = 15,
    POCO_PAPEL = 16,
    FECHA_FUERA_DE_RANGO = 20,
    NUMERO_LINEA_HC_INVALIDO = 23,
    MEM_FISCAL_LLENA = 34,
    REQ_CIERRE_Z = 35,
    PERIODO_SIN_DATOS = 38,
    TIPO_PAGO_NO_DEFINIDO = 41,
    TOTAL_DEBE_SER_MAYOR_CERO = 42,
    DESCRIP_EN_BLANCO = 54,
    CANTIDAD_RESUL_MENOR_CERO = 55,
    NO_PERMITIDO_ANTES_PAGO = 58,
    FASE_PAGO_NO_FINALIZADA = 59,
    FASE_PAGO_FINALIZADA = 60,
    MONTO_PAGO_NO_PERMITIDO = 61,
    MONTO_DESC_NO_PERMITIDO = 62,
    MONTO_DONA_NO_PERMITIDO = 63,
    NO_PERMITIDO_ANTES_ITEM = 65,
    NF_MAX_LINES = 66,
};
// estado_ takes this value when an injected noresponde fault is found; it lies outside the answer
// codes above.
constexpr int NoResponde = 1000;
constexpr int MaxLineasNoFiscal = 500;
// Payment codes run from 0 to MaxPagos, both included.
constexpr int MaxPagos = 9;
// A day left open this long must be closed with a Z before another receipt opens.
constexpr qint64 SegundosJornada = 24 * 3600;

// Dates for ranged reports come as 14 digits, from the year down to the seconds.
const char *const FormatoFechaRango = "yyyyMMddHHmmss";
const char *const FormatoPapel = "dd/MM/yyyy HH:mm:ss";

// The printer's own rounding of a line amount: nearest peso, ties to even, in integers.
qint64 montoLinea(qint64 precio, qint64 milesimasTotales) {
    // milesimasTotales is the quantity in thousandths, so v is the amount in thousandths of a
    // peso. Example: price 5 for 1.5 units gives v = 7500, q = 7, r = 500; 7 is odd, so the line
    // comes to 8 pesos, while price 3 gives 4500 and stays at 4.
    qint64 v = precio * milesimasTotales;
    qint64 q = v / 1000, r = v % 1000;
    // Integer division truncates towards zero; this turns it into floor division so that r stays
    // in 0..999 when the product is negative.
    if (r < 0) {
        r += 1000;
        --q;
    }
    if (r > 500 || (r == 500 && (q % 2 != 0)))
        ++q;
    return q;
}

// The memory keeps dates as ISO text; an unreadable one gives an invalid QDateTime.
QString fecha(const QDateTime &d) {
    return d.toString(Qt::ISODate);
}
QDateTime fecha(const QJsonValue &v) {
    return QDateTime::fromString(v.toString(), Qt::ISODate);
}

// JSON numbers are doubles: the stored value is read back as an integer, added to, and stored as a
// double again. A missing key counts as 0.
void sumar(QJsonObject &o, const QString &clave, qint64 monto) {
    o[clave] = static_cast<double>(static_cast<qint64>(o[clave].toDouble()) + monto);
}
// Truncates the stored double; a missing value or a non-number gives 0.
qint64 entero(const QJsonValue &v) {
    return static_cast<qint64>(v.toDouble());
}

} // namespace

struct EmuladorFiscal::Falla {
    QStringList palabras; // the fault without its count
    int veces = -1;       // -1: until removed from the file
};

// Port 3 gives the folder COM3 inside carpetaFiscal.
QString EmuladorFiscal::CarpetaPuerto(const QString &carpetaFiscal, int puerto) {
    return QDir(carpetaFiscal).filePath(QStringLiteral("COM%1").arg(puerto));
}

EmuladorFiscal::EmuladorFiscal(const QString &carpetaFiscal) : carpetaFiscal_(carpetaFiscal) {}

EmuladorFiscal::~EmuladorFiscal() {
    // Releases the port's lock so another process can open the port.
    cerrarpuerto();
}

// ---- faults ----

QList<EmuladorFiscal::Falla> EmuladorFiscal::leerFallas() const {
    QList<Falla> r;
    // A missing or unreadable faults file means no faults.
    QFile f(QDir(carpeta_).filePath(ArchivoFallas));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    for (const QString &linea : QString::fromUtf8(f.readAll()).split('\n')) {
        // Text after # is ignored, so a line can carry a note or be switched off whole.
        QStringList p = linea.section('#', 0, 0).split(' ', Qt::SkipEmptyParts);
        if (p.isEmpty())
            continue;
        Falla x;
        bool ok = false;
        // A trailing number is a count, except the answer code of "respuesta <op> <codigo>".
        int minimo = p[0].compare("respuesta", Qt::CaseInsensitive) == 0 ? 4 : 2;
        // Example: "error agregarpago 2" becomes the words error agregarpago with 2 uses left.
        // "respuesta agregarpago 15" keeps 15 as its answer code and lasts until removed, while
        // "respuesta agregarpago 15 1" answers once.
        if (p.size() >= minimo) {
            int n = p.last().toInt(&ok);
            if (ok) {
                x.veces = n;
                p.removeLast();
            }
        }
        for (QString &w : p)
            w = w.toLower();
        x.palabras = p;
        // A count of 0 means spent, so the line is dropped.
        if (x.veces != 0)
            r << x;
    }
    return r;
}

void EmuladorFiscal::grabarFallas(const QList<Falla> &fallas) const {
    QByteArray texto;
    for (const Falla &x : fallas) {
        texto += x.palabras.join(' ').toUtf8();
        if (x.veces >= 0)
            texto += ' ' + QByteArray::number(x.veces);
        texto += '\n';
    }
    // Rewrites the whole file with an atomic write. Comments and blank lines of the file that was
    // read are lost, and a fault with no count is written without a number.
    archivos::escribirAtomico(QDir(carpeta_).filePath(ArchivoFallas), texto);
}

// True when a fault starting with `clase` (words separated by spaces) is active; `consumir`
// spends one of its counts (a fault without count stays).
bool EmuladorFiscal::hayFalla(const QString &clase, bool consumir) const {
    // Both sides are lower case, so the match ignores case. A fault matches when its first words
    // equal every word of clase, so a line holding only "error" matches no "error <op>" search.
    const QStringList buscada = clase.toLower().split(' ');
    QList<Falla> fallas = leerFallas();
    for (int i = 0; i < fallas.size(); ++i) {
        const QStringList &p = fallas[i].palabras;
        if (p.size() < buscada.size() || p.mid(0, buscada.size()) != buscada)
            continue;
        // Only the first matching line counts. A spent use is written back at once, and at zero
        // the line goes away.
        if (consumir && fallas[i].veces > 0) {
            if (--fallas[i].veces == 0)
                fallas.removeAt(i);
            grabarFallas(fallas);
        }
        return true;
    }
    return false;
}

// Runs before each printer command. It returns -1 when the command may go on, with mem_ reloaded
// from disk. Otherwise it returns the answer code an injected respuesta fault asks for, and the
// command returns that code without doing its work. A noresponde fault is not spent here, so the
// printer stays silent until the line is removed.
int EmuladorFiscal::antesDe(const QString &op) {
    if (fd_ < 0)
        throw ErrorImpresoraFiscal(QStringLiteral("Puerto no abierto"));
    if (hayFalla(QStringLiteral("noresponde"))) {
        estado_ = NoResponde;
        throw ErrorImpresoraFiscal(QStringLiteral("La impresora no responde"));
    }
    // An injected error throws once for each use in its count instead of answering a code.
    if (hayFalla(QStringLiteral("error ") + op, true))
        throw ErrorImpresoraFiscal(QStringLiteral("Falla de la impresora en ") + op);
    // Only lines of exactly three words qualify (respuesta, the command, the code); a counted line
    // qualifies because its count has already been taken off.
    for (const Falla &f : leerFallas()) {
        if (f.palabras.size() == 3 && f.palabras[0] == "respuesta" &&
            f.palabras[1] == op.toLower()) {
            // Spends one use of the first line that starts with these words.
            hayFalla(f.palabras.join(' '), true);
            // The code is returned as written; text that is not a number reads as 0, which is
            // EXITO.
            return f.palabras[2].toInt();
        }
    }
    // The memory is reread on every command, so each command starts from the file on disk.
    cargar();
    return -1;
}

// With a sinpapel fault active, the commands that call this answer NO_HAY_PAPEL before changing
// anything.
bool EmuladorFiscal::imprime() {
    return !hayFalla(QStringLiteral("sinpapel"));
}

// ---- memory and paper ----

void EmuladorFiscal::cargar() {
    QFile f(QDir(carpeta_).filePath(ArchivoMemoria));
    // With no memory file the printer starts blank: no receipts, the day closed, empty header and
    // footer. Nothing is written until a command calls grabar.
    if (!f.exists()) {
        mem_ = QJsonObject{{"ultimaBoleta", 0},
                           {"transacciones", 0},
                           {"contadorZ", 0},
                           {"jornada", QJsonObject{{"abierta", false}}},
                           {"registrosZ", QJsonArray{}},
                           {"diario", QJsonArray{}},
                           {"cabecera", QJsonArray{"", "", ""}},
                           {"pie", QJsonArray{"", "", ""}},
                           {"logo", ""},
                           {"desfaseReloj", 0},
                           {"documento", QJsonValue()}};
        return;
    }
    QJsonParseError e;
    QJsonDocument d;
    if (f.open(QIODevice::ReadOnly))
        d = QJsonDocument::fromJson(f.readAll(), &e);
    // A file that can't be read, or isn't a JSON object, throws instead of starting blank, so a
    // damaged memory is never replaced silently.
    if (!d.isObject())
        throw ErrorImpresoraFiscal(QStringLiteral("Memoria fiscal ilegible"));
    mem_ = d.object();
}

void EmuladorFiscal::grabar() {
    // The atomic write leaves the previous memory whole if the write fails; a failure throws.
    if (!archivos::escribirAtomico(QDir(carpeta_).filePath(ArchivoMemoria),
                                   QJsonDocument(mem_).toJson(QJsonDocument::Indented)))
        throw ErrorImpresoraFiscal(QStringLiteral("No se pudo grabar la memoria fiscal"));
}

// Each line ends with a newline, and an empty QString prints a blank line, which ends a document.
// Lines are appended, so the paper file grows from session to session.
void EmuladorFiscal::imprimir(const QStringList &lineas) {
    QFile f(QDir(carpeta_).filePath(ArchivoPapel));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ErrorImpresoraFiscal(QStringLiteral("Falla del mecanismo de impresión"));
    QByteArray b;
    for (const QString &l : lineas)
        b += l.toUtf8() + '\n';
    if (f.write(b) != b.size())
        throw ErrorImpresoraFiscal(QStringLiteral("Falla del mecanismo de impresión"));
}

QDateTime EmuladorFiscal::ahora() const {
    // The printer's clock is the program clock plus the offset stored by ajustarreloj.
    return Reloj::Ahora().addSecs(static_cast<qint64>(mem_.value("desfaseReloj").toDouble()));
}

// An empty object when no document is open, since the key then holds null.
QJsonObject EmuladorFiscal::documento() const {
    return mem_.value("documento").toObject();
}

// An open document is reported before a full memory, so it can always be seen and closed.
int EmuladorFiscal::estadoActual() const {
    QJsonObject d = documento();
    if (d.value("tipo") == "boleta")
        return d.value("fase") == "items" ? 5 : 6;
    if (d.value("tipo") == "nofiscal")
        return 3;
    if (hayFalla(QStringLiteral("memorialena")))
        return 7;
    return mem_.value("jornada").toObject()["abierta"].toBool() ? 2 : 1;
}

// ---- port and state ----

int EmuladorFiscal::abrirpuerto(int16_t puerto) {
    // Any previous port is released first, so a failed open leaves the object with no port.
    cerrarpuerto();
    carpeta_ = CarpetaPuerto(carpetaFiscal_, puerto);
    // A port of 0 or below, or a port without its folder, answers 0 and takes no lock.
    if (puerto <= 0 || !QFileInfo(carpeta_).isDir())
        return 0;
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to child processes.
    int fd = ::open(QFile::encodeName(QDir(carpeta_).filePath("puerto.lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // held by another routine
        ::close(fd);
        return 0;
    }
    fd_ = fd;
    // noresponde leaves the port open and locked but skips loading the memory.
    if (hayFalla(QStringLiteral("noresponde")))
        return estado_ = NoResponde;
    cargar();
    return estado_ = estadoActual();
}

// Does nothing when no port is open, and always answers 0.
int EmuladorFiscal::cerrarpuerto() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    return 0;
}

int EmuladorFiscal::consultarestado() {
    if (fd_ < 0)
        throw ErrorImpresoraFiscal(QStringLiteral("Puerto no abierto"));
    // Unlike antesDe, this spends a use of noresponde, so a counted fault lets the printer answer
    // again after that many queries.
    if (hayFalla(QStringLiteral("noresponde"), true))
        return estado_ = NoResponde;
    if (hayFalla(QStringLiteral("error consultarestado"), true))
        throw ErrorImpresoraFiscal(QStringLiteral("Falla de la impresora en consultarestado"));
    cargar();
    return estado_ = estadoActual();
}

int EmuladorFiscal::boleta() {
    // Reads the memory as last loaded, without rereading the file.
    return fd_ >= 0 ? static_cast<int>(entero(mem_.value("ultimaBoleta"))) : 0;
}
// The last state found by abrirpuerto or consultarestado, or NoResponde as set by antesDe.
int EmuladorFiscal::estado() {
    return estado_;
}

// ---- fiscal receipt ----

int EmuladorFiscal::abrirboleta(int16_t tipo, int16_t) {
    if (int r = antesDe("abrirboleta"); r >= 0)
        return r;
    // The checks run in a fixed order, so with several problems the first one wins: an open
    // document, a full memory, a pending Z, then paper.
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    if (hayFalla(QStringLiteral("memorialena")))
        return MEM_FISCAL_LLENA;
    QJsonObject jornada = mem_.value("jornada").toObject();
    // Example: a day opened 86400 seconds ago by the printer's clock already needs its Z.
    if (hayFalla(QStringLiteral("zpendiente")) ||
        (jornada.value("abierta").toBool() &&
         fecha(jornada.value("inicio")).secsTo(ahora()) >= SegundosJornada))
        return REQ_CIERRE_Z;
    if (!imprime())
        return NO_HAY_PAPEL;
    // The first receipt after a Z opens the day and notes the first receipt number and transaction
    // number it will cover.
    if (!jornada.value("abierta").toBool()) {
        jornada = QJsonObject{{"abierta", true},
                              {"inicio", fecha(ahora())},
                              {"desdeBoleta", entero(mem_.value("ultimaBoleta")) + 1},
                              {"desdeTransaccion", entero(mem_.value("transacciones")) + 1},
                              {"totales", QJsonObject{}},
                              {"total", 0},
                              {"boletas", 0}};
        mem_["jornada"] = jornada;
    }
    // The receipt's working state: fase moves from items to pago to cerrada, total holds the
    // running amount and pagos holds the amount for each payment code.
    mem_["documento"] =
        QJsonObject{{"tipo", "boleta"}, {"clase", tipo}, {"fase", "items"},
                    {"items", 0},       {"total", 0},    {"pagos", QJsonObject{}},
                    {"pagado", 0},      {"donacion", 0}, {"inicio", fecha(ahora())}};
    // The memory is saved before the header prints, so a paper failure after this point leaves the
    // receipt open.
    grabar();
    QStringList l;
    if (!mem_.value("logo").toString().isEmpty())
        l << "[LOGO]";
    for (const QJsonValue &c : mem_.value("cabecera").toArray())
        if (!c.toString().isEmpty())
            l << c.toString();
    l << "BOLETA FISCAL" << ahora().toString(FormatoPapel);
    imprimir(l);
    // pocopapel is only a warning: the receipt is already open when POCO_PAPEL comes back.
    return hayFalla(QStringLiteral("pocopapel")) ? POCO_PAPEL : EXITO;
}

int EmuladorFiscal::agregaritem(const QString &descripcion, int32_t cantidad, int32_t milesimas,
                                int32_t precio) {
    if (int r = antesDe("agregaritem"); r >= 0)
        return r;
    QJsonObject d = documento();
    // With no document the answer is INVALIDO_PARA_ESTADO, and with a non-fiscal one
    // INVALIDO_PARA_DOCUMENTO; the receipt commands below answer the same way.
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    // Once a payment has been taken, no more items go in.
    if (d.value("fase") != "items")
        return FASE_PAGO_FINALIZADA;
    if (descripcion.trimmed().isEmpty())
        return DESCRIP_EN_BLANCO;
    if (milesimas < 0 || milesimas > 999 || precio < 0)
        return COMANDO_INVALIDO;
    // The quantity in thousandths: 2 and 500 give 2500, while -1 and 500 give -500, which the next
    // check refuses.
    qint64 mil = static_cast<qint64>(cantidad) * 1000 + milesimas;
    if (mil <= 0)
        return CANTIDAD_RESUL_MENOR_CERO;
    if (!imprime())
        return NO_HAY_PAPEL;
    // Example: price 990 for 2500 thousandths gives 2475.
    qint64 monto = montoLinea(precio, mil);
    sumar(d, "total", monto);
    d["items"] = d.value("items").toInt() + 1;
    mem_["documento"] = d;
    grabar();
    // Printed as description, quantity with three decimals, unit price and line amount, such as
    // "Pan 2.500 x 990 2475".
    imprimir({QStringLiteral("%1 %2.%3 x %4 %5")
                  .arg(descripcion)
                  .arg(cantidad)
                  .arg(milesimas, 3, 10, QChar('0'))
                  .arg(precio)
                  .arg(monto)});
    return EXITO;
}

namespace {
enum class Ajuste { Devolucion, Recargo, Descuento };
}

// Applies one adjustment to the copy d only; the caller stores it. A return may be 0 and then
// changes nothing, but surcharges and discounts must be above 0. Example: with a total of 1000, a
// discount of 1200 is refused, while a surcharge of 1200 makes the total 2200.
static int ajuste(QJsonObject &d, Ajuste a, qint64 monto) {
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    if (d.value("fase") != "items")
        return FASE_PAGO_FINALIZADA;
    if (monto < 0 || (a != Ajuste::Devolucion && monto == 0))
        return MONTO_DESC_NO_PERMITIDO;
    // A nonzero adjustment needs at least one item first.
    if (monto > 0 && d.value("items").toInt() == 0)
        return NO_PERMITIDO_ANTES_ITEM;
    qint64 total = entero(d.value("total"));
    if (a != Ajuste::Recargo && monto > total)
        return MONTO_DESC_NO_PERMITIDO;
    d["total"] = static_cast<double>(a == Ajuste::Recargo ? total + monto : total - monto);
    return EXITO;
}

// Returns, surcharges and discounts share their checks and their printed line.
int EmuladorFiscal::ajustarBoleta(const char *operacion, int tipo, const QString &texto,
                                  int32_t monto) {
    if (int r = antesDe(operacion); r >= 0)
        return r;
    // tipo follows the order of Ajuste (0 return, 1 surcharge, 2 discount), which is how the three
    // callers pass it.
    const Ajuste a = static_cast<Ajuste>(tipo);
    QJsonObject d = documento();
    if (int r = ajuste(d, a, monto); r != EXITO)
        return r;
    // A return of 0 is accepted but leaves memory and paper untouched.
    if (monto == 0 && a == Ajuste::Devolucion)
        return EXITO; // nothing to print or keep
    if (!imprime())
        return NO_HAY_PAPEL;
    mem_["documento"] = d;
    grabar();
    // A surcharge prints its amount as it is; returns and discounts print with a minus sign, as in
    // "Envase -500".
    imprimir({QStringLiteral("%1 %2%3").arg(texto, a == Ajuste::Recargo ? "" : "-").arg(monto)});
    return EXITO;
}

int EmuladorFiscal::agregardevolucion(const QString &texto, int32_t monto) {
    return ajustarBoleta("agregardevolucion", static_cast<int>(Ajuste::Devolucion), texto, monto);
}

int EmuladorFiscal::agregarrecargo(const QString &texto, int32_t monto) {
    return ajustarBoleta("agregarrecargo", static_cast<int>(Ajuste::Recargo), texto, monto);
}

int EmuladorFiscal::agregardescuento(const QString &texto, int32_t monto) {
    return ajustarBoleta("agregardescuento", static_cast<int>(Ajuste::Descuento), texto, monto);
}

int EmuladorFiscal::agregarpago(int16_t codigo, int32_t monto) {
    if (int r = antesDe("agregarpago"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    // Payments may start while the receipt still takes items; the first one moves it to the
    // payment phase, which closes it to items and adjustments.
    if (d.value("fase") == "cerrada")
        return FASE_PAGO_FINALIZADA;
    if (d.value("items").toInt() == 0)
        return NO_PERMITIDO_ANTES_ITEM;
    if (codigo < 0 || codigo > MaxPagos)
        return TIPO_PAGO_NO_DEFINIDO;
    if (monto <= 0)
        return MONTO_PAGO_NO_PERMITIDO;
    if (!imprime())
        return NO_HAY_PAPEL;
    QJsonObject pagos = d.value("pagos").toObject();
    // Payments add up per code, so two payments with code 3 make one entry; ultimoPago keeps the
    // code of the last payment, which takes the change.
    sumar(pagos, QString::number(codigo), monto);
    d["pagos"] = pagos;
    sumar(d, "pagado", monto);
    d["fase"] = "pago";
    d["ultimoPago"] = codigo;
    mem_["documento"] = d;
    grabar();
    imprimir({QStringLiteral("PAGO %1 %2").arg(codigo).arg(monto)});
    return EXITO;
}

int EmuladorFiscal::agregardonacion(const QString &texto, int32_t monto) {
    if (int r = antesDe("agregardonacion"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    if (d.value("fase") != "pago")
        return d.value("fase") == "items" ? NO_PERMITIDO_ANTES_PAGO : FASE_PAGO_FINALIZADA;
    // Example: a total of 1800, 2000 paid and nothing donated leave 200 of change; a donation of
    // 150 is taken and leaves 50 for the next one.
    if (monto <= 0 ||
        entero(d.value("pagado")) - entero(d.value("total")) - entero(d.value("donacion")) < monto)
        return MONTO_DONA_NO_PERMITIDO; // a donation comes out of the change
    if (!imprime())
        return NO_HAY_PAPEL;
    sumar(d, "donacion", monto);
    mem_["documento"] = d;
    grabar();
    imprimir({QStringLiteral("%1 %2").arg(texto).arg(monto)});
    return EXITO;
}

int EmuladorFiscal::cerrarpago(int16_t) {
    if (int r = antesDe("cerrarpago"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    // The receipt needs at least one payment before its payment phase can close.
    if (d.value("fase") == "items")
        return NO_PERMITIDO_ANTES_PAGO;
    if (d.value("fase") == "cerrada")
        return FASE_PAGO_FINALIZADA;
    if (entero(d.value("total")) <= 0)
        return TOTAL_DEBE_SER_MAYOR_CERO;
    // The payments must cover the total; the change printed is what was paid beyond the total,
    // less any donation.
    if (entero(d.value("pagado")) < entero(d.value("total")))
        return MONTO_PAGO_NO_PERMITIDO;
    if (!imprime())
        return NO_HAY_PAPEL;
    // The receipt stays open in phase cerrada until cerrarboleta numbers it.
    d["fase"] = "cerrada";
    mem_["documento"] = d;
    grabar();
    imprimir({QStringLiteral("TOTAL %1").arg(entero(d.value("total"))),
              QStringLiteral("VUELTO %1")
                  .arg(entero(d.value("pagado")) - entero(d.value("total")) -
                       entero(d.value("donacion")))});
    return EXITO;
}

int EmuladorFiscal::cerrarboleta() {
    if (int r = antesDe("cerrarboleta"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "boleta")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    if (d.value("fase") != "cerrada")
        return FASE_PAGO_NO_FINALIZADA;
    if (!imprime())
        return NO_HAY_PAPEL;
    // Numbering saves the memory and clears the document before the footer prints.
    const qint64 numero = numerarBoleta(d, false);
    QStringList l{QStringLiteral("BOLETA N° %1").arg(numero)};
    for (const QJsonValue &p : mem_.value("pie").toArray())
        if (!p.toString().isEmpty())
            l << p.toString();
    l << QString();
    imprimir(l);
    return EXITO;
}

// The receipt takes the next number and its place in the journal; a void one adds nothing to
// the day's sales.
qint64 EmuladorFiscal::numerarBoleta(const QJsonObject &d, bool anulada) {
    // Sold and voided receipts take their numbers and transactions from the same counters.
    const qint64 numero = entero(mem_.value("ultimaBoleta")) + 1;
    const qint64 transaccion = entero(mem_.value("transacciones")) + 1;
    const qint64 total = entero(d.value("total"));
    QJsonObject registro{{"numero", numero},
                         {"transaccion", transaccion},
                         {"fecha", fecha(ahora())},
                         {"total", static_cast<double>(total)}};
    QJsonObject jornada = mem_.value("jornada").toObject();
    if (anulada) {
        registro["anulada"] = true;
        jornada["anuladas"] = jornada.value("anuladas").toInt() + 1;
    } else {
        // The day keeps what each payment code brought in; the change comes off the last payment.
        QJsonObject pagos = d.value("pagos").toObject();
        // Example: a total of 1800 paid with 1000 under code 0 and 1000 under code 3, code 3 last.
        // Code 3 gets -200 and holds 800, so the codes add up to the receipt's total, and that is
        // what the day's totals receive.
        sumar(pagos, QString::number(d.value("ultimoPago").toInt()),
              total - entero(d.value("pagado")));
        QJsonObject totales = jornada.value("totales").toObject();
        for (auto it = pagos.begin(); it != pagos.end(); ++it)
            sumar(totales, it.key(), entero(it.value()));
        jornada["totales"] = totales;
        sumar(jornada, "total", total);
        jornada["boletas"] = jornada.value("boletas").toInt() + 1;
        registro["pagos"] = pagos;
    }
    QJsonArray diario = mem_.value("diario").toArray();
    diario.append(registro);
    mem_["diario"] = diario;
    mem_["jornada"] = jornada;
    mem_["ultimaBoleta"] = static_cast<double>(numero);
    mem_["transacciones"] = static_cast<double>(transaccion);
    // Clearing the document and moving the counters are saved in one write.
    mem_["documento"] = QJsonValue();
    grabar();
    return numero;
}

// Cancels whatever document is open, in any phase.
int EmuladorFiscal::cancelardocumento() {
    if (int r = antesDe("cancelardocumento"); r >= 0)
        return r;
    const QJsonObject d = documento();
    if (d.isEmpty())
        return INVALIDO_PARA_ESTADO;
    if (!imprime())
        return NO_HAY_PAPEL;
    // A non-fiscal document just ends, taking a transaction number but no receipt number.
    if (d.value("tipo") == "nofiscal") {
        terminarNoFiscal();
        return EXITO;
    }
    // A receipt is voided under its own number; its total is kept in the journal but not added to
    // the day.
    const qint64 numero = numerarBoleta(d, true);
    imprimir({QStringLiteral("BOLETA N° %1 ANULADA").arg(numero),
              QStringLiteral("TOTAL ANULADO %1").arg(entero(d.value("total"))), QString()});
    return EXITO;
}

// Reads the document as last loaded; answers 0 with no port or no receipt open.
int EmuladorFiscal::subtotal() {
    if (fd_ < 0)
        return 0;
    const QJsonObject d = documento();
    return d.value("tipo") == "boleta" ? static_cast<int>(entero(d.value("total"))) : 0;
}

// ---- reports ----

int EmuladorFiscal::emitirinformex() {
    if (int r = antesDe("emitirinformex"); r >= 0)
        return r;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    if (!imprime())
        return NO_HAY_PAPEL;
    // The X report reads the day's totals without writing the memory, so it can be printed any
    // number of times.
    QJsonObject j = mem_.value("jornada").toObject();
    QStringList l{QStringLiteral("INFORME X"), ahora().toString(FormatoPapel)};
    QJsonObject t = j.value("totales").toObject();
    for (auto it = t.begin(); it != t.end(); ++it)
        l << QStringLiteral("PAGO %1 %2").arg(it.key()).arg(entero(it.value()));
    l << QStringLiteral("TOTAL %1").arg(entero(j.value("total"))) << QString();
    imprimir(l);
    return EXITO;
}

int EmuladorFiscal::emitirinformez() {
    if (int r = antesDe("emitirinformez"); r >= 0)
        return r;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    // A full memory refuses the Z as well.
    if (hayFalla(QStringLiteral("memorialena")))
        return MEM_FISCAL_LLENA;
    if (!imprime())
        return NO_HAY_PAPEL;
    QJsonObject j = mem_.value("jornada").toObject();
    // Z numbers count up from 1.
    const qint64 numero = entero(mem_.value("contadorZ")) + 1;
    const qint64 ultima = entero(mem_.value("ultimaBoleta")),
                 trx = entero(mem_.value("transacciones"));
    // With no day open, the Z covers an empty range: a last receipt of 41 gives receipts 42 to 41.
    QJsonObject z{{"numero", static_cast<double>(numero)},
                  {"fecha", fecha(ahora())},
                  {"desdeBoleta",
                   j.value("abierta").toBool() ? j.value("desdeBoleta").toDouble() : ultima + 1.0},
                  {"hastaBoleta", static_cast<double>(ultima)},
                  {"desdeTransaccion", j.value("abierta").toBool()
                                           ? j.value("desdeTransaccion").toDouble()
                                           : trx + 1.0},
                  {"hastaTransaccion", static_cast<double>(trx)},
                  {"totales", j.value("totales").toObject()},
                  {"total", j.value("total").toDouble()}};
    QJsonArray zs = mem_.value("registrosZ").toArray();
    zs.append(z);
    mem_["registrosZ"] = zs;
    mem_["contadorZ"] = static_cast<double>(numero);
    // The day closes; the next receipt opens a new one.
    mem_["jornada"] = QJsonObject{{"abierta", false}};
    grabar();
    // A due Z that was injected is now done.
    QList<Falla> fallas = leerFallas();
    // Only a line that is exactly zpendiente, with or without a count, is removed; lines with more
    // words stay.
    fallas.removeIf([](const Falla &f) { return f.palabras == QStringList{"zpendiente"}; });
    // The memory is saved before the faults file is rewritten and the report prints.
    grabarFallas(fallas);
    QStringList l{
        QStringLiteral("INFORME Z N° %1").arg(numero), ahora().toString(FormatoPapel),
        QStringLiteral("BOLETAS %1 A %2").arg(entero(z.value("desdeBoleta"))).arg(ultima)};
    QJsonObject t = z.value("totales").toObject();
    for (auto it = t.begin(); it != t.end(); ++it)
        l << QStringLiteral("PAGO %1 %2").arg(it.key()).arg(entero(it.value()));
    l << QStringLiteral("TOTAL %1").arg(entero(z.value("total"))) << "JORNADA FISCAL CERRADA"
      << QString();
    imprimir(l);
    return EXITO;
}

// The shared body of the listing reports. It walks each record of the array registros in the
// memory, asks linea for that record's text, and prints the non-empty lines under titulo and the
// time. Nothing is written to the memory.
int EmuladorFiscal::informeLista(const char *operacion, const QString &titulo,
                                 const char *registros, bool rangoValido,
                                 const std::function<QString(const QJsonObject &)> &linea) {
    if (int r = antesDe(operacion); r >= 0)
        return r;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    // An unreadable date range is answered before any record is read.
    if (!rangoValido)
        return FECHA_FUERA_DE_RANGO;
    QStringList l{titulo, ahora().toString(FormatoPapel)};
    for (const QJsonValue &v : mem_.value(registros).toArray())
        if (QString texto = linea(v.toObject()); !texto.isEmpty())
            l << texto;
    // Only the title and time are left: no record fell in the range, so nothing prints and the
    // paper isn't checked.
    if (l.size() == 2)
        return PERIODO_SIN_DATOS;
    if (!imprime())
        return NO_HAY_PAPEL;
    l << QString();
    imprimir(l);
    return EXITO;
}

namespace {

// The printed line of a Z record a ranged report takes.
std::function<QString(const QJsonObject &)> lineaZ(std::function<bool(const QJsonObject &)> elige) {
    // An empty string tells informeLista to skip the record.
    return [elige = std::move(elige)](const QJsonObject &z) {
        if (!elige(z))
            return QString();
        return QStringLiteral("Z N° %1 %2 TOTAL %3")
            .arg(entero(z.value("numero")))
            .arg(fecha(z.value("fecha")).toString(FormatoPapel))
            .arg(entero(z.value("total")));
    };
}

QDateTime fechaRango(const QString &texto) {
    // Text that doesn't follow the format gives an invalid date, which the callers turn into
    // FECHA_FUERA_DE_RANGO.
    return QDateTime::fromString(texto, FormatoFechaRango);
}

} // namespace

int EmuladorFiscal::emitirinformezrango(int32_t desde, int32_t hasta, int16_t, const QString &) {
    // Takes the Z reports numbered from desde to hasta, both included; the filter's references to
    // them are used only during this call.
    return informeLista(
        "emitirinformezrango", QStringLiteral("INFORME Z POR RANGO %1 A %2").arg(desde).arg(hasta),
        "registrosZ", true, lineaZ([&](const QJsonObject &z) {
            return entero(z.value("numero")) >= desde && entero(z.value("numero")) <= hasta;
        }));
}

int EmuladorFiscal::emitirinformeztransacciones(int32_t desde, int32_t hasta, int16_t,
                                                const QString &) {
    return informeLista("emitirinformeztransacciones",
                        QStringLiteral("INFORME Z POR TRANSACCIONES %1 A %2").arg(desde).arg(hasta),
                        "registrosZ", true, lineaZ([&](const QJsonObject &z) {
                            // A Z is taken when its range of transactions overlaps the one asked
                            // for: a Z covering 10 to 20 is in a request for 15 to 30.
                            return entero(z.value("hastaTransaccion")) >= desde &&
                                   entero(z.value("desdeTransaccion")) <= hasta;
                        }));
}

int EmuladorFiscal::emitirinformezfecha(const QString &desde, const QString &hasta, int16_t,
                                        const QString &) {
    const QDateTime d = fechaRango(desde), h = fechaRango(hasta);
    return informeLista("emitirinformezfecha", QStringLiteral("INFORME Z POR FECHA"), "registrosZ",
                        d.isValid() && h.isValid(), lineaZ([&](const QJsonObject &z) {
                            const QDateTime f = fecha(z.value("fecha"));
                            // Both ends are included, compared as dates with their time.
                            return f >= d && f <= h;
                        }));
}

int EmuladorFiscal::emitirinformetransacciones(const QString &desde, const QString &hasta, int16_t,
                                               const QString &) {
    const QDateTime d = fechaRango(desde), h = fechaRango(hasta);
    // Lists the journal's entries, sold and voided, whose date falls within the range.
    return informeLista("emitirinformetransacciones", QStringLiteral("INFORME DE TRANSACCIONES"),
                        "diario", d.isValid() && h.isValid(), [&](const QJsonObject &b) {
                            const QDateTime f = fecha(b.value("fecha"));
                            if (f < d || f > h)
                                return QString();
                            return QStringLiteral("TRX %1 BOLETA %2 %3 TOTAL %4%5")
                                .arg(entero(b.value("transaccion")))
                                .arg(entero(b.value("numero")))
                                .arg(f.toString(FormatoPapel))
                                .arg(entero(b.value("total")))
                                .arg(b.value("anulada").toBool() ? " ANULADA" : "");
                        });
}

// ---- non-fiscal document ----

int EmuladorFiscal::abrirnofiscal(int16_t tipo, int16_t) {
    if (int r = antesDe("abrirnofiscal"); r >= 0)
        return r;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    if (!imprime())
        return NO_HAY_PAPEL;
    // lineas counts the printed lines against MaxLineasNoFiscal.
    mem_["documento"] = QJsonObject{{"tipo", "nofiscal"}, {"clase", tipo}, {"lineas", 0}};
    grabar();
    imprimir({QStringLiteral("DOCUMENTO NO FISCAL"), ahora().toString(FormatoPapel)});
    return EXITO;
}

int EmuladorFiscal::imprimirlineanofiscal(const QString &texto) {
    if (int r = antesDe("imprimirlineanofiscal"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "nofiscal")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    // The 501st line is refused with NF_MAX_LINES.
    if (d.value("lineas").toInt() >= MaxLineasNoFiscal)
        return NF_MAX_LINES;
    if (!imprime())
        return NO_HAY_PAPEL;
    d["lineas"] = d.value("lineas").toInt() + 1;
    mem_["documento"] = d;
    grabar();
    imprimir({texto});
    return EXITO;
}

int EmuladorFiscal::cerrarnofiscal(int16_t) {
    if (int r = antesDe("cerrarnofiscal"); r >= 0)
        return r;
    QJsonObject d = documento();
    if (d.value("tipo") != "nofiscal")
        return d.isEmpty() ? INVALIDO_PARA_ESTADO : INVALIDO_PARA_DOCUMENTO;
    if (!imprime())
        return NO_HAY_PAPEL;
    terminarNoFiscal();
    return EXITO;
}

// Shared by cerrarnofiscal and cancelardocumento: clears the document, takes one transaction
// number and prints the closing lines, saving before printing.
void EmuladorFiscal::terminarNoFiscal() {
    mem_["documento"] = QJsonValue();
    mem_["transacciones"] = static_cast<double>(entero(mem_.value("transacciones")) + 1);
    grabar();
    imprimir({QStringLiteral("FIN DOCUMENTO NO FISCAL"), QString()});
}

// ---- header, footer, logo, clock ----

// Header and footer lines: three of each, kept in the fiscal memory and printed on every receipt.
int EmuladorFiscal::escribirLineaFija(const char *operacion, const char *clave, const char *titulo,
                                      int16_t linea, const QString &texto) {
    if (int r = antesDe(operacion); r >= 0)
        return r;
    // The checks run paper, then line number, then open document, so an out-of-range line with no
    // paper answers NO_HAY_PAPEL.
    if (!imprime())
        return NO_HAY_PAPEL;
    if (linea < 1 || linea > 3)
        return NUMERO_LINEA_HC_INVALIDO;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    QJsonArray a = mem_.value(clave).toArray();
    while (a.size() < 3)
        a.append("");
    a[linea - 1] = texto;
    mem_[clave] = a;
    grabar();
    imprimir({QStringLiteral("%1 %2: %3").arg(QLatin1String(titulo)).arg(linea).arg(texto)});
    return EXITO;
}

int EmuladorFiscal::escribircabecera(int16_t linea, const QString &texto) {
    return escribirLineaFija("escribircabecera", "cabecera", "CABECERA", linea, texto);
}

int EmuladorFiscal::escribirpie(int16_t linea, const QString &texto) {
    return escribirLineaFija("escribirpie", "pie", "PIE", linea, texto);
}

// Needs no paper and prints nothing; once a logo is set, abrirboleta prints a [LOGO] marker.
int EmuladorFiscal::cargarimagenlogo(const QString &ruta) {
    if (int r = antesDe("cargarimagenlogo"); r >= 0)
        return r;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    QImage img;
    // An image that can't be loaded, or can't be saved as BMP in the port folder, answers
    // ERROR_DE_PROCESO and leaves the memory as it was.
    if (!img.load(ruta))
        return ERROR_DE_PROCESO;
    // The printer keeps its own copy of the picture.
    const QString copia = QDir(carpeta_).filePath("logo.bmp");
    if (!img.save(copia, "BMP"))
        return ERROR_DE_PROCESO;
    mem_["logo"] = QStringLiteral("logo.bmp");
    mem_["logoAncho"] = img.width();
    mem_["logoAlto"] = img.height();
    grabar();
    return EXITO;
}

int EmuladorFiscal::ajustarreloj(int32_t segundos) {
    if (int r = antesDe("ajustarreloj"); r >= 0)
        return r;
    // segundos is a time of day in seconds from midnight, 0 to 86399.
    if (segundos < 0 || segundos >= 24 * 3600)
        return FECHA_FUERA_DE_RANGO;
    if (!documento().isEmpty())
        return INVALIDO_PARA_ESTADO;
    QDateTime ahoraPc = Reloj::Ahora();
    // Example: with the computer at 10:00:00, 37800 (10:30:00) stores an offset of 1800 seconds,
    // which ahora() adds to every later reading.
    QDateTime nuevo(ahoraPc.date(), QTime(0, 0).addSecs(segundos));
    mem_["desfaseReloj"] = static_cast<double>(ahoraPc.secsTo(nuevo));
    grabar();
    return EXITO;
}
