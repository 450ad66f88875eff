#pragma once
// The help map "¿Dónde Estoy?": the system's menus and screens, with the calling screen and its
// path from the main menu marked by the screen code in PantallaActual.

#include "core/Pantalla.h"

#include <QColor>
#include <QMap>

namespace Ui {
class TAyuda;
}

enum class MarcaAyuda { Ninguna, Camino, Actual };

// The labels a screen code marks: the screen itself and the menus on its way (by label name).
// An unknown code marks nothing.
QMap<QString, MarcaAyuda> MarcasAyuda(int codigo);

class TAyuda : public TPantalla {
    Q_OBJECT
public:
    explicit TAyuda(QWidget *parent = nullptr);
    ~TAyuda() override;

    // The long-lived map, created on first use.
    static TAyuda *Instancia();

    void FormActivate();
    void AcercaClick();
    // The text colour a map label shows now.
    QColor ColorEtiqueta(const QString &nombre) const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TAyuda *ui;
};

extern TAyuda *Ayuda;
