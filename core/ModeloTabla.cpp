/*
 * Table model for grids that read database rows in batches. Rows come from a FuenteFilas: either a
 * plain query cursor in a snapshot transaction of its own, or PaginasPorClave, which pages by a
 * key column forwards and backwards. ModeloTabla reads Tanda rows at open and more as Qt's
 * fetchMore or traerHasta need them. It keeps the source only while rows remain in some direction,
 * and formats cells with per-column text functions or decimal counts. SeguirFilas attaches a
 * follower to a grid, so reaching the top pulls in earlier rows and Ctrl+End reads all the rest.
 */
#include "core/ModeloTabla.h"

#include "platform/Redondeo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace {
// A query's rows in a read-only transaction of its own, open while rows remain.
class CursorFilas : public FuenteFilas {
public:
    // The transaction is built before the cursor, as the member order below requires, and the
    // destructor ends the cursor before the transaction. The query runs at once, so a bad query
    // throws from the constructor and reabrir leaves the grid empty.
    CursorFilas(bd::Conexion &c, const QString &sql, const QVector<QVariant> &params)
        : lectura_(c, opciones()), cursor_(lectura_, sql) {
        cursor_.ejecutar(params);
    }
    QStringList columnas() const override { return cursor_.columnas(); }
    // Returns false as soon as the cursor runs out, even if this call already added some rows;
    // true means all n came and more may follow.
    bool traer(QVector<bd::Fila> &filas, int n) override {
        for (int i = 0; i < n; ++i) {
            if (!cursor_.siguiente())
                return false;
            filas.push_back(cursor_.fila());
        }
        return true;
    }

private:
    static bd::Transaccion::Opciones opciones() {
        bd::Transaccion::Opciones o;
        o.soloLectura = true;
        // The rows come in several reads: each sees the database as it was at the first, so
        // a row another till changes meanwhile is neither shown twice nor skipped.
        o.instantanea = true;
        return o;
    }
    bd::Transaccion lectura_;
    bd::Sentencia cursor_;
};

// Every row still to come, asked of a source in one read.
constexpr int Todas = std::numeric_limits<int>::max() / 2;
} // namespace

// One snapshot, read-only transaction serves every page. The aggregate is read once when
// l_.agregado is set. The first page starts at the beginning of the key order, or at desde with
// >=, so the row holding desde is included. A first page shorter than Tanda marks the forward end.
PaginasPorClave::PaginasPorClave(bd::Conexion &c, ListaPorClave l, const QVariant &desde)
    : l_(std::move(l)), lectura_(c, {.soloLectura = true, .instantanea = true}), desde_(desde),
      conAnteriores_(!desde.isNull()) {
    lectura_.iniciar();
    if (!l_.agregado.isEmpty())
        agregado_ = lectura_.escalar("select " + l_.agregado + " from " + l_.tabla +
                                         (l_.filtro.isEmpty() ? QString() : " where " + l_.filtro),
                                     l_.params);
    pendientes_ = desde_.isNull() ? pagina(nullptr, {}, ModeloTabla::Tanda)
                                  : pagina(">=", desde_, ModeloTabla::Tanda);
    finAdelante_ = pendientes_.size() < ModeloTabla::Tanda;
    if (!pendientes_.isEmpty()) {
        primeraLeida_ = inicio_ = claveDe(pendientes_.first());
        ultimaLeida_ = claveDe(pendientes_.last());
    }
}

QVariant PaginasPorClave::primeraClave() const {
    return inicio_;
}

