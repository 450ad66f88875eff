#pragma once
// The screens of this folder run their handlers through this: no exception leaves an event
// handler, a database error is shown in its words and the screen goes on.

#include "core/MDataModule.h"
#include "platform/Dialogos.h"

#include <exception>

template <typename F> void Protegido(F &&manejador) {
    try {
        manejador();
    } catch (const bd::Error &e) {
        Dialogos::Error(MensajeErrorBase(e));
    } catch (const std::exception &) {
        Dialogos::Error(QString::fromUtf8(Dialogos::ProblemasBase));
    }
}
