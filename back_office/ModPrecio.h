#pragma once
// TModPrecio: one product's cost, margin and sale price, with its net cost and net price, and
// its stock limits through the stock-limits dialog. A save writes only those columns, by key.

#include "back_office/DatosProducto.h"
#include "core/Pantalla.h"

#include <QString>

#include <optional>

namespace Ui {
class TModPrecio;
}
class QLineEdit;
class TBusquedaGral;
class TIngresoStock;

namespace ModPrecio {
// A typed sale price: whole pesos >= 0; nothing otherwise.
std::optional<double> PrecioValido(const QString &texto);
} // namespace ModPrecio

class TModPrecio : public TPantalla {
    Q_OBJECT
public:
    explicit TModPrecio(QWidget *parent = nullptr);
    ~TModPrecio() override;

    // Set by an opener that has put a code into the code edit (PonerCodigo).
    bool CodigoPrevio = false;
    void PonerCodigo(const QString &codigo);
    // Set by the product grid before showing: the screen opens on this product and closes
    // after a save or a cancel.
    bool DesdeGrilla = false;
    QString CodigoGrilla;

    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    void BuscarClick();
    void StockClick();
    void GrabarClick();
    void CancelarClick();

    TIngresoStock *IngresoStock() const { return stock_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void CodigoReturn();
    void CostoReturn();
    void MargenReturn();
    void PrecioReturn();
    bool aplicarPrecio();
    bool confirmarTecleado();
    bool calcularPrecio(QWidget *siguiente);
    bool buscarYAbrir(const QString &texto);
    void abrirProducto(const DatosProducto::Producto &p, const QString &codigo);
    void soltar();
    void mostrarCampos(bool ver);
    std::optional<QString> buscarEnLista();
    void cerrarSinPreguntar();
    void seleccionar(QLineEdit *e);

    Ui::TModPrecio *ui;
    TBusquedaGral *busqueda_;
    TIngresoStock *stock_;
    std::optional<DatosProducto::Producto> prod_;
    QString codigoAbierto_;
    double costo_ = 0, margen_ = 0, precio_ = 0;
    bool costoCambiado_ = false, margenCambiado_ = false, precioCambiado_ = false;
    std::optional<DatosProducto::Limites> limites_;
    // The limits as typed, shown again if the dialog is opened once more for the product.
    QString limMinNegocio_, limMaxNegocio_, limMinSala_, limMaxSala_;
    bool cierreSilencioso_ = false;
};

// Shows the one price screen of the sale-room menu and the warehouse screens modally, hiding
// the caller; a non-empty `codigo` is processed at once.
void MostrarTModPrecio(QDialog *llamador, const QString &codigo);
