#pragma once
// Reading a password on the terminal for the program's command-line steps.

#include <QString>

#include <optional>

namespace Terminal {

// Asks `pregunta` on standard error and reads one line: from the terminal with its echo off
// (restored afterwards, also on Ctrl+C), or from standard input when that is no terminal (a
// pipe from a script). Nothing when the input ended first.
std::optional<QString> LeerClave(const QString &pregunta);

} // namespace Terminal
