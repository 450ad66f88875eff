/*
 * Builds and sends the receipts printed after a sale is saved. The text layouts assemble raw
 * bytes: each line goes through Cp850 and ends in CR LF, between printer control codes, and
 * Puertos::Escribir sends the bytes to the configured port. The report receipt goes to
 * Informes::EjecutarInforme. The summary and the sale-note ticket are generated from report
 * definitions here and painted onto a QPrinter, or onto PDF files when fijarSalida has chosen PDF
 * output. The file-level `salida` is read by these report paths, so it must be set before printing
 * for its choice to apply.
 */
#include "sale_room/Recibos.h"

#include "sale_room/LineasVenta.h"

#include "core/Ajustes.h"
#include "core/MDataModule.h"
#include "core/Rutas.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "platform/Puertos.h"
#include "platform/Redondeo.h"
#include "platform/Reloj.h"
#include "platform/Texto.h"
#include "reports/Informes.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace Recibos {

namespace {

const QByteArray CRLF("\r\n");
const char ESC = 0x1B;

// The clamp keeps the index inside the array: 0 gives enero and 13 gives diciembre.
QString mesLargo(int m) {
    static const char *const meses[] = {"enero",      "febrero", "marzo",     "abril",
                                        "mayo",       "junio",   "julio",     "agosto",
                                        "septiembre", "octubre", "noviembre", "diciembre"};
    return QString::fromLatin1(meses[std::clamp(m, 1, 12) - 1]);
}

// Cutting to 12 characters keeps the price and total columns in place for long descriptions.
QString descripcion12(const LineaVenta &l) {
    return l.descripcionProducto.left(12);
}

// Default-constructed, so reports go to printers until fijarSalida changes it.
SalidaInformes salida;

void linea(QByteArray &b, const QString &texto) {
    b += Cp850(texto) + CRLF;
}

// The lines of sale 1..3 as they stand after the save.
LineasDeVenta lineasDe(int venta) {
    // Only the three parallel sales have scratch rows, so any other number is rejected before the
    // database is touched.
    if (venta < 1 || venta > 3)
        throw Informe::Error(QStringLiteral("La venta %1 no existe.").arg(venta));
    if (!MainDataModule)
        throw Informe::Error(QStringLiteral("No hay conexión con la base de datos."));
    return LineasVenta::Leer(venta);
}

} // namespace

// Example: RellenaTexto("12", 5, "D") gives "   12". A text of 5 or more characters comes back
// unchanged, so a long value widens its column.
QString RellenaTexto(const QString &texto, int ancho, const QString &alineacion) {
    if (texto.size() >= ancho)
        return texto;
    const QString blancos(ancho - texto.size(), ' ');
    // Only the exact text "I" pads on the right.
    return alineacion == QLatin1String("I") ? texto + blancos : blancos + texto;
}

QString LineaFecha(const QDateTime &momento) {
    const QDate d = momento.date();
    // The day is not padded, the month is a lowercase word, and the year is zero-padded to 4
    // digits.
    return QStringLiteral(" Fecha :%1 %2 %3 Hora:%4")
        .arg(d.day())
        .arg(mesLargo(d.month()))
        .arg(d.year(), 4, 10, QChar('0'))
        .arg(momento.time().toString(QStringLiteral("hh:mm")));
}

QString FormatoMonto(double x) {
    return Redondeo::Mascara(x, u"####,####");
}
QString FormatoMiles(double x) {
    return Redondeo::Mascara(x, u"0,0");
}

// An amount wider than 8 characters is not cut, so the line grows past the usual width.
QString LineaMonto(const QString &rotulo, double monto) {
    return rotulo + RellenaTexto(FormatoMonto(monto), 8, QStringLiteral("D"));
}

// Price and total are rounded to whole numbers by Redondeo::Entero. A value over six digits pushes
// the later columns right.
QString LineaItem(const LineaVenta &l) {
    return QStringLiteral(" %1 %2 %3 %4")
        .arg(Redondeo::Mascara(l.cantidad, u"00.00"),
             RellenaTexto(descripcion12(l), 12, QStringLiteral("I")),
             RellenaTexto(QString::number(Redondeo::Entero(l.precio)), 6, QStringLiteral("D")),
             RellenaTexto(QString::number(Redondeo::Entero(l.total)), 6, QStringLiteral("D")));
}

