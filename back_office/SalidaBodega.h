#pragma once
// TSalidaBodega: goods moved from the warehouse to the sales floor one product at a time
// through SALIDASALAVENTAS, listed in this cash box's TMPVENTA rows for the visit.

#include "core/Pantalla.h"

#include <QString>

#include <optional>

namespace Ui {
class TSalidaBodega;
}
class ModeloTabla;
class TBusquedaGral;

namespace SalidaBodega {

// A typed quantity above 0: whole units for a product sold by "Unidad", up to three
// decimals for any other measure.
std::optional<double> Cantidad(const QString &texto, const QString &medida);
// A figure in its shortest decimal form (three decimals at most).
QString Corto(double x);

} // namespace SalidaBodega

class TSalidaBodega : public TPantalla {
    Q_OBJECT
public:
    explicit TSalidaBodega(QWidget *parent = nullptr);
    ~TSalidaBodega() override;

    // The menu marks each opening: the list starts empty.
    void MarcarApertura() { apertura_ = true; }

    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    void IngresoCodigoEnter();
    void CantidadEnter();
    void OtroProductoClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void vaciar();
    void cargarLista();
    bool leerStock();
    void limpiarProducto();
    void buscar();
    Ui::TSalidaBodega *ui;
    ModeloTabla *lista_;
    TBusquedaGral *busqueda_;
    bool apertura_ = false;
    // The product found by the lookup.
    QString codigo_;
    QString medida_;
    bool movido_ = false;
    double negocio_ = 0, sala_ = 0, maxSala_ = 0;
};
