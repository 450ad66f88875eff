/*
 * Test fixture for the fiscal printer layer. SetUp points every data path at a fresh temporary
 * directory, creates the port 1 folder, pins the clock and installs a printer factory. Each
 * printer that FiscalPrinter builds is then a Grabadora. A Grabadora appends one "name(args)" line
 * to the fixture's operaciones list and then passes the call to an EmuladorFiscal, whose result it
 * returns unchanged. The read helpers open the emulator's memory, paper and failures files in a
 * port folder, and fallas overwrites that failures file. SetUp must run before any printer is
 * built, because each emulator captures the fiscal folder when it is constructed.
 */
#include "tests/fiscal/Impresora.h"

#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Reloj.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

// Records each command before delegating it to a real emulator, so tests can check both the
// command sequence and the emulator's files.
class Grabadora : public ImpresoraFiscal {
public:
    // ops_ refers to the fixture's list, so the fixture must outlive every Grabadora. e_ takes
    // Rutas::CarpetaFiscal() at construction time, after SetUp has already set the root.
    Grabadora(QStringList &ops) : ops_(ops), e_(Rutas::CarpetaFiscal()) {}

    // The fold expression turns each argument into a string through QVariant, and the strings are
    // joined with commas. For example, agregarpago(2, 4500) records "agregarpago(2,4500)", and a
    // call with no arguments records "name()". The empty QString it returns only serves as the
    // discarded left side of the comma operator in the overrides.
    template <typename... A> QString linea(const char *op, A... a) {
        QStringList l;
        (l.append(QVariant::fromValue(a).toString()), ...);
        ops_ << QStringLiteral("%1(%2)").arg(op, l.join(','));
        return {};
    }

    // The comma operator runs linea first, so the command is recorded even when the emulator then
    // returns an error. The caller gets the emulator's return value.
    int abrirpuerto(int16_t p) override { return linea("abrirpuerto", p), e_.abrirpuerto(p); }
    int cerrarpuerto() override { return linea("cerrarpuerto"), e_.cerrarpuerto(); }
    int consultarestado() override { return linea("consultarestado"), e_.consultarestado(); }
    int abrirboleta(int16_t t, int16_t u) override {
        return linea("abrirboleta", t, u), e_.abrirboleta(t, u);
    }
    int agregaritem(const QString &d, int32_t c, int32_t m, int32_t p) override {
        return linea("agregaritem", d, c, m, p), e_.agregaritem(d, c, m, p);
    }
    int agregardevolucion(const QString &t, int32_t m) override {
        return linea("agregardevolucion", t, m), e_.agregardevolucion(t, m);
    }
    int agregarrecargo(const QString &t, int32_t m) override {
        return linea("agregarrecargo", t, m), e_.agregarrecargo(t, m);
    }
    int agregardescuento(const QString &t, int32_t m) override {
        return linea("agregardescuento", t, m), e_.agregardescuento(t, m);
    }
    int agregarpago(int16_t c, int32_t m) override {
        return linea("agregarpago", c, m), e_.agregarpago(c, m);
    }
    int agregardonacion(const QString &t, int32_t m) override {
        return linea("agregardonacion", t, m), e_.agregardonacion(t, m);
    }
    int cerrarpago(int16_t c) override { return linea("cerrarpago", c), e_.cerrarpago(c); }
    int cerrarboleta() override { return linea("cerrarboleta"), e_.cerrarboleta(); }
    int cancelardocumento() override { return linea("cancelardocumento"), e_.cancelardocumento(); }
    int emitirinformex() override { return linea("emitirinformex"), e_.emitirinformex(); }
    int emitirinformez() override { return linea("emitirinformez"), e_.emitirinformez(); }
    int emitirinformezrango(int32_t d, int32_t h, int16_t u, const QString &v) override {
        return linea("emitirinformezrango", d, h, u, v), e_.emitirinformezrango(d, h, u, v);
    }
    int emitirinformezfecha(const QString &d, const QString &h, int16_t u,
                            const QString &v) override {
        return linea("emitirinformezfecha", d, h, u, v), e_.emitirinformezfecha(d, h, u, v);
    }
    int emitirinformeztransacciones(int32_t d, int32_t h, int16_t u, const QString &v) override {
        return linea("emitirinformeztransacciones", d, h, u, v),
               e_.emitirinformeztransacciones(d, h, u, v);
    }
    int emitirinformetransacciones(const QString &d, const QString &h, int16_t u,
                                   const QString &v) override {
        return linea("emitirinformetransacciones", d, h, u, v),
               e_.emitirinformetransacciones(d, h, u, v);
    }
    int abrirnofiscal(int16_t t, int16_t c) override {
        return linea("abrirnofiscal", t, c), e_.abrirnofiscal(t, c);
    }
    int imprimirlineanofiscal(const QString &t) override {
        return linea("imprimirlineanofiscal", t), e_.imprimirlineanofiscal(t);
    }
    int cerrarnofiscal(int16_t u) override {
        return linea("cerrarnofiscal", u), e_.cerrarnofiscal(u);
    }
    int escribircabecera(int16_t l, const QString &t) override {
        return linea("escribircabecera", l, t), e_.escribircabecera(l, t);
    }
    int escribirpie(int16_t l, const QString &t) override {
        return linea("escribirpie", l, t), e_.escribirpie(l, t);
    }
    int cargarimagenlogo(const QString &r) override {
        return linea("cargarimagenlogo", r), e_.cargarimagenlogo(r);
    }
    int ajustarreloj(int32_t s) override { return linea("ajustarreloj", s), e_.ajustarreloj(s); }
    // These three queries are forwarded without being recorded, so they never appear in
    // operaciones.
    int boleta() override { return e_.boleta(); }
    int estado() override { return e_.estado(); }
    int subtotal() override { return e_.subtotal(); }

private:
    QStringList &ops_;
    EmuladorFiscal e_;
};

} // namespace