// Differs from LineaItem only in the quantity, which is formatted with no decimals.
QString LineaTicket(const LineaVenta &l) {
    return QStringLiteral(" %1 %2 %3 %4")
        .arg(Redondeo::Formato(l.cantidad, 0),
             RellenaTexto(descripcion12(l), 12, QStringLiteral("I")),
             RellenaTexto(QString::number(Redondeo::Entero(l.precio)), 6, QStringLiteral("D")),
             RellenaTexto(QString::number(Redondeo::Entero(l.total)), 6, QStringLiteral("D")));
}

QByteArray Cp850(const QString &texto) {
    static const QHash<char32_t, char> tabla = {
        {U'Ç', char(0x80)}, {U'ü', char(0x81)}, {U'é', char(0x82)}, {U'â', char(0x83)},
        {U'ä', char(0x84)}, {U'à', char(0x85)}, {U'ç', char(0x87)}, {U'ê', char(0x88)},
        {U'ë', char(0x89)}, {U'è', char(0x8A)}, {U'ï', char(0x8B)}, {U'î', char(0x8C)},
        {U'ì', char(0x8D)}, {U'Ä', char(0x8E)}, {U'É', char(0x90)}, {U'ô', char(0x93)},
        {U'ö', char(0x94)}, {U'ò', char(0x95)}, {U'û', char(0x96)}, {U'ù', char(0x97)},
        {U'Ö', char(0x99)}, {U'Ü', char(0x9A)}, {U'á', char(0xA0)}, {U'í', char(0xA1)},
        {U'ó', char(0xA2)}, {U'ú', char(0xA3)}, {U'ñ', char(0xA4)}, {U'Ñ', char(0xA5)},
        {U'ª', char(0xA6)}, {U'º', char(0xA7)}, {U'¿', char(0xA8)}, {U'¡', char(0xAD)},
        {U'Á', char(0xB5)}, {U'Â', char(0xB6)}, {U'À', char(0xB7)}, {U'Í', char(0xD6)},
        {U'Ó', char(0xE0)}, {U'Ú', char(0xE9)}, {U'°', char(0xF8)}, {U'$', '$'}};
    QByteArray b;
    // Every text of every layout reaches the printer through here: control bytes from data
    // (ESC p000 opens the drawer) become blanks; the layouts add their own codes as bytes.
    for (char32_t c : ::Texto::SinControl(texto).toUcs4()) {
        // ASCII passes through unchanged. A character found in the table becomes its mapped byte,
        // and any other becomes '?'.
        if (c < 0x80)
            b += char(c);
        else
            b += tabla.value(c, '?');
    }
    return b;
}

// Each layout gives its opening bytes, the blank lines before the number, and the count of item
// slots.
std::optional<Formato> FormatoBoleta(int largo) {
    const QByteArray paginaDe17 = QByteArray(1, ESC) + 'C' + char(17);
    const QByteArray paginaDe16 = QByteArray(1, ESC) + 'C' + char(16);
    switch (largo) {
    case 1:
        return Formato{paginaDe17 + CRLF, 0, 7};
    case 2:
        return Formato{paginaDe16 + CRLF, 6, 12};
    case 3:
        return Formato{paginaDe16 + CRLF, 1, 17};
    case 4:
        // Layout 4 sends an extra control sequence and its own CR LF before the page sequence.
        return Formato{QByteArray(1, ESC) + char(0x02) + CRLF + paginaDe17 + CRLF, 1, 20};
    }
    return std::nullopt;
}

