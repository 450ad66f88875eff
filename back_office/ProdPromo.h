#pragma once
// TForm_ProdPromo: one line of a promotion (product, promotional price, quantity) or of a
// recipe (ingredient, quantity, its cost), for TMantPromocion.

#include "back_office/DatosPromocion.h"
#include "core/Pantalla.h"

namespace Ui {
class TForm_ProdPromo;
}
class TMantPromocion;

class TForm_ProdPromo : public TPantalla {
    Q_OBJECT
public:
    // `existente`: the grid's line being changed (its product fixed), or none for a new one.
    TForm_ProdPromo(TMantPromocion *mant, const DatosPromocion::Linea *existente,
                    QWidget *parent = nullptr);
    ~TForm_ProdPromo() override;

    bool SinEleccion = false;

    void CodigoEnter();
    void BuscarClick();
    void PrecioPromoEnter();
    void CantidadEnter();
    void AceptarClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void mostrarProducto(const DatosPromocion::Producto &p);
    // The product of a code; a database failure is reported and sets `fallo`.
    std::optional<DatosPromocion::Producto> buscarProducto(const QString &codigo, bool &fallo);
    void vaciar();
    QWidget *campoPrecioOCantidad() const;
    std::optional<double> leerPrecio();
    std::optional<double> leerCantidad();

    Ui::TForm_ProdPromo *ui;
    TMantPromocion *mant_;
    bool receta_;
    DatosPromocion::Producto producto_;
};
