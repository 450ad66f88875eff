/*
 * Routes every dialog through one responder pointer. The free functions forward to whichever
 * Respondedor is installed, which at first is an internal object that shows real Qt boxes. Tests
 * swap it with instalar and pass nullptr to bring the real one back. The real boxes are modal and
 * parented to whatever window is active at the call, and exec() returns only once the operator
 * answers.
 */
#include "platform/Dialogos.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace Dialogos {

namespace {

// Null when no window of the program is active, and then the box opens with no parent.
QWidget *padre() { return QApplication::activeWindow(); }

// Qt modal boxes captioned with the application's display name, except preguntaNo, which takes its
// own title.
class Reales : public Respondedor {
public:
    void mensaje(const QString &texto, Tipo tipo) override {
        QMessageBox::Icon icono = tipo == Tipo::Error         ? QMessageBox::Critical
                                  : tipo == Tipo::Advertencia ? QMessageBox::Warning
                                                              : QMessageBox::Information;
        QMessageBox box(icono, QApplication::applicationDisplayName(), texto, QMessageBox::Ok,
                        padre());
        // The program's own caption, whatever language Qt's standard buttons speak.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.exec();
    }
    bool pregunta(const QString &texto) override {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), texto,
                        QMessageBox::NoButton, padre());
        QPushButton *si = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.exec();
        // Any answer other than the Yes button counts as No.
        return box.clickedButton() == si;
    }
    bool preguntaNo(const QString &titulo, const QString &texto) override {
        QMessageBox box(QMessageBox::Warning, titulo, texto, QMessageBox::NoButton, padre());
        QPushButton *si = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        // No is both the default and the escape button, so Enter or Escape alone answer No.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == si;
    }
    std::optional<QString> entrada(const QString &titulo, const QString &etiqueta,
                                   const QString &valor, bool oculta) override {
        QInputDialog d(padre());
        d.setWindowTitle(titulo);
        d.setLabelText(etiqueta);
        d.setTextEchoMode(oculta ? QLineEdit::Password : QLineEdit::Normal);
        d.setTextValue(valor);
        // The program's own captions, whatever language Qt's standard buttons speak.
        d.setOkButtonText(QStringLiteral("OK"));
        d.setCancelButtonText(QStringLiteral("Cancel"));
        // Cancelling or closing the dialog gives no value; an empty text that is accepted is still
        // a value.
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    }
};

Reales reales;
// actual falls back to this object, which lives for the whole program.
Respondedor *actual = &reales;

} // namespace

void Mensaje(const QString &texto) { actual->mensaje(texto, Tipo::Informacion); }
void Advertencia(const QString &texto) { actual->mensaje(texto, Tipo::Advertencia); }
void Error(const QString &texto) { actual->mensaje(texto, Tipo::Error); }
bool Pregunta(const QString &texto) { return actual->pregunta(texto); }
bool PreguntaNo(const QString &titulo, const QString &texto) {
    return actual->preguntaNo(titulo, texto);
}
std::optional<QString> Entrada(const QString &titulo, const QString &etiqueta,
                               const QString &valor, bool oculta) {
    return actual->entrada(titulo, etiqueta, valor, oculta);
}

// Only the pointer is stored: the caller keeps r and must keep it alive until it is replaced.
void instalar(Respondedor *r) { actual = r ? r : &reales; }

} // namespace Dialogos
