#pragma once
// A read-only table model over the rows of a query, for the grids of the screens.

#include "platform/BaseDatos.h"

#include <QAbstractTableModel>

#include <memory>

// Where a grid's rows come from when it reads them step by step.
class FuenteFilas {
public:
    virtual ~FuenteFilas() = default;
    virtual QStringList columnas() const = 0;
    // Appends up to `n` rows; false when none remain after them.
    virtual bool traer(QVector<bd::Fila> &filas, int n) = 0;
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
    // Column captions (by position); the query's names are used where none is set.
    void fijarTitulos(const QStringList &titulos);
    // Display format per column: decimals for numbers (-1 = as is).
    void fijarDecimales(int columna, int decimales);

    const bd::Fila &fila(int r) const { return filas_.at(r); }
    const QVector<bd::Fila> &filas() const { return filas_; }
    // Reads rows until row `r` is in (or the query ends); false when there is no row `r`.
    bool traerHasta(int r);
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
    void cerrarCursor() { fuente_.reset(); }
    // Shows the first rows of the source `abrirFuente()` opens, in one model reset.
    template <typename Abrir> void reabrir(Abrir abrirFuente);
    QStringList columnas_;
    QStringList titulos_;
    QHash<int, int> decimales_;
    QVector<bd::Fila> filas_;
    // Where the rest comes from while rows remain.
    std::unique_ptr<FuenteFilas> fuente_;
};
