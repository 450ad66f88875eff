#pragma once
// TFormMenuBoletas: "Informes de Uso Diario", the reports a shop uses every day: receipts and
// sales of a period, the family summary, the cash movements report, the receipt counters, the
// sale-note list and the fiscal printer's reports.

#include "core/Pantalla.h"
#include "reports/DialogoInforme.h"
#include "reports/Informes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ui {
class TFormMenuBoletas;
}
class QPushButton;

namespace MenuBoletas {
// Where the menu's reports go; the preview window unless a test sends them to a file.
inline Informes::Destino Destino;
// Report runners of the menu; the periods as the reports compare them (from included, to
// excluded).
bool InformeBoletas(const QDateTime &desde, const QDateTime &hasta, const QString &caja);
bool InformeDetalleBoletas(const QDateTime &desde, const QDateTime &hasta, const QString &caja);
bool InformeDetalleVentas(const QDateTime &desde, const QDateTime &hasta);
bool InformeVentasFamiliaResumen(const QDateTime &desde, const QDateTime &hasta);
// The operator may see the cash and fiscal reports: level 1, or a cashier who types the shop's
// access word (its stored hash; no stored word admits nobody).
bool Acceso();
} // namespace MenuBoletas

class TFormMenuBoletas : public TPantalla {
    Q_OBJECT
public:
    explicit TFormMenuBoletas(QWidget *parent = nullptr);
    ~TFormMenuBoletas() override;

    // Results of the fiscal report choice (-1: nothing chosen).
    int InformeElegido = -1;
    int RangoInicio = 0, RangoFin = 0;
    QString FechaHoraDesde, FechaHoraHasta; // "yyyyMMddhhmmss"
    QStringList LineasNoFiscal;

    void AjustesClick();
    void DetBoleClick();
    void DetalleClick();
    void VtasFamiliasClick();
    void MovCajaClick();
    void CorrelativoClick();
    void NotaVentaClick();
    void FiscalClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void habilitar();
    // Level 1, then the options of a kind; none (after the message) when cancelled.
    std::optional<EleccionInforme> opciones(int tipo, const QString &titulo, bool conHora);
    Ui::TFormMenuBoletas *ui;
};

// Shows the receipts menu modally, hiding the menu that calls it.
void MostrarTFormMenuBoletas(QDialog *llamador);