std::optional<Texto> BoletaTexto(int largo, const OperacionGrabada &op, const LineasDeVenta &lineas,
                                 const QDateTime &momento) {
    const auto f = FormatoBoleta(largo);
    // An unknown layout yields nothing, and the caller then prints nothing.
    if (!f)
        return std::nullopt;
    Texto t;
    t.bytes = f->inicio;
    for (int i = 0; i < f->blancos; ++i)
        linea(t.bytes, QStringLiteral(" "));
    linea(t.bytes, QStringLiteral(" N.Bol : ") + op.boletaGrabada);
    linea(t.bytes, LineaFecha(momento));
    // Lines whose product was not found go to faltantes without using an item slot. Once the slots
    // are full the loop stops, so missing lines after that point are not counted.
    int impresas = 0;
    for (const LineaVenta &l : lineas) {
        if (impresas >= f->items)
            break;
        if (!l.encontrado) {
            ++t.faltantes;
            continue;
        }
        linea(t.bytes, LineaItem(l));
        ++impresas;
    }
    // Blank lines fill the unused slots so the totals always follow exactly `items` item lines.
    // Example: layout 2 with 3 found lines gives 6 blanks, the number and the date, then 3 items
    // and 9 blanks.
    for (; impresas < f->items; ++impresas)
        linea(t.bytes, QStringLiteral(" "));
    // The operation's own amounts: lines left out of a full receipt still count.
    linea(t.bytes, LineaMonto(QString::fromLatin1(RotuloAfecto), op.afectoOperacion));
    linea(t.bytes, LineaMonto(QString::fromLatin1(RotuloPagar), op.total));
    t.bytes += QByteArray(1, ESC) + 'f' + CRLF;
    return t;
}

Texto TicketSimple(const OperacionGrabada &op, const LineasDeVenta &lineas,
                   const QDateTime &momento) {
    Texto t;
    // Uses the same opening sequence as layouts 2 and 3, with no leading blank lines.
    t.bytes = QByteArray(1, ESC) + 'C' + char(16) + CRLF;
    linea(t.bytes, QStringLiteral(" N.Bol : ") + op.boletaGrabada);
    linea(t.bytes, LineaFecha(momento));
    // There is no slot limit: every found line is printed, and every missing line is counted.
    for (const LineaVenta &l : lineas) {
        if (!l.encontrado) {
            ++t.faltantes;
            continue;
        }
        linea(t.bytes, LineaTicket(l));
    }
    // The totals come in the opposite order to the text receipt, with the amount to pay first.
    linea(t.bytes, LineaMonto(QString::fromLatin1(RotuloPagar), op.total));
    linea(t.bytes, LineaMonto(QString::fromLatin1(RotuloAfecto), op.afectoOperacion));
    t.bytes += QByteArray(1, ESC) + 'f' + CRLF;
    return t;
}

QByteArray BytesGaveta() {
    return QByteArray(1, ESC) + "p000" + CRLF;
}

QString ArchivoBoleta(int venta) {
    // Sale 1 and any unexpected number both use VtaConta.rpt.
    switch (venta) {
    case 2:
        return QStringLiteral("VtaConta2.rpt");
    case 3:
        return QStringLiteral("VtaConta3.rpt");
    default:
        return QStringLiteral("VtaConta.rpt");
    }
}

QVector<Informe::Valor> ParametrosBoleta(const OperacionGrabada &op) {
    using V = Informe::Valor;
    // Only the exact uppercase "EFECTIVO" leaves the last parameter empty. Any other payment form
    // gets "DOCUMENTO: " followed by documentoPago.
    const bool efectivo = op.formaPago == QLatin1String("EFECTIVO");
    // The report reads these by position, so reordering the list changes what each field prints.
    return {V::Texto(Ajustes::Actual().caja.NombreCaja),
            V::Texto(Ajustes::Actual().tienda.NombreNegocio),
            V::Texto(Ajustes::Actual().tienda.DireccionNegocio),
            V::Texto(op.boletaGrabada),
            V::Texto(op.vendedor),
            V::Numero(op.totalPagar),
            V::Numero(op.afectoVenta),
            V::Texto(op.descuento),
            V::Texto(op.detallePago),
            V::Texto(op.numeroNota),
            V::Numero(op.exentoVenta),
            V::Numero(op.ajusteRedondeo),
            V::Numero(op.parteCredito),
            V::Numero(op.pagoEfectivo),
            V::Texto(efectivo ? QString() : QStringLiteral("DOCUMENTO: ") + op.documentoPago)};
}

