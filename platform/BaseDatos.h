#pragma once
// Thin data layer over Firebird's C++ interface: attachments, transactions with explicit
// parameters, prepared statements with bound parameters, typed rows and procedure calls.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

namespace bd {

// A database error with the engine's codes, so callers can tell a conflict from a bug.
class Error : public std::runtime_error {
public:
    Error(const QString &mensaje, long gdscode = 0, int sqlcode = 0);
    // The disk of `carpeta` had no room for the engine: the message says so in Spanish.
    static Error DiscoLleno(const QString &mensaje, const QString &carpeta, long gdscode = 0);
    QString mensaje() const { return QString::fromUtf8(what()); }
    long gdscode() const { return gdscode_; }
    int sqlcode() const { return sqlcode_; }
    // Another transaction holds the row (update conflict or lock timeout): worth a retry.
    bool esConflicto() const;
    bool esClaveDuplicada() const;
    // The connection may not write there: no privilege for its user, or a read-only database.
    bool esSinPermiso() const;
    bool esDiscoLleno() const { return !carpetaLlena_.isEmpty(); }
    const QString &carpetaLlena() const { return carpetaLlena_; }
    // A refusal whose text the operator reads as it stands (a routine's own check before any
    // SQL).
    static Error Rechazo(const QString &texto);
    bool esRechazo() const { return rechazo_; }
    // A named exception that a procedure or trigger raised: its name and the text it carries.
    static Error Excepcion(const QString &mensaje, long gdscode, int sqlcode, const QString &nombre,
                           const QString &texto);
    QString excepcion() const { return excepcion_; }
    QString textoExcepcion() const { return textoExcepcion_; }
    // Every engine code of the status, in order, and the system's error number it carried (0
    // when none). Empty for an error the program raised with words of its own.
    const QVector<long> &codigos() const { return codigos_; }
    int errorSistema() const { return errorSistema_; }
    bool delMotor() const { return !codigos_.isEmpty(); }
    void fijarCodigos(QVector<long> codigos, int errorSistema);

private:
    long gdscode_;
    int sqlcode_;
    QString carpetaLlena_;
    bool rechazo_ = false;
    QString excepcion_, textoExcepcion_;
    QVector<long> codigos_;
    int errorSistema_ = 0;
};

// The error an engine status vector (as IStatus::getErrors gives it) becomes.
Error ErrorDeEstado(const intptr_t *estado);
// Tests stand in for the engine refusing a statement (a full disk, say): called with each
// statement's text right before it runs, it may throw. Returns the previous one (empty = none).
using Falla = std::function<void(const QString &sql)>;
Falla fijarFalla(Falla f);

struct ParametrosConexion {
    QString baseDatos; // "path" for embedded, "host/port:path" for a server
    QString usuario = "SYSDBA";
    QString clave;
};

// One row of a result: values by position or by column name (names compared without case).
class Fila {
public:
    Fila() = default;
    Fila(std::shared_ptr<const QStringList> nombres, QVector<QVariant> valores);
    int columnas() const { return valores_.size(); }
    QString nombre(int i) const { return nombres_ ? nombres_->at(i) : QString(); }
    const QVariant &operator[](int i) const { return valores_.at(i); }
    const QVariant &operator[](const QString &nombre) const;
    bool contiene(const QString &nombre) const { return indice(nombre) >= 0; }
    int indice(const QString &nombre) const;
    const QVector<QVariant> &valores() const { return valores_; }

private:
    std::shared_ptr<const QStringList> nombres_;
    QVector<QVariant> valores_;
};

class Sentencia;
class Transaccion;
// What a prepared statement's messages look like, worked out once per prepared statement.
struct FormaSentencia;

class Conexion {
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    void abrir(const ParametrosConexion &p);
    void cerrar();
    bool abierta() const { return att_ != nullptr; }
    // Attached through a server ("host:path", "host/port:path"), not the embedded engine.
    bool remota() const { return remota_; }
    const ParametrosConexion &parametros() const { return params_; }

    // Creates a new, empty database (UTF8, dialect 3) and leaves it attached.
    void crear(const ParametrosConexion &p);
    // Opens and closes a connection to tell whether the parameters work.
    static bool probar(const ParametrosConexion &p, QString *error = nullptr);
    // The same, keeping the engine's error for the caller to tell its cause.
    static bool probar(const ParametrosConexion &p, Error *error);

    Firebird::IAttachment *attachment() const { return att_; }
    // A prepared statement for `sql` with its shape, reused while no other Sentencia holds it;
    // `propia` tells the caller to free it itself.
    Firebird::IStatement *preparada(Firebird::ITransaction *tra, const QString &sql, bool &propia,
                                    std::shared_ptr<FormaSentencia> &forma);
    void devolver(const QString &sql, Firebird::IStatement *s);

