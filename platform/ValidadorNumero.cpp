#include "platform/ValidadorNumero.h"

#include <QLineEdit>

namespace Numero {

QValidator::State Validador::validate(QString &texto, int &) const {
    for (QChar c : texto)
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.' && c != u'-' && c != u'+')
            return Invalid;
    // Acceptable, not Intermediate: Enter must reach the screen so its reader can answer.
    return Acceptable;
}

void Validar(std::initializer_list<QLineEdit *> campos) {
    for (QLineEdit *e : campos)
        e->setValidator(new Validador(e));
}

} // namespace Numero
