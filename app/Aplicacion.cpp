/*
 * Turns an exception that escapes an event handler into a message for the operator instead of
 * ending the run. notify hands each event to QApplication inside Guardia::Proteger, which catches
 * by type and picks the text to show. informar then logs the detail and shows at most one box at a
 * time. TraducirQt loads Qt's own Spanish catalogue from Qt's translations folder.
 */
#include "app/Aplicacion.h"

#include "core/MDataModule.h"
#include "core/Varios.h"
#include "platform/BaseDatos.h"
#include "platform/Dialogos.h"
#include "platform/Puertos.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#include <exception>

bool TraducirQt(QCoreApplication &app) {
    auto *t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On a failed load the translator is deleted at once, so it does not stay attached to app
        // unused.
        delete t;
        return false;
    }
    return QCoreApplication::installTranslator(t);
}

namespace Guardia {

namespace {
// A message box opens an event loop of its own; a fault inside it is only logged, so one
// fault cannot stack boxes without end.
bool informando = false;

void informar(const QString &texto, const QString &detalle) {
    qWarning("Error no controlado: %s", qUtf8Printable(detalle));
    if (informando)
        return;
    informando = true;
    try {
        Dialogos::Error(texto);
    } catch (...) {
    }
    // Reset even when the box threw, because the catch above swallows everything; if it stayed
    // true, every later fault would only be logged.
    informando = false;
}
} // namespace

bool Proteger(const std::function<void()> &trabajo) {
    try {
        trabajo();
        return true;
    } catch (const bd::Error &e) {
        informar(MensajeErrorBase(e), e.mensaje());
    } catch (const Puertos::Error &e) {
        informar(e.mensaje(), e.mensaje());
    } catch (const ErrorConversion &e) {
        informar(e.mensaje(), e.mensaje());
    } catch (const std::exception &e) {
        const QString detalle = QString::fromUtf8(e.what());
        informar(QStringLiteral("Ocurrió un error inesperado: %1").arg(detalle), detalle);
    } catch (...) {
        informar(QStringLiteral("Ocurrió un error inesperado."), QStringLiteral("(desconocido)"));
    }
    return false;
}

} // namespace Guardia

TAplicacion::TAplicacion(int &argc, char **argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject *receptor, QEvent *evento) {
    // Stays false when the handler threw, so Qt treats the event as not handled.
    bool r = false;
    Guardia::Proteger([&] { r = QApplication::notify(receptor, evento); });
    return r;
}