// Builds "select first ? columns from table where key cmp ? and (filter) order by key", with desc
// for a < comparison, so the nearest earlier keys come first. Parameters follow the placeholders:
// row count, then key, then the filter's params. Example: comparacion ">" with key 42 and n 50
// reads the next 50 rows above 42 in ascending order.
QVector<bd::Fila> PaginasPorClave::pagina(const char *comparacion, const QVariant &clave, int n) {
    QStringList condiciones;
    QVector<QVariant> p = {QVariant(n)};
    if (comparacion) {
        condiciones << l_.clave + ' ' + QLatin1String(comparacion) + " ?";
        p << clave;
    }
    if (!l_.filtro.isEmpty()) {
        condiciones << '(' + l_.filtro + ')';
        p += l_.params;
    }
    const bool atras = comparacion && comparacion[0] == '<';
    bd::Sentencia s(
        lectura_, "select first ? " + l_.columnas + " from " + l_.tabla +
                      (condiciones.isEmpty() ? QString() : " where " + condiciones.join(" and ")) +
                      " order by " + l_.clave + (atras ? " desc" : ""));
    s.ejecutar(p);
    // Columns and the key's position are found once, at the first page; a key not among the
    // selected columns falls back to column 0.
    if (columnas_.isEmpty()) {
        columnas_ = s.columnas();
        const auto i = std::find_if(columnas_.begin(), columnas_.end(), [&](const QString &c) {
            return c.compare(l_.clave, Qt::CaseInsensitive) == 0;
        });
        columnaClave_ = i == columnas_.end() ? 0 : int(i - columnas_.begin());
    }
    QVector<bd::Fila> filas;
    while (s.siguiente())
        filas << s.fila();
    return filas;
}

// Rows the constructor already loaded are served first, and only the shortfall is read past
// ultimaLeida_. Example: with 100 pending and n = 30, 30 are given and none are read; with 10
// pending, 10 are given and 20 more are read with key greater than the last key read. The result
// stays true while rows are pending or the forward end is not reached.
bool PaginasPorClave::traer(QVector<bd::Fila> &filas, int n) {
    const int dadas = std::min<int>(n, pendientes_.size());
    filas += pendientes_.mid(0, dadas);
    pendientes_.remove(0, dadas);
    if (dadas < n && !finAdelante_) {
        const QVector<bd::Fila> mas = ultimaLeida_.isNull() ? pagina(nullptr, {}, n - dadas)
                                                            : pagina(">", ultimaLeida_, n - dadas);
        finAdelante_ = mas.size() < n - dadas;
        if (!mas.isEmpty()) {
            if (primeraLeida_.isNull())
                primeraLeida_ = claveDe(mas.first());
            ultimaLeida_ = claveDe(mas.last());
        }
        filas += mas;
    }
    return !finAdelante_ || !pendientes_.isEmpty();
}

// Only a source opened with desde reads backwards. Keys below the first key read so far are
// fetched in descending order, the smallest becomes primeraLeida_, and the batch is reversed.
// Example: first key 100 and n 3 read 99, 98, 97; primeraLeida_ becomes 97, and filas gets 97, 98,
// 99.
bool PaginasPorClave::traerAnteriores(QVector<bd::Fila> &filas, int n) {
    if (!conAnteriores_ || finAtras_)
        return false;
    QVector<bd::Fila> antes = pagina("<", primeraLeida_.isNull() ? desde_ : primeraLeida_, n);
    finAtras_ = antes.size() < n;
    if (!antes.isEmpty())
        primeraLeida_ = claveDe(antes.last());
    std::reverse(antes.begin(), antes.end());
    filas += antes;
    return !finAtras_;
}

ModeloTabla::ModeloTabla(QObject *parent) : QAbstractTableModel(parent) {}

ModeloTabla::~ModeloTabla() = default;

// Reads every row at once inside the caller's transaction; poner then resets the model, which
// keeps no source afterwards.
void ModeloTabla::cargar(bd::Transaccion &t, const QString &sql, const QVector<QVariant> &params) {
    cerrarCursor();
    bd::Sentencia s(t, sql);
    s.ejecutar(params);
    QVector<bd::Fila> filas;
    while (s.siguiente())
        filas.push_back(s.fila());
    poner(s.columnas(), std::move(filas));
}

