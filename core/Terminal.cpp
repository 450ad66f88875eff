#include "core/Terminal.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Terminal {

namespace {
termios anterior;
volatile sig_atomic_t sinEco = 0;

// A Ctrl+C while the echo is off would leave the terminal silent after the program.
void alInterrumpir(int senal) {
    if (sinEco)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &anterior);
    ::signal(senal, SIG_DFL);
    ::raise(senal);
}
} // namespace

std::optional<QString> LeerClave(const QString &pregunta) {
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &anterior) == 0;
    struct sigaction accion = {}, antesInt = {}, antesTerm = {};
    if (terminal) {
        accion.sa_handler = alInterrumpir;
        ::sigaction(SIGINT, &accion, &antesInt);
        ::sigaction(SIGTERM, &accion, &antesTerm);
        termios callado = anterior;
        callado.c_lflag &= ~tcflag_t(ECHO);
        sinEco = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &callado);
    }
    // Asked only once the echo is off: what is typed after the question is neither shown nor
    // thrown away with what was typed before it.
    std::fputs(pregunta.toUtf8().constData(), stderr);
    std::fflush(stderr);
    QByteArray linea;
    bool fin = false;
    for (;;) {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0) {
            fin = true;
            break;
        }
        if (c == '\n')
            break;
        linea.append(c);
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &anterior);
        sinEco = 0;
        ::sigaction(SIGINT, &antesInt, nullptr);
        ::sigaction(SIGTERM, &antesTerm, nullptr);
        std::fputs("\n", stderr); // the Enter the terminal did not show
    }
    if (linea.endsWith('\r'))
        linea.chop(1);
    if (fin && linea.isEmpty())
        return std::nullopt;
    const QString clave = QString::fromUtf8(linea);
    linea.fill('\0');
    return clave;
}

} // namespace Terminal
