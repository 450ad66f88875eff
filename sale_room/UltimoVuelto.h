#pragma once
// Last-operation window (F5 on the operation screen): what the last paid operation was paid
// with. Display only; F5 closes it again.

#include <QDialog>
#include <QString>

namespace Ui {
class TForm_UltimoVuelto;
}

// The operation screen's last-operation fields, as the change dialog's OK step sets them;
// the defaults are the reset of the screen's show step.
struct UltimaOperacion {
    int FormaPagoUltima = -1; // index in the change dialog's list; -1 none
    QString AfectoOperacion = QStringLiteral("0");
    QString ExentoUltimo = QStringLiteral("0");
    QString TotalUltimo = QStringLiteral("0");
    QString DocumentoUltimo;
    QString DineroUltimo = QStringLiteral("0");
    QString VueltoUltimo = QStringLiteral("0");
};

class TForm_UltimoVuelto : public QDialog {
    Q_OBJECT
public:
    explicit TForm_UltimoVuelto(QWidget *parent = nullptr);
    ~TForm_UltimoVuelto() override;

    void Llenar(const UltimaOperacion &u);
    // Created, filled, shown modally and freed.
    static void Mostrar(const UltimaOperacion &u, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *e) override; // FormKeyDown: F5 closes

private:
    Ui::TForm_UltimoVuelto *ui;
};