    // The declared inputs of a procedure, read once per connection (and again after any DDL
    // run through it).
    QStringList entradasProcedimiento(Transaccion &t, const QString &nombre);
    void olvidarProcedimientos() { entradas_.clear(); }

private:
    void liberarSentencias();
    Firebird::IAttachment *att_ = nullptr;
    bool remota_ = false;
    ParametrosConexion params_;
    struct Preparada {
        Firebird::IStatement *stmt;
        bool enUso;
        std::shared_ptr<FormaSentencia> forma;
    };
    std::map<QString, Preparada> cache_;
    QHash<QString, QStringList> entradas_;
};

class Transaccion {
public:
    struct Opciones {
        bool soloLectura = false;
        bool espera = true;
        int tiempoBloqueo = 10; // seconds a waiting till gives up after; 0 = no wait limit
        // One view of the database from its start (snapshot) instead of the latest commits.
        bool instantanea = false;
        // Read committed without the last committed version: a read of a row that another
        // transaction is changing waits for it to end and then reads what it left.
        bool sinVersionPrevia = false;
    };
    explicit Transaccion(Conexion &c);
    Transaccion(Conexion &c, Opciones o);
    ~Transaccion(); // rolls back what is still open
    Transaccion(const Transaccion &) = delete;
    Transaccion &operator=(const Transaccion &) = delete;

    void iniciar();
    // Seconds the next start of this transaction waits for a locked row (0 = no limit).
    void fijarTiempoBloqueo(int segundos);
    int tiempoBloqueo() const { return op_.tiempoBloqueo; }
    bool activa() const { return tra_ != nullptr; }
    void asegurarActiva() {
        if (!activa())
            iniciar();
    }
    void commit();
    void rollback();
    Conexion &conexion() { return con_; }
    Firebird::ITransaction *handle() const { return tra_; }

    // Conveniences: every value is a bound parameter.
    QVector<Fila> consultar(const QString &sql, const QVector<QVariant> &params = {});
    std::optional<Fila> primera(const QString &sql, const QVector<QVariant> &params = {});
    QVariant escalar(const QString &sql, const QVector<QVariant> &params = {});
    // A select that finds one row at most by its key. On a server the row comes in the call
    // that runs it (one round trip, where a cursor takes two); embedded, where the engine's
    // look for a second row costs more than a call, as a cursor's first row.
    std::optional<Fila> unica(const QString &sql, const QVector<QVariant> &params = {});
    // Runs a statement; returns the rows it changed.
    int ejecutar(const QString &sql, const QVector<QVariant> &params = {});
    // Runs a statement whose count of changed rows nobody reads (asking for it is one more
    // round trip on a server).
    void escribir(const QString &sql, const QVector<QVariant> &params = {});
    // EXECUTE PROCEDURE with the inputs named in their declared order; returns the outputs.
    Fila procedimiento(const QString &nombre, const QVector<QPair<QString, QVariant>> &entradas);

private:
    Conexion &con_;
    Opciones op_;
    std::vector<unsigned char> tpb_; // built once from op_
    Firebird::ITransaction *tra_ = nullptr;
};

// A prepared statement bound to a transaction, with its cursor when it returns rows.
class Sentencia {
public:
    Sentencia(Transaccion &t, const QString &sql);
    ~Sentencia();
    Sentencia(const Sentencia &) = delete;
    Sentencia &operator=(const Sentencia &) = delete;

    // Runs with the given parameters. For a select, rows are then read with siguiente().
    // Without `contar`, filasAfectadas() stays 0.
    void ejecutar(const QVector<QVariant> &params = {}, bool contar = true);
    // Runs a select of one row at most and reads it, in one round trip (see
    // Transaccion::unica; here a second row is an error); false when it found none.
    bool unica(const QVector<QVariant> &params = {});
    bool siguiente();
    const Fila &fila() const { return fila_; }
    int filasAfectadas() const { return afectadas_; }
    QStringList columnas() const;
    void cerrar();

private:
    // Checks the parameters and lays them out; the input message and buffer, or nulls.
    std::pair<Firebird::IMessageMetadata *, void *> preparar(const QVector<QVariant> &params);
    Fila leerFila(const unsigned char *buf);
    Transaccion &t_;
    QString sql_;
    Firebird::IStatement *stmt_ = nullptr;
    std::shared_ptr<FormaSentencia> forma_;
    Firebird::IResultSet *cursor_ = nullptr;
    std::vector<unsigned char> bufSalida_;
    std::vector<unsigned char> bufEntrada_;
    Fila fila_;
    int afectadas_ = 0;
    bool propia_ = false;
};

// Shuts the embedded engine down cleanly on SIGTERM and SIGINT. Call again after the first
// attachment, which installs the engine's own handlers.
void instalarManejoSenales();
// Where the embedded engine keeps its lock files.
void fijarCarpetaBloqueos(const QString &carpeta);

} // namespace bd
