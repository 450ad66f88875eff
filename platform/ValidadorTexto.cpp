/*
 * Text without control characters is Acceptable; no text is ever Intermediate.
 */
#include "platform/ValidadorTexto.h"

namespace Texto {

QValidator::State ValidadorSinControl::validate(QString &texto, int &) const {
    return TieneControl(texto) ? Invalid : Acceptable;
}

} // namespace Texto
