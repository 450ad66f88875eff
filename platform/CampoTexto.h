#pragma once
// The till's text field. A typed character goes straight into the text: QLineEdit first tries
// each key against every editing shortcut, rebuilding the platform's list of bindings for each
// one, and that was most of the cost of a barcode typed by a scanner. No editing shortcut is a
// plain character, so every other key still takes QLineEdit's own way.

#include <QLineEdit>

class QKeyEvent;

// Empties a field and forgets its undo list. The till's screens live as long as the program
// and empty their fields after every scan and every sale: QLineEdit::clear() is undoable and
// would keep every key typed since start-up in that list.
inline void Vaciar(QLineEdit *campo) { campo->setText(QString()); }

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
