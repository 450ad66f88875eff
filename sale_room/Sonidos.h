#pragma once
// The sounds of the operation screen: save, abort and quote never report anything; the
// after-sale tune reports a file it cannot open or a player error, the sale staying saved.

#include <QString>

namespace Sonidos {

inline const char *const Grabar = "Grabar.wav";
inline const char *const Abortar = "Abortar.wav";
inline const char *const Cotizar = "Cotizar.wav";
// The after-sale tune, beside the other sounds.
inline const char *const MusicaEspecial = "MusicaEspecial.wav";

QString Camino(const char *archivo);

void SonidoGrabar();
void SonidoAbortar();
void SonidoCotizar();
// Played after the save of a sale that set `MusicaEspecial`.
void TocarMusicaEspecial();

} // namespace Sonidos
