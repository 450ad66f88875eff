#pragma once
// The frame every main screen shares: configured fonts and label colour, 1024 x 768, the
// window title, the logo, five posters with three link texts from Link.txt, three help links,
// the web panel, buttons whose captions turn blue while focused, and the help map button.
// Cosmetic steps never stop a screen.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDialog;
class QWidget;

namespace Marco {

// Width 1024, height 768.
void AjustaPantalla(QWidget *forma);
// Fonts, label colour, logo and web panel of the form's controls (two levels deep at most).
void CambiaFont(QWidget *forma);

// Creation steps of a main screen: CambiaFont and AjustaPantalla, posters, link file, the
// caption from TituloVentana, the logo; then the poster, link, help-link and focus handlers.
// Returns false when no Link.txt was found (reported; captions, hints, title and logo skipped).
// A dialog of its own size (the login dialog) keeps it: `ajustarTamano` false.
bool Aplicar(QDialog *pantalla, bool ajustarTamano = true);
// The frame's caption recolouring alone (screens that take only part of the frame).
void RecolorearBotones(QWidget *forma);

// Folder the posters come from: the promotions folder when it holds all five, else Locales.
QString CarpetaAfiches();
// Link file: the promotions folder's when there is one, else that of Locales.
QString ArchivoLink();
// The first eight lines of the link file kept by a screen (empty before Aplicar).
QStringList LineasLink(const QWidget *pantalla);

// A target as a URL that may be opened (http, https, mailto); empty when refused.
QUrl UrlPermitida(const QString &destino);
// Opens a target through the desktop; false when refused or when nothing opened it.
bool AbrirEnlace(const QString &destino);
// Tests replace the desktop opener.
using Abridor = std::function<bool(const QUrl &)>;
void fijarAbridor(Abridor a);

// The "&Ayuda" protocol: PantallaActual, caller hidden, help map shown modally, caller again.
void AyudaClick(QDialog *pantalla, int codigo);
// Hides a modal screen while another is shown modally over it (without ending its own loop),
// then shows it again. Returns the called screen's result.
int MostrarOcultando(QDialog *llamador, QDialog *pantalla);

// Settings of the installation (Config.Ini [Instalacion]).
QString EnlaceWebDefecto(); // EnlaceWeb: the web panel's address when CONFIG has none
QString CreditoAyuda();     // Creditos: the first help link's credit line

} // namespace Marco
