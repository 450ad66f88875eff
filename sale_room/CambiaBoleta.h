#pragma once
// TForm_CambiaBoleta: sets the number of the next receipt of this cash box's printer (F2 in
// the operation screen and in the sale entry, after the level check).

#include "core/Pantalla.h"
#include "platform/BaseDatos.h"

#include <QString>

namespace Ui {
class TForm_CambiaBoleta;
}

namespace CambiaBoleta {
enum class Resultado { Cambiado, Invalido, YaEmitida, Fiscal };
// The printer's counter becomes `texto` − 1, so the next receipt takes `texto`. Refused when
// the text is no whole number ≥ 0 and when the number was already issued on that printer
// (counter ≥ it), which would repeat a receipt number.
Resultado FijarSiguiente(bd::Transaccion &t, const QString &texto, const QString &impresora);
// The printer's last number (0 when it has no counter row).
double Ultima(bd::Transaccion &t, const QString &impresora);
} // namespace CambiaBoleta

class TForm_CambiaBoleta : public TPantalla {
    Q_OBJECT
public:
    explicit TForm_CambiaBoleta(QWidget *parent = nullptr);
    ~TForm_CambiaBoleta() override;

    // The receipt number shown; after a change, the number typed.
    QString Boleta() const;
    void FijarBoleta(const QString &texto);
    bool Cambiado = false;

    void btnCambiaClick();

    // Created with `boleta`, shown modally and freed; `boleta` takes the new number.
    static void Mostrar(QString &boleta, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Ui::TForm_CambiaBoleta *ui;
};
