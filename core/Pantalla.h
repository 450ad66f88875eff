#pragma once
// Keyboard habits every screen shares: Enter never presses a default button behind the
// operator's back, a focused button acts on Enter, Esc presses the screen's cancel button.

#include <QDialog>
#include <QPointer>

class QAbstractButton;

class TPantalla : public QDialog {
    Q_OBJECT
public:
    explicit TPantalla(QWidget *parent = nullptr);

protected:
    // Call after the form is built: turns default buttons off, names the cancel button and
    // makes every line edit refuse control characters.
    void prepararTeclado(QAbstractButton *cancelar);
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class FiltroTeclado;
    QPointer<QAbstractButton> cancelar_;
    bool enterDeCampo_ = false;
};
