#pragma once
// TEstMargen: the product grid. Mode 1 switches a product between active and inactive; mode 2
// shows cost, margin and price and opens the price screen on the product chosen.

#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TEstMargen;
}
class ModeloTabla;
class TBusquedaGral;
class TModPrecio;

namespace EstMargen {
// The state a product gets when it is switched.
QString EstadoSiguiente(const QString &estado);
} // namespace EstMargen

class TEstMargen : public TPantalla {
    Q_OBJECT
public:
    explicit TEstMargen(QWidget *parent = nullptr);
    ~TEstMargen() override;

    bool BusquedaPendiente = false;
    QString CodigoBuscado;
    // The product whose price is being changed.
    QString CodigoRecordado;

    // The mode of the next showings: 1 activate/deactivate, anything else margins.
    void Preparar(int modo) { modo_ = modo == 1 ? 1 : 2; }
    TModPrecio *ModPrecio() const { return precio_; }
    // The basic code of the grid's current row (empty when none).
    QString CodigoActual() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void abrirTabla(const QString &posicion = {});
    bool abrirEn(const QString &codigo);
    void mostrarColumnas();
    bool enFilasLeidas(const QString &codigo);
    void cerrarTabla();
    bool posicionar(const QString &codigo);
    void CodigoReturn();
    void GrillaReturn();
    void cambiarEstado(const QString &codigo);
    void cambiarPrecio(const QString &codigo);

    Ui::TEstMargen *ui;
    ModeloTabla *modelo_;
    TBusquedaGral *busqueda_;
    TModPrecio *precio_;
    int modo_ = 2;
    bool volviendoDePrecio_ = false;
};
