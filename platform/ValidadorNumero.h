#pragma once
// The typed-text check of every number field: it lets through exactly what Numero::Leer reads
// for the field's kind, and the beginnings of such a text ("", "-", "5,") so the field can be
// typed into; the screen's reader refuses those with the field's own message.

#include "platform/Numero.h"

#include <QValidator>

class QLineEdit;

namespace Numero {

class Validador : public QValidator {
public:
    Validador(Clase clase, Signo signo, QObject *parent);
    State validate(QString &texto, int &pos) const override;
    Clase clase() const { return clase_; }
    Signo signo() const { return signo_; }

private:
    Clase clase_;
    Signo signo_;
};

// Whether `texto` is a number of that kind, or the start of one.
bool Admite(const QString &texto, Clase clase, Signo signo = Signo::SoloPositivo);

// Gives each field the validator of its kind (owned by the field).
void Validar(std::initializer_list<QLineEdit *> campos, Clase clase,
             Signo signo = Signo::SoloPositivo);

} // namespace Numero
