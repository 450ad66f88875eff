/*
 * Wraps the Firebird OO API in Conexion, Transaccion, Sentencia and Fila. Every engine call goes
 * through llamar, which turns an error status into bd::Error with codes classified for callers. A
 * Conexion owns the attachment and a cache of prepared statements keyed by SQL text. A Transaccion
 * starts lazily from its options. A Sentencia borrows or prepares a statement, builds an input
 * message from the QVariant kinds of its parameters and decodes output rows into Fila values.
 * Output columns are coerced to a few kinds at prepare time, so decoding handles only those.
 * Signal handling and the lock folder are process-wide.
 */
#include "platform/BaseDatos.h"

#include "platform/Disco.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <utility>

using namespace Firebird;

namespace bd {

namespace {

IMaster *master() {
    // The master interface is fetched once, on first use, and every other helper goes through it.
    static IMaster *m = fb_get_master_interface();
    return m;
}

QString textoEstado(IStatus *st) {
    // The engine's formatted text for the status, trimmed of surrounding whitespace.
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, st);
    return QString::fromUtf8(buf).trimmed();
}

// The folder whose disk had no room, when the status says the system refused a write for
// lack of space: the file an I/O error names, else the engine's temporary folder for its sort
// files, else the data root's lock folder.
QString carpetaSinEspacio(const intptr_t *v) {
    bool lleno = false, temporal = false;
    QString archivo;
    int cadenas = -1; // strings seen after an I/O error: its operation, then its file
    // The status vector holds tag and value pairs. isc_arg_cstring carries a length and a pointer,
    // so it takes three slots.
    for (int i = 0; v[i] != isc_arg_end;) {
        const intptr_t tipo = v[i];
        if (tipo == isc_arg_gds) {
            // Each new gds code resets the counter unless it is an I/O error, so only strings that
            // follow an I/O error are counted.
            cadenas = v[i + 1] == isc_io_error ? 0 : -1;
            temporal = temporal || v[i + 1] == isc_out_of_temp_space;
        } else if (tipo == isc_arg_string && cadenas >= 0 && ++cadenas == 2 && archivo.isEmpty()) {
            archivo = QString::fromUtf8(reinterpret_cast<const char *>(v[i + 1]));
        } else if (tipo == isc_arg_unix && (v[i + 1] == ENOSPC || v[i + 1] == EDQUOT)) {
            lleno = true;
        }
        i += tipo == isc_arg_cstring ? 3 : 2;
    }
    // With neither kind of space error the result is empty, and errorDe handles the error as
    // usual.
    if (!lleno && !temporal)
        return {};
    // An absolute file gives its folder, so /data/shop.fdb gives /data. At least one character is
    // kept, so /shop.fdb gives /.
    if (archivo.startsWith('/'))
        return archivo.left(std::max<qsizetype>(1, archivo.lastIndexOf('/')));
    if (temporal)
        return qEnvironmentVariable("FIREBIRD_TMP", QStringLiteral("/tmp"));
    // FIREBIRD_LOCK is the variable that fijarCarpetaBloqueos sets; it falls back to / when unset.
    return qEnvironmentVariable("FIREBIRD_LOCK", QStringLiteral("/"));
}

// The strings that follow a named exception in the status: its name, then its text.
QStringList textosExcepcion(const intptr_t *v) {
    QStringList textos;
    bool excepcion = false;
    // Collecting stops after two strings, so later arguments cannot shift the name and the text.
    for (int i = 0; v[i] != isc_arg_end; i += v[i] == isc_arg_cstring ? 3 : 2) {
        if (v[i] == isc_arg_gds && v[i + 1] == isc_except)
            excepcion = true;
        else if (excepcion && v[i] == isc_arg_string && textos.size() < 2)
            textos << QString::fromUtf8(reinterpret_cast<const char *>(v[i + 1]));
    }
    return textos;
}

Error errorDe(IStatus *st) {
    const intptr_t *v = st->getErrors();
    long gds = 0;
    for (int i = 0; v[i] != isc_arg_end; i += 2) {
        // gds takes the first code other than isc_random.
        if (v[i] == isc_arg_gds && gds == 0 && v[i + 1] != isc_random)
            gds = static_cast<long>(v[i + 1]);
        // A too long text is told apart from a numeric overflow, which shares the first code.
        if (v[i] == isc_arg_gds && v[i + 1] == isc_string_truncation)
            gds = isc_string_truncation;
        // Conflict and duplicate-key codes override any earlier code and end the search.
        // esConflicto and esClaveDuplicada therefore see them even when a generic code comes
        // first.
        if (v[i] == isc_arg_gds && (v[i + 1] == isc_update_conflict || v[i + 1] == isc_deadlock ||
                                    v[i + 1] == isc_lock_conflict || v[i + 1] == isc_lock_timeout ||
                                    v[i + 1] == isc_unique_key_violation ||
                                    v[i + 1] == isc_no_dup)) {
            gds = static_cast<long>(v[i + 1]);
            break;
        }
    }
    // isc_sqlcode derives the SQL code from the whole vector.
    int sqlcode = isc_sqlcode(v);
    const QString carpeta = carpetaSinEspacio(v);
    // Space errors take priority. The message is disco::MensajeLleno's and not the engine's, and
    // the folder is carried with the error.
    if (!carpeta.isEmpty())
        return Error::DiscoLleno(disco::MensajeLleno(carpeta), carpeta, gds);
    const QStringList x = textosExcepcion(v);
    // A missing exception name or text becomes an empty string through value().
    Error e = Error::Excepcion(textoEstado(st), gds, sqlcode, x.value(0), x.value(1));
    QVector<long> codigos;
    int sistema = 0;
    // Every gds code is kept in order, together with the first operating-system error number.
    for (int i = 0; v[i] != isc_arg_end; i += v[i] == isc_arg_cstring ? 3 : 2) {
        if (v[i] == isc_arg_gds)
            codigos << static_cast<long>(v[i + 1]);
        else if (v[i] == isc_arg_unix && sistema == 0)
            sistema = static_cast<int>(v[i + 1]);
    }
    e.fijarCodigos(std::move(codigos), sistema);
    return e;
}

[[noreturn]] void lanzar(IStatus *st) {
    throw errorDe(st);
}

// Wraps one call so a failure becomes bd::Error with the engine's text.
template <typename F> auto llamar(F &&f) {
    // Each call gets a fresh status, and Liberar disposes of it on every exit, including the throw
    // from lanzar.
    IStatus *st = master()->getStatus();
    CheckStatusWrapper w(st);
    struct Liberar {
        IStatus *s;
        ~Liberar() { s->dispose(); }
    } lib{st};
    auto hecho = [&](auto r) {
        if (w.getState() & IStatus::STATE_ERRORS)
            lanzar(st);
        return r;
    };
    // A void result cannot pass through hecho's parameter, so the state is checked here directly.
    // Otherwise a result is returned only when no error is set.
    if constexpr (std::is_void_v<decltype(f(&w))>) {
        f(&w);
        if (w.getState() & IStatus::STATE_ERRORS)
            lanzar(st);
    } else {
        return hecho(f(&w));
    }
}

std::vector<unsigned char> dpb(const ParametrosConexion &p, bool crear) {
    IXpbBuilder *b = llamar([&](CheckStatusWrapper *w) {
        return master()->getUtilInterface()->getXpbBuilder(w, IXpbBuilder::DPB, nullptr, 0);
    });
    llamar([&](CheckStatusWrapper *w) {
        b->insertString(w, isc_dpb_user_name, p.usuario.toUtf8().constData());
        // An empty password is left out of the block.
        if (!p.clave.isEmpty())
            b->insertString(w, isc_dpb_password, p.clave.toUtf8().constData());
        b->insertString(w, isc_dpb_lc_ctype, "UTF8");
        // Only a new database gets UTF8 as its default character set, dialect 3 and 8 KB pages.
        // Every attachment uses UTF8 for its connection, which matches the UTF-8 conversions used
        // for text.
        if (crear) {
            b->insertString(w, isc_dpb_set_db_charset, "UTF8");
            b->insertInt(w, isc_dpb_sql_dialect, 3);
            b->insertInt(w, isc_dpb_page_size, 8192);
        }
    });
    const unsigned char *buf = llamar([&](CheckStatusWrapper *w) { return b->getBuffer(w); });
    unsigned len = llamar([&](CheckStatusWrapper *w) { return b->getBufferLength(w); });
    // The buffer belongs to the builder, so it is copied out before dispose.
    std::vector<unsigned char> r(buf, buf + len);
    b->dispose();
    return r;
}

IAttachment *conectar(const ParametrosConexion &p, bool crear) {
    // An embedded attachment maps lock files in this folder: on a full disk the engine dies.
    const QString bloqueos = qEnvironmentVariable("FIREBIRD_LOCK");
    // A name containing ':' is treated as remote and its disk is not checked. A local name has its
    // lock folder checked first, and any trouble that disco::Problema reports is thrown as
    // DiscoLleno with isc_io_error.
    if (!p.baseDatos.contains(':') && !bloqueos.isEmpty()) {
        const QString lleno = disco::Problema(bloqueos);
        if (!lleno.isEmpty())
            throw Error::DiscoLleno(lleno, bloqueos, isc_io_error);
    }
    auto d = dpb(p, crear);
    IProvider *prov = master()->getDispatcher();
    QByteArray nombre = p.baseDatos.toUtf8();
    IAttachment *a = nullptr;
    // The provider is released on both paths. The attachment goes to the caller.
    try {
        a = llamar([&](CheckStatusWrapper *w) {
            return crear ? prov->createDatabase(w, nombre.constData(), d.size(), d.data())
                         : prov->attachDatabase(w, nombre.constData(), d.size(), d.data());
        });
    } catch (...) {
        prov->release();
        throw;
    }
    prov->release();
    return a;
}

} // namespace

