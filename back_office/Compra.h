#pragma once
// TOperacionCompra: one supplier document per opening, a purchase or a return to a supplier
// (ModoCompra). The header is typed here, the lines on the line entry; "Grabar" files the
// document with all its effects in one transaction and prints its voucher.
//
// Opened by the warehouse menu through AbrirTOperacionCompra (core/Pendientes.h).

#include "back_office/DatosCompra.h"
#include "core/Pantalla.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Ui {
class TOperacionCompra;
}
class ModeloTabla;
class TBusquedaGral;
class TIngresoProductosCompra;
class TMantProveedores;

// Files a purchase or a return with all its effects in one transaction (both purchase screens)
// and reports each line it had to skip; a failure is shown and gives nothing, and the lines
// stay for another try.
std::optional<int> ArchivarCompra(const DatosCompra::Documento &d);

class TOperacionCompra : public TPantalla {
    Q_OBJECT
public:
    explicit TOperacionCompra(QWidget *parent = nullptr);
    ~TOperacionCompra() override;

    // Set by the opener before showing: true for a purchase, false for a return.
    bool ModoCompra = true;

    bool ProveedorValidado = false;
    bool ProveedorNoIngresado = false; // cleared when the supplier screen saved the new one
    bool CompraGrabada = false;
    QDateTime MarcaHoraCompra;
    int NumeroDocumentoCompra = 0;
    QString RutComprobante;
    bool BusquedaPendiente = false;

    void NuevaCompra();
    void Limpiar();
    void IngresarProdClick();
    void GrabarClick();
    void ImprimirClick();
    void BuscaProveClick();

    // For tests and the opener.
    TIngresoProductosCompra *IngresoProductos() const { return ingreso_; }
    TMantProveedores *Proveedores() const { return proveedores_; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void DescuentoReturn();
    void NroFacturaReturn();
    void RutReturn();
    void comboReturn(QObject *o);
    bool descuentoValido();
    bool nroFacturaValido();
    void RefrescaLineas();
    void mostrarTotales();
    void Borrar_Ingresos();
    bool Grabar_Documento();
    void imprimir(int numero, const QString &rut, bool compra);
    QString caja() const;

    Ui::TOperacionCompra *ui;
    ModeloTabla *lineas_;
    TIngresoProductosCompra *ingreso_;
    TMantProveedores *proveedores_;
    TBusquedaGral *busqueda_;
    bool hayLineas_ = false;
    bool cierreSilencioso_ = false;
    QString tituloBase_; // the frame's caption, before the mode's ending
};
