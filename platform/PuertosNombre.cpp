// The port name rule, apart from the device code so that the rules link Qt Core alone.
#include "platform/Puertos.h"

#include <QRegularExpression>

namespace Puertos {

bool NombreValido(const QString &puerto) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]{1,5}[0-9]{1,3}$"));
    return re.match(puerto).hasMatch();
}

} // namespace Puertos
