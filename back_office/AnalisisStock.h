#pragma once
// The stock analysis: TFormPar asks for the period, the days of cover and the family; TFrm_Super
// computes per product the sales per day with movement, the days the stock lasts, the sales
// lost on days without movement, the capital tied up beyond 30 days and suggested minimum and
// maximum stocks into GESTIONSTOCK (one per connection), shows and prints them.

#include "back_office/DatosAnalisis.h"
#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

#include <QDate>
#include <QString>

#include <functional>

namespace Ui {
class TFormPar;
class TFrm_Super;
} // namespace Ui
class ModeloTabla;

namespace AnalisisStock {

// x with n decimals, halves to the even neighbour.
double RedondearAnalisis(int n, double x);

using Movimiento = DatosAnalisis::Movimiento;
using Cifras = DatosAnalisis::Cifras;
// The figures of one product holding `negocio` at cost `costo` over a period of `diasPeriodo`
// days, with `diasCobertura` days of cover for the minimum stock.
Cifras Calcular(double negocio, double costo, const Movimiento &m, int diasPeriodo,
                int diasCobertura);

struct Parametros {
    QDate desde, hasta;
    int dias = 10;
    QString familia = QStringLiteral("TODAS");
};
// Empties GESTIONSTOCK and fills it for every product with a stock row (of the family unless
// "TODAS"), in the caller's transaction; `avance` is told as the rows are written. Returns
// the products analysed.
int Analizar(bd::Transaccion &t, const Parametros &p,
             const std::function<void(int hechos, int total)> &avance = {});

// The report's dates: "mm/dd/yyyy".
QString FechaInforme(const QDate &d);

} // namespace AnalisisStock

class TFrm_Super : public TPantalla {
    Q_OBJECT
public:
    explicit TFrm_Super(QWidget *parent = nullptr);
    ~TFrm_Super() override;

    // Set by the parameter dialog: dates as "dd/mm/yyyy" (the analysis rewrites them as
    // "mm/dd/yyyy"), the days of cover, the family.
    QString FechaIni, FechaFin, Dias, Familia;

    // Runs the analysis; the progress goes to `avance`. False when it failed (reported).
    bool Analizar(const std::function<void(int, int)> &avance);
    void ImprimeAnalisis();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void mostrar();
    Ui::TFrm_Super *ui;
    ModeloTabla *modelo_;
};

class TFormPar : public TPantalla {
    Q_OBJECT
public:
    explicit TFormPar(QWidget *parent = nullptr);
    ~TFormPar() override;

    void CargaFamilias();
    void OKClick();
    TFrm_Super *Super() const { return super_; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fechaEnter(class QLineEdit *e, QWidget *siguiente);
    bool diasValidos();
    void salida(QWidget *w);
    Ui::TFormPar *ui;
    TFrm_Super *super_;
    QHash<QWidget *, bool> confirmada_;
    QHash<QWidget *, bool> atras_;
    bool ocupado_ = false;
};