template <typename Abrir> void ModeloTabla::reabrir(Abrir abrirFuente) {
    // One reset per open: the old cursor is closed before the new one starts, and a failed
    // open leaves the grid empty.
    beginResetModel();
    cerrarCursor();
    filas_.clear();
    try {
        std::unique_ptr<FuenteFilas> f = abrirFuente();
        columnas_ = f->columnas();
        // The source is kept only while it can still give rows forwards or backwards; otherwise it
        // is destroyed when f goes out of scope, which ends its read.
        siguientes_ = f->traer(filas_, Tanda);
        anteriores_ = f->conAnteriores();
        if (siguientes_ || anteriores_)
            fuente_ = std::move(f);
    } catch (...) {
        filas_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ModeloTabla::abrir(bd::Conexion &c, const QString &sql, const QVector<QVariant> &params) {
    reabrir([&] { return std::make_unique<CursorFilas>(c, sql, params); });
}

void ModeloTabla::abrir(std::unique_ptr<FuenteFilas> f) {
    // The lambda moves the source out; reabrir calls it once.
    reabrir([&] { return std::move(f); });
}

bool ModeloTabla::canFetchMore(const QModelIndex &p) const {
    // Only the top level has rows. A source kept only for earlier rows (siguientes_ false) reports
    // nothing more forward.
    return !p.isValid() && fuente_ && siguientes_;
}

void ModeloTabla::fetchMore(const QModelIndex &p) {
    if (!p.isValid())
        anadir(Tanda);
}

void ModeloTabla::traerTodas() {
    anadir(Todas, true);
}

void ModeloTabla::anadir(int n, bool avisar) {
    if (!fuente_ || !siguientes_)
        return;
    QVector<bd::Fila> nuevas;
    bool mas = false;
    // On an error, mas stays false, so forward reading ends for good. For Qt's fetchMore (avisar
    // false) the error is swallowed and the model keeps its rows. traerTodas passes avisar, so the
    // error reaches its caller.
    try {
        mas = fuente_->traer(nuevas, n);
    } catch (const bd::Error &) {
        // The grid keeps what it has; a lost connection shows at the next screen's read.
        if (avisar) {
            siguientes_ = false;
            cerrarSiAcabo();
            throw;
        }
    }
    if (!mas) {
        siguientes_ = false;
        cerrarSiAcabo();
    }
    if (nuevas.isEmpty())
        return;
    // New rows go in at the end, in one begin/end pair, so views keep their current rows.
    beginInsertRows({}, filas_.size(), filas_.size() + nuevas.size() - 1);
    filas_ += nuevas;
    endInsertRows();
}

// Earlier rows go in at row 0 and push the current ones down. The count returned lets the caller
// move the view by that many rows. An error counts as the end of the earlier rows.
int ModeloTabla::traerAnteriores(int n) {
    if (!hayAnteriores())
        return 0;
    QVector<bd::Fila> nuevas;
    bool mas = false;
    try {
        mas = fuente_->traerAnteriores(nuevas, n);
    } catch (const bd::Error &) {
        // As when reading on: the grid keeps what it has.
    }
    if (!mas) {
        anteriores_ = false;
        cerrarSiAcabo();
    }
    if (nuevas.isEmpty())
        return 0;
    beginInsertRows({}, 0, nuevas.size() - 1);
    filas_ = nuevas + filas_;
    endInsertRows();
    return nuevas.size();
}

bool ModeloTabla::traerHasta(int r) {
    // Reads batch after batch until row r exists or the source runs out; false for a negative r or
    // one past the last row.
    while (r >= filas_.size() && canFetchMore({}))
        anadir(Tanda);
    return r >= 0 && r < filas_.size();
}

void ModeloTabla::poner(QStringList columnas, QVector<bd::Fila> filas) {
    beginResetModel();
    // The cursor is closed inside the reset, so no fetch after it can reach the old source.
    cerrarCursor();
    columnas_ = std::move(columnas);
    filas_ = std::move(filas);
    endResetModel();
}

void ModeloTabla::insertarFila(int r, bd::Fila f) {
    beginInsertRows({}, r, r);
    filas_.insert(r, std::move(f));
    endInsertRows();
}

void ModeloTabla::cambiarFila(int r, bd::Fila f) {
    // r must be a valid row; the whole row is replaced, and every one of its columns is reported
    // changed.
    filas_[r] = std::move(f);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void ModeloTabla::quitarFila(int r) {
    beginRemoveRows({}, r, r);
    filas_.remove(r);
    endRemoveRows();
}

void ModeloTabla::fijarTitulos(const QStringList &titulos) {
    titulos_ = titulos;
    // Titles replace column names in the header by position; columns past the end of the list keep
    // their database names.
    emit headerDataChanged(Qt::Horizontal, 0, std::max<int>(0, columnas_.size() - 1));
}

// The column's text changes: its views are told so, as they are of a changed row.
void ModeloTabla::fijarDecimales(int columna, int decimales) {
    decimales_[columna] = decimales;
    avisarColumna(columna);
}

void ModeloTabla::fijarTexto(int columna, std::function<QString(const QVariant &)> texto) {
    textos_[columna] = std::move(texto);
    avisarColumna(columna);
}

void ModeloTabla::avisarColumna(int columna) {
    if (!filas_.isEmpty() && columna >= 0 && columna < columnas_.size())
        emit dataChanged(index(0, columna), index(filas_.size() - 1, columna));
}

QVariant ModeloTabla::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= filas_.size() || i.column() >= columnas_.size())
        return {};
    const QVariant &v = filas_[i.row()][i.column()];
    // Display order: a column's text function wins, then its decimal count (null values stay
    // null), then dates as dd/MM/yyyy, else the raw value. Example: 2 decimals use the mask
    // "0.00", and 0 decimals use "0".
    if (rol == Qt::DisplayRole) {
        if (const auto t = textos_.constFind(i.column()); t != textos_.constEnd())
            return (*t)(v);
        int dec = decimales_.value(i.column(), -1);
        if (dec >= 0 && !v.isNull())
            return Redondeo::Mascara(v.toDouble(),
                                     dec == 0 ? QStringLiteral("0") : "0." + QString(dec, '0'));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString("dd/MM/yyyy");
        return v;
    }
    // Alignment follows the stored type, not the shown text, so a number given a text function
    // still aligns right.
    if (rol == Qt::TextAlignmentRole && (v.typeId() == QMetaType::Double ||
                                         v.typeId() == QMetaType::Int))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (rol == Qt::EditRole)
        return v;
    return {};
}

QVariant ModeloTabla::headerData(int seccion, Qt::Orientation o, int rol) const {
    if (rol != Qt::DisplayRole || o != Qt::Horizontal)
        return QAbstractTableModel::headerData(seccion, o, rol);
    if (seccion < titulos_.size())
        return titulos_[seccion];
    return seccion < columnas_.size() ? columnas_[seccion] : QVariant();
}

namespace {
// Follows a grid's keys and scroll bar to bring the rows before its first and after its last;
// the grid then moves as it always does.
class SeguidorFilas : public QObject {
public:
    // The follower is a child of the grid and is deleted with it.
    SeguidorFilas(QTableView *g, ModeloTabla *m) : QObject(g), g_(g), m_(m) {
        g->installEventFilter(this);
        // An arrow, a page click, a drag or the wheel at the top: the slider's new place is
        // set and can still be moved before it is taken.
        connect(g->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
            QScrollBar *b = g_->verticalScrollBar();
            if (b->sliderPosition() > b->minimum() || !m_->hayAnteriores())
                return;
            const int n = m_->traerAnteriores();
            if (n == 0)
                return;
            // What was shown stays where it was, under the rows that came above it.
            g_->doItemsLayout();
            // In per-item scrolling the slider counts rows, otherwise pixels. Example: 50 new rows
            // at a 30-pixel row height set the slider to its minimum plus 1500.
            const int paso = g_->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                 ? 1
                                 : g_->verticalHeader()->defaultSectionSize();
            b->setSliderPosition(b->minimum() + n * paso);
        });
    }

protected:
    // Rows are loaded before the grid handles the key, which then goes through (false), so
    // Ctrl+End lands on the real last row. Up on the first row, or PageUp within a page of the
    // top, pulls one batch of earlier rows.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        const bool control = k->modifiers() & Qt::ControlModifier;
        const int fila = g_->currentIndex().row();
        if (k->key() == Qt::Key_End && control) {
            try {
                m_->traerTodas();
            } catch (const bd::Error &) {
                // The grid goes to the last row it has.
            }
        } else if (k->key() == Qt::Key_Home && control)
            m_->traerAnteriores(Todas);
        else if ((k->key() == Qt::Key_Up && fila <= 0) ||
                 (k->key() == Qt::Key_PageUp && fila <= filasVisibles()))
            m_->traerAnteriores();
        return false;
    }

private:
    int filasVisibles() const {
        // The number of rows that fit the viewport at the default row height; the max keeps a zero
        // height from dividing by zero.
        return g_->viewport()->height() / std::max(1, g_->verticalHeader()->defaultSectionSize());
    }
    QTableView *g_;
    ModeloTabla *m_;
};
} // namespace

void SeguirFilas(QTableView *grilla, ModeloTabla *modelo) {
    // The follower is owned by the grid through its QObject parent, so the caller keeps and
    // deletes nothing.
    new SeguidorFilas(grilla, modelo);
}
