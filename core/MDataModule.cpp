/*
 * Implements the data module's connection and the helpers that screens use around it. The
 * constructor builds four transactions on the one connection TendaroDB: DefaultTrans, two that do
 * not wait for locks, and a read-only one. Abrir rolls all four back, reads the lock wait from
 * Config.Ini, opens the connection and starts DefaultTrans with that wait. The message builders
 * turn an error into the operator's text, and the retry pause and remaining-seconds helper serve
 * the conflict loop of Guardar.
 */
#include "core/MDataModule.h"

#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Ini.h"
#include "platform/Texto.h"

#include <ibase.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

TMainDataModule *MainDataModule = nullptr;

namespace {
bd::Transaccion::Opciones sinEspera() {
    bd::Transaccion::Opciones o;
    o.espera = false;
    return o;
}

bd::Transaccion::Opciones soloLectura() {
    bd::Transaccion::Opciones o;
    o.soloLectura = true;
    return o;
}

// Surrounding spaces are trimmed, and a positive whole number is kept up to 3600 seconds; anything
// else gives 15. For example " 90 " gives 90, "5000" gives 3600, and "0" or "abc" gives 15.
int esperaDesde(const QString &texto) {
    bool ok = false;
    int s = texto.trimmed().toInt(&ok);
    return ok && s > 0 ? std::min(s, 3600) : 15;
}
} // namespace

TMainDataModule::TMainDataModule()
    : DefaultTrans(TendaroDB), FirstTrans(TendaroDB, sinEspera()),
      SecondTrans(TendaroDB, sinEspera()), LecturaTrans(TendaroDB, soloLectura()) {
    // All-empty values make ParametrosDesde pick the embedded database at the data root's default
    // path, with user SYSDBA.
    Parametros = ParametrosDesde({}, {}, {}, {});
}

TMainDataModule::~TMainDataModule() {
    // Each transaction is rolled back before the connection is closed, so uncommitted work is
    // dropped rather than left open.
    LecturaTrans.rollback();
    DefaultTrans.rollback();
    FirstTrans.rollback();
    SecondTrans.rollback();
    TendaroDB.cerrar();
}

void TMainDataModule::Abrir() {
    // Rolling all four back first means that no transaction stays open while the connection is
    // opened again.
    LecturaTrans.rollback();
    DefaultTrans.rollback();
    FirstTrans.rollback();
    SecondTrans.rollback();
    // The wait is read again on each Abrir, before DefaultTrans takes it as its lock timeout.
    EsperaBloqueo = esperaDesde(ArchivoIni(Rutas::ConfigIni()).leer("Instalacion", "EsperaBloqueo"));
    TendaroDB.abrir(Parametros);
    DefaultTrans.fijarTiempoBloqueo(EsperaBloqueo);
    DefaultTrans.iniciar();
}

// The milliseconds left are rounded up to whole seconds, with at least 1. For example, 2500 ms
// left gives (2500+999)/1000 = 3, and an expired deadline gives 1.
int TMainDataModule::segundosRestantes(const QDeadlineTimer &plazo) {
    // A lock wait is set in whole seconds; the last one may end the wait a little late.
    return int(std::max<qint64>(1, (plazo.remainingTime() + 999) / 1000));
}

// The checks run in a fixed order: full disk, lock conflict, refusal, the E_DATO guard text, text
// truncation, and then the caller's own text.
QString MensajeErrorBase(const bd::Error &e, const QString &propio) {
    if (e.esDiscoLleno())
        return e.mensaje(); // the folder and the room left, in Spanish
    if (e.esConflicto())
        return QString::fromUtf8(BaseOcupada);
    if (e.esRechazo())
        return e.mensaje();
    // The input guards of the shop's own procedures speak to the operator.
    if (e.excepcion() == QLatin1String("E_DATO") && !e.textoExcepcion().isEmpty())
        return e.textoExcepcion();
    // Without the sizes in the engine's message, the generic "too long" text is used.
    if (e.gdscode() == isc_string_truncation) {
        // The data layer's words carry the column's room: "expected length 50, actual 60".
        static const QRegularExpression largos(
            QStringLiteral("expected length (\\d+), actual (\\d+)"));
        const QRegularExpressionMatch m = largos.match(e.mensaje());
        if (m.hasMatch())
            return QStringLiteral("Un texto no cabe en la base de datos: caben %1 caracteres y "
                                  "el texto tiene %2. Acórtelo.")
                .arg(m.captured(1), m.captured(2));
        return QStringLiteral("Un texto no cabe en la base de datos: es más largo que su campo. "
                              "Acórtelo.");
    }
    return propio;
}

