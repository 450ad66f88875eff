#pragma once
// Sound player: the screens play short files through one player; tests install one that
// records what was played. A machine without a sound card only reports an error.

#include <QString>

#include <memory>

namespace Sonido {

class Reproductor {
public:
    virtual ~Reproductor() = default;
    virtual void cerrar() = 0;
    // Sets the file and opens it; false (with the reason) when it cannot be read.
    virtual bool abrir(const QString &archivo, QString *error = nullptr) = 0;
    // Starts playing the opened file; false (with the player's error text) when the player
    // reports an error as it starts. Without `error` it returns at once, without waiting for
    // an error the player may report later.
    virtual bool reproducir(QString *error = nullptr) = 0;
};

// The program's player (Qt Multimedia unless a test installed another).
Reproductor &Actual();
// Replaces the player (nullptr restores the Qt Multimedia one).
void instalar(Reproductor *r);

// Qt Multimedia on its GStreamer backend.
std::unique_ptr<Reproductor> CrearMultimedia();

} // namespace Sonido
