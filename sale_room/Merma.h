#pragma once
// TMerma: why goods leave or come back without a sale (shrinkage, cash return, donation,
// owner's use), and the operator responsible for it.

#include "core/Pantalla.h"

#include <QStringList>

namespace Ui {
class TMerma;
}

namespace Merma {
// Caption, title and causes of an operation type as the operation screen names it.
struct Rotulos {
    QString caption, titulo;
    QStringList causas;
};
Rotulos DelTipo(const QString &tipo);
} // namespace Merma

class TMerma : public TPantalla {
    Q_OBJECT
public:
    explicit TMerma(QWidget *parent = nullptr);
    ~TMerma() override;

    // Caption, title and causes of the type; the first cause chosen.
    void AsignarCausas(const QString &tipo);
    void LimpiarCombo();
    void OKClick();
    void TerminarClick();

    // What OK leaves.
    QString CausaAux, IdAux;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Ui::TMerma *ui;
};

// Shows the dialog for an operation type; true when accepted, with the responsible operator
// and the cause.
bool MostrarTMerma(const QString &tipo, QString &idAux, QString &causaAux);
