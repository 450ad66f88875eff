#pragma once
// Every message box, Yes/No question and input box of the program goes through here, so that
// tests can answer them in order and see each text.

#include <QString>
#include <optional>

class QWidget;

namespace Dialogos {

enum class Tipo { Informacion, Advertencia, Error };

class Respondedor {
public:
    virtual ~Respondedor() = default;
    virtual void mensaje(const QString &texto, Tipo tipo) = 0;
    virtual bool pregunta(const QString &texto) = 0;
    // A question whose safe answer is No: Enter alone must not say Yes. Scripted responders
    // answer it like any other question.
    virtual bool preguntaNo(const QString &titulo, const QString &texto) {
        (void)titulo;
        return pregunta(texto);
    }
    // Returns the typed text, or nothing when cancelled.
    virtual std::optional<QString> entrada(const QString &titulo, const QString &etiqueta,
                                           const QString &valor, bool oculta) = 0;
};

void Mensaje(const QString &texto);
void Advertencia(const QString &texto);
void Error(const QString &texto);
bool Pregunta(const QString &texto);
// A Yes/No warning box captioned `titulo` with No as the default button.
bool PreguntaNo(const QString &titulo, const QString &texto);
std::optional<QString> Entrada(const QString &titulo, const QString &etiqueta,
                               const QString &valor = {}, bool oculta = false);

// Replaces the responder (nullptr restores the real message boxes).
void instalar(Respondedor *r);

// The database trouble message every screen shows.
inline const char *const ProblemasBase = "Problemas con la Base. Contacte su Distribuidor.";

} // namespace Dialogos
