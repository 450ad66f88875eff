#include "core/ModeloTabla.h"

#include "platform/Redondeo.h"

ModeloTabla::ModeloTabla(QObject *parent) : QAbstractTableModel(parent) {}

ModeloTabla::~ModeloTabla() { cerrarCursor(); }

void ModeloTabla::cerrarCursor() {
    cursor_.reset();
    if (lectura_)
        lectura_->rollback();
    lectura_.reset();
}

void ModeloTabla::cargar(bd::Transaccion &t, const QString &sql, const QVector<QVariant> &params) {
    cerrarCursor();
    bd::Sentencia s(t, sql);
    s.ejecutar(params);
    QVector<bd::Fila> filas;
    while (s.siguiente())
        filas.push_back(s.fila());
    poner(s.columnas(), std::move(filas));
}

void ModeloTabla::abrir(bd::Conexion &c, const QString &sql, const QVector<QVariant> &params) {
    beginResetModel();
    cerrarCursor();
    filas_.clear();
    try {
        bd::Transaccion::Opciones o;
        o.soloLectura = true;
        // The rows come in several reads: each sees the database as it was at the first, so
        // a row another till changes meanwhile is neither shown twice nor skipped.
        o.instantanea = true;
        lectura_ = std::make_unique<bd::Transaccion>(c, o);
        cursor_ = std::make_unique<bd::Sentencia>(*lectura_, sql);
        cursor_->ejecutar(params);
        columnas_ = cursor_->columnas();
        for (int i = 0; i < Tanda && cursor_->siguiente(); ++i)
            filas_.push_back(cursor_->fila());
        if (filas_.size() < Tanda)
            cerrarCursor();
    } catch (...) {
        cerrarCursor();
        endResetModel();
        throw;
    }
    endResetModel();
}

bool ModeloTabla::canFetchMore(const QModelIndex &p) const { return !p.isValid() && cursor_; }

void ModeloTabla::fetchMore(const QModelIndex &p) {
    if (p.isValid() || !cursor_)
        return;
    QVector<bd::Fila> nuevas;
    bool fin = false;
    try {
        while (nuevas.size() < Tanda && !(fin = !cursor_->siguiente()))
            nuevas.push_back(cursor_->fila());
    } catch (const bd::Error &) {
        // The grid keeps what it has; a lost connection shows at the next screen's read.
        fin = true;
    }
    if (fin)
        cerrarCursor();
    if (nuevas.isEmpty())
        return;
    beginInsertRows({}, filas_.size(), filas_.size() + nuevas.size() - 1);
    filas_ += nuevas;
    endInsertRows();
}

bool ModeloTabla::traerHasta(int r) {
    while (r >= filas_.size() && cursor_)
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
