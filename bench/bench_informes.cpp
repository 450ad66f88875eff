// The cash movements report over a day, a month and the whole of a 300,000-row journal (1,000
// rows a day over 300 days): its figures and its rendering to PDF, against a floor that groups
// the period's rows by code and cause in one query and draws the same page from them straight
// onto a QPdfWriter (same lines, page size, face and metadata; no report definition, parameters
// or layout engine). The user gets the PDF either way, so the floor renders it too; before
// timing, each floor checks that its lines are the program's. Embedded, and on the private
// server when the MORVANTA_TEST_FB_* variables name one (scripts/test sets them).
// Build with -DMORVANTA_BENCH=ON; run build/bench/bench_informes. Target: within 1.5x of the
// floor.

#include "bench/Comun.h"
#include "core/Rutas.h"
#include "platform/Informe.h"
#include "platform/Redondeo.h"
#include "reports/Informes.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

const int Dias = 300;
const int FilasPorDia = 1000;
const QDate Primero(2026, 1, 1);
// A day in the middle of the history, the month from it, and the whole history.
const QDate Dia = Primero.addDays(Dias / 2);
struct Periodo {
    QDate desde, hasta;
};
const Periodo Periodos[] = {
    {Dia, Dia}, {Dia, Dia.addDays(29)}, {Primero, Primero.addDays(Dias - 1)}};
const char *const NombresPeriodo[] = {"Dia", "Mes", "Todo"};

struct Tienda : bench::Base {
    explicit Tienda(bool servidor) : Base(servidor) {
        bd::Transaccion t(con);
        // The rows of one sale share a timestamp: ten rows per second of the day's hours.
        t.ejecutar("execute block (PRIMERO DATE = ?, DIAS INTEGER = ?, POR_DIA INTEGER = ?) as "
                   "declare D integer = 0; declare I integer; declare SALDO double precision = 0; "
                   "declare CAUSA varchar(10); declare COD integer; "
                   "begin "
                   "  while (D < DIAS) do begin "
                   "    I = 0; "
                   "    while (I < POR_DIA) do begin "
                   "      COD = decode(mod(I, 10), 7, 10, 8, -1, 9, 15, 0); "
                   "      CAUSA = decode(mod(I, 4), 0, 'EFECTIVO', 1, 'T. DEBITO', 2, 'REDONDEO', "
                   "                     'Retiro'); "
                   "      insert into TRXCAJA (FECHA, HORA, CODOPERACION, NROOPERACION, TOTAL, "
                   "        RESPONSABLE, CAUSA, USUARIO, INICAJA, FINCAJA, CAJA) "
                   "      values (dateadd(:D day to cast(:PRIMERO as timestamp)), "
                   "        dateadd(8 * 3600 + :I / 10 second to "
                   "          dateadd(:D day to cast(:PRIMERO as timestamp))), "
                   "        :COD, :D * :POR_DIA + :I, 100 + mod(:I, 7), '', :CAUSA, 'ana', :SALDO, "
                   "        :SALDO + 100 + mod(:I, 7), 1); "
                   "      SALDO = SALDO + 100 + mod(I, 7); "
                   "      I = I + 1; "
                   "    end "
                   "    D = D + 1; "
                   "  end "
                   "end",
                   {Primero, Dias, FilasPorDia});
        t.commit();
        for (const char *indice :
             {"IDX_TRXCAJA_CAJA", "IDX_TRXCAJA_MOMENTO", "IDX_TRXCAJA_MOMENTO_DESC"})
            t.ejecutar(QStringLiteral("set statistics index %1").arg(indice));
        t.commit();
    }
};

bench::Tiendas<Tienda> tiendas;

template <typename F> void correr(benchmark::State &state, bool servidor, F &&una) {
    bench::Correr(state, tiendas(servidor).con, bench::Fin::SoloLeer, una);
}