Error::Error(const QString &mensaje, long gdscode, int sqlcode)
    : std::runtime_error(mensaje.toStdString()), gdscode_(gdscode), sqlcode_(sqlcode) {}

Error Error::DiscoLleno(const QString &mensaje, const QString &carpeta, long gdscode) {
    Error e(mensaje, gdscode);
    e.carpetaLlena_ = carpeta;
    return e;
}

namespace {
Falla falla;
} // namespace

// Swaps in a new hook and returns the previous one, so a caller can put it back. While set,
// Sentencia::preparar calls it with the SQL before each run, and anything it throws ends that run.
Falla fijarFalla(Falla f) {
    return std::exchange(falla, std::move(f));
}

// Gives a raw status vector the same classification as an engine failure. The temporary status is
// disposed after the Error is built.
Error ErrorDeEstado(const intptr_t *estado) {
    IStatus *st = master()->getStatus();
    st->setErrors(estado);
    Error e = errorDe(st);
    st->dispose();
    return e;
}

Error Error::Rechazo(const QString &texto) {
    Error e(texto);
    e.rechazo_ = true;
    return e;
}

Error Error::Excepcion(const QString &mensaje, long gdscode, int sqlcode, const QString &nombre,
                       const QString &texto) {
    Error e(mensaje, gdscode, sqlcode);
    e.excepcion_ = nombre;
    e.textoExcepcion_ = texto;
    return e;
}

void Error::fijarCodigos(QVector<long> codigos, int errorSistema) {
    codigos_ = std::move(codigos);
    errorSistema_ = errorSistema;
}

// These four codes are the ones errorDe keeps over earlier codes.
bool Error::esConflicto() const {
    return gdscode_ == isc_update_conflict || gdscode_ == isc_deadlock ||
           gdscode_ == isc_lock_conflict || gdscode_ == isc_lock_timeout;
}

bool Error::esSinPermiso() const {
    return gdscode_ == isc_no_priv || gdscode_ == isc_read_only_database ||
           gdscode_ == isc_read_only_trans;
}

bool Error::esClaveDuplicada() const {
    return gdscode_ == isc_unique_key_violation || gdscode_ == isc_no_dup;
}

// ---- Fila

Fila::Fila(std::shared_ptr<const QStringList> nombres, QVector<QVariant> valores)
    : nombres_(std::move(nombres)), valores_(std::move(valores)) {}

