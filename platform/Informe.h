#pragma once
// The report engine: a report is a definition file in the report folder, named like the
// report (looked up without regard to case). A run fills its declared parameters by position,
// may swap its record selection for one of its named alternatives, reads the data in its own
// read-only transaction and lays the result out on pages for the preview, a printer or a PDF.
//
// Definition file (one directive a line; '#' starts a comment line):
//   TITULO <text>                      title on every page
//   PAGINA CARTA | RECIBO              full page (default) or narrow receipt page
//   PARAMETRO <name> TEXTO|NUMERO|FECHA|FECHAHORA|HORA    in position order
//   ENCABEZADO <text>                  header line of the first page
//   CONSULTA ... FIN                   one select; {?name} binds a parameter, {SELECCION}
//                                      stands for the record selection in force
//   SELECCION PROPIA ... FIN           the report's own selection (SQL condition)
//   SELECCION <formula> ... FIN        an alternative, picked by its exact formula text
//   COLUMNA <field> <width> <format> <caption>   format TEXTO, 0, 0.00, 0.000, FECHA,
//                                      FECHAHORA, HORA
//   GRUPO <field> <caption>            groups rows by a field (query sorted by it)
//   SUBTOTAL <field>                   summed per group
//   TOTAL <field>                      summed over the report, shown under its column
//   RESUMEN <text>                     line after the detail
// Texts take {?name} or {?name:format} for a parameter value, {HOY} for today.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <stdexcept>

class QPagedPaintDevice;

namespace bd {
class Conexion;
}

namespace Informe {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &m) : std::runtime_error(m.toStdString()) {}
    QString mensaje() const { return QString::fromUtf8(what()); }
};

enum class Tipo { Texto, Numero, Fecha, FechaHora, Hora };

// The report component keeps at most this many characters of a text parameter.
constexpr int LargoTexto = 256;

struct Valor {
    Tipo tipo = Tipo::Texto;
    QVariant dato;
    static Valor Texto(const QString &s) { return {Tipo::Texto, s}; }
    static Valor Numero(double x) { return {Tipo::Numero, x}; }
    static Valor Fecha(const QDate &d) { return {Tipo::Fecha, d}; }
    static Valor FechaHora(const QDateTime &d) { return {Tipo::FechaHora, d}; }
    static Valor Hora(const QTime &t) { return {Tipo::Hora, t}; }
};

struct Parametro {
    QString nombre;
    Tipo tipo = Tipo::Texto;
};

struct Columna {
    QString campo;
    int ancho = 10;
    QString formato; // "TEXTO", "0", "0.00", "0.000", "FECHA", "FECHAHORA", "HORA", "TODAS"
    QString titulo;
};

struct Definicion {
    QString nombre;
    QString titulo;
    bool recibo = false;
    QVector<Parametro> parametros;
    QStringList encabezado;
    QString consulta;
    QString seleccionPropia;
    QVector<QPair<QString, QString>> alternativas; // formula text -> SQL condition
    QVector<Columna> columnas;
    QString grupo;
    QString tituloGrupo;
    QStringList subtotales;
    QStringList totales;
    QStringList resumen;

    // Parses a definition; a malformed one (unknown directive or kind, a parameter the
    // texts name but do not declare) is refused.
    static Definicion Leer(const QString &texto, const QString &nombre);
    // The definition file for a report file name in the folder, found without regard to
    // case; empty when there is none.
    static QString Buscar(const QString &carpeta, const QString &archivo);
    static Definicion Cargar(const QString &carpeta, const QString &archivo);
};

// Laid-out report: pages of fixed-width lines.
struct Documento {
    QString titulo;
    bool recibo = false;
    int ancho = 0; // characters per line
    QVector<QStringList> paginas;
    QString texto() const; // every page, for checks and logs
};

// One run over a definition as stored: nothing carries over to another run.
class Ejecucion {
public:
    explicit Ejecucion(Definicion d);
    const Definicion &definicion() const { return def_; }
    // Replaces the own selection by the alternative whose formula is exactly this text.
    void fijarFormula(const QString &formula);
    // Fills the parameters by position; too many values or a wrong kind is refused.
    void fijarParametros(const QVector<Valor> &valores);
    // Reads the data (own read-only transaction on `c`) and lays out the pages.
    Documento generar(bd::Conexion &c) const;

private:
    Definicion def_;
    QString seleccion_;
    QVector<QVariant> valores_;
};

// Line layout without database: the pieces of generar() that tests can reach.
QString FormatoValor(const QVariant &v, const QString &formato);

enum class Salida { Ventana, Impresora, Pdf };

void Pintar(const Documento &doc, QPagedPaintDevice &dispositivo);
void GuardarPdf(const Documento &doc, const QString &archivo);
void Imprimir(const Documento &doc, int copias);
// Maximised preview with printing and "Guardar PDF".
void Previsualizar(const Documento &doc);

} // namespace Informe
