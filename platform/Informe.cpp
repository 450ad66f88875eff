/*
 * Reads report definitions from a line-oriented text of directives, runs them against the database
 * and lays the result out as fixed-width text pages that can be printed, previewed or saved as
 * PDF. Definicion::Cargar finds the file and hands its text to Leer, which parses it and rejects
 * bad references, formats and totals before anything runs. An Ejecucion copies a Definicion, may
 * take a named selection through fijarFormula, and must get matching values through
 * fijarParametros before generar. generar binds the parameters into the query, reads the rows in a
 * read-only transaction and builds a Documento of pages. Pintar, GuardarPdf, Imprimir and
 * Previsualizar paint that Documento with one monospaced font.
 */
#include "platform/Informe.h"

#include "platform/Redondeo.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "platform/Pantallas.h"
#include "platform/Reloj.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QToolBar>

#include <cmath>

namespace Informe {

namespace {

// {?name} or {?name:format}
const QRegularExpression &refParametro() {
    // Built once and shared by checking and substitution; group 1 is the name, group 2 the
    // optional format. A format may hold only letters, digits and dots, so "{?desde:0.00}" matches
    // but "{?desde:dd/MM}" is not a reference at all and stays as literal text.
    static const QRegularExpression re(
        QStringLiteral(R"(\{\?([A-Za-z0-9_]+)(?::([A-Za-z0-9.]+))?\})"));
    return re;
}
// Every occurrence in the query is replaced by the chosen selection in generar; Leer refuses a
// definition that declares selections but lacks it.
const QString MarcaSeleccion = QStringLiteral("{SELECCION}");

// Lines on a letter page, header and footer included; used both for paging and for the painted
// line height.
constexpr int LineasCarta = 60;
// Minimum line width in characters of a letter page; wider column sets widen it.
constexpr int AnchoCarta = 96;
constexpr int AnchoRecibo = 40;

// Matches ignoring case; on an unknown word returns false and leaves `t` untouched.
bool leerTipo(const QString &s, Tipo &t) {
    const QString u = s.toUpper();
    if (u == "TEXTO")
        t = Tipo::Texto;
    else if (u == "NUMERO")
        t = Tipo::Numero;
    else if (u == "FECHA")
        t = Tipo::Fecha;
    else if (u == "FECHAHORA")
        t = Tipo::FechaHora;
    else if (u == "HORA")
        t = Tipo::Hora;
    else
        return false;
    return true;
}

// Compared in upper case, so "fecha" and "FECHA" are both accepted.
bool formatoValido(const QString &f) {
    static const QStringList validos{"TEXTO", "0",         "0.00", "0.000",
                                     "FECHA", "FECHAHORA", "HORA", "TODAS"};
    return validos.contains(f.toUpper());
}

// Names are compared ignoring case; -1 when absent. Leer rejects duplicates, so the first match is
// the only one.
int indiceParametro(const Definicion &d, const QString &nombre) {
    for (int i = 0; i < d.parametros.size(); ++i)
        if (d.parametros[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Run at load time so that generar can index parametros with the result of indiceParametro without
// checking for -1.
void revisarReferencias(const Definicion &d, const QString &texto) {
    auto it = refParametro().globalMatch(texto);
    while (it.hasNext()) {
        auto m = it.next();
        if (indiceParametro(d, m.captured(1)) < 0)
            throw Error(QStringLiteral("El informe %1 usa el parámetro %2, que no declara.")
                            .arg(d.nombre, m.captured(1)));
        if (m.hasCaptured(2) && !m.captured(2).isEmpty() && !formatoValido(m.captured(2)))
            throw Error(QStringLiteral("El informe %1 usa el formato desconocido %2.")
                            .arg(d.nombre, m.captured(2)));
    }
}

// Cuts to `ancho` first, then pads; numbers go right-aligned. ajustar("abc", 5, true) gives "
// abc".
QString ajustar(const QString &s, int ancho, bool derecha) {
    QString t = s.left(ancho);
    return derecha ? t.rightJustified(ancho, ' ') : t.leftJustified(ancho, ' ');
}

// Pads on the left only. "Ventas" in 10 gives (10 - 6) / 2 = 2 blanks before it and none after.
QString centrar(const QString &s, int ancho) {
    QString t = s.left(ancho);
    return QString((ancho - t.size()) / 2, ' ') + t;
}

// Column formats are stored upper-cased by Leer, so "0", "0.00" and "0.000" are the numeric ones.
bool esNumerico(const Columna &c) {
    return c.formato == "0" || c.formato.startsWith("0.");
}

// A typed marker tells the database each bound value's type; texts are cut to LargoTexto in
// fijarParametros to match the cast.
QString casting(Tipo t) {
    switch (t) {
    case Tipo::Texto:
        return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(LargoTexto);
    case Tipo::Numero:
        return QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    case Tipo::Fecha:
        return QStringLiteral("CAST(? AS DATE)");
    case Tipo::FechaHora:
        return QStringLiteral("CAST(? AS TIMESTAMP)");
    case Tipo::Hora:
        return QStringLiteral("CAST(? AS TIME)");
    }
    return QStringLiteral("?");
}

// The format used for a reference written without one.
QString formatoPorTipo(Tipo t) {
    switch (t) {
    case Tipo::Numero:
        return QStringLiteral("0");
    case Tipo::Fecha:
        return QStringLiteral("FECHA");
    case Tipo::FechaHora:
        return QStringLiteral("FECHAHORA");
    case Tipo::Hora:
        return QStringLiteral("HORA");
    default:
        return QStringLiteral("TEXTO");
    }
}

} // namespace

// Explicit formats are tried first, then the value's own type. Null or invalid values give an
// empty string, so empty cells and blank sums print as blanks. A date-time at exactly midnight
// prints as a date alone.
QString FormatoValor(const QVariant &v, const QString &formato) {
    if (v.isNull() || !v.isValid())
        return {};
    const QString f = formato.toUpper();
    if (f == "0" || f == "0.00" || f == "0.000")
        return Redondeo::Mascara(v.toDouble(), f);
    if (f == "FECHA")
        return (v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate())
            .toString(QStringLiteral("dd/MM/yyyy"));
    if (f == "FECHAHORA")
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    if (f == "HORA")
        return (v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime())
            .toString(QStringLiteral("HH:mm"));
    if (f == "TODAS") {
        // A choice passed as "-4000" (all families, all products) reads as the list showed it.
        const QString t = v.toString().trimmed();
        return t == QLatin1String("-4000") ? QStringLiteral("TODAS") : t;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Redondeo::Formato(v.toDouble(), 0);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    default:
        return v.toString().trimmed();
    }
}

// Lines of a page are joined by newlines; pages are separated by a form feed on its own line.
QString Documento::texto() const {
    QStringList todo;
    for (const QStringList &p : paginas)
        todo << p.join('\n');
    return todo.join(QStringLiteral("\n\f\n"));
}

// The first word of each line, upper-cased, is the directive and the trimmed remainder its
// argument. Errors name the 1-based line. Whole-definition checks run only after every line is
// read.
Definicion Definicion::Leer(const QString &texto, const QString &nombre) {
    Definicion d;
    d.nombre = nombre;
    const QStringList lineas = texto.split('\n');
    auto fallo = [&](int n, const QString &que) {
        return Error(QStringLiteral("El informe %1 tiene un error en la línea %2: %3")
                         .arg(nombre)
                         .arg(n + 1)
                         .arg(que));
    };
    for (int i = 0; i < lineas.size(); ++i) {
        QString linea = lineas[i];
        // Files with CRLF endings leave a carriage return on each line after splitting on '\n'.
        if (linea.endsWith('\r'))
            linea.chop(1);
        const QString limpia = linea.trimmed();
        if (limpia.isEmpty() || limpia.startsWith('#'))
            continue;
        const int esp = limpia.indexOf(' ');
        const QString dir = (esp < 0 ? limpia : limpia.left(esp)).toUpper();
        const QString resto = esp < 0 ? QString() : limpia.mid(esp + 1).trimmed();

        // Consumes the lines after the directive up to one that reads FIN (any case, any
        // surrounding blanks), advancing the outer `i` so parsing resumes after FIN. Lines inside
        // keep their indentation and are not skipped as comments.
        auto bloque = [&]() {
            QStringList cuerpo;
            for (++i; i < lineas.size(); ++i) {
                QString l = lineas[i];
                if (l.endsWith('\r'))
                    l.chop(1);
                if (l.trimmed().compare("FIN", Qt::CaseInsensitive) == 0)
                    return cuerpo.join('\n').trimmed();
                cuerpo << l;
            }
            // Here `i` equals the line count, so the error names the file's last line.
            throw fallo(i - 1, QStringLiteral("falta FIN"));
        };

        // A repeated TITULO replaces the earlier one.
        if (dir == "TITULO") {
            d.titulo = resto;
        } else if (dir == "PAGINA") {
            if (resto.compare("RECIBO", Qt::CaseInsensitive) == 0)
                d.recibo = true;
            else if (resto.compare("CARTA", Qt::CaseInsensitive) == 0)
                d.recibo = false;
            else
                throw fallo(i, QStringLiteral("página desconocida"));
        } else if (dir == "PARAMETRO") {
            // Exactly a name and a type; extra words are an error.
            const QStringList p = resto.split(' ', Qt::SkipEmptyParts);
            Parametro par;
            if (p.size() != 2 || !leerTipo(p[1], par.tipo))
                throw fallo(i, QStringLiteral("parámetro mal declarado"));
            par.nombre = p[0];
            // Duplicates are compared ignoring case, matching how references are looked up.
            if (indiceParametro(d, par.nombre) >= 0)
                throw fallo(i, QStringLiteral("parámetro repetido"));
            d.parametros << par;
        } else if (dir == "ENCABEZADO") {
            d.encabezado << resto;
        } else if (dir == "RESUMEN") {
            // Leading blanks of a summary line are part of its layout.
            static const QRegularExpression noBlanco(QStringLiteral("\\S"));
            // Drops the indentation before the directive, then skips the word and one separator. "
            // RESUMEN    Total: x" becomes "   Total: x".
            const QString sinSangria = linea.mid(linea.indexOf(noBlanco));
            d.resumen << sinSangria.mid(dir.size() + 1);
        } else if (dir == "CONSULTA") {
            // Only one CONSULTA per definition.
            if (!d.consulta.isEmpty())
                throw fallo(i, QStringLiteral("más de una consulta"));
            d.consulta = bloque();
        } else if (dir == "SELECCION") {
            // `esp` was taken on the trimmed line, so the name is everything after the first
            // space, not trimmed again; fijarFormula must match it exactly.
            const QString formula = esp < 0 ? QString() : linea.trimmed().mid(esp + 1);
            if (formula.isEmpty())
                throw fallo(i, QStringLiteral("selección sin nombre"));
            // Saved because bloque moves `i` past FIN; a duplicate is reported at the SELECCION
            // line.
            const int n = i;
            const QString sql = bloque();
            // PROPIA, in any case, is the default selection; a second PROPIA replaces the first
            // without error.
            if (formula.compare("PROPIA", Qt::CaseInsensitive) == 0) {
                d.seleccionPropia = sql;
            } else {
                // Alternative names are compared case-sensitively.
                for (const auto &a : d.alternativas)
                    if (a.first == formula)
                        throw fallo(n, QStringLiteral("selección repetida"));
                d.alternativas.push_back({formula, sql});
            }
        } else if (dir == "COLUMNA") {
            // Field, positive width, known format, then an optional caption; runs of blanks in the
            // caption collapse to one.
            const QStringList p = resto.split(' ', Qt::SkipEmptyParts);
            Columna c;
            bool ok = false;
            if (p.size() >= 3) {
                c.campo = p[0];
                c.ancho = p[1].toInt(&ok);
                c.formato = p[2].toUpper();
            }
            if (!ok || c.ancho <= 0 || !formatoValido(c.formato))
                throw fallo(i, QStringLiteral("columna mal declarada"));
            c.titulo = p.mid(3).join(' ');
            d.columnas << c;
        } else if (dir == "GRUPO") {
            // The first word is the grouping field; the rest is the caption written before each
            // group value.
            const int e = resto.indexOf(' ');
            d.grupo = e < 0 ? resto : resto.left(e);
            d.tituloGrupo = e < 0 ? QString() : resto.mid(e + 1);
        } else if (dir == "SUBTOTAL") {
            // One field per directive, upper-cased to match the keys of the sums in generar.
            d.subtotales << resto.toUpper();
        } else if (dir == "TOTAL") {
            d.totales << resto.toUpper();
        } else {
            throw fallo(i, QStringLiteral("instrucción desconocida %1").arg(dir));
        }
    }
    // Checked after all declarations, so a PARAMETRO may appear after the lines that use it.
    revisarReferencias(d, d.titulo);
    revisarReferencias(d, d.consulta);
    revisarReferencias(d, d.seleccionPropia);
    for (const auto &a : d.alternativas)
        revisarReferencias(d, a.second);
    for (const QString &l : d.encabezado + d.resumen)
        revisarReferencias(d, l);
    if (d.consulta.isEmpty() && !d.columnas.isEmpty())
        throw Error(QStringLiteral("El informe %1 tiene columnas sin consulta.").arg(nombre));
    if ((!d.seleccionPropia.isEmpty() || !d.alternativas.isEmpty()) &&
        !d.consulta.contains(MarcaSeleccion))
        throw Error(QStringLiteral("La consulta del informe %1 no indica dónde va la selección.")
                        .arg(nombre));
    // A summed field must name a numeric column, compared ignoring case.
    auto esColumna = [&](const QString &campo) {
        for (const Columna &c : d.columnas)
            if (c.campo.compare(campo, Qt::CaseInsensitive) == 0 && esNumerico(c))
                return true;
        return false;
    };
    for (const QString &s : d.subtotales + d.totales)
        if (!esColumna(s))
            throw Error(QStringLiteral("El informe %1 suma %2, que no es una columna numérica.")
                            .arg(nombre, s));
    if (!d.subtotales.isEmpty() && d.grupo.isEmpty())
        throw Error(QStringLiteral("El informe %1 tiene subtotales sin grupo.").arg(nombre));
    return d;
}

// Only the file-name part of `archivo` is used, so any folder in it is ignored. An exact name is
// tried first, then a case-insensitive scan; empty when nothing matches.
QString Definicion::Buscar(const QString &carpeta, const QString &archivo) {
    const QString nombre = QFileInfo(archivo).fileName();
    if (nombre.isEmpty())
        return {};
    // A file named exactly so is found without listing the folder.
    const QFileInfo exacto(QDir(carpeta).filePath(nombre));
    if (exacto.isFile())
        return exacto.absoluteFilePath();
    const QFileInfoList lista = QDir(carpeta).entryInfoList(QDir::Files);
    for (const QFileInfo &f : lista)
        if (f.fileName().compare(nombre, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    return {};
}

Definicion Definicion::Cargar(const QString &carpeta, const QString &archivo) {
    const QString camino = Buscar(carpeta, archivo);
    if (camino.isEmpty())
        throw Error(QStringLiteral("No se encuentra el informe %1.").arg(archivo));
    QFile f(camino);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("No se puede leer el informe %1.").arg(archivo));
    // Read as UTF-8; messages use the name as asked for, not as found on disk.
    return Leer(QString::fromUtf8(f.readAll()), QFileInfo(archivo).fileName());
}

// Starts with the PROPIA selection, empty when none was declared.
Ejecucion::Ejecucion(Definicion d) : def_(std::move(d)), seleccion_(def_.seleccionPropia) {}

// Exact match on the name; an unknown name throws and keeps the current selection.
void Ejecucion::fijarFormula(const QString &formula) {
    for (const auto &a : def_.alternativas)
        if (a.first == formula) {
            seleccion_ = a.second;
            return;
        }
    throw Error(QStringLiteral("El informe %1 no tiene la selección pedida.").arg(def_.nombre));
}

// Values are converted into a separate list and stored only when all pass, so a failing call
// leaves the earlier values in place.
void Ejecucion::fijarParametros(const QVector<Valor> &valores) {
    if (valores.size() != def_.parametros.size())
        throw Error(QStringLiteral("El informe %1 declara %2 parámetros y recibió %3.")
                        .arg(def_.nombre)
                        .arg(def_.parametros.size())
                        .arg(valores.size()));
    QVector<QVariant> listos;
    for (int i = 0; i < valores.size(); ++i) {
        const Parametro &p = def_.parametros[i];
        const Valor &v = valores[i];
        // The caller's declared type must match and the value must be non-null.
        bool ok = v.tipo == p.tipo && !v.dato.isNull();
        QVariant dato;
        if (ok) {
            switch (p.tipo) {
            case Tipo::Texto:
                dato = v.dato.toString().left(LargoTexto);
                break;
            // A value that does not convert, or is infinite or NaN, is rejected.
            case Tipo::Numero: {
                double x = v.dato.toDouble(&ok);
                ok = ok && std::isfinite(x);
                dato = x;
                break;
            }
            // Dates, date-times and times must hold exactly that type and be valid; no conversion
            // from text is attempted.
            case Tipo::Fecha:
                ok = v.dato.typeId() == QMetaType::QDate && v.dato.toDate().isValid();
                dato = v.dato;
                break;
            case Tipo::FechaHora:
                ok = v.dato.typeId() == QMetaType::QDateTime && v.dato.toDateTime().isValid();
                dato = v.dato;
                break;
            case Tipo::Hora:
                ok = v.dato.typeId() == QMetaType::QTime && v.dato.toTime().isValid();
                dato = v.dato;
                break;
            }
        }
        if (!ok)
            throw Error(
                QStringLiteral("El parámetro %1 (%2) del informe %3 no es del tipo declarado.")
                    .arg(i)
                    .arg(p.nombre, def_.nombre));
        listos << dato;
    }
    valores_ = listos;
}

// Requires a successful fijarParametros, except for a definition with no parameters, where both
// counts are zero.
Documento Ejecucion::generar(bd::Conexion &c) const {
    if (valores_.size() != def_.parametros.size())
        throw Error(QStringLiteral("Faltan los parámetros del informe %1.").arg(def_.nombre));

    // References become their formatted values, then {HOY} becomes today's date. Only used on the
    // title, header and summary lines, all checked by Leer.
    auto textoCon = [&](const QString &plantilla) {
        QString r;
        int desde = 0;
        auto it = refParametro().globalMatch(plantilla);
        while (it.hasNext()) {
            auto m = it.next();
            r += plantilla.mid(desde, m.capturedStart() - desde);
            const int i = indiceParametro(def_, m.captured(1));
            QString fmt = m.captured(2);
            if (fmt.isEmpty())
                fmt = formatoPorTipo(def_.parametros[i].tipo);
            r += FormatoValor(valores_[i], fmt);
            desde = m.capturedEnd();
        }
        r += plantilla.mid(desde);
        r.replace(QStringLiteral("{HOY}"), Reloj::Hoy().toString(QStringLiteral("dd/MM/yyyy")));
        return r;
    };

    QVector<bd::Fila> filas;
    if (!def_.consulta.isEmpty()) {
        QString sql = def_.consulta;
        // The selection is wrapped in parentheses so its OR and AND cannot bind to the surrounding
        // query; no selection becomes 1=1. It is inserted before the reference scan, so its
        // references are bound too.
        sql.replace(MarcaSeleccion,
                    seleccion_.isEmpty() ? QStringLiteral("1=1") : '(' + seleccion_ + ')');
        // Parameter references become bound markers: no value ever becomes SQL text.
        QString final;
        QVector<QVariant> enlazados;
        int desde = 0;
        auto it = refParametro().globalMatch(sql);
        while (it.hasNext()) {
            auto m = it.next();
            final += sql.mid(desde, m.capturedStart() - desde);
            const int i = indiceParametro(def_, m.captured(1));
            final += casting(def_.parametros[i].tipo);
            enlazados << valores_[i];
            desde = m.capturedEnd();
        }
        final += sql.mid(desde);
        // The transaction only reads and is rolled back once the rows are in hand.
        bd::Transaccion::Opciones op;
        op.soloLectura = true;
        bd::Transaccion t(c, op);
        t.iniciar();
        filas = t.consultar(final, enlazados);
        t.rollback();
    }

    Documento doc;
    doc.titulo = textoCon(def_.titulo);
    doc.recibo = def_.recibo;
    // Each column takes its width plus one separating blank. Columns of 10 and 8 give 20; a letter
    // page stays max(96, 20) = 96 wide.
    int anchoColumnas = 0;
    for (const Columna &col : def_.columnas)
        anchoColumnas += col.ancho + 1;
    doc.ancho = std::max(def_.recibo ? AnchoRecibo : AnchoCarta, anchoColumnas);
    const int W = doc.ancho;

    // Detail, groups and totals as body lines.
    QStringList cuerpo;
    // A line with sums right-aligned under the named columns and blanks elsewhere. The caption
    // overwrites the leading blanks when they are at least as wide as it; otherwise it goes on its
    // own line above.
    auto lineaSumas = [&](const QString &rotulo, const QStringList &campos,
                          const QHash<QString, double> &sumas) {
        QString l;
        for (int k = 0; k < def_.columnas.size(); ++k) {
            const Columna &col = def_.columnas[k];
            const QString campo = col.campo.toUpper();
            QString celda;
            if (campos.contains(campo))
                celda = ajustar(FormatoValor(sumas.value(campo), col.formato), col.ancho, true);
            else
                celda = QString(col.ancho, ' ');
            l += celda + ' ';
        }
        // The caption takes the blank columns at the left.
        QString r = rotulo.left(W);
        if (l.left(r.size()).trimmed().isEmpty())
            l.replace(0, r.size(), r);
        else
            cuerpo << r;
        cuerpo << (l.trimmed().isEmpty() ? QString() : l);
    };

    QHash<QString, double> sumaGrupo, sumaTotal;
    bool hayGrupo = false;
    QString grupoActual;
    // Groups follow the query's row order: a header is written whenever the value changes, so
    // unsorted rows repeat a group.
    for (const bd::Fila &f : filas) {
        if (!def_.grupo.isEmpty()) {
            const QString g = FormatoValor(f[def_.grupo], QStringLiteral("TEXTO"));
            if (!hayGrupo || g != grupoActual) {
                // Before a new group's header, the previous group's subtotal and a blank line.
                if (hayGrupo && !def_.subtotales.isEmpty()) {
                    lineaSumas(QStringLiteral("Subtotal"), def_.subtotales, sumaGrupo);
                    cuerpo << QString();
                }
                sumaGrupo.clear();
                cuerpo << (def_.tituloGrupo.isEmpty() ? g : def_.tituloGrupo + ' ' + g);
                hayGrupo = true;
                grupoActual = g;
            }
        }
        QString l;
        for (const Columna &col : def_.columnas) {
            const QVariant &v = f[col.campo];
            l += ajustar(FormatoValor(v, col.formato), col.ancho, esNumerico(col)) + ' ';
            const QString campo = col.campo.toUpper();
            if (esNumerico(col)) {
                // Keys are upper-cased to match SUBTOTAL and TOTAL fields; a null value adds 0.
                sumaGrupo[campo] += v.toDouble();
                sumaTotal[campo] += v.toDouble();
            }
        }
        cuerpo << (l.trimmed().isEmpty() ? QString() : l);
    }
    // The last group's subtotal, which no change of value triggered.
    if (hayGrupo && !def_.subtotales.isEmpty())
        lineaSumas(QStringLiteral("Subtotal"), def_.subtotales, sumaGrupo);
    if (!def_.totales.isEmpty()) {
        cuerpo << QString(W, '-');
        lineaSumas(QStringLiteral("Total"), def_.totales, sumaTotal);
    }
    // The summary follows a blank line unless nothing came before it.
    if (!def_.resumen.isEmpty()) {
        if (!cuerpo.isEmpty())
            cuerpo << QString();
        for (const QString &l : def_.resumen)
            cuerpo << textoCon(l);
    }
    // Trailing blanks go and every body line is cut to the document width.
    for (QString &l : cuerpo) {
        while (l.endsWith(' '))
            l.chop(1);
        l = l.left(W);
    }

    // Pages: title, header lines on the first page, column captions, body, page number.
    QStringList cabeza;
    cabeza << centrar(doc.titulo, W) << QString(W, '=');
    QStringList encabezado;
    // Header lines appear only on the first page, followed by a blank line.
    for (const QString &l : def_.encabezado)
        encabezado << textoCon(l).left(W);
    if (!encabezado.isEmpty())
        encabezado << QString();
    QStringList titulos;
    if (!def_.columnas.isEmpty()) {
        QString l;
        for (const Columna &col : def_.columnas)
            l += ajustar(col.titulo, col.ancho, esNumerico(col)) + ' ';
        while (l.endsWith(' '))
            l.chop(1);
        titulos << l << QString(W, '-');
    }

    // The footer: a blank line and the page number.
    const int pie = 2;
    int pos = 0;
    // Runs at least once, so an empty body still gives one page. A receipt is a single page
    // holding the whole body. A letter page takes what fits: with a 2-line title, 4 header lines
    // and 2 caption lines the first page holds 60 - 8 - 2 = 50 body lines and the following ones
    // 54. At least one line per page, so paging always advances.
    do {
        QStringList pagina = cabeza;
        if (doc.paginas.isEmpty())
            pagina += encabezado;
        pagina += titulos;
        const int cabe = def_.recibo ? int(cuerpo.size()) : LineasCarta - pagina.size() - pie;
        const int n = std::max(1, cabe);
        pagina += cuerpo.mid(pos, n);
        pos += n;
        doc.paginas << pagina;
    } while (pos < cuerpo.size());
    // Added after paging, once the page count is known.
    const int total = doc.paginas.size();
    for (int i = 0; i < total; ++i) {
        doc.paginas[i] << QString();
        doc.paginas[i] << ajustar(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total), W, true);
    }
    return doc;
}

namespace {

constexpr double MargenMm = 12;
constexpr double MargenReciboMm = 3;
constexpr double LineaReciboMm = 3.6;

// A receipt is 80 mm wide and as tall as its first and only page needs: 20 lines give 2 × 3 + 20 ×
// 3.6 + 2 = 80 mm. Any other document is A4 with 12 mm margins.
QPageLayout disposicion(const Documento &doc) {
    if (doc.recibo) {
        int lineas = doc.paginas.isEmpty() ? 1 : int(doc.paginas.first().size());
        double alto = 2 * MargenReciboMm + lineas * LineaReciboMm + 2;
        return QPageLayout(
            QPageSize(QSizeF(80, alto), QPageSize::Millimeter, QStringLiteral("Recibo"),
                      QPageSize::ExactMatch),
            QPageLayout::Portrait,
            QMarginsF(MargenReciboMm, MargenReciboMm, MargenReciboMm, MargenReciboMm),
            QPageLayout::Millimeter);
    }
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MargenMm, MargenMm, MargenMm, MargenMm), QPageLayout::Millimeter);
}

// Line height divides the printable height by the page's line count (60 on a letter page). The
// font size is the smaller of 85% of that height and the width per character, taking a glyph as
// 0.61 of the pixel size: 2000 px across 96 characters gives about 34 px.
void pintarEn(const Documento &doc, QPainter &p, QPagedPaintDevice &dev) {
    const QRectF area = dev.pageLayout().paintRectPixels(dev.logicalDpiX());
    const int lineas = doc.recibo ? int(doc.paginas.value(0).size()) : LineasCarta;
    const double alto = area.height() / std::max(lineas, 1);
    // A monospaced face keeps the columns aligned.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    const double porAncho = area.width() / (std::max(doc.ancho, 1) * 0.61);
    f.setPixelSize(std::max(1, int(std::min(alto * 0.85, porAncho))));
    p.setFont(f);
    const double ascenso = p.fontMetrics().ascent();
    for (int i = 0; i < doc.paginas.size(); ++i) {
        if (i > 0)
            dev.newPage();
        const QStringList &pag = doc.paginas[i];
        for (int k = 0; k < pag.size(); ++k)
            p.drawText(QPointF(0, k * alto + ascenso), pag[k]);
    }
}

} // namespace

// The device's page layout is left as the caller set it.
void Pintar(const Documento &doc, QPagedPaintDevice &dispositivo) {
    QPainter p;
    if (!p.begin(&dispositivo))
        throw Error(QStringLiteral("No se puede preparar la salida del informe."));
    pintarEn(doc, p, dispositivo);
    p.end();
}

// Written at 300 dpi with the layout the document calls for; failing to start or finish the file
// throws.
void GuardarPdf(const Documento &doc, const QString &archivo) {
    QPdfWriter w(archivo);
    w.setTitle(doc.titulo);
    w.setCreator(QStringLiteral("Morvanta"));
    w.setResolution(300);
    w.setPageLayout(disposicion(doc));
    QPainter p;
    if (!p.begin(&w))
        throw Error(QStringLiteral("No se puede escribir el archivo %1.").arg(archivo));
    pintarEn(doc, p, w);
    if (!p.end())
        throw Error(QStringLiteral("No se puede escribir el archivo %1.").arg(archivo));
}

// Fails early when the system has no default printer; fewer than one copy is raised to one.
void Imprimir(const Documento &doc, int copias) {
    if (QPrinterInfo::defaultPrinter().isNull())
        throw Error(QStringLiteral("No hay una impresora disponible."));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(doc.titulo);
    impresora.setCopyCount(std::max(1, copias));
    impresora.setPageLayout(disposicion(doc));
    Pintar(doc, impresora);
}

// The preview repaints the document on each request. A Guardar PDF action is added to the dialog's
// toolbar, and its failures are shown in a dialog instead of leaving the slot as exceptions. `doc`
// is captured by reference, which holds because the modal dialog ends before this function
// returns.
void Previsualizar(const Documento &doc) {
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(doc.titulo);
    impresora.setPageLayout(disposicion(doc));
    QPrintPreviewDialog dlg(&impresora);
    dlg.setWindowTitle(doc.titulo);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter *pr) { Pintar(doc, *pr); });
    if (auto *barra = dlg.findChild<QToolBar *>()) {
        QAction *pdf = barra->addAction(QStringLiteral("Guardar PDF"));
        pdf->setObjectName(QStringLiteral("GuardarPdf"));
        QObject::connect(pdf, &QAction::triggered, &dlg, [&dlg, &doc] {
            const QString archivo = QFileDialog::getSaveFileName(
                &dlg, QStringLiteral("Guardar PDF"), doc.titulo + QStringLiteral(".pdf"),
                QStringLiteral("PDF (*.pdf)"));
            if (archivo.isEmpty())
                return;
            try {
                GuardarPdf(doc, archivo);
            } catch (const Error &e) {
                Dialogos::Error(e.mensaje());
            }
        });
    }
    dlg.setWindowState(Qt::WindowMaximized);
    Pantallas::MostrarModal(&dlg);
}

} // namespace Informe
