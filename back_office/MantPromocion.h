#pragma once
// TMantPromocion: promotions (code, name and product lines) or, in recipe mode, the
// ingredients of a made product and the cost they add up to. Each line is entered in
// TForm_ProdPromo.

#include "back_office/DatosPromocion.h"
#include "core/Pantalla.h"

#include <QString>
#include <QVector>

namespace Ui {
class TMantPromocion;
}
class QLineEdit;
class QTableWidget;

class TMantPromocion : public TPantalla {
    Q_OBJECT
public:
    explicit TMantPromocion(QWidget *parent = nullptr);
    ~TMantPromocion() override;

    bool ModoReceta = false;
    double CostoReceta = 0;
    bool BusquedaProducto = false; // the line dialog's search is for a line of this screen
    QString ModoPromocion;         // "G" new, "M" modified, empty otherwise

    QLineEdit *IngCodigo() const;
    QLineEdit *Nombre() const;

    void FiltraDetalle(const QString &codigo);
    void FiltraReceta(const QString &codigo);
    void BorraDetalleHuerfano(const QString &codigo);

    void NuevoClick();
    void IngCodigoEnter();
    void ModificarClick();
    void EliminarClick();
    void CancelarClick();
    void GrabarClick();
    void btnProductosClick();
    void btnModificarClick();
    // Salir, "&Terminar", Esc and the window's close: true when the screen may close.
    bool FormCloseQuery();

    // What the line dialog asks of the screen.
    bool TieneLinea(const QString &producto) const;
    // Stores an accepted line (a new promotion keeps it until "&Grabar"); the message to
    // show, or nothing when the database refused it (already reported).
    std::optional<QString> AceptarLinea(const DatosPromocion::Linea &l);
    const QVector<DatosPromocion::Linea> &Lineas() const { return lineas_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow();
    void mostrarLineas();
    void cerrarLineas();
    void ocultarCodigo();
    void grillaTecla(int tecla);
    void abrirLinea(const DatosPromocion::Linea *existente);
    bool elegirPromocion(const char *sinPromociones, const char *sinEleccion);
    bool nuevaSinGrabar() const { return ModoPromocion == QLatin1String("G"); }
    QTableWidget *grilla() const;
    template <typename F> bool guardar(F &&trabajo);

    Ui::TMantPromocion *ui;
    QVector<DatosPromocion::Linea> lineas_;
    bool codigoConfirmado_ = false;
    bool cerrando_ = false;
};