QDateTime AhoraBase(bd::Transaccion &t) {
    return t.escalar(QStringLiteral("select current_timestamp from RDB$DATABASE")).toDateTime();
}

// The value passes only when Numero::EnRango accepts it and, if ceroValido is false, it is not 0.
// The refusal prints the value with up to 12 significant digits.
void ExigirValor(double valor, Numero::Clase clase, Numero::Signo signo, const QString &campo,
                 bool ceroValido) {
    if (Numero::EnRango(valor, clase, signo) && (ceroValido || valor != 0))
        return;
    throw bd::Error::Rechazo(QStringLiteral("Valor no válido en %1: %2. No se grabó nada.")
                                 .arg(campo, QString::number(valor, 'g', 12)));
}

void ExigirTexto(const QString &texto, const QString &campo) {
    if (Texto::TieneControl(texto))
        throw bd::Error::Rechazo(Texto::MensajeControl(campo));
}

QString MensajeErrorBase(const bd::Error &e) {
    return MensajeErrorBase(e, QString::fromUtf8(Dialogos::ProblemasBase));
}

QString MensajeFalla(const std::exception &e, const QString &normal) {
    // Only a bd::Error that reports a full disk replaces `normal`. Any other exception type, or
    // any other bd::Error, gives `normal`.
    const auto *b = dynamic_cast<const bd::Error *>(&e);
    return b && b->esDiscoLleno() ? b->mensaje() : normal;
}

QString MensajeFalla(const std::exception &e) {
    return MensajeFalla(e, QString::fromUtf8(Dialogos::ProblemasBase));
}

void TMainDataModule::RecalculaDeuda(const QString &rut) {
    // Guardar has already rolled back before the error reaches this catch, and the error is then
    // dropped.
    try {
        Guardar([&](bd::Transaccion &t) { t.procedimiento("RECALCULADEUDA", {{"RUT", rut}}); });
    } catch (...) {
    }
}

bd::ParametrosConexion ParametrosDesde(const QString &servidor, const QString &camino,
                                       const QString &usuario, const QString &clave) {
    bd::ParametrosConexion p;
    // A blank server means the embedded file. A blank path takes the data root's default, and a
    // blank user becomes SYSDBA.
    if (servidor.trimmed().isEmpty()) {
        // Embedded: the file's permissions guard it; no password is used.
        p.baseDatos = camino.trimmed().isEmpty() ? Rutas::BaseDatos() : camino.trimmed();
        p.usuario = usuario.trimmed().isEmpty() ? QStringLiteral("SYSDBA") : usuario.trimmed();
        return p;
    }
    // For example, server "srv" and path "/datos/base.fdb" give "srv:/datos/base.fdb". The user
    // and password are passed untrimmed.
    p.baseDatos = servidor.trimmed() + ':' + camino.trimmed();
    p.usuario = usuario;
    p.clave = clave;
    return p;
}

void esperarAntesDeReintentar(int intento) {
    // The upper bound grows by 5 ms per attempt up to attempt 10. Attempt 1 pauses 1 to 10 ms, and
    // attempt 10 or later pauses 1 to 55 ms, since bounded(tope) gives 0 to tope-1.
    int tope = 5 + 5 * std::min(intento, 10);
    QThread::msleep(1 + QRandomGenerator::global()->bounded(tope));
}
