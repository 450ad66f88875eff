// Qt Multimedia and its sound libraries, loaded by the program only when a sound first plays
// (platform/Sonido.cpp): a start that plays nothing does not pay for them.

#include "platform/Sonido.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

using namespace Sonido;

class Multimedia : public Reproductor {
public:
    void cerrar() override {
        if (player_)
            player_->stop();
        player_.reset();
        salida_.reset();
    }

    bool abrir(const QString &archivo, QString *error) override {
        cerrar();
        const QFileInfo f(archivo);
        if (!f.isFile() || !f.isReadable()) {
            if (error)
                *error = QStringLiteral("No se puede leer el archivo %1.").arg(archivo);
            return false;
        }
        // The ffmpeg backend crashes here; GStreamer plays WAV and OGG.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        player_ = std::make_unique<QMediaPlayer>();
        salida_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(salida_.get());
        player_->setSource(QUrl::fromLocalFile(f.absoluteFilePath()));
        return true;
    }

    bool reproducir(QString *error) override {
        if (!player_) {
            if (error)
                *error = QStringLiteral("No hay un archivo de sonido abierto.");
            return false;
        }
        if (player_->error() == QMediaPlayer::NoError)
            player_->play();
        // A caller that wants no error text does not wait for one: a short sound never holds
        // the till.
        if (!error)
            return player_->error() == QMediaPlayer::NoError;
        // Errors come asynchronously: wait briefly until it plays or fails.
        if (player_->error() == QMediaPlayer::NoError &&
            player_->playbackState() != QMediaPlayer::PlayingState) {
            QEventLoop bucle;
            QTimer::singleShot(1500, &bucle, &QEventLoop::quit);
            QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, &bucle,
                             &QEventLoop::quit);
            QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, &bucle,
                             &QEventLoop::quit);
            bucle.exec();
        }
        if (player_->error() != QMediaPlayer::NoError) {
            if (error)
                *error = player_->errorString();
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> salida_;
};

} // namespace

extern "C" Q_DECL_EXPORT Sonido::Reproductor *morvanta_crear_reproductor() {
    return new Multimedia;
}
