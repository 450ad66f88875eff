#pragma once
// Scripted answers for every message, question and input box; an unexpected one fails the test.

#include "platform/Dialogos.h"

#include <QString>
#include <QStringList>

#include <deque>

class RespondedorGuion : public Dialogos::Respondedor {
public:
    RespondedorGuion();
    ~RespondedorGuion() override; // fails the test when expected dialogs never came

    // The next dialog must show `texto`; questions get `respuesta`, inputs get `entrada`.
    RespondedorGuion &espera(const QString &texto);
    RespondedorGuion &pregunta(const QString &texto, bool respuesta);
    RespondedorGuion &entrada(const QString &etiqueta, std::optional<QString> valor);

    QStringList vistos; // every text shown, in order

    void mensaje(const QString &texto, Dialogos::Tipo tipo) override;
    bool pregunta(const QString &texto) override;
    std::optional<QString> entrada(const QString &titulo, const QString &etiqueta,
                                   const QString &valor, bool oculta) override;

private:
    struct Paso {
        enum { Mensaje, Pregunta, Entrada } tipo;
        QString texto;
        bool respuesta = false; // a question's answer; for an input, whether it is accepted
        QString valor;
    };
    std::deque<Paso> pasos_;
};
