#include "platform/Sonido.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace Sonido {

namespace {

// The Qt Multimedia player lives in a module of its own, loaded when a sound is first
// opened; a module that cannot be loaded makes every sound fail with the reason.
class Diferido : public Reproductor {
public:
    void cerrar() override {
        if (real_)
            real_->cerrar();
    }
    bool abrir(const QString &archivo, QString *error) override {
        if (!cargar(error))
            return false;
        return real_->abrir(archivo, error);
    }
    bool reproducir(QString *error) override {
        if (!real_) {
            if (error)
                *error = QStringLiteral("No hay un archivo de sonido abierto.");
            return false;
        }
        return real_->reproducir(error);
    }

private:
    bool cargar(QString *error) {
        if (real_)
            return true;
        using Fabrica = Reproductor *(*)();
        QStringList problemas;
        const QString junto =
            QCoreApplication::applicationDirPath() + QStringLiteral("/libmorvanta_sonido.so");
        for (const QString &camino : {junto, QStringLiteral(MORVANTA_MODULO_SONIDO)}) {
            if (!QFileInfo::exists(camino))
                continue;
            QLibrary modulo(camino);
            auto crear = reinterpret_cast<Fabrica>(modulo.resolve("morvanta_crear_reproductor"));
            if (crear) {
                real_.reset(crear());
                return true;
            }
            problemas << modulo.errorString();
        }
        if (error)
            *error = QStringLiteral("No se pudo cargar el reproductor de sonido%1.")
                         .arg(problemas.isEmpty() ? QString()
                                                  : QStringLiteral(": ") + problemas.join("; "));
        return false;
    }

    std::unique_ptr<Reproductor> real_;
};

Reproductor *instalado = nullptr;

} // namespace

std::unique_ptr<Reproductor> CrearMultimedia() {
    return std::make_unique<Diferido>();
}

Reproductor &Actual() {
    if (instalado)
        return *instalado;
    // Kept to the end of the process: the media objects must not outlive the application
    // object in a static destructor.
    static Reproductor *propio = CrearMultimedia().release();
    return *propio;
}

void instalar(Reproductor *r) {
    instalado = r;
}

} // namespace Sonido
