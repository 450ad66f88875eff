#pragma once
// TAjusteStock: a product's stock set to what was counted on the floor and in the warehouse,
// each difference recorded as an adjustment up (10) or down (11), with the product's cost,
// margin and price corrected at the same time. TIngresoAjuStock is the dialog of the counts.

#include "back_office/ReglasProducto.h"
#include "core/Iniciolb.h"
#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

#include <QDateTime>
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

inline constexpr int TipoPositivo = 10;
inline constexpr int TipoNegativo = 11;

struct Conteo {
    double sala = 0;
    double bodega = 0;
};
struct Precios {
    double costo = 0;
    double margen = 0;
    double precio = 0;
};
// What the stock row held when the adjustment started.
struct Saldo {
    double negocio = 0; // ACTUALNEGOCIO
    double sala = 0;    // ACTUALSALA
    double bodega = 0;  // ACTUALBOD
};
struct Movimiento {
    int tipo = TipoPositivo;
    double cantidad = 0; // always positive
    double inicial = 0;  // shop stock before
    double final = 0;    // and after
};

// The floor's movement first, then the warehouse's starting where it ended; none for a
// difference of 0. Differences keep three decimals, except the floor's of a product sold by
// the unit (`porUnidad`), kept to two as its box shows it.
QVector<Movimiento> Movimientos(const Saldo &s, const Conteo &c, bool porUnidad = false);

// The authority an opening of the screen was granted with: adjustments are written from
// level 2 up.
inline constexpr int NivelAjuste = 2;
bool PuedeAjustar(int nivelAutoriza);

// Registers one adjustment in the caller's transaction: the stock row is locked first and the
// movements come from it; each movement gets its journal row, an operation numbered from
// GEN_TOTOPERC (responsible `responsable`) and its line, valued at the price before the
// adjustment, unrounded; then the stock row takes the counts and the product the prices (when
// given).
// A stock row without a product gets the counts only. Returns the operation numbers.
QVector<int> RegistrarAjuste(bd::Transaccion &t, const QString &codigo, const Conteo &c,
                             const std::optional<Precios> &precios, const QString &responsable,
                             const ReglasProducto::Tasas &tasas, const QDateTime &ahora);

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
                const std::optional<AjusteStock::Precios> &precios, bool porUnidad = false);
    // Read-only: the counts and prices are shown and nothing can be typed.
    void SoloLectura(bool si);

    // After an OK: the counts and, when the product has prices, the prices as typed.
    AjusteStock::Conteo Conteo() const { return conteo_; }
    std::optional<AjusteStock::Precios> Precios() const { return precios_; }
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
    AjusteStock::Conteo conteo_;
    std::optional<AjusteStock::Precios> precios_;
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
    int nivel_ = Iniciolb::SinNivel;
    QString responsable_;
};
