#pragma once
// The real program driven by keys offscreen: a shop with till CAJAVENTA, operator "ana"
// (level 3, password "clave1"), receipt counter 57 and product 0001 "Arroz 1 kg" (1000, 10 in
// stock); the login up to the operation screen and the program's whole run.

#include "tests/support/Fixtures.h"

#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

void esperar(const std::function<bool()> &listo);
// Types the text and Enter.
void teclea(QWidget *w, const QString &texto);

class ProgramaPruebas : public BaseFresca {
protected:
    void SetUp() override;
    // The test's own settings and rows, written with the shop's.
    virtual void tienda(bd::Transaccion &) {}
    // Logs in and opens "Sala de Ventas", "Ventas"; the operation screen's own script follows.
    void hastaLaOperacion();
    // Runs the program from its start form; its exit code.
    int correr();
    void visto(QDialog *d);
    QStringList vistos; // the screens the scripts met, in order
};
