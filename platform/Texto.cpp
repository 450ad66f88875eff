/*
 * Checks typed and printed text for control characters and for width; every test goes through
 * EsControl, and Revisar reports the first problem it finds, control characters before length.
 */
#include "platform/Texto.h"

#include <QList>

namespace Texto {

bool EsControl(QChar c) {
    const char16_t u = c.unicode();
    // Covers C0 below the space, DEL together with the C1 block 0x7F to 0x9F, and U+2028 and
    // U+2029.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

bool TieneControl(const QString &texto) {
    for (QChar c : texto)
        if (EsControl(c))
            return true;
    return false;
}

QString SinControl(const QString &texto) {
    QString r = texto;
    for (QChar &c : r)
        if (EsControl(c))
            c = u' ';
    return r;
}

QString MensajeControl(const QString &campo) {
    return QStringLiteral("%1: el texto tiene caracteres no permitidos. Corríjalo.").arg(campo);
}

QString Revisar(const QString &campo, const QString &texto, int ancho) {
    if (TieneControl(texto))
        return MensajeControl(campo);
    // The engine counts characters, not UTF-16 units.
    const qsizetype largo = texto.toUcs4().size();
    // Two emoji are four UTF-16 units but count as 2 here against ancho.
    if (largo > ancho)
        return QStringLiteral("%1: caben %2 caracteres y el texto tiene %3. Acórtelo.")
            .arg(campo)
            .arg(ancho)
            .arg(largo);
    return {};
}

} // namespace Texto