QDateTime Inicio(const Periodo &p) {
    return QDateTime(p.desde, QTime(0, 0));
}
QDateTime Fin(const Periodo &p) {
    return QDateTime(p.hasta, QTime(23, 59));
}

QString Carpeta() {
    return Rutas::CarpetaInstalacion() + "/rpt";
}

// The report as the menu runs it: the figures, then the definition rendered to a PDF.
Informe::Documento DocumentoInforme(bd::Transaccion &t, const Periodo &p, const QString &carpeta) {
    auto c = Informes::CifrasMovCaja(t, Inicio(p), Fin(p), 1);
    if (!c || (*c)[2] == 0)
        throw std::runtime_error("el periodo no tiene filas");
    Informe::Ejecucion run(Informe::Definicion::Cargar(carpeta, "InfMovCaja.rpt"));
    run.fijarParametros(
        Informes::ValoresMovCaja(*c, p.desde, p.hasta, QTime(0, 0), Fin(p).time(), 1, "CAJA1"));
    return run.generar(t.conexion());
}

void ConInforme(benchmark::State &state, bool servidor, int periodo) {
    QTemporaryDir salida;
    const QString pdf = salida.path() + "/caja.pdf";
    const QString carpeta = Carpeta();
    correr(state, servidor, [&](bd::Transaccion &t) {
        Informe::GuardarPdf(DocumentoInforme(t, Periodos[periodo], carpeta), pdf);
    });
}

// The floor's page: the lines of the receipt-width summary, each figure where its caption says.
const int Ancho = 40;
struct Renglon {
    const char *rotulo; // padded to the figures' column when it has one
    int cifra;          // position in Informes::CifrasCaja, -1 for a caption alone
};
const Renglon Resumen[] = {{"Saldo inicial", 0},     {"", -1},
                           {"INGRESOS", 2},          {"  Ventas (no fiado)", 3},
                           {"  Pagos de deudas", 4}, {"  Envases (salida)", 14},
                           {"  Sencillo", 15},       {"  Custodia", 16},
                           {"  Reposición", 17},     {"  Otros ingresos", 18},
                           {"  Otros", 5},           {"", -1},
                           {"EGRESOS", 6},           {"  Retiros", 7},
                           {"  Otras", 8},           {"  Devoluciones", 9},
                           {"  Pago facturas", 10},  {"  Envases (entrada)", 11},
                           {"  Extravíos", 12},      {"  Hurtos", 13},
                           {"  Custodia", 19},       {"", -1},
                           {"FORMAS DE PAGO", -1},   {"  Efectivo", 25},
                           {"  T. Débito", 26},      {"  T. Crédito", 27},
                           {"  Cheque", 28},         {"  O. Compra", 29},
                           {"  Documento", 30},      {"  Redondeo", 31},
                           {"  Fiado", 32},          {"", -1},
                           {"Saldo final", 1}};

QStringList LineasPiso(const QVector<bd::Fila> &filas, const Periodo &p) {
    Informes::CifrasCaja c{};
    c[0] = std::numeric_limits<double>::max();
    for (const bd::Fila &f : filas) {
        Informes::SumarMovCaja(c, f[0].toInt(), f[1].toString().trimmed(), f[2].toDouble());
        c[0] = std::min(c[0], f[3].toDouble());
        c[1] = std::max(c[1], f[4].toDouble());
    }
    const QString titulo = QStringLiteral("Movimientos de Caja");
    QStringList l{QString((Ancho - titulo.size()) / 2, ' ') + titulo,
                  QString(Ancho, '='),
                  QStringLiteral("Caja: CAJA1 (N° 1)"),
                  "Desde: " + p.desde.toString("dd/MM/yyyy") + " 00:00",
                  "Hasta: " + p.hasta.toString("dd/MM/yyyy") + " 23:59",
                  QString()};
    for (const Renglon &r : Resumen) {
        const QString rotulo = QString::fromUtf8(r.rotulo);
        l << (r.cifra < 0 ? rotulo
                          : rotulo.leftJustified(25) + Redondeo::Mascara(c[r.cifra], u"0"));
    }
    l << QString() << QStringLiteral("Página 1 de 1").rightJustified(Ancho);
    return l;
}

