#include "core/DatosBusqueda.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <QSet>

namespace Busqueda {

FormasPalabra Formas(const QString &palabra) {
    FormasPalabra f;
    f.minusculas = palabra.toLower();
    f.capital = f.minusculas;
    if (!f.capital.isEmpty())
        f.capital[0] = f.capital[0].toUpper();
    f.mayusculas = f.minusculas.toUpper();
    return f;
}

bool Contiene(const QString &texto, const FormasPalabra &f) {
    return texto.contains(f.minusculas) || texto.contains(f.capital) ||
           texto.contains(f.mayusculas);
}

QString PatronContiene(const QString &palabra) {
    QString p;
    p.reserve(palabra.size() * 2 + 2);
    p += u'%';
    for (QChar c : palabra) {
        if (c == u'%' || c == u'_' || c == u'\\')
            p += u'\\';
        p += c;
    }
    p += u'%';
    return p;
}

bool ConFiltroPrevio(const FormasPalabra &f) {
    if (f.mayusculas.size() != f.minusculas.size() || f.capital.size() != f.minusculas.size())
        return false;
    for (QChar c : f.minusculas)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace Busqueda

namespace DatosBusqueda {

namespace {

// The pattern is wider than any column, so a long word is no string overflow.
const char *const Como = " like cast(? as varchar(500)) escape '\\'";

// The shown rows, read by key in the order of the keys: `claves` holds them one after another,
// each padded to the code's width.
const char *const ProductosPorClave = R"(
execute block (claves varchar(400) = ?, n integer = ?)
returns (CODIDBASICO char(4), DESCRIPCION varchar(50), PRECIOVENTA double precision) as
  declare i integer = 0;
begin
  while (i < n) do begin
    for select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT
        where CODIDBASICO = substring(:claves from :i * 4 + 1 for 4)
        into :CODIDBASICO, :DESCRIPCION, :PRECIOVENTA do
      suspend;
    i = i + 1;
  end
end)";
constexpr int AnchoCodigo = 4;

// A stretch of the list read in the index's order from its first description on.
const char *const ProductosDesde =
    "select first ? CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT where DESCRIPCION >= ? "
    "order by DESCRIPCION, CODIDBASICO";
// The shown rows are read this many at a time, in one statement.
constexpr int PorLectura = ModeloTabla::Tanda;

// The descriptions one connection read last, with what tells whether they still hold.
struct Vigentes {
    QString base;
    const void *enlace = nullptr;
    qint64 marca = -1;
    std::shared_ptr<const ListaDescripciones> lista;
};

std::shared_ptr<const ListaDescripciones> descripciones(bd::Conexion &c, qint64 marca,
                                                       bool &releidas) {
    // The screens run on one thread.
    static std::map<const bd::Conexion *, Vigentes> porConexion;
    Vigentes &v = porConexion[&c];
    if (v.lista && v.marca == marca && v.enlace == c.attachment() &&
        v.base == c.parametros().baseDatos) {
        releidas = false;
        return v.lista;
    }
    releidas = true;
    {
        // A change counted before `marca` wrote its row first: reading every row without the
        // last committed version waits for the changes still open.
        bd::Transaccion espera(c, {.soloLectura = true, .sinVersionPrevia = true});
        espera.escalar("select count(*) from MAESPRDT");
        espera.commit();
    }
    bd::Transaccion t(c, {.soloLectura = true, .instantanea = true});
    auto lista = ListaDescripciones::Leer(t);
    t.commit();
    v = {c.parametros().baseDatos, c.attachment(), marca, std::move(lista)};
    return v.lista;
}

// The products that hold a word: found in the descriptions in memory, then read from the
// database in one snapshot and checked again there, so a list read before a change never
// shows a wrong row.
class PorPalabra : public FuenteFilas {
public:
    PorPalabra(bd::Conexion &c, const QString &palabra)
        : lectura_(c, {.soloLectura = true, .instantanea = true}), formas_(Busqueda::Formas(palabra)),
          texto_(formas_) {
        lectura_.iniciar();
        const qint64 marca = MarcaDescripciones(lectura_);
        bool releidas = false;
        lista_ = descripciones(c, marca, releidas);
        // This view must see at least what the list saw.
        if (releidas) {
            lectura_.rollback();
            lectura_.iniciar();
        }
    }
    QStringList columnas() const override {
        return {QStringLiteral("CODIDBASICO"), QStringLiteral("DESCRIPCION"),
                QStringLiteral("PRECIOVENTA")};
    }
    bool traer(QVector<bd::Fila> &filas, int n) override {
        for (int puestas = 0; puestas < n && !fin_;) {
            QVector<int> halladas;
            while (halladas.size() < std::min(PorLectura, n - puestas)) {
                const int r = lista_->siguiente(recorrido_, texto_);
                if (r < 0) {
                    fin_ = true;
                    break;
                }
                halladas << r;
            }
            if (halladas.isEmpty())
                break;
            QVector<bd::Fila> leidas;
            // Matches close together (a common word) come cheapest as a stretch of the index.
            if (halladas.last() - halladas.first() < 2 * halladas.size())
                leidas = porTramo(halladas);
            if (leidas.size() != halladas.size())
                leidas = porClave(halladas);
            for (const bd::Fila &f : leidas)
                if (Busqueda::Contiene(f[1].toString(), formas_)) {
                    filas.push_back(f);
                    ++puestas;
                }
        }
        return !fin_;
    }

private:
    // The rows of the list's rows `r`, in their order, from one walk of the index; fewer when
    // the database no longer has them all in that stretch.
    QVector<bd::Fila> porTramo(const QVector<int> &r) {
        QSet<QString> buscadas;
        for (int i : r)
            buscadas.insert(lista_->codigo(i));
        const int antes = lista_->igualesAntes(r.first());
        bd::Sentencia s(lectura_, QString::fromLatin1(ProductosDesde));
        s.ejecutar({antes + r.last() - r.first() + 1, lista_->descripcion(r.first())});
        QVector<bd::Fila> leidas;
        while (s.siguiente())
            if (buscadas.contains(s.fila()[0].toString()))
                leidas << s.fila();
        return leidas;
    }
    // The same by key, for matches far apart.
    QVector<bd::Fila> porClave(const QVector<int> &r) {
        QString claves;
        for (int i : r)
            claves += lista_->codigo(i).leftJustified(AnchoCodigo, u' ', true);
        bd::Sentencia s(lectura_, QString::fromLatin1(ProductosPorClave));
        s.ejecutar({claves, int(r.size())});
        QVector<bd::Fila> leidas;
        while (s.siguiente())
            leidas << s.fila();
        return leidas;
    }
    bd::Transaccion lectura_;
    Busqueda::FormasPalabra formas_;
    FormasTexto texto_;
    std::shared_ptr<const ListaDescripciones> lista_;
    ListaDescripciones::Recorrido recorrido_;
    bool fin_ = false;
};

} // namespace

Consulta Clientes() {
    return {QStringLiteral("select RUT, CODINTDEUDOR, NOMBRE from MAESDEUR order by NOMBRE"), {}};
}

Consulta ClientesPorPalabra(const QString &palabra) {
    const auto f = Busqueda::Formas(palabra);
    QVector<QVariant> patrones = {Busqueda::PatronContiene(f.minusculas),
                                  Busqueda::PatronContiene(f.capital),
                                  Busqueda::PatronContiene(f.mayusculas)};
    const QString como = QStringLiteral("NOMBRE") + QString::fromLatin1(Como);
    QString donde = QStringLiteral("(%1 or %1 or %1)").arg(como);
    // One test without regard to case first: most rows fail it and skip the three.
    if (Busqueda::ConFiltroPrevio(f)) {
        patrones.prepend(f.minusculas);
        donde = "NOMBRE containing cast(? as varchar(500)) and " + donde;
    }
    return {"select RUT, CODINTDEUDOR, NOMBRE from MAESDEUR where " + donde +
                " order by NOMBRE, RUT",
            patrones};
}

Consulta Productos() {
    return {QStringLiteral(
                "select CODIDBASICO, DESCRIPCION, PRECIOVENTA from MAESPRDT order by CODIDBASICO"),
            {}};
}

Consulta Codigos() {
    return {QStringLiteral("select CODIDBASICO, DESCRIPCION from NUEVOPRD order by CODIDBASICO"),
            {}};
}

Consulta CodigosPorDescripcion() {
    return {QStringLiteral(
                "select CODIDBASICO, DESCRIPCION from NUEVOPRD order by DESCRIPCION, CODIDBASICO"),
            {}};
}

Consulta Operadores() {
    return {QStringLiteral("select USUARIO, NOMBRE from USUARIOS order by USUARIO"), {}};
}

Consulta Proveedores() {
    return {QStringLiteral("select RUT, NOMBRE from MAESPROV order by NOMBRE"), {}};
}

Consulta Promociones() {
    return {QStringLiteral("select CODIGO, NOMBRE from PROMOCION order by CODIGO"), {}};
}

FormasTexto::FormasTexto(const Busqueda::FormasPalabra &f)
    : formas{f.minusculas.toUtf8(), f.capital.toUtf8(), f.mayusculas.toUtf8()} {}

std::shared_ptr<const ListaDescripciones> ListaDescripciones::Leer(bd::Transaccion &t) {
    auto l = std::make_shared<ListaDescripciones>();
    bd::Sentencia s(t, "select CODIDBASICO, DESCRIPCION from MAESPRDT "
                       "order by DESCRIPCION, CODIDBASICO");
    s.ejecutar();
    while (s.siguiente()) {
        l->inicio_ << l->texto_.size();
        l->codigos_ << s.fila()[0].toString();
        l->texto_ += s.fila()[1].toString().toUtf8();
        l->texto_ += '\n';
    }
    l->inicio_ << l->texto_.size();
    return l;
}

QString ListaDescripciones::descripcion(int i) const {
    return QString::fromUtf8(texto(i));
}

int ListaDescripciones::igualesAntes(int i) const {
    int n = 0;
    while (i - n > 0 && texto(i - n - 1) == texto(i))
        ++n;
    return n;
}

bool ListaDescripciones::enFila(int r, const FormasTexto &f) const {
    const char *desde = texto_.constData() + inicio_[r];
    const size_t largo = inicio_[r + 1] - inicio_[r] - 1;
    for (const QByteArray &forma : f.formas)
        if (memmem(desde, largo, forma.constData(), forma.size()))
            return true;
    return false;
}

int ListaDescripciones::siguiente(Recorrido &r, const FormasTexto &f) const {
    // The text is searched a stretch at a time, so a form that is rare is not sought to the
    // end while another is found in every row.
    constexpr qsizetype Tramo = 8192;
    const char *base = texto_.constData();
    const qsizetype total = texto_.size();
    while (r.desde < filas()) {
        // The earliest place any form occurs at from row `desde` on: no row before its row
        // holds the word.
        qsizetype desde = inicio_[r.desde], primero = -1;
        while (primero < 0 && desde < total) {
            const qsizetype hasta = std::min(total, desde + Tramo);
            for (int k = 0; k < 3; ++k) {
                const QByteArray &forma = f.formas[k];
                qsizetype &p = r.proximo[k];
                qsizetype &visto = r.visto[k];
                if (p >= 0 && p < desde)
                    p = -1;
                visto = std::max(visto, desde);
                if (p < 0 && visto < hasta) {
                    // A place that starts before `hasta` may end after it.
                    const qsizetype fin = std::min(total, hasta + forma.size() - 1);
                    auto *h = static_cast<const char *>(
                        memmem(base + visto, fin - visto, forma.constData(), forma.size()));
                    p = h ? h - base : -1;
                    visto = h ? p + 1 : hasta;
                }
                if (p >= 0 && p < hasta && (primero < 0 || p < primero))
                    primero = p;
            }
            desde = hasta;
        }
        if (primero < 0) {
            r.desde = filas();
            return -1;
        }
        const int fila = int(std::upper_bound(inicio_.begin() + r.desde, inicio_.end(), primero) -
                             inicio_.begin()) -
                         1;
        r.desde = fila + 1;
        // The place may run over the row's end; another form may still be in the row.
        if (enFila(fila, f))
            return fila;
    }
    return -1;
}

qint64 MarcaDescripciones(bd::Transaccion &t) {
    return t.escalar("select gen_id(GEN_CAMBIOSDESCRIPCION, 0) from RDB$DATABASE").toLongLong();
}

std::unique_ptr<FuenteFilas> ProductosPorPalabra(bd::Conexion &c, const QString &palabra) {
    return std::make_unique<PorPalabra>(c, palabra);
}

std::optional<QString> LibreDesde(bd::Transaccion &t, const QString &codigo) {
    if (!t.primera("select 1 from NUEVOPRD where CODIDBASICO = ?", {codigo}))
        return std::nullopt;
    auto f = t.primera("select first 1 CODIDBASICO from NUEVOPRD where CODIDBASICO >= ? and "
                       "DESCRIPCION = ? order by CODIDBASICO",
                       {codigo, QString::fromLatin1(Disponible)});
    return f ? (*f)[0].toString() : QString();
}

} // namespace DatosBusqueda
