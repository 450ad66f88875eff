#pragma once
// TMenuInformes: the reports menu. Each button asks the report options, prepares what the
// report needs and runs it; "Mas Informes" opens the further-reports menu. The hidden
// "Cuadro Mercadería" (Shift+Ctrl+F2) and "Ventas por Familia" (Shift+Ctrl+F3) only empty their
// work table and ask the options.

#include "core/Pantalla.h"
#include "core/Pendientes.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"

#include <QString>

#include <optional>

namespace Ui {
class TMenuInformes;
}
class QLabel;
class TForm_MasInf;
class QPushButton;

class TMenuInformes : public TPantalla {
    Q_OBJECT
public:
    explicit TMenuInformes(QWidget *parent = nullptr);
    ~TMenuInformes() override;

    // "R": the next goods table lists the products sold; emptied when a goods table ends.
    QString ModoCuadro;
    // Where the reports go; the preview window unless a test sends them to a file.
    Informes::Destino Destino;

    void CajaClick();
    void StockClick();
    void AjusStockClick();
    void DescuentosClick();
    void AjuCajaClick();
    void CuadroMercaderiaClick();
    // The goods table of the products sold ("Lista de Productos Vendidos" of the further reports).
    void ProductosVendidos();
    void ProveedoresClick();
    void ComprasClick();
    void ComprasTotClick();
    void ListCompClick();
    void detalleClick();
    void CartolaClick();
    void DeudoresClick();
    void UtilPeriodoClick();
    void VentasBrutasClick();
    void InventarioClick();
    void CodificacionClick();
    void UtilProductoClick();
    void InfRankingClick();
    void BbtRankFamClick();
    void MasInformesClick();
    void cuadromercaClick();
    void BitBtn1Click();

    QLabel *Espera;
    QPushButton *Terminar;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Shows the options dialog for a kind and title; what it gave, none when it was cancelled.
    std::optional<EleccionInforme> opciones(int tipo, const QString &titulo);
    void anulado();
    void esperando(bool si);
    void fechas(const QString &archivo, const QString &titulo, const char *cancelado = nullptr);
    void inventario(const QString &archivo, const QString &titulo);
    Ui::TMenuInformes *ui;
    TForm_MasInf *masInf_ = nullptr;
};

// The program's reports menu (created on first use); the receipts menu runs its cash report.
TMenuInformes *MenuInformes();
// Shows the reports menu modally, hiding the menu that calls it.
void MostrarTMenuInformes(QDialog *llamador);
// The further-reports menu opens the receipt counters through AbrirTFormCorre (core/Pendientes.h).
