#include "core/ModeloTabla.h"

#include "platform/Redondeo.h"

namespace {
// A query's rows in a read-only transaction of its own, open while rows remain.
class CursorFilas : public FuenteFilas {
public:
    CursorFilas(bd::Conexion &c, const QString &sql, const QVector<QVariant> &params)
        : lectura_(c, opciones()), cursor_(lectura_, sql) {
        cursor_.ejecutar(params);
    }
    QStringList columnas() const override { return cursor_.columnas(); }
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
} // namespace

ModeloTabla::ModeloTabla(QObject *parent) : QAbstractTableModel(parent) {}

ModeloTabla::~ModeloTabla() = default;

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
        if (f->traer(filas_, Tanda))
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
    reabrir([&] { return std::move(f); });
}

bool ModeloTabla::canFetchMore(const QModelIndex &p) const { return !p.isValid() && fuente_; }

void ModeloTabla::fetchMore(const QModelIndex &p) {
    if (p.isValid() || !fuente_)
        return;
    QVector<bd::Fila> nuevas;
    bool mas = false;
    try {
        mas = fuente_->traer(nuevas, Tanda);
    } catch (const bd::Error &) {
        // The grid keeps what it has; a lost connection shows at the next screen's read.
    }
    if (!mas)
        cerrarCursor();
    if (nuevas.isEmpty())
        return;
    beginInsertRows({}, filas_.size(), filas_.size() + nuevas.size() - 1);
    filas_ += nuevas;
    endInsertRows();
}

bool ModeloTabla::traerHasta(int r) {
    while (r >= filas_.size() && fuente_)
        fetchMore({});
    return r >= 0 && r < filas_.size();
}

void ModeloTabla::poner(QStringList columnas, QVector<bd::Fila> filas) {
    beginResetModel();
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
    emit headerDataChanged(Qt::Horizontal, 0, std::max<int>(0, columnas_.size() - 1));
}

void ModeloTabla::fijarDecimales(int columna, int decimales) { decimales_[columna] = decimales; }

QVariant ModeloTabla::data(const QModelIndex &i, int rol) const {
    if (!i.isValid() || i.row() >= filas_.size() || i.column() >= columnas_.size())
        return {};
    const QVariant &v = filas_[i.row()][i.column()];
    if (rol == Qt::DisplayRole) {
        int dec = decimales_.value(i.column(), -1);
        if (dec >= 0 && !v.isNull())
            return Redondeo::Mascara(v.toDouble(),
                                     dec == 0 ? QStringLiteral("0") : "0." + QString(dec, '0'));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString("dd/MM/yyyy");
        return v;
    }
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