QVector<Informe::Valor> ParametrosResumen(const OperacionGrabada &op, const QDateTime &momento) {
    using V = Informe::Valor;
    // The amounts are passed as preformatted text, while the sale number stays numeric.
    return {V::Texto(Ajustes::Actual().tienda.NombreNegocio),
            V::Texto(Ajustes::Actual().tienda.DireccionNegocio),
            V::Texto(op.boletaGrabada),
            V::Texto(FormatoMiles(op.afectoVenta)),
            V::Texto(op.descuento),
            V::Texto(momento.toString(QStringLiteral("dd/MM/yyyy  HH:mm"))),
            V::Texto(FormatoMiles(op.total)),
            V::Texto(Ajustes::Actual().caja.NombreCaja),
            V::Numero(op.venta)};
}

QVector<Informe::Valor> ParametrosTicketNota(double monto, const QString &codigoBarra,
                                             const QString &nota, const QString &vendedor,
                                             int venta, const QDateTime &momento) {
    using V = Informe::Valor;
    return {V::Texto(CodigoTicketNota(codigoBarra)),
            V::Texto(nota),
            V::Texto(Redondeo::Formato(monto, 0)),
            V::Texto(momento.toString(QStringLiteral("dd/MM/yyyy  HH:mm"))),
            V::Texto(momento.toString(QStringLiteral("HH:mm"))),
            V::Texto(vendedor),
            V::Texto(Ajustes::Actual().caja.NombreCaja),
            V::Numero(venta)};
}

QString CodigoTicketNota(const QString &operacion) {
    // The text is left-padded with zeros and its last 11 characters are kept. Example: "123"
    // becomes "00000000123". The weights 3 and 1 give 3+2+9 = 14, so the check digit is 6 and the
    // result is "000000001236".
    const QString cuerpo = operacion.trimmed().rightJustified(11, '0').right(11);
    int suma = 0;
    for (int i = 0; i < 11; ++i)
        suma += cuerpo[i].digitValue() * (i % 2 == 0 ? 3 : 1);
    return cuerpo + QString::number((10 - suma % 10) % 10);
}

void fijarSalida(const SalidaInformes &s) {
    // Replaces the target used by every later report print.
    salida = s;
}