void ImpresoraPrueba::SetUp() {
    // A new temporary directory for each test keeps each emulator's memory and paper files
    // separate between tests.
    dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir->isValid());
    Rutas::fijarRaiz(dir->path());
    ASSERT_TRUE(Rutas::CrearRaiz());
    // Creates only the folder for port 1, so tests that use another port must create that port's
    // folder themselves.
    ASSERT_TRUE(QDir().mkpath(carpetaPuerto(1)));
    Reloj::fijar(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // The lambda captures this, so every printer built during the test shares this fixture's
    // operaciones list.
    FiscalPrinter::fijarFabrica([this] { return std::make_unique<Grabadora>(operaciones); });
}

void ImpresoraPrueba::TearDown() {
    // The factory is cleared first because its lambda holds this. Leaving it installed would let a
    // later test write into a destroyed fixture.
    FiscalPrinter::fijarFabrica({});
    Reloj::fijar(QDateTime());
}

QString ImpresoraPrueba::carpetaPuerto(int puerto) const {
    return EmuladorFiscal::CarpetaPuerto(Rutas::CarpetaFiscal(), puerto);
}

// A missing file gives an empty object, and so does text that does not parse as a JSON object.
QJsonObject ImpresoraPrueba::memoria(int puerto) const {
    QFile f(QDir(carpetaPuerto(puerto)).filePath(EmuladorFiscal::ArchivoMemoria));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString ImpresoraPrueba::papel(int puerto) const {
    QFile f(QDir(carpetaPuerto(puerto)).filePath(EmuladorFiscal::ArchivoPapel));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The file is truncated before writing, so each call replaces the previous failures. If the open
// fails, the ASSERT returns only from this helper, and the calling test keeps running with a
// recorded failure.
void ImpresoraPrueba::fallas(const QString &texto, int puerto) const {
    QFile f(QDir(carpetaPuerto(puerto)).filePath(EmuladorFiscal::ArchivoFallas));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
}

QString ImpresoraPrueba::fallasActuales(int puerto) const {
    QFile f(QDir(carpetaPuerto(puerto)).filePath(EmuladorFiscal::ArchivoFallas));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Trimmed, so a trailing newline written by the emulator does not affect comparisons.
    return QString::fromUtf8(f.readAll()).trimmed();
}
