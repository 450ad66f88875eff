#include "platform/ValidadorNumero.h"

#include "platform/Texto.h"

#include <QLineEdit>

namespace Numero {

QValidator::State Validador::validate(QString &texto, int &) const {
    // Acceptable, not Intermediate: Enter must reach the screen so its reader can answer.
    if (Texto::TieneControl(texto))
        return Invalid;
    if (teclas_ == Teclas::Texto)
        return Acceptable;
    const bool signo = teclas_ == Teclas::Cifras;
    for (QChar c : texto)
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.' &&
            !(signo && (c == u'-' || c == u'+')))
            return Invalid;
    return Acceptable;
}

void Validar(std::initializer_list<QLineEdit *> campos, Teclas teclas) {
    for (QLineEdit *e : campos)
        e->setValidator(new Validador(teclas, e));
}

} // namespace Numero
