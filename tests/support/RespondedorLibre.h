#pragma once
// Answers every dialog without a script, for runs whose messages differ case by case: each
// question by the first rule whose text it contains (a question no rule covers fails the
// test), every text recorded.

#include "platform/Dialogos.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <gtest/gtest.h>

class RespondedorLibre : public Dialogos::Respondedor {
public:
    RespondedorLibre() { Dialogos::instalar(this); }
    ~RespondedorLibre() override { Dialogos::instalar(nullptr); }

    RespondedorLibre &responde(const QString &parte, bool respuesta) {
        reglas_ << qMakePair(parte, respuesta);
        return *this;
    }
    int veces(const QString &parte) const { return vistos.filter(parte).size(); }

    QStringList vistos; // every text shown, in order

    void mensaje(const QString &texto, Dialogos::Tipo) override { vistos << texto; }
    bool pregunta(const QString &texto) override {
        vistos << texto;
        for (const auto &r : reglas_)
            if (texto.contains(r.first))
                return r.second;
        ADD_FAILURE() << "Pregunta inesperada: " << texto.toStdString();
        return false;
    }
    std::optional<QString> entrada(const QString &, const QString &etiqueta, const QString &,
                                   bool) override {
        ADD_FAILURE() << "Entrada inesperada: " << etiqueta.toStdString();
        return std::nullopt;
    }

private:
    QList<QPair<QString, bool>> reglas_;
};
