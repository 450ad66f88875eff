/*
 * Plays the operation screen's sound files from the sounds folder through the one shared player,
 * Sonido::Actual(). Each call closes what the player holds before opening the next file. The three
 * short sounds hide every failure, while the after-sale tune reports its failures to the cashier.
 */
#include "sale_room/Sonidos.h"

#include "core/Rutas.h"
#include "platform/Dialogos.h"
#include "platform/Sonido.h"

#include <QDir>

namespace Sonidos {

QString Camino(const char *archivo) {
    return QDir::toNativeSeparators(Rutas::En(Rutas::Sonidos(), QString::fromLatin1(archivo)));
}

namespace {

void corto(const char *archivo) {
    try {
        Sonido::Reproductor &r = Sonido::Actual();
        // Closing first frees the player for the new file, cutting short a sound still open.
        r.cerrar();
        if (r.abrir(Camino(archivo)))
            r.reproducir();
    } catch (...) {
        // A sound is never a reason to stop the till.
    }
}

} // namespace

void SonidoGrabar() {
    corto(Grabar);
}
void SonidoAbortar() {
    corto(Abortar);
}
void SonidoCotizar() {
    corto(Cotizar);
}

void TocarMusicaEspecial() {
    Sonido::Reproductor &r = Sonido::Actual();
    r.cerrar();
    const QString camino = Camino(MusicaEspecial);
    if (!r.abrir(camino)) {
        Dialogos::Advertencia(
            QStringLiteral(
                "Operación Realizada con Exito, Pero Problema al leer archivo de sonido ") +
            camino + QStringLiteral(". Contacte su distribuidor."));
        return;
    }
    QString error;
    // The player's error text is shown only when the cashier answers yes; either way the operation
    // itself is reported as done.
    if (!r.reproducir(&error) && Dialogos::Pregunta(QStringLiteral(
                                     "Operación Realizada con Exito, Pero Problemas al "
                                     "Reproducir Sonido. Desea Mas Información del Problema?")))
        Dialogos::Mensaje(error);
}

} // namespace Sonidos
