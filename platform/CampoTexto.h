#pragma once
// The till's text field. A typed character goes straight into the text: QLineEdit first tries
// each key against every editing shortcut, rebuilding the platform's list of bindings for each
// one, and that was most of the cost of a barcode typed by a scanner. No editing shortcut is a
// plain character, so every other key still takes QLineEdit's own way.

#include <QLineEdit>

class QKeyEvent;

class CampoTexto : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool esCaracter(const QKeyEvent *e) const;
};
