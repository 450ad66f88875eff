#pragma once
// TFormCorre: "Correlativo Boleta", the receipt counters of the printers and the issued
// receipts by cash box; TFormModBoleta: "Modifica Boleta", the correction of one issued
// receipt's number, date and amount.

#include "core/Pantalla.h"
#include "fiscal/DatosCorrelativos.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ui {
class TFormCorre;
class TFormModBoleta;
}
class ModeloTabla;

namespace Correlativo {

inline const char *const NumeroMal = "El número ingresado no es válido";
inline const char *const FechaMal = "La fecha ingresada no es válida";
inline const char *const MontoMal = "El monto ingresado no es válido";
inline const char *const Cambiados = "valores cambiados";
inline const char *const SinBoleta = "No se encontró la boleta; no se realizaron cambios.";
inline const char *const BoletaRepetida =
    "Hay más de una boleta con ese número en esta caja; no se realizaron cambios.";
inline const char *const NumeroUsado = "Ese número de boleta ya existe en esta caja.";
inline const char *const NumeroSobreContador =
    "El número es mayor que el correlativo de la impresora de esta caja.";

// A receipt number: whole and above 0.
std::optional<double> LeerNumero(const QString &texto);
// "dd/mm/yyyy hh:mm:ss"; a date without a time keeps `hora`.
std::optional<QDateTime> LeerFecha(const QString &texto, const QTime &hora);
// An amount: whole pesos, 0 or more.
std::optional<double> LeerMonto(const QString &texto);
QString TextoFecha(const QDateTime &fecha);

using DatosCorrelativos::Boleta;
using DatosCorrelativos::Resultado;
// Message for a result other than Cambiada.
QString Mensaje(Resultado r);

// Cash box names for the filter, each once, in the order of the box list.
QStringList NombresCajas();

} // namespace Correlativo

class TFormModBoleta : public TPantalla {
    Q_OBJECT
public:
    explicit TFormModBoleta(QWidget *parent = nullptr);
    ~TFormModBoleta() override;

    // The row before the correction.
    double BoletaAnterior = 0;
    QDateTime FechaAnterior;
    double MontoAnterior = 0;
    QString CajaAnterior;
    // The number the receipt has once the dialog closes.
    double BoletaFinal = 0;

    void Cargar(const Correlativo::Boleta &b);
    void EdtNumeroEnter();
    void EdtFechaEnter();
    void EdtMontoEnter();
    void OKClick();

private:
    bool numero(std::optional<double> &v);
    bool fecha(std::optional<QDateTime> &v);
    bool monto(std::optional<double> &v);
    Ui::TFormModBoleta *ui;
};

class TFormCorre : public TPantalla {
    Q_OBJECT
public:
    explicit TFormCorre(QWidget *parent = nullptr);
    ~TFormCorre() override;

    void CargarInfoCaja();
    void ComboCajaChange(int indice);
    // Opens the correction of the current receipt row.
    void ModificarBoleta();
    ModeloTabla &Correlativos() { return *correlativos_; }
    ModeloTabla &Boletas() { return *boletas_; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void abrirTablas();
    void ubicar(double boleta, const QString &caja);
    Ui::TFormCorre *ui;
    ModeloTabla *correlativos_;
    ModeloTabla *boletas_;
};