// The floor's PDF: the engine's page (80 mm wide, a line's height each, 3 mm margins, 300 dpi)
// and face, every line drawn once.
void DibujarPiso(const QStringList &lineas, const QString &archivo) {
    QPdfWriter w(archivo);
    w.setTitle(QStringLiteral("Movimientos de Caja"));
    w.setCreator(QStringLiteral("Morvanta"));
    w.setResolution(300);
    w.setPageLayout(
        QPageLayout(QPageSize(QSizeF(80, 6 + lineas.size() * 3.6 + 2), QPageSize::Millimeter,
                              QStringLiteral("Recibo"), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter));
    QPainter p(&w);
    const QRectF area = w.pageLayout().paintRectPixels(w.logicalDpiX());
    const double alto = area.height() / lineas.size();
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(std::max(1, int(std::min(alto * 0.85, area.width() / (Ancho * 0.61)))));
    p.setFont(f);
    const double ascenso = p.fontMetrics().ascent();
    for (int k = 0; k < lineas.size(); ++k)
        p.drawText(QPointF(0, k * alto + ascenso), lineas[k]);
    if (!p.end())
        throw std::runtime_error("no se pudo escribir el PDF");
}

// The floor: the period's rows grouped by code and cause in one query, drawn as the same page.
void Agrupado(benchmark::State &state, bool servidor, int periodo) {
    const Periodo p = Periodos[periodo];
    QTemporaryDir salida;
    const QString pdf = salida.path() + "/caja.pdf";
    auto agrupar = [&](bd::Transaccion &t) {
        auto filas = t.consultar(
            "select CODOPERACION, CAUSA, sum(TOTAL), min(INICAJA), max(FINCAJA) from TRXCAJA "
            "where CAJA = ? and FECHA >= ? and FECHA < ? group by CODOPERACION, CAUSA",
            {1, Inicio(p), QDateTime(p.hasta.addDays(1), QTime(0, 0))});
        if (filas.isEmpty())
            throw std::runtime_error("el periodo no tiene filas");
        return LineasPiso(filas, p);
    };
    // Before timing: the floor's lines are the program's page.
    try {
        bd::Transaccion t(tiendas(servidor).con, {.soloLectura = true});
        t.iniciar();
        const Informe::Documento doc = DocumentoInforme(t, p, Carpeta());
        if (doc.paginas.size() != 1 || doc.paginas[0] != agrupar(t))
            throw std::runtime_error("el piso no dibuja la página del informe");
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    correr(state, servidor, [&](bd::Transaccion &t) { DibujarPiso(agrupar(t), pdf); });
}

} // namespace

int main(int argc, char **argv) {
    return bench::Principal(
        argc, argv, bench::Aplicacion::Pintura,
        [] {
            std::vector<bench::Razones::Par> pares;
            // Up to 30 ms a day's report on a loaded machine; a month's takes about 0.15 s and
            // the whole journal's a second: a few of those per repetition.
            const bench::Largo largos[] = {
                {.porIteracion = 0.03}, {.iteraciones = 4}, {.iteraciones = 2}};
            for (int i = 0; i < 3; ++i) {
                const std::string n = NombresPeriodo[i];
                bench::EnAmbos(
                    "InformeCaja" + n,
                    [i](benchmark::State &s, bool servidor) { ConInforme(s, servidor, i); },
                    largos[i]);
                bench::EnAmbos(
                    "Agrupado" + n,
                    [i](benchmark::State &s, bool servidor) { Agrupado(s, servidor, i); },
                    largos[i]);
                pares.push_back({"InformeCaja" + n, "Agrupado" + n, 1.5});
            }
            return pares;
        },
        [] { tiendas.clear(); });
}
