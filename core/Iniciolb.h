#pragma once
// The start form TInicio: start-up screen and settings loading. Who is logged in lives in the
// session (core/Sesion.h).

#include "core/Pantalla.h"

#include <QString>

#include <functional>

namespace Ui {
class TInicio;
}
class QMenu;
class QAction;

class TInicio : public TPantalla {
    Q_OBJECT
public:
    explicit TInicio(QWidget *parent = nullptr);
    ~TInicio() override;

    bool PrimeraEntrada = true;

    void FormCreate();
    // Loads the shop settings from VARIOS and VARIOSCORRE. A bad setting text is thrown as
    // ErrorConversion after everything else was loaded; database errors as bd::Error.
    void ActualizaVarios();
    // Reads Config.Ini [Imagen] into this computer's settings. Throws ErrorConversion on a bad
    // Copias2.
    void LeerConfiguracion();

    // Modulus-11 check digit of a RUT body: "0".."9" or "K"; empty for a negative body
    // (see core/Rut.h).
    static void ValidaRut(long long cuerpo, QString &digito);

    void OKClick();
    void CancelarClick();
    void CambiarImagen1Click();
    void AutoAjustar1Click();

    // Font files registered at load; removed at exit.
    void QuitarFuentes();

    // The exit sequence: updater stopped, the offered backup and the day's export, fonts and
    // temporary pictures removed. False when a stamp or export write failed: the start form
    // stays open.
    bool FormClose();

signals:
    // The start form closed: the program ends.
    void Cerrada();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void cargarImagenes(bool estirar, const QString &camino);
    Ui::TInicio *ui;
    QMenu *menuImagen;
    QAction *CambiarImagen1;
    QAction *AutoAjustar1;
    QList<int> fuentesRegistradas_;
};

extern TInicio *Inicio;
