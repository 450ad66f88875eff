#pragma once
// TForm_NotaVenta: asks for a sale-note number and loads the note into this cash box's
// first sale; TForm_AceptaNV: whether a sale-note terminal prints the note.

#include "core/Pantalla.h"

#include <QString>
#include <QStringList>

namespace Ui {
class TForm_NotaVenta;
class TForm_AceptaNV;
}

class TForm_NotaVenta : public TPantalla {
    Q_OBJECT
public:
    // `listaTicket` and `operacionNota`: the notes already in the sale (none is loaded twice).
    TForm_NotaVenta(const QStringList &listaTicket, const QString &operacionNota,
                    QWidget *parent = nullptr);
    ~TForm_NotaVenta() override;

    int DesdeIngreso = 0; // non-zero: opened by the sale entry

    // After a note was loaded (the dialog accepted): what the operation screen takes.
    QString OperacionNota, NumeroNota;
    double Subtotal = 0, Descuento = 0;
    // F12 or Esc: the dialog no longer opens by itself.
    bool AutomaticaApagada = false;

    void NroNotaKeyDown();

protected:
    void keyPressEvent(QKeyEvent *e) override; // FormKeyDown
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Ui::TForm_NotaVenta *ui;
    QStringList listaTicket_;
    QString operacionNota_;
};

class TForm_AceptaNV : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AceptaNV(QWidget *parent = nullptr);
    ~TForm_AceptaNV() override;
    // Shown modally: true for "&Si".
    static bool Preguntar(QWidget *parent = nullptr);

private:
    Ui::TForm_AceptaNV *ui;
};
