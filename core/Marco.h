#pragma once
// The frame every main screen shares: configured fonts and label colour, 1024 x 768, the
// window title, the logo, five posters with three link texts from Link.txt, three help links,
// the web panel, buttons whose captions turn blue while focused, and the help map button.
// Cosmetic steps never stop a screen.

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

class QDialog;
class QTableView;
class QWidget;

namespace Marco {

// Where a screen of a design size goes on a screen area: its client size, and whether it opens
// maximised (when the design with the window manager's title bar and borders does not fit).
struct Encaje {
    QSize cliente;
    bool maximizada = false;
};
Encaje Encajar(const QSize &diseno, const QRect &disponible, const QMargins &decoracion);
// 1024 x 768 when that fits the screen's available area with its title bar, else maximised;
// the controls then always fit the window (see EncajarContenido).
void AjustaPantalla(QWidget *forma);
// The same on a given available area and window decoration.
void AjustaPantalla(QWidget *forma, const QRect &disponible, const QMargins &decoracion);
// Title bar and borders the window manager puts around a window (as far as known).
QMargins Decoracion();
// Absolutely placed controls keep their design places while the form is as large as its
// design; in a smaller form they shrink in proportion, so nothing is cut off.
void EncajarContenido(QWidget *forma);
// Fonts, label colour, logo and web panel of the form's controls (two levels deep at most).
void CambiaFont(QWidget *forma);

// Creation steps of a main screen: CambiaFont and AjustaPantalla, posters, link file, the
// caption from TituloVentana, the logo; then the poster, link, help-link and focus handlers.
// Returns false when no Link.txt was found (reported; captions, hints, title and logo skipped).
// A dialog of its own size (the login dialog) keeps it: `ajustarTamano` false.
bool Aplicar(QDialog *pantalla, bool ajustarTamano = true);
// The frame's caption recolouring alone (screens that take only part of the frame).
void RecolorearBotones(QWidget *forma);
// The frame's look for a dialog of its own size: fonts and label colour, captions recoloured on
// focus, grids that fit their text.
void Vestir(QWidget *forma);
// Grid columns as wide as their title and their text; the room left over goes to the widest
// column. `minimos` (pixels, by column) are kept as the least widths. The frame refits its
// grids when their rows or their size change.
void AjustarColumnas(QTableView *grilla, const QVector<int> &minimos = {});
// Qt draws focus marks only after a focus change by keys; the cashier moves by Enter, so the
// marks are kept on in every window.
void MostrarFoco();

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
