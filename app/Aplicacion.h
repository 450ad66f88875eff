#pragma once
// The program's QApplication: the last guard of every event handler. An exception that a
// screen let through is reported and the program goes on, instead of ending the till.

#include <QApplication>

#include <functional>

namespace Guardia {
// Runs `trabajo`; any exception is reported to the operator (a database error with the
// database message) and swallowed. Returns whether `trabajo` ended normally.
bool Proteger(const std::function<void()> &trabajo);
} // namespace Guardia

// Qt's own dialogs (files, print preview) in Spanish; the program's own texts are untouched.
// Returns whether Qt's Spanish translation was found and installed.
bool TraducirQt(QCoreApplication &app);

class TAplicacion : public QApplication {
public:
    TAplicacion(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};
