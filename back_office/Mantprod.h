#pragma once
// TMantProductos: new, modified and deleted products with their stock row and their code in
// the pool; net values, price from cost and margin, margin from price.

#include "back_office/DatosProducto.h"
#include "core/Pantalla.h"

#include <QString>

namespace Ui {
class TMantProductos;
}
class QComboBox;
class QLabel;
class QLineEdit;
class TIngresoStock;
class TBusquedaGral;

// Shared with the sale entry, which opens this screen for a code it does not know.
namespace Mantprod {
inline bool NuevoDesdeVenta = false; // start a new product at once
inline QString CodigoNuevoProducto;  // open this imported product in modify mode
inline bool ProductoCreado = false;  // set after a save started by the sale entry
} // namespace Mantprod

class TMantProductos : public TPantalla {
    Q_OBJECT
public:
    explicit TMantProductos(QWidget *parent = nullptr);
    ~TMantProductos() override;

    enum { Inactivo = 0, PidiendoCodigo = 1, Modificando = 2, Eliminando = 3 };
    int ModoProducto = Inactivo;
    bool StockIngresado = false;
    bool StockPendiente = false;
    int ModoStock = 0;
    // Limits confirmed in the stock dialog for the product in hand.
    QString LimiteMinNegocio, LimiteMaxNegocio, LimiteMinSala, LimiteMaxSala;
    QString TituloBusqueda;
    bool BusquedaPendiente = false;
    QString CodigoBuscado;

    void CargaFamilias();
    void VerificaNuevoProd(const QString &codigo, const QString &descripcion);
    void DejaDispNuevoProd(const QString &codigo);

    void NuevoClick();
    void ModificarClick();
    void EliminarClick();
    void GrabarClick();
    void CancelarClick();
    void StockClick();
    void BtnRecetaClick();
    void TerminarClick();
    void BuscarClick();
    // "Chequeo" (Shift+Ctrl+F11): products, stock rows and the code pool made to agree.
    void BitBtn1Click();

    // For tests and the sale entry: the stock dialog this screen opens.
    TIngresoStock *IngresoStock() const { return stock_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLabel *LblEtiqueta = nullptr;
    enum class Fila { Ninguna, Insertando, Editando };
    void pedirCodigoExistente(int modo, const char *sinProductos);
    void IngCodBoxReturn();
    void IngCodBasico();
    void BuscaProducto();
    void EliminarProd(const DatosProducto::Producto &p);
    void CodBarraReturn();
    void CodIDAmpliadoReturn();
    bool codBarraRepetido();
    bool codAmpliadoRepetido();
    void CostoReturn();
    void MargenReturn();
    void PrecioVentaReturn();
    void montoReturn(QLineEdit *campo);
    std::optional<double> montoValido(QLineEdit *campo);
    void comboReturn(QComboBox *c);
    void buscar(bool desdeTecla);
    void ponerTiposActivo(const QString &guardado = {});
    void mostrarCampos(bool ver);
    void mostrarProducto(const DatosProducto::Producto &p);
    void ocultarCodigo();
    void limpiarLimites();
    void abandonar();
    bool preguntarCierre();
    void resetear();
    bool esReceta(const QString &tipo) const;
    void recordar(QLineEdit *e);

    Ui::TMantProductos *ui;
    TIngresoStock *stock_;
    TBusquedaGral *busqueda_;
    Fila fila_ = Fila::Ninguna;
    DatosProducto::Producto prod_;
    bool tablaVacia_ = false;
    bool desdeVenta_ = false;
    bool cierreSilencioso_ = false;
    bool cerrando_ = false;
    // Enter confirmed the code box, barcode, extended code; Shift alone skips the reminder once.
    bool confCodigo_ = false, confBarra_ = false, confAmpliado_ = false;
    bool saltoCodigo_ = false, saltoBarra_ = false, saltoAmpliado_ = false;
    bool costoTecleado_ = false, margenTecleado_ = false;
    std::optional<double> margenCalculado_;
};
