#pragma once
// A read-only table model over the rows of a query, for the grids of the screens.

#include "platform/BaseDatos.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class QTableView;

// Where a grid's rows come from when it reads them step by step.
class FuenteFilas {
public:
    virtual ~FuenteFilas() = default;
    virtual QStringList columnas() const = 0;
    // Appends up to `n` rows; false when none remain after them.
    virtual bool traer(QVector<bd::Fila> &filas, int n) = 0;
    // Whether rows may come before the first one brought (a list opened in its middle).
    virtual bool conAnteriores() const { return false; }
    // Up to `n` rows just before the first one brought, in the list's order; false when none
    // remain before them.
    virtual bool traerAnteriores(QVector<bd::Fila> &, int) { return false; }
};

// A list read a page at a time by its key, in key order: each page is one `first n` select
// that walks the key's index from the last key read, so a page costs the same wherever it
// lies and opening reads one page (and the aggregate) whatever the list's length. The parts
// come from the data files; values are bound parameters.
struct ListaPorClave {
    QString columnas; // the select list
    QString tabla;
    // A unique column among the columns. Rows before a starting key are read in descending
    // key order: that takes a descending index on it (an ascending one sorts them all first).
    QString clave;
    QString filtro; // the rows' condition with ? for `params`; empty: every row
    QVector<QVariant> params;
    QString agregado; // a select-list aggregate over the filtered rows; empty: none
};

// The pages of a ListaPorClave, all in one read-only snapshot (so the pages and the
// aggregate agree however other tills write meanwhile). The first page is read when made.
class PaginasPorClave : public FuenteFilas {
public:
    // From the first row; with `desde`, from the first row whose key is at or after it (the
    // rows before come by traerAnteriores).
    PaginasPorClave(bd::Conexion &c, ListaPorClave l, const QVariant &desde = {});
    // The aggregate over every filtered row (null without one).
    const QVariant &agregado() const { return agregado_; }
    // The key of the first row read; null when the list has none from where it starts.
    QVariant primeraClave() const;
    QStringList columnas() const override { return columnas_; }
    bool traer(QVector<bd::Fila> &filas, int n) override;
    bool conAnteriores() const override { return conAnteriores_; }
    bool traerAnteriores(QVector<bd::Fila> &filas, int n) override;

private:
    // Up to `n` rows from `clave` on (`comparacion` ">=", ">", or "<" read backwards), or
    // from the start with no comparison.
    QVector<bd::Fila> pagina(const char *comparacion, const QVariant &clave, int n);
    QVariant claveDe(const bd::Fila &f) const { return f[columnaClave_]; }
    ListaPorClave l_;
    bd::Transaccion lectura_;
    QStringList columnas_;
    int columnaClave_ = 0;
    QVariant desde_, inicio_;
    QVector<bd::Fila> pendientes_; // read, not yet handed over
    QVariant primeraLeida_, ultimaLeida_;
    bool finAdelante_ = false, finAtras_ = false;
    bool conAnteriores_ = false;
    QVariant agregado_;
};

class ModeloTabla : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloTabla(QObject *parent = nullptr);
    ~ModeloTabla() override;

    // Runs the query in `t` and shows its rows; the columns are the query's.
    void cargar(bd::Transaccion &t, const QString &sql, const QVector<QVariant> &params = {});
    // Runs the query in a read-only transaction of its own on `c` and shows its first rows;
    // the grid brings the rest as it scrolls (canFetchMore / fetchMore).
    void abrir(bd::Conexion &c, const QString &sql, const QVector<QVariant> &params = {});
    // Shows the first rows of `f`; the grid brings the rest as it scrolls.
    void abrir(std::unique_ptr<FuenteFilas> f);
    void poner(QStringList columnas, QVector<bd::Fila> filas);
    // One row put in before row `r`, put in place of row `r` or taken away, with the signals of
    // that change alone: a view keeps its state and lays out and repaints that row, not all.
    void insertarFila(int r, bd::Fila f);
    void cambiarFila(int r, bd::Fila f);
    void quitarFila(int r);
    // The text a column shows, from its value (instead of the value or its decimals).
    void fijarTexto(int columna, std::function<QString(const QVariant &)> texto);
    // Column captions (by position); the query's names are used where none is set.
    void fijarTitulos(const QStringList &titulos);
    // Display format per column: decimals for numbers (-1 = as is).
    void fijarDecimales(int columna, int decimales);

    const bd::Fila &fila(int r) const { return filas_.at(r); }
    const QVector<bd::Fila> &filas() const { return filas_; }
    // Reads rows until row `r` is in (or the query ends); false when there is no row `r`.
    bool traerHasta(int r);
    // Reads every row still to come after the last, in one read; throws bd::Error when the
    // read fails (the grid keeps what it had).
    void traerTodas();
    // Whether rows remain before the first one shown; the rows brought, at the top.
    bool hayAnteriores() const { return fuente_ && anteriores_; }
    int traerAnteriores(int n = Tanda);
    // Rows brought from the database per step.
    static constexpr int Tanda = 100;

    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : filas_.size(); }
    int columnCount(const QModelIndex &p = {}) const override {
        return p.isValid() ? 0 : columnas_.size();
    }
    QVariant data(const QModelIndex &i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
    bool canFetchMore(const QModelIndex &p) const override;
    void fetchMore(const QModelIndex &p) override;

private:
    void avisarColumna(int columna);
    void cerrarCursor() { fuente_.reset(); }
    // Appends up to `n` rows from the source; a failed read stops the reading, and is
    // thrown on when `avisar`.
    void anadir(int n, bool avisar = false);
    // Closes the source once nothing remains on either side.
    void cerrarSiAcabo() {
        if (!siguientes_ && !anteriores_)
            cerrarCursor();
    }
    // Shows the first rows of the source `abrirFuente()` opens, in one model reset.
    template <typename Abrir> void reabrir(Abrir abrirFuente);
    QStringList columnas_;
    QStringList titulos_;
    QHash<int, int> decimales_;
    QHash<int, std::function<QString(const QVariant &)>> textos_;
    QVector<bd::Fila> filas_;
    // Where the rest comes from while rows remain, and on which side.
    std::unique_ptr<FuenteFilas> fuente_;
    bool siguientes_ = false, anteriores_ = false;
};

// The keys of a grid over a model read in steps: moving down past its last row brings the
// next ones (Qt's fetchMore), Ctrl+End every one still to come; moving up past its first row
// (Up, PgUp, the scroll bar at its top) brings the ones before, Ctrl+Home every one.
void SeguirFilas(QTableView *grilla, ModeloTabla *modelo);
