#pragma once
// The typed-text check of every line edit (the rule itself is in Texto, without widgets).

#include "platform/Texto.h"

#include <QValidator>

namespace Texto {

// Refuses any edit that would leave a control character in the field.
class ValidadorSinControl : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &pos) const override;
};

} // namespace Texto
