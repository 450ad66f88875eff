#pragma once
// TAjusteStock: a product's stock set to what was counted on the floor and in the warehouse,
// each difference recorded as an adjustment up (10) or down (11), with the product's cost,
// margin and price corrected at the same time. TIngresoAjuStock is the dialog of the counts.

#include "back_office/DatosBodega.h"
#include "core/Sesion.h"
#include "core/Pantalla.h"

#include <QString>
#include <QVector>

#include <optional>

namespace Ui {
class TAjusteStock;
class TIngresoAjuStock;
} // namespace Ui
class ModeloTabla;
class QLineEdit;
class TBusquedaGral;

namespace AjusteStock {

// The authority an opening of the screen was granted with: adjustments are written from
// level 2 up.
inline constexpr int NivelAjuste = 2;
bool PuedeAjustar(int nivelAutoriza);

// A stock figure for a box: two decimals, or three when it has them.
QString TextoCantidad(double x);

} // namespace AjusteStock

class TIngresoAjuStock : public TPantalla {
    Q_OBJECT
public:
    explicit TIngresoAjuStock(QWidget *parent = nullptr);
    ~TIngresoAjuStock() override;

    void Limpia();
    // Fills the boxes; `precios` when the product is in the catalogue. The floor's difference
    // of a product sold by the unit shows two decimals, the figure registered.
    void Llenar(const QString &descripcion, double sala, double bodega,
                const std::optional<DatosBodega::Precios> &precios, bool porUnidad = false);
    // Read-only: the counts and prices are shown and nothing can be typed.
    void SoloLectura(bool si);

    // After an OK: the counts and, when the product has prices, the prices as typed.
    DatosBodega::Conteo Conteo() const { return conteo_; }
    std::optional<DatosBodega::Precios> Precios() const { return precios_; }
    bool Cancelado = false;

    void RealSalaEnter();
    void RealBodegaEnter();
    void CostoMargenEnter(QWidget *siguiente);
    void MkPrecioEnter();
    void OKClick();
    void CancelarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool leerConteo(QLineEdit *real, QLineEdit *actual, QLineEdit *ajuste, double &valor);
    Ui::TIngresoAjuStock *ui;
    DatosBodega::Conteo conteo_;
    std::optional<DatosBodega::Precios> precios_;
    bool conPrecios_ = false;
    bool soloLectura_ = false;
    bool porUnidad_ = false;
};

class TAjusteStock : public TPantalla {
    Q_OBJECT
public:
    explicit TAjusteStock(QWidget *parent = nullptr);
    ~TAjusteStock() override;

    // Set by the menu from the check that granted this opening; dropped when the screen closes.
    void Autorizar(int nivel, const QString &responsable);
    int NivelAutoriza() const { return nivel_; }

    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    void CodIngEnter();
    void Refrescar();
    void AjustarProducto();
    void TerminarClick();

    TIngresoAjuStock *Dialogo() const { return dialogo_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void cargar();
    bool irA(const QString &codigo);
    QString codigoActual() const;
    void buscar();
    Ui::TAjusteStock *ui;
    ModeloTabla *modelo_;
    TIngresoAjuStock *dialogo_;
    TBusquedaGral *busqueda_;
    int nivel_ = Sesion::SinNivel;
    QString responsable_;
};
