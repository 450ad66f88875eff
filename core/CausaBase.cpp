/*
 * Turns a database engine error into a Spanish sentence for the operator and writes the engine's
 * own text to the log. Conocida matches the error's codes against a fixed list of known causes,
 * using the server and path split out of the connection parameters. Texto and DeConexion fall back
 * to a default sentence when no cause matches. They return an error the program raised itself
 * unchanged and do not log it. NotaCodigos and Anotar format the engine codes, one for a message
 * and one for the log.
 */
#include "core/CausaBase.h"

#include <QStringList>

#include <cerrno>
#include <ibase.h>

namespace CausaBase {

namespace {
// "host/port:path" -> host (with its port) and path; an embedded path has no server.
struct Lugar {
    QString servidor, camino;
};

// Splits at the first colon: "srv/3050:/datos/t.fdb" gives servidor "srv/3050" and camino
// "/datos/t.fdb". With no colon the whole text is the path and servidor stays empty.
Lugar lugarDe(const bd::ParametrosConexion &p) {
    const int dos = p.baseDatos.indexOf(':');
    if (dos < 0)
        return {QString(), p.baseDatos};
    return {p.baseDatos.left(dos), p.baseDatos.mid(dos + 1)};
}

// True when any listed code appears anywhere in the error's code list, not only as its first code.
bool tiene(const bd::Error &e, std::initializer_list<long> codigos) {
    for (long c : codigos)
        if (e.codigos().contains(c))
            return true;
    return false;
}
} // namespace

// The checks run in a fixed order and the first match wins, so an error carrying both a login code
// and a network code is reported as a login problem.
QString Conocida(const bd::Error &e, const bd::ParametrosConexion &p) {
    const Lugar l = lugarDe(p);
    const QString usuario = p.usuario;
    if (tiene(e, {isc_login}))
        return QStringLiteral("El servidor de la base de datos no aceptó el ingreso del usuario "
                              "%1: el usuario no existe en el servidor o la clave no es la suya. "
                              "Revise el usuario y la clave.")
            .arg(usuario);
    if (tiene(e, {isc_login_error}))
        return QStringLiteral("El servidor de la base de datos no pudo validar el ingreso del "
                              "usuario %1: revise la forma de autenticación del servidor.")
            .arg(usuario);
    if (tiene(e, {isc_no_priv, isc_dyn_no_priv}))
        return QStringLiteral("El servidor rechazó al usuario %1: no tiene permisos sobre la base "
                              "de datos. Use el dueño de la base de datos o un usuario con sus "
                              "permisos (para crearla, con el permiso CREATE DATABASE).")
            .arg(usuario);
    if (tiene(e, {isc_net_lookup_err}))
        return QStringLiteral("No se encuentra el servidor %1 en la red: revise su nombre.")
            .arg(l.servidor);
    if (tiene(e, {isc_conn_lost}))
        return QStringLiteral("Se perdió la conexión con el servidor %1.").arg(l.servidor);
    if (tiene(e, {isc_network_error, isc_net_connect_err, isc_net_connect_listen_err,
                  isc_net_read_err, isc_net_write_err}))
        return QStringLiteral("No se pudo llegar al servidor %1: revise que el computador esté "
                              "encendido y en la red, que el servidor Firebird esté corriendo y "
                              "que su puerto esté abierto.")
            .arg(l.servidor);
    if (tiene(e, {isc_io_error})) {
        // Empty for an embedded database, so the sentences below end right after the path.
        const QString donde =
            l.servidor.isEmpty() ? QString() : QStringLiteral(" en el servidor %1").arg(l.servidor);
        // The operating system's errno chooses the wording. A missing file is reported the same
        // way whether it is local or on a server.
        if (e.errorSistema() == ENOENT)
            return QStringLiteral("No se encuentra la base de datos %1%2.").arg(l.camino, donde);
        // A server tells why in its own words only: the file is missing, or not for it to open.
        if (e.errorSistema() == 0 && tiene(e, {isc_io_open_err}) && !l.servidor.isEmpty())
            return QStringLiteral("No se encuentra la base de datos %1 en el servidor %2, o el "
                                  "servidor no la puede abrir.")
                .arg(l.camino, l.servidor);
        if (e.errorSistema() == EACCES || e.errorSistema() == EPERM)
            return QStringLiteral("No hay permiso para abrir la base de datos %1%2: el motor "
                                  "necesita leerla y escribirla.")
                .arg(l.camino, donde);
        return QStringLiteral("No se pudo abrir el archivo de la base de datos %1%2.")
            .arg(l.camino, donde);
    }
    if (tiene(e, {isc_bad_db_format, isc_wrong_ods}))
        return QStringLiteral("%1 no es una base de datos que este motor pueda abrir.")
            .arg(l.camino);
    if (tiene(e, {isc_shutdown}))
        return QStringLiteral("La base de datos %1 está cerrada en el servidor para mantención.")
            .arg(l.camino);
    if (tiene(e, {isc_unavailable}))
        return QStringLiteral("El motor de la base de datos no está disponible en este "
                              "computador.");
    // An empty result makes Texto use its default sentence.
    return {};
}

QString Texto(const bd::Error &e, const bd::ParametrosConexion &p, const QString &porDefecto) {
    // An error without engine codes already carries the program's sentence, so it is returned as
    // is and not logged.
    if (!e.delMotor())
        return e.mensaje();
    // Logged before the cause is chosen, so the engine's text reaches the log even when a known
    // cause replaces it on screen.
    Anotar(e);
    const QString causa = Conocida(e, p);
    return causa.isEmpty() ? porDefecto : causa;
}

QString DeConexion(const bd::Error &e, const bd::ParametrosConexion &p) {
    return Texto(e, p,
                 QStringLiteral("No se pudo conectar con la base de datos %1.").arg(p.baseDatos));
}

QString NotaCodigos(const bd::Error &e) {
    if (!e.delMotor())
        return {};
    QStringList codigos;
    for (long c : e.codigos())
        codigos << QString::number(c);
    // Codes {1, 2} give " (códigos del motor: 1, 2)", with a leading space so the note can be
    // appended to a sentence.
    return QStringLiteral(" (códigos del motor: %1)").arg(codigos.join(", "));
}

void Anotar(const bd::Error &e) {
    QStringList codigos;
    for (long c : e.codigos())
        codigos << QString::number(c);
    // The errno part appears only when the system error is non-zero. Each text is converted to
    // UTF-8 for the printf-style format.
    qWarning(
        "Error del motor de base de datos (códigos %s%s): %s", qUtf8Printable(codigos.join(", ")),
        e.errorSistema() ? qUtf8Printable(QStringLiteral("; errno %1").arg(e.errorSistema())) : "",
        qUtf8Printable(e.mensaje()));
}

} // namespace CausaBase
