/*
 * Reads and writes Paradox tables through pxlib, loaded at run time with dlopen. cargar fills one
 * static table of pxlib functions once per process, and iniciar turns a load failure into an error
 * text. recorrer opens a table inside a Documento guard, which closes and deletes the pxlib handle
 * on every return path. It converts each record with valor, frees it with liberar, and hands the
 * Registro to a callback that may stop the scan; Buscar and Leer are two such callbacks. Crear
 * builds field descriptors and rows with the document's allocator and inserts the rows in order.
 */
#include "platform/Paradox.h"

#include <QFile>

#include <cstring>
#include <type_traits>

#include <dlfcn.h>

extern "C" {
#include <paradox.h>
}

namespace paradox {

namespace {
// pxlib and the libraries it brings (GSF, XML, GLib's objects) are loaded when a Paradox
// table is first read or written: a start that reads none does not pay for them.
#define MORVANTA_PX_FUNCIONES(X)                                                                   \
    X(PX_boot)                                                                                     \
    X(PX_new) X(PX_open_file) X(PX_create_file) X(PX_insert_record) X(PX_retrieve_record)          \
        X(PX_close) X(PX_delete) X(PX_get_fields) X(PX_get_num_fields) X(PX_get_num_records)       \
            X(PX_set_value)

// The function list expands into one pointer per pxlib function, typed from that function's
// declaration in paradox.h.
struct Px {
#define MORVANTA_PX(f) decltype(&::f) f = nullptr;
    MORVANTA_PX_FUNCIONES(MORVANTA_PX)
#undef MORVANTA_PX
};

const Px *cargar() {
    // The static local is initialised once, so the library is loaded at most once. A failed load
    // is cached as nullptr too, so later calls return nullptr without retrying.
    static const Px *cargada = []() -> const Px * {
        void *h = ::dlopen("libpx.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return nullptr;
        // The table is static, so the pointer returned outlives the lambda.
        static Px p;
        bool completa = true;
        auto resolver = [&](auto &f, const char *nombre) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(::dlsym(h, nombre));
            // If any symbol is missing, the whole table is refused rather than left half filled.
            completa = completa && f;
        };
#define MORVANTA_PX(f) resolver(p.f, #f);
        MORVANTA_PX_FUNCIONES(MORVANTA_PX)
#undef MORVANTA_PX
        if (!completa)
            return nullptr;
        // PX_boot runs once, and only after every function has resolved.
        p.PX_boot();
        return &p;
    }();
    return cargada;
}

// The loaded library, or nullptr with the reason in `error`.
const Px *iniciar(QString *error) {
    const Px *p = cargar();
    if (!p && error)
        *error = QStringLiteral("no se pudo cargar la biblioteca de tablas Paradox (libpx.so.0)");
    return p;
}

struct Documento {
    // PX_new may return null; the destructor and recorrer both check `doc` before using it.
    explicit Documento(const Px &p) : px(p), doc(p.PX_new()) {}
    const Px &px;
    pxdoc_t *doc;
    // This is set only after the file is opened or created, so PX_close runs only on an open file.
    bool abierto = false;
    ~Documento() {
        if (doc) {
            if (abierto)
                px.PX_close(doc);
            px.PX_delete(doc);
        }
    }
};

// Alpha becomes Latin-1 text, trimmed; Short, Long and AutoInc become qlonglong; Logical becomes
// bool; Number and Currency become double. A null value and every other field kind come back as a
// null QVariant.
QVariant valor(pxdoc_t *doc, pxfield_t *f, pxval_t *v) {
    if (!v || v->isnull)
        return {};
    switch (f->px_ftype) {
    case pxfAlpha:
        return QString::fromLatin1(v->value.str.val, v->value.str.len).trimmed();
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        // A null Long reads as the smallest value.
        if (v->value.lval == -2147483648L)
            return {};
        return qlonglong(v->value.lval);
    case pxfLogical:
        return v->value.lval != 0;
    case pxfNumber:
    case pxfCurrency:
        return v->value.dval;
    default:
        (void)doc;
        return {};
    }
}

// Frees a retrieved record through the document's free hook: first the text buffer of Alpha and
// memo values, then each value, then the array.
void liberar(pxdoc_t *doc, pxval_t **vals, int n) {
    if (!vals)
        return;
    for (int i = 0; i < n; ++i) {
        if (!vals[i])
            continue;
        if ((vals[i]->type == pxfAlpha || vals[i]->type == pxfMemoBLOb) && vals[i]->value.str.val)
            doc->free(doc, vals[i]->value.str.val);
        doc->free(doc, vals[i]);
    }
    doc->free(doc, vals);
}

template <typename F> bool recorrer(const QString &archivo, QString *error, F &&porRegistro) {
    if (!QFile::exists(archivo)) {
        if (error)
            *error = "no existe " + archivo;
        return false;
    }
    const Px *px = iniciar(error);
    if (!px)
        return false;
    Documento d(*px);
    if (!d.doc || px->PX_open_file(d.doc, QFile::encodeName(archivo).constData()) < 0) {
        if (error)
            *error = "no se pudo abrir " + archivo;
        return false;
    }
    d.abierto = true;
    const int n = px->PX_get_num_fields(d.doc);
    pxfield_t *campos = px->PX_get_fields(d.doc);
    const int registros = px->PX_get_num_records(d.doc);
    // A record that cannot be retrieved is skipped, and the scan still counts as a success.
    for (int r = 0; r < registros; ++r) {
        pxval_t **vals = px->PX_retrieve_record(d.doc, r);
        if (!vals)
            continue;
        Registro reg;
        for (int i = 0; i < n; ++i)
            reg.insert(QString::fromLatin1(campos[i].px_fname), valor(d.doc, &campos[i], vals[i]));
        // The key is the first field's value, taken before `vals` is freed.
        QVariant clave = vals[0] ? valor(d.doc, &campos[0], vals[0]) : QVariant();
        liberar(d.doc, vals, n);
        // A callback returning false ends the scan early; recorrer still returns true.
        if (!porRegistro(reg, clave))
            break;
    }
    return true;
}
} // namespace

std::optional<Registro> Buscar(const QString &archivo, const QString &clave, QString *error) {
    std::optional<Registro> hallado;
    const QString buscada = clave.trimmed();
    if (!recorrer(archivo, error, [&](const Registro &r, const QVariant &k) {
            // Keys compare as trimmed text, so an integer key 42 matches the text "42".
            if (k.toString().trimmed() != buscada)
                return true;
            hallado = r;
            return false;
        }))
        return std::nullopt;
    // A readable table without the key clears `error`, so callers can tell an absent key (empty
    // error) from a read failure (message).
    if (!hallado && error)
        *error = {};
    return hallado;
}

std::optional<QVector<Registro>> Leer(const QString &archivo, QString *error) {
    QVector<Registro> todos;
    if (!recorrer(archivo, error, [&](const Registro &r, const QVariant &) {
            todos.append(r);
            return true;
        }))
        return std::nullopt;
    return todos;
}

bool Crear(const QString &archivo, const QVector<Campo> &campos,
           const QVector<QVector<QVariant>> &filas, QString *error) {
    const Px *px = iniciar(error);
    if (!px)
        return false;
    Documento d(*px);
    const int n = campos.size();
    auto *pxf = static_cast<pxfield_t *>(
        d.doc->malloc(d.doc, n * sizeof(pxfield_t), const_cast<char *>("campos")));
    for (int i = 0; i < n; ++i) {
        QByteArray nombre = campos[i].nombre.toLatin1();
        pxf[i].px_fname = static_cast<char *>(
            d.doc->malloc(d.doc, nombre.size() + 1, const_cast<char *>("nombre")));
        std::memcpy(pxf[i].px_fname, nombre.constData(), nombre.size() + 1);
        pxf[i].px_fdc = 0;
        switch (campos[i].tipo) {
        case Campo::Alfa:
            pxf[i].px_ftype = pxfAlpha;
            // Only Alpha takes its length from Campo::largo. The other kinds use fixed widths of
            // 2, 4, 8 and 1 bytes.
            pxf[i].px_flen = campos[i].largo;
            break;
        case Campo::Corto:
            pxf[i].px_ftype = pxfShort;
            pxf[i].px_flen = 2;
            break;
        case Campo::Largo:
            pxf[i].px_ftype = pxfLong;
            pxf[i].px_flen = 4;
            break;
        case Campo::Numero:
            pxf[i].px_ftype = pxfNumber;
            pxf[i].px_flen = 8;
            break;
        case Campo::Logico:
            pxf[i].px_ftype = pxfLogical;
            pxf[i].px_flen = 1;
            break;
        }
    }
    if (px->PX_create_file(d.doc, pxf, n, QFile::encodeName(archivo).constData(),
                           pxfFileTypIndexDB) < 0) {
        if (error)
            *error = "no se pudo crear " + archivo;
        return false;
    }
    d.abierto = true;
    // The table is created as keyed, with one key field: the first.
    px->PX_set_value(d.doc, "numprimkeys", 1);
    for (const auto &fila : filas) {
        auto **vals = static_cast<pxval_t **>(
            d.doc->malloc(d.doc, n * sizeof(pxval_t *), const_cast<char *>("fila")));
        // Alpha values point into these Latin-1 buffers, which must live until PX_insert_record
        // returns. Only the value structs and the array are freed afterwards.
        QVector<QByteArray> textos(n);
        for (int i = 0; i < n; ++i) {
            MAKE_PXVAL(d.doc, vals[i]);
            // A row shorter than the field list gets nulls for its missing trailing fields; extra
            // entries are ignored.
            const QVariant &v = i < fila.size() ? fila[i] : QVariant();
            vals[i]->type = pxf[i].px_ftype;
            vals[i]->isnull = v.isNull();
            if (v.isNull())
                continue;
            switch (campos[i].tipo) {
            case Campo::Alfa:
                textos[i] = v.toString().toLatin1();
                vals[i]->value.str.val = textos[i].data();
                vals[i]->value.str.len = textos[i].size();
                break;
            case Campo::Corto:
            case Campo::Largo:
            case Campo::Logico:
                // Logical is stored through lval like the integer kinds, so true becomes 1.
                vals[i]->value.lval = v.toLongLong();
                break;
            case Campo::Numero:
                vals[i]->value.dval = v.toDouble();
                break;
            }
        }
        int r = px->PX_insert_record(d.doc, vals);
        for (int i = 0; i < n; ++i)
            d.doc->free(d.doc, vals[i]);
        d.doc->free(d.doc, vals);
        // A failed insert stops at that row, and rows already inserted stay in the file.
        if (r < 0) {
            if (error)
                *error = "no se pudo escribir en " + archivo;
            return false;
        }
    }
    return true;
}

} // namespace paradox
