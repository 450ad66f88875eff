#pragma once
// The warning before handing over to the separate security console program: "OK" starts it
// with the single argument "1" and ends this program, without the exit backup offer.

#include "core/Pantalla.h"

#include <functional>

namespace Ui {
class TForm_IrConsola;
}

class TForm_IrConsola : public TPantalla {
    Q_OBJECT
public:
    explicit TForm_IrConsola(QWidget *parent = nullptr);
    ~TForm_IrConsola() override;
    static TForm_IrConsola *Instancia();

    // The console program: Config.Ini [Instalacion] Consola, a file in the data root
    // ("ConsolaSeguridad" when not set).
    static QString ProgramaConsola();
    // Ends this program once the console runs (tests replace it).
    static inline std::function<void()> TerminarPrograma;

    void OKClick();
    void CancelarClick();

private:
    Ui::TForm_IrConsola *ui;
};

extern TForm_IrConsola *Form_IrConsola;
