#include "platform/ValidadorNumero.h"

#include <QLineEdit>

namespace Numero {

bool Admite(const QString &texto, Clase clase, Signo signo) {
    // A start of a number becomes one with one more digit: "", "-", "5," and ",".
    return Leer(texto, clase, signo) || Leer(texto + u'0', clase, signo);
}

Validador::Validador(Clase clase, Signo signo, QObject *parent)
    : QValidator(parent), clase_(clase), signo_(signo) {}

QValidator::State Validador::validate(QString &texto, int &) const {
    // Acceptable, not Intermediate: Enter must reach the screen so its reader can answer.
    return Admite(texto, clase_, signo_) ? Acceptable : Invalid;
}

void Validar(std::initializer_list<QLineEdit *> campos, Clase clase, Signo signo) {
    for (QLineEdit *e : campos)
        e->setValidator(new Validador(clase, signo, e));
}

} // namespace Numero