namespace {

QString archivoPdf(const QString &informe, int copia) {
    // Example: report "VtaConta.rav", copy 2 gives "<carpetaPdf>/VtaConta.rav-2.pdf".
    return QDir(salida.carpetaPdf).filePath(QStringLiteral("%1-%2.pdf").arg(informe).arg(copia));
}

// The page is 80 mm wide. Its height is 6 mm plus 3.6 mm per line of the first page, plus 2 mm,
// plus extraMm. Example: 20 lines give 80 mm, or 96 mm with a bar code. A document with no pages
// counts one line.
QPageLayout paginaRecibo(const Informe::Documento &doc, double extraMm = 0) {
    const int lineas = doc.paginas.isEmpty() ? 1 : int(doc.paginas.first().size());
    const double alto = 6 + lineas * 3.6 + 2 + extraMm;
    return QPageLayout(QPageSize(QSizeF(80, alto), QPageSize::Millimeter, QStringLiteral("Recibo"),
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
}

// UPC-A: 95 modules, guards at both ends and in the middle.
void pintarCodigoBarras(QPainter &p, const QRectF &area, const QString &codigo) {
    static const char *const izquierda[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                            "0110001", "0101111", "0111011", "0110111", "0001011"};
    QString modulos = QStringLiteral("101");
    // Reads the first 12 characters of codigo. The six right-hand digits use the same patterns
    // with every module inverted.
    for (int i = 0; i < 12; ++i) {
        QString patron = QString::fromLatin1(izquierda[codigo[i].digitValue()]);
        if (i >= 6)
            for (QChar &c : patron)
                c = c == '0' ? '1' : '0';
        modulos += patron;
        // The middle guard goes after the sixth digit, for a total of 3 + 42 + 5 + 42 + 3 = 95
        // modules.
        if (i == 5)
            modulos += QStringLiteral("01010");
    }
    modulos += QStringLiteral("101");
    // Dividing by 95 + 18 leaves a blank margin of 9 module widths on each side.
    const double ancho = area.width() / (modulos.size() + 18);
    double x = area.left() + 9 * ancho;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (QChar c : modulos) {
        if (c == '1')
            p.drawRect(QRectF(x, area.top(), ancho, area.height()));
        x += ancho;
    }
    p.restore();
}

// Prints a laid-out report on a named printer (empty: the default one) or, under tests, to
// PDF files; with a bar code under the text when one is given.
void enviar(const Informe::Documento &doc, const QString &informe, const QString &impresora,
            int copias, const QString &barras = {}) {
    // When a bar code is drawn, 16 mm is added to the page: the bars start 2 mm below the text and
    // are 12 mm tall.
    const double extra = barras.isEmpty() ? 0 : 16;
    auto pintar = [&](QPagedPaintDevice &dev) {
        QPainter p;
        if (!p.begin(&dev))
            throw Informe::Error(QStringLiteral("No se puede preparar la salida del informe."));
        const QRectF area = dev.pageLayout().paintRectPixels(dev.logicalDpiX());
        const int lineas = doc.paginas.isEmpty() ? 1 : int(doc.paginas.first().size());
        const double mm = dev.logicalDpiY() / 25.4;
        const double alto = 3.6 * mm;
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setStyleHint(QFont::Monospace);
        // The font size is the smaller of 85% of the line height and the width per character,
        // taken as 0.61 of the size. It is at least 1 pixel, and an ancho of 0 is treated as 1.
        f.setPixelSize(std::max(
            1, int(std::min(alto * 0.85, area.width() / (std::max(doc.ancho, 1) * 0.61)))));
        p.setFont(f);
        // Only the first page is drawn. value(0) gives an empty list when there are no pages.
        const QStringList pagina = doc.paginas.value(0);
        for (int k = 0; k < pagina.size(); ++k)
            p.drawText(QPointF(0, k * alto + p.fontMetrics().ascent()), pagina[k]);
        if (!barras.isEmpty())
            pintarCodigoBarras(p, QRectF(0, lineas * alto + 2 * mm, area.width(), 12 * mm), barras);
        if (!p.end())
            throw Informe::Error(
                QStringLiteral("No se puede imprimir el informe %1.").arg(informe));
    };
    // At least one copy is printed even when copias is 0 or negative. Each PDF copy gets its own
    // numbered file.
    for (int copia = 1; copia <= std::max(1, copias); ++copia) {
        if (salida.pdf) {
            QPdfWriter w(archivoPdf(informe, copia));
            w.setResolution(300);
            w.setTitle(doc.titulo);
            w.setPageLayout(paginaRecibo(doc, extra));
            pintar(w);
            continue;
        }
        // An empty name selects the default printer. A printer that is not found throws before
        // that copy, after any earlier copies have printed.
        QPrinterInfo info = impresora.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                : QPrinterInfo::printerInfo(impresora);
        if (info.isNull())
            throw Informe::Error(
                impresora.isEmpty()
                    ? QStringLiteral("No hay una impresora disponible.")
                    : QStringLiteral("No se encuentra la impresora %1.").arg(impresora));
        QPrinter pr(info, QPrinter::HighResolution);
        pr.setDocName(doc.titulo);
        pr.setPageLayout(paginaRecibo(doc, extra));
        pintar(pr);
    }
}

Informe::Documento generar(const QString &archivo, const QVector<Informe::Valor> &valores) {
    // The definition is loaded and the parameters are set before the connection check, so a
    // missing report file is reported first.
    Informe::Ejecucion run(Informe::Definicion::Cargar(Rutas::CarpetaInformes(), archivo));
    run.fijarParametros(valores);
    if (!MainDataModule)
        throw Informe::Error(QStringLiteral("No hay conexión con la base de datos."));
    return run.generar(MainDataModule->TendaroDB);
}

void mostrarFaltantes(int n) {
    // Shows the message once for each line whose product was not found.
    for (int i = 0; i < n; ++i)
        Dialogos::Error(QString::fromUtf8(ErrorBaseTemporal));
}

} // namespace

void ImprimirBoleta(const OperacionGrabada &op) {
    Informes::Destino d;
    // At least one copy is printed. In PDF mode the single file name is the one for copy 1.
    d.copias = std::max(1, Ajustes::Actual().tienda.CopiasBoleta);
    if (salida.pdf) {
        d.salida = Informe::Salida::Pdf;
        d.archivoPdf = archivoPdf(ArchivoBoleta(op.venta), 1);
    } else {
        d.salida = Informe::Salida::Impresora;
    }
    Informes::EjecutarInforme(ArchivoBoleta(op.venta), ParametrosBoleta(op), {}, d);
    // The summary prints only when the second printer's name is not blank after trimming. An
    // exception from the receipt skips it.
    if (!Ajustes::Actual().equipo.SegundaImpresora.trimmed().isEmpty())
        ImprimeResumenVenta(op);
}

bool ImprimeBoletaTexto(const OperacionGrabada &op) {
    try {
        // Errors from reading the lines, building the text and writing to the port are all caught
        // below.
        const LineasDeVenta lineas = lineasDe(op.venta);
        const auto t =
            BoletaTexto(Ajustes::Actual().tienda.LargoBoleta, op, lineas, Reloj::Ahora());
        // A LargoBoleta outside 1 to 4 returns true with nothing printed.
        if (!t)
            return true;
        // The missing-line messages are shown before the bytes are sent.
        mostrarFaltantes(t->faltantes);
        Puertos::Escribir(Ajustes::Actual().tienda.PuertoImpresora, t->bytes, Rutas::ConfigIni());
        return true;
    } catch (const std::exception &) {
        Dialogos::Error(QString::fromUtf8(FaltaImpresora));
        return false;
    }
}

void ImprimeTicketSimple(const OperacionGrabada &op) {
    // Unlike the text receipt, errors here reach the caller.
    const Texto t = TicketSimple(op, lineasDe(op.venta), Reloj::Ahora());
    mostrarFaltantes(t.faltantes);
    Puertos::Escribir(Ajustes::Actual().tienda.PuertoImpresora, t.bytes, Rutas::ConfigIni());
}

void ImprimirSegunModo(const OperacionGrabada &op) {
    if (Ajustes::Actual().tienda.TipoImpresora == ModoImpresion::Informe)
        ImprimirBoleta(op);
    else if (Ajustes::Actual().tienda.TipoImpresora == ModoImpresion::Texto)
        ImprimeBoletaTexto(op);
    else
        ImprimeTicketSimple(op);
}

void ImprimeResumenVenta(const OperacionGrabada &op) {
    const Informe::Documento doc =
        generar(QStringLiteral("VtaConta.rav"), ParametrosResumen(op, Reloj::Ahora()));
    // The name is trimmed. An empty one would select the default printer in enviar.
    enviar(doc, QStringLiteral("VtaConta.rav"), Ajustes::Actual().equipo.SegundaImpresora.trimmed(),
           Ajustes::Actual().equipo.CopiasImpresora2);
}

void ImprimeTicketNota(double monto, const QString &codigoBarra, int venta, const QString &nota,
                       const QString &vendedor) {
    const auto valores =
        ParametrosTicketNota(monto, codigoBarra, nota, vendedor, venta, Reloj::Ahora());
    const Informe::Documento doc = generar(QStringLiteral("TicketNota.rav"), valores);
    // An empty printer name selects the default printer. The bar code carries the same 12-digit
    // code as the first parameter.
    enviar(doc, QStringLiteral("TicketNota.rav"), {}, Ajustes::Actual().tienda.CopiasBoleta,
           CodigoTicketNota(codigoBarra));
}

bool AbreGaveta() {
    // A blank port returns false without trying to write.
    if (Ajustes::Actual().tienda.PuertoGaveta.trimmed().isEmpty())
        return false;
    try {
        Puertos::Escribir(Ajustes::Actual().tienda.PuertoGaveta, BytesGaveta(), Rutas::ConfigIni());
        return true;
    } catch (const std::exception &) {
        return false; // a drawer that does not open is no reason to stop the till
    }
}

} // namespace Recibos
