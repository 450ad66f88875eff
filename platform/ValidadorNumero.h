#pragma once
// The typed-text check of the number fields: it lets through the characters a number is
// written with (digits, the sign, the decimal comma and the point) and nothing else, and drops
// none of them, so the field's reader (Numero::Leer for its kind) refuses what it does not take
// with the field's own message instead of the field reading another number ("5,5" as 55).

#include <QValidator>

class QLineEdit;

namespace Numero {

class Validador : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &pos) const override;
};

// Gives each field the number validator (owned by the field).
void Validar(std::initializer_list<QLineEdit *> campos);

} // namespace Numero
