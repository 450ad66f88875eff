#pragma once
// What the benchmarks that open screens share: no window on a display, and a responder that
// answers every message at once so nothing waits for a person.

#include "platform/Dialogos.h"

#include <QByteArray>
#include <QtGlobal>

namespace bench {

// Before the QApplication: screens draw offscreen unless the run names a platform.
inline void SinPantalla() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Every question is answered `respuesta`; messages and entries need nobody.
class SinPersona : public Dialogos::Respondedor {
public:
    explicit SinPersona(bool respuesta) : respuesta_(respuesta) {}
    void mensaje(const QString &, Dialogos::Tipo) override {}
    bool pregunta(const QString &) override { return respuesta_; }
    std::optional<QString> entrada(const QString &, const QString &, const QString &,
                                   bool) override {
        return std::nullopt;
    }

private:
    bool respuesta_;
};

} // namespace bench
