#pragma once
// The folder chooser "Seleccione Directorio": sets the export folder ([Imagen] DropBox) or the
// auxiliary product-catalogue folder ([Imagen] ValProd) of this computer.

#include "core/Pantalla.h"

namespace Ui {
class TFrm_Directorio;
}

class TFrm_Directorio : public TPantalla {
    Q_OBJECT
public:
    explicit TFrm_Directorio(QWidget *parent = nullptr);
    ~TFrm_Directorio() override;

    // "P": the product-catalogue folder; any other kind: the export folder.
    QString TipoCarpeta = QStringLiteral("C");

    // The folder now selected.
    QString Carpeta() const { return carpeta_; }
    void Abrir(const QString &carpeta);

    void FormShow();
    void AceptarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void DirectoriosActivated();
    void UnidadesActivated(int i);
    Ui::TFrm_Directorio *ui;
    QString carpeta_;
};
