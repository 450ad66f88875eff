#pragma once
// Typed text and text for devices. Control characters (ESC, NUL, CR, LF...) are never accepted
// from the keyboard or a paste, and never reach a printer or a drawer from data: ESC p000 in a
// description would open the drawer.

#include <QString>

namespace Texto {

// A control character: C0, DEL, C1, or a line/paragraph separator.
bool EsControl(QChar c);
bool TieneControl(const QString &texto);
// Each control character becomes a blank, so printed columns keep their width.
QString SinControl(const QString &texto);

// The message that refuses a text with control characters, for the field `campo`.
QString MensajeControl(const QString &campo);

// What is wrong with a typed text for a column `ancho` characters wide, named `campo` in
// the screen's words; empty when it fits.
QString Revisar(const QString &campo, const QString &texto, int ancho);

} // namespace Texto
