#pragma once
// The typed-text check of the number fields. It never drops a digit, the decimal comma or the
// point (nor the sign, but where a field never took one) and never answers anything but
// Acceptable, so Enter and leaving the field always reach the screen: the field's reader
// (Numero::Leer for its kind) refuses what it does not read with the field's own message,
// instead of the field reading another number ("5,5" as 55).

#include <QValidator>

#include <initializer_list>

class QLineEdit;

namespace Numero {

// What else a field lets through as typed.
//  - Cifras: nothing else; the fields that never took a letter (the till's keypad amounts,
//    document numbers) go on dropping one.
//  - CifrasSinSigno: not the sign either, for the fields that never took one (the fiscal
//    report's range of receipt numbers).
//  - Texto: every printable character, for the fields whose screen answers a letter with
//    its message.
// None takes a control character (a printer command in a stored text).
enum class Teclas { Cifras, CifrasSinSigno, Texto };

class Validador : public QValidator {
public:
    explicit Validador(Teclas teclas, QObject *parent = nullptr)
        : QValidator(parent), teclas_(teclas) {}
    State validate(QString &texto, int &pos) const override;
    Teclas teclas() const { return teclas_; }

private:
    Teclas teclas_;
};

// Gives each field the number validator (owned by the field).
void Validar(std::initializer_list<QLineEdit *> campos, Teclas teclas = Teclas::Texto);

} // namespace Numero
