#include "core/ModeloTabla.h"

#include "platform/Redondeo.h"

void ModeloTabla::cargar(bd::Transaccion &t, const QString &sql, const QVector<QVariant> &params) {
    bd::Sentencia s(t, sql);
    s.ejecutar(params);
    QVector<bd::Fila> filas;
    while (s.siguiente())
        filas.push_back(s.fila());
    poner(s.columnas(), std::move(filas));
}

void ModeloTabla::poner(QStringList columnas, QVector<bd::Fila> filas) {
    beginResetModel();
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
            return Redondeo::Formato(v.toDouble(), dec);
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
