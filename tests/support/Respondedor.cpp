/*
 * Queues the expected dialogs as steps, then answers each dialog the program shows from the front
 * step. That step must be of the same kind and carry the same text. Construction installs the
 * responder for every dialog; destruction uninstalls it and fails the test once for each step that
 * was never shown.
 */
#include "tests/support/Respondedor.h"

#include <gtest/gtest.h>

RespondedorGuion::RespondedorGuion() { Dialogos::instalar(this); }

RespondedorGuion::~RespondedorGuion() {
    Dialogos::instalar(nullptr);
    for (const Paso &p : pasos_)
        ADD_FAILURE() << "No se mostró: " << p.texto.toStdString();
}

RespondedorGuion &RespondedorGuion::espera(const QString &texto) {
    pasos_.push_back({Paso::Mensaje, texto, false, {}});
    return *this;
}
RespondedorGuion &RespondedorGuion::pregunta(const QString &texto, bool respuesta) {
    pasos_.push_back({Paso::Pregunta, texto, respuesta, {}});
    return *this;
}
// An input step with no value stands for a cancelled box: respuesta records whether a value was
// given, and valor is then empty.
RespondedorGuion &RespondedorGuion::entrada(const QString &etiqueta, std::optional<QString> v) {
    pasos_.push_back({Paso::Entrada, etiqueta, v.has_value(), v.value_or(QString())});
    return *this;
}

void RespondedorGuion::mensaje(const QString &texto, Dialogos::Tipo) {
    vistos << texto;
    // A dialog of the wrong kind fails without using up the step, so the script stays in place;
    // its text is still added to vistos.
    if (pasos_.empty() || pasos_.front().tipo != Paso::Mensaje) {
        ADD_FAILURE() << "Mensaje inesperado: " << texto.toStdString();
        return;
    }
    EXPECT_EQ(pasos_.front().texto.toStdString(), texto.toStdString());
    pasos_.pop_front();
}

bool RespondedorGuion::pregunta(const QString &texto) {
    vistos << texto;
    if (pasos_.empty() || pasos_.front().tipo != Paso::Pregunta) {
        ADD_FAILURE() << "Pregunta inesperada: " << texto.toStdString();
        return false;
    }
    // Different text is a non-fatal failure, and the step is used up anyway.
    EXPECT_EQ(pasos_.front().texto.toStdString(), texto.toStdString());
    bool r = pasos_.front().respuesta;
    pasos_.pop_front();
    return r;
}

std::optional<QString> RespondedorGuion::entrada(const QString &, const QString &etiqueta,
                                                 const QString &, bool) {
    vistos << etiqueta;
    if (pasos_.empty() || pasos_.front().tipo != Paso::Entrada) {
        ADD_FAILURE() << "Entrada inesperada: " << etiqueta.toStdString();
        return std::nullopt;
    }
    EXPECT_EQ(pasos_.front().texto.toStdString(), etiqueta.toStdString());
    Paso p = pasos_.front();
    pasos_.pop_front();
    // A step queued without a value answers the box as cancelled.
    if (!p.respuesta)
        return std::nullopt;
    return p.valor;
}
