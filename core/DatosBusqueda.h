#pragma once
// The reads of the search dialog: its lists, the word search and the free code of a new
// product. The product word search matches in a list of (description, code) kept in memory
// per connection, read again only when another till added, removed or renamed a product, and
// reads the rows it shows by key as the grid scrolls.

#include "core/ModeloTabla.h"
#include "platform/BaseDatos.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace Busqueda {
// The three forms a word is matched in: all lower case, first letter upper, all upper case.
struct FormasPalabra {
    QString minusculas, capital, mayusculas;
};
FormasPalabra Formas(const QString &palabra);
// Whether `texto` contains one of the three forms (cases as they stand).
bool Contiene(const QString &texto, const FormasPalabra &f);
// Whether a row must contain the word without regard to case before its three forms are
// tried: true where the database's case rules and these forms agree (Latin-1 letters whose
// forms keep their length).
bool ConFiltroPrevio(const FormasPalabra &f);
// "%word%" for LIKE ... ESCAPE '\', so a typed %, _ or \ matches itself.
QString PatronContiene(const QString &palabra);
// Longer words cannot be in any name or description; they are cut before the search.
inline constexpr int LargoMaximoPalabra = 200;
} // namespace Busqueda

namespace DatosBusqueda {

inline const char *const Disponible = "*** DISPONIBLE ***";

// A list's query: its rows are read as the grid shows them.
struct Consulta {
    QString sql;
    QVector<QVariant> params;
};

Consulta Clientes();
// Customers whose NOMBRE holds the word in one of its forms, by name.
Consulta ClientesPorPalabra(const QString &palabra);
// Every product by code.
Consulta Productos();
// The code pool by code, or by description then code.
Consulta Codigos();
Consulta CodigosPorDescripcion();
Consulta Operadores();
Consulta Proveedores();
Consulta Promociones();

// The three forms of a word in UTF-8, for matching in a ListaDescripciones.
struct FormasTexto {
    explicit FormasTexto(const Busqueda::FormasPalabra &f);
    QByteArray formas[3];
};

// The product descriptions in description then code order, as read in one transaction.
class ListaDescripciones {
public:
    static std::shared_ptr<const ListaDescripciones> Leer(bd::Transaccion &t);
    int filas() const { return codigos_.size(); }
    const QString &codigo(int i) const { return codigos_.at(i); }
    QString descripcion(int i) const;
    // How many rows just before row i carry its very description.
    int igualesAntes(int i) const;
    // Where a walk through the rows for one word stands.
    struct Recorrido {
        int desde = 0; // the next row to look at
        // Where each form occurs next from the row on, or -1: it starts nowhere from the row
        // up to visto.
        qsizetype proximo[3] = {-1, -1, -1};
        qsizetype visto[3] = {0, 0, 0};
    };
    // The next row of the walk whose description holds the word; -1 when none does.
    int siguiente(Recorrido &r, const FormasTexto &f) const;

private:
    // The descriptions in UTF-8, each followed by a line end; row i starts at inicio_[i] and
    // the last entry is the end.
    QByteArray texto_;
    QVector<int> inicio_;
    QVector<QString> codigos_;
    bool enFila(int r, const FormasTexto &f) const;
    QByteArrayView texto(int i) const {
        return QByteArrayView(texto_.constData() + inicio_[i], inicio_[i + 1] - inicio_[i] - 1);
    }
};

// The change counter of the product descriptions, read in `t`.
qint64 MarcaDescripciones(bd::Transaccion &t);

// The products whose DESCRIPCION holds the word (non-empty) in one of its forms, in
// description then code order, with CODIDBASICO, DESCRIPCION and PRECIOVENTA. The rows are
// those of one view of the database, from the time of the call; the descriptions in memory
// are `c`'s own, kept for the whole run.
std::unique_ptr<FuenteFilas> ProductosPorPalabra(bd::Conexion &c, const QString &palabra);

// The first free code at or after `codigo` in code order (empty when none follows); nothing
// when `codigo` is not in the code pool at all.
std::optional<QString> LibreDesde(bd::Transaccion &t, const QString &codigo);

} // namespace DatosBusqueda
