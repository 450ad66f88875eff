#pragma once
// Wait form of the receipt logo load: it runs the load as soon as it shows and closes itself.

#include <QDialog>

namespace Ui {
class TfrmCargaLogo;
}

class TfrmCargaLogo : public QDialog {
    Q_OBJECT
public:
    TfrmCargaLogo(QWidget *owner, int Puerto, const QString &RutaImagen);
    ~TfrmCargaLogo() override;

    int Puerto;
    QString RutaImagen;
    int Resultado = 0; // what CargarLogo gave: 1 loaded, 0 not

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void FormActivate();
    bool cargado_ = false;
    Ui::TfrmCargaLogo *ui;
};