// A case-insensitive linear search; -1 when the row has no names.
int Fila::indice(const QString &nombre) const {
    if (!nombres_)
        return -1;
    for (int i = 0; i < nombres_->size(); ++i)
        if (nombres_->at(i).compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown name throws instead of giving an empty value.
const QVariant &Fila::operator[](const QString &nombre) const {
    int i = indice(nombre);
    if (i < 0)
        throw Error(QStringLiteral("Columna desconocida: %1").arg(nombre));
    return valores_.at(i);
}

// ---- Conexion

Conexion::Conexion() = default;

// Errors from cerrar are swallowed, so the destructor never throws.
Conexion::~Conexion() {
    try {
        cerrar();
    } catch (...) {
    }
}

void Conexion::abrir(const ParametrosConexion &p) {
    // Any open attachment is closed first, which frees its cached statements. remota_ decides
    // whether unica uses a singleton execute.
    cerrar();
    att_ = conectar(p, false);
    remota_ = p.baseDatos.contains(':');
    params_ = p;
}

void Conexion::crear(const ParametrosConexion &p) {
    cerrar();
    att_ = conectar(p, true);
    remota_ = p.baseDatos.contains(':');
    params_ = p;
}

bool Conexion::probar(const ParametrosConexion &p, QString *error) {
    // An Error with an empty message receives a copy of the failure.
    Error e(QString{});
    const bool ok = probar(p, &e);
    if (!ok && error)
        *error = e.mensaje();
    return ok;
}

bool Conexion::probar(const ParametrosConexion &p, Error *error) {
    try {
        // The trial attachment is detached at once. A failed detach also gives false.
        IAttachment *a = conectar(p, false);
        llamar([&](CheckStatusWrapper *w) { a->detach(w); });
        return true;
    } catch (const Error &e) {
        if (error)
            *error = e;
        return false;
    }
}

// ---- shapes of prepared statements

struct ColumnaSalida {
    unsigned off, noff, tipo, largo;
};

// The input message for one set of value kinds and sizes.
struct EntradaArmada {
    QByteArray clave;
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned> off, noff;
    unsigned largo = 0;
};

struct FormaSentencia {
    bool esSelect = false;
    bool esDdl = false;
    IMessageMetadata *salida = nullptr;
    std::vector<ColumnaSalida> columnas;
    unsigned largoSalida = 0;
    // Starts as an empty list, so a statement without output still gives rows with no columns.
    std::shared_ptr<const QStringList> nombres = std::make_shared<QStringList>();
    IMessageMetadata *declarada = nullptr;
    unsigned nEntradas = 0;
    std::vector<unsigned> tipoDeclarado, largoDeclarado;
    // Characters a declared text input holds, and the bytes of one of them; 0 when unknown.
    std::vector<unsigned> caracteresDeclarados, bytesPorCaracter;
    std::vector<EntradaArmada> entradas;

    FormaSentencia() = default;
    FormaSentencia(const FormaSentencia &) = delete;
    FormaSentencia &operator=(const FormaSentencia &) = delete;
    // The shape owns its metadata objects and releases them here, every cached input message
    // included.
    ~FormaSentencia() {
        for (auto &e : entradas)
            if (e.meta)
                e.meta->release();
        if (declarada)
            declarada->release();
        if (salida)
            salida->release();
    }
};

namespace {

// Output columns read as the few kinds a Fila holds: integers, doubles, text, dates, blobs.
void formaSalida(IStatement *stmt, FormaSentencia &f) {
    IMessageMetadata *meta =
        llamar([&](CheckStatusWrapper *w) { return stmt->getOutputMetadata(w); });
    unsigned n = llamar([&](CheckStatusWrapper *w) { return meta->getCount(w); });
    // With no output columns nothing is built and salida stays null, which ejecutar reads as no
    // output row.
    if (n == 0) {
        meta->release();
        return;
    }
    IMetadataBuilder *b = nullptr;
    try {
        b = llamar([&](CheckStatusWrapper *w) { return meta->getBuilder(w); });
        auto lista = std::make_shared<QStringList>();
        for (unsigned i = 0; i < n; ++i) {
            // & ~1u clears the nullable bit. The builder is given type + 1, so every column is
            // nullable and carries a null flag.
            unsigned tipo =
                llamar([&](CheckStatusWrapper *w) { return meta->getType(w, i); }) & ~1u;
            int escala = llamar([&](CheckStatusWrapper *w) { return meta->getScale(w, i); });
            const char *alias =
                llamar([&](CheckStatusWrapper *w) { return meta->getAlias(w, i); });
            lista->push_back(QString::fromUtf8(alias).trimmed());
            llamar([&](CheckStatusWrapper *w) {
                switch (tipo) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                    // Scaled integers are read as doubles: a NUMERIC(15,2) value of 1234.56
                    // arrives as 1234.56 and not as the stored integer 123456.
                    if (escala != 0) {
                        b->setType(w, i, SQL_DOUBLE + 1);
                        b->setLength(w, i, sizeof(double));
                        b->setScale(w, i, 0);
                    } else {
                        // Unscaled integers of any width are read as 64-bit.
                        b->setType(w, i, SQL_INT64 + 1);
                        b->setLength(w, i, sizeof(ISC_INT64));
                    }
                    break;
                case SQL_FLOAT:
                case SQL_D_FLOAT:
                case SQL_DOUBLE:
                    b->setType(w, i, SQL_DOUBLE + 1);
                    b->setLength(w, i, sizeof(double));
                    break;
                // Booleans are read as shorts, so a Fila shows them as 0 or 1.
                case SQL_BOOLEAN:
                    b->setType(w, i, SQL_SHORT + 1);
                    b->setLength(w, i, sizeof(short));
                    break;
                // Text, dates, times and blobs keep their own type and length.
                default:
                    b->setType(w, i, tipo + 1);
                    break;
                }
            });
        }
        f.salida = llamar([&](CheckStatusWrapper *w) { return b->getMetadata(w); });
        // The names are replaced only after the whole build has succeeded.
        f.nombres = lista;
    } catch (...) {
        if (b)
            b->release();
        meta->release();
        throw;
    }
    b->release();
    meta->release();
    // Offsets and lengths come from the built message and not from the statement's own, because
    // types and lengths were changed.
    f.largoSalida = llamar([&](CheckStatusWrapper *w) { return f.salida->getMessageLength(w); });
    for (unsigned i = 0; i < n; ++i) {
        ColumnaSalida c;
        c.off = llamar([&](CheckStatusWrapper *w) { return f.salida->getOffset(w, i); });
        c.noff = llamar([&](CheckStatusWrapper *w) { return f.salida->getNullOffset(w, i); });
        c.tipo = llamar([&](CheckStatusWrapper *w) { return f.salida->getType(w, i); }) & ~1u;
        c.largo = llamar([&](CheckStatusWrapper *w) { return f.salida->getLength(w, i); });
        f.columnas.push_back(c);
    }
}

std::shared_ptr<FormaSentencia> formaDe(IStatement *stmt) {
    auto f = std::make_shared<FormaSentencia>();
    unsigned tipo = llamar([&](CheckStatusWrapper *w) { return stmt->getType(w); });
    // A select for update also counts as a select, so it opens a cursor.
    f->esSelect = tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
    f->esDdl = tipo == isc_info_sql_stmt_ddl;
    formaSalida(stmt, *f);
    // The declared input metadata is kept for the statement's life, and entradaPara builds each
    // input message from it.
    f->declarada = llamar([&](CheckStatusWrapper *w) { return stmt->getInputMetadata(w); });
    f->nEntradas = llamar([&](CheckStatusWrapper *w) { return f->declarada->getCount(w); });
    for (unsigned i = 0; i < f->nEntradas; ++i) {
        f->tipoDeclarado.push_back(
            llamar([&](CheckStatusWrapper *w) { return f->declarada->getType(w, i); }) & ~1u);
        f->largoDeclarado.push_back(
            llamar([&](CheckStatusWrapper *w) { return f->declarada->getLength(w, i); }));
        const unsigned td = f->tipoDeclarado.back();
        unsigned porCaracter = 0;
        // Only text inputs get a character count. Other kinds keep 0, which skips the length
        // check.
        if (td == SQL_TEXT || td == SQL_VARYING) {
            switch (llamar([&](CheckStatusWrapper *w) { return f->declarada->getCharSet(w, i); })) {
            case 0: // NONE
            case 1: // OCTETS
            case 2: // ASCII
                porCaracter = 1;
                break;
            case 3: // UNICODE_FSS
                porCaracter = 3;
                break;
            case 4: // UTF8
                porCaracter = 4;
                break;
            default:
                break;
            }
        }
        f->bytesPorCaracter.push_back(porCaracter);
        // Declared bytes divided by bytes per character: a UTF8 VARCHAR(10) declares 40 bytes and
        // so holds 10 characters. An unlisted charset gives 0.
        f->caracteresDeclarados.push_back(porCaracter ? f->largoDeclarado.back() / porCaracter : 0);
    }
    return f;
}

// Frees a statement and ignores any error, so it can run during cleanup and in destructors.
void liberar(IStatement *s) {
    IStatus *st = master()->getStatus();
    CheckStatusWrapper w(st);
    s->free(&w);
    st->dispose();
}

} // namespace

// ---- Conexion: prepared statements

void Conexion::liberarSentencias() {
    // The shape is dropped before its statement is freed. The cached procedure inputs are
    // forgotten as well.
    for (auto &[sql, p] : cache_) {
        p.forma.reset();
        liberar(p.stmt);
    }
    cache_.clear();
    entradas_.clear();
}

void Conexion::cerrar() {
    if (!att_)
        return;
    liberarSentencias();
    IStatus *st = master()->getStatus();
    CheckStatusWrapper w(st);
    att_->detach(&w);
    // When detach fails, the attachment is released instead. Either way att_ is cleared and the
    // connection counts as closed.
    if (w.getState() & IStatus::STATE_ERRORS) {
        att_->release();
    }
    st->dispose();
    att_ = nullptr;
}

IStatement *Conexion::preparada(ITransaction *tra, const QString &sql, bool &propia,
                                std::shared_ptr<FormaSentencia> &forma) {
    if (!att_)
        throw Error(QStringLiteral("No hay conexión con la base de datos."));
    auto it = cache_.find(sql);
    // A cached statement is reused only while no other Sentencia holds it. The caller does not own
    // it and gives it back through devolver.
    if (it != cache_.end() && !it->second.enUso) {
        it->second.enUso = true;
        propia = false;
        forma = it->second.forma;
        return it->second.stmt;
    }
    QByteArray texto = sql.toUtf8();
    IStatement *s = llamar([&](CheckStatusWrapper *w) {
        // Prepared in dialect 3, with its metadata prefetched.
        return att_->prepare(w, tra, 0, texto.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    });
    try {
        forma = formaDe(s);
    } catch (...) {
        liberar(s);
        throw;
    }
    // The same text already running (a nested read) gets a statement of its own.
    propia = it != cache_.end() || cache_.size() >= 500;
    if (!propia)
        cache_.emplace(sql, Preparada{s, true, forma});
    return s;
}

void Conexion::devolver(const QString &sql, IStatement *s) {
    auto it = cache_.find(sql);
    // Only the cached statement itself is marked free, so a separately prepared copy of the same
    // text is not matched.
    if (it != cache_.end() && it->second.stmt == s)
        it->second.enUso = false;
}

QStringList Conexion::entradasProcedimiento(Transaccion &t, const QString &nombre) {
    // Names are looked up upper-cased, the form in which unquoted identifiers are stored in the
    // system tables.
    const QString clave = nombre.toUpper();
    auto it = entradas_.constFind(clave);
    if (it != entradas_.constEnd())
        return *it;
    QStringList r;
    // Input parameters only (type 0), in their declared order.
    for (const Fila &f : t.consultar("select trim(rdb$parameter_name) from rdb$procedure_parameters "
                                     "where rdb$procedure_name = ? and rdb$parameter_type = 0 "
                                     "order by rdb$parameter_number",
                                     {clave}))
        r << f[0].toString();
    // A procedure that does not exist (yet) is asked again next time.
    if (!r.isEmpty() || t.primera("select 1 from rdb$procedures where rdb$procedure_name = ?",
                                  {clave}))
        entradas_.insert(clave, r);
    return r;
}

// ---- Transaccion

Transaccion::Transaccion(Conexion &c) : con_(c), op_() {}
Transaccion::Transaccion(Conexion &c, Opciones o) : con_(c), op_(o) {}

Transaccion::~Transaccion() {
    try {
        rollback();
    } catch (...) {
    }
}

// A changed timeout discards the built parameter block so that the next start builds it again. A
// transaction already running keeps its old timeout.
void Transaccion::fijarTiempoBloqueo(int segundos) {
    if (segundos == op_.tiempoBloqueo)
        return;
    op_.tiempoBloqueo = segundos;
    tpb_.clear();
}

void Transaccion::iniciar() {
    // A running transaction is kept, so repeated calls are harmless.
    if (tra_)
        return;
    if (!con_.abierta())
        throw Error(QStringLiteral("No hay conexión con la base de datos."));
    // The parameter block is built once and reused by every later start.
    if (tpb_.empty()) {
        IXpbBuilder *b = llamar([&](CheckStatusWrapper *w) {
            return master()->getUtilInterface()->getXpbBuilder(w, IXpbBuilder::TPB, nullptr, 0);
        });
        try {
            llamar([&](CheckStatusWrapper *w) {
                b->insertTag(w, op_.soloLectura ? isc_tpb_read : isc_tpb_write);
                // instantanea selects snapshot isolation. Otherwise the isolation is read
                // committed, with or without record versions.
                if (op_.instantanea) {
                    b->insertTag(w, isc_tpb_concurrency);
                } else {
                    b->insertTag(w, isc_tpb_read_committed);
                    b->insertTag(w, op_.sinVersionPrevia ? isc_tpb_no_rec_version
                                                         : isc_tpb_rec_version);
                }
                if (op_.espera) {
                    b->insertTag(w, isc_tpb_wait);
                    // A timeout of 0 or less adds no limit to the wait.
                    if (op_.tiempoBloqueo > 0)
                        b->insertInt(w, isc_tpb_lock_timeout, op_.tiempoBloqueo);
                } else {
                    b->insertTag(w, isc_tpb_nowait);
                }
            });
            const unsigned char *buf =
                llamar([&](CheckStatusWrapper *w) { return b->getBuffer(w); });
            unsigned len = llamar([&](CheckStatusWrapper *w) { return b->getBufferLength(w); });
            tpb_.assign(buf, buf + len);
        } catch (...) {
            b->dispose();
            throw;
        }
        b->dispose();
    }
    tra_ = llamar([&](CheckStatusWrapper *w) {
        return con_.attachment()->startTransaction(w, tpb_.size(), tpb_.data());
    });
}

void Transaccion::commit() {
    if (!tra_)
        return;
    llamar([&](CheckStatusWrapper *w) { tra_->commit(w); });
    // tra_ is cleared only after the commit succeeds. If the commit fails, the transaction stays
    // open for the destructor's rollback.
    tra_ = nullptr;
}

void Transaccion::rollback() {
    if (!tra_)
        return;
    // tra_ is cleared before the rollback, so a failed rollback is not tried again. The handle is
    // released instead.
    ITransaction *t = tra_;
    tra_ = nullptr;
    IStatus *st = master()->getStatus();
    CheckStatusWrapper w(st);
    t->rollback(&w);
    if (w.getState() & IStatus::STATE_ERRORS)
        t->release();
    st->dispose();
}

// Reads every row into memory. The Sentencia and its cursor end with the scope.
QVector<Fila> Transaccion::consultar(const QString &sql, const QVector<QVariant> &params) {
    Sentencia s(*this, sql);
    s.ejecutar(params);
    QVector<Fila> r;
    while (s.siguiente())
        r.push_back(s.fila());
    return r;
}

// Only the first row is fetched, and the Sentencia's destructor closes the cursor.
std::optional<Fila> Transaccion::primera(const QString &sql, const QVector<QVariant> &params) {
    Sentencia s(*this, sql);
    s.ejecutar(params);
    if (s.siguiente())
        return s.fila();
    return std::nullopt;
}

QVariant Transaccion::escalar(const QString &sql, const QVector<QVariant> &params) {
    auto f = primera(sql, params);
    // No row, or a row without columns, gives a null QVariant.
    if (!f || f->columnas() == 0)
        return {};
    return (*f)[0];
}

std::optional<Fila> Transaccion::unica(const QString &sql, const QVector<QVariant> &params) {
    // A local database reads the first row through a cursor. A remote one runs the select as a
    // singleton.
    if (!con_.remota())
        return primera(sql, params);
    Sentencia s(*this, sql);
    if (!s.unica(params))
        return std::nullopt;
    return s.fila();
}

int Transaccion::ejecutar(const QString &sql, const QVector<QVariant> &params) {
    Sentencia s(*this, sql);
    s.ejecutar(params);
    return s.filasAfectadas();
}

void Transaccion::escribir(const QString &sql, const QVector<QVariant> &params) {
    Sentencia s(*this, sql);
    // Same as ejecutar, but the affected count is not asked for.
    s.ejecutar(params, false);
}

Fila Transaccion::procedimiento(const QString &nombre,
                                const QVector<QPair<QString, QVariant>> &entradas) {
    asegurarActiva();
    // The caller names its inputs; they must be the procedure's own, in its declared order.
    const QStringList declarados = con_.entradasProcedimiento(*this, nombre);
    // A count mismatch fails before anything is prepared. A procedure that declares A and B,
    // called with only A, throws naming 2 and 1.
    if (declarados.size() != entradas.size())
        throw Error(QStringLiteral("El procedimiento %1 espera %2 parámetros y recibió %3.")
                        .arg(nombre)
                        .arg(declarados.size())
                        .arg(entradas.size()));
    QVector<QVariant> valores;
    QStringList marcas;
    for (int i = 0; i < entradas.size(); ++i) {
        const QString &d = declarados[i];
        // Names are compared without regard to case, and the first name out of place throws.
        if (d.compare(entradas[i].first, Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("Parámetro %1 de %2 fuera de orden (se esperaba %3).")
                            .arg(entradas[i].first, nombre, d));
        valores.push_back(entradas[i].second);
        marcas << QStringLiteral("?");
    }
    // A procedure without inputs takes no parentheses.
    Sentencia s(*this, marcas.isEmpty() ? QStringLiteral("execute procedure %1").arg(nombre)
                                        : QStringLiteral("execute procedure %1(%2)")
                                              .arg(nombre, marcas.join(',')));
    s.ejecutar(valores);
    // ejecutar has already read the output row, and a procedure without outputs gives a row with
    // no values.
    return s.fila();
}

// ---- Sentencia

Sentencia::Sentencia(Transaccion &t, const QString &sql) : t_(t), sql_(sql) {
    t_.asegurarActiva();
    // propia_ and forma_ are filled in by preparada.
    stmt_ = t_.conexion().preparada(t_.handle(), sql_, propia_, forma_);
    // The output buffer is sized once to the message length, and every row is decoded from it.
    bufSalida_.assign(forma_->largoSalida, 0);
}

// An owned statement is freed; a cached one is returned for reuse.
Sentencia::~Sentencia() {
    cerrar();
    if (propia_)
        liberar(stmt_);
    else if (stmt_)
        t_.conexion().devolver(sql_, stmt_);
}

QStringList Sentencia::columnas() const {
    return *forma_->nombres;
}

void Sentencia::cerrar() {
    if (cursor_) {
        IStatus *st = master()->getStatus();
        CheckStatusWrapper w(st);
        // When close fails, the cursor is released instead, and cursor_ is cleared either way.
        cursor_->close(&w);
        if (w.getState() & IStatus::STATE_ERRORS)
            cursor_->release();
        st->dispose();
        cursor_ = nullptr;
    }
}

namespace {

// Each kind's letter goes into the input-message key, so the same kinds and sizes reuse one
// message.
enum Clase : char {
    Nulo = 'N',
    Entero = 'I',
    Logico = 'B',
    Doble = 'D',
    FechaHora = 'T',
    Fecha = 'F',
    Hora = 'H',
    Texto = 'S'
};

// A null QVariant is Nulo whatever its type.
Clase claseDe(const QVariant &v) {
    if (v.isNull())
        return Nulo;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return Entero;
    case QMetaType::Bool:
        return Logico;
    case QMetaType::Double:
    case QMetaType::Float:
        return Doble;
    case QMetaType::QDateTime:
        return FechaHora;
    case QMetaType::QDate:
        return Fecha;
    case QMetaType::QTime:
        return Hora;
    // Any unlisted type, QString and QByteArray included, is sent as text through toString.
    default:
        return Texto;
    }
}

// The input message for these values: built once for each set of kinds and text sizes (a text
// that fits the declared column takes the column's size, so the usual calls share one).
const EntradaArmada &entradaPara(FormaSentencia &f, const QVector<QVariant> &params,
                                 std::vector<Clase> &clases, std::vector<QByteArray> &textos) {
    const unsigned n = f.nEntradas;
    QByteArray clave;
    std::vector<unsigned> largos(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        clases[i] = claseDe(params[i]);
        clave += char(clases[i]);
        if (clases[i] != Texto)
            continue;
        const QString texto = params[i].toString();
        textos[i] = texto.toUtf8();
        if (f.caracteresDeclarados[i] > 0) {
            // Refused here with the real figures: past the column's room the engine counts only
            // the bytes it converted, so its own "actual" length is wrong for a long text.
            QString sinBlancos = texto;
            // Trailing blanks are not counted.
            while (sinBlancos.endsWith(u' '))
                sinBlancos.chop(1);
            // Single-byte charsets count UTF-8 bytes and the others count code points, so "año" is
            // 4 bytes but 3 characters.
            const qsizetype largo = f.bytesPorCaracter[i] == 1 ? sinBlancos.toUtf8().size()
                                                               : sinBlancos.toUcs4().size();
            // Thrown with isc_string_truncation, so callers see the same code as for an engine
            // truncation.
            if (largo > qsizetype(f.caracteresDeclarados[i]))
                throw Error(QStringLiteral("arithmetic exception, numeric overflow, or string "
                                           "truncation; string right truncation; expected "
                                           "length %1, actual %2")
                                .arg(f.caracteresDeclarados[i])
                                .arg(largo),
                            isc_string_truncation);
        }
        // At least 1, so an empty text still gets a nonzero VARCHAR length.
        unsigned l = std::max<unsigned>(1, textos[i].size());
        const unsigned td = f.tipoDeclarado[i];
        // A text that fits a declared text column takes the column's full length. Into a 40-byte
        // column, "abc" and "abcdef" are both keyed as 40 and share one message.
        if ((td == SQL_TEXT || td == SQL_VARYING) && l <= f.largoDeclarado[i])
            l = f.largoDeclarado[i];
        largos[i] = l;
        clave += QByteArray::number(l) + ',';
    }
    for (const auto &e : f.entradas)
        if (e.clave == clave)
            return e;
    // At 16 cached messages all of them are dropped and building starts over, so no more than 16
    // are kept.
    if (f.entradas.size() >= 16) {
        for (auto &e : f.entradas)
            e.meta->release();
        f.entradas.clear();
    }
    IMetadataBuilder *b =
        llamar([&](CheckStatusWrapper *w) { return f.declarada->getBuilder(w); });
    EntradaArmada e;
    e.clave = clave;
    try {
        for (unsigned i = 0; i < n; ++i) {
            llamar([&](CheckStatusWrapper *w) {
                switch (clases[i]) {
                case Nulo:
                    // A null keeps the declared type, and only its null flag is sent.
                    b->setType(w, i, f.tipoDeclarado[i] + 1);
                    break;
                case Entero:
                    b->setType(w, i, SQL_INT64 + 1);
                    b->setLength(w, i, sizeof(ISC_INT64));
                    b->setScale(w, i, 0);
                    break;
                case Logico:
                    b->setType(w, i, SQL_SHORT + 1);
                    b->setLength(w, i, sizeof(short));
                    b->setScale(w, i, 0);
                    break;
                case Doble:
                    b->setType(w, i, SQL_DOUBLE + 1);
                    b->setLength(w, i, sizeof(double));
                    b->setScale(w, i, 0);
                    break;
                case FechaHora:
                    b->setType(w, i, SQL_TIMESTAMP + 1);
                    b->setLength(w, i, sizeof(ISC_TIMESTAMP));
                    break;
                case Fecha:
                    b->setType(w, i, SQL_TYPE_DATE + 1);
                    b->setLength(w, i, sizeof(ISC_DATE));
                    break;
                case Hora:
                    b->setType(w, i, SQL_TYPE_TIME + 1);
                    b->setLength(w, i, sizeof(ISC_TIME));
                    break;
                case Texto:
                    b->setType(w, i, SQL_VARYING + 1);
                    b->setLength(w, i, largos[i]);
                    // Texts always go as UTF8 VARCHAR, whatever the column's charset.
                    b->setCharSet(w, i, 4); // UTF8
                    b->setScale(w, i, 0);
                    break;
                }
            });
        }
        e.meta = llamar([&](CheckStatusWrapper *w) { return b->getMetadata(w); });
    } catch (...) {
        b->release();
        throw;
    }
    b->release();
    // The length and offsets are read from the built message and stored with it, so llenarEntrada
    // needs no further engine calls.
    e.largo = llamar([&](CheckStatusWrapper *w) { return e.meta->getMessageLength(w); });
    for (unsigned i = 0; i < n; ++i) {
        e.off.push_back(llamar([&](CheckStatusWrapper *w) { return e.meta->getOffset(w, i); }));
        e.noff.push_back(
            llamar([&](CheckStatusWrapper *w) { return e.meta->getNullOffset(w, i); }));
    }
    f.entradas.push_back(std::move(e));
    return f.entradas.back();
}

// Fills `buf` with the values in the layout of `e`.
void llenarEntrada(const EntradaArmada &e, const QVector<QVariant> &params,
                   const std::vector<Clase> &clases, const std::vector<QByteArray> &textos,
                   std::vector<unsigned char> &buf) {
    // The buffer is zeroed to the message length. Each value goes to its offset, with its null
    // flag 0 unless the value is null.
    buf.assign(e.largo, 0);
    IUtil *util = master()->getUtilInterface();
    for (size_t i = 0; i < clases.size(); ++i) {
        unsigned char *p = buf.data() + e.off[i];
        short *nulo = reinterpret_cast<short *>(buf.data() + e.noff[i]);
        const QVariant &v = params[int(i)];
        *nulo = 0;
        switch (clases[i]) {
        case Nulo:
            *nulo = -1;
            break;
        case Entero: {
            ISC_INT64 x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case Logico: {
            short x = v.toBool() ? 1 : 0;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case Doble: {
            double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case FechaHora: {
            QDateTime dt = v.toDateTime();
            QDate d = dt.date();
            QTime t = dt.time();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = util->encodeDate(d.year(), d.month(), d.day());
            // The engine's time fraction is in ten-thousandths of a second, so milliseconds are
            // multiplied by ten: 250 ms becomes 2500.
            ts.timestamp_time = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            std::memcpy(p, &ts, sizeof ts);
            break;
        }
        case Fecha: {
            QDate d = v.toDate();
            ISC_DATE x = util->encodeDate(d.year(), d.month(), d.day());
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case Hora: {
            QTime t = v.toTime();
            ISC_TIME x = util->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case Texto: {
            const QByteArray &s = textos[i];
            // A VARYING value is a 16-bit length followed by its bytes.
            unsigned short l = static_cast<unsigned short>(s.size());
            std::memcpy(p, &l, sizeof l);
            std::memcpy(p + sizeof l, s.constData(), s.size());
            break;
        }
        }
    }
}

QVariant leerBlob(IAttachment *att, ITransaction *tra, ISC_QUAD id) {
    // Reads the blob in 8 KB pieces and always returns the bytes decoded as UTF-8 text.
    IBlob *blob = llamar([&](CheckStatusWrapper *w) { return att->openBlob(w, tra, &id, 0, nullptr); });
    QByteArray datos;
    char trozo[8192];
    for (;;) {
        unsigned leido = 0;
        IStatus *st = master()->getStatus();
        CheckStatusWrapper w(st);
        int r = blob->getSegment(&w, sizeof trozo, trozo, &leido);
        bool error = w.getState() & IStatus::STATE_ERRORS;
        st->dispose();
        if (error) {
            blob->release();
            throw Error(QStringLiteral("No se pudo leer un dato largo."));
        }
        // RESULT_SEGMENT means the piece filled the buffer and the segment continues. Any other
        // result ends the read.
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            datos.append(trozo, leido);
        else
            break;
    }
    llamar([&](CheckStatusWrapper *w) { blob->close(w); });
    return QString::fromUtf8(datos);
}

} // namespace

std::pair<IMessageMetadata *, void *> Sentencia::preparar(const QVector<QVariant> &params) {
    // Any cursor left from an earlier run is closed first.
    cerrar();
    if (falla)
        falla(sql_);
    t_.asegurarActiva();
    FormaSentencia &f = *forma_;
    // The parameter count must match the declared inputs exactly.
    if (f.nEntradas != static_cast<unsigned>(params.size()))
        throw Error(QStringLiteral("La sentencia espera %1 parámetros y recibió %2.")
                        .arg(f.nEntradas)
                        .arg(params.size()));
    // Without inputs, no metadata and no buffer are passed.
    if (f.nEntradas == 0)
        return {nullptr, nullptr};
    std::vector<Clase> clases(f.nEntradas);
    std::vector<QByteArray> textos(f.nEntradas);
    const EntradaArmada &e = entradaPara(f, params, clases, textos);
    llenarEntrada(e, params, clases, textos, bufEntrada_);
    // The buffer belongs to the Sentencia, so the pointer stays valid until the next preparar.
    return {e.meta, bufEntrada_.data()};
}

void Sentencia::ejecutar(const QVector<QVariant> &params, bool contar) {
    const auto [meta, in] = preparar(params);
    FormaSentencia &f = *forma_;
    ITransaction *tra = t_.handle();
    // A select opens a cursor that siguiente reads, and its affected count is 0.
    if (f.esSelect) {
        cursor_ = llamar([&](CheckStatusWrapper *w) {
            return stmt_->openCursor(w, tra, meta, in, f.salida, 0);
        });
        afectadas_ = 0;
        return;
    }
    // Other statements with output, such as execute procedure, fill one row directly.
    bool hayFila = f.salida != nullptr;
    llamar([&](CheckStatusWrapper *w) {
        stmt_->execute(w, tra, meta, in, f.salida, hayFila ? bufSalida_.data() : nullptr);
    });
    afectadas_ = contar ? static_cast<int>(llamar([&](CheckStatusWrapper *w) {
        return stmt_->getAffectedRecords(w);
    }))
                        : 0;
    fila_ = hayFila ? leerFila(bufSalida_.data()) : Fila(f.nombres, {});
    // Any DDL drops the cached procedure inputs, because a procedure may have been created or
    // altered.
    if (f.esDdl)
        t_.conexion().olvidarProcedimientos();
}

bool Sentencia::unica(const QVector<QVariant> &params) {
    const auto [meta, in] = preparar(params);
    FormaSentencia &f = *forma_;
    // Only a select can be run as a singleton.
    if (!f.esSelect)
        throw Error(QStringLiteral("Sentencia sin filas leída como una fila: %1").arg(sql_));
    afectadas_ = 0;
    try {
        llamar([&](CheckStatusWrapper *w) {
            stmt_->execute(w, t_.handle(), meta, in, f.salida, bufSalida_.data());
        });
    } catch (const Error &e) {
        // A singleton select that finds nothing ends its stream at once.
        if (e.gdscode() != isc_stream_eof)
            throw;
        fila_ = Fila(f.nombres, {});
        return false;
    }
    // The row is decoded from the buffer the execute filled.
    fila_ = leerFila(bufSalida_.data());
    return true;
}

bool Sentencia::siguiente() {
    if (!cursor_)
        return false;
    int r = llamar([&](CheckStatusWrapper *w) { return cursor_->fetchNext(w, bufSalida_.data()); });
    // Any result other than RESULT_OK ends the stream and closes the cursor, so later calls return
    // false.
    if (r != IStatus::RESULT_OK) {
        cerrar();
        return false;
    }
    fila_ = leerFila(bufSalida_.data());
    return true;
}

Fila Sentencia::leerFila(const unsigned char *buf) {
    const auto &cols = forma_->columnas;
    QVector<QVariant> vals;
    vals.reserve(int(cols.size()));
    IUtil *util = master()->getUtilInterface();
    for (const ColumnaSalida &c : cols) {
        const unsigned tipo = c.tipo, largo = c.largo;
        const unsigned char *p = buf + c.off;
        // A nonzero null flag gives a null QVariant.
        if (*reinterpret_cast<const short *>(buf + c.noff)) {
            vals.push_back(QVariant());
            continue;
        }
        switch (tipo) {
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, p, sizeof x);
            // 64-bit values that fit 32 bits come back as int, so 42 is an int and 5000000000 a
            // qlonglong.
            if (x >= INT32_MIN && x <= INT32_MAX)
                vals.push_back(static_cast<int>(x));
            else
                vals.push_back(static_cast<qlonglong>(x));
            break;
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, p, sizeof x);
            vals.push_back(static_cast<int>(x));
            break;
        }
        case SQL_DOUBLE: {
            double x;
            std::memcpy(&x, p, sizeof x);
            vals.push_back(x);
            break;
        }
        case SQL_TEXT: {
            // CHAR values arrive padded, and trailing blanks are removed.
            QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), largo);
            while (s.endsWith(' '))
                s.chop(1);
            vals.push_back(s);
            break;
        }
        case SQL_VARYING: {
            unsigned short l;
            std::memcpy(&l, p, sizeof l);
            vals.push_back(QString::fromUtf8(reinterpret_cast<const char *>(p + 2), l));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            unsigned y, m, d, h, mi, s, f;
            util->decodeDate(ts.timestamp_date, &y, &m, &d);
            util->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            // The fraction is in ten-thousandths of a second, so it is divided by ten to give
            // milliseconds.
            vals.push_back(QDateTime(QDate(y, m, d), QTime(h, mi, s, f / 10)));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            unsigned y, m, d;
            util->decodeDate(x, &y, &m, &d);
            vals.push_back(QDate(y, m, d));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            unsigned h, mi, s, f;
            util->decodeTime(x, &h, &mi, &s, &f);
            vals.push_back(QTime(h, mi, s, f / 10));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // Blobs are read while the row is decoded, within the same transaction.
            vals.push_back(leerBlob(t_.conexion().attachment(), t_.handle(), id));
            break;
        }
        default:
            // Any other type gives null.
            vals.push_back(QVariant());
            break;
        }
    }
    return Fila(forma_->nombres, std::move(vals));
}

// ---- process-wide engine settings

namespace {
// A pipe that carries signal numbers from the handler to the event loop.
int tuboSenal[2] = {-1, -1};

void alRecibirSenal(int sig) {
    // Only async-signal-safe work here; the engine is shut down from the event loop.
    char c = static_cast<char>(sig);
    // A failed write ends the process at once with status 1.
    if (write(tuboSenal[1], &c, 1) < 0)
        _exit(1);
}
} // namespace

void instalarManejoSenales() {
    // The engine sets its own handlers when it first attaches; this runs again after that.
    if (tuboSenal[0] < 0) {
        // The pipe and its notifier are made only once, and later calls just install the handlers
        // again.
        if (pipe(tuboSenal) != 0)
            return;
        auto *notificador = new QSocketNotifier(tuboSenal[0], QSocketNotifier::Read, qApp);
        QObject::connect(notificador, &QSocketNotifier::activated, [] {
            // Without a time limit the engine waits for ever on the open attachment.
            fb_shutdown(3000, fb_shutrsn_signal);
            _exit(0);
        });
    }
    struct sigaction sa {};
    sa.sa_handler = alRecibirSenal;
    sigemptyset(&sa.sa_mask);
    // SIGTERM and SIGINT both go through the pipe.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void fijarCarpetaBloqueos(const QString &carpeta) {
    // conectar and carpetaSinEspacio both read this variable.
    qputenv("FIREBIRD_LOCK", carpeta.toLocal8Bit());
}

} // namespace bd
